#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace cd::test {

// A fresh folder of its own for one test, removed afterwards. Tests run as separate processes
// in parallel (and beside other checkouts' runs), so a fixed name would be shared between them.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "cd-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (char* made = mkdtemp(pattern.data())) {
            path_ = made;
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace cd::test
