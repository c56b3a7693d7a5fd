#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace cd {

class Component;
class ValueType;
struct Collision;

// Callbacks a component type overrides, found when the type is registered.
enum CallbackBits : uint32_t {
    kCallbackStart = 1u << 0,
    kCallbackUpdate = 1u << 1,
    kCallbackLateUpdate = 1u << 2,
    kCallbackFixedUpdate = 1u << 3,
    kCallbackCollisionEnter = 1u << 4,
};

// Argument of an operation called by name (button bindings, animation events, scenarios).
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class OpArgKind { None, Bool, Int, Float, String };

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::function<void*(Component*)> address;
};

struct OpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(Component*, const OpArg&)> call;
};

// Everything the runtime knows of a component type: its name, base, factory, callbacks, and
// reflected fields and operations. Declared once per type; used by the scene loader, the
// bindings, copying and the scenario runner.
struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    int index = -1;
    uint32_t callbacks = 0;
    Component* (*create)() = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    bool Has(CallbackBits bit) const { return (callbacks & bit) != 0; }
    bool IsA(const TypeInfo& other) const;
    // Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const OpInfo* FindOp(std::string_view opName) const;
    void ForEachField(const std::function<void(const FieldInfo&)>& visit) const;
};

class TypeRegistry {
public:
    static TypeInfo& Create(std::string_view name);
    static const TypeInfo* Find(std::string_view name);
    static const std::vector<TypeInfo*>& All();
};

template <class T> class Reflector;

template <class T> const ValueType& ValueTypeOf();

OpArgKind OpArgKindOf(const OpArg& arg);

namespace detail {
template <class A> constexpr OpArgKind ArgKindFor() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return OpArgKind::Bool;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return OpArgKind::Int;
    } else if constexpr (std::is_floating_point_v<D>) {
        return OpArgKind::Float;
    } else {
        static_assert(std::is_same_v<D, std::string>, "operations take bool, int, float or string");
        return OpArgKind::String;
    }
}

template <class A> std::decay_t<A> ArgFrom(const OpArg& arg) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) {
            return *b;
        }
        if (auto* i = std::get_if<int>(&arg)) {
            return *i != 0;
        }
        return false;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (auto* i = std::get_if<int>(&arg)) {
            return static_cast<D>(*i);
        }
        if (auto* f = std::get_if<float>(&arg)) {
            return static_cast<D>(*f);
        }
        return D{};
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&arg)) {
            return static_cast<D>(*f);
        }
        if (auto* i = std::get_if<int>(&arg)) {
            return static_cast<D>(*i);
        }
        return D{};
    } else {
        if (auto* s = std::get_if<std::string>(&arg)) {
            return *s;
        }
        return std::string{};
    }
}
} // namespace detail

// Declares a type's reflected fields and operations, in its static Reflect function:
//   static void Reflect(Reflector<Splash>& r) { r.Field("loading", &Splash::loading); }
template <class T> class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}

    template <class C, class M> Reflector& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.fields.push_back(
            FieldInfo{std::move(name), &ValueTypeOf<M>(),
                      [member](Component* c) -> void* { return &(static_cast<T*>(c)->*member); }});
        return *this;
    }

    template <class C, class R> Reflector& Op(std::string name, R (C::*fn)()) {
        info_.ops.push_back(
            OpInfo{std::move(name), OpArgKind::None,
                   [fn](Component* c, const OpArg&) { (static_cast<T*>(c)->*fn)(); }});
        return *this;
    }

    template <class C, class R, class A> Reflector& Op(std::string name, R (C::*fn)(A)) {
        info_.ops.push_back(
            OpInfo{std::move(name), detail::ArgKindFor<A>(), [fn](Component* c, const OpArg& arg) {
                       (static_cast<T*>(c)->*fn)(detail::ArgFrom<A>(arg));
                   }});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T> uint32_t DetectCallbacks() {
    uint32_t bits = 0;
    using Base = void (Component::*)();
    if constexpr (!std::is_same_v<decltype(&T::Start), Base>) {
        bits |= kCallbackStart;
    }
    if constexpr (!std::is_same_v<decltype(&T::Update), Base>) {
        bits |= kCallbackUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Base>) {
        bits |= kCallbackLateUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Base>) {
        bits |= kCallbackFixedUpdate;
    }
    // Physics builds a hit's contact list only for objects with a component that hears it.
    using Hit = void (Component::*)(const Collision&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), Hit>) {
        bits |= kCallbackCollisionEnter;
    }
    return bits;
}

template <class T> const TypeInfo& RegisterType(const char* name) {
    TypeInfo& info = TypeRegistry::Create(name);
    if constexpr (!std::is_abstract_v<T>) {
        info.create = []() -> Component* { return new T(); };
    }
    info.base = &T::Super::StaticType();
    info.callbacks = DetectCallbacks<T>();
    if constexpr (requires(Reflector<T> & r) { T::Reflect(r); }) {
        Reflector<T> reflector(info);
        T::Reflect(reflector);
    }
    return info;
}

} // namespace cd

// In the class body: `CD_COMPONENT(Splash, Component)`.
#define CD_COMPONENT(T, Base)                                                                      \
public:                                                                                            \
    using Super = Base;                                                                            \
    static const ::cd::TypeInfo& StaticType();                                                     \
    const ::cd::TypeInfo& Type() const override {                                                  \
        return StaticType();                                                                       \
    }                                                                                              \
                                                                                                   \
private:

// In the type's .cpp, inside its namespace: `CD_REGISTER(Splash)`.
#define CD_REGISTER(T)                                                                             \
    const ::cd::TypeInfo& T::StaticType() {                                                        \
        static const ::cd::TypeInfo& info = ::cd::RegisterType<T>(#T);                             \
        return info;                                                                               \
    }                                                                                              \
    namespace {                                                                                    \
    [[maybe_unused]] const ::cd::TypeInfo& cd_registered_##T = T::StaticType();                    \
    }
