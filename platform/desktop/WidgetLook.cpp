/*
 * Picks the shape, corner radius, shadow and raised face of an image widget from its on-screen
 * rectangle and a few flags. The cases are tested in a fixed order and the first match wins, so
 * their order is part of the result. Limits given in canvas units are multiplied by the widget's
 * unit before they meet the rectangle, which is in pixels.
 */
#include "platform/desktop/WidgetLook.h"

#include <algorithm>

namespace cd {
namespace {

constexpr float kScreenCover = 0.97f; // of the screen's width and height
constexpr float kThinBar = 10;        // canvas units
constexpr float kDotSize = 48;        // canvas units
constexpr float kPanelRadius = 22;    // canvas units
constexpr float kButtonRadius = 18;   // canvas units

bool CoversScreen(const WidgetFacts& f) {
    return f.rect.width >= f.screenWidth * kScreenCover &&
           f.rect.height >= f.screenHeight * kScreenCover;
}

bool IsDot(const WidgetFacts& f) {
    float longSide = std::max(f.rect.width, f.rect.height);
    float shortSide = std::min(f.rect.width, f.rect.height);
    // A plain 40 by 36 pixel rectangle at unit 1 passes, while 40 by 30 fails because 30 is below
    // 40 * 0.8 = 32.
    return !f.hasSprite && longSide <= kDotSize * f.unit && shortSide >= longSide * 0.8f;
}

float ButtonRadius(const WidgetFacts& f) {
    // At unit 1 a button 40 pixels high gets radius 12; from a height of 60 the cap of 18 holds.
    return std::min(f.rect.height * 0.3f, kButtonRadius * f.unit);
}

} // namespace

WidgetLook WidgetLook::Choose(const WidgetFacts& f) {
    float shortSide = std::min(f.rect.width, f.rect.height);
    // Tested before the button cases, so a button as large as the screen stays flat and square
    // too.
    if (CoversScreen(f)) {
        return {};
    }
    if (f.insideSlider || shortSide <= kThinBar * f.unit) {
        return {WidgetShape::Pill, shortSide * 0.5f, WidgetShadow::None, false};
    }
    if (f.isButton) {
        return {WidgetShape::Rounded, ButtonRadius(f), WidgetShadow::Button, !f.hasSprite};
    }
    if (f.coversButton) {
        return {WidgetShape::Rounded, ButtonRadius(f), WidgetShadow::None, !f.hasSprite};
    }
    if (IsDot(f)) {
        return {WidgetShape::Circle, shortSide * 0.5f, WidgetShadow::None, false};
    }
    float radius = std::min(kPanelRadius * f.unit, shortSide * 0.25f);
    return {WidgetShape::Rounded, radius, f.hasChildren ? WidgetShadow::Panel : WidgetShadow::None,
            false};
}

} // namespace cd
