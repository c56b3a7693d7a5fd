#include "platform/store/Store.h"

#include "platform/runtime/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace cd {
namespace {

namespace fs = std::filesystem;

// One row per key; the integer and the string of a key are separate columns, so writing one
// never changes what the other reads.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS settings ("
                                     "key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
                                     "str_value TEXT) WITHOUT ROWID";

// The background checkpointer is woken once the write-ahead log holds this many pages. Each
// committed write adds a page or two, so the log stays around a megabyte.
constexpr int kCheckpointPages = 256;

// A log restarts from its beginning only at a write that finds all of it copied into the
// database, and writes landing while a background pass runs keep that from happening: under a
// steady stream of writes the log would grow without end. Once it is this long, the game's own
// connection copies the rest right after a commit, when no write can land meanwhile (see
// Store::Impl::CatchUp). The game's sparse writes never get there.
constexpr int kCatchUpPages = 1024;
// Each background pass leaves about as many pages as landed while it ran. The catch-up waits
// for a pass that left at most this many, or this share of the log once that has grown longer:
// on a busy machine passes are slow and leave more, and the log should not grow far for that.
constexpr int kCatchUpRemainderPages = 64;
constexpr int kCatchUpRemainderShare = 16;
// Bounds the file (to 64 MB) should the passes never get that close; the catch-up then has
// more to copy and takes a few milliseconds.
constexpr int kForcedCatchUpPages = 16 * kCatchUpPages;

// Only another process holding the file (a second copy of the game) makes a write wait.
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

// Moves the file and its stale log files aside; returns where the file went.
std::optional<fs::path> MoveAside(const fs::path& file) {
    fs::path aside = FreeAsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        Log::Error("Store: could not move " + file.string() + " to " + aside.string() + ": " +
                   ec.message());
        return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path log = WithSuffix(file, suffix);
        if (fs::exists(log, ec)) {
            fs::rename(log, WithSuffix(aside, suffix), ec);
        }
    }
    return aside;
}

// Runs checkpoints on its own connection and thread, so the copy from the log into the database
// and its fsyncs never happen inside a frame. A PASSIVE checkpoint takes no lock that the game's
// writes wait for.
class Checkpointer {
public:
    static std::unique_ptr<Checkpointer> Start(const fs::path& file) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        Connection db(raw, &sqlite3_close_v2);
        // A connection learns that the file is in WAL mode only when it first reads it; until
        // then its checkpoints do nothing.
        if (rc == SQLITE_OK && !Execute(raw, "SELECT count(*) FROM sqlite_master")) {
            rc = sqlite3_errcode(raw);
        }
        if (rc != SQLITE_OK) {
            Log::Warning("Store: no background checkpoints for " + file.string() + ": " +
                         ErrorText(raw));
            return nullptr;
        }
        return std::unique_ptr<Checkpointer>(new Checkpointer(std::move(db)));
    }

    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Called on the game's thread after each commit with the log's length in pages.
    void Committed(int pagesInLog) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (pagesInLog < pagesInLog_) {
                pagesCopied_ = 0; // the log started afresh
            }
            pagesInLog_ = pagesInLog;
            if (pagesInLog >= kCheckpointPages) {
                requested_ = wake = true;
            }
        }
        if (wake) {
            wake_.notify_one();
        }
    }

    // Whether the log has gone long without restarting and the last background pass has left
    // little enough that the game's connection should copy the rest itself.
    bool CatchUpDue() const {
        std::lock_guard lock(mutex_);
        return CatchUpDueLocked();
    }

    // The log has reached its hard bound: the catch-up must happen now, even if it waits for
    // a background pass to end first.
    bool CatchUpForced() const {
        std::lock_guard lock(mutex_);
        return pagesInLog_ >= kForcedCatchUpPages;
    }

    // Runs `work` unless a background pass is running, when it would find the checkpoint lock
    // taken; returns whether it ran.
    template <typename Work> bool IfIdle(Work work) {
        std::unique_lock lock(checkpointing_, std::try_to_lock);
        if (lock) {
            work();
        }
        return lock.owns_lock();
    }

    // Waits for a running background pass to end, then runs `work`.
    template <typename Work> void WhenIdle(Work work) {
        std::lock_guard lock(checkpointing_);
        work();
    }

private:
    explicit Checkpointer(Connection db) : db_(std::move(db)) {
        thread_ = std::thread([this] { Run(); });
    }

    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return requested_ || stopping_; });
            if (stopping_) {
                return;
            }
            requested_ = false;
            if (CatchUpDueLocked()) {
                continue; // leave the checkpoint lock to the game's catch-up
            }
            lock.unlock();
            int inLog = 0;
            int copied = 0;
            int rc = SQLITE_OK;
            WhenIdle([&] {
                rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                               &inLog, &copied);
            });
            lock.lock();
            // A pass that began before the log restarted counted pages of the old log.
            if (rc == SQLITE_OK && inLog <= pagesInLog_) {
                pagesCopied_ = copied;
            }
        }
    }

    bool CatchUpDueLocked() const {
        return pagesInLog_ >= kForcedCatchUpPages ||
               (pagesInLog_ >= kCatchUpPages &&
                pagesInLog_ - pagesCopied_ <=
                    std::max(kCatchUpRemainderPages, pagesInLog_ / kCatchUpRemainderShare));
    }

    Connection db_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    int pagesInLog_ = 0;
    int pagesCopied_ = 0;
    // Held while a checkpoint runs on either connection.
    std::mutex checkpointing_;
    std::thread thread_;
};

int OnLogCommitted(void* checkpointer, sqlite3*, const char*, int pagesInLog) {
    static_cast<Checkpointer*>(checkpointer)->Committed(pagesInLog);
    return SQLITE_OK;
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
    Connection db{nullptr, &sqlite3_close_v2};
    Statement getInt = NoStatement();
    Statement getString = NoStatement();
    Statement setInt = NoStatement();
    Statement setString = NoStatement();
    Statement begin = NoStatement();
    Statement commit = NoStatement();
    std::unique_ptr<Checkpointer> checkpointer;
    bool failureLogged = false;

    bool Prepare() {
        return Prepare(getInt, "SELECT int_value FROM settings WHERE key = ?1") &&
               Prepare(getString, "SELECT str_value FROM settings WHERE key = ?1") &&
               Prepare(setInt, "INSERT INTO settings (key, int_value) VALUES (?1, ?2) "
                               "ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value") &&
               Prepare(setString,
                       "INSERT INTO settings (key, str_value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET str_value = excluded.str_value") &&
               Prepare(begin, "BEGIN IMMEDIATE") && Prepare(commit, "COMMIT");
    }

    bool Prepare(Statement& statement, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return rc == SQLITE_OK;
    }

    // Finds the key's row; the caller reads the column while the guard lives.
    bool Find(sqlite3_stmt* query, std::string_view key) {
        sqlite3_bind_text(query, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(query);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            ReportFailure("reading a setting");
        }
        return rc == SQLITE_ROW && sqlite3_column_type(query, 0) != SQLITE_NULL;
    }

    template <typename Bind> void Write(sqlite3_stmt* upsert, std::string_view key, Bind bind) {
        // The first write after a commit opens the transaction the following ones join.
        if (sqlite3_get_autocommit(db.get()) && !Step(begin.get())) {
            ReportFailure("starting a transaction");
        }
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        bind(upsert);
        if (!Step(upsert)) {
            ReportFailure("writing a setting");
        }
    }

    void Commit() {
        if (!Step(commit.get())) {
            ReportFailure("committing settings");
            return;
        }
        failureLogged = false;
        if (checkpointer && checkpointer->CatchUpDue()) {
            CatchUp();
        }
    }

    // This connection is the only writer, so no page lands while it copies: the log is then
    // copied whole and the next write starts it afresh.
    void CatchUp() {
        auto copy = [this] {
            sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
        };
        // Below the hard bound a busy background pass is left alone (it is doing the same
        // work); at the bound the log must not grow further, so the write waits for it.
        if (checkpointer->CatchUpForced()) {
            checkpointer->WhenIdle(copy);
        } else {
            checkpointer->IfIdle(copy);
        }
    }

    bool Step(sqlite3_stmt* statement) {
        ResetOnExit reset(statement);
        return sqlite3_step(statement) == SQLITE_DONE;
    }

    bool InTransaction() const { return !sqlite3_get_autocommit(db.get()); }

    // A failing disk would otherwise log on every write; one line until the next good commit.
    void ReportFailure(const char* what) {
        if (!failureLogged) {
            failureLogged = true;
            Log::Error(std::string("Store: ") + what + " failed: " + ErrorText(db.get()));
        }
    }

    void Checkpoint() {
        if (sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr,
                                      nullptr) != SQLITE_OK) {
            Log::Warning("Store: syncing settings failed: " + ErrorText(db.get()));
        }
    }

    ~Impl() {
        if (InTransaction()) {
            Commit(); // a clean close keeps what was written
        }
        sqlite3_wal_hook(db.get(), nullptr, nullptr);
        // Stopped first so that the game's connection is the last one open: closing that
        // copies the log into the database and removes it.
        checkpointer.reset();
    }

    static std::unique_ptr<Impl> OpenFile(const fs::path& file, OpenProblem& problem);
    void StartCheckpointer(const fs::path& file);
};

std::unique_ptr<Store::Impl> Store::Impl::OpenFile(const fs::path& file, OpenProblem& problem) {
    problem = CheckHeader(file);
    if (problem.kind != OpenFailure::None) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    impl->db.reset(raw);
    if (rc != SQLITE_OK) {
        problem = Unusable(ErrorText(raw));
        return nullptr;
    }
    sqlite3* db = raw;
    if (sqlite3_db_readonly(db, "main") == 1) {
        problem = Unusable("the file is read-only");
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Checked before switching to WAL, which would rewrite the header of a file that turns out
    // not to be ours: what is moved aside keeps its bytes as they were.
    problem = CheckPages(db);
    if (problem.kind == OpenFailure::None) {
        problem = CheckSchema(db);
    }
    if (problem.kind != OpenFailure::None) {
        return nullptr;
    }
    // WAL with synchronous=NORMAL: a commit is a write() into the log, which the kernel keeps
    // when the process is killed; only a power cut can lose the last commits, and Flush()
    // covers the writes that must survive even that.
    if (!Execute(db, "PRAGMA journal_mode = WAL") || !Execute(db, "PRAGMA synchronous = NORMAL") ||
        !Execute(db, kCreateTable) || !impl->Prepare()) {
        problem = ProblemFromError(db, sqlite3_errcode(db));
        return nullptr;
    }
    impl->StartCheckpointer(file);
    return impl;
}

void Store::Impl::StartCheckpointer(const fs::path& file) {
    checkpointer = Checkpointer::Start(file);
    if (!checkpointer) {
        return; // SQLite's own checkpoints, inside a commit now and then, stay on
    }
    // Replaces SQLite's automatic checkpoint, which would run inside the committing write.
    sqlite3_wal_hook(db.get(), &OnLogCommitted, checkpointer.get());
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
    auto impl = std::make_unique<Impl>();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    impl->db.reset(raw);
    if (!raw || !Execute(raw, kCreateTable) || !impl->Prepare()) {
        // Without even memory for SQLite the game cannot run at all.
        Log::Error("Store: cannot create an in-memory store: " + ErrorText(raw));
        std::abort();
    }
    return std::unique_ptr<Store>(new Store(std::move(impl), fs::path()));
}

int32_t Store::GetInt(std::string_view key) const {
    ResetOnExit reset(impl_->getInt.get());
    if (!impl_->Find(impl_->getInt.get(), key)) {
        return 0;
    }
    return sqlite3_column_int(impl_->getInt.get(), 0);
}

std::string Store::GetString(std::string_view key) const {
    sqlite3_stmt* query = impl_->getString.get();
    ResetOnExit reset(query);
    return impl_->Find(query, key) ? ColumnText(query, 0) : std::string();
}

void Store::SetInt(std::string_view key, int32_t value) {
    impl_->Write(impl_->setInt.get(), key,
                 [value](sqlite3_stmt* upsert) { sqlite3_bind_int(upsert, 2, value); });
    pending_ = impl_->InTransaction();
}

void Store::SetString(std::string_view key, std::string_view value) {
    impl_->Write(impl_->setString.get(), key, [value](sqlite3_stmt* upsert) {
        sqlite3_bind_text(upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
    pending_ = impl_->InTransaction();
}

void Store::CommitPending() {
    if (impl_->InTransaction()) {
        impl_->Commit();
    }
    pending_ = impl_->InTransaction();
}

// A FULL checkpoint copies every committed page from the log into the database file and, at
// synchronous=NORMAL, fsyncs the log before the copy and the database after it, so the store
// survives a power cut as well. It waits for a running background pass, which holds the
// checkpoint lock, to end.
void Store::Flush() {
    CommitPending();
    if (impl_->checkpointer) {
        impl_->checkpointer->WhenIdle([this] { impl_->Checkpoint(); });
    } else if (!file_.empty()) {
        impl_->Checkpoint();
    }
}

void Prefs::Install(Store* store) {
    current_ = store;
    warnedNoStore = false;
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
    if (current_) {
        current_->Flush();
    } else {
        WarnNoStoreOnce();
    }
}

} // namespace cd
