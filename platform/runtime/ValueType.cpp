/*
 * Turns JSON and plain text into field values and reports input that does not fit. The JSON
 * converters report through LoadContext::Fail, while the text parsers return false and fill an
 * error string. IntOf, FloatOf and ReadFloats do the range checks for JSON; Trim, TextToInt and
 * TextToDouble do the groundwork for text. Struct values walk the member table of a StructInfo and
 * hand each member to its own codec, so nested values recurse through the same interface. The
 * helpers at the end find live objects and components for reference fields.
 */
#include "platform/runtime/ValueType.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/runtime/Json.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"

namespace cd::detail {
namespace {

// Held as a double so that FloatOf can compare before narrowing: 1e39 is finite as a double but
// lies beyond this limit.
constexpr double kFloatMax = std::numeric_limits<float>::max();

// An integer or a whole number that fits an int.
bool IntOf(const Json& j, int& out) {
    // Unsigned values go first because is_number_integer is true for them as well, and reading a
    // huge one as int64_t would wrap: 18446744073709551615 would become -1 and pass the range
    // check below.
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // The negated comparison also catches NaN, which never equals itself. So 3.0 gives 3,
        // while 3.5, 3e9 and infinity are refused before the cast, which is undefined for values
        // outside int.
        if (!(std::floor(d) == d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// A number that fits a float, without becoming infinite.
bool FloatOf(const Json& j, float& out) {
    if (!j.is_number()) {
        return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > kFloatMax) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Fills out[0] to out[count - 1], so the caller must own that many adjacent floats. The length has
// to match exactly, and the first bad element ends the read with a single message.
bool ReadFloats(const Json& j, float* out, int count, LoadContext& ctx, const char* what) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) {
        ctx.Fail(std::string("expected ") + what + " as an array of " + std::to_string(count) +
                 " numbers, got " + Describe(j));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!FloatOf(j[i], out[i])) {
            ctx.Fail(std::string("expected a finite number in ") + what + ", got " +
                     Describe(j[i]));
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) {
        t.remove_prefix(1);
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) {
        t.remove_suffix(1);
    }
    return t;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string Describe(const Json& j) {
    return JsonExcerpt(j, 40);
}

void JsonToBool(bool& dst, const Json& j, LoadContext& ctx) {
    if (j.is_boolean()) {
        dst = j.get<bool>();
    } else if (j.is_number_integer()) {
        // A non-zero integer counts as true; 1.0 is a JSON float and is refused.
        dst = j.get<int64_t>() != 0;
    } else {
        ctx.Fail("expected true or false, got " + Describe(j));
    }
}

void JsonToInt(int& dst, const Json& j, LoadContext& ctx) {
    if (!IntOf(j, dst)) {
        ctx.Fail("expected an integer, got " + Describe(j));
    }
}

void JsonToFloat(float& dst, const Json& j, LoadContext& ctx) {
    if (!FloatOf(j, dst)) {
        ctx.Fail("expected a number, got " + Describe(j));
    }
}

void JsonToDouble(double& dst, const Json& j, LoadContext& ctx) {
    if (j.is_number() && std::isfinite(j.get<double>())) {
        dst = j.get<double>();
    } else {
        ctx.Fail("expected a number, got " + Describe(j));
    }
}

void JsonToString(std::string& dst, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        dst = j.get<std::string>();
    } else {
        ctx.Fail("expected a string, got " + Describe(j));
    }
}

void JsonToVector3(Vector3& dst, const Json& j, LoadContext& ctx) {
    ReadFloats(j, &dst.x, 3, ctx, "a vector");
}

void JsonToVector2(Vector2& dst, const Json& j, LoadContext& ctx) {
    ReadFloats(j, &dst.x, 2, ctx, "a 2D vector");
}

void JsonToQuaternion(Quaternion& dst, const Json& j, LoadContext& ctx) {
    // The angles land in a temporary, so dst keeps its old rotation unless all three are read.
    Vector3 euler;
    if (ReadFloats(j, &euler.x, 3, ctx, "a rotation in degrees")) {
        dst = Quaternion::Euler(euler);
    }
}

void JsonToColor(Color& dst, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) {
            ctx.Fail("expected a colour as \"#RRGGBB\" or \"#RRGGBBAA\", got " + s);
            return;
        }
        // Alpha starts at 255 so that the six-digit form is opaque. For "#FF8000" pairs is 3; k =
        // 1 reads '8' and '0' at indices 3 and 4 and gives 8 * 16 + 0 = 128, ending as 255, 128,
        // 0, 255.
        int bytes[4] = {0, 0, 0, 255};
        const size_t pairs = (s.size() - 1) / 2;
        for (size_t k = 0; k < pairs; ++k) {
            const size_t i = 1 + 2 * k;
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (s[0] != '#' || hi < 0 || lo < 0) {
                ctx.Fail("not a colour: " + s);
                return;
            }
            bytes[k] = hi * 16 + lo;
        }
        dst = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
        return;
    }
    float c[4] = {1, 1, 1, 1};
    // Three numbers mean an opaque colour. Other input, even a value that is not an array, goes to
    // the four-number read below, which reports the mismatch.
    if (j.is_array() && j.size() == 3) {
        if (ReadFloats(j, c, 3, ctx, "a colour")) {
            dst = Color(c[0], c[1], c[2], 1);
        }
        return;
    }
    if (ReadFloats(j, c, 4, ctx, "a colour")) {
        dst = Color(c[0], c[1], c[2], c[3]);
    }
}

void JsonToEnum(int& dst, std::span<const char* const> names, const Json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        int v = -1;
        if (!IntOf(j, v) || v < 0 || v >= static_cast<int>(names.size())) {
            ctx.Fail("enum value out of range: " + Describe(j));
            return;
        }
        dst = v;
        return;
    }
    if (j.is_string()) {
        std::string error;
        // Strings share the text rules, so one holding an index, such as "1", is accepted as well
        // as a name.
        if (!TextToEnum(dst, names, j.get<std::string>(), error)) {
            ctx.Fail(error);
        }
        return;
    }
    ctx.Fail("expected an enumerator name, got " + Describe(j));
}

bool JsonIsNull(const Json& j) {
    return j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty());
}

bool JsonAsPath(const Json& j, std::string& path, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.Fail("expected a path or name as a string, got " + Describe(j));
        return false;
    }
    path = j.get<std::string>();
    return true;
}

size_t JsonArraySize(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Fail("expected a list, got " + Describe(j));
        // With 0 after a failure the caller's loop does nothing, so JsonAt is not reached for a
        // value that is not a list.
        return 0;
    }
    return j.size();
}

const Json& JsonAt(const Json& j, size_t i) {
    return j[i];
}

void JsonToOpArg(OpArg& dst, const Json& j, LoadContext& ctx) {
    int i = 0;
    float f = 0;
    // The stored type follows the JSON type: 3 becomes an int and 3.0 a float, although IntOf
    // would take both. An integer outside the int range is refused rather than rounded, because
    // the float branch excludes integers.
    if (j.is_boolean()) {
        dst = j.get<bool>();
    } else if (j.is_number_integer() && IntOf(j, i)) {
        dst = i;
    } else if (!j.is_number_integer() && FloatOf(j, f)) {
        dst = f;
    } else if (j.is_string()) {
        dst = j.get<std::string>();
    } else if (j.is_null()) {
        dst = std::monostate{};
    } else {
        ctx.Fail("expected an argument as true, false, a number or a string, got " + Describe(j));
    }
}

// Writes just the keys present in j, so missing fields keep what dst already held. An unknown key
// ends the read, with the keys visited before it already applied.
void StructFromJson(void* dst, const StructInfo& info, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("expected an object of fields, got " + Describe(j));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const MemberInfo* m = info.FindMember(it.key());
        // Entered before the null check so that the unknown-field message carries the key too.
        // LeaveField runs on both paths to keep the calls balanced.
        ctx.EnterField(it.key());
        if (!m) {
            ctx.Fail("unknown field");
        } else {
            m->type->FromJson(m->address(dst), it.value(), ctx);
        }
        ctx.LeaveField();
        if (!m) {
            return;
        }
    }
}

std::string StructToText(const void* src, const StructInfo& info) {
    std::string out = "{";
    for (const MemberInfo& m : info.members) {
        // Before the first member out holds just the brace, so size() > 1 tells whether a comma is
        // due: {a: 1, b: 2}.
        out += (out.size() > 1 ? ", " : "") + m.name + ": " +
               m.type->ToText(m.address(const_cast<void*>(src)));
    }
    return out + "}";
}

void StructCopy(void* dst, const void* src, const StructInfo& info, const CloneMap& remap) {
    for (const MemberInfo& m : info.members) {
        m.type->Copy(m.address(dst), m.address(const_cast<void*>(src)), remap);
    }
}

bool TextToBool(bool& dst, std::string_view t, std::string& error) {
    t = Trim(t);
    if (t == "true" || t == "1") {
        dst = true;
    } else if (t == "false" || t == "0") {
        dst = false;
    } else {
        error = "expected true or false, got \"" + std::string(t) + "\"";
        return false;
    }
    return true;
}

bool TextToInt(int& dst, std::string_view t, std::string& error) {
    t = Trim(t);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), dst);
    // The pointer test refuses leftovers, as in "12abc" or "3.0", and ec reports values beyond
    // int.
    if (ec != std::errc() || ptr != t.data() + t.size()) {
        error = "expected an integer, got \"" + std::string(t) + "\"";
        return false;
    }
    return true;
}

bool TextToDouble(double& dst, std::string_view t, std::string& error) {
    t = Trim(t);
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    std::string s(t);
    char* end = nullptr;
    dst = std::strtod(s.c_str(), &end);
    // Without the empty test an empty text would pass as 0, because strtod stops at the start,
    // which is also the end. An overflow such as 1e999 comes back infinite and is refused.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(dst)) {
        error = "expected a number, got \"" + s + "\"";
        return false;
    }
    return true;
}

bool TextToFloat(float& dst, std::string_view t, std::string& error) {
    double d = 0;
    if (!TextToDouble(d, t, error)) {
        return false;
    }
    dst = static_cast<float>(d);
    return true;
}

bool TextToFloats(float* dst, int count, std::string_view t, std::string& error) {
    int n = 0;
    t = Trim(t);
    // Stops after count numbers and leaves any surplus in t for the check below: "1 2 3" with
    // count 2 leaves "3" and fails, and "1" fails with n = 1.
    while (!t.empty() && n < count) {
        size_t space = t.find_first_of(" \t");
        std::string_view part = t.substr(0, space);
        if (!TextToFloat(dst[n++], part, error)) {
            return false;
        }
        t = space == std::string_view::npos ? std::string_view{} : Trim(t.substr(space));
    }
    if (n != count || !t.empty()) {
        error = "expected " + std::to_string(count) + " numbers";
        return false;
    }
    return true;
}

bool TextToEnum(int& dst, std::span<const char* const> names, std::string_view t,
                std::string& error) {
    t = Trim(t);
    for (size_t i = 0; i < names.size(); ++i) {
        // Names match exactly, case included, and are tried before indices, so a name made of
        // digits wins over the index.
        if (t == names[i]) {
            dst = static_cast<int>(i);
            return true;
        }
    }
    int v = 0;
    std::string ignored;
    if (TextToInt(v, t, ignored) && v >= 0 && v < static_cast<int>(names.size())) {
        dst = v;
        return true;
    }
    error = "unknown enumerator \"" + std::string(t) + "\" (one of:";
    for (const char* n : names) {
        error += std::string(" ") + n;
    }
    error += ")";
    return false;
}

std::string FloatText(double v) {
    char buf[64];
    // %g keeps six significant digits: 0.5 prints as 0.5 but 1234567 as 1.23457e+06, so the text
    // may not restore the exact value.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

GameObject* FindLiveObject(std::string_view path) {
    // Without a runtime the result is null, which callers treat like a path that matches nothing.
    return Runtime::Exists() ? Runtime::Current().FindByPath(path) : nullptr;
}

Component* FindComponentOn(GameObject* object, const TypeInfo& type) {
    return object ? object->GetComponent(type) : nullptr;
}

std::string PathOf(const GameObject* object) {
    // The word null is also what the reference parsers accept for clearing a field, so this output
    // can be read back.
    return object ? object->Path() : "null";
}

} // namespace cd::detail

namespace cd {
void ValueTraits<Ref<GameObject>>::Copy(Ref<GameObject>& dst, const Ref<GameObject>& src,
                                        const CloneMap& remap) {
    // The cast back relies on the map pairing a GameObject with another GameObject.
    GameObject* source = src.get();
    dst.Reset(source ? static_cast<GameObject*>(remap.Map(source)) : nullptr);
}
} // namespace cd
