#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/runtime/Log.h"
#include "platform/store/CommitLog.h"
#include "platform/store/Store.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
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

struct CorruptCase {
    const char* name;
    void (*make)(const fs::path& file);
};

void GarbageFile(const fs::path& file) {
    std::mt19937 random(7);
    std::string bytes(4096, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    WriteBytes(file, bytes);
    fs::path log = file;
    log += "-wal";
    WriteBytes(log, "stale log");
}

void StoreWithManyKeys(const fs::path& file) {
    auto store = Store::Open(file);
    for (int i = 0; i < 2000; ++i) {
        store->SetString("Key" + std::to_string(i), std::string(40, 'v'));
    }
}

void TruncatedStore(const fs::path& file) {
    StoreWithManyKeys(file);
    fs::resize_file(file, fs::file_size(file) / 2);
}

void TruncatedHeader(const fs::path& file) {
    StoreWithManyKeys(file);
    fs::resize_file(file, 60);
}

void DamagedPage(const fs::path& file) {
    StoreWithManyKeys(file);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(3 * 4096);
    out.write(std::string(4096, '\xff').data(), 4096);
}

void WrongSchema(const fs::path& file) {
    RunSql(file, "CREATE TABLE settings (name TEXT, value REAL); "
                 "INSERT INTO settings VALUES ('TotalCash', 1.5)");
}

void ViewNamedSettings(const fs::path& file) {
    RunSql(file, "CREATE VIEW settings AS SELECT 'TotalCash' AS key, 1 AS int_value, "
                 "'' AS str_value");
}

class CorruptStoreTest : public StoreTest, public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptStoreTest, IsMovedAsideAndAFreshStoreStarts) {
    fs::create_directories(StoreFile().parent_path());
    GetParam().make(StoreFile());
    const std::string original = ReadBytes(StoreFile());
    fs::path staleLog = StoreFile();
    staleLog += "-wal";
    const bool hadLog = fs::exists(staleLog);
    const std::string originalLog = hadLog ? ReadBytes(staleLog) : "";

    LogRecorder log;
    auto store = Store::Open(StoreFile());
    std::vector<fs::path> moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), original);
    if (hadLog) {
        fs::path movedLog = moved[0];
        movedLog += "-wal";
        EXPECT_EQ(ReadBytes(movedLog), originalLog);
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains(StoreFile().string() + " "));
    EXPECT_TRUE(log.Contains(moved[0].string()));

    EXPECT_EQ(store->GetInt("TotalCash"), 0);
    EXPECT_EQ(store->GetString("Key1"), "");
    store->SetInt("TotalCash", 42);
    store.reset();
    log.Clear();
    EXPECT_EQ(Store::Open(StoreFile())->GetInt("TotalCash"), 42);
    EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptStoreTest,
                         testing::Values(CorruptCase{"Garbage", GarbageFile},
                                         CorruptCase{"TruncatedStore", TruncatedStore},
                                         CorruptCase{"TruncatedHeader", TruncatedHeader},
                                         CorruptCase{"DamagedPage", DamagedPage},
                                         CorruptCase{"WrongSchema", WrongSchema},
                                         CorruptCase{"ViewNamedSettings", ViewNamedSettings}),
                         [](const auto& info) { return std::string(info.param.name); });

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

TEST_F(StoreTest, DatabaseWithoutOurTableGetsIt) {
    fs::create_directories(StoreFile().parent_path());
    RunSql(StoreFile(), "CREATE TABLE other (x); INSERT INTO other VALUES (1)");
    LogRecorder log;
    auto store = Store::Open(StoreFile());
    store->SetInt("TotalCash", 5);
    store->CommitPending();
    EXPECT_EQ(store->GetInt("TotalCash"), 5);
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StoreTest, UnusableFolderFallsBackToMemory) {
    WriteBytes(dir_ / "data", "a file where the folder should be");
    LogRecorder log;
    auto store = Store::Open(StoreFile());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, StoreFile().string()));
    store->SetInt("TotalCash", 70);
    store->CommitPending();
    store->Flush();
    EXPECT_EQ(store->GetInt("TotalCash"), 70);
    EXPECT_EQ(ReadBytes(dir_ / "data"), "a file where the folder should be");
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
