#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/runtime/Log.h"
#include "platform/store/CommitLog.h"
#include "platform/store/Store.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

namespace cd {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Every test gets its own folder; the store file sits in a subfolder that does not exist yet.
class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "citydrive-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        Prefs::Install(nullptr);
        fs::remove_all(dir_);
    }

    fs::path StoreFile() const { return dir_ / "data" / "settings.db"; }

    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> moved;
        for (const auto& entry : fs::directory_iterator(StoreFile().parent_path())) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("settings.db.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm") && name.find("-pending-") == std::string::npos) {
                moved.push_back(entry.path());
            }
        }
        return moved;
    }

    // Runs `body` on the store in a child process that is then killed, as a killed game
    // would be: the store is never closed.
    void RunAndKill(void (*body)(Store& store)) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = Store::Open(StoreFile());
            body(*store);
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    fs::path dir_;
};

// A write of an integer or of a string.
struct Write {
    std::string key;
    std::variant<int32_t, std::string> value;
};

struct Expected {
    std::string key;
    int32_t number;
    std::string text;
};

const std::vector<Write> kWrites = {
    {"TotalCash", 1500},  {"TotalCash", "Sticker3"},
    {"totalcash", -7},    {"Car3", 1},
    {"Car3", 0},          {"Max", INT32_MAX},
    {"Min", INT32_MIN},   {"CarASkin", "Sticker_Default"},
    {"CarASkin", "null"}, {"[qv].uid", "0f8fad5b-d9cb-469f-a165-70867728950e"},
    {"Blank", ""},        {"Bytes", std::string("a\0b\xff", 4)},
};

const std::vector<Expected> kExpected = {
    {"TotalCash", 1500, "Sticker3"}, // an int and a string under one key stay apart
    {"totalcash", -7, ""},           // keys are case-sensitive
    {"TotalCash ", 0, ""},
    {"Car3", 0, ""}, // the last write wins
    {"Max", INT32_MAX, ""},
    {"Min", INT32_MIN, ""},
    {"CarASkin", 0, "null"},
    {"[qv].uid", 0, "0f8fad5b-d9cb-469f-a165-70867728950e"},
    {"Blank", 0, ""},
    {"Bytes", 0, std::string("a\0b\xff", 4)},
    {"Missing", 0, ""},
    {"", 0, ""},
};

void Apply(Store& store) {
    for (const Write& write : kWrites) {
        if (const auto* number = std::get_if<int32_t>(&write.value)) {
            store.SetInt(write.key, *number);
        } else {
            store.SetString(write.key, std::get<std::string>(write.value));
        }
    }
}

void ExpectRecord(const Store& store, const char* when) {
    for (const Expected& expected : kExpected) {
        SCOPED_TRACE(std::string(when) + ", key \"" + expected.key + "\"");
        EXPECT_EQ(store.GetInt(expected.key), expected.number);
        EXPECT_EQ(store.GetString(expected.key), expected.text);
    }
}

TEST_F(StoreTest, KeepsIntsAndStringsByExactKeyAcrossReopen) {
    auto memory = Store::OpenInMemory();
    Apply(*memory);
    ExpectRecord(*memory, "in memory");

    LogRecorder log;
    {
        auto store = Store::Open(StoreFile());
        Apply(*store);
        EXPECT_TRUE(store->HasPendingWrites());
        ExpectRecord(*store, "pending");
        store->CommitPending();
        EXPECT_FALSE(store->HasPendingWrites());
        ExpectRecord(*store, "committed");
        store->SetInt("LateWrite", 9); // left for the close to commit
    }
    auto reopened = Store::Open(StoreFile());
    ExpectRecord(*reopened, "reopened");
    EXPECT_EQ(reopened->GetInt("LateWrite"), 9);
    EXPECT_EQ(reopened->File(), StoreFile());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StoreTest, KillLosesOnlyTheWritesNotYetCommitted) {
    RunAndKill([](Store& store) {
        store.SetInt("TotalCash", 300);
        store.SetString("CarASkin", "Sticker1");
        store.CommitPending();
        // A purchase under way: the debit and the ownership vanish together.
        store.SetInt("TotalCash", 100);
        store.SetInt("Car2", 1);
    });
    // A commit torn by the kill half-way through its append: the next launch ignores it.
    for (const fs::path& commits : CommitLog::Files(StoreFile())) {
        std::string bytes = ReadBytes(commits);
        size_t end = bytes.find_last_not_of('\0');
        end = end == std::string::npos ? 0 : end + 1;
        std::fstream out(commits, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(end));
        out.write("CDC1\x20\0\0\0\7", 9);
    }
    LogRecorder log;
    {
        auto store = Store::Open(StoreFile());
        EXPECT_EQ(store->GetInt("TotalCash"), 300);
        EXPECT_EQ(store->GetString("CarASkin"), "Sticker1");
        EXPECT_EQ(store->GetInt("Car2"), 0);
        store->SetInt("Car2", 1);
    }
    EXPECT_EQ(Store::Open(StoreFile())->GetInt("Car2"), 1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StoreTest, SecondCopyOfTheGameKeepsItsSettingsInMemory) {
    auto first = Store::Open(StoreFile());
    first->SetInt("TotalCash", 500);
    first->CommitPending();
    LogRecorder log;
    auto second = Store::Open(StoreFile());
    EXPECT_TRUE(log.Contains(LogLevel::Error, StoreFile().string()));
    EXPECT_TRUE(log.Contains("another copy of the game"));
    second->SetInt("TotalCash", 1);
    second->CommitPending();
    second.reset();
    EXPECT_EQ(first->GetInt("TotalCash"), 500);
    first.reset();
    EXPECT_EQ(Store::Open(StoreFile())->GetInt("TotalCash"), 500);
}

// The child commits one event after another (three keys each) and reports every commit that
// returned; it is killed at a random moment, in the middle of a write, a commit or a
// background checkpoint.
TEST_F(StoreTest, KilledWriterLosesNoCommittedEvent) {
    std::random_device seed;
    std::mt19937 random(seed());
    const int killAfter = std::uniform_int_distribution<int>(200, 3000)(random);
    SCOPED_TRACE("killed after " + std::to_string(killAfter) + " reports");

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        auto store = Store::Open(StoreFile());
        for (int32_t event = 1; event < 1'000'000; ++event) {
            std::string n = std::to_string(event);
            store->SetInt("Car" + n, event);
            store->SetString("Skin" + n, "Sticker" + n);
            store->SetInt("TotalCash", event);
            store->CommitPending();
            if (write(pipeEnds[1], &event, sizeof event) != sizeof event) {
                _exit(2);
            }
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    int32_t lastReported = 0;
    int32_t event = 0;
    int reports = 0;
    while (read(pipeEnds[0], &event, sizeof event) == sizeof event) {
        lastReported = event;
        if (++reports == killAfter) {
            kill(child, SIGKILL);
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

    LogRecorder log;
    auto store = Store::Open(StoreFile());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    for (int32_t reported = 1; reported <= lastReported; ++reported) {
        std::string n = std::to_string(reported);
        ASSERT_EQ(store->GetInt("Car" + n), reported);
        ASSERT_EQ(store->GetString("Skin" + n), "Sticker" + n);
    }
    // The kill may land after a commit and before its report, never inside an event.
    int32_t cash = store->GetInt("TotalCash");
    EXPECT_GE(cash, lastReported);
    std::string n = std::to_string(cash);
    EXPECT_EQ(store->GetInt("Car" + n), cash);
    EXPECT_EQ(store->GetString("Skin" + n), "Sticker" + n);
    EXPECT_EQ(store->GetInt("Car" + std::to_string(cash + 1)), 0);
}

TEST_F(StoreTest, FlushPutsEveryCommittedValueIntoTheDatabaseFile) {
    auto store = Store::Open(StoreFile());
    Prefs::Install(store.get());
    Prefs::SetInt("TotalCash", 1200);
    Prefs::SetString("[qv].uid", "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    Prefs::Save();
    EXPECT_FALSE(store->HasPendingWrites());

    // The database file alone, without its log, must hold the values now.
    fs::path copy = dir_ / "copy.db";
    fs::copy_file(StoreFile(), copy);
    auto fromCopy = Store::Open(copy);
    EXPECT_EQ(fromCopy->GetInt("TotalCash"), 1200);
    EXPECT_EQ(fromCopy->GetString("[qv].uid"), "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
}

// Under a stream of commits neither SQLite's log nor the commit files may grow with it: the
// log restarts now and then, and the commit files are emptied in turn.
TEST_F(StoreTest, FilesStayBoundedUnderAStreamOfCommits) {
    constexpr int kCommits = 60000;
    auto store = Store::Open(StoreFile());
    auto stream = [&store](int32_t from, int32_t to) {
        for (int32_t cash = from; cash <= to; ++cash) {
            store->SetInt("TotalCash", cash);
            store->CommitPending();
        }
    };
    stream(1, kCommits);
    store->Flush();
    // A few dozen kilobytes more make the game move on to the file the writer has emptied,
    // and the next flush empties the one it left.
    stream(kCommits + 1, kCommits + 2000);
    store->Flush();

    fs::path log = StoreFile();
    log += "-wal";
    EXPECT_LT(fs::file_size(log), uintmax_t{kCommits} * 4096 / 3);
    uintmax_t pending = 0;
    for (const fs::path& commits : CommitLog::Files(StoreFile())) {
        std::string bytes = ReadBytes(commits);
        pending += bytes.find_last_not_of('\0') + 1; // 0 for a file of zeros
    }
    EXPECT_LT(pending, 200u * 1024); // the stream appended about 2.3 MB
    EXPECT_EQ(store->GetInt("TotalCash"), kCommits + 2000);
    store.reset();
    EXPECT_EQ(Store::Open(StoreFile())->GetInt("TotalCash"), kCommits + 2000);
}

void StoreWithManyKeys(const fs::path& file) {
    auto store = Store::Open(file);
    for (int i = 0; i < 2000; ++i) {
        store->SetString("Key" + std::to_string(i), std::string(40, 'v'));
    }
}

// The record a player has built up: forty keys, each with an integer and a string.
constexpr int kRecordKeys = 40;

std::string RecordKey(int i) {
    return "Key" + std::to_string(i);
}
std::string RecordText(int i) {
    return "Text" + std::to_string(i) + std::string(static_cast<size_t>(i), '.');
}

void WriteRecord(Store& store) {
    for (int i = 0; i < kRecordKeys; ++i) {
        store.SetInt(RecordKey(i), i + 1);
        store.SetString(RecordKey(i), RecordText(i));
        store.CommitPending();
    }
}

// How many of the record's keys read back whole.
int VisibleKeys(const Store& store) {
    int visible = 0;
    for (int i = 0; i < kRecordKeys; ++i) {
        visible +=
            store.GetInt(RecordKey(i)) == i + 1 && store.GetString(RecordKey(i)) == RecordText(i);
    }
    return visible;
}

void StoreWithRecord(const fs::path& file) {
    WriteRecord(*Store::Open(file));
}

// The record written by a session that is then killed: its commits are still in the commit
// files, whatever the database took of them.
void KilledSessionWithRecord(const fs::path& file) {
    pid_t child = fork();
    if (child == 0) {
        WriteRecord(*Store::Open(file).release());
        kill(getpid(), SIGKILL);
    }
    waitpid(child, nullptr, 0);
}

void Truncate(const fs::path& file, uintmax_t size) {
    StoreWithRecord(file);
    fs::resize_file(file, size);
}

void RandomBytes(const fs::path& file, size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    WriteBytes(file, bytes);
}

// What a launch on a broken store must do.
enum class Outcome {
    Kept,       // the record reads as it was, nothing is moved, nothing is said
    MovedAside, // the file goes aside with a warning naming both paths; a fresh store starts
    LogAside,   // only the log goes aside, with a warning; the record reads as it was
    Waiting,    // the record reads as it is; this run's commits wait until the cause is gone
};

struct BrokenCase {
    const char* name;
    void (*make)(const fs::path& file);
    Outcome outcome;
    int visibleKeys; // of the record, after the launch
    // Removes the cause of a Waiting case, after which the run's commits must land.
    void (*repair)(const fs::path& file) = nullptr;
};

fs::path Beside(const fs::path& file, const char* suffix) {
    fs::path companion = file;
    companion += suffix;
    return companion;
}

const BrokenCase kBrokenCases[] = {
    {"empty file", [](const fs::path& file) { WriteBytes(file, ""); }, Outcome::Kept, 0},
    {"cut inside the header", [](const fs::path& file) { Truncate(file, 60); }, Outcome::MovedAside,
     0},
    {"cut after the first page", [](const fs::path& file) { Truncate(file, 4096); },
     Outcome::MovedAside, 0},
    {"cut in half",
     [](const fs::path& file) {
         StoreWithManyKeys(file);
         fs::resize_file(file, fs::file_size(file) / 2);
     },
     Outcome::MovedAside, 0},
    {"cut one page short",
     [](const fs::path& file) {
         StoreWithManyKeys(file);
         fs::resize_file(file, fs::file_size(file) - 4096);
     },
     Outcome::MovedAside, 0},
    {"garbage with a stale log",
     [](const fs::path& file) {
         RandomBytes(file, 4096);
         WriteBytes(Beside(file, "-wal"), "stale log");
     },
     Outcome::MovedAside, 0},
    {"a damaged page",
     [](const fs::path& file) {
         StoreWithManyKeys(file);
         std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
         out.seekp(3 * 4096);
         out.write(std::string(4096, '\xff').data(), 4096);
     },
     Outcome::MovedAside, 0},
    {"a settings table of another shape",
     [](const fs::path& file) {
         RunSql(file, "CREATE TABLE settings (name TEXT, value REAL); "
                      "INSERT INTO settings VALUES ('TotalCash', 1.5)");
     },
     Outcome::MovedAside, 0},
    {"a view named settings",
     [](const fs::path& file) {
         RunSql(file, "CREATE VIEW settings AS SELECT 'TotalCash' AS key, 1 AS int_value, "
                      "'' AS str_value");
     },
     Outcome::MovedAside, 0},
    {"another app's database with its own tables",
     [](const fs::path& file) {
         RunSql(file, "CREATE TABLE other (x); INSERT INTO other VALUES (1)");
     },
     Outcome::MovedAside, 0},
    {"another app's database with our table",
     [](const fs::path& file) {
         RunSql(file, "PRAGMA application_id = 1234; CREATE TABLE settings (key TEXT PRIMARY "
                      "KEY NOT NULL, int_value INTEGER, str_value TEXT) WITHOUT ROWID");
     },
     Outcome::MovedAside, 0},
    {"a store made before stores carried ids",
     [](const fs::path& file) {
         std::string sql = "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, int_value "
                           "INTEGER, str_value TEXT) WITHOUT ROWID; ";
         for (int i = 0; i < kRecordKeys; ++i) {
             sql += "INSERT INTO settings VALUES ('" + RecordKey(i) + "', " +
                    std::to_string(i + 1) + ", '" + RecordText(i) + "'); ";
         }
         RunSql(file, sql.c_str());
     },
     Outcome::Kept, kRecordKeys},
    {"values of the wrong types",
     [](const fs::path& file) {
         StoreWithRecord(file);
         RunSql(file, "UPDATE settings SET int_value = 'lots' WHERE key = 'Key0'; "
                      "UPDATE settings SET str_value = 5 WHERE key = 'Key1'; "
                      "UPDATE settings SET int_value = 4294967296 WHERE key = 'Key2'");
     },
     Outcome::Kept, kRecordKeys - 3},
    {"a garbage log",
     [](const fs::path& file) {
         StoreWithRecord(file);
         RandomBytes(Beside(file, "-wal"), 40000);
     },
     Outcome::Kept, kRecordKeys},
    {"a garbage log index",
     [](const fs::path& file) {
         KilledSessionWithRecord(file);
         RandomBytes(Beside(file, "-shm"), 32768);
     },
     Outcome::Kept, kRecordKeys},
    {"the log of another database",
     [](const fs::path& file) {
         StoreWithRecord(file);
         fs::path other = file.parent_path() / "other" / "settings.db";
         pid_t child = fork();
         if (child == 0) {
             auto store = Store::Open(other).release();
             store->SetInt("Key0", -1);
             store->Flush();
             RunSql(other, "PRAGMA wal_autocheckpoint = 0; CREATE TABLE more (x)");
             kill(getpid(), SIGKILL);
         }
         waitpid(child, nullptr, 0);
         fs::copy_file(Beside(other, "-wal"), Beside(file, "-wal"));
     },
     Outcome::LogAside, kRecordKeys},
    {"damaged, with newer commits left by a kill",
     [](const fs::path& file) {
         KilledSessionWithRecord(file);
         RandomBytes(file, 8192);
     },
     Outcome::MovedAside, kRecordKeys},
    {"deleted after a kill",
     [](const fs::path& file) {
         KilledSessionWithRecord(file);
         fs::remove_all(file.parent_path());
     },
     Outcome::Kept, 0},
    {"a dangling symbolic link",
     [](const fs::path& file) {
         fs::create_directory_symlink(file.parent_path() / "gone", file.parent_path() / "link");
         fs::create_symlink(file.parent_path() / "link" / "real.db", file);
     },
     Outcome::Waiting, 0,
     [](const fs::path& file) { fs::create_directory(file.parent_path() / "gone"); }},
    {"a folder in the file's place", [](const fs::path& file) { fs::create_directory(file); },
     Outcome::Waiting, 0, [](const fs::path& file) { fs::remove(file); }},
    {"a folder in the log index's place",
     [](const fs::path& file) {
         StoreWithRecord(file);
         fs::create_directory(Beside(file, "-shm"));
     },
     Outcome::Waiting, kRecordKeys, [](const fs::path& file) { fs::remove(Beside(file, "-shm")); }},
    {"a file in the data folder's place",
     [](const fs::path& file) {
         fs::remove(file.parent_path());
         WriteBytes(file.parent_path(), "a file where the folder should be");
     },
     Outcome::Waiting, 0,
     [](const fs::path& file) {
         EXPECT_EQ(ReadBytes(file.parent_path()), "a file where the folder should be");
         fs::remove(file.parent_path());
     }},
};

TEST_F(StoreTest, BrokenStoresKeepWhatCanBeKept) {
    for (const BrokenCase& broken : kBrokenCases) {
        SCOPED_TRACE(broken.name);
        fs::remove_all(StoreFile().parent_path());
        fs::remove_all(dir_ / "data-aside");
        fs::create_directories(StoreFile().parent_path());
        broken.make(StoreFile());
        std::error_code ec;
        const bool regular = fs::is_regular_file(StoreFile(), ec);
        const std::string original = regular ? ReadBytes(StoreFile()) : "";

        LogRecorder log;
        {
            auto store = Store::Open(StoreFile());
            EXPECT_EQ(VisibleKeys(*store), broken.visibleKeys);
            store->SetInt("TotalCash", 42);
            store->Flush();
            EXPECT_EQ(store->Status(), broken.outcome == Outcome::Waiting ? StoreStatus::Waiting
                                                                          : StoreStatus::Saving);
        }
        const bool moves = broken.outcome == Outcome::MovedAside;
        std::vector<fs::path> moved = fs::is_directory(StoreFile().parent_path(), ec)
                                          ? MovedAside()
                                          : std::vector<fs::path>();
        EXPECT_EQ(moved.size(), moves ? 1u : 0u);
        if (moves && moved.size() == 1) {
            EXPECT_EQ(ReadBytes(moved[0]), original);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, StoreFile().string() + " "));
            EXPECT_TRUE(log.Contains(moved[0].string()));
        }
        if (broken.outcome == Outcome::LogAside) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, StoreFile().string() + "-wal"));
        }
        if (broken.outcome == Outcome::Waiting) {
            EXPECT_TRUE(log.Contains("cannot write to " + StoreFile().string()));
        }
        size_t said = 0;
        for (const LogLine& line : log.Lines()) {
            said += line.level != LogLevel::Info;
        }
        EXPECT_EQ(said, broken.outcome == Outcome::Kept ? 0u : 1u);

        if (broken.repair) {
            broken.repair(StoreFile());
        }
        log.Clear();
        auto reopened = Store::Open(StoreFile());
        EXPECT_EQ(reopened->GetInt("TotalCash"), 42);
        EXPECT_EQ(VisibleKeys(*reopened), broken.visibleKeys);
        reopened->Flush();
        EXPECT_EQ(reopened->Status(), StoreStatus::Saving);
        for (const LogLine& line : log.Lines()) {
            EXPECT_EQ(line.level, LogLevel::Info) << line.text;
        }
    }
}

TEST_F(StoreTest, EachMovedAsideFileKeepsItsOwnName) {
    fs::create_directories(StoreFile().parent_path());
    LogRecorder log;
    for (const char* bytes : {"first broken store", "second broken store"}) {
        WriteBytes(StoreFile(), bytes);
        Store::Open(StoreFile());
    }
    std::vector<std::string> contents;
    for (const fs::path& moved : MovedAside()) {
        contents.push_back(ReadBytes(moved));
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken store", "second broken store"}));
}

std::string EventKey(int32_t event) {
    return "Event" + std::to_string(event);
}
std::string EventText(int32_t event) {
    return std::to_string(event) + std::string(static_cast<size_t>(60 + event % 64), 'x');
}

// Commits events 1, 2, ... (an integer and a string each, and the count) until killed, going
// on from the count the store holds; with `pause`, that long between events. Once the store is
// open, says so by writing a byte to `opened`.
[[noreturn]] void CommitEventsUntilKilled(const fs::path& file, std::chrono::microseconds pause,
                                          int opened = -1) {
    Store* store = Store::Open(file).release();
    if (opened >= 0 && write(opened, "o", 1) != 1) {
        _exit(2);
    }
    for (int32_t event = store->GetInt("Events") + 1;; ++event) {
        store->SetInt(EventKey(event), event);
        store->SetString(EventKey(event), EventText(event));
        store->SetInt("Events", event);
        store->CommitPending();
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);
        }
    }
}

// Empty when the store holds exactly events 1 to its count, each whole; else what is wrong.
std::string CheckEventPrefix(const Store& store) {
    const int32_t events = store.GetInt("Events");
    for (int32_t event = 1; event <= events + 100; ++event) {
        const bool stored = event <= events;
        if (store.GetInt(EventKey(event)) != (stored ? event : 0) ||
            store.GetString(EventKey(event)) != (stored ? EventText(event) : "")) {
            return "event " + std::to_string(event) + " of " + std::to_string(events) + " reads " +
                   std::to_string(store.GetInt(EventKey(event))) + ", \"" +
                   store.GetString(EventKey(event)).substr(0, 20) + "\"";
        }
    }
    return {};
}

uintmax_t CommitFileBytes(const fs::path& file) {
    uintmax_t bytes = 0;
    for (const auto& files : CommitLog::Places(file)) {
        for (const fs::path& commits : files) {
            std::error_code ec;
            uintmax_t size = fs::file_size(commits, ec);
            bytes += ec ? 0 : size;
        }
    }
    return bytes;
}

// A hundred launches, each killed at a random moment (every other one while it may still be
// opening the store and replaying the last one's commits, the others while they commit): the
// events stored always form an exact prefix, and the commit files hold only what is waiting,
// however many launches were killed.
TEST_F(StoreTest, HundredKilledLaunchesKeepAnExactPrefixOfTheEvents) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterUs(0, 15000);
    uintmax_t largestFiles = 0;
    for (int launch = 0; launch < 100; ++launch) {
        int opened[2];
        ASSERT_EQ(pipe(opened), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(opened[0]);
            CommitEventsUntilKilled(StoreFile(), std::chrono::microseconds(20), opened[1]);
        }
        close(opened[1]);
        char byte = 0;
        if (launch % 2 == 1 && read(opened[0], &byte, 1) != 1) {
            ADD_FAILURE() << "launch " << launch << " did not open the store";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        kill(child, SIGKILL);
        close(opened[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "launch " << launch << " ended with status " << status;
        largestFiles = std::max(largestFiles, CommitFileBytes(StoreFile()));
    }
    LogRecorder log;
    auto store = Store::Open(StoreFile());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_GT(store->GetInt("Events"), 100);
    EXPECT_EQ(CheckEventPrefix(*store), "");
    // Two files of 1 MiB of room each past what they hold, and the backlog of one launch.
    EXPECT_LT(largestFiles, uintmax_t{8} << 20);
}

TEST_F(StoreTest, CommitFilesGoWithCleanClosesAndWithDeletedDataFolders) {
    {
        auto store = Store::Open(StoreFile());
        store->SetInt("TotalCash", 5);
    }
    for (const auto& files : CommitLog::Places(StoreFile())) {
        for (const fs::path& commits : files) {
            EXPECT_FALSE(fs::exists(commits)) << commits;
        }
    }

    // A launch on a temporary data folder, killed, and the folder then deleted.
    const fs::path temporary = dir_ / "temporary" / "settings.db";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Store::Open(temporary).release()->SetInt("TotalCash", 5000);
        Prefs::Install(nullptr);
        kill(getpid(), SIGKILL);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::vector<fs::path> left = CommitLog::Files(temporary);
    ASSERT_TRUE(fs::exists(left[0]));
    fs::remove_all(temporary.parent_path());

    // Any later launch, of any store, gives their memory back.
    Store::Open(StoreFile());
    for (const fs::path& commits : left) {
        EXPECT_FALSE(fs::exists(commits)) << commits;
    }
}

// Runs `body` in a child process with mounts of its own, so that small file systems can be
// mounted over folders without the rest of the machine seeing them. Returns what `body` found
// wrong (empty when all held); sets `skipped` when this machine allows no such mounts.
std::string InPrivateMounts(const std::function<std::string()>& body, std::string& skipped) {
    int ends[2];
    if (pipe(ends) != 0) {
        return "no pipe";
    }
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string result;
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            result = std::string("SKIP:private mounts are not allowed here: ") + strerror(errno);
        } else {
            result = body();
        }
        ssize_t ignored = write(ends[1], result.data(), result.size());
        (void)ignored;
        _exit(0);
    }
    close(ends[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        return "the test's process died of signal " + std::to_string(WTERMSIG(status));
    }
    if (result.starts_with("SKIP:")) {
        skipped = result.substr(5);
        return {};
    }
    return result;
}

// Mounts a file system of `kilobytes` in memory at `folder` (made if missing); on failure,
// returns why, as a reason to skip.
std::string MountSmall(const fs::path& folder, int kilobytes) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return "SKIP:cannot mount a small file system at " + folder.string() + ": " +
               strerror(errno);
    }
    return {};
}

void FillUp(const fs::path& folder) {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
}

// Runs `session` in a child process that must end killed; returns what went wrong.
std::string KilledSession(const std::function<int()>& session) {
    pid_t child = fork();
    if (child == 0) {
        int failure = session();
        if (failure != 0) {
            _exit(failure);
        }
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return {};
    }
    return WIFSIGNALED(status)
               ? "the session died of signal " + std::to_string(WTERMSIG(status))
               : "the session's check " + std::to_string(WEXITSTATUS(status)) + " failed";
}

constexpr int32_t kSessionEvents = 3000;

// Commits `kSessionEvents` events (about 300 KB), then makes them safe from a power cut.
void CommitSessionEvents(Store& store) {
    for (int32_t event = 1; event <= kSessionEvents; ++event) {
        store.SetInt(EventKey(event), event);
        store.SetString(EventKey(event), EventText(event));
        store.SetInt("Events", event);
        store.CommitPending();
    }
    store.Flush();
}

// The room for the commit files is a small memory file system (the runtime folder, and /dev/shm
// too): the game moves them to the next place, says so once, and a kill loses nothing. With the
// data folder's disk full as well, the commits live in memory only: the game goes on and says
// so, and a kill loses the run (the record stays).
TEST_F(StoreTest, FullMemoryFoldersMoveTheCommitFiles) {
    struct FullCase {
        const char* name;
        bool sharedMemoryFull;
        bool diskFull;
        const char* keptIn; // a piece of the warning's place
    };
    const FullCase cases[] = {
        {"the runtime folder is full", false, false, "/dev/shm"},
        {"/dev/shm is full too", true, false, "keeping them in "},
        {"the data folder's disk is full too", true, true, "kept in memory"},
    };
    for (const FullCase& full : cases) {
        SCOPED_TRACE(full.name);
        std::string skipped;
        std::string failure = InPrivateMounts(
            [&]() -> std::string {
                std::string problem = MountSmall(dir_ / "runtime", 64);
                if (problem.empty() && full.sharedMemoryFull) {
                    problem = MountSmall("/dev/shm", 64);
                }
                if (problem.empty() && full.diskFull) {
                    problem = MountSmall(StoreFile().parent_path(), 512);
                }
                if (!problem.empty()) {
                    return problem;
                }
                setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
                if (full.diskFull) {
                    StoreWithRecord(StoreFile());
                    FillUp(StoreFile().parent_path());
                }
                std::string died = KilledSession([&] {
                    LogRecorder log;
                    Store* store = Store::Open(StoreFile()).release();
                    CommitSessionEvents(*store);
                    if (store->GetInt("Events") != kSessionEvents ||
                        CheckEventPrefix(*store) != "") {
                        return 3;
                    }
                    const size_t lines = full.diskFull ? 2 : 1;
                    return log.Count("no room for the commit files") == 1 &&
                                   log.Contains(full.keptIn) && log.Lines().size() == lines
                               ? 0
                               : 4;
                });
                if (!died.empty()) {
                    return died;
                }
                if (full.diskFull) {
                    fs::remove(StoreFile().parent_path() / "filler");
                }
                auto store = Store::Open(StoreFile());
                const int32_t expected = full.diskFull ? 0 : kSessionEvents;
                if (store->GetInt("Events") != expected ||
                    VisibleKeys(*store) != (full.diskFull ? kRecordKeys : 0)) {
                    return std::to_string(store->GetInt("Events")) + " events and " +
                           std::to_string(VisibleKeys(*store)) + " keys of the record kept";
                }
                return CheckEventPrefix(*store);
            },
            skipped);
        if (!skipped.empty()) {
            std::printf("skipped \"%s\": %s\n", full.name, skipped.c_str());
            continue;
        }
        EXPECT_EQ(failure, "");
    }
}

// The data folder's disk is full, or read-only, when the game starts: the player's record shows
// as it is, the game says once that it cannot save, and the run's commits wait in the commit
// files through a kill until the disk takes them again.
TEST_F(StoreTest, UnwritableDiskAtLaunchKeepsTheRecordAndTheRunsCommits) {
    struct DiskCase {
        const char* name;
        void (*make)(const fs::path& folder);
        void (*repair)(const fs::path& folder);
    };
    const DiskCase cases[] = {
        {"the disk is full", FillUp, [](const fs::path& folder) { fs::remove(folder / "filler"); }},
        {"the folder is read-only",
         [](const fs::path& folder) {
             mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
         },
         [](const fs::path& folder) {
             mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, nullptr);
         }},
    };
    for (const DiskCase& disk : cases) {
        SCOPED_TRACE(disk.name);
        std::string skipped;
        std::string failure = InPrivateMounts(
            [&]() -> std::string {
                const fs::path folder = StoreFile().parent_path();
                if (std::string problem = MountSmall(folder, 512); !problem.empty()) {
                    return problem;
                }
                StoreWithRecord(StoreFile());
                disk.make(folder);
                std::string died = KilledSession([&] {
                    LogRecorder log;
                    Store* store = Store::Open(StoreFile()).release();
                    if (VisibleKeys(*store) != kRecordKeys) {
                        return 3;
                    }
                    if (store->Status() != StoreStatus::Waiting || log.Lines().size() != 1 ||
                        !log.Contains("cannot write to " + StoreFile().string())) {
                        return 4;
                    }
                    CommitSessionEvents(*store);
                    return store->Status() == StoreStatus::Waiting && log.Lines().size() == 1 ? 0
                                                                                              : 5;
                });
                if (!died.empty()) {
                    return died;
                }
                disk.repair(folder);
                auto store = Store::Open(StoreFile());
                store->Flush();
                if (VisibleKeys(*store) != kRecordKeys ||
                    store->GetInt("Events") != kSessionEvents ||
                    store->Status() != StoreStatus::Saving) {
                    return "after the repair: " + std::to_string(VisibleKeys(*store)) +
                           " keys of the record and " + std::to_string(store->GetInt("Events")) +
                           " events";
                }
                return CheckEventPrefix(*store);
            },
            skipped);
        if (!skipped.empty()) {
            std::printf("skipped \"%s\": %s\n", disk.name, skipped.c_str());
            continue;
        }
        EXPECT_EQ(failure, "");
    }
}

TEST_F(StoreTest, PrefsWithoutAStoreGiveDefaultsAndWarnOnce) {
    LogRecorder log;
    Prefs::Install(nullptr);
    EXPECT_EQ(Prefs::Current(), nullptr);
    Prefs::SetInt("TotalCash", 100);
    Prefs::SetString("CarASkin", "Sticker2");
    Prefs::Save();
    Prefs::CommitPending();
    EXPECT_EQ(Prefs::GetInt("TotalCash"), 0);
    EXPECT_EQ(Prefs::GetString("CarASkin"), "");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no store"));

    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    EXPECT_EQ(Prefs::Current(), store.get());
    Prefs::SetInt("TotalCash", 100);
    Prefs::SetString("CarASkin", "Sticker2");
    EXPECT_TRUE(store->HasPendingWrites());
    Prefs::CommitPending();
    EXPECT_FALSE(store->HasPendingWrites());
    EXPECT_EQ(store->GetInt("TotalCash"), 100);
    EXPECT_EQ(Prefs::GetString("CarASkin"), "Sticker2");
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
} // namespace cd
