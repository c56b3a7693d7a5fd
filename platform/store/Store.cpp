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
#include <random>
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
// A log of another database beside the file is moved aside on its own.
enum class OpenFailure { None, Unreadable, Unusable, ForeignLog };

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

// Our database files carry this in their header (the application_id pragma), set when they are
// made; the store's own id, which its commit files carry too, is its user_version.
constexpr uint32_t kApplicationId = 0x43447276; // "CDrv"

// What the database file itself says, read before SQLite opens it: SQLite would take a log
// lying beside the file into account, and reset a log we might have to move aside.
struct RawHeader {
    bool hasContent = false;
    uint32_t applicationId = 0;
    uint32_t storeId = 0;
};

uint32_t BigEndian(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

// Anything that is not even SQLite, or is another application's, is recognised without
// handing it to SQLite.
OpenProblem ReadRawHeader(const fs::path& file, RawHeader& raw) {
    raw = {};
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0) {
        return {}; // missing or empty: SQLite starts a database in it
    }
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    constexpr size_t kHeaderSize = 100;
    std::string header(kHeaderSize, '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return Unusable("cannot read the file");
    }
    if (!in.read(header.data(), std::streamsize(header.size())) || !header.starts_with(kMagic)) {
        return Unreadable("not a SQLite database");
    }
    raw.hasContent = true;
    raw.storeId = BigEndian(header, 60);
    raw.applicationId = BigEndian(header, 68);
    if (raw.applicationId != 0 && raw.applicationId != kApplicationId) {
        return Unreadable("another application's database");
    }
    return {};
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
OpenProblem CheckSchema(sqlite3* db, bool& hasTable) {
    hasTable = false;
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
    hasTable = true;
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

std::optional<int64_t> QueryNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    Statement query(raw, &sqlite3_finalize);
    if (sqlite3_step(query.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(query.get(), 0);
}

// Whether the database SQLite shows (its log included) is the store the file holds, then the
// checks of its pages and its table.
OpenProblem CheckStore(sqlite3* db, const RawHeader& raw) {
    std::optional<int64_t> applicationId = QueryNumber(db, "PRAGMA application_id");
    std::optional<int64_t> storeId = QueryNumber(db, "PRAGMA user_version");
    std::optional<int64_t> objects = QueryNumber(db, "SELECT count(*) FROM sqlite_master");
    if (!applicationId || !storeId || !objects) {
        return ProblemFromError(db, sqlite3_errcode(db));
    }
    // Checked first: pages of another database would read as damage in ours.
    const bool ours = raw.applicationId == kApplicationId;
    if ((ours && (static_cast<uint32_t>(*applicationId) != kApplicationId ||
                  static_cast<uint32_t>(*storeId) != raw.storeId)) ||
        (!raw.hasContent && (*applicationId != 0 || *objects != 0))) {
        return {OpenFailure::ForeignLog, "its log belongs to another database"};
    }
    OpenProblem problem = CheckPages(db);
    bool hasTable = false;
    if (problem.kind == OpenFailure::None) {
        problem = CheckSchema(db, hasTable);
    }
    if (problem.kind == OpenFailure::None && !ours && !hasTable && *objects != 0) {
        return Unreadable("another application's database");
    }
    return problem;
}

uint32_t NewStoreId() {
    std::random_device random;
    uint32_t id = 0;
    while (id == 0) {
        id = random();
    }
    return id;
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
           fs::exists(WithSuffix(file, "-shm"), ec);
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

void MoveCompanionsAside(const fs::path& file, const fs::path& aside) {
    for (const char* suffix : kSqliteSuffixes) {
        std::error_code ec;
        fs::path companion = WithSuffix(file, suffix);
        if (fs::exists(companion, ec)) {
            fs::rename(companion, WithSuffix(aside, suffix), ec);
        }
    }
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
    MoveCompanionsAside(file, aside);
    return aside;
}

// A log (and its index) that belongs to another database goes aside on its own: the file
// beside it is the store.
std::optional<fs::path> MoveLogAside(const fs::path& file) {
    fs::path aside = FreeAsideName(file);
    std::error_code ec;
    fs::rename(WithSuffix(file, "-wal"), WithSuffix(aside, "-wal"), ec);
    if (ec) {
        Log::Error("Store: could not move " + WithSuffix(file, "-wal").string() +
                   " aside: " + ec.message());
        return std::nullopt;
    }
    fs::rename(WithSuffix(file, "-shm"), WithSuffix(aside, "-shm"), ec);
    return WithSuffix(aside, "-wal");
}

// Each key's last values over many commits: what the database needs of them, and all a
// backlog of them needs to keep.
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

    void AddAll(const std::vector<ParsedRecord>& records) {
        for (const ParsedRecord& record : records) {
            ForEachWrite(record.payload, [this](const SettingWrite& write) { Add(write); });
        }
    }
};

// The SQLite side of the store. Opened and checked on the game's thread, then used only by the
// database writer's thread.
struct Database {
    Database(fs::path file, uint32_t storeId) : file(std::move(file)), storeId(storeId) {}

    const fs::path file;
    // The id of the store the file holds, or that a new file gets.
    const uint32_t storeId;
    Connection db{nullptr, &sqlite3_close_v2};
    Statement setInt = NoStatement();
    Statement setString = NoStatement();
    Statement begin = NoStatement();
    Statement commit = NoStatement();
    Statement rollback = NoStatement();

    bool Writable() const { return commit != nullptr; }

    void Close() {
        for (Statement* statement : {&setInt, &setString, &begin, &commit, &rollback}) {
            statement->reset();
        }
        db.reset();
    }

    // Opens the file for writing, checked to be the store `raw` describes; a new file gets the
    // application's and the store's ids before anything else, so they stand in the file itself.
    OpenProblem Open(const RawHeader& raw) {
        Close();
        sqlite3* connection = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &connection,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        db.reset(connection);
        if (rc != SQLITE_OK) {
            return Unusable(ErrorText(connection));
        }
        // Until the checks pass, closing must not copy a log into a file it may not belong to.
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (sqlite3_db_readonly(connection, "main") == 1) {
            return Unusable("the file is read-only");
        }
        sqlite3_busy_timeout(connection, kBusyTimeoutMs);
        // Checked before switching to WAL, which would rewrite the header of a file that turns
        // out not to be ours: what is moved aside keeps its bytes as they were.
        OpenProblem problem = CheckStore(connection, raw);
        if (problem.kind != OpenFailure::None) {
            return problem;
        }
        const bool adopting = raw.applicationId != kApplicationId;
        const std::string ids =
            "PRAGMA application_id = " + std::to_string(int32_t(kApplicationId)) +
            "; PRAGMA user_version = " + std::to_string(int32_t(storeId));
        // WAL with synchronous=NORMAL: a commit is a write() into SQLite's log, which the
        // kernel keeps when the process is killed; a flush checkpoints with fsyncs for power
        // cuts. A store made before files carried ids gets them, checkpointed into the file.
        if ((adopting && !Execute(connection, ids.c_str())) ||
            !Execute(connection, "PRAGMA journal_mode = WAL") ||
            !Execute(connection, "PRAGMA synchronous = NORMAL") ||
            !Execute(connection, kCreateTable) ||
            (adopting && raw.hasContent &&
             !Execute(connection, "PRAGMA wal_checkpoint(TRUNCATE)")) ||
            !Prepare()) {
            problem = ProblemFromError(connection, sqlite3_errcode(connection));
            Close();
            return problem;
        }
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // The database writer's retry while the file cannot be written.
    bool Reopen(CommitLog& log) {
        RawHeader raw;
        OpenProblem problem = ReadRawHeader(file, raw);
        if (problem.kind == OpenFailure::None) {
            // The commits waiting are this store's; another one put in its place is not theirs.
            const bool another = raw.applicationId == kApplicationId && raw.storeId != storeId;
            problem = another ? Unusable("it holds another store now") : Open(raw);
        }
        if (problem.kind != OpenFailure::None) {
            Close();
            lastError = problem.reason;
            return false;
        }
        log.MarkBorn();
        return true;
    }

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
        latest.AddAll(records);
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
    // `waiting`: the database did not take the commits at launch, and the launch has said so.
    DatabaseWriter(Database& database, CommitLog& log, bool waiting)
        : database_(database), log_(log), waiting_(waiting), failureReported_(waiting) {
        thread_ = std::thread([this] { Run(); });
    }

    // Whether commits wait in the commit files because the database refuses them.
    bool Waiting() const { return waiting_.load(std::memory_order_relaxed); }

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
            waiting_.store(!written, std::memory_order_relaxed);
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
        if (!database_.Writable() && !database_.Reopen(log_)) {
            ReportFailure(database_.Error());
            database_.ClearError();
            return false;
        }
        for (std::string_view unread = log_.Unread(); !unread.empty(); unread = log_.Unread()) {
            log_.ReserveAhead(); // before a batch that may take a while
            std::vector<ParsedRecord> records;
            size_t whole = ParseRecords(unread, records);
            if (!database_.WriteAll(records)) {
                ReportFailure(database_.Error());
                database_.ClearError();
                return false;
            }
            log_.Taken(whole);
            log_.ReserveAhead();
        }
        if (failureReported_) {
            failureReported_ = false;
            Post(LogLevel::Info, "Store: the database takes the settings again");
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
    void ReportFailure(const std::string& reason) {
        if (!failureReported_) {
            failureReported_ = true;
            Post(LogLevel::Error, "Store: cannot write to " + database_.file.string() + " (" +
                                      reason +
                                      "); this run's changes wait in the commit files "
                                      "until it can be written");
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
    std::atomic<bool> waiting_;

    // The writer's own thread only.
    bool failureReported_;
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
    // A value of another type than its column's (written by hand, say) reads as missing.
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        Setting& setting = settings[ColumnText(all.get(), 0)];
        if (sqlite3_column_type(all.get(), 1) == SQLITE_INTEGER &&
            sqlite3_column_int64(all.get(), 1) == sqlite3_column_int(all.get(), 1)) {
            setting.number = sqlite3_column_int(all.get(), 1);
        }
        if (sqlite3_column_type(all.get(), 2) == SQLITE_TEXT) {
            setting.text = ColumnText(all.get(), 2);
        }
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

// A folder to read a copy of the store in when the store's own folder takes no file: SQLite
// needs to make the log's index beside what it reads.
std::optional<fs::path> ScratchFolder() {
    std::error_code ec;
    std::string parents[] = {std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "",
                             "/dev/shm", fs::temp_directory_path(ec).string()};
    for (const std::string& parent : parents) {
        if (parent.empty()) {
            continue;
        }
        std::string pattern = (fs::path(parent) / "citydrive-read-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            return fs::path(pattern);
        }
    }
    return std::nullopt;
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
    // Why the database cannot be written at launch; empty when it can.
    std::string unwritable;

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
        const bool wroteEverything = writer->Stop() && !appendFailureReported;
        LogWriterMessages();
        writer.reset();
        // As the last connection, closing copies SQLite's log into the database and removes it.
        database.reset();
        if (wroteEverything) {
            // Removed while still held, so no other copy of the game can be using them.
            for (const fs::path& commits : log->InUse()) {
                std::error_code ec;
                fs::remove(commits, ec);
            }
        }
    }

    uint32_t ChooseStoreId(const RawHeader& raw) const;
    OpenProblem OpenDatabase();
    OpenProblem ReadAsItIs(const RawHeader& raw);
    OpenProblem ReadCopy(const RawHeader& raw);
    void TakeOverCommits(bool replayAll);

    fs::path file;
};

// A new database takes the id of commits made while it could not be made, so they count.
uint32_t Store::Impl::ChooseStoreId(const RawHeader& raw) const {
    if (raw.applicationId == kApplicationId) {
        return raw.storeId;
    }
    if (!raw.hasContent) {
        const auto& leftovers = log->Leftovers();
        auto unborn = std::find_if(leftovers.rbegin(), leftovers.rend(),
                                   [](const CommitLog::Entry& entry) { return entry.unborn; });
        if (unborn != leftovers.rend()) {
            return unborn->storeId;
        }
    }
    return NewStoreId();
}

// The database as it is at launch: for writing when it can be, else only read, so the player
// still sees their record and this run's commits wait in the commit files.
OpenProblem Store::Impl::OpenDatabase() {
    settings.clear();
    unwritable.clear();
    RawHeader raw;
    OpenProblem problem = ReadRawHeader(file, raw);
    database = std::make_unique<Database>(file, ChooseStoreId(raw));
    if (problem.kind == OpenFailure::None) {
        problem = database->Open(raw);
        if (problem.kind == OpenFailure::None && !LoadSettings(database->db.get(), settings)) {
            problem = Unusable(ErrorText(database->db.get()));
            database->Close();
        }
    }
    if (problem.kind != OpenFailure::Unusable) {
        return problem;
    }
    database->Close();
    settings.clear();
    unwritable = problem.reason;
    problem = ReadAsItIs(raw);
    return problem.kind == OpenFailure::Unusable ? OpenProblem{} : problem;
}

OpenProblem Store::Impl::ReadAsItIs(const RawHeader& raw) {
    if (!raw.hasContent) {
        return Unusable("nothing to read");
    }
    sqlite3* connection = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    Connection reader(connection, &sqlite3_close_v2);
    OpenProblem problem =
        rc == SQLITE_OK ? CheckStore(connection, raw) : Unusable(ErrorText(connection));
    if (problem.kind == OpenFailure::None && !LoadSettings(connection, settings)) {
        problem = Unusable(ErrorText(connection));
    }
    if (problem.kind != OpenFailure::Unusable) {
        return problem;
    }
    settings.clear();
    return ReadCopy(raw);
}

// SQLite reads a database in WAL mode only where it can make the log's index; a full disk or a
// folder that takes no file refuses that, so a copy is read where there is room.
OpenProblem Store::Impl::ReadCopy(const RawHeader& raw) {
    std::optional<fs::path> scratch = ScratchFolder();
    if (!scratch) {
        return Unusable("no folder to read a copy in");
    }
    std::error_code ec;
    fs::path copy = *scratch / file.filename();
    fs::copy_file(file, copy, ec);
    if (!ec && fs::exists(WithSuffix(file, "-wal"), ec)) {
        fs::copy_file(WithSuffix(file, "-wal"), WithSuffix(copy, "-wal"), ec);
    }
    OpenProblem problem = Unusable(ec.message());
    if (!ec) {
        sqlite3* connection = nullptr;
        int rc = sqlite3_open_v2(copy.c_str(), &connection,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        Connection reader(connection, &sqlite3_close_v2);
        problem = rc == SQLITE_OK ? CheckStore(connection, raw) : Unusable(ErrorText(connection));
        if (problem.kind == OpenFailure::None && !LoadSettings(connection, settings)) {
            problem = Unusable(ErrorText(connection));
            settings.clear();
        }
    }
    fs::remove_all(*scratch, ec);
    return problem;
}

// Commits left in the files by a game that was killed are newer than the database: they count
// at once and go into the database now, before the files are made afresh. Only those made for
// this database count, or, when the database was unreadable and replaced, those of the store
// that stood here. What the database will not take yet goes into the new files, each key's last
// values in one commit.
void Store::Impl::TakeOverCommits(bool replayAll) {
    std::vector<ParsedRecord> replay;
    size_t dropped = 0;
    for (const CommitLog::Entry& entry : log->Leftovers()) {
        sequence = std::max(sequence, entry.sequence);
        if (replayAll || entry.storeId == database->storeId) {
            ForEachWrite(entry.payload,
                         [this](const SettingWrite& write) { Apply(settings, write); });
            replay.push_back({entry.sequence, entry.payload});
        } else {
            ++dropped;
        }
    }
    std::string kept;
    if (!replay.empty() && !(database->Writable() && database->WriteAll(replay))) {
        if (unwritable.empty()) {
            unwritable = database->Error();
        }
        LatestWrites latest;
        latest.AddAll(replay);
        CommitRecord compact;
        for (const auto& [key, values] : latest.writes) {
            if (values.number) {
                compact.AddInt(key, *values.number);
            }
            if (values.text) {
                compact.AddString(key, *values.text);
            }
        }
        kept = compact.Seal(sequence);
    }
    std::string warning;
    log->Start(database->storeId, !database->Writable() && !fs::is_regular_file(file), kept,
               warning);
    if (!warning.empty()) {
        Log::Warning("Store: " + warning);
    }
    if (dropped > 0) {
        Log::Info("Store: dropped " + std::to_string(dropped) +
                  " commits left for a store that is no longer there");
    }
    if (!unwritable.empty()) {
        std::string where = log->Where();
        Log::Warning("Store: cannot write to " + file.string() + " (" + unwritable +
                     "); showing the settings as they are, and this run's changes wait in " +
                     where + " until it can be written");
    }
}

Store::Store(std::unique_ptr<Impl> impl, fs::path file)
    : impl_(std::move(impl)), file_(std::move(file)) {}

Store::~Store() = default;

std::unique_ptr<Store> Store::Open(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec); // a folder that cannot be made is read-only
    }
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->log = std::make_unique<CommitLog>();
    std::string error;
    // The commit files are held first: they keep a second copy of the game out.
    if (!impl->log->Open(file, error)) {
        return FallBackToMemory(file, error);
    }
    bool replayAll = false;
    // At most a log of another database, then an unreadable file, are moved aside.
    for (int attempt = 0; attempt < 3; ++attempt) {
        OpenProblem problem = impl->OpenDatabase();
        if (problem.kind == OpenFailure::None) {
            break;
        }
        impl->database->Close();
        std::optional<fs::path> aside;
        if (problem.kind == OpenFailure::ForeignLog) {
            aside = MoveLogAside(file);
            if (aside) {
                Log::Warning("Store: " + WithSuffix(file, "-wal").string() +
                             " belongs to another database; moved it to " + aside->string());
            }
        } else {
            aside = MoveAside(file);
            if (aside) {
                Log::Warning("Store: " + file.string() + " cannot be read as a store (" +
                             problem.reason + "); moved it to " + aside->string() +
                             " and started a fresh store");
                replayAll = true;
            }
        }
        if (!aside) {
            impl->settings.clear();
            impl->unwritable = problem.reason;
            break;
        }
    }
    impl->TakeOverCommits(replayAll);
    impl->writer =
        std::make_unique<DatabaseWriter>(*impl->database, *impl->log, !impl->unwritable.empty());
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

StoreStatus Store::Status() const {
    if (!impl_->writer) {
        return StoreStatus::NotKept;
    }
    return impl_->writer->Waiting() ? StoreStatus::Waiting : StoreStatus::Saving;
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

StoreStatus Prefs::Status() {
    return current_ ? current_->Status() : StoreStatus::NotKept;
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
