/*
 * Lights the dots one by one, half a second apart, from a coroutine begun in Start.
 */
#include "core/LoadingImage.h"

namespace cd {

void LoadingImage::Reflect(Reflector<LoadingImage>& r) {
    CD_FIELDS(r, Dots);
}

void LoadingImage::Start() {
    HideAll();
    StartCoroutine(StartDots());
}

void LoadingImage::HideAll() {
    for (auto& dot : Dots) {
        if (dot) {
            dot->SetActive(false);
        }
    }
}

Task<> LoadingImage::StartDots() {
    size_t i = 0;
    while (i < Dots.size()) {
        if (Dots[i]) {
            Dots[i]->SetActive(true);
        }
        co_await WaitForSeconds{0.5};
        // Three dots light at 0, 0.5 and 1 s; at 1.5 s all go dark and the first relights without
        // a pause.
        if (i + 1 == Dots.size()) {
            HideAll();
            i = 0;
        } else {
            ++i;
        }
    }
}

CD_REGISTER(LoadingImage)

} // namespace cd
