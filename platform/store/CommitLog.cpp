#include "platform/store/CommitLog.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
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
#include <unistd.h>

namespace cd {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMagic = 0x31434443; // "CDC1"
constexpr size_t kHeaderSize = sizeof(uint32_t) + sizeof(uint32_t) + sizeof(uint64_t);
constexpr size_t kLengthOffset = sizeof(uint32_t);
constexpr size_t kSequenceOffset = kLengthOffset + sizeof(uint32_t);
constexpr size_t kTrailerSize = sizeof(uint32_t);

// Each commit file is mapped at this size. The game switches files long before one fills; the
// room is for a database writer held up by a slow disk while the game commits without pause.
// Pages are only taken as they are first written, and the game's use touches few.
constexpr size_t kFileCapacity = 4 * 1024 * 1024;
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

std::string ReadFile(int fd) {
    std::string bytes;
    char buffer[65536];
    off_t offset = 0;
    while (true) {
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

// A name that stays the same from launch to launch and version to version for one store file.
std::string StableName(const fs::path& storeFile) {
    std::error_code ec;
    std::string path = fs::weakly_canonical(fs::absolute(storeFile, ec), ec).string();
    const auto* bytes = reinterpret_cast<const Bytef*>(path.data());
    auto size = static_cast<uInt>(path.size());
    char hex[20];
    std::snprintf(hex, sizeof hex, "%08lx%08lx", crc32(crc32(0, nullptr, 0), bytes, size),
                  adler32(adler32(0, nullptr, 0), bytes, size));
    return std::string(hex) + "-" + storeFile.filename().string();
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& name) {
    return {folder / (name + "-pending-1"), folder / (name + "-pending-2")};
}

} // namespace

std::vector<std::vector<fs::path>> CommitLog::Places(const fs::path& storeFile) {
    std::vector<std::vector<fs::path>> places;
    std::string name = StableName(storeFile);
    const char* parents[] = {std::getenv("XDG_RUNTIME_DIR"), "/dev/shm"};
    for (const char* parent : parents) {
        if (std::optional<fs::path> folder = MemoryFolderIn(parent)) {
            places.push_back(FilesIn(*folder, name));
        }
    }
    places.push_back(FilesIn(storeFile.parent_path(), storeFile.filename().string()));
    return places;
}

std::vector<fs::path> CommitLog::Files(const fs::path& storeFile) {
    return Places(storeFile).front();
}

namespace {

std::optional<std::string> ReadCommitFile(const fs::path& file) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes = ReadFile(fd);
    close(fd);
    return bytes;
}

} // namespace

bool CommitLog::HoldsCommits(const fs::path& file) {
    std::optional<std::string> bytes = ReadCommitFile(file);
    if (!bytes) {
        return false;
    }
    std::vector<ParsedRecord> records;
    ParseRecords(*bytes, records);
    return !records.empty();
}

// Commits left where an earlier launch kept its files (another memory folder, or the data
// folder when none was usable then): they belong to the last session like those in our own.
void CommitLog::ReadLeftovers(const std::vector<std::vector<fs::path>>& elsewhere) {
    for (const auto& files : elsewhere) {
        for (const fs::path& file : files) {
            std::optional<std::string> bytes = ReadCommitFile(file);
            if (!bytes) {
                continue;
            }
            std::vector<ParsedRecord> records;
            ParseRecords(*bytes, records);
            for (const ParsedRecord& record : records) {
                leftovers_.push_back({record.sequence, std::string(record.payload)});
            }
            leftoverFiles_.push_back(file);
        }
    }
}

bool CommitLog::Open(const fs::path& storeFile, std::string& error) {
    std::vector<std::vector<fs::path>> places = Places(storeFile);
    const std::vector<fs::path>& files = places.front();
    for (int i = 0; i < 2; ++i) {
        auto fail = [&](const char* what) {
            error = files[i].string() + ": " + what + ": " + std::strerror(errno);
            return false;
        };
        fds_[i] = open(files[i].c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fds_[i] < 0) {
            return fail("open");
        }
        if (i == 0 && flock(fds_[0], LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                error = "another copy of the game is using it";
                return false;
            }
            return fail("lock");
        }
        struct stat info {};
        if (fstat(fds_[i], &info) != 0 ||
            !Map(i, std::max(kFileCapacity, 2 * static_cast<size_t>(info.st_size)))) {
            return fail("map");
        }
        std::vector<ParsedRecord> records;
        used_[i] = ParseRecords(std::string_view(maps_[i].load(), capacities_[i]), records);
        // Cut off a commit torn by a kill, so what follows the last whole one reads as zeros.
        if (ftruncate(fds_[i], static_cast<off_t>(used_[i])) != 0 ||
            ftruncate(fds_[i], static_cast<off_t>(capacities_[i])) != 0) {
            return fail("truncate");
        }
        published_[i].store(used_[i]);
    }
    ChooseFiles();
    ReadLeftovers({places.begin() + 1, places.end()});
    return true;
}

namespace {

std::optional<uint64_t> FirstSequence(std::string_view bytes) {
    std::vector<ParsedRecord> records;
    ParseRecords(bytes, records);
    if (records.empty()) {
        return std::nullopt;
    }
    return records.front().sequence;
}

} // namespace

// The game appends to the file with the newest commits; the writer starts with the oldest.
void CommitLog::ChooseFiles() {
    std::optional<uint64_t> first[2];
    for (int i = 0; i < 2; ++i) {
        first[i] = FirstSequence(std::string_view(maps_[i].load(), used_[i]));
    }
    int newest = first[1] && (!first[0] || *first[1] > *first[0]) ? 1 : 0;
    int oldest = first[1 - newest] ? 1 - newest : newest;
    current_.store(newest);
    reading_ = oldest;
    emptied_[1 - newest].store(!first[1 - newest]);
}

bool CommitLog::Map(int index, size_t capacity) {
    if (ftruncate(fds_[index], static_cast<off_t>(capacity)) != 0) {
        return false;
    }
    void* map = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fds_[index], 0);
    if (map == MAP_FAILED) {
        return false;
    }
    mappings_.emplace_back(static_cast<char*>(map), capacity);
    maps_[index].store(static_cast<char*>(map), std::memory_order_release);
    capacities_[index] = capacity;
    return true;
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
}

std::vector<CommitLog::Entry> CommitLog::TakeOver() {
    std::vector<Entry> entries;
    std::vector<ParsedRecord> records;
    for (int i : {reading_, 1 - reading_}) {
        ParseRecords(std::string_view(maps_[i].load(), used_[i]), records);
    }
    for (const ParsedRecord& record : records) {
        entries.push_back({record.sequence, std::string(record.payload)});
    }
    std::sort(leftovers_.begin(), leftovers_.end(),
              [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    for (const Entry& leftover : leftovers_) {
        CommitRecord again;
        again.AddPayload(leftover.payload);
        Append(again.Seal(leftover.sequence));
        entries.push_back(leftover);
    }
    for (const fs::path& file : leftoverFiles_) {
        std::error_code ec;
        fs::remove(file, ec);
    }
    leftovers_.clear();
    leftoverFiles_.clear();
    return entries;
}

// A copy into the file's pages in the kernel's cache, published to the writer by one atomic
// store. A file fills up only when the database writer falls far behind; it then grows.
bool CommitLog::Append(std::string_view record) {
    const int index = current_.load(std::memory_order_relaxed);
    size_t end = used_[index] + record.size();
    if (end > capacities_[index] && !Map(index, 2 * std::max(capacities_[index], end))) {
        return false;
    }
    std::memcpy(maps_[index].load(std::memory_order_relaxed) + used_[index], record.data(),
                record.size());
    used_[index] = end;
    // Sequentially consistent, as the writer's checks before it sleeps are: see
    // DatabaseWriter::Appended.
    published_[index].store(end);
    const int other = 1 - index;
    if (end >= kSwitchBytes && emptied_[other].load(std::memory_order_acquire)) {
        emptied_[other].store(false, std::memory_order_relaxed);
        used_[other] = 0;
        current_.store(other);
    }
    return true;
}

std::string_view CommitLog::Unread() {
    while (true) {
        // Read before the end: once the game has left a file, the end seen after is final.
        const bool left = current_.load(std::memory_order_acquire) != reading_;
        const size_t end = published_[reading_].load(std::memory_order_acquire);
        if (end > readFrom_) {
            return {maps_[reading_].load(std::memory_order_acquire) + readFrom_, end - readFrom_};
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
// stops at the first zero byte where a record should start.
void CommitLog::Empty(int index) {
    std::memset(maps_[index].load(std::memory_order_acquire), 0,
                published_[index].load(std::memory_order_relaxed));
    published_[index].store(0, std::memory_order_relaxed);
    emptied_[index].store(true, std::memory_order_release);
}

bool CommitLog::Sync() {
    bool first = fdatasync(fds_[0]) == 0;
    return fdatasync(fds_[1]) == 0 && first;
}

} // namespace cd
