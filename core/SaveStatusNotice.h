#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A short line on screen while the player's progress is not reaching the disk (a full disk, a
// read-only data folder): the store keeps the run's changes waiting, or in memory only, and the
// player should know before trusting a long session to it. It lives from the splash on.
class SaveStatusNotice : public Component {
    CD_COMPONENT(SaveStatusNotice, Component)
public:
    Ref<GameObject> notice;

    static void Reflect(Reflector<SaveStatusNotice>& r);
    void Awake() override;
    void Update() override;

private:
    void Show();
};

} // namespace cd
