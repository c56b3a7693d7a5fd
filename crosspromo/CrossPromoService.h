#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/QvApiClientBase.h"

namespace cd {

// One promotion, as the publisher's service lists it, with its pictures once downloaded.
struct CrossPromoItem {
    std::string qvAppid;
    std::string storeAppId;
    std::string placementType;
    std::string imageUrl;
    std::string imageEffectUrl;
    std::string imageOverlayUrl;
    std::string clickUrl;
    std::string creative;
    std::string campaign;
    bool adLabel = true;
    int instances = 1;
    int duration = 60;
    std::string adDevId;
    float cpm = 0;
    std::string medium = "cp";
    std::shared_ptr<Texture> imageTexture;
    std::shared_ptr<Texture> imageEffectTexture;
    std::shared_ptr<Texture> imageOverlayTexture;
};

// The promotion list of a session. `items` holds each entry once per weight after filtering,
// so entries may share an item.
struct CrossPromoSet {
    std::string appid;
    std::string refresh;
    std::string order;
    std::vector<std::shared_ptr<CrossPromoItem>> items;
};

bool FromJson(const Json& json, CrossPromoItem& out, std::string& error);
bool FromJson(const Json& json, CrossPromoSet& out, std::string& error);

// The client of the publisher's cross-promotion sub-service: fetches the list, drops this app
// and installed apps, picks a promotion at random by weight, downloads its pictures and keeps
// one promotion ready; reports impressions and clicks.
class CrossPromoService : public QvApiClientBase {
    CD_COMPONENT(CrossPromoService, QvApiClientBase)
public:
    std::shared_ptr<CrossPromoSet> _set;
    std::shared_ptr<CrossPromoItem> _cpCached = std::make_shared<CrossPromoItem>();
    bool _cached = false;
    bool _loading = false;
    std::shared_ptr<Texture> _textureWorker;
    std::shared_ptr<CrossPromoItem> _cpWorker;

    static void Reflect(Reflector<CrossPromoService>& r);
    void Start() override;

    void LoadPromos();
    bool IsLoading() const { return _loading; }
    bool IsPromoReady() const { return _cached; }
    bool IsSessionExpired() const { return false; }
    bool IsInstalled(const std::string& qvAppId, const std::string& storeAppId) const;
    // The ready promotion (and an impression for it), or null; either way the next one is
    // prepared.
    std::shared_ptr<CrossPromoItem> DisplayCachedPromo();
    void ClickPromo(const std::shared_ptr<CrossPromoItem>& item);
    static void AddCpParameters(const CrossPromoItem& item, QvParameters& parameters);
    // Removes installed items, then repeats each item once per extra weight.
    void FilterAndWeight(CrossPromoSet& set) const;

private:
    Task<> Prepare(int retry, bool isRetry);
    Task<> ResolveDynamic();
    Task<> DownloadPicture(std::string url);
    Task<> Click(std::shared_ptr<CrossPromoItem> item);
    void StartPreparation() { StartCoroutine(Prepare(3, false)); }
};

} // namespace cd
