#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace cd {

// Whether what the player does is being kept, for the game to tell the player when it is not.
enum class StoreStatus {
    Saving,  // commits go into the database
    Waiting, // the database refuses writes (a full disk, a read-only folder): commits wait in
             // the commit files, which survive a kill but not the machine going down
    NotKept, // commits live in memory only and are lost when the game ends
};

// The persistent key-value store behind the player's record: 32-bit integers and strings by
// exact, case-sensitive key. A missing integer reads 0 and a missing string reads empty.
//
// Reads come from memory. Writes are gathered and committed by CommitPending(), which runs
// when the runtime's outermost commit scope closes (a button press, a trigger, one step of a
// sequence: see platform/runtime/CommitScope.h), so the writes of one event land or vanish
// together. A commit is one append to a commit file, which a kill cannot take back; a thread
// of the store's own then writes the commits into the SQLite database, so no frame ever waits
// for SQLite or the disk. Flush() waits until the database holds everything and syncs it fully.
class Store {
public:
    // Opens (or creates) the store file. A file that cannot be read as a store is moved aside
    // with a warning naming both paths, and a fresh store is started in its place; one that
    // cannot be written is read as it is, and the commits wait until it can (Status()).
    static std::unique_ptr<Store> Open(const std::filesystem::path& file);
    // A store that lives in memory only (benchmarks and unit tests).
    static std::unique_ptr<Store> OpenInMemory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int32_t GetInt(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);

    bool HasPendingWrites() const { return pending_; }
    void CommitPending();
    void Flush();
    StoreStatus Status() const;

    const std::filesystem::path& File() const { return file_; }

private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl, std::filesystem::path file);

    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
    bool pending_ = false;
};

// The store of the running game, reached as the game's components reach it: by static calls.
// The game installs it at launch, which makes it the commit scope's commit; without one, reads
// give defaults and writes are dropped with a warning.
class Prefs {
public:
    static void Install(Store* store);
    static Store* Current();

    static int32_t GetInt(std::string_view key);
    static std::string GetString(std::string_view key);
    static void SetInt(std::string_view key, int32_t value);
    static void SetString(std::string_view key, std::string_view value);
    // The explicit flush. Inside an event it waits for the event's end, so it never splits
    // the event's writes.
    static void Save();
    static StoreStatus Status();

    // What the outermost commit scope runs as it closes; cheap when nothing was written.
    static void CommitPending() {
        if (current_ && current_->HasPendingWrites()) {
            current_->CommitPending();
        }
    }

private:
    static void EndOfEvent();

    static inline Store* current_ = nullptr;
    static inline bool saveRequested_ = false;
};

} // namespace cd
