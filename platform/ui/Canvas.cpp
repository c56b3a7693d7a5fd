/*
 * Works out how many screen pixels one canvas unit takes, and where a canvas stands among its
 * ancestors. BaseScaleFactor() gives the layout's own scale, ScaleFactor() multiplies the player's
 * choice onto it, and CanvasSize() divides the screen by the result. Nothing is cached, so a
 * resized window or a changed preference shows at the next call.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/DisplayPrefs.h"
#include "platform/ui/Screen.h"

namespace cd {

CD_REGISTER(Canvas)

void Canvas::Reflect(Reflector<Canvas>& r) {
    CD_FIELDS(r, renderMode, sortOrder, uiScaleMode, scaleFactor, referenceResolution,
              matchWidthOrHeight);
}

float Canvas::ScaleFactor() const {
    float base = BaseScaleFactor();
    auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // At constant pixel size the window itself serves as the reference, so ScaleOnTop() finds room
    // for about 1 / kFitShare = 1.2 in both directions.
    Vector2 reference = uiScaleMode == ScaleMode::ScaleWithScreenSize ? referenceResolution
                                                                      : Vector2{w / base, h / base};
    return base * DisplayPrefs::ScaleOnTop(base, w, h, reference.x, reference.y);
}

float Canvas::BaseScaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0) {
        return scaleFactor > 0 ? scaleFactor : 1;
    }
    // Blending in log space makes a window twice as wide and half as high come out at scale 1
    // with an even match, where a linear blend would enlarge it.
    float logWidth = std::log2(Screen::width() / referenceResolution.x);
    float logHeight = std::log2(Screen::height() / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With an 800 x 600 reference, a 1600 x 600 window gives logs 1 and 0: match 0 scales by 2,
    // 0.5 by about 1.41 and 1 by 1.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vector2 Canvas::CanvasSize() const {
    float scale = ScaleFactor();
    return {Screen::width() / scale, Screen::height() / scale};
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<Canvas>()) {
            return false;
        }
    }
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) {
            // No early exit: each higher canvas replaces the one found before, so the topmost
            // wins.
            root = c;
        }
    }
    return root;
}

} // namespace cd
