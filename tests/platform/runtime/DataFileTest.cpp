/*
 * Feeds broken JSON to the readers of materials, meshes, mixers, road graphs and sidewalks, and
 * checks that the refusal says where the trouble is and what it is. Two adapters hide the
 * difference between a type loaded by name from a folder and one parsed straight from a string, so
 * a single table drives both. An adapter turns success into an empty string and a refusal into its
 * message. An accepted file therefore fails its row, because the empty string lacks the expected
 * words.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/pedestrians/SidewalkPaths.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/traffic/RoadGraph.h"
#include "tests/TempDir.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// Balanced brackets, so Deep(3) is "[[[]]]": well-formed JSON that is odd in its depth alone. At
// 60000 levels, a reader recursing once per level could run out of stack, which no exception check
// would catch.
std::string Deep(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

// Reads `text` as the reader's file "Bad" under `root`; the refusal's message, or "" when the
// file was taken.
using Reader = std::function<std::string(const fs::path& root, const std::string& text)>;

template <class Asset> Reader AssetFile() {
    return [](const fs::path& root, const std::string& text) {
        fs::create_directories(root / Asset::kKind);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before LoadAsset opens it. Opening it also truncates the Bad.json of an earlier
        // row.
        std::ofstream(root / Asset::kKind / "Bad.json") << text;
        std::string error;
        return Asset::LoadAsset(root, "Bad", error) ? std::string() : error;
    };
}

// For types that take the text itself: the root goes unused, and a new Data per call keeps one
// row's content out of the next.
template <class Data> Reader DataText() {
    return [](const fs::path&, const std::string& text) {
        Data data;
        std::string error;
        return data.Parse(text, error) ? std::string() : error;
    };
}

// The game's data files other than scenes: a bad value anywhere is refused with a message that
// names the file (or, for the ones a component reads, the part of it) and what is wrong, and
// nothing throws however the file is broken.
TEST(DataFiles, BadFilesAreRefusedWithWhatIsWrongAndNeverThrow) {
    TempDir folder("cd-data-files");
    // Stops inside the open "roads" list; a row appends its one road and closes with "]}".
    const std::string road = R"({"nodes": {"A": [0, 0, 0], "B": [50, 0, 0]}, "roads": [)";
    // The numbers aim at different limits: 1e300 fits a double but not a float, 1e999 does not fit
    // a double either, and 99999999999 is beyond a 32-bit integer.
    struct Case {
        const char* reader;
        Reader read;
        std::string text;
        // Must not be empty: an empty text is found in any string, so the row would pass even for
        // an accepted file.
        const char* mention;
    } cases[] = {
        {"material", AssetFile<Material>(), R"({"shader": 5})",
         "Bad.json: shader: expected a string"},
        {"material", AssetFile<Material>(), R"({"floats": {"_Glossiness": 1e300}})",
         "Bad.json: floats._Glossiness: expected a number"},
        {"material", AssetFile<Material>(), R"({"colors": {"_Color": [1, "red", 0]}})",
         "colors._Color: expected a number"},
        {"material", AssetFile<Material>(), R"({"textures": {"_MainTex": 3}})",
         "textures._MainTex: expected a string"},
        {"material", AssetFile<Material>(), R"({"floats": {"_Glossiness": 1e999}})", "too large"},
        {"material", AssetFile<Material>(), R"({"floats": )" + Deep(60000) + "}",
         "nested more than 200 deep"},
        {"mesh", AssetFile<Mesh>(), R"({"vertices": [0, 0, 1e300, 0, 1, 0, 1, 1, 0]})",
         "Bad.json: vertices: expected a number"},
        {"mesh", AssetFile<Mesh>(),
         R"({"vertices": [0, 0, 0, 0, 1, 0, 1, 1, 0], "triangles": [0, 1, 99999999999]})",
         "Bad.json: triangles: expected an integer"},
        {"mesh", AssetFile<Mesh>(), R"({"vertices": [0, 0, 0], "triangles": 5})",
         "triangles: not a list"},
        {"mixer", AssetFile<AudioMixer>(), R"({"groups": ["Master", 5]})",
         "Bad.json: groups: expected a string"},
        {"mixer", AssetFile<AudioMixer>(),
         R"({"groups": ["Master"], "volumes": {"Master": 1e300}})", "Bad.json: volumes.Master"},
        {"mixer", AssetFile<AudioMixer>(), Deep(60000), "Bad.json: not a JSON object"},
        {"road graph", DataText<RoadGraph>(),
         road + R"({"from": "A", "to": "B", "lanes": 99999999999}]})",
         "road 0: lanes: expected an integer"},
        {"road graph", DataText<RoadGraph>(),
         road + R"({"from": "A", "to": "B", "lanes": 2000000}]})",
         "road 0: lanes: must be a whole number from 0 to"},
        {"road graph", DataText<RoadGraph>(),
         road + R"({"from": "A", "to": "B", "speedLimit": "fast"}]})",
         "road 0: speedLimit: expected a number"},
        {"road graph", DataText<RoadGraph>(), R"({"nodes": {"A": [0, 1e300, 0]}, "roads": []})",
         "node \"A\""},
        {"road graph", DataText<RoadGraph>(), R"({"nodes": )" + Deep(60000) + "}",
         "nested more than 200 deep"},
        {"sidewalks", DataText<SidewalkPaths>(),
         R"({"paths": [{"points": [[0, 0, 0], [1, "x", 0]]}]})",
         "path 0: a point is not [x, y, z]"},
        {"sidewalks", DataText<SidewalkPaths>(),
         R"({"paths": [{"points": [[0, 0, 0], [1e300, 0, 0]]}]})",
         "path 0: a point is not [x, y, z]"},
        {"sidewalks", DataText<SidewalkPaths>(), R"({"paths": )" + Deep(60000) + "}",
         "nested more than 200 deep"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters, as the deep rows hold over 120000.
        SCOPED_TRACE(std::string(c.reader) + ": " + c.text.substr(0, 80));
        std::string error;
        // Should the reader throw, error stays empty and the next check fails as well.
        EXPECT_NO_THROW(error = c.read(folder.path(), c.text));
        EXPECT_NE(error.find(c.mention), std::string::npos) << error.substr(0, 300);
        EXPECT_LT(error.size(), 600u) << "a message stays short";
    }
}

} // namespace
} // namespace cd::test
