#include "missions/ItemsScript.h"

#include <array>
#include <string_view>

#include "core/PlayerRecord.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"

namespace cd {
namespace {

struct Kind {
    std::string_view tag;
    std::string_view balance;
    int amount;
    std::shared_ptr<AudioClip> GameplayUIManager::*clip;
    Ref<GameObject> GameplayUIManager::*anim;
};

using U = GameplayUIManager;
const std::array<Kind, 5> kKinds = {{
    {"Cash", PlayerRecord::TotalCash, 100, &U::Cash, &U::CashCollectedAnim},
    {"Coin", PlayerRecord::TotalCoin, 5, &U::Coin, &U::CoinCollectedAnim},
    {"Cup", PlayerRecord::TotalCup, 1, &U::Cup, &U::CupCollectedAnim},
    {"Diamond", PlayerRecord::TotalDiamond, 1, &U::Diamond, &U::DiamondCollectedAnim},
    {"Gift", PlayerRecord::TotalGift, 1, &U::Gift, &U::GiftCollectedAnim},
}};

} // namespace

void ItemsScript::Reflect(Reflector<ItemsScript>&) {}

void ItemsScript::Start() {
    if (PlayerRecord::GetInt(name()) == 1) {
        gameObject()->SetActive(false);
    }
}

void ItemsScript::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    for (const Kind& kind : kKinds) {
        if (!CompareTag(kind.tag)) {
            continue;
        }
        if (hud && hud->ItemsFx && hud->*kind.clip) {
            hud->ItemsFx->PlayOneShot(hud->*kind.clip);
        }
        if (hud && hud->*kind.anim) {
            (hud->*kind.anim)->SetActive(true);
        }
        PlayerRecord::AddToBalance(kind.balance, kind.amount);
        gameObject()->SetActive(false);
        break;
    }
    PlayerRecord::SetInt(name(), 1);
    if (hud) {
        hud->UpdateUI();
    }
}

CD_REGISTER(ItemsScript)

} // namespace cd
