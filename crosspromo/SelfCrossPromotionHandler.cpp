/*
 * Shows the catalogue in one of two orders. With a readable cache, Start shows the cached list
 * through updateUI, which then asks the server if _updatesChecked is still false; without one, the
 * download comes first. DownloadJsonDescriptor passes its text to updateMoreAppsPage, which keeps
 * a list only if there was none or its version is higher, saves it and calls updateUI again.
 * _currentDesc holds the list in use, while the static _updatesChecked is shared by all instances.
 */
#include "crosspromo/SelfCrossPromotionHandler.h"

#include <random>

#include "crosspromo/SelfCrossPromoUtils.h"
#include "platform/app/Application.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/web/Files.h"
#include "platform/web/Picture.h"
#include "platform/web/WebRequest.h"

namespace cd {
namespace {

StaticReset resetUpdatesChecked([] { SelfCrossPromotionHandler::_updatesChecked = false; });

// Every platform but iOS reads the Android list: the key becomes AppsList-iOS on an iPhone and
// AppsList-Android anywhere else, desktop included.
const char* PlatformSuffix() {
    return Application::platform() == RuntimePlatform::IPhonePlayer
               ? SelfCrossPromotionHandler::KEY_IOS
               : SelfCrossPromotionHandler::KEY_ANDROID;
}

// The cached icon, decoded on the picture thread; null when it is missing or no picture.
Task<std::shared_ptr<Texture>> LoadIcon(int index) {
    auto bytes = Files::ReadAllBytes(SelfCrossPromoUtils::GetImagePath(index),
                                     SelfCrossPromoUtils::kMaxIconBytes);
    if (!bytes) {
        co_return nullptr;
    }
    struct Result {
        bool done = false;
        std::shared_ptr<Texture> texture;
    };
    // Shared by the callback and the wait, so the callback still writes into live memory if this
    // coroutine is gone by then.
    auto result = std::make_shared<Result>();
    Picture::DecodeInBackground(std::move(*bytes),
                                [result](std::shared_ptr<Texture> texture, const std::string&) {
                                    result->texture = std::move(texture);
                                    result->done = true;
                                });
    WaitUntil until1{[result] {
        Picture::CollectDecoded();
        return result->done;
    }};
    co_await until1;
    co_return SelfCrossPromoUtils::SpriteFromTex2d(result->texture);
}

// Both bounds are inclusive, so a count of 3 gives 0, 1 or 2. The count must be at least 1;
// updateUI calls this only for a list that is not empty.
int RandomBelow(int count) {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, count - 1)(random);
}

} // namespace

CD_REGISTER(SelfCrossPromotionHandler)

void SelfCrossPromotionHandler::Reflect(Reflector<SelfCrossPromotionHandler>& r) {
    CD_FIELDS(r, logOn, configFileUrl, PromoImage, PlayBtn, OkBtn, PromoWindow, randomNumberofApps,
              id);
    CD_OPS(r, checkForUpdates);
}

void SelfCrossPromotionHandler::Info(const std::string& line) const {
    if (logOn) {
        Log::Info(line);
    }
}

void SelfCrossPromotionHandler::Start() {
    if (SelfCrossPromoUtils::ConfigFileExists()) {
        loadConfig();
    }
    // A cache that cannot be read counts as none: the download replaces it.
    if (_currentDesc) {
        StartCoroutine(updateUI(false));
    } else {
        checkForUpdates();
    }
    Info("SelfCrossPromo: data path: " + SelfCrossPromoUtils::GetSettingsFilePath());
}

void SelfCrossPromotionHandler::checkForUpdates() {
    // Set when the request starts, not when it succeeds: while the flag stands, updateUI does not
    // repeat a failed download.
    _updatesChecked = true;
    StartCoroutine(DownloadJsonDescriptor());
}

// A file over the 1 MiB cap, an unreadable one and one that does not parse all leave _currentDesc
// null, which Start takes as no cache.
void SelfCrossPromotionHandler::loadConfig() {
    std::string error;
    auto text = Files::ReadAllText(SelfCrossPromoUtils::GetSettingsFilePath(),
                                   SelfCrossPromoUtils::kMaxDescriptorBytes, &error);
    if (!text) {
        Log::Error("SelfCrossPromo: " + error);
        _currentDesc = nullptr;
        return;
    }
    _currentDesc = parseResponse(*text);
}

std::shared_ptr<SelfCrossPromotionHandler::CrossPromoDescriptor>
SelfCrossPromotionHandler::parseResponse(const std::string& json) {
    auto desc = ReadCrossPromoDescriptor(json, std::string(KEY_APPLIST) + PlatformSuffix());
    if (!desc) {
        Log::Error("SelfCrossPromo: Json parse error");
    }
    return desc;
}

Task<> SelfCrossPromotionHandler::DownloadJsonDescriptor() {
    auto request = WebRequest::Get(configFileUrl);
    request->Send();
    WaitUntil until2{[request] { return request->isDone(); }};
    co_await until2;
    if (!request->succeeded()) {
        Log::Error("SelfCrossPromo: WWW error: " + request->error());
        co_return;
    }
    Info("SelfCrossPromo: Descriptor downloaded");
    co_await updateMoreAppsPage(request->text());
}

Task<> SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson) {
    auto downloaded = parseResponse(responseJson);
    if (!downloaded) {
        Log::Error("SelfCrossPromo: Error parsing downloaded descriptor file");
        co_return;
    }
    bool forceReplace = false;
    if (_currentDesc) {
        // An equal version counts as old: with version 7 cached, a downloaded 7 or 6 stops here
        // and the files stay as they are.
        if (downloaded->Version <= _currentDesc->Version) {
            Info("SelfCrossPromo: Downloaded version is not new.");
            co_return;
        }
        // Going from 5 apps to 3 deletes icons 3 and 4. Icons 0 to 2 are fetched again by
        // updateUI, because a file name holds only the index and the app at that index may have
        // changed.
        for (int i = downloaded->AppsCount; i < _currentDesc->AppsCount; ++i) {
            Files::Delete(SelfCrossPromoUtils::GetImagePath(i));
        }
        forceReplace = true;
    } else {
        Info("SelfCrossPromo: First time file load");
    }
    std::string error;
    // The text is saved before _currentDesc changes, so a failed write leaves the earlier list in
    // use.
    if (!Files::WriteAllText(SelfCrossPromoUtils::GetSettingsFilePath(), responseJson, &error)) {
        Log::Error("SelfCrossPromo: " + error);
        co_return;
    }
    _currentDesc = downloaded;
    co_await updateUI(forceReplace);
}

Task<> SelfCrossPromotionHandler::updateUI(bool forceReplace) {
    if (!_currentDesc) {
        Log::Error("SelfCrossPromo: desciptor is NULL");
        co_return;
    }
    // Holds one list through the awaits below, even if a download replaces _currentDesc meanwhile.
    auto desc = _currentDesc;
    for (int i = 0; i < desc->AppsCount; ++i) {
        // Without forceReplace only missing icons are fetched, so one that failed earlier is tried
        // again on a later call. A failure does not stop the loop.
        if (forceReplace || !Files::Exists(SelfCrossPromoUtils::GetImagePath(i))) {
            if (!co_await downloadImage(i)) {
                Log::Error("SelfCrossPromo: Failded to load image");
            }
        }
    }
    if (desc->Items.empty()) {
        // Nothing to promote: no image and no button action, but a newer list may come.
        if (PromoImage) {
            PromoImage->gameObject()->SetActive(false);
        }
    } else {
        randomNumberofApps = RandomBelow(static_cast<int>(desc->Items.size()));
        id = desc->Items[static_cast<size_t>(randomNumberofApps)].Id();
        std::shared_ptr<Texture> sprite;
        // The running app does not show its own icon: if the draw lands on it, sprite stays null
        // and the image is hidden below.
        if (id != Application::identifier()) {
            sprite = co_await LoadIcon(randomNumberofApps);
        }
        if (PromoImage) {
            PromoImage->sprite = sprite;
            PromoImage->gameObject()->SetActive(sprite != nullptr);
        }
        if (PlayBtn) {
            // A refresh replaces the earlier choice: one press opens one page.
            PlayBtn->onClick.RemoveAllListeners();
            PlayBtn->onClick.AddListener(getBtnAction(id));
        }
    }
    // After a first download the flag is already set, and after a replacement forceReplace is
    // true, so a check follows only a list that came from the cache.
    if (!forceReplace && !_updatesChecked) {
        checkForUpdates();
    }
}

Task<bool> SelfCrossPromotionHandler::downloadImage(int index) {
    auto desc = _currentDesc;
    const AppItem& item = desc->Items[static_cast<size_t>(index)];
    // Fetched as a picture: bytes that do not decode never replace a cached icon.
    auto request = WebRequest::GetPicture(item.IconUrl());
    request->Send();
    WaitUntil until3{[request] { return request->isDone(); }};
    co_await until3;
    if (!request->succeeded()) {
        Log::Error("SelfCrossPromo: WWW error: " + request->error());
        co_return false;
    }
    std::string error;
    if (!Files::WriteAllBytes(SelfCrossPromoUtils::GetImagePath(index), request->bytes(), &error)) {
        Log::Error("SelfCrossPromo: " + error);
        co_return false;
    }
    co_return true;
}

std::function<void()> SelfCrossPromotionHandler::getBtnAction(const std::string& id) {
    // The id is captured by value, so the button keeps its app even if the component's own id
    // changes before the press.
    return [id] { SelfCrossPromoUtils::OpenAddress(SelfCrossPromoUtils::StorePageOf(id)); };
}

} // namespace cd
