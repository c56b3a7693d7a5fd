/*
 * Scenario commands that steer the local advertisement network and check what it did. "ads"
 * changes fill and latency or plays the player closing an advertisement, while the expect commands
 * only read LocalAdNetwork's state. Each handler checks its arguments before touching the network
 * and returns an empty string on success, or else a usage line or the actual value found. The
 * network's static state is shared, so a setting made by one line still holds when later lines
 * run.
 */
#include <algorithm>

#include "app/ScenarioRunner.h"
#include "platform/ads/LocalAdNetwork.h"

namespace cd {
namespace {

using Line = ScenarioRunner::Line;

std::string EdgeName(AdPosition position) {
    return position == AdPosition::Top ? "top" : "bottom";
}

// "none", "top", "bottom", or both edges when banners are up at each.
std::string ShownBannerEdges() {
    std::vector<std::string> edges;
    for (const auto& banner : LocalAdNetwork::shownBanners()) {
        // Two banners at the same edge count once, so a pair at the top still reads "top".
        std::string edge = EdgeName(banner.position);
        if (std::find(edges.begin(), edges.end(), edge) == edges.end()) {
            edges.push_back(edge);
        }
    }
    std::sort(edges.begin(), edges.end(), std::greater<>()); // "top" before "bottom"
    std::string text;
    for (const auto& edge : edges) {
        // The separator goes in only once there is text before it: "top", then "top bottom".
        text += (text.empty() ? "" : " ") + edge;
    }
    return text.empty() ? "none" : text;
}

std::string ScreenAdName() {
    const auto* ad = LocalAdNetwork::screenAd();
    // The enum value itself is the index, so the name table must follow the enum's order from zero
    // without gaps.
    return ad ? EnumNamesOf(ad->format)[static_cast<size_t>(ad->format)] : "none";
}

std::string SetFill(const std::string& value) {
    bool on = false;
    double rate = 0;
    // The on/off reading is tried first and stands for rate 1 or 0; only text that is not a
    // boolean is read as a number.
    if (scenario::ParseBool(value, on)) {
        LocalAdNetwork::SetFillRate(on ? 1 : 0);
    } else if (scenario::ParseDouble(value, rate) && rate >= 0 && rate <= 1) {
        LocalAdNetwork::SetFillRate(rate);
    } else {
        return "usage: ads fill on|off|RATE (0 to 1)";
    }
    return "";
}

std::string SetLatency(const std::string& value) {
    double seconds = 0;
    if (!scenario::ParseDouble(value, seconds) || seconds < 0) {
        return "usage: ads latency SECONDS";
    }
    LocalAdNetwork::SetLatency(seconds);
    return "";
}

// The player's hand on the advertisement; the SDK's events reach the game in the frame this
// plays.
std::string CloseAd(ScenarioRunner& r, bool watchToEnd) {
    if (!LocalAdNetwork::screenAd()) {
        return "no advertisement is on screen";
    }
    // Watching has to come before the close, while the advertisement is still on screen; "ads
    // close" skips it and so plays a player who leaves early.
    if (watchToEnd) {
        LocalAdNetwork::WatchToEnd();
    }
    LocalAdNetwork::CloseScreenAd();
    r.StepFrames(1);
    return "";
}

ScenarioCommand adsCommand("ads", [](ScenarioRunner& r, const Line& l) -> std::string {
    const char* usage = "usage: ads fill on|off|RATE, ads latency SECONDS, ads close, ads watch";
    if (l.args.empty()) {
        return usage;
    }
    const std::string& what = l.args[0];
    if (what == "fill" && l.args.size() == 2) {
        return SetFill(l.args[1]);
    }
    if (what == "latency" && l.args.size() == 2) {
        return SetLatency(l.args[1]);
    }
    // Both words share one path and differ only in the flag passed to CloseAd.
    if ((what == "close" || what == "watch") && l.args.size() == 1) {
        return CloseAd(r, what == "watch");
    }
    return usage;
});

ScenarioCommand expectSdk("expect-sdk", [](ScenarioRunner&, const Line& l) -> std::string {
    int expected = 0;
    // The count is tested first, so args[1] is read only when it exists.
    if (l.args.size() != 2 || !scenario::ParseInt(l.args[1], expected)) {
        return "usage: expect-sdk NAME COUNT";
    }
    // A misspelt name is answered with the list of valid ones, so it can't be mistaken for a call
    // that was made zero times.
    if (!LocalAdNetwork::IsCountedCall(l.args[0])) {
        std::string names;
        for (const char* name : LocalAdNetwork::kCountedCalls) {
            names += std::string(names.empty() ? "" : ", ") + name;
        }
        return "no SDK call is counted as " + l.args[0] + "; the counted ones are " + names;
    }
    int actual = LocalAdNetwork::CallCount(l.args[0]);
    return actual == expected ? "" : "actual " + l.args[0] + " count " + std::to_string(actual);
});

ScenarioCommand expectBanner("expect-banner", [](ScenarioRunner&, const Line& l) -> std::string {
    if (l.args.size() != 1 ||
        (l.args[0] != "top" && l.args[0] != "bottom" && l.args[0] != "none")) {
        return "usage: expect-banner top|bottom|none";
    }
    // The whole text has to match, so this passes for one edge alone: with banners at both, "top
    // bottom" equals none of the accepted words.
    std::string actual = ShownBannerEdges();
    return actual == l.args[0] ? "" : "actual banners on screen: " + actual;
});

ScenarioCommand
    expectAdScreen("expect-ad-screen", [](ScenarioRunner&, const Line& l) -> std::string {
        if (auto e = scenario::NeedArgs(l, 1, "expect-ad-screen interstitial|rewarded|video|none");
            !e.empty()) {
            return e;
        }
        // The argument is not checked against the usage list; an unknown word simply fails and
        // shows the actual format.
        std::string actual = ScreenAdName();
        return actual == l.args[0] ? "" : "actual on screen: " + actual;
    });

ScenarioCommand
    expectAdRequests("expect-ad-requests", [](ScenarioRunner&, const Line& l) -> std::string {
        int expected = 0;
        if (l.args.size() != 2 || !scenario::ParseInt(l.args[1], expected)) {
            return "usage: expect-ad-requests \"UNIT\" N";
        }
        const auto& units = LocalAdNetwork::requestedUnits();
        // UNIT may be any part of a unit's name, and repeated requests each count: for "a/banner",
        // "a/video", "a/banner", the argument "banner" gives 2.
        int actual = static_cast<int>(std::count_if(units.begin(), units.end(), [&](const auto& u) {
            return u.find(l.args[0]) != std::string::npos;
        }));
        return actual == expected ? "" : "sent " + std::to_string(actual) + " times";
    });

} // namespace
} // namespace cd
