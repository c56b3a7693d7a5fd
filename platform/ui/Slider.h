#pragma once

#include "platform/runtime/Binding.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace cd {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
CD_ENUM_NAMES(SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")

// A value between minValue and maxValue, shown by stretching fillRect and moving handleRect
// along the slider's direction. Setting the value clamps it (and rounds it with wholeNumbers)
// and calls onValueChanged when it changed. The player sets it by pressing or dragging along
// the slider, or by moving the selection along its direction.
class Slider : public Selectable {
    CD_COMPONENT(Slider, Selectable)
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event onValueChanged;

    static void Reflect(Reflector<Slider>& r);

    float value() const { return value_; }
    void set_value(float value);
    void SetValueWithoutNotify(float value);
    // The value as a fraction 0..1 of the range.
    float normalizedValue() const;
    void set_normalizedValue(float fraction);

    void OnPointerDown(Vector2 point) override;
    void OnDrag(Vector2 point) override;
    bool OnMove(MoveDirection move) override;

protected:
    void OnEnable() override;

private:
    float Clamped(float value) const;
    void UpdateVisuals();
    void SetFromPointer(Vector2 point);

    float value_ = 0;
};

} // namespace cd
