/*
 * Reads animation files into clips and samples their curves. LoadAsset finds and reads the file,
 * FromJsonText parses it, and ReadCurve and ReadEvent fill one entry each. Failures in the content
 * are gathered in a ClipContext, and the caller then gets null with the message in error instead
 * of a partly read clip.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>

#include "platform/runtime/Json.h"

namespace cd {

// Without keys the result is empty, which callers must expect. With keys [0, 1] and [0.5, 1.2],
// time 0.25 lies halfway, so f is 0.5 and the result 1.1.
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
    // Finds the first key strictly later than time. The two checks above ensure that it is neither
    // the first key nor past the end, so next - 1 is valid. Where two inner keys share a time, the
    // later one in the list starts the new segment, which makes a jump.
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

// An animation file holds no references: the first failure is its error.
class ClipContext final : public LoadContext {
public:
    explicit ClipContext(std::string& error) : error_(error) {}
    // Only the first message is kept, because later ones may merely follow from it. It is written
    // straight into the caller's string, which must outlive this context.
    void Fail(std::string message) override {
        if (!failed) {
            failed = true;
            error_ = std::move(message);
        }
    }
    void DeferReference(std::string, std::function<bool(GameObject*, std::string&)>) override {
        Fail("an animation file holds no object paths");
    }
    bool failed = false;

private:
    std::string& error_;
};

bool ReadCurve(const Json& j, AnimationCurve& curve, ClipContext& ctx) {
    const Json* property = JsonMember(j, "property");
    const Json* keys = JsonMember(j, "keys");
    if (!property || !keys || !keys->is_array()) {
        ctx.Fail("a curve is {\"path\", \"property\", \"keys\": [[time, values...], ...]}");
        return false;
    }
    if (const Json* path = JsonMember(j, "path")) {
        detail::JsonToString(curve.path, *path, ctx);
    }
    detail::JsonToString(curve.property, *property, ctx);
    for (const Json& key : *keys) {
        // The value readers report through ctx, so a bad number in one key is noticed here before
        // the next key is read.
        if (ctx.failed) {
            return false;
        }
        if (!key.is_array() || key.size() < 2) {
            ctx.Fail("a key is [time, value...] in curve " + curve.property);
            return false;
        }
        AnimationCurve::Key k;
        detail::JsonToFloat(k.time, key[0], ctx);
        for (size_t i = 1; i < key.size(); ++i) {
            float v = 0;
            // Lets an on/off curve be written with true and false. They become 1 and 0, and
            // Animator takes 0.5 and above as on.
            if (key[i].is_boolean()) {
                v = key[i].get<bool>() ? 1.0f : 0.0f;
            } else {
                detail::JsonToFloat(v, key[i], ctx);
            }
            k.value.push_back(v);
        }
        // Sample searches the keys by halving, which needs them sorted. Equal times are allowed.
        if (!curve.keys.empty() && k.time < curve.keys.back().time) {
            ctx.Fail("keys out of time order in curve " + curve.property);
            return false;
        }
        curve.keys.push_back(std::move(k));
    }
    return !ctx.failed;
}

bool ReadEvent(const Json& j, AnimationEventKey& event, ClipContext& ctx) {
    std::string call;
    const Json* callValue = JsonMember(j, "call");
    const Json* time = JsonMember(j, "time");
    if (callValue) {
        detail::JsonToString(call, *callValue, ctx);
    }
    // The first dot splits the call: "DamageUIAnimator.StopAnim" gives component
    // "DamageUIAnimator" and operation "StopAnim". A missing call leaves the text empty, so it
    // fails the same test.
    size_t dot = call.find('.');
    if (!time || dot == std::string::npos) {
        ctx.Fail("an event is {\"time\": T, \"call\": \"Type.Operation\", \"arg\": V}");
        return false;
    }
    detail::JsonToFloat(event.time, *time, ctx);
    event.component = call.substr(0, dot);
    event.operation = call.substr(dot + 1);
    if (const Json* arg = JsonMember(j, "arg")) {
        detail::JsonToOpArg(event.arg, *arg, ctx);
    }
    return !ctx.failed;
}

// A missing list counts as empty, while a value of another type marks ctx as failed. The empty
// array is static because a reference to it is returned.
const Json& ListOrEmpty(const Json& j, const char* key, ClipContext& ctx) {
    static const Json kEmpty = Json::array();
    const Json* list = JsonMember(j, key);
    if (!list) {
        return kEmpty;
    }
    if (!list->is_array()) {
        ctx.Fail(std::string("\"") + key + "\" is a list");
        return kEmpty;
    }
    return *list;
}

} // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJsonText(const std::string& text,
                                                           std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    Json j;
    if (!ParseJson(text, j, error)) {
        return nullptr;
    }
    ClipContext ctx(error);
    if (!j.is_object()) {
        ctx.Fail("an animation file is {\"length\", \"loop\", \"curves\", \"events\"}");
        return nullptr;
    }
    if (const Json* length = JsonMember(j, "length")) {
        detail::JsonToFloat(clip->length, *length, ctx);
    }
    if (const Json* loop = JsonMember(j, "loop")) {
        detail::JsonToBool(clip->loop, *loop, ctx);
    }
    for (const Json& c : ListOrEmpty(j, "curves", ctx)) {
        AnimationCurve curve;
        if (!ReadCurve(c, curve, ctx)) {
            return nullptr;
        }
        clip->curves.push_back(std::move(curve));
    }
    for (const Json& e : ListOrEmpty(j, "events", ctx)) {
        AnimationEventKey event;
        if (!ReadEvent(e, event, ctx)) {
            return nullptr;
        }
        clip->events.push_back(std::move(event));
    }
    // Catches a bad length or loop, and a "curves" or "events" that is no list: those loops then
    // ran zero times and returned nothing themselves.
    if (ctx.failed) {
        return nullptr;
    }
    // Written as a negation so that NaN is refused too. Animator subtracts the length until the
    // time fits inside a looping clip, which would never end with a length of 0.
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
        // FromJsonText knows nothing of the file, so its path is put in front of the message here.
        error = file.string() + ": " + error;
    }
    return clip;
}

} // namespace cd
