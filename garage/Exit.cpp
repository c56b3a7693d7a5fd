#include "garage/Exit.h"

#include "garage/BrushPaint.h"
#include "platform/app/Application.h"
#include "platform/runtime/Runtime.h"

namespace cd {

void Exit::Reflect(Reflector<Exit>& r) {
    r.Op("ExitGame", &Exit::ExitGame).Op("RetryGame", &Exit::RetryGame).Op("Garage", &Exit::Garage);
}

void Exit::ExitGame() {
    Application::Quit();
}

// The endless road; a build without it is refused by the loader with its message.
void Exit::RetryGame() {
    Runtime::Current().LoadScene("Game");
}

void Exit::Garage() {
    BrushPaint::paintedTexture = nullptr;
    Runtime::Current().LoadScene("scene");
}

CD_REGISTER(Exit)

} // namespace cd
