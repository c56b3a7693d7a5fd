#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/TypeInfo.h"

namespace cd {

// One animated value: keys over time, interpolated linearly. The target is an object below the
// animator's (a '/'-separated path; empty for the animator's own object) and either a transform
// property ("localPosition", "localScale", "localEulerAngles"), "active", or a reflected field
// of one of its components ("Image.color", "CanvasGroup.alpha").
struct AnimationCurve {
    struct Key {
        float time = 0;
        std::vector<float> value;
    };
    std::string path;
    std::string property;
    std::vector<Key> keys;

    // The value at `time`, held at the ends.
    std::vector<float> Sample(float time) const;
};

// An operation called on the animator's object when the clip passes `time`.
struct AnimationEventKey {
    float time = 0;
    std::string component;
    std::string operation;
    OpArg arg;
};

// assets/animations/<name>.json:
//   {"length": 1, "loop": false,
//    "curves": [{"path": "Icon", "property": "localScale", "keys": [[0, 1,1,1],
//    [0.5, 1.2,1.2,1]]}], "events": [{"time": 1, "call": "DamageUIAnimator.StopAnim"}]}
class AnimationClip : public Asset {
public:
    static constexpr const char* kKind = "animations";
    static std::shared_ptr<AnimationClip> LoadAsset(const std::filesystem::path& root,
                                                    const std::string& name, std::string& error);
    static std::shared_ptr<AnimationClip> FromJsonText(const std::string& text, std::string& error);

    float length = 1;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEventKey> events;
};

} // namespace cd
