/*
 * Checks how mixer groups are found by path, how volumes combine from parent to child, and how
 * scene data refers to a group. Mixers are either created in code from a list of paths or loaded
 * from a JSON file under a temporary asset root. In both, missing parents are filled in and
 * "Master" is the root, whether or not the path names it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioMixer.h"
#include "tests/TempDir.h"

namespace cd::test {
namespace {

std::vector<std::string> Paths(const std::vector<std::shared_ptr<AudioMixerGroup>>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) {
        out.push_back(g->path);
    }
    return out;
}

TEST(AudioMixer, GroupsAreFoundBySubPathWithTheGroupsBelowThem) {
    auto mixer = AudioMixer::Create("MatchMixer", {"Driving/Engine", "Music", "DrivingFx"});
    using Paths_ = std::vector<std::string>;
    // Matching goes by whole path parts: "Driving" brings its child "Engine" along but not
    // "DrivingFx", and "Drive" further down finds nothing.
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("Driving")),
              (Paths_{"Master/Driving", "Master/Driving/Engine"}));
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("Master/Music")), Paths_{"Master/Music"});
    EXPECT_TRUE(mixer->FindMatchingGroups("Drive").empty());
    EXPECT_EQ(mixer->FindGroup("Driving/Engine")->parent()->path, "Master/Driving");
}

TEST(AudioMixer, GroupVolumesMultiplyDownTheTree) {
    auto mixer = AudioMixer::Create("VolumeMixer", {"Driving/Engine"});
    mixer->SetGroupVolume("Master", 0.5f);
    mixer->SetGroupVolume("Driving", 0.5f);
    // 0.5 from Master times 0.5 from Driving gives 0.25; Engine's own volume was left alone.
    EXPECT_FLOAT_EQ(mixer->FindGroup("Driving/Engine")->EffectiveVolume(), 0.25f);
}

TEST(AudioMixer, SceneDataNamesAGroupByMixerAndPath) {
    TempDir dir("cd-mixer");
    auto folder = dir.path();
    std::filesystem::create_directories(folder / "mixers");
    std::ofstream(folder / "mixers" / "FileMixer.json")
        << R"({"groups": ["Master/Music"], "volumes": {"Music": 0.3}})";
    auto root = AssetDatabase::Root();
    AssetDatabase::SetRoot(folder);

    std::string error;
    // The part before the first slash names the mixer file, the rest is the group's path inside
    // it.
    auto group = AssetDatabase::Load<AudioMixerGroup>("FileMixer/Master/Music", error);
    ASSERT_NE(group, nullptr) << error;
    EXPECT_FLOAT_EQ(group->volume, 0.3f);
    // Compares pointers: loading the mixer by name must give the same object the group belongs to.
    EXPECT_EQ(group->audioMixer(), AssetDatabase::Load<AudioMixer>("FileMixer"));
    EXPECT_EQ(AssetDatabase::Load<AudioMixerGroup>("FileMixer/Master/Voices", error), nullptr);
    EXPECT_NE(error.find("no group Master/Voices"), std::string::npos) << error;

    AssetDatabase::SetRoot(root);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace cd::test
