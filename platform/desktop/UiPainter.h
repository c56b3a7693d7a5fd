#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/desktop/WidgetLook.h"
#include "platform/runtime/Math.h"
#include "platform/ui/Rect.h"

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace cd {

class FontLibrary;
class Graphic;
class Image;
class RawImage;
class Selectable;
class Text;
class TextureCache;
struct WidgetEntry;

// How a settings choice is drawn, chosen or not; the same for every settings row.
struct ChoiceLook {
    Color fill;
    Color text;
    bool marked = false; // a rim and a check mark

    static ChoiceLook For(bool chosen, bool colorBlindSafe);
};

// Draws the scene's widget model with ImGui draw lists, every frame, in the widget tree's
// order: root canvases by sort order, later siblings over earlier ones. It only reads the
// model; what the player sees follows each widget's rectangle, displayed colour (tint, button
// state, group opacity), text, picture and fill.
class UiPainter {
public:
    UiPainter(FontLibrary& fonts, TextureCache& textures) : fonts_(fonts), textures_(textures) {}

    void Paint(ImDrawList& list, int screenWidth, int screenHeight);

private:
    // Where a widget sits relative to the button that holds it: labels and faces inside a
    // button rise above its lip and sink with it while it is pressed.
    struct ButtonPose {
        const Selectable* button = nullptr;
        Rect rect;      // the button's own rectangle
        float lip = 0;  // pixels
        float sink = 0; // pixels, while pressed
    };

    void PaintImage(const Image& image, const WidgetEntry& entry);
    void PaintRawImage(const RawImage& image);
    void PaintText(const Text& text, const WidgetEntry& entry);
    void PaintFocus();
    void GatherChoices(const std::vector<WidgetEntry>& entries);
    // Whether the choice the graphic belongs to is chosen; null outside a settings choice.
    const bool* ChoiceOf(const Graphic& graphic) const;
    static const Selectable* ButtonOf(const Graphic& graphic);
    void DrawChoiceFace(const Rect& rect, bool chosen, const ButtonPose& pose, float unit,
                        float alpha);
    void DrawTurned(unsigned texture, const Rect& rect, float degrees, const ImVec2& uvMin,
                    const ImVec2& uvMax, unsigned color);

    void DrawShadow(const ImVec2& min, const ImVec2& max, float radius, float spread, float offsetY,
                    float alpha);
    void DrawRaisedFace(const Rect& rect, const Color& color, float radius, const ButtonPose& pose,
                        bool castShadow);
    // A rounded rectangle whose top is lighter by `sheen` (0 for a flat colour).
    void FillGradient(const Rect& rect, const Color& color, float radius, float sheen);
    void DrawSprite(const Image& image, const Rect& rect, const Color& color, float radius);
    void DrawRadialFill(const Image& image, const Rect& rect, const Color& color);
    void DrawTextLines(ImFont* font, float size, const Rect& rect, const Text& text,
                       unsigned color);

    WidgetFacts FactsOf(const Image& image, const WidgetEntry& entry) const;
    ButtonPose PoseOf(const Graphic& graphic, float unit) const;
    ImVec2 TopLeft(const Rect& rect) const;
    ImVec2 BottomRight(const Rect& rect) const;

    FontLibrary& fonts_;
    TextureCache& textures_;
    ImDrawList* list_ = nullptr;
    float screenWidth_ = 0;
    float screenHeight_ = 0;
    // The settings choices on screen this frame: each choice's button, and whether chosen.
    std::unordered_map<const Selectable*, bool> choices_;
};

} // namespace cd
