/*
 * Each operation switches the engine at once to a fixed quality preset, costly settings included;
 * the levels are 1, 2, 3 and 5.
 */
#include "core/Test.h"

#include "platform/render/QualitySettings.h"

namespace cd {

void Test::Reflect(Reflector<Test>& r) {
    CD_OPS(r, Low, Medium, High, Ultra);
}

void Test::Low() {
    QualitySettings::SetQualityLevel(1, true);
}
void Test::Medium() {
    QualitySettings::SetQualityLevel(2, true);
}
void Test::High() {
    QualitySettings::SetQualityLevel(3, true);
}
void Test::Ultra() {
    QualitySettings::SetQualityLevel(5, true);
}

CD_REGISTER(Test)

} // namespace cd
