#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace cd {

std::vector<float> AnimationCurve::Sample(float time) const {
    if (keys.empty()) {
        return {};
    }
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    if (time >= keys.back().time) {
        return keys.back().value;
    }
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (time - a.time) / span : 1.0f;
    std::vector<float> out(a.value.size());
    for (size_t i = 0; i < out.size() && i < b.value.size(); ++i) {
        out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
    }
    return out;
}

namespace {

bool ReadCurve(const Json& j, AnimationCurve& curve, std::string& error) {
    if (!j.is_object() || !j.contains("property") || !j.contains("keys") || !j["keys"].is_array()) {
        error = "a curve is {\"path\", \"property\", \"keys\": [[time, values...], ...]}";
        return false;
    }
    curve.path = j.value("path", std::string());
    curve.property = j["property"].get<std::string>();
    for (const Json& key : j["keys"]) {
        if (!key.is_array() || key.size() < 2) {
            error = "a key is [time, value...] in curve " + curve.property;
            return false;
        }
        AnimationCurve::Key k;
        k.time = key[0].get<float>();
        for (size_t i = 1; i < key.size(); ++i) {
            k.value.push_back(key[i].is_boolean() ? (key[i].get<bool>() ? 1.0f : 0.0f)
                                                  : key[i].get<float>());
        }
        if (!curve.keys.empty() && k.time < curve.keys.back().time) {
            error = "keys out of time order in curve " + curve.property;
            return false;
        }
        curve.keys.push_back(std::move(k));
    }
    return true;
}

bool ReadEvent(const Json& j, AnimationEventKey& event, std::string& error) {
    std::string call = j.value("call", std::string());
    size_t dot = call.find('.');
    if (!j.contains("time") || dot == std::string::npos) {
        error = "an event is {\"time\": T, \"call\": \"Type.Operation\", \"arg\": V}";
        return false;
    }
    event.time = j["time"].get<float>();
    event.component = call.substr(0, dot);
    event.operation = call.substr(dot + 1);
    if (j.contains("arg")) {
        detail::JsonToOpArg(event.arg, j["arg"]);
    }
    return true;
}

} // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJsonText(const std::string& text,
                                                           std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    try {
        Json j = Json::parse(text);
        clip->length = j.value("length", 1.0f);
        clip->loop = j.value("loop", false);
        for (const Json& c : j.value("curves", Json::array())) {
            AnimationCurve curve;
            if (!ReadCurve(c, curve, error)) {
                return nullptr;
            }
            clip->curves.push_back(std::move(curve));
        }
        for (const Json& e : j.value("events", Json::array())) {
            AnimationEventKey event;
            if (!ReadEvent(e, event, error)) {
                return nullptr;
            }
            clip->events.push_back(std::move(event));
        }
    } catch (const Json::exception& e) {
        error = e.what();
        return nullptr;
    }
    if (!(clip->length > 0)) {
        error = "an animation's length must be positive";
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadAsset(const std::filesystem::path& root,
                                                        const std::string& name,
                                                        std::string& error) {
    std::filesystem::path file = root / kKind / (name + ".json");
    auto text = AssetDatabase::ReadText(file);
    if (!text) {
        error = "no animation file " + file.string();
        return nullptr;
    }
    auto clip = FromJsonText(*text, error);
    if (!clip) {
        error = file.string() + ": " + error;
    }
    return clip;
}

} // namespace cd
