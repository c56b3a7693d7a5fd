#pragma once

#include <imgui.h>

union SDL_Event;

namespace cd {

class FontLibrary;

// Our local ad network's advertisements as the window shows them: the full-screen one
// (interstitial, rewarded or video) over everything, with "Advertisement" at its top, its
// countdown and a close button; banners as strips at their edge. They are our own stand-ins,
// plainly marked as such.
//
// While a full-screen advertisement is up it takes every click, touch and key: the close
// button (or Esc, Enter, Space, a gamepad's A or B) closes it; a rewarded one pays only when
// its countdown has run out first, as the network decides.
class AdScreen {
public:
    // Where things go in a window of that size, in drawable pixels from the top-left corner.
    struct Layout {
        ImVec2 cardMin, cardMax;
        ImVec2 closeCentre;
        float closeRadius = 0;
        float unit = 1; // pixels per point of a 720-pixel-high window
    };
    static Layout LayoutFor(float width, float height);
    static bool HitsClose(const Layout& layout, float x, float y);

    explicit AdScreen(FontLibrary& fonts) : fonts_(fonts) {}
    // Draws what the network has on screen; `ratio` turns drawable pixels into ImGui's units.
    void Paint(ImDrawList& list, float width, float height, float ratio) const;
    // True when a full-screen advertisement is up and so the event was its (used or not).
    // Pointer positions are in drawable pixels, as `pixelX`/`pixelY` give them.
    static bool Handle(const SDL_Event& event, float width, float height, float pixelX,
                       float pixelY);
    static bool Showing();

private:
    void PaintFullScreen(ImDrawList& list, float width, float height, float ratio) const;
    void PaintBanners(ImDrawList& list, float width, float height, float ratio) const;

    FontLibrary& fonts_;
};

} // namespace cd
