/*
 * Keeps a number within a range, mirrors it onto the anchors of the fill and the handle, and turns
 * presses, drags and moves into new values. Player input ends in set_value, which reports a
 * change, while SetValueWithoutNotify only stores and shows it. The anchors are updated when a
 * value is set or the slider is enabled, so assigning the range or direction alone does not move
 * them.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace cd {
namespace {

bool IsVertical(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom;
}
bool IsReversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

} // namespace

CD_REGISTER(Slider)

void Slider::Reflect(Reflector<Slider>& r) {
    CD_FIELDS(r, fillRect, handleRect, direction, minValue, maxValue, wholeNumbers);
    r.Field("value", &Slider::value_);
    CD_FIELDS(r, onValueChanged);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Scene data sets the raw field: bring it into range and show it.
    value_ = Clamped(value_);
    UpdateVisuals();
}

float Slider::Clamped(float value) const {
    // std::clamp needs its bounds in order, and minValue may be the larger one in a range that
    // runs downwards.
    float low = std::min(minValue, maxValue);
    float high = std::max(minValue, maxValue);
    float v = std::clamp(value, low, high);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::set_value(float value) {
    float before = value_;
    SetValueWithoutNotify(value);
    // Compares the stored values, not the argument: asking for 1.5 when the value already sits at
    // a maximum of 1 raises no event.
    if (value_ != before) {
        onValueChanged.Invoke();
    }
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamped(value);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero, so it counts as the start.
    if (maxValue == minValue) {
        return 0;
    }
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::set_normalizedValue(float fraction) {
    set_value(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    float along = IsReversed(direction) ? 1 - t : t;
    bool vertical = IsVertical(direction);
    // The fill reaches from the starting edge to the value and spans the whole cross axis. At a
    // fraction of 0.25, LeftToRight gives x anchors 0 to 0.25 and RightToLeft 0.75 to 1.
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin = IsReversed(direction) ? (vertical ? Vector2{0, along} : Vector2{along, 0})
                                                : Vector2{0, 0};
        fill->anchorMax = IsReversed(direction)
                              ? Vector2{1, 1}
                              : (vertical ? Vector2{1, along} : Vector2{along, 1});
    }
    // Both anchors share the position along the slider, so the handle is pinned there and
    // stretches only across.
    if (RectTransform* handle = handleRect.get()) {
        Vector2 anchor = vertical ? Vector2{0, along} : Vector2{along, 0};
        Vector2 anchorTop = vertical ? Vector2{1, along} : Vector2{along, 1};
        handle->anchorMin = anchor;
        handle->anchorMax = anchorTop;
    }
}

void Slider::SetFromPointer(Vector2 point) {
    Rect r = RectTransform::ScreenRectOf(*gameObject());
    float length = IsVertical(direction) ? r.height : r.width;
    if (length <= 0) {
        return;
    }
    // A point 50 pixels into a 200 pixel slider gives 0.25, or 0.75 when reversed. Drags past
    // either end stay at that end.
    float offset = IsVertical(direction) ? point.y - r.y : point.x - r.x;
    float fraction = std::clamp(offset / length, 0.0f, 1.0f);
    set_normalizedValue(IsReversed(direction) ? 1 - fraction : fraction);
}

void Slider::OnPointerDown(Vector2 point) {
    Selectable::OnPointerDown(point);
    if (IsInteractable()) {
        SetFromPointer(point);
    }
}

void Slider::OnDrag(Vector2 point) {
    if (IsInteractable() && IsPressed()) {
        SetFromPointer(point);
    }
}

bool Slider::OnMove(MoveDirection move) {
    bool vertical = IsVertical(direction);
    bool alongSlider = vertical ? (move == MoveDirection::Up || move == MoveDirection::Down)
                                : (move == MoveDirection::Left || move == MoveDirection::Right);
    if (!alongSlider || !IsInteractable()) {
        return false;
    }
    bool towardsEnd = move == MoveDirection::Right || move == MoveDirection::Up;
    float step = wholeNumbers ? 1 : (maxValue - minValue) * 0.1f;
    // The inequality flips the step for reversed sliders: Right lowers a RightToLeft value. The
    // move counts as used even when the value is already at its limit.
    set_value(value_ + ((towardsEnd != IsReversed(direction)) ? step : -step));
    return true;
}

} // namespace cd
