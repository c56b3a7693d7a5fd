#pragma once

#include <optional>
#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

class Collider;
class Component;
class GameplayHandler;
class GameplayUIManager;
class MissionsParent;

// What the two kinds of start point share: who may be offered a mission, and how the offer
// is announced and taken back.
struct MissionOffer {
    GameplayUIManager* hud;
    GameplayHandler* handler;
};

using MissionList = std::vector<Ref<GameObject>> MissionsParent::*;

// The HUD and controller to offer entry `index` of the mission list through, when `other` is
// the player, both exist and the list has that entry (a start point offering nothing would
// open a panel whose start does nothing). Plays the start point's sound when it succeeds.
std::optional<MissionOffer> OfferMission(Collider* other, MissionList list, int index,
                                         const char* listName, const Component& startPoint);

// The player drove out: the offer's panel goes away.
void WithdrawMission(Collider* other, Ref<GameObject> GameplayUIManager::*panel);

} // namespace cd
