#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/store/Store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A fresh folder per run, so each run starts from an empty file and a short log.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "citydrive-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Times each write so that the longest one, the stall a frame would feel, is reported, with
// how many writes per million took over 1 ms.
class WriteTimer {
public:
    template <typename Write> void Time(Write write) {
        auto start = std::chrono::steady_clock::now();
        write();
        auto took = std::chrono::steady_clock::now() - start;
        longest_ = std::max(longest_, took);
        slow_ += took > std::chrono::milliseconds(1) ? 1 : 0;
        ++writes_;
    }

    void Report(benchmark::State& state) const {
        state.counters["max_us"] = std::chrono::duration<double, std::micro>(longest_).count();
        state.counters["over_1ms_per_M"] = writes_ ? 1e6 * double(slow_) / double(writes_) : 0;
    }

private:
    std::chrono::steady_clock::duration longest_{};
    int64_t slow_ = 0;
    int64_t writes_ = 0;
};

// One committed write per iteration, `pause` apart (timing paused while waiting).
void TimeWrites(benchmark::State& state, std::unique_ptr<cd::Store> store,
                std::chrono::milliseconds pause) {
    WriteTimer timer;
    int32_t cash = 0;
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    for (auto _ : state) {
        timer.Time([&] {
            store->SetInt("TotalCash", ++cash);
            store->CommitPending();
        });
        if (pause.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(pause);
            state.ResumeTiming();
        }
    }
    timer.Report(state);
    // Each time the writing thread slept waiting for a lock or the disk (the paced loop's own
    // pauses would count too).
    if (pause.count() == 0) {
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        state.counters["sleeps"] = double(after.ru_nvcsw - before.ru_nvcsw);
    }
}

// Writes back to back, the worst case: the database writer never rests.
void BM_StoreWrite(benchmark::State& state) {
    TempFolder folder;
    TimeWrites(state, cd::Store::Open(folder.Path() / "settings.db"), std::chrono::milliseconds(0));
}
BENCHMARK(BM_StoreWrite);

// Writes a millisecond apart, still far more often than the game writes: each one finds the
// database writer asleep and wakes it.
void BM_StoreWritePaced(benchmark::State& state) {
    TempFolder folder;
    TimeWrites(state, cd::Store::Open(folder.Path() / "settings.db"), std::chrono::milliseconds(1));
}
BENCHMARK(BM_StoreWritePaced)->Iterations(3000);

// The same loop on a store kept only in memory: no file, no thread, no system call. Its
// longest write is this machine's own stall (the thread preempted, an interrupt), the floor
// under BM_StoreWrite's max_us.
void BM_StoreWriteMemoryOnly(benchmark::State& state) {
    TimeWrites(state, cd::Store::OpenInMemory(), std::chrono::milliseconds(0));
}
BENCHMARK(BM_StoreWriteMemoryOnly)->Iterations(10'000'000);

// The same upsert on a bare connection with the same settings, and SQLite's automatic
// checkpoint left on: the baseline, stalls included.
void BM_SqliteUpsertRaw(benchmark::State& state) {
    TempFolder folder;
    sqlite3* db = nullptr;
    sqlite3_open((folder.Path() / "settings.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
                 "str_value TEXT) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO settings (key, int_value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value",
                       -1, &upsert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    WriteTimer timer;
    int32_t cash = 0;
    for (auto _ : state) {
        timer.Time([&] {
            sqlite3_step(begin);
            sqlite3_reset(begin);
            sqlite3_bind_text(upsert, 1, "TotalCash", -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, ++cash);
            if (sqlite3_step(upsert) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
            }
            sqlite3_reset(upsert);
            sqlite3_step(commit);
            sqlite3_reset(commit);
        });
    }
    timer.Report(state);
    sqlite3_finalize(begin);
    sqlite3_finalize(upsert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteUpsertRaw);

} // namespace
