/*
 * Draws the local ad network's banners and full-screen ads into an ImGui draw list, and closes a
 * full-screen ad on player input. The ad's state lives in LocalAdNetwork and is read afresh on
 * each call. LayoutFor() works in pixels and serves both Handle() and PaintFullScreen(), so the
 * close button is hit where it is drawn; sizes are divided by ratio only when handed to ImGui.
 */
#include "platform/desktop/AdScreen.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/desktop/FontLibrary.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// Converts pixels to draw list units: at a ratio of 2, {300, 100} becomes {150, 50}. The ratio
// must not be zero.
ImVec2 Scaled(ImVec2 v, float ratio) {
    return {v.x / ratio, v.y / ratio};
}

void CentredText(ImDrawList& list, ImFont* font, float size, float ratio, ImVec2 centre,
                 ImU32 colour, const std::string& text) {
    // Measured at the full pixel size, so the centring is done in pixels before anything is
    // scaled. A zero wrap width turns wrapping off.
    ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
    list.AddText(font, size / ratio,
                 Scaled({centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f}, ratio), colour,
                 text.c_str());
}

std::string Countdown(const LocalAdNetwork::ScreenAd& ad) {
    // Rounding up keeps the last fraction on show: 0.2 s left still reads 1 s, and the closing
    // words appear only once no time is left.
    int left = static_cast<int>(std::ceil(ad.secondsLeft));
    if (ad.format == AdFormat::Rewarded) {
        return left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned";
    }
    return left > 0 ? "Ends in " + std::to_string(left) + " s" : "You can close it now";
}

const char* FormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Rewarded:
        return "Advertisement - watch it to the end for your reward";
    case AdFormat::Video:
        return "Advertisement (video)";
    default:
        return "Advertisement";
    }
}

} // namespace

AdScreen::Layout AdScreen::LayoutFor(float width, float height) {
    Layout l;
    // The unit is 1 when the shorter side is 720 pixels and never drops below 0.5. At 1920 by 1080
    // it is 1.5, which makes the card 1140 by 630; on small windows the percentage limits take
    // over.
    l.unit = std::max(0.5f, std::min(width, height) / 720.0f);
    float cardW = std::min(width * 0.86f, 760 * l.unit);
    float cardH = std::min(height * 0.62f, 420 * l.unit);
    l.cardMin = {(width - cardW) * 0.5f, (height - cardH) * 0.5f};
    l.cardMax = {l.cardMin.x + cardW, l.cardMin.y + cardH};
    // Big enough for a thumb, in the corner players look for it.
    l.closeRadius = std::max(22.0f, 26 * l.unit);
    // At 1.6 radii from both edges, the wider touch area of 1.3 radii still fits on the screen.
    l.closeCentre = {width - l.closeRadius * 1.6f, l.closeRadius * 1.6f};
    return l;
}

bool AdScreen::HitsClose(const Layout& layout, float x, float y) {
    float dx = x - layout.closeCentre.x, dy = y - layout.closeCentre.y;
    // A little slack around the drawn circle: fingers are wide.
    float reach = layout.closeRadius * 1.3f;
    return dx * dx + dy * dy <= reach * reach;
}

bool AdScreen::Showing() {
    return LocalAdNetwork::screenAd() != nullptr;
}

bool AdScreen::Handle(const SDL_Event& event, float width, float height, float pixelX,
                      float pixelY) {
    if (!Showing()) {
        return false;
    }
    bool close = false;
    switch (event.type) {
    case SDL_MOUSEBUTTONUP:
        close = event.button.button == SDL_BUTTON_LEFT &&
                HitsClose(LayoutFor(width, height), pixelX, pixelY);
        break;
    case SDL_FINGERUP:
        // SDL gives finger positions as fractions of the window, so they are scaled to pixels
        // here; the mouse position arrives already converted in pixelX and pixelY.
        close =
            HitsClose(LayoutFor(width, height), event.tfinger.x * width, event.tfinger.y * height);
        break;
    case SDL_KEYDOWN: {
        SDL_Keycode key = event.key.keysym.sym;
        // Repeats are ignored so that a key held down since before the ad appeared does not close
        // it.
        close = !event.key.repeat && (key == SDLK_ESCAPE || key == SDLK_RETURN ||
                                      key == SDLK_KP_ENTER || key == SDLK_SPACE);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        close = event.cbutton.button == SDL_CONTROLLER_BUTTON_A ||
                event.cbutton.button == SDL_CONTROLLER_BUTTON_B;
        break;
    default:
        break;
    }
    // The network decides whether the ad may close, and a press it turns down is not logged.
    if (close && LocalAdNetwork::CloseScreenAd()) {
        Log::Info("Advertisement closed by the player");
    }
    // Other events count as handled even when they did not close the ad, which keeps input from
    // the game beneath. Quit and window events are still passed on.
    return event.type != SDL_QUIT && event.type != SDL_WINDOWEVENT;
}

void AdScreen::Paint(ImDrawList& list, float width, float height, float ratio) const {
    // Banners go first so that a full-screen ad covers them.
    PaintBanners(list, width, height, ratio);
    if (Showing()) {
        PaintFullScreen(list, width, height, ratio);
    }
}

void AdScreen::PaintFullScreen(ImDrawList& list, float width, float height, float ratio) const {
    // Needs an ad on show, which Paint() checks before calling.
    const LocalAdNetwork::ScreenAd& ad = *LocalAdNetwork::screenAd();
    Layout l = LayoutFor(width, height);
    float u = l.unit;
    // ImGui takes the colours clockwise from the top left, so this pair of colours runs from top
    // to bottom.
    list.AddRectFilledMultiColor({0, 0}, Scaled({width, height}, ratio), IM_COL32(18, 22, 40, 255),
                                 IM_COL32(18, 22, 40, 255), IM_COL32(40, 18, 52, 255),
                                 IM_COL32(40, 18, 52, 255));
    ImFont* bold = fonts_.Pick(34 * u, true);
    ImFont* regular = fonts_.Pick(22 * u, false);
    // If either font is missing, both are replaced, so the text keeps one typeface.
    if (!bold || !regular) {
        bold = regular = ImGui::GetFont();
    }
    CentredText(list, bold, 26 * u, ratio, {width * 0.5f, l.closeCentre.y},
                IM_COL32(255, 255, 255, 230), FormatName(ad.format));
    // The stand-in advertisement itself.
    list.AddRectFilled(Scaled(l.cardMin, ratio), Scaled(l.cardMax, ratio),
                       IM_COL32(250, 190, 40, 255), 24 * u / ratio);
    ImVec2 centre{(l.cardMin.x + l.cardMax.x) * 0.5f, (l.cardMin.y + l.cardMax.y) * 0.5f};
    float cardH = l.cardMax.y - l.cardMin.y;
    CentredText(list, bold, 44 * u, ratio, {centre.x, centre.y - cardH * 0.18f},
                IM_COL32(30, 24, 20, 255), "City Drive");
    CentredText(list, regular, 22 * u, ratio, {centre.x, centre.y + cardH * 0.05f},
                IM_COL32(30, 24, 20, 255), "A stand-in advertisement of our own");
    if (ad.testMode) {
        CentredText(list, regular, 18 * u, ratio, {centre.x, centre.y + cardH * 0.2f},
                    IM_COL32(30, 24, 20, 200), "Test mode");
    }
    // The countdown: a bar that empties, and its words.
    float barW = (l.cardMax.x - l.cardMin.x) * 0.8f, barH = 10 * u;
    ImVec2 barMin{centre.x - barW * 0.5f, l.cardMax.y + 28 * u};
    // The share of the ad already run: 5 s left of 20 gives 0.75, so the bright part grows from
    // the left. A length of zero counts as finished and avoids a division by zero.
    float done = ad.length > 0 ? static_cast<float>(1 - ad.secondsLeft / ad.length) : 1.0f;
    list.AddRectFilled(Scaled(barMin, ratio), Scaled({barMin.x + barW, barMin.y + barH}, ratio),
                       IM_COL32(255, 255, 255, 60), barH / ratio);
    // The clamp keeps the bright part inside its track even if the time left is negative or
    // exceeds the length.
    list.AddRectFilled(
        Scaled(barMin, ratio),
        Scaled({barMin.x + barW * std::clamp(done, 0.0f, 1.0f), barMin.y + barH}, ratio),
        IM_COL32(255, 255, 255, 230), barH / ratio);
    CentredText(list, regular, 22 * u, ratio, {centre.x, barMin.y + barH + 24 * u},
                IM_COL32(255, 255, 255, 235), Countdown(ad));
    // The close button: a light disc with a dark cross.
    ImVec2 c = l.closeCentre;
    float r = l.closeRadius, arm = r * 0.42f;
    list.AddCircleFilled(Scaled(c, ratio), r / ratio, IM_COL32(245, 245, 250, 255), 32);
    list.AddLine(Scaled({c.x - arm, c.y - arm}, ratio), Scaled({c.x + arm, c.y + arm}, ratio),
                 IM_COL32(20, 22, 30, 255), 4 * u / ratio);
    list.AddLine(Scaled({c.x - arm, c.y + arm}, ratio), Scaled({c.x + arm, c.y - arm}, ratio),
                 IM_COL32(20, 22, 30, 255), 4 * u / ratio);
}

void AdScreen::PaintBanners(ImDrawList& list, float width, float height, float ratio) const {
    // The same unit as in LayoutFor(), so banners scale in step with the full-screen ad.
    float u = std::max(0.5f, std::min(width, height) / 720.0f);
    ImFont* font = fonts_.Pick(16 * u, true);
    if (!font) {
        font = ImGui::GetFont();
    }
    for (const LocalAdNetwork::BannerStrip& banner : LocalAdNetwork::shownBanners()) {
        // The banner's size in points, scaled like the rest of the screen, never wider than it.
        float w = std::min(width, banner.size.width * 1.5f * u);
        // With a unit of 1, a 320 by 50 banner becomes 480 by 75. Only the width is capped, so a
        // narrow window does not flatten the strip.
        float h = banner.size.height * 1.5f * u;
        // Any position other than Top puts the strip against the bottom edge.
        float top = banner.position == AdPosition::Top ? 0 : height - h;
        ImVec2 min{(width - w) * 0.5f, top}, max{(width + w) * 0.5f, top + h};
        list.AddRectFilled(Scaled(min, ratio), Scaled(max, ratio), IM_COL32(250, 190, 40, 245));
        list.AddRect(Scaled(min, ratio), Scaled(max, ratio), IM_COL32(30, 24, 20, 255));
        CentredText(list, font, 16 * u, ratio, {width * 0.5f, top + h * 0.5f},
                    IM_COL32(30, 24, 20, 255), "Advertisement - City Drive");
    }
}

} // namespace cd
