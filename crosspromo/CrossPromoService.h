#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/QvApiClientBase.h"

namespace cd {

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
