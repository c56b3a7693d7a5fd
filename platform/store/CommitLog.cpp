#include "platform/store/CommitLog.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

namespace cd {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMagic = 0x31434443; // "CDC1"
constexpr size_t kHeaderSize = sizeof(uint32_t) + sizeof(uint32_t) + sizeof(uint64_t);
constexpr size_t kLengthOffset = sizeof(uint32_t);
constexpr size_t kSequenceOffset = kLengthOffset + sizeof(uint32_t);
constexpr size_t kTrailerSize = sizeof(uint32_t);

// Room each commit file has past what it holds at launch, reserved then. The game switches
// files long before one fills; the room is for a database writer held up by a slow disk while
// the game commits without pause. On a memory file system the room is memory.
constexpr size_t kFileCapacity = 1024 * 1024;
// The game moves its appends to the other file once the writer has emptied it and the file in
// use holds this much.
constexpr size_t kSwitchBytes = 64 * 1024;

template <typename T> void Put(std::string& bytes, T value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.append(raw, sizeof value);
}

template <typename T> T Get(std::string_view bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void PutText(std::string& bytes, std::string_view text) {
    Put(bytes, static_cast<uint32_t>(text.size()));
    bytes.append(text);
}

uint32_t Checksum(std::string_view bytes) {
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0),
                                       reinterpret_cast<const Bytef*>(bytes.data()),
                                       static_cast<uInt>(bytes.size())));
}

std::string ReadFile(int fd, size_t limit = SIZE_MAX) {
    std::string bytes;
    char buffer[65536];
    off_t offset = 0;
    while (bytes.size() < limit) {
        ssize_t got = pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    bytes.resize(std::min(bytes.size(), limit));
    return bytes;
}

} // namespace

CommitRecord::CommitRecord() {
    Clear();
}

void CommitRecord::AddInt(std::string_view key, int32_t value) {
    Unseal();
    Put(bytes_, SettingWrite::Kind::Int);
    PutText(bytes_, key);
    Put(bytes_, value);
}

void CommitRecord::AddString(std::string_view key, std::string_view value) {
    Unseal();
    Put(bytes_, SettingWrite::Kind::String);
    PutText(bytes_, key);
    PutText(bytes_, value);
}

void CommitRecord::AddPayload(std::string_view payload) {
    Unseal();
    bytes_.append(payload);
}

bool CommitRecord::Empty() const {
    return bytes_.size() == (sealed_ ? kHeaderSize + kTrailerSize : kHeaderSize);
}

std::string_view CommitRecord::Seal(uint64_t sequence) {
    Unseal();
    sealed_ = true;
    auto length = static_cast<uint32_t>(bytes_.size() - kHeaderSize);
    std::memcpy(bytes_.data() + kLengthOffset, &length, sizeof length);
    std::memcpy(bytes_.data() + kSequenceOffset, &sequence, sizeof sequence);
    Put(bytes_, Checksum(std::string_view(bytes_).substr(kSequenceOffset)));
    return bytes_;
}

void CommitRecord::Unseal() {
    if (sealed_) {
        bytes_.resize(bytes_.size() - kTrailerSize);
        sealed_ = false;
    }
}

void CommitRecord::Clear() {
    sealed_ = false;
    bytes_.assign(kHeaderSize, '\0');
    std::memcpy(bytes_.data(), &kMagic, sizeof kMagic);
}

size_t ParseRecords(std::string_view bytes, std::vector<ParsedRecord>& records) {
    size_t offset = 0;
    while (bytes.size() - offset >= kHeaderSize + kTrailerSize) {
        std::string_view rest = bytes.substr(offset);
        if (Get<uint32_t>(rest, 0) != kMagic) {
            break;
        }
        size_t length = Get<uint32_t>(rest, kLengthOffset);
        if (rest.size() - kHeaderSize - kTrailerSize < length) {
            break;
        }
        std::string_view covered = rest.substr(kSequenceOffset, sizeof(uint64_t) + length);
        if (Get<uint32_t>(rest, kHeaderSize + length) != Checksum(covered)) {
            break;
        }
        records.push_back({Get<uint64_t>(rest, kSequenceOffset), rest.substr(kHeaderSize, length)});
        offset += kHeaderSize + length + kTrailerSize;
    }
    return offset;
}

namespace {

// The header every commit file starts with: [magic][store id][flags][offset of the first
// record][length of the store's path][the path], padded to a multiple of kHeaderAlign.
constexpr uint32_t kFileMagic = 0x31464443; // "CDF1"
constexpr size_t kFileHeaderFixed = 5 * sizeof(uint32_t);
constexpr size_t kFlagsOffset = 8;
// The database had not been made yet when the commits were: the first one made there is theirs.
constexpr uint32_t kUnborn = 1;
constexpr size_t kHeaderAlign = 64;
constexpr size_t kMaxPath = 4096;

// Commit files whose header cannot be read belong to no store; after this long without use
// they are not a launch that is still setting up.
constexpr auto kStaleAfter = std::chrono::minutes(1);

// A second copy of the game gets the lock refused; a launch of another store that is only
// looking at the lock holds it for microseconds, so a refusal is tried again a few times.
constexpr int kLockTries = 5;
constexpr auto kLockRetryDelay = std::chrono::milliseconds(10);

size_t PageSize() {
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t RoundUp(size_t bytes, size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

std::string MakeHeader(uint32_t storeId, bool unborn, const std::string& storePath) {
    std::string path = storePath.substr(0, kMaxPath);
    size_t size = RoundUp(kFileHeaderFixed + path.size(), kHeaderAlign);
    std::string header;
    Put(header, kFileMagic);
    Put(header, storeId);
    Put(header, unborn ? kUnborn : 0u);
    Put(header, static_cast<uint32_t>(size));
    Put(header, static_cast<uint32_t>(path.size()));
    header += path;
    header.resize(size, '\0');
    return header;
}

struct FileHeader {
    uint32_t storeId;
    uint32_t flags;
    size_t dataOffset;
    std::string storePath;
};

std::optional<FileHeader> ParseHeader(std::string_view bytes) {
    if (bytes.size() < kFileHeaderFixed || Get<uint32_t>(bytes, 0) != kFileMagic) {
        return std::nullopt;
    }
    FileHeader header{
        Get<uint32_t>(bytes, 4), Get<uint32_t>(bytes, 8), Get<uint32_t>(bytes, 12), {}};
    size_t pathLength = Get<uint32_t>(bytes, 16);
    if (pathLength > kMaxPath || header.dataOffset < kFileHeaderFixed + pathLength ||
        header.dataOffset > bytes.size()) {
        return std::nullopt;
    }
    header.storePath.assign(bytes.substr(kFileHeaderFixed, pathLength));
    return header;
}

std::optional<std::string> ReadCommitFile(const fs::path& file, size_t limit = SIZE_MAX) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes = ReadFile(fd, limit);
    close(fd);
    return bytes;
}

// A folder of our own on a memory file system: its pages are never written back to a disk, so
// an append never waits for one, and they survive the process being killed.
bool IsPrivateMemoryFolder(const fs::path& folder) {
    struct statfs filesystem {};
    struct stat info {};
    return statfs(folder.c_str(), &filesystem) == 0 && filesystem.f_type == TMPFS_MAGIC &&
           lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0077) == 0;
}

std::optional<fs::path> MemoryFolderIn(const char* parent) {
    if (!parent || !*parent) {
        return std::nullopt;
    }
    fs::path folder = fs::path(parent) / ("citydrive-" + std::to_string(getuid()));
    mkdir(folder.c_str(), 0700); // an existing one is checked like a new one
    if (!IsPrivateMemoryFolder(folder)) {
        return std::nullopt;
    }
    return folder;
}

std::vector<fs::path> MemoryFolders() {
    std::vector<fs::path> folders;
    const char* parents[] = {std::getenv("XDG_RUNTIME_DIR"), "/dev/shm"};
    for (const char* parent : parents) {
        std::optional<fs::path> folder = MemoryFolderIn(parent);
        if (folder && std::find(folders.begin(), folders.end(), *folder) == folders.end()) {
            folders.push_back(*folder);
        }
    }
    return folders;
}

std::string AbsolutePath(const fs::path& storeFile) {
    std::error_code ec;
    return fs::weakly_canonical(fs::absolute(storeFile, ec), ec).string();
}

// A name that stays the same from launch to launch and version to version for one store file.
std::string StableName(const fs::path& storeFile) {
    std::string path = AbsolutePath(storeFile);
    const auto* bytes = reinterpret_cast<const Bytef*>(path.data());
    auto size = static_cast<uInt>(path.size());
    char hex[20];
    std::snprintf(hex, sizeof hex, "%08lx%08lx", crc32(crc32(0, nullptr, 0), bytes, size),
                  adler32(adler32(0, nullptr, 0), bytes, size));
    return std::string(hex) + "-" + storeFile.filename().string();
}

constexpr const char* kFileSuffixes[] = {"-pending-1", "-pending-2"};
constexpr const char* kLockSuffix = "-lock";
constexpr const char* kNewSuffix = ".new";

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& name) {
    return {folder / (name + kFileSuffixes[0]), folder / (name + kFileSuffixes[1])};
}

fs::path LockOf(const std::vector<fs::path>& files) {
    std::string name = files[0].filename().string();
    name.resize(name.size() - std::strlen(kFileSuffixes[0]));
    return files[0].parent_path() / (name + kLockSuffix);
}

// The files of one store in a memory folder, by the name they share.
std::string GroupName(const std::string& fileName) {
    for (const char* suffix : {kFileSuffixes[0], kFileSuffixes[1], kLockSuffix}) {
        for (std::string full : {std::string(suffix), std::string(suffix) + kNewSuffix}) {
            if (fileName.size() > full.size() && fileName.ends_with(full)) {
                return fileName.substr(0, fileName.size() - full.size());
            }
        }
    }
    return {};
}

bool IsLockedByAnother(const fs::path& lock) {
    int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

// The commit files of a store whose data folder is gone can never be replayed; headerless ones
// (of an older version, or of a launch killed while making them) belong to no store.
bool IsOrphaned(const fs::path& folder, const std::string& name) {
    std::optional<fs::file_time_type> newest;
    for (const fs::path& file : FilesIn(folder, name)) {
        std::optional<std::string> bytes =
            ReadCommitFile(file, kFileHeaderFixed + kMaxPath + kHeaderAlign);
        if (!bytes) {
            continue;
        }
        if (std::optional<FileHeader> header = ParseHeader(*bytes)) {
            std::error_code ec;
            return !fs::is_directory(fs::path(header->storePath).parent_path(), ec);
        }
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (GroupName(entry.path().filename().string()) == name) {
            fs::file_time_type changed = entry.last_write_time(ec);
            newest = newest ? std::max(*newest, changed) : changed;
        }
    }
    return newest && fs::file_time_type::clock::now() - *newest > kStaleAfter;
}

void RemoveGroup(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (GroupName(entry.path().filename().string()) == name) {
            fs::remove(entry.path(), ec);
        }
    }
}

void SweepOrphans(const fs::path& folder, const std::string& ours) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = GroupName(entry.path().filename().string());
        if (!name.empty() && name != ours &&
            std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        // Older versions held the first commit file itself.
        if (!IsLockedByAnother(folder / (name + kLockSuffix)) &&
            !IsLockedByAnother(folder / (name + kFileSuffixes[0])) && IsOrphaned(folder, name)) {
            RemoveGroup(folder, name);
        }
    }
}

bool SameFile(int fd, const fs::path& path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

std::vector<std::vector<fs::path>> CommitLog::Places(const fs::path& storeFile) {
    std::vector<std::vector<fs::path>> places;
    std::string name = StableName(storeFile);
    for (const fs::path& folder : MemoryFolders()) {
        places.push_back(FilesIn(folder, name));
    }
    places.push_back(FilesIn(storeFile.parent_path(), storeFile.filename().string()));
    return places;
}

std::vector<fs::path> CommitLog::Files(const fs::path& storeFile) {
    return Places(storeFile).front();
}

bool CommitLog::Open(const fs::path& storeFile, std::string& error) {
    storeFile_ = storeFile;
    places_ = Places(storeFile);
    if (!TakeLock()) {
        error = "another copy of the game is using it";
        return false;
    }
    std::string ours = StableName(storeFile);
    for (const fs::path& folder : MemoryFolders()) {
        SweepOrphans(folder, ours);
    }
    ReadLeftovers();
    return true;
}

// The lock is a file of its own, in the first place that takes one: the commit files are
// replaced at every launch, and a lock must stay on the same file. Returns false when another
// copy of the game holds it; with no place that takes a file at all, nothing can be shared
// with another copy either.
bool CommitLog::TakeLock() {
    for (const auto& files : places_) {
        const fs::path lock = LockOf(files);
        bool held = false;
        for (int attempt = 0; attempt < kLockTries; ++attempt) {
            int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                break;
            }
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (SameFile(fd, lock)) {
                    lockFd_ = fd;
                    lockFile_ = lock;
                    return true;
                }
                // Removed by a launch of another store sweeping it just now: take a new one.
                close(fd);
                held = false;
                continue;
            }
            held = errno == EWOULDBLOCK;
            close(fd);
            if (!held) {
                break;
            }
            std::this_thread::sleep_for(kLockRetryDelay);
        }
        if (held) {
            return false;
        }
    }
    return true;
}

// Commits left in any place a launch may have used: those of the last session, and of older
// ones whose files were never taken in.
void CommitLog::ReadLeftovers() {
    for (const auto& files : places_) {
        for (const fs::path& file : files) {
            std::optional<std::string> bytes = ReadCommitFile(file);
            if (!bytes) {
                continue;
            }
            leftoverFiles_.push_back(file);
            std::optional<FileHeader> header = ParseHeader(*bytes);
            if (!header) {
                continue;
            }
            std::vector<ParsedRecord> records;
            ParseRecords(std::string_view(*bytes).substr(header->dataOffset), records);
            for (const ParsedRecord& record : records) {
                leftovers_.push_back({record.sequence, header->storeId,
                                      (header->flags & kUnborn) != 0, std::string(record.payload)});
            }
        }
    }
    std::stable_sort(leftovers_.begin(), leftovers_.end(),
                     [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
}

// Both files are made under a temporary name, with their space reserved, and then renamed over
// the old ones: a kill at any point leaves either the old files or the new ones whole.
bool CommitLog::Prepare(const std::vector<fs::path>& files, const std::string& header,
                        std::string_view kept, std::string& reason) {
    int fds[2] = {-1, -1};
    auto fail = [&](int index, const char* what, int error) {
        reason = files[index].string() + ": " + what + ": " + std::strerror(error);
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0) {
                close(fds[i]);
                unlink(WithSuffix(files[i], kNewSuffix).c_str());
            }
        }
        return false;
    };
    size_t capacities[2];
    for (int i = 0; i < 2; ++i) {
        fs::path made = WithSuffix(files[i], kNewSuffix);
        fds[i] = open(made.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fds[i] < 0) {
            return fail(i, "open", errno);
        }
        std::string start = header;
        if (i == 0) {
            start += kept;
        }
        capacities[i] = RoundUp(start.size() + kFileCapacity, PageSize());
        // Pages of a mapped file the file system cannot give would fault on first touch.
        if (int error = posix_fallocate(fds[i], 0, static_cast<off_t>(capacities[i]))) {
            return fail(i, "reserve", error);
        }
        if (pwrite(fds[i], start.data(), start.size(), 0) != static_cast<ssize_t>(start.size())) {
            return fail(i, "write", errno);
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (rename(WithSuffix(files[i], kNewSuffix).c_str(), files[i].c_str()) != 0) {
            return fail(i, "rename", errno);
        }
    }
    for (int i = 0; i < 2; ++i) {
        fds_[i] = fds[i];
        fds[i] = -1;
        if (!Map(i, capacities[i])) {
            reason = files[i].string() + ": map: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

void CommitLog::Start(uint32_t storeId, bool unborn, std::string_view kept, std::string& warning) {
    const std::string header = MakeHeader(storeId, unborn, AbsolutePath(storeFile_));
    std::string reasons;
    for (const auto& files : places_) {
        std::string reason;
        dataOffset_ = header.size();
        if (Prepare(files, header, kept, reason)) {
            files_ = files;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds_[i] >= 0) {
                close(fds_[i]);
                fds_[i] = -1;
            }
            // What was mapped stays mapped until the end, but is not this launch's.
            maps_[i].store(nullptr, std::memory_order_relaxed);
            capacities_[i] = 0;
        }
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    if (files_.empty()) {
        dataOffset_ = 0;
        Map(0, RoundUp(kept.size() + kFileCapacity, PageSize()));
        Map(1, RoundUp(kFileCapacity, PageSize()));
        warning = "no room for the commit files (" + reasons +
                  "); commits are kept in memory until the database takes them";
    } else if (files_ != places_.front()) {
        warning = "no room for the commit files (" + reasons + "); keeping them in " +
                  files_[0].parent_path().string();
    }
    if (files_.empty() && !kept.empty()) {
        std::memcpy(Data(0, std::memory_order_relaxed), kept.data(), kept.size());
    }
    used_[0] = kept.size();
    published_[0].store(used_[0]);
    std::error_code ec;
    for (const fs::path& file : leftoverFiles_) {
        if (std::find(files_.begin(), files_.end(), file) == files_.end()) {
            fs::remove(file, ec);
        }
    }
    for (const auto& files : places_) {
        for (const fs::path& file : files) {
            fs::remove(WithSuffix(file, kNewSuffix), ec); // of a launch killed while making them
        }
    }
    leftoverFiles_.clear();
}

std::vector<fs::path> CommitLog::InUse() const {
    std::vector<fs::path> files = files_;
    if (!lockFile_.empty()) {
        files.push_back(lockFile_);
    }
    return files;
}

std::string CommitLog::Where() const {
    return files_.empty() ? std::string("memory") : files_[0].parent_path().string();
}

// A file-backed mapping shows what the file holds; one in memory only gets a copy of what the
// last one held.
bool CommitLog::Map(int index, size_t capacity) {
    char* previous = maps_[index].load(std::memory_order_relaxed);
    void* map =
        fds_[index] >= 0
            ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fds_[index], 0)
            : mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
        return false;
    }
    if (fds_[index] < 0 && previous) {
        std::memcpy(map, previous, capacities_[index]);
    }
    mappings_.emplace_back(static_cast<char*>(map), capacity);
    maps_[index].store(static_cast<char*>(map), std::memory_order_release);
    capacities_[index] = capacity;
    if (reserved_[index].load(std::memory_order_relaxed) < capacity) {
        reserved_[index].store(capacity, std::memory_order_relaxed);
    }
    return true;
}

// Only when the database writer falls far behind (a disk refusing writes).
// Only when the database writer falls far behind (a disk refusing writes). The writer has
// usually reserved the room already (ReserveAhead), so the game's thread only maps it.
bool CommitLog::Grow(int index, size_t end) {
    size_t capacity = reserved_[index].load(std::memory_order_acquire);
    if (capacity < dataOffset_ + end) {
        capacity = RoundUp(2 * std::max(capacities_[index], dataOffset_ + end), PageSize());
        if (fds_[index] >= 0) {
            if (int error = posix_fallocate(fds_[index], 0, static_cast<off_t>(capacity))) {
                errno = error;
                return false;
            }
        }
    }
    return Map(index, capacity);
}

void CommitLog::ReserveAhead() {
    const int index = current_.load(std::memory_order_acquire);
    const size_t reserved = reserved_[index].load(std::memory_order_relaxed);
    if (files_.empty() || dataOffset_ + published_[index].load() < reserved / 4) {
        return;
    }
    // Reserving zeroes the pages, which takes long enough to stall a frame.
    if (posix_fallocate(fds_[index], 0, static_cast<off_t>(2 * reserved)) == 0) {
        reserved_[index].store(2 * reserved, std::memory_order_release);
    }
}

CommitLog::~CommitLog() {
    for (auto [map, size] : mappings_) {
        munmap(map, size);
    }
    for (int fd : fds_) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (lockFd_ >= 0) {
        close(lockFd_);
    }
}

// A copy into the file's pages in the kernel's cache, published to the writer by one atomic
// store. A file fills up only when the database writer falls far behind; the game then moves
// to the other file if the writer has emptied it, or the file grows.
bool CommitLog::Append(std::string_view record) {
    int index = current_.load(std::memory_order_relaxed);
    if (used_[index] + record.size() > Room(index) &&
        emptied_[1 - index].load(std::memory_order_acquire) && record.size() <= Room(1 - index)) {
        SwitchTo(1 - index);
        index = 1 - index;
    }
    size_t end = used_[index] + record.size();
    if (end > Room(index) && !Grow(index, end)) {
        return false;
    }
    std::memcpy(Data(index, std::memory_order_relaxed) + used_[index], record.data(),
                record.size());
    used_[index] = end;
    // Sequentially consistent, as the writer's checks before it sleeps are: see
    // DatabaseWriter::Appended.
    published_[index].store(end);
    if (end >= kSwitchBytes && emptied_[1 - index].load(std::memory_order_acquire)) {
        SwitchTo(1 - index);
    }
    return true;
}

void CommitLog::SwitchTo(int index) {
    emptied_[index].store(false, std::memory_order_relaxed);
    used_[index] = 0;
    current_.store(index);
}

std::string_view CommitLog::Unread() {
    while (true) {
        // Read before the end: once the game has left a file, the end seen after is final.
        const bool left = current_.load(std::memory_order_acquire) != reading_;
        const size_t end = published_[reading_].load(std::memory_order_acquire);
        if (end > readFrom_) {
            return {Data(reading_, std::memory_order_acquire) + readFrom_, end - readFrom_};
        }
        if (!left) {
            return {};
        }
        Empty(reading_);
        reading_ = 1 - reading_;
        readFrom_ = 0;
    }
}

void CommitLog::Taken(size_t bytes) {
    readFrom_ += bytes;
}

bool CommitLog::HasUnread() const {
    return current_.load() != reading_ || published_[reading_].load() > readFrom_;
}

// Zeroed rather than truncated, so the pages stay in place for the appends to come; a reader
// stops at the first zero byte where a record should start. The header stays.
void CommitLog::Empty(int index) {
    std::memset(Data(index, std::memory_order_acquire), 0,
                published_[index].load(std::memory_order_relaxed));
    published_[index].store(0, std::memory_order_relaxed);
    emptied_[index].store(true, std::memory_order_release);
}

void CommitLog::MarkBorn() {
    for (int i = 0; i < 2 && !files_.empty(); ++i) {
        auto* flags =
            reinterpret_cast<uint32_t*>(maps_[i].load(std::memory_order_acquire) + kFlagsOffset);
        std::atomic_ref<uint32_t>(*flags).store(0, std::memory_order_relaxed);
    }
}

bool CommitLog::Sync() {
    if (files_.empty()) {
        return true; // nothing on disk to sync; the launch has said the commits are in memory
    }
    bool first = fdatasync(fds_[0]) == 0;
    return fdatasync(fds_[1]) == 0 && first;
}

} // namespace cd
