/*
 * Checks how the text of a promotion descriptor is turned into a version and a list of items, and
 * which texts are refused as a whole. A refused text gives a null descriptor and one kind of
 * logged error, while an odd version alone is tolerated.
 */
#include "crosspromo/SelfCrossPromotionHandler.h"

#include <gtest/gtest.h>

#include "platform/runtime/Log.h"

namespace cd {
namespace {

using Handler = SelfCrossPromotionHandler;

// A version of "7" is read as 7, while 7.5 and "seven" fall back to 0 and keep the descriptor. A
// list of the wrong type, or one wrongly typed item in it, refuses everything. The iOS list is not
// counted.
TEST(SelfCrossPromotionHandler, DescriptorsParseAsTheirFormatSays) {
    // One object here and 99,999 from the loop make a valid list of exactly 100,000 items, which
    // is refused for its length alone.
    std::string hundredThousand = R"({"AppsList-Android": [{})";
    for (int i = 1; i < 100000; ++i) {
        hundredThousand += ",{}";
    }
    hundredThousand += "]}";
    struct Case {
        std::string text;
        bool valid;
        int version;
        int apps;
    } cases[] = {
        {R"({"Version": 7, "AppsList-Android": [{"Id": "a"}, {"Id": "b"}]})", true, 7, 2},
        {R"({"Version": "7", "AppsList-Android": []})", true, 7, 0},
        {R"({"Version": 7.5})", true, 0, 0},
        {R"({"Version": "seven"})", true, 0, 0},
        {R"({"AppsList-Android": [{"Id": "a"}]})", true, 0, 1},
        {R"({"Version": 3, "AppsList-iOS": [{"Id": "a"}]})", true, 3, 0},
        {R"({"Version": 3, "AppsList-Android": {"Id": "a"}})", false, 0, 0},
        {R"({"Version": 3, "AppsList-Android": ["a"]})", false, 0, 0},
        {R"({"Version": 3, "AppsList-Android": [{"IconUrl": 5}]})", false, 0, 0},
        {R"({"Version": 3, "AppsList-Android": [{"Id": "a"})", false, 0, 0},
        {"<html>Not found</html>", false, 0, 0},
        {"[1, 2]", false, 0, 0},
        {R"({"Version": 1E999})", false, 0, 0},
        {hundredThousand, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The cut keeps the huge list from flooding a failure message.
        SCOPED_TRACE(c.text.substr(0, 80));
        // A new recorder for each case keeps an earlier case's error from counting for a later
        // one.
        LogRecorder log;
        auto desc = Handler::parseResponse(c.text);
        ASSERT_EQ(desc != nullptr, c.valid);
        EXPECT_EQ(log.Contains(LogLevel::Error, "SelfCrossPromo: Json parse error"), !c.valid);
        if (desc) {
            EXPECT_EQ(desc->Version, c.version);
            EXPECT_EQ(desc->AppsCount, c.apps);
            EXPECT_EQ(desc->Items.size(), static_cast<size_t>(c.apps));
        }
    }
}

// A missing text reads as empty, and an unknown field such as Extra does no harm.
TEST(SelfCrossPromotionHandler, ItemsKeepTheirTextsAndPositions) {
    auto desc = Handler::parseResponse(
        R"({"Version": 1, "AppsList-Android": [
            {"AppTitle": "Harbour", "IconUrl": "http://h/0.png", "Id": "com.h", "Extra": 1},
            {"Id": "com.t"}]})");
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->Items[0].AppTitle(), "Harbour");
    EXPECT_EQ(desc->Items[0].IconUrl(), "http://h/0.png");
    EXPECT_EQ(desc->Items[0].Id(), "com.h");
    EXPECT_EQ(desc->Items[1].AppTitle(), "");
    EXPECT_EQ(desc->Items[1].Id(), "com.t");
}

} // namespace
} // namespace cd
