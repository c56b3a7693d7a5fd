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
    // A reference the component cannot work without: a scene file that leaves it empty is
    // refused at load.
    bool required = false;
    // A second name files may use for it (an older name kept readable).
    std::string alias = {};
};

struct OpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(Component*, const OpArg&)> call;
};

// A field of a plain struct reflected as a value (see StructInfo).
struct MemberInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::function<void*(void*)> address;
    bool required = false;
};

struct MemberOpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(void*, const OpArg&)> call;
};

// The fields and operations of a plain struct (not a component) with a static Reflect
// function. A component holding one as a field reads it from a JSON object of its fields,
// copies it field by field, and offers its operations as "field.Operation".
struct StructInfo {
    std::vector<MemberInfo> members;
    std::vector<MemberOpInfo> ops;

    const MemberInfo* FindMember(std::string_view memberName) const;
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

template <class T> const StructInfo& StructInfoOf();

// A plain struct with `static void Reflect(Reflector<S>&)`, reflected as a value.
template <class S>
concept ReflectedStruct =
    std::is_class_v<S> && !std::is_base_of_v<Component, S> && requires(Reflector<S> & r) {
    S::Reflect(r);
};

// Declares a type's reflected fields and operations, in its static Reflect function:
//   static void Reflect(Reflector<Splash>& r) { r.Field("loading", &Splash::loading); }
// or, where the name in files is the member's own, with the macros below:
//   CD_FIELDS(r, loading, bar);  CD_OPS(r, Play);  CD_REQUIRED_FIELDS(r, panel);
// The same works for a plain struct of fields (Reflector<SettingsPanel>).
template <class T> class Reflector {
    static constexpr bool kComponent = std::is_base_of_v<Component, T>;
    using Info = std::conditional_t<kComponent, TypeInfo, StructInfo>;

public:
    using Reflected = T;

    explicit Reflector(Info& info) : info_(info) {}

    template <class C, class M> Reflector& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        if constexpr (kComponent) {
            info_.fields.push_back(
                FieldInfo{name, &ValueTypeOf<M>(), [member](Component* c) -> void* {
                              return &(static_cast<T*>(c)->*member);
                          }});
        } else {
            info_.members.push_back(MemberInfo{name, &ValueTypeOf<M>(), [member](void* s) -> void* {
                                                   return &(static_cast<T*>(s)->*member);
                                               }});
        }
        if constexpr (ReflectedStruct<M>) {
            for (const MemberOpInfo& op : StructInfoOf<M>().ops) {
                AddOp(name + "." + op.name, op.arg,
                      [member, call = op.call](T* self, const OpArg& arg) {
                          call(&(self->*member), arg);
                      });
            }
        }
        return *this;
    }

    // Marks the field declared last as one a scene file must fill (a reference, an asset, a
    // list or a name).
    Reflector& Required() {
        if constexpr (kComponent) {
            info_.fields.back().required = true;
        } else {
            info_.members.back().required = true;
        }
        return *this;
    }

    // Lets files name the field declared last by `other` as well.
    Reflector& Alias(std::string other)
        requires kComponent
    {
        info_.fields.back().alias = std::move(other);
        return *this;
    }

    template <class C, class R> Reflector& Op(std::string name, R (C::*fn)()) {
        AddOp(std::move(name), OpArgKind::None, [fn](T* self, const OpArg&) { (self->*fn)(); });
        return *this;
    }

    template <class C, class R, class A> Reflector& Op(std::string name, R (C::*fn)(A)) {
        AddOp(std::move(name), detail::ArgKindFor<A>(),
              [fn](T* self, const OpArg& arg) { (self->*fn)(detail::ArgFrom<A>(arg)); });
        return *this;
    }

private:
    template <class F> void AddOp(std::string name, OpArgKind kind, F call) {
        if constexpr (kComponent) {
            info_.ops.push_back(
                OpInfo{std::move(name), kind,
                       [call](Component* c, const OpArg& arg) { call(static_cast<T*>(c), arg); }});
        } else {
            info_.ops.push_back(
                MemberOpInfo{std::move(name), kind,
                             [call](void* s, const OpArg& arg) { call(static_cast<T*>(s), arg); }});
        }
    }

    Info& info_;
};

template <class T> const StructInfo& StructInfoOf() {
    static const StructInfo info = [] {
        StructInfo built;
        Reflector<T> reflector(built);
        T::Reflect(reflector);
        return built;
    }();
    return info;
}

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

// A field or operation named in files as the member is named in code.
#define CD_FIELD(r, member)                                                                        \
    (r).Field(#member, &std::remove_reference_t<decltype(r)>::Reflected::member)
#define CD_OP(r, fn) (r).Op(#fn, &std::remove_reference_t<decltype(r)>::Reflected::fn)

// Several at once: `CD_FIELDS(r, LowText, MediumText, HighText);`
#define CD_FIELDS(r, ...) CD_FOR_EACH_(CD_FIELD_STATEMENT_, r, __VA_ARGS__)
#define CD_OPS(r, ...) CD_FOR_EACH_(CD_OP_STATEMENT_, r, __VA_ARGS__)
// Fields a scene file must fill (see Reflector::Required).
#define CD_REQUIRED_FIELDS(r, ...) CD_FOR_EACH_(CD_REQUIRED_STATEMENT_, r, __VA_ARGS__)

#define CD_FIELD_STATEMENT_(r, member) CD_FIELD(r, member);
#define CD_OP_STATEMENT_(r, fn) CD_OP(r, fn);
#define CD_REQUIRED_STATEMENT_(r, member) CD_FIELD(r, member).Required();
#define CD_PARENS_ ()
#define CD_EXPAND_(...) CD_EXPAND3_(CD_EXPAND3_(CD_EXPAND3_(CD_EXPAND3_(__VA_ARGS__))))
#define CD_EXPAND3_(...) CD_EXPAND2_(CD_EXPAND2_(CD_EXPAND2_(CD_EXPAND2_(__VA_ARGS__))))
#define CD_EXPAND2_(...) CD_EXPAND1_(CD_EXPAND1_(CD_EXPAND1_(CD_EXPAND1_(__VA_ARGS__))))
#define CD_EXPAND1_(...) __VA_ARGS__
#define CD_FOR_EACH_(macro, r, ...)                                                                \
    do {                                                                                           \
        __VA_OPT__(CD_EXPAND_(CD_FOR_EACH_STEP_(macro, r, __VA_ARGS__)))                           \
    } while (false)
#define CD_FOR_EACH_STEP_(macro, r, a, ...)                                                        \
    macro(r, a) __VA_OPT__(CD_FOR_EACH_AGAIN_ CD_PARENS_(macro, r, __VA_ARGS__))
#define CD_FOR_EACH_AGAIN_() CD_FOR_EACH_STEP_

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
