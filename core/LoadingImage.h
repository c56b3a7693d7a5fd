#pragma once

#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// A row of dots on a loading screen that light one after another, in a loop.
class LoadingImage : public Component {
    CD_COMPONENT(LoadingImage, Component)
public:
    std::vector<Ref<GameObject>> Dots;

    static void Reflect(Reflector<LoadingImage>& r);
    void Start() override;

private:
    Task<> StartDots();
    void HideAll();
};

} // namespace cd
