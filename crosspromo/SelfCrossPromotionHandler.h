#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crosspromo/CrossPromoDescriptor.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace cd {

// The catalogue of the maker's other apps: a descriptor downloaded from `configFileUrl` and its
// icons are kept in the data folder, refreshed when the server publishes a newer version, and on
// every visit one app is picked at random, its icon shown and the button bound to its store page.
class SelfCrossPromotionHandler : public Component {
    CD_COMPONENT(SelfCrossPromotionHandler, Component)
public:
    static constexpr const char* KEY_VERSION = "Version";
    static constexpr const char* KEY_APPLIST = "AppsList";
    static constexpr const char* KEY_IOS = "-iOS";
    static constexpr const char* KEY_ANDROID = "-Android";
    using AppItem = cd::AppItem;
    using CrossPromoDescriptor = cd::CrossPromoDescriptor;
    static constexpr int kMaxApps = cd::CrossPromoDescriptor::kMaxApps;

    bool logOn = false;
    std::string configFileUrl;
    Ref<Image> PromoImage;
    Ref<Button> PlayBtn;
    Ref<Button> OkBtn;
    Ref<GameObject> PromoWindow;
    std::shared_ptr<CrossPromoDescriptor> _currentDesc;
    static inline bool _updatesChecked = false;
    int randomNumberofApps = 0;
    std::string id;

    static void Reflect(Reflector<SelfCrossPromotionHandler>& r);
    void Start() override;

    void checkForUpdates();
    void loadConfig();
    // Null, with the error line written, for text that is no valid descriptor.
    static std::shared_ptr<CrossPromoDescriptor> parseResponse(const std::string& json);
    static std::function<void()> getBtnAction(const std::string& id);

private:
    Task<> DownloadJsonDescriptor();
    Task<> updateMoreAppsPage(std::string responseJson);
    Task<> updateUI(bool forceReplace);
    Task<bool> downloadImage(int index);
    void Info(const std::string& line) const;
};

} // namespace cd
