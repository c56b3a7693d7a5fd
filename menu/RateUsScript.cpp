/*
 * Keeps the chosen star as an index in Count, paints the stars to match and lets the submit button
 * choose between the store page and a short thank-you. Count is the only link between choosing and
 * submitting, so clearing the stars also sets it back to 0.
 */
#include "menu/RateUsScript.h"

#include "ads/BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/ui/Image.h"

namespace cd {
namespace {

constexpr int kStarCount = 5;
// Count 3 is four stars: from there the player is asked for a store rating.
constexpr int kLowestStoreRating = 3;

} // namespace

void RateUsScript::Reflect(Reflector<RateUsScript>& r) {
    CD_FIELDS(r, Empty, Filled, Rate_UsPanel, RatingSubmittedPanel, Stars, Count);
    CD_OPS(r, SetAllStarsToEmpty, StarFunction, SubmitButton, ShowRatingSubmittedPanel);
}

void RateUsScript::Start() {
    SetAllStarsToEmpty();
}

// A missing entry, or a button whose graphic is not an Image, is passed over, so a list shorter
// than kStarCount does no harm.
void RateUsScript::ShowStar(size_t index, const std::shared_ptr<Texture>& sprite) {
    if (index >= Stars.size() || !Stars[index]) {
        return;
    }
    if (auto* image = dynamic_cast<Image*>(Stars[index]->graphic())) {
        image->sprite = sprite;
    }
}

void RateUsScript::SetAllStarsToEmpty() {
    Count = 0;
    for (size_t i = 0; i < Stars.size(); ++i) {
        ShowStar(i, Empty);
    }
}

// This only fills stars. Going down from index 4 to index 1 needs SetAllStarsToEmpty first, or
// stars 2 to 4 stay filled while Count is 1.
void RateUsScript::StarFunction(int index) {
    if (index < 0 || index >= kStarCount) {
        return;
    }
    Count = index;
    for (int i = 0; i <= index; ++i) {
        ShowStar(static_cast<size_t>(i), Filled);
    }
}

void RateUsScript::SubmitButton() {
    // Count 2 (three stars) is below 3 and is thanked; Count 3 goes on to the store. With no star
    // chosen Count is 0, which is thanked too.
    if (Count < kLowestStoreRating) {
        ShowRatingSubmittedPanel();
        return;
    }
    if (Rate_UsPanel) {
        Rate_UsPanel->SetActive(false);
    }
    std::string page = BuildSettings::StoreDetailsPage();
    if (!page.empty()) {
        Application::OpenURL(page);
    }
}

void RateUsScript::ShowRatingSubmittedPanel() {
    if (Rate_UsPanel) {
        Rate_UsPanel->SetActive(false);
    }
    // A second submission starts the thank-you over, so it always stays its full 2 s.
    StopCoroutine(thankYou_);
    // Submitted at 0 s and again at 1.5 s, the panel goes at 3.5 s instead of 2 s.
    thankYou_ = StartCoroutine(RatingSubmittedPanelDelay());
}

Task<> RateUsScript::RatingSubmittedPanelDelay() {
    if (RatingSubmittedPanel) {
        RatingSubmittedPanel->SetActive(true);
    }
    co_await WaitForSeconds{2};
    if (RatingSubmittedPanel) {
        RatingSubmittedPanel->SetActive(false);
    }
}

CD_REGISTER(RateUsScript)

} // namespace cd
