/*
 * Registers two operations by name, one hiding the HUD's mission start panel and the other this
 * object.
 */
#include "gameplay/BlackoutCanvas.h"

#include "gameplay/GameplayUIManager.h"

namespace cd {

void BlackoutCanvas::Reflect(Reflector<BlackoutCanvas>& r) {
    r.Op("DisableMissionStartPanel", &BlackoutCanvas::DisableMissionStartPanel)
        .Op("DisableCanvas", &BlackoutCanvas::DisableCanvas);
}

void BlackoutCanvas::DisableMissionStartPanel() {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    // Does nothing when the HUD or its panel is absent.
    if (hud && hud->MissionStartPanel) {
        hud->MissionStartPanel->SetActive(false);
    }
}

void BlackoutCanvas::DisableCanvas() {
    gameObject()->SetActive(false);
}

CD_REGISTER(BlackoutCanvas)

} // namespace cd
