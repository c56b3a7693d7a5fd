/*
 * Keeps one promotion with its pictures ready to show. A preparation run fetches the list if there
 * is none, and the arrival of the list starts another run; that run picks an item, resolves it if
 * it is dynamic, downloads its pictures and puts it in _cpCached. _loading keeps a second run out
 * while one is busy, and _cpWorker and _textureWorker hold the unfinished work between steps.
 * Showing a promotion reports an impression and starts the next run, while the old promotion stays
 * ready until a new one replaces it.
 */
#include "crosspromo/CrossPromoService.h"

#include <random>
#include <sstream>

#include "crosspromo/Quorvant.h"
#include "crosspromo/SelfCrossPromoUtils.h"
#include "platform/app/Application.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// Both bounds are inclusive, so `count` must be at least 1; Prepare leaves before this call when
// the list is empty.
int RandomIndex(size_t count) {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 1)(random);
}

// Stream formatting drops trailing zeros: 2 gives "2", where std::to_string would give "2.000000".
std::string Decimal(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

CD_REGISTER(CrossPromoService)

void CrossPromoService::Reflect(Reflector<CrossPromoService>& r) {
    CD_FIELDS(r, _cached, _loading);
    CD_OPS(r, LoadPromos);
}

void CrossPromoService::Start() {
    serviceId = "crosspromo";
    StartPreparation();
}

void CrossPromoService::LoadPromos() {
    _loading = true;
    StartCoroutine(SendApiRequest<CrossPromoSet>(
        "StartSession", {},
        [this](CrossPromoSet set) {
            auto loaded = std::make_shared<CrossPromoSet>(std::move(set));
            FilterAndWeight(*loaded);
            _set = loaded;
            // Cleared before the new run starts, or Prepare would take the service for busy and
            // return at once.
            _loading = false;
            StartPreparation();
        },
        [this](const QvApiRequestError& error) {
            _set = nullptr;
            _loading = false;
            Log::Info(error.message);
        }));
}

void CrossPromoService::FilterAndWeight(CrossPromoSet& set) const {
    auto& items = set.items;
    // Runs from the back, so an erase does not shift items still to be checked.
    for (size_t i = items.size(); i-- > 0;) {
        if (IsInstalled(items[i]->qvAppid, items[i]->storeAppId)) {
            items.erase(items.begin() + static_cast<long>(i));
        }
    }
    // The count is taken before copies are appended, so copies are not repeated themselves. An
    // item with 3 instances ends up with three entries and is picked three times as often as one
    // with 1; 0 also leaves one entry.
    size_t listed = items.size();
    for (size_t i = 0; i < listed; ++i) {
        for (int extra = 1; extra < items[i]->instances; ++extra) {
            items.push_back(items[i]);
        }
    }
}

// An item without a qvAppid never counts as installed, and this app itself always does. Otherwise
// the device is asked, provided there is a store id.
bool CrossPromoService::IsInstalled(const std::string& qvAppId,
                                    const std::string& storeAppId) const {
    if (qvAppId.empty()) {
        return false;
    }
    if (qvAppId == GetAppId()) {
        return true;
    }
    return !storeAppId.empty() && Application::IsPackageInstalled(storeAppId);
}

// `retry` counts the attempts left; only an unresolved dynamic item uses one up. Starting from 3,
// the attempts run with 3, 2 and 1, and 0 gives up and frees _loading. A retry passes isRetry
// because its own run still holds _loading.
Task<> CrossPromoService::Prepare(int retry, bool isRetry) {
    if (_loading && !isRetry) {
        co_return;
    }
    if (retry <= 0) {
        _loading = false;
        _cpWorker = nullptr;
        co_return;
    }
    if (!_set) {
        LoadPromos();
        co_return;
    }
    if (_set->items.empty()) {
        co_return;
    }
    _loading = true;
    auto set = _set;
    // A copy, so the textures and the cleared adDevId do not end up in the list's item.
    _cpWorker = std::make_shared<CrossPromoItem>(*set->items[RandomIndex(set->items.size())]);
    if (_cpWorker->placementType == "@dynamic") {
        _cpWorker->adDevId = "";
        co_await ResolveDynamic();
        if (_cpWorker->adDevId.empty()) {
            co_await WaitForSecondsRealtime{0.5};
            co_await Prepare(retry - 1, true);
            co_return;
        }
    }
    // One at a time: every download leaves its result in _textureWorker, which must be taken
    // before the next one clears it.
    co_await DownloadPicture(_cpWorker->imageUrl);
    _cpWorker->imageTexture = _textureWorker;
    co_await DownloadPicture(_cpWorker->imageEffectUrl);
    _cpWorker->imageEffectTexture = _textureWorker;
    co_await DownloadPicture(_cpWorker->imageOverlayUrl);
    _cpWorker->imageOverlayTexture = _textureWorker;
    // One picture is enough. With none, the promotion cached before stays in place.
    if (_cpWorker->imageTexture || _cpWorker->imageEffectTexture ||
        _cpWorker->imageOverlayTexture) {
        _cpCached = _cpWorker;
        _cached = true;
    }
    _loading = false;
    _cpWorker = nullptr;
}

// Success replaces _cpWorker with the item received. An error or an installed app leaves adDevId
// empty, which Prepare reads as a failed attempt.
Task<> CrossPromoService::ResolveDynamic() {
    co_await SendApiRequest<CrossPromoItem>(
        "DynamicAd", {},
        [this](CrossPromoItem item) {
            if (!IsInstalled(item.qvAppid, item.storeAppId)) {
                _cpWorker = std::make_shared<CrossPromoItem>(std::move(item));
            } else {
                _cpWorker->adDevId = "";
            }
        },
        [this](const QvApiRequestError&) { _cpWorker->adDevId = ""; });
}

Task<> CrossPromoService::DownloadPicture(std::string url) {
    // Cleared first, so an empty address gives no picture instead of the previous one.
    _textureWorker = nullptr;
    if (url.empty()) {
        co_return;
    }
    co_await SendImageRequest(
        url, [this](std::shared_ptr<Texture> texture) { _textureWorker = std::move(texture); },
        nullptr);
}

std::shared_ptr<CrossPromoItem> CrossPromoService::DisplayCachedPromo() {
    if (!_cached) {
        StartPreparation();
        return nullptr;
    }
    QvParameters parameters;
    AddCpParameters(*_cpCached, parameters);
    StartCoroutine(SendApiRequest("TrackImpression", std::move(parameters), nullptr, nullptr));
    // Taken before the next run starts, since that run replaces _cpCached.
    auto shown = _cpCached;
    StartPreparation();
    return shown;
}

void CrossPromoService::ClickPromo(const std::shared_ptr<CrossPromoItem>& item) {
    if (item && !item->clickUrl.empty()) {
        StartCoroutine(Click(item));
    }
}

// Holds the item by value, so it lives through the wait. The click report is started first and
// gets three frames before the address opens.
Task<> CrossPromoService::Click(std::shared_ptr<CrossPromoItem> item) {
    QvParameters parameters;
    AddCpParameters(*item, parameters);
    StartCoroutine(SendApiRequest("TrackClick", std::move(parameters), nullptr, nullptr));
    for (int i = 0; i < 3; ++i) {
        co_await NextFrame{};
    }
    SelfCrossPromoUtils::OpenAddress(item->clickUrl);
}

void CrossPromoService::AddCpParameters(const CrossPromoItem& item, QvParameters& parameters) {
    parameters.emplace_back("campaign", item.campaign);
    parameters.emplace_back("creative", item.creative);
    parameters.emplace_back("cpm", Decimal(item.cpm));
    parameters.emplace_back("medium", item.medium);
    parameters.emplace_back("ad-devid", item.adDevId);
    parameters.emplace_back("cp-appid", item.qvAppid);
    parameters.emplace_back("cp-store-appid", item.storeAppId);
}

} // namespace cd
