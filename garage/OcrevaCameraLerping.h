#pragma once

#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// The travelling camera: glides from wherever it is to one of its viewpoints, fast at first and
// slower as it nears it.
class OcrevaCameraLerping : public Component {
    CD_COMPONENT(OcrevaCameraLerping, Component)
public:
    static inline Ref<OcrevaCameraLerping> instance;

    std::vector<Ref<GameObject>> CameraPositions;
    float lerpTime = 5;
    float QuatLerpTime = 5;
    bool LerpRotation = true;
    bool _lerp = false;
    float currentLerpTime = 0;
    int CurrentIndex = 0;
    bool IsActive = false;
    float perc = 0;
    float QuatPerc = 0;
    bool ShouldStopLerp = false;
    bool ShouldStopQuatLerp = false;

    static void Reflect(Reflector<OcrevaCameraLerping>& r);
    void Start() override;
    void Update() override;

    void CameraLerp(int StateIndex);
    void CameraLerpNext();
    void CameraLerpPrev();
    bool StartLerp() const { return _lerp; }
    void set_StartLerp(bool value);
    float GetCurrentIndex() const { return static_cast<float>(CurrentIndex); }

    void Lerping(int index);

private:
    void Travel(int index);
    int ViewpointCount() const { return static_cast<int>(CameraPositions.size()); }
};

} // namespace cd
