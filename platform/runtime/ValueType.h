/*
 * Reads, prints, parses and copies the value of a reflected field through untyped pointers.
 * Callers hold a ValueType; TypedValueType<T> casts the pointers back and forwards to the static
 * functions of ValueTraits<T>, chosen at compile time. Lists and structs recurse into the codecs
 * of their elements and members. References load in two steps: FromJson clears the field and hands
 * a callback to LoadContext::DeferReference, which fills the field later. During cloning a
 * CloneMap is passed down through the Copy calls, so that references inside the copied hierarchy
 * end up at the copies.
 */
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/TypeInfo.h"

namespace cd {

class GameObject;
class Component;
class Object;
using Json = nlohmann::json;

// What a field's value needs of the scene being built: failing with a message, and resolving
// object paths once every object of the file exists.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // FromJson has no result, so this call is how a refused value becomes known. The codecs do not
    // count on it to throw: after it they return or go on by themselves.
    virtual void Fail(std::string message) = 0;
    // `assign` receives the object at `path` (null when there is none) and may reject it.
    virtual void DeferReference(std::string path,
                                std::function<bool(GameObject*, std::string& error)> assign) = 0;
    // A value made of named parts (a struct's members) says which part it reads, for
    // messages ("Type.settings.LowText").
    virtual void EnterField(std::string_view /*name*/) {}
    // Pairs with EnterField, innermost first; StructFromJson nests the pairs when a struct holds a
    // struct. The empty defaults suit a context that has no use for field names.
    virtual void LeaveField() {}
};

// Source-to-copy map of one Instantiate: references into the copied hierarchy are remapped.
struct CloneMap {
    // Keyed by the original, with its copy as the value. An entry must be present before a Copy
    // that refers to that object runs, or the reference falls back to the original.
    std::unordered_map<const Object*, Object*> map;
    // An object outside the copied hierarchy has no entry and is returned as it is, so the copy
    // goes on sharing it. If a copied object refers to its own child and to an outside object, its
    // copy refers to the child's copy and to that same outside object.
    Object* Map(Object* source) const {
        auto it = map.find(source);
        return it == map.end() ? source : it->second;
    }
};

// The type-erased codec of a reflected field's value.
class ValueType {
public:
    virtual ~ValueType() = default;
    // Not an identity: all enums answer "enum" and all reflected structs "struct", so two
    // different types can share a name.
    virtual std::string Name() const = 0;
    // dst must point to a live value of exactly the codec's type, since TypedValueType casts it
    // without a check. A reference field can still be null on return, until its deferred callback
    // has run.
    virtual void FromJson(void* dst, const Json& j, LoadContext& ctx) const = 0;
    virtual std::string ToText(const void* src) const = 0;
    // Reports through the result and error instead of a LoadContext. Lists and structs refuse any
    // text; their parts are reached with At or Struct() and set through their own codecs.
    virtual bool FromText(void* dst, std::string_view text, std::string& error) const = 0;
    virtual void Copy(void* dst, const void* src, const CloneMap& remap) const = 0;

    // Together with Size and At this lets a caller walk a list without knowing its type. The
    // defaults describe a value without elements.
    virtual const ValueType* ElementType() const { return nullptr; }
    virtual size_t Size(const void* /*src*/) const { return 0; }
    // The address is good until the list changes size, for example through FromJson or Copy on
    // that list.
    virtual void* At(void* /*src*/, size_t /*i*/) const { return nullptr; }

    // Speaks for the value itself: a list of references answers false, while its ElementType
    // answers true.
    virtual bool IsReference() const { return false; }
    // Whether the value is unset: a null reference or asset, an empty list or string.
    virtual bool IsEmpty(const void* /*src*/) const { return false; }
    // The members of a reflected struct (null for other values).
    virtual const StructInfo* Struct() const { return nullptr; }
    // The live component a reference field points at (null for object references).
    virtual Component* ReferencedComponent(const void* /*src*/) const { return nullptr; }
    // Null for component references, which answer through ReferencedComponent, so a caller that
    // handles both kinds has to ask both.
    virtual GameObject* ReferencedObject(const void* /*src*/) const { return nullptr; }
};

// Enumerator names of an enum, in value order from 0: give a type its names with
//   CD_ENUM_NAMES(ControlMode, "Buttons", "Wheel", "Tilt")
#define CD_ENUM_NAMES(E, ...)                                                                      \
    inline std::span<const char* const> EnumNamesOf(E) {                                           \
        static const char* const names[] = {__VA_ARGS__};                                          \
        return names;                                                                              \
    }

namespace detail {
// Shared helpers, implemented in ValueType.cpp so the JSON library stays out of headers.
void JsonToBool(bool& dst, const Json& j, LoadContext& ctx);
void JsonToInt(int& dst, const Json& j, LoadContext& ctx);
void JsonToFloat(float& dst, const Json& j, LoadContext& ctx);
void JsonToDouble(double& dst, const Json& j, LoadContext& ctx);
void JsonToString(std::string& dst, const Json& j, LoadContext& ctx);
void JsonToVector3(Vector3& dst, const Json& j, LoadContext& ctx);
void JsonToVector2(Vector2& dst, const Json& j, LoadContext& ctx);
void JsonToQuaternion(Quaternion& dst, const Json& j, LoadContext& ctx);
void JsonToColor(Color& dst, const Json& j, LoadContext& ctx);
void JsonToEnum(int& dst, std::span<const char* const> names, const Json& j, LoadContext& ctx);
bool JsonIsNull(const Json& j);
bool JsonAsPath(const Json& j, std::string& path, LoadContext& ctx);
size_t JsonArraySize(const Json& j, LoadContext& ctx);
const Json& JsonAt(const Json& j, size_t i);
// A bool, number or string; anything else (a list, an object) fails.
void JsonToOpArg(OpArg& dst, const Json& j, LoadContext& ctx);
// The text of a short value for messages, however large or deep the value is.
std::string Describe(const Json& j);

// The parsers in this group ignore spaces and tabs around the value. They may be given a view into
// a longer text, as TextToFloats does for its parts.
bool TextToBool(bool& dst, std::string_view t, std::string& error);
bool TextToInt(int& dst, std::string_view t, std::string& error);
bool TextToFloat(float& dst, std::string_view t, std::string& error);
bool TextToDouble(double& dst, std::string_view t, std::string& error);
// Values are separated by spaces or tabs, and their number must equal count. dst needs room for
// count floats.
bool TextToFloats(float* dst, int count, std::string_view t, std::string& error);
bool TextToEnum(int& dst, std::span<const char* const> names, std::string_view t,
                std::string& error);
std::string FloatText(double v);

GameObject* FindLiveObject(std::string_view path);
Component* FindComponentOn(GameObject* object, const TypeInfo& type);
std::string PathOf(const GameObject* object);
} // namespace detail

// The primary template stays undefined, so a field of an unsupported type fails to compile. A
// specialisation must supply kReference, Name, FromJson, ToText, FromText and Copy; Element,
// IsEmpty, Component and Object are optional and detected by TypedValueType. Enable lets one
// specialisation serve a whole family, such as the enums.
template <class T, class Enable = void> struct ValueTraits;

// Holds no state, so one instance can serve all fields of type T. Optional traits are probed with
// requires, and where one is missing just the default answer is compiled.
template <class T> class TypedValueType final : public ValueType {
    using Traits = ValueTraits<T>;

public:
    std::string Name() const override { return Traits::Name(); }
    void FromJson(void* dst, const Json& j, LoadContext& ctx) const override {
        Traits::FromJson(*static_cast<T*>(dst), j, ctx);
    }
    std::string ToText(const void* src) const override {
        return Traits::ToText(*static_cast<const T*>(src));
    }
    bool FromText(void* dst, std::string_view text, std::string& error) const override {
        return Traits::FromText(*static_cast<T*>(dst), text, error);
    }
    void Copy(void* dst, const void* src, const CloneMap& remap) const override {
        Traits::Copy(*static_cast<T*>(dst), *static_cast<const T*>(src), remap);
    }
    const ValueType* ElementType() const override {
        if constexpr (requires { typename Traits::Element; }) {
            // Yields the element's own shared codec, so for a list of lists the caller can ask
            // again on the result to reach the innermost type.
            return &ValueTypeOf<typename Traits::Element>();
        }
        return nullptr;
    }
    size_t Size(const void* src) const override {
        if constexpr (requires { typename Traits::Element; }) {
            return static_cast<const T*>(src)->size();
        }
        return 0;
    }
    void* At(void* src, size_t i) const override {
        if constexpr (requires { typename Traits::Element; }) {
            auto& v = *static_cast<T*>(src);
            // With three elements, index 2 gives the last one and index 3 gives null, so callers
            // can detect the end without asking for Size.
            return i < v.size() ? static_cast<void*>(&v[i]) : nullptr;
        }
        return nullptr;
    }
    bool IsReference() const override { return Traits::kReference; }
    bool IsEmpty(const void* src) const override {
        // Numbers, vectors, colours and enums define no IsEmpty and therefore count as set, even
        // at zero.
        if constexpr (requires(const T& v) { Traits::IsEmpty(v); }) {
            return Traits::IsEmpty(*static_cast<const T*>(src));
        }
        return false;
    }
    const StructInfo* Struct() const override {
        if constexpr (ReflectedStruct<T>) {
            return &StructInfoOf<T>();
        }
        return nullptr;
    }
    Component* ReferencedComponent(const void* src) const override {
        if constexpr (requires(const T& v) { Traits::Component(v); }) {
            return Traits::Component(*static_cast<const T*>(src));
        }
        return nullptr;
    }
    GameObject* ReferencedObject(const void* src) const override {
        if constexpr (requires(const T& v) { Traits::Object(v); }) {
            return Traits::Object(*static_cast<const T*>(src));
        }
        return nullptr;
    }
};

template <class T> const ValueType& ValueTypeOf() {
    // Built on first use and kept until the program ends, so pointers to it, such as the result of
    // ElementType, can be stored.
    static const TypedValueType<T> instance;
    return instance;
}

// Plain values copy as they are.
template <class T> struct PlainTraits {
    static constexpr bool kReference = false;
    // The map is ignored because the types built on this hold no references to scene objects. A
    // type that does hold them needs a Copy of its own, or its copies would keep pointing at the
    // originals.
    static void Copy(T& dst, const T& src, const CloneMap&) { dst = src; }
};

template <> struct ValueTraits<bool> : PlainTraits<bool> {
    static std::string Name() { return "bool"; }
    static void FromJson(bool& d, const Json& j, LoadContext& c) { detail::JsonToBool(d, j, c); }
    static std::string ToText(bool v) { return v ? "true" : "false"; }
    static bool FromText(bool& d, std::string_view t, std::string& e) {
        return detail::TextToBool(d, t, e);
    }
};

template <> struct ValueTraits<int> : PlainTraits<int> {
    static std::string Name() { return "int"; }
    static void FromJson(int& d, const Json& j, LoadContext& c) { detail::JsonToInt(d, j, c); }
    static std::string ToText(int v) { return std::to_string(v); }
    static bool FromText(int& d, std::string_view t, std::string& e) {
        return detail::TextToInt(d, t, e);
    }
};

template <> struct ValueTraits<float> : PlainTraits<float> {
    static std::string Name() { return "float"; }
    static void FromJson(float& d, const Json& j, LoadContext& c) { detail::JsonToFloat(d, j, c); }
    static std::string ToText(float v) { return detail::FloatText(v); }
    static bool FromText(float& d, std::string_view t, std::string& e) {
        return detail::TextToFloat(d, t, e);
    }
};

template <> struct ValueTraits<double> : PlainTraits<double> {
    static std::string Name() { return "double"; }
    static void FromJson(double& d, const Json& j, LoadContext& c) {
        detail::JsonToDouble(d, j, c);
    }
    static std::string ToText(double v) { return detail::FloatText(v); }
    static bool FromText(double& d, std::string_view t, std::string& e) {
        return detail::TextToDouble(d, t, e);
    }
};

template <> struct ValueTraits<std::string> : PlainTraits<std::string> {
    static std::string Name() { return "string"; }
    static void FromJson(std::string& d, const Json& j, LoadContext& c) {
        detail::JsonToString(d, j, c);
    }
    static std::string ToText(const std::string& v) { return v; }
    static bool IsEmpty(const std::string& v) { return v.empty(); }
    // The text is taken without trimming, so surrounding spaces are kept and the word null is
    // stored as four letters. No text is refused.
    static bool FromText(std::string& d, std::string_view t, std::string&) {
        d = std::string(t);
        return true;
    }
};

template <> struct ValueTraits<Vector3> : PlainTraits<Vector3> {
    static std::string Name() { return "Vector3"; }
    static void FromJson(Vector3& d, const Json& j, LoadContext& c) {
        detail::JsonToVector3(d, j, c);
    }
    static std::string ToText(const Vector3& v) { return ToString(v); }
    static bool FromText(Vector3& d, std::string_view t, std::string& e) {
        // Treats the vector as an array starting at x, which requires x, y and z to be adjacent
        // floats in this order.
        return detail::TextToFloats(&d.x, 3, t, e);
    }
};

template <> struct ValueTraits<Vector2> : PlainTraits<Vector2> {
    static std::string Name() { return "Vector2"; }
    static void FromJson(Vector2& d, const Json& j, LoadContext& c) {
        detail::JsonToVector2(d, j, c);
    }
    static std::string ToText(const Vector2& v) {
        // The space is what TextToFloats splits on, so the printed form, such as "1.5 -2", can be
        // parsed again.
        return detail::FloatText(v.x) + " " + detail::FloatText(v.y);
    }
    static bool FromText(Vector2& d, std::string_view t, std::string& e) {
        return detail::TextToFloats(&d.x, 2, t, e);
    }
};

template <> struct ValueTraits<Quaternion> : PlainTraits<Quaternion> {
    static std::string Name() { return "Quaternion"; }
    static void FromJson(Quaternion& d, const Json& j, LoadContext& c) {
        detail::JsonToQuaternion(d, j, c);
    }
    // Printed as Euler angles to match FromText, which takes three angles and not the four
    // components.
    static std::string ToText(const Quaternion& q) { return ToString(q.EulerAngles()); }
    static bool FromText(Quaternion& d, std::string_view t, std::string& e) {
        // Parsed into a temporary, so a bad text leaves d as it was.
        Vector3 euler;
        if (!detail::TextToFloats(&euler.x, 3, t, e)) {
            return false;
        }
        d = Quaternion::Euler(euler);
        return true;
    }
};

// Colours read as 0..1 floats in scene files and as 0..255 bytes in text.
template <> struct ValueTraits<Color> : PlainTraits<Color> {
    static std::string Name() { return "Color"; }
    static void FromJson(Color& d, const Json& j, LoadContext& c) { detail::JsonToColor(d, j, c); }
    static std::string ToText(const Color& v) { return ToString(v); }
    static bool FromText(Color& d, std::string_view t, std::string& e) {
        float bytes[4];
        // All four values are required, unlike in JSON, where alpha may be left out. "255 51 0
        // 255" becomes 1, 0.2, 0, 1 after the division by 255.
        if (!detail::TextToFloats(bytes, 4, t, e)) {
            return false;
        }
        d = Color(bytes[0] / 255, bytes[1] / 255, bytes[2] / 255, bytes[3] / 255);
        return true;
    }
};

// E needs an EnumNamesOf overload. It is found by argument-dependent lookup, so CD_ENUM_NAMES
// belongs in the namespace of the enum.
template <class E> struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainTraits<E> {
    static std::string Name() { return "enum"; }
    static void FromJson(E& d, const Json& j, LoadContext& c) {
        // Starts from the current value because JsonToEnum leaves v alone when it fails; the
        // write-back below then changes nothing.
        int v = static_cast<int>(d);
        detail::JsonToEnum(v, EnumNamesOf(E{}), j, c);
        d = static_cast<E>(v);
    }
    static std::string ToText(E v) {
        auto names = EnumNamesOf(E{});
        // A negative value turns into a huge index, so the single comparison covers both ends: -1
        // and a value past the last name print as plain numbers.
        auto i = static_cast<size_t>(v);
        return i < names.size() ? names[i] : std::to_string(static_cast<int>(v));
    }
    static bool FromText(E& d, std::string_view t, std::string& e) {
        int v = 0;
        if (!detail::TextToEnum(v, EnumNamesOf(E{}), t, e)) {
            return false;
        }
        d = static_cast<E>(v);
        return true;
    }
};

template <class E> struct ValueTraits<std::vector<E>> {
    using Element = E;
    static constexpr bool kReference = false;
    static std::string Name() { return "list of " + ValueTraits<E>::Name(); }
    static bool IsEmpty(const std::vector<E>& v) { return v.empty(); }
    static void FromJson(std::vector<E>& d, const Json& j, LoadContext& c) {
        // If j is not a list, n is 0 once the failure is reported, and the field ends up empty.
        size_t n = detail::JsonArraySize(j, c);
        // Sized before filling: deferred references keep element addresses.
        d.clear();
        // After the clear, resize builds fresh elements, so a struct element that omits a field
        // gets its default and not a leftover from the old list.
        d.resize(n);
        for (size_t i = 0; i < n; ++i) {
            ValueTraits<E>::FromJson(d[i], detail::JsonAt(j, i), c);
        }
    }
    static std::string ToText(const std::vector<E>& v) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            out += (i ? ", " : "") + ValueTraits<E>::ToText(v[i]);
        }
        return out + "]";
    }
    static bool FromText(std::vector<E>&, std::string_view, std::string& e) {
        e = "a list is set element by element ([i])";
        return false;
    }
    static void Copy(std::vector<E>& dst, const std::vector<E>& src, const CloneMap& remap) {
        // Elements are copied one by one because assigning the whole vector would carry references
        // over without remapping. Elements of dst beyond the size of src are dropped.
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) {
            ValueTraits<E>::Copy(dst[i], src[i], remap);
        }
    }
};

// A reference to a scene object, by path in scene files and in text.
template <> struct ValueTraits<Ref<GameObject>> {
    static constexpr bool kReference = true;
    static std::string Name() { return "GameObject"; }
    static bool IsEmpty(const Ref<GameObject>& v) { return !v; }
    static void FromJson(Ref<GameObject>& d, const Json& j, LoadContext& c) {
        // Cleared first, so a null, a value that is not a string or a path without an object
        // leaves the reference null and not at its former target.
        d.Reset();
        std::string path;
        if (detail::JsonIsNull(j) || !detail::JsonAsPath(j, path, c)) {
            return;
        }
        // The callback captures the address of the field, so whatever holds the field must neither
        // move nor be destroyed before the context runs it. The path is passed on unresolved,
        // because the target may not have been created yet.
        c.DeferReference(path, [&d](GameObject* target, std::string& error) {
            if (!target) {
                error = "no object at this path";
                return false;
            }
            d.Reset(target);
            return true;
        });
    }
    static std::string ToText(const Ref<GameObject>& v) { return detail::PathOf(v.get()); }
    static bool FromText(Ref<GameObject>& d, std::string_view t, std::string& e) {
        // Compared without trimming, so just the exact word null or an empty text clears the
        // reference.
        if (t == "null" || t.empty()) {
            d.Reset();
            return true;
        }
        // Text is resolved at once against the running scene, with no deferring. On failure d
        // keeps its target, whereas FromJson has already cleared it by then.
        GameObject* target = detail::FindLiveObject(t);
        if (!target) {
            e = "no object at " + std::string(t);
            return false;
        }
        d.Reset(target);
        return true;
    }
    static void Copy(Ref<GameObject>& dst, const Ref<GameObject>& src, const CloneMap& remap);
    static GameObject* Object(const Ref<GameObject>& v) { return v.get(); }
};

// A reference to a component: the object's path; the component is the first of the field's
// type on that object.
template <class C> struct ValueTraits<Ref<C>, std::enable_if_t<!std::is_same_v<C, GameObject>>> {
    static constexpr bool kReference = true;
    static std::string Name() { return C::StaticType().name; }
    static bool IsEmpty(const Ref<C>& v) { return !v; }
    static void FromJson(Ref<C>& d, const Json& j, LoadContext& c) {
        d.Reset();
        std::string path;
        if (detail::JsonIsNull(j) || !detail::JsonAsPath(j, path, c)) {
            return;
        }
        c.DeferReference(path, [&d](GameObject* target, std::string& error) {
            if (!target) {
                error = "no object at this path";
                return false;
            }
            // The downcast holds as long as the lookup returns just components of the type it was
            // asked for, which is the static type of C.
            auto* comp = static_cast<C*>(detail::FindComponentOn(target, C::StaticType()));
            if (!comp) {
                error = "the object has no " + C::StaticType().name;
                return false;
            }
            d.Reset(comp);
            return true;
        });
    }
    static std::string ToText(const Ref<C>& v) {
        C* comp = v.get();
        // The path names the object and not the component, so two components of type C on one
        // object print the same text, and reading it back gives the one the lookup finds.
        return comp ? detail::PathOf(comp->gameObject()) : "null";
    }
    static bool FromText(Ref<C>& d, std::string_view t, std::string& e) {
        if (t == "null" || t.empty()) {
            d.Reset();
            return true;
        }
        GameObject* target = detail::FindLiveObject(t);
        // A missing object and an object without the component both leave comp null and share one
        // message, while the deferred callback above tells them apart.
        C* comp =
            target ? static_cast<C*>(detail::FindComponentOn(target, C::StaticType())) : nullptr;
        if (!comp) {
            e = "no " + C::StaticType().name + " at " + std::string(t);
            return false;
        }
        d.Reset(comp);
        return true;
    }
    static void Copy(Ref<C>& dst, const Ref<C>& src, const CloneMap& remap) {
        C* source = src.get();
        // The cast relies on the map pairing a component with a copy of the same type. An empty
        // source clears dst without asking the map.
        dst.Reset(source ? static_cast<C*>(remap.Map(source)) : nullptr);
    }
    // Qualified with cd:: because inside this struct the function's own name hides the class.
    static cd::Component* Component(const Ref<C>& v) { return v.get(); }
};

namespace detail {
// dst must be the struct that info describes, since member addresses are derived from it without a
// check. The same holds for both pointers of StructCopy and for src in StructToText.
void StructFromJson(void* dst, const StructInfo& info, const Json& j, LoadContext& ctx);
std::string StructToText(const void* src, const StructInfo& info);
void StructCopy(void* dst, const void* src, const StructInfo& info, const CloneMap& remap);
} // namespace detail

// A plain struct of reflected fields: an object of its fields in scene files, copied field by
// field (so references inside it are remapped like any other), set in text member by member.
template <ReflectedStruct S> struct ValueTraits<S> {
    static constexpr bool kReference = false;
    static std::string Name() { return "struct"; }
    static void FromJson(S& d, const Json& j, LoadContext& c) {
        detail::StructFromJson(&d, StructInfoOf<S>(), j, c);
    }
    static std::string ToText(const S& v) { return detail::StructToText(&v, StructInfoOf<S>()); }
    static bool FromText(S&, std::string_view, std::string& e) {
        // A caller takes the members from Struct() and uses the FromText of the one it wants to
        // set.
        e = "a struct is set field by field (.field)";
        return false;
    }
    static void Copy(S& dst, const S& src, const CloneMap& remap) {
        detail::StructCopy(&dst, &src, StructInfoOf<S>(), remap);
    }
};

} // namespace cd
