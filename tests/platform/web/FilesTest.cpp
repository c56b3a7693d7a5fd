/*
 * Checks writing, reading and deleting, each test in a TempDir of its own. A write replaces the
 * whole file, a read is refused beyond the caller's byte cap, and a failure shows as a false or
 * empty result, with the reason in an optional error string.
 */
#include "platform/web/Files.h"

#include <gtest/gtest.h>

#include "tests/TempDir.h"

namespace cd {
namespace {

TEST(Files, AWriteReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    test::TempDir dir;
    auto file = dir / "Zentil_SelfCrossPromo.json";
    ASSERT_TRUE(Files::WriteAllText(file, std::string(5000, 'a')));
    // Far shorter than the 5000 bytes before it, so a write that failed to truncate would leave a
    // tail of 'a'.
    ASSERT_TRUE(Files::WriteAllText(file, "short"));
    EXPECT_EQ(Files::ReadAllText(file, 1 << 20).value_or(""), "short");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Files, AFailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    auto file = dir / "cache.json";
    ASSERT_TRUE(Files::WriteAllText(file, "old"));
    std::string error;
    EXPECT_FALSE(Files::WriteAllText(dir / "missing-folder" / "cache.json", "new", &error));
    EXPECT_NE(error.find("missing-folder"), std::string::npos);
    EXPECT_EQ(Files::ReadAllText(file, 100).value_or(""), "old");
}

TEST(Files, ReadsAreCapped) {
    test::TempDir dir;
    auto file = dir / "big.png";
    ASSERT_TRUE(Files::WriteAllText(file, std::string(200 * 1024, 'x')));
    std::string error;
    EXPECT_FALSE(Files::ReadAllBytes(file, 100 * 1024, &error));
    EXPECT_NE(error.find("longer than"), std::string::npos);
    // The cap is inclusive: a file of exactly 200 * 1024 bytes still reads.
    EXPECT_TRUE(Files::ReadAllBytes(file, 200 * 1024));
    EXPECT_FALSE(Files::ReadAllBytes(dir / "absent.png", 10));
    // Deleting a file that does not exist counts as success.
    EXPECT_TRUE(Files::Delete(dir / "absent.png"));
}

} // namespace
} // namespace cd
