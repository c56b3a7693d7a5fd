#pragma once

#include <memory>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Button.h"

namespace cd {

// The five-star rating of the rate-us prompt. Four or five stars lead to the store page; one to
// three stars are thanked and kept off the store.
class RateUsScript : public Component {
    CD_COMPONENT(RateUsScript, Component)
public:
    std::shared_ptr<Texture> Empty;
    std::shared_ptr<Texture> Filled;
    Ref<GameObject> Rate_UsPanel;
    Ref<GameObject> RatingSubmittedPanel;
    std::vector<Ref<Button>> Stars;
    // The index of the highest selected star, 0 to 4 (0 also when none is selected).
    int Count = 0;

    static void Reflect(Reflector<RateUsScript>& r);
    void Start() override;

    void SetAllStarsToEmpty();
    // Pressing star `index` (0 for one star) fills it and the stars before it.
    void StarFunction(int index);
    void SubmitButton();
    void ShowRatingSubmittedPanel();

private:
    Task<> RatingSubmittedPanelDelay();
    void ShowStar(size_t index, const std::shared_ptr<Texture>& sprite);

    Sequence thankYou_;
};

} // namespace cd
