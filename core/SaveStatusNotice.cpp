#include "core/SaveStatusNotice.h"

#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"

namespace cd {

void SaveStatusNotice::Reflect(Reflector<SaveStatusNotice>& r) {
    CD_FIELDS(r, notice);
}

void SaveStatusNotice::Awake() {
    DontDestroyOnLoad(gameObject());
    Show();
}

// The store can fall behind or catch up at any moment (the disk fills, space is freed), so
// the status is read every frame; it is one atomic load.
void SaveStatusNotice::Update() {
    Show();
}

void SaveStatusNotice::Show() {
    if (!notice) {
        return;
    }
    bool saving = Prefs::Status() == StoreStatus::Saving;
    if (notice->activeSelf() == saving) {
        notice->SetActive(!saving);
    }
}

CD_REGISTER(SaveStatusNotice)

} // namespace cd
