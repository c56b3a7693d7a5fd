#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cd {

// Files the game keeps in its data folder (caches of downloads). Writes go to a temporary file
// beside the target, are synced and renamed over it, so the final name only ever holds a whole
// file, whatever happens mid-write. Reads refuse files over a cap, as downloads do.
namespace Files {

bool Exists(const std::filesystem::path& path);
// False, with `error` set, when the file cannot be written; the old file then stays.
bool WriteAllBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                   std::string* error = nullptr);
bool WriteAllText(const std::filesystem::path& path, const std::string& text,
                  std::string* error = nullptr);
// Null when the file is missing, unreadable or longer than `maxBytes`.
std::optional<std::vector<uint8_t>> ReadAllBytes(const std::filesystem::path& path, size_t maxBytes,
                                                 std::string* error = nullptr);
std::optional<std::string> ReadAllText(const std::filesystem::path& path, size_t maxBytes,
                                       std::string* error = nullptr);
// True when the file is gone afterwards (also when it never existed).
bool Delete(const std::filesystem::path& path);
std::filesystem::path Combine(const std::filesystem::path& folder, const std::string& name);

} // namespace Files
} // namespace cd
