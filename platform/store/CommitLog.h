#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cd {

// One setting written by a commit: an integer or a string under a key.
struct SettingWrite {
    enum class Kind : uint8_t { Int = 1, String = 2 };
    Kind kind;
    std::string_view key;
    int32_t number = 0;
    std::string_view text;
};

// The writes of one commit, framed so that a reader can tell a whole record from a torn or
// damaged one: [magic][payload length][sequence number][payload][CRC-32 of number and payload].
class CommitRecord {
public:
    CommitRecord();

    void AddInt(std::string_view key, int32_t value);
    void AddString(std::string_view key, std::string_view value);
    // Takes over the writes of a parsed record.
    void AddPayload(std::string_view payload);
    bool Empty() const;

    // Completes the frame and returns it. A record that could not be kept may be added to and
    // sealed again: its writes then land with the next commit's.
    std::string_view Seal(uint64_t sequence);
    // Starts an empty record again, keeping the buffer.
    void Clear();

private:
    void Unseal();

    std::string bytes_;
    bool sealed_ = false;
};

struct ParsedRecord {
    uint64_t sequence;
    std::string_view payload;
};

// Splits `bytes` into whole, valid records. Reading stops at the first record that is cut short
// or fails its checksum: nothing after a torn write can be trusted. Returns how many bytes the
// valid records span.
size_t ParseRecords(std::string_view bytes, std::vector<ParsedRecord>& records);

// Calls `visit(const SettingWrite&)` for each write of a record's payload in order; returns
// false if the payload is malformed (the CRC makes that a bug, not damage).
template <typename Visit> bool ForEachWrite(std::string_view payload, Visit visit);

// The commits the game has made and the database has not yet taken in, kept in two files that
// take turns: the game appends to one while the database writer reads and then empties the
// other. The files are mapped into memory, so an append is a copy into the kernel's cache,
// which keeps it when the process is killed, and the writer reads the commits straight from
// there: the game's thread hands them over without a lock or a system call. The files live in
// a private folder on a memory file system when there is one (the user's runtime folder,
// /dev/shm), where no append waits for a page being written to disk; otherwise beside the
// store file. Each file starts with a header naming its store (the database's id and path), so
// commits are only ever replayed onto the database they were made for.
class CommitLog {
public:
    // At launch: takes the lock that keeps a second copy of the game off this store, removes
    // the commit files of stores whose data folder is gone, and reads what earlier launches
    // left. Returns false with `error` set when another copy holds the store.
    bool Open(const std::filesystem::path& storeFile, std::string& error);
    ~CommitLog();

    struct Entry {
        uint64_t sequence;
        uint32_t storeId;
        bool unborn; // made while the database had not been made yet
        std::string payload;
    };
    // Every whole commit earlier launches left, in commit order, with the store it was made for.
    const std::vector<Entry>& Leftovers() const { return leftovers_; }

    // Makes this launch's two files for the store `storeId` (`unborn` while its database has
    // not been made yet), the first holding `kept` (a sealed
    // record, or empty) before the new commits, and removes the files the leftovers were read
    // from. Space for the files is reserved before they are mapped: a memory file system that
    // is full moves them to the next place, and with none left the commits are kept in memory
    // only until the database takes them; `warning` then says so.
    void Start(uint32_t storeId, bool unborn, std::string_view kept, std::string& warning);
    // Writer's thread: the database now exists; the commits are its own from now on.
    void MarkBorn();

    // The files this launch keeps, its lock included (empty when the commits are in memory).
    std::vector<std::filesystem::path> InUse() const;
    // Where this launch keeps its commits, to tell the player: a folder, or "memory".
    std::string Where() const;

    // Where a launch keeps the two files of a store file when there is room there.
    static std::vector<std::filesystem::path> Files(const std::filesystem::path& storeFile);
    // Every place a launch may keep them, in the order they are tried.
    static std::vector<std::vector<std::filesystem::path>>
    Places(const std::filesystem::path& storeFile);

    // Game's thread: appends one sealed record; returns false (errno kept) when it could not.
    bool Append(std::string_view record);

    // Writer's thread: the appended commits it has not taken yet, from the file it reads (whole
    // records); empty when there are none. Taken() marks them done; a file the game has left
    // is emptied once all of it is taken, and the reading moves to the other.
    std::string_view Unread();
    void Taken(size_t bytes);
    bool HasUnread() const;
    // Writer's thread: reserves more room for the file the game appends to once a quarter of
    // it is used, so a backlog grows the file without the game's thread waiting for it.
    void ReserveAhead();
    // Makes what was appended survive a power cut.
    bool Sync();

private:
    bool TakeLock();
    void ReadLeftovers();
    bool Prepare(const std::vector<std::filesystem::path>& files, const std::string& header,
                 std::string_view kept, std::string& reason);
    bool Map(int index, size_t capacity);
    bool Grow(int index, size_t end);
    size_t Room(int index) const { return capacities_[index] - dataOffset_; }
    char* Data(int index, std::memory_order order) const {
        return maps_[index].load(order) + dataOffset_;
    }
    void SwitchTo(int index);
    void Empty(int index);

    std::filesystem::path storeFile_;
    std::vector<std::vector<std::filesystem::path>> places_;
    std::filesystem::path lockFile_;
    int lockFd_ = -1;
    std::vector<std::filesystem::path> files_; // empty: the commits are in memory only

    int fds_[2] = {-1, -1};
    size_t dataOffset_ = 0;
    // Appends may outgrow a file; a bigger mapping then replaces the pointer, and the earlier
    // ones stay mapped (the writer may still be reading through them) until the end.
    std::atomic<char*> maps_[2] = {nullptr, nullptr};
    std::vector<std::pair<char*, size_t>> mappings_;
    std::atomic<size_t> published_[2] = {0, 0};
    std::atomic<int> current_{0};
    std::atomic<bool> emptied_[2] = {false, true};
    std::atomic<size_t> reserved_[2] = {0, 0};

    // The game's thread only.
    size_t capacities_[2] = {0, 0};
    size_t used_[2] = {0, 0};
    // The writer's thread only.
    int reading_ = 0;
    size_t readFrom_ = 0;

    std::vector<Entry> leftovers_;
    std::vector<std::filesystem::path> leftoverFiles_;
};

template <typename Visit> bool ForEachWrite(std::string_view payload, Visit visit) {
    auto take = [&payload](void* out, size_t size) {
        if (payload.size() < size) {
            return false;
        }
        std::copy_n(payload.data(), size, static_cast<char*>(out));
        payload.remove_prefix(size);
        return true;
    };
    auto takeText = [&payload, &take](std::string_view& out) {
        uint32_t size = 0;
        if (!take(&size, sizeof size) || payload.size() < size) {
            return false;
        }
        out = payload.substr(0, size);
        payload.remove_prefix(size);
        return true;
    };
    while (!payload.empty()) {
        SettingWrite write{};
        if (!take(&write.kind, sizeof write.kind) || !takeText(write.key)) {
            return false;
        }
        bool ok = false;
        if (write.kind == SettingWrite::Kind::Int) {
            ok = take(&write.number, sizeof write.number);
        } else if (write.kind == SettingWrite::Kind::String) {
            ok = takeText(write.text);
        }
        if (!ok) {
            return false;
        }
        visit(write);
    }
    return true;
}

} // namespace cd
