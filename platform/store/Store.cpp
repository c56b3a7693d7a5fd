#include "platform/store/Store.h"

#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Log.h"
#include "platform/store/CommitLog.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cd {
namespace {

namespace fs = std::filesystem;

// One row per key; the integer and the string of a key are separate columns, so writing one
// never changes what the other reads.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS settings ("
                                     "key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
                                     "str_value TEXT) WITHOUT ROWID";

// How long the database writer waits before trying again after the database refused a batch
// (a full disk, say); the commits stay in the commit files meanwhile.
constexpr auto kRetryDelay = std::chrono::seconds(1);

// How long the database writer keeps looking for more commits after a batch before it sleeps
// until woken.
constexpr auto kLinger = std::chrono::microseconds(500);

// The database writer's scheduling priority, below the game's.
constexpr int kWriterNice = 10;

// Only the database writer writes the file; nothing else should ever make it wait.
constexpr int kBusyTimeoutMs = 250;

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement NoStatement() {
    return Statement(nullptr, &sqlite3_finalize);
}

// Resets a statement when a read or write using it is over, so it holds no lock afterwards.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() { sqlite3_reset(statement_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

std::string ErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Why opening a file failed decides what happens to it: unreadable content is moved aside and
// replaced, while a file we cannot open at all (no permission, a folder) is left alone.
enum class OpenFailure { None, Unreadable, Unusable };

struct OpenProblem {
    OpenFailure kind = OpenFailure::None;
    std::string reason;
};

OpenProblem Unusable(std::string reason) {
    return {OpenFailure::Unusable, std::move(reason)};
}
OpenProblem Unreadable(std::string reason) {
    return {OpenFailure::Unreadable, std::move(reason)};
}

OpenProblem ProblemFromError(sqlite3* db, int rc) {
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        return Unreadable(ErrorText(db));
    }
    return Unusable(ErrorText(db));
}

// Anything that is not even SQLite is recognised without handing it to SQLite, which would
// reset a log file lying beside it before we could move that aside.
OpenProblem CheckHeader(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0) {
        return {}; // missing or empty: SQLite starts a database in it
    }
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    std::string header(kMagic.size(), '\0');
    std::ifstream in(file, std::ios::binary);
    if (in.read(header.data(), std::streamsize(header.size())) && header == kMagic) {
        return {};
    }
    if (!in.is_open()) {
        return Unusable("cannot read the file");
    }
    return Unreadable("not a SQLite database");
}

// Reads every page once; a store holds a few hundred keys, so this costs little at launch and
// finds a truncated or damaged file before the game relies on it.
OpenProblem CheckPages(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    Statement check(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return ProblemFromError(db, rc);
    }
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        return ProblemFromError(db, rc);
    }
    std::string verdict = ColumnText(check.get(), 0);
    if (verdict != "ok") {
        return Unreadable(verdict);
    }
    return {};
}

struct Column {
    std::string name;
    std::string type;
    int primaryKey;
    bool operator==(const Column&) const = default;
};

// A database without our table simply gets it; one whose table has another shape belongs to
// something else and is not a store.
OpenProblem CheckSchema(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'settings'", -1,
                                &raw, nullptr);
    Statement kind(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return ProblemFromError(db, rc);
    }
    rc = sqlite3_step(kind.get());
    if (rc == SQLITE_DONE) {
        return {};
    }
    if (rc != SQLITE_ROW) {
        return ProblemFromError(db, rc);
    }
    std::string type = ColumnText(kind.get(), 0);
    if (type != "table") {
        return Unreadable("'settings' is a " + type + ", not a table");
    }

    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &raw, nullptr);
    Statement info(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) {
        return ProblemFromError(db, rc);
    }
    std::vector<Column> columns;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        columns.push_back({ColumnText(info.get(), 1), ColumnText(info.get(), 2),
                           sqlite3_column_int(info.get(), 5)});
    }
    if (rc != SQLITE_DONE) {
        return ProblemFromError(db, rc);
    }
    const std::vector<Column> expected = {
        {"key", "TEXT", 1}, {"int_value", "INTEGER", 0}, {"str_value", "TEXT", 0}};
    if (columns != expected) {
        return Unreadable("its 'settings' table has other columns");
    }
    return {};
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// SQLite's log and index beside a store file.
constexpr const char* kSqliteSuffixes[] = {"-wal", "-shm"};

bool AnyExists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec) || fs::exists(WithSuffix(file, "-wal"), ec) ||
           fs::exists(WithSuffix(file, "-shm"), ec) ||
           fs::exists(WithSuffix(file, "-pending-1"), ec);
}

// Commit files that hold commits go beside the moved store ("<aside>-pending-1", ...), wherever
// they were kept; empty ones hold nothing worth keeping.
void MoveCommitFilesAside(const fs::path& file, const fs::path& aside) {
    int kept = 0;
    for (const auto& files : CommitLog::Places(file)) {
        for (const fs::path& commits : files) {
            std::error_code ec;
            if (CommitLog::HoldsCommits(commits)) {
                fs::copy_file(commits, WithSuffix(aside, "-pending-" + std::to_string(++kept)), ec);
            }
            fs::remove(commits, ec);
        }
    }
}

// Picks "<file>.corrupt-<UTC time>", numbered when an earlier file of that second is there.
fs::path FreeAsideName(const fs::path& file) {
    fs::path base = WithSuffix(file, ".corrupt-" + UtcStamp());
    fs::path candidate = base;
    for (int n = 2; AnyExists(candidate); ++n) {
        candidate = WithSuffix(base, "-" + std::to_string(n));
    }
    return candidate;
}

// Moves the file and its companions aside; returns where the file went.
std::optional<fs::path> MoveAside(const fs::path& file) {
    fs::path aside = FreeAsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        Log::Error("Store: could not move " + file.string() + " to " + aside.string() + ": " +
                   ec.message());
        return std::nullopt;
    }
    for (const char* suffix : kSqliteSuffixes) {
        fs::path companion = WithSuffix(file, suffix);
        if (fs::exists(companion, ec)) {
            fs::rename(companion, WithSuffix(aside, suffix), ec);
        }
    }
    MoveCommitFilesAside(file, aside);
    return aside;
}

// The SQLite side of the store. Opened and checked on the game's thread, then used only by the
// database writer's thread.
struct Database {
    Connection db{nullptr, &sqlite3_close_v2};
    Statement setInt = NoStatement();
    Statement setString = NoStatement();
    Statement begin = NoStatement();
    Statement commit = NoStatement();
    Statement rollback = NoStatement();

    bool Prepare() {
        return Prepare(setInt, "INSERT INTO settings (key, int_value) VALUES (?1, ?2) "
                               "ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value") &&
               Prepare(setString,
                       "INSERT INTO settings (key, str_value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET str_value = excluded.str_value") &&
               Prepare(begin, "BEGIN IMMEDIATE") && Prepare(commit, "COMMIT") &&
               Prepare(rollback, "ROLLBACK");
    }

    bool Prepare(Statement& statement, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return rc == SQLITE_OK;
    }

    static bool Step(sqlite3_stmt* statement) {
        ResetOnExit reset(statement);
        return sqlite3_step(statement) == SQLITE_DONE;
    }

    bool Write(const SettingWrite& write) {
        bool isInt = write.kind == SettingWrite::Kind::Int;
        sqlite3_stmt* upsert = isInt ? setInt.get() : setString.get();
        sqlite3_bind_text(upsert, 1, write.key.data(), static_cast<int>(write.key.size()),
                          SQLITE_STATIC);
        if (isInt) {
            sqlite3_bind_int(upsert, 2, write.number);
        } else {
            sqlite3_bind_text(upsert, 2, write.text.data(), static_cast<int>(write.text.size()),
                              SQLITE_STATIC);
        }
        return Step(upsert);
    }

    // All the commits' writes in one transaction: they land together or not at all, so each
    // commit stays whole either way. Only each key's last values are written, so a backlog of
    // many commits costs the database no more than the keys it touches.
    bool WriteAll(const std::vector<ParsedRecord>& records) {
        LatestWrites latest;
        for (const ParsedRecord& record : records) {
            ForEachWrite(record.payload,
                         [&latest](const SettingWrite& write) { latest.Add(write); });
        }
        if (!Step(begin.get())) {
            return false;
        }
        bool ok = std::all_of(latest.writes.begin(), latest.writes.end(),
                              [this](const auto& entry) { return WriteLatest(entry); });
        if (ok && Step(commit.get())) {
            return true;
        }
        std::string reason = Error();
        Step(rollback.get());
        lastError = reason;
        return false;
    }

    struct LatestWrites {
        struct Values {
            std::optional<int32_t> number;
            std::optional<std::string_view> text;
        };
        std::unordered_map<std::string_view, Values> writes;

        void Add(const SettingWrite& write) {
            Values& values = writes[write.key];
            if (write.kind == SettingWrite::Kind::Int) {
                values.number = write.number;
            } else {
                values.text = write.text;
            }
        }
    };

    bool WriteLatest(const std::pair<const std::string_view, LatestWrites::Values>& entry) {
        const auto& [key, values] = entry;
        bool ok = true;
        if (values.number) {
            ok = Write({SettingWrite::Kind::Int, key, *values.number, {}});
        }
        if (ok && values.text) {
            ok = Write({SettingWrite::Kind::String, key, 0, *values.text});
        }
        return ok;
    }

    // Copies every committed page from SQLite's log into the database file; at
    // synchronous=NORMAL that fsyncs the log before the copy and the database after it, so the
    // store survives a power cut.
    bool Checkpoint() {
        return sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr,
                                         nullptr) == SQLITE_OK;
    }

    std::string Error() const { return lastError.empty() ? ErrorText(db.get()) : lastError; }
    void ClearError() { lastError.clear(); }

    std::string lastError;
};

// Takes the game's commits into SQLite on a thread of its own, so no SQLite commit, checkpoint
// or fsync ever runs inside a frame. The game's thread has already made each commit safe from
// a kill by appending it to the commit files; this thread reads them from there, writes them to
// the database in batches of whole commits and empties each file once the database holds it.
class DatabaseWriter {
public:
    DatabaseWriter(Database& database, CommitLog& log) : database_(database), log_(log) {
        thread_ = std::thread([this] { Run(); });
    }

    ~DatabaseWriter() { Stop(); }

    // Writes what is still unread, then ends; returns whether the database took every commit.
    bool Stop() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake_.notify_one();
            thread_.join();
        }
        return wroteEverything_;
    }

    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    // Game's thread, after each append: wakes the writer only if it sleeps, which it does only
    // after a quiet spell, so a burst of commits costs no system call. The append's stores and
    // this load, like the writer's store of `sleeping_` and its loads of the commit files'
    // state, are sequentially consistent: either the writer sees the commit before it sleeps
    // or the game sees it sleeping.
    void Appended() {
        if (sleeping_.load()) {
            { std::lock_guard lock(mutex_); }
            wake_.notify_one();
        }
    }

    // Game's thread: waits until every commit appended so far is in the database and synced.
    void Flush() {
        std::unique_lock lock(mutex_);
        const uint64_t ticket = ++flushWanted_;
        wake_.notify_one();
        flushed_.wait(lock, [&] { return flushedUpTo_ >= ticket; });
    }

    // Game's thread: the log lines this thread left (the log is the game thread's).
    bool HasMessages() const { return hasMessages_.load(std::memory_order_relaxed); }
    std::vector<LogLine> TakeMessages() {
        std::lock_guard lock(mutex_);
        hasMessages_.store(false, std::memory_order_relaxed);
        return std::exchange(messages_, {});
    }

private:
    void Run() {
        YieldToTheGame();
        bool retrying = false;
        std::unique_lock lock(mutex_);
        while (true) {
            WaitForWork(lock, retrying);
            const uint64_t flushTicket = flushWanted_;
            const bool flushing = flushTicket > flushedUpTo_;
            const bool stopping = stopping_;
            lock.unlock();

            const bool written = WriteUnread();
            retrying = !written;
            if (flushing) {
                Sync(written);
            }

            lock.lock();
            if (flushing) {
                flushedUpTo_ = flushTicket;
                flushed_.notify_all();
            }
            if (stopping) {
                // What the database would not take stays in the commit files for the next
                // launch.
                wroteEverything_ = written;
                return;
            }
        }
    }

    bool Ready() const { return stopping_ || flushWanted_ > flushedUpTo_ || log_.HasUnread(); }
    bool Called() const { return stopping_ || flushWanted_ > flushedUpTo_; }

    void WaitForWork(std::unique_lock<std::mutex>& lock, bool retrying) {
        if (retrying) {
            wake_.wait_for(lock, kRetryDelay, [this] { return Called(); });
            return;
        }
        if (Ready()) {
            return;
        }
        // Commits come in bursts (a purchase, a mission's end): while one lasts, this thread
        // looks again shortly instead of being woken for every commit.
        wake_.wait_for(lock, kLinger, [this] { return Called(); });
        if (Ready()) {
            return;
        }
        sleeping_.store(true);
        wake_.wait(lock, [this] { return Ready(); });
        sleeping_.store(false);
    }

    // Waking this thread must never take the core from the game's thread, and SQLite's copying
    // and syncing can wait for any core that is idle.
    static void YieldToTheGame() {
        sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWriterNice);
    }

    bool WriteUnread() {
        for (std::string_view unread = log_.Unread(); !unread.empty(); unread = log_.Unread()) {
            std::vector<ParsedRecord> records;
            size_t whole = ParseRecords(unread, records);
            if (!database_.WriteAll(records)) {
                ReportFailure("writing settings to the database failed: " + database_.Error());
                database_.ClearError();
                return false;
            }
            failureReported_ = false;
            log_.Taken(whole);
        }
        return true;
    }

    // With the commits in the database, a full checkpoint makes them safe from a power cut;
    // without, syncing the commit files does.
    void Sync(bool written) {
        if (written && database_.Checkpoint()) {
            return;
        }
        if (written) {
            Post(LogLevel::Warning, "Store: syncing settings failed: " + database_.Error());
        }
        if (!log_.Sync()) {
            Post(LogLevel::Warning,
                 std::string("Store: syncing the commit files failed: ") + std::strerror(errno));
        }
    }

    // A failing disk would otherwise log on every retry; one line until the next good batch.
    void ReportFailure(const std::string& text) {
        if (!failureReported_) {
            failureReported_ = true;
            Post(LogLevel::Error, "Store: " + text);
        }
    }

    void Post(LogLevel level, std::string text) {
        std::lock_guard lock(mutex_);
        messages_.push_back({level, std::move(text)});
        hasMessages_.store(true, std::memory_order_relaxed);
    }

    Database& database_;
    CommitLog& log_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable flushed_;
    std::atomic<bool> sleeping_{false};
    bool stopping_ = false;
    uint64_t flushWanted_ = 0;
    uint64_t flushedUpTo_ = 0;
    std::vector<LogLine> messages_;
    std::atomic<bool> hasMessages_{false};

    // The writer's own thread only.
    bool failureReported_ = false;
    bool wroteEverything_ = true;

    std::thread thread_;
};

// Looks keys up by string_view without making a string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

struct Setting {
    int32_t number = 0;
    std::string text;
};

using Settings = std::unordered_map<std::string, Setting, KeyHash, std::equal_to<>>;

void Apply(Settings& settings, const SettingWrite& write) {
    auto found = settings.find(write.key);
    if (found == settings.end()) {
        found = settings.emplace(std::string(write.key), Setting{}).first;
    }
    if (write.kind == SettingWrite::Kind::Int) {
        found->second.number = write.number;
    } else {
        found->second.text.assign(write.text);
    }
}

bool LoadSettings(sqlite3* db, Settings& settings) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, int_value, str_value FROM settings", -1, &raw,
                           nullptr) != SQLITE_OK) {
        return false;
    }
    Statement all(raw, &sqlite3_finalize);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        settings[ColumnText(all.get(), 0)] = {sqlite3_column_int(all.get(), 1),
                                              ColumnText(all.get(), 2)};
    }
    return rc == SQLITE_DONE;
}

std::unique_ptr<Store> FallBackToMemory(const fs::path& file, const std::string& reason) {
    Log::Error("Store: cannot keep settings in " + file.string() + " (" + reason +
               "); they live in memory for this run");
    return Store::OpenInMemory();
}

bool warnedNoStore = false;

void WarnNoStoreOnce() {
    if (!warnedNoStore) {
        warnedNoStore = true;
        Log::Warning("Prefs: no store installed; settings are not kept");
    }
}

} // namespace

struct Store::Impl {
    Settings settings;
    CommitRecord record;
    uint64_t sequence = 0;
    // Only for a store kept in a file; the writer is destroyed first, the log last.
    std::unique_ptr<CommitLog> log;
    std::unique_ptr<Database> database;
    std::unique_ptr<DatabaseWriter> writer;
    bool appendFailureReported = false;

    const Setting* Find(std::string_view key) const {
        auto found = settings.find(key);
        return found == settings.end() ? nullptr : &found->second;
    }

    void Write(const SettingWrite& write) {
        Apply(settings, write);
        if (writer) {
            if (write.kind == SettingWrite::Kind::Int) {
                record.AddInt(write.key, write.number);
            } else {
                record.AddString(write.key, write.text);
            }
        }
    }

    void Commit() {
        if (!writer || record.Empty()) {
            return;
        }
        if (!log->Append(record.Seal(++sequence))) {
            // Kept and tried again with the next commit, whose writes then land with these.
            if (!appendFailureReported) {
                appendFailureReported = true;
                Log::Error(std::string("Store: keeping a commit failed, trying again with the "
                                       "next one: ") +
                           std::strerror(errno));
            }
            return;
        }
        appendFailureReported = false;
        record.Clear();
        writer->Appended();
        LogWriterMessages();
    }

    void LogWriterMessages() {
        if (writer && writer->HasMessages()) {
            for (const LogLine& line : writer->TakeMessages()) {
                Log::Write(line.level, line.text);
            }
        }
    }

    void Flush() {
        Commit();
        if (writer) {
            writer->Flush();
            LogWriterMessages();
        }
    }

    ~Impl() {
        if (!writer) {
            return;
        }
        Commit(); // a clean close keeps what was written
        const bool wroteEverything = writer->Stop();
        LogWriterMessages();
        writer.reset();
        // As the last connection, closing copies SQLite's log into the database and removes it.
        database.reset();
        if (wroteEverything) {
            // Removed while still held, so no other copy of the game can be using them.
            for (const fs::path& commits : CommitLog::Files(file)) {
                std::error_code ec;
                fs::remove(commits, ec);
            }
        }
    }

    static std::unique_ptr<Impl> OpenFile(const fs::path& file, OpenProblem& problem);
    OpenProblem OpenDatabase();
    void TakeOverCommits();

    fs::path file;
};

// The commit files are opened (and held) first: they keep a second copy of the game out, and
// must be moved aside with a database that turns out to be unreadable.
std::unique_ptr<Store::Impl> Store::Impl::OpenFile(const fs::path& file, OpenProblem& problem) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->log = std::make_unique<CommitLog>();
    std::string error;
    if (!impl->log->Open(file, error)) {
        problem = Unusable(error);
        return nullptr;
    }
    problem = CheckHeader(file);
    if (problem.kind == OpenFailure::None) {
        problem = impl->OpenDatabase();
    }
    if (problem.kind != OpenFailure::None) {
        return nullptr;
    }
    impl->TakeOverCommits();
    impl->writer = std::make_unique<DatabaseWriter>(*impl->database, *impl->log);
    return impl;
}

OpenProblem Store::Impl::OpenDatabase() {
    database = std::make_unique<Database>();
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    database->db.reset(raw);
    if (rc != SQLITE_OK) {
        return Unusable(ErrorText(raw));
    }
    sqlite3* db = raw;
    if (sqlite3_db_readonly(db, "main") == 1) {
        return Unusable("the file is read-only");
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Checked before switching to WAL, which would rewrite the header of a file that turns out
    // not to be ours: what is moved aside keeps its bytes as they were.
    OpenProblem problem = CheckPages(db);
    if (problem.kind == OpenFailure::None) {
        problem = CheckSchema(db);
    }
    if (problem.kind != OpenFailure::None) {
        return problem;
    }
    // WAL with synchronous=NORMAL: a commit is a write() into SQLite's log, which the kernel
    // keeps when the process is killed; a flush checkpoints with fsyncs for power cuts.
    if (!Execute(db, "PRAGMA journal_mode = WAL") || !Execute(db, "PRAGMA synchronous = NORMAL") ||
        !Execute(db, kCreateTable) || !database->Prepare() || !LoadSettings(db, settings)) {
        return ProblemFromError(db, sqlite3_errcode(db));
    }
    return {};
}

// Commits left in the files by a game that was killed are newer than the database: they count
// at once, and the writer takes them in before the new ones.
void Store::Impl::TakeOverCommits() {
    for (const CommitLog::Entry& entry : log->TakeOver()) {
        ForEachWrite(entry.payload, [this](const SettingWrite& write) { Apply(settings, write); });
        sequence = std::max(sequence, entry.sequence);
    }
}

Store::Store(std::unique_ptr<Impl> impl, fs::path file)
    : impl_(std::move(impl)), file_(std::move(file)) {}

Store::~Store() = default;

std::unique_ptr<Store> Store::Open(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            return FallBackToMemory(file, ec.message());
        }
    }
    OpenProblem problem;
    auto impl = Impl::OpenFile(file, problem);
    if (problem.kind == OpenFailure::Unreadable) {
        impl.reset();
        std::optional<fs::path> aside = MoveAside(file);
        if (!aside) {
            return FallBackToMemory(file, problem.reason);
        }
        Log::Warning("Store: " + file.string() + " cannot be read as a store (" + problem.reason +
                     "); moved it to " + aside->string() + " and started a fresh store");
        impl = Impl::OpenFile(file, problem);
    }
    if (!impl) {
        return FallBackToMemory(file, problem.reason);
    }
    return std::unique_ptr<Store>(new Store(std::move(impl), file));
}

std::unique_ptr<Store> Store::OpenInMemory() {
    return std::unique_ptr<Store>(new Store(std::make_unique<Impl>(), fs::path()));
}

int32_t Store::GetInt(std::string_view key) const {
    const Setting* setting = impl_->Find(key);
    return setting ? setting->number : 0;
}

std::string Store::GetString(std::string_view key) const {
    const Setting* setting = impl_->Find(key);
    return setting ? setting->text : std::string();
}

void Store::SetInt(std::string_view key, int32_t value) {
    impl_->Write({SettingWrite::Kind::Int, key, value, {}});
    pending_ = true;
}

void Store::SetString(std::string_view key, std::string_view value) {
    impl_->Write({SettingWrite::Kind::String, key, 0, value});
    pending_ = true;
}

void Store::CommitPending() {
    impl_->Commit();
    pending_ = false;
}

void Store::Flush() {
    impl_->Flush();
    pending_ = false;
}

void Prefs::Install(Store* store) {
    current_ = store;
    warnedNoStore = false;
    saveRequested_ = false;
    CommitScope::SetCommitHook(store ? &Prefs::EndOfEvent : nullptr);
}

void Prefs::EndOfEvent() {
    if (saveRequested_) {
        saveRequested_ = false;
        Save();
    } else {
        CommitPending();
    }
}

Store* Prefs::Current() {
    return current_;
}

int32_t Prefs::GetInt(std::string_view key) {
    return current_ ? current_->GetInt(key) : 0;
}

std::string Prefs::GetString(std::string_view key) {
    return current_ ? current_->GetString(key) : std::string();
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    if (current_) {
        current_->SetInt(key, value);
    } else {
        WarnNoStoreOnce();
    }
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    if (current_) {
        current_->SetString(key, value);
    } else {
        WarnNoStoreOnce();
    }
}

void Prefs::Save() {
    if (current_ && CommitScope::Depth() > 0) {
        saveRequested_ = true;
    } else if (current_) {
        current_->Flush();
    } else {
        WarnNoStoreOnce();
    }
}

} // namespace cd
