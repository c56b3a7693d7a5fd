/*
 * Keeps the process-wide table of component types and answers lookups by name, by base chain and
 * by reflected member. Types enter through TypeRegistry::Create, and the caller then fills in the
 * returned record.
 */
#include "platform/runtime/TypeInfo.h"

#include <memory>
#include <unordered_map>

#include "platform/runtime/Component.h"

namespace cd {
namespace {

struct NameHash {
    using is_transparent = void;
    // With is_transparent, a string_view can be looked up without building a std::string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Registry {
    // Records are held by pointer, so references to them stay valid as the vectors grow.
    std::vector<std::unique_ptr<TypeInfo>> owned;
    std::vector<TypeInfo*> all;
    std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> byName;
};

Registry& GetRegistry() {
    // Built on first use, so types registered during static initialization find it ready in
    // whatever order they run.
    static Registry registry;
    return registry;
}

} // namespace

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const FieldInfo& f : t->fields) {
            // The nearest type wins over its bases. The empty check keeps an empty name from
            // matching fields without an alias.
            if (f.name == fieldName || (!f.alias.empty() && f.alias == fieldName)) {
                return &f;
            }
        }
    }
    return nullptr;
}

const MemberInfo* StructInfo::FindMember(std::string_view memberName) const {
    for (const MemberInfo& m : members) {
        if (m.name == memberName) {
            return &m;
        }
    }
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view opName) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const OpInfo& op : t->ops) {
            if (op.name == opName) {
                return &op;
            }
        }
    }
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& visit) const {
    // Base fields are visited first, the reverse of FindField's search order.
    if (base) {
        base->ForEachField(visit);
    }
    for (const FieldInfo& f : fields) {
        visit(f);
    }
}

TypeInfo& TypeRegistry::Create(std::string_view name) {
    Registry& r = GetRegistry();
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(name);
    // The index is the position in All(). RegisterType creates a type before asking for its base,
    // so a base can have the higher index.
    info->index = static_cast<int>(r.all.size());
    r.all.push_back(info.get());
    // For a repeated name, emplace keeps the first entry.
    r.byName.emplace(info->name, info.get());
    r.owned.push_back(std::move(info));
    return *r.all.back();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& byName = GetRegistry().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const std::vector<TypeInfo*>& TypeRegistry::All() {
    return GetRegistry().all;
}

OpArgKind OpArgKindOf(const OpArg& arg) {
    switch (arg.index()) {
    // Cases follow the order of OpArg's alternatives and must change with it; index 0, the empty
    // argument, falls to None.
    case 1:
        return OpArgKind::Bool;
    case 2:
        return OpArgKind::Int;
    case 3:
        return OpArgKind::Float;
    case 4:
        return OpArgKind::String;
    default:
        return OpArgKind::None;
    }
}

// The base of every component type; it has no factory of its own.
const TypeInfo& Component::StaticType() {
    static const TypeInfo& info = []() -> const TypeInfo& {
        TypeInfo& t = TypeRegistry::Create("Component");
        return t;
    }();
    return info;
}

} // namespace cd
