/*
 * Pays out a pickup once and remembers it under the object's name. On contact the item's tag
 * selects a row of kKinds, which supplies the sound, the animation, the balance and the amount;
 * the item then leaves its effects behind and switches off. Start reads the same stored mark to
 * hide an item taken earlier.
 */
#include "missions/ItemsScript.h"

#include <array>
#include <string_view>
#include <vector>

#include "core/PlayerRecord.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

namespace cd {
namespace {

// `clip` and `anim` are pointers to members: they name a field of the HUD, which is looked up on
// the live instance at pickup time, so the table can be built before any HUD exists.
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

// The item's switched-off effects (children with a ParticleSystem) stay behind where it was
// taken, beside it under its parent, and show: their burst plays while the item is gone.
void LeaveEffectsBehind(Transform& item) {
    // Gathered first, because SetParent below changes the list of children that the first loop
    // walks.
    std::vector<Transform*> effects;
    for (Transform* child : item.children()) {
        GameObject* object = child->gameObject();
        if (!object->activeSelf() && object->GetComponent<ParticleSystem>()) {
            effects.push_back(child);
        }
    }
    for (Transform* effect : effects) {
        effect->SetParent(item.parent(), true);
        effect->gameObject()->SetActive(true);
    }
}

} // namespace

void ItemsScript::Reflect(Reflector<ItemsScript>&) {}

void ItemsScript::Start() {
    // The name is the whole key, so two items with the same name share one mark.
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
        // Paid whether or not there is a HUD; only the sound, the animation and the refresh depend
        // on it.
        PlayerRecord::AddToBalance(kind.balance, kind.amount);
        // Must come before the item is switched off, since children of an inactive object do not
        // show.
        LeaveEffectsBehind(transform());
        gameObject()->SetActive(false);
        break;
    }
    PlayerRecord::SetInt(name(), 1);
    if (hud) {
        // Called after the balance has changed, so the refresh can pick up the new amount.
        hud->UpdateUI();
    }
}

CD_REGISTER(ItemsScript)

} // namespace cd
