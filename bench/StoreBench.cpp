#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/store/Store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// Times each write so that the longest one, the stall a frame would feel, is reported.
class WriteTimer {
public:
    template <typename Write> void Time(Write write) {
        auto start = std::chrono::steady_clock::now();
        write();
        longest_ = std::max(longest_, std::chrono::steady_clock::now() - start);
    }

    void Report(benchmark::State& state) const {
        state.counters["max_us"] = std::chrono::duration<double, std::micro>(longest_).count();
    }

private:
    std::chrono::steady_clock::duration longest_{};
};

// One committed write per iteration, `pause` apart (timing paused while waiting).
void TimeWrites(benchmark::State& state, std::chrono::milliseconds pause) {
    TempFolder folder;
    auto store = cd::Store::Open(folder.Path() / "settings.db");
    WriteTimer timer;
    int32_t cash = 0;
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
}

// Writes back to back, the worst case: the log never rests long enough for the background
// checkpoint to copy it whole, so now and then the store catches up inside a write.
void BM_StoreWrite(benchmark::State& state) {
    TimeWrites(state, std::chrono::milliseconds(0));
}
BENCHMARK(BM_StoreWrite);

// Writes a millisecond apart, still far more often than the game writes: the background
// checkpoints keep up and no write waits for one.
void BM_StoreWritePaced(benchmark::State& state) {
    TimeWrites(state, std::chrono::milliseconds(1));
}
BENCHMARK(BM_StoreWritePaced)->Iterations(3000);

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
