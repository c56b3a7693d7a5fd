#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "fuzz/SceneMutator.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "tests/TempDir.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Mutated copies of the game's committed scenes and templates, each loaded as the game loads
// it: a copy is either refused with an error naming its file, or it loads and plays a few
// frames; nothing crashes or hangs. The normal test run makes a few mutants of each file;
// CD_FUZZ_MUTANTS and CD_FUZZ_SEED make a longer run (docs/runtime.md).
class SceneMutationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path real = CD_DEFAULT_ASSETS_DIR;
        root = folder.path();
        // Textures, sounds, animations and the rest are the real ones; scenes and templates
        // are copies, mutated one at a time.
        for (const auto& entry : fs::directory_iterator(real)) {
            const std::string name = entry.path().filename().string();
            if (name == "scenes" || name == "templates") {
                fs::copy(entry.path(), root / name, fs::copy_options::recursive);
            } else {
                fs::create_directory_symlink(entry.path(), root / name);
            }
        }
        previousRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(root);
        mutants = EnvInt("CD_FUZZ_MUTANTS", 40);
        seed = static_cast<uint32_t>(EnvInt("CD_FUZZ_SEED", 9));
        // A crash leaves the folder behind with the mutant that caused it.
        std::cerr << "mutants in " << root << " (seed " << seed << ")\n";
    }
    void TearDown() override { AssetDatabase::SetRoot(previousRoot); }

    static std::vector<fs::path> Files(const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".json") {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Loads scene `name`; a refusal must name `file` and stay a short message.
    void LoadAndPlay(const std::string& name, const std::string& file, const std::string& what) {
        log.Clear();
        AssetDatabase::Clear();
        Runtime rt;
        if (rt.LoadSceneNow(name)) {
            for (int frame = 0; frame < 3; ++frame) {
                rt.Frame(1.0 / 60);
            }
            return;
        }
        ++refused;
        bool named = false;
        for (const LogLine& line : log.Lines()) {
            named = named ||
                    (line.level == LogLevel::Error && line.text.find(file) != std::string::npos);
            EXPECT_LT(line.text.size(), 2000u) << what << ": a message stays short";
        }
        EXPECT_TRUE(named) << what << ": refused without naming " << file;
    }

    TempDir folder{"cd-mutants"};
    fs::path root, previousRoot;
    LogRecorder log;
    int mutants = 0;
    uint32_t seed = 0;
    int refused = 0;
};

TEST_F(SceneMutationTest, MutatedScenesAreRefusedOrLoadNeverFatal) {
    fuzz::SceneMutator mutator(seed);
    int loads = 0;
    for (const fs::path& file : Files(root / "scenes")) {
        const std::string original = ReadAll(file);
        for (int i = 0; i < mutants; ++i) {
            WriteAll(file, mutator.Mutate(original));
            LoadAndPlay(file.stem().string(), file.filename().string(),
                        file.filename().string() + " mutant " + std::to_string(i));
            ++loads;
        }
        WriteAll(file, original);
    }
    EXPECT_GT(loads, 0);
    // Most mutants break the file; a run where none is refused is not testing the loader.
    EXPECT_GT(refused, 0);
}

TEST_F(SceneMutationTest, MutatedTemplatesAreRefusedOrLoadNeverFatal) {
    fuzz::SceneMutator mutator(seed + 1);
    for (const fs::path& file : Files(root / "templates")) {
        const std::string original = ReadAll(file);
        const std::string host = "FuzzHost";
        WriteAll(root / "scenes" / (host + ".json"),
                 R"({"objects": [{"template": ")" + file.stem().string() + R"("}]})");
        for (int i = 0; i < mutants; ++i) {
            WriteAll(file, mutator.Mutate(original));
            LoadAndPlay(host, host + ".json",
                        file.filename().string() + " mutant " + std::to_string(i));
        }
        WriteAll(file, original);
    }
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace cd::test
