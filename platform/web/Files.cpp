/*
 * Reads whole files up to a size limit, and replaces files so that a reader finds either the old
 * content or the new. A write fills a temporary file beside the target, flushes and closes it,
 * then renames it over the target. Failed reads and writes return an empty optional or false, with
 * a message when `error` is given.
 */
#include "platform/web/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace cd {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
}

bool WriteFully(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // One call may take only part of the data, so the loop advances by what was written and
        // retries after a signal.
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool Files::Exists(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as absent, as
    // does a folder.
    return std::filesystem::is_regular_file(path, ec);
}

bool Files::WriteAllBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                          std::string* error) {
    // The same folder keeps the rename within one file system, and mkstemp fills in the X's to
    // make the name unique.
    std::string temp = path.string() + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        SetError(error, "cannot create " + temp + ": " + std::strerror(errno));
        return false;
    }
    // Flushed before the rename, or a crash could leave the final name on incomplete data.
    bool ok = WriteFully(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Kept because close and unlink may overwrite errno.
    int saved = errno;
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(path.parent_path());
        return true;
    }
    saved = saved ? saved : errno;
    ::unlink(temp.c_str());
    SetError(error, "cannot write " + path.string() + ": " + std::strerror(saved));
    return false;
}

bool Files::WriteAllText(const std::filesystem::path& path, const std::string& text,
                         std::string* error) {
    return WriteAllBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

std::optional<std::vector<uint8_t>> Files::ReadAllBytes(const std::filesystem::path& path,
                                                        size_t maxBytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    char buffer[64 * 1024];
    // The last short read fails the stream but still delivers bytes: 100 KiB arrives as 65536,
    // then 36864, and a count of 0 ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        size_t got = static_cast<size_t>(in.gcount());
        // Checked before appending, so the result never exceeds maxBytes; a file of exactly that
        // size passes.
        if (bytes.size() + got > maxBytes) {
            SetError(error,
                     path.string() + " is longer than " + std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

std::optional<std::string> Files::ReadAllText(const std::filesystem::path& path, size_t maxBytes,
                                              std::string* error) {
    auto bytes = ReadAllBytes(path, maxBytes, error);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

bool Files::Delete(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // Judges by the outcome, so a file that was never there counts as deleted.
    return !Exists(path);
}

std::filesystem::path Files::Combine(const std::filesystem::path& folder, const std::string& name) {
    return folder / name;
}

} // namespace cd
