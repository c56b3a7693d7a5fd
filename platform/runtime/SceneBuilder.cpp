/*
 * Turns the JSON of a scene or template file into a detached tree of objects and components, or
 * refuses the whole file with one error message. Finish frames each build: it runs the walk
 * through the JSON, then resolves the references gathered on the way, then, in the outermost file,
 * looks for required fields left empty. Objects are owned by a flat list while their transforms
 * hold the tree, and a template instance is built by a nested builder whose objects then move into
 * the outer one. The walk keeps the current object path, component label and field up to date,
 * because every error message is located from them.
 */
#include "platform/runtime/SceneBuilder.h"

#include <algorithm>
#include <charconv>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/ModelHook.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// A key outside this list refuses the file, so a key newly read by BuildObject or one of its
// helpers has to be added here too, and to kOverrideKeys if overrides accept it.
constexpr std::string_view kObjectKeys[] = {
    "name",  "tag",        "layer",    "active",   "static",    "position", "rotation",
    "scale", "components", "children", "template", "overrides", "model"};
// What an override may change on an object below a template instance.
// "components" adds components, so a model's nodes (built from the file) can carry behaviour.
constexpr std::string_view kOverrideKeys[] = {"active", "static", "position", "rotation",  "scale",
                                              "tag",    "layer",  "set",      "components"};

template <size_t N> bool OneOf(std::string_view key, const std::string_view (&keys)[N]) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// "Type.field", "Type#2.field", "Type.struct.field".
struct SetKey {
    std::string type;
    // Counts from zero: "Text#2" is the third match, and "Text" means the same as "Text#0".
    int index = 0;
    std::string field;
};

// Splits at the first dot only and leaves deeper dots to SetField: "Text#1.style.size" gives type
// "Text", index 1 and field "style.size". `out` may be partly written when the result is false.
bool ParseSetKey(std::string_view key, SetKey& out) {
    size_t dot = key.find('.');
    // Refuses "Text", ".size" and "Text.", which lack one of the two halves.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == key.size()) {
        return false;
    }
    std::string_view type = key.substr(0, dot);
    out.field = std::string(key.substr(dot + 1));
    size_t hash = type.find('#');
    out.index = 0;
    if (hash != std::string_view::npos) {
        std::string_view n = type.substr(hash + 1);
        auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), out.index);
        // The number must use up all the text after '#', so "Text#", "Text#1x" and "Text#-1" are
        // refused instead of quietly picking some component.
        if (n.empty() || ec != std::errc() || ptr != n.data() + n.size() || out.index < 0) {
            return false;
        }
        type = type.substr(0, hash);
    }
    out.type = std::string(type);
    return !out.type.empty();
}

// Matches by IsA, not by exact type, and n counts down on matches only. With n = 1 the first match
// compares 1 and lowers it to 0, and the second match is returned. Null means there are too few
// matches.
Component* NthComponent(GameObject* object, const TypeInfo& type, int n) {
    for (const auto& c : object->Components()) {
        if (c->Type().IsA(type) && n-- == 0) {
            return c.get();
        }
    }
    return nullptr;
}

} // namespace

// Names the object being read for messages while it is read.
class SceneBuilder::ObjectScope {
public:
    // `relativePath` is the object's path below the one read before ("" for that one itself).
    ObjectScope(SceneBuilder& b, GameObject* object, std::string_view relativePath)
        : b_(b), savedObject_(b.object_), savedSize_(b.objectPath_.size()) {
        // An override with path "" aimed at the current object adds nothing, so its messages keep
        // the path "/Car". Path "Wheel" extends it to "/Car/Wheel".
        if (!relativePath.empty() || object != b.object_) {
            b_.objectPath_ += '/';
            b_.objectPath_ += relativePath;
        }
        b_.object_ = object;
    }
    ~ObjectScope() {
        // Cutting back to the saved length undoes this scope's text only if scopes end in the
        // reverse order of their start, which holds as long as they are locals on the stack.
        b_.objectPath_.resize(savedSize_);
        b_.object_ = savedObject_;
    }
    ObjectScope(const ObjectScope&) = delete;
    ObjectScope& operator=(const ObjectScope&) = delete;

private:
    SceneBuilder& b_;
    GameObject* savedObject_;
    size_t savedSize_;
};

// Leaves outer_ null, which marks the outermost file: Finish runs the required-field check for
// that one only.
SceneBuilder::SceneBuilder(std::string fileLabel) : file_(std::move(fileLabel)) {}

// Builds a template instance for `outer`. The depth carries on from the place of the instance, so
// nesting inside templates counts toward the same limit.
SceneBuilder::SceneBuilder(std::string fileLabel, const SceneBuilder* outer,
                           std::string templateName, int depth)
    : file_(std::move(fileLabel)), outer_(outer), template_(std::move(templateName)),
      baseDepth_(depth) {}

// Defined here because destroying objects_ needs the full GameObject type, which the header only
// forward-declares.
SceneBuilder::~SceneBuilder() = default;

// Joins the parts that are set, such as "/Car/Body Image.fill.color". Outside a component it is
// the object path alone, and at file level it is empty.
std::string SceneBuilder::Location() const {
    std::string location = objectPath_;
    if (!componentLabel_.empty()) {
        location += " " + componentLabel_ + (field_.empty() ? "" : "." + field_);
    }
    return location;
}

// Records the error without throwing, so callers must return or test failed_ themselves to stop
// the walk. The location is read at the moment of the call, so the path, label and field must
// still be set then.
void SceneBuilder::Fail(std::string message) {
    if (failed_) {
        return; // the first error is the one worth reading
    }
    failed_ = true;
    std::string location = Location();
    error_ = file_ + ": " + (location.empty() ? "" : location + ": ") + message;
}

// Keeps the object, component and field along with the path, since the walk has moved on by the
// time the reference is resolved. The index stored per component lets SetField cancel the entry
// later.
void SceneBuilder::DeferReference(std::string path,
                                  std::function<bool(GameObject*, std::string&)> assign) {
    if (component_) {
        deferredOf_[component_].push_back(deferred_.size());
    }
    deferred_.push_back(Deferred{std::move(path), std::move(assign), object_, component_, field_});
}

// Remembers the old length instead of the name: entering "style" and then "size" stores 0 and 5
// and yields "style.size", and each LeaveField cuts back to the last stored length. Calls must
// therefore pair up.
void SceneBuilder::EnterField(std::string_view name) {
    fieldMarks_.push_back(field_.size());
    if (!field_.empty()) {
        field_ += '.';
    }
    field_ += name;
}

void SceneBuilder::LeaveField() {
    if (!fieldMarks_.empty()) {
        field_.resize(fieldMarks_.back());
        fieldMarks_.pop_back();
    }
}

bool SceneBuilder::Finish(const std::function<void()>& build) {
    // The last line of defence: whatever a value's reader did not foresee refuses the file
    // rather than ending the game.
    try {
        build();
        // References come before the required check, because a required field may be one that only
        // gets its value here.
        if (!failed_) {
            ResolveReferences();
        }
        // A nested template skips this check, since the file using it may still fill the field
        // through overrides. Its objects end up in the outer list and are checked there.
        if (!failed_ && !outer_) {
            CheckRequired();
        }
    } catch (const std::exception& e) {
        Fail(std::string("unreadable value (") + e.what() + ")");
    } catch (...) {
        Fail("unreadable value");
    }
    return !failed_;
}

bool SceneBuilder::BuildScene(const Json& root) {
    return Finish([&] {
        // The size test refuses further keys beside "objects", so a misspelt or misplaced
        // top-level key does not go unnoticed.
        const Json* objects = JsonMember(root, "objects");
        if (!objects || !objects->is_array() || root.size() != 1) {
            Fail("a scene file is {\"objects\": [...]}");
            return;
        }
        for (const Json& object : *objects) {
            if (failed_) {
                break;
            }
            BuildObject(object, nullptr, baseDepth_);
        }
    });
}

bool SceneBuilder::BuildTemplate(const Json& object) {
    return Finish([&] {
        BuildObject(object, nullptr, baseDepth_);
        // BuildFromTemplate relies on this when it takes the front of roots_.
        if (!failed_ && roots_.size() != 1) {
            Fail("a template file holds one object");
        }
    });
}

// Hands over ownership and drops the root pointers with it, so whoever needs Roots() must read it
// before this call.
std::vector<std::unique_ptr<GameObject>> SceneBuilder::TakeObjects() {
    roots_.clear();
    return std::move(objects_);
}

// Sets both directions of the link, parent pointer and child list, which must agree. Children are
// appended, so they keep the order of the file. A null parent makes the object a root, where
// Resolve starts its search.
void SceneBuilder::Adopt(GameObject* child, GameObject* parent) {
    if (parent) {
        child->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&child->transform_);
        child->transform_.Invalidate();
    } else {
        roots_.push_back(child);
    }
}

GameObject* SceneBuilder::BuildObject(const Json& j, GameObject* parent, int depth) {
    if (!j.is_object()) {
        Fail("an object is a JSON object, got " + detail::Describe(j));
        return nullptr;
    }
    // Depths 0 to 63 pass and 64 is refused. This also bounds the recursion through BuildChildren.
    if (depth >= kMaxObjectDepth) {
        Fail("objects nested more than " + std::to_string(kMaxObjectDepth) +
             " deep (children and templates)");
        return nullptr;
    }
    // All keys are checked before anything is created, so an unknown key is reported ahead of
    // errors in the values.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!OneOf(it.key(), kObjectKeys)) {
            Fail("unknown object key \"" + it.key() + "\"");
            return nullptr;
        }
    }
    std::string name = "GameObject";
    if (const Json* n = JsonMember(j, "name")) {
        detail::JsonToString(name, *n, *this);
    }
    GameObject* object = nullptr;
    if (const Json* t = JsonMember(j, "template")) {
        object = BuildFromTemplate(*t, parent, depth);
        if (!object) {
            return nullptr;
        }
        // Without a "name" key the instance keeps the name from the template. The renaming comes
        // before ObjectScope is opened, so messages show the final name.
        if (JsonMember(j, "name")) {
            object->set_name(name);
        }
    } else {
        auto owned = std::make_unique<GameObject>(name);
        object = owned.get();
        // Owned by the builder before its contents are read, so an object whose later keys fail is
        // still released with the builder.
        objects_.push_back(std::move(owned));
        Adopt(object, parent);
    }
    ObjectScope scope(*this, object, object->name());
    ApplyObjectKeys(object, j);
    // The model's nodes come first, so the file's own children and overrides can name them.
    if (const Json* model = JsonMember(j, "model"); model && !failed_) {
        BuildModel(object, *model);
    }
    BuildComponents(object, j);
    BuildChildren(object, j, depth);
    // Comes last, because override paths can only find children, template parts and model nodes
    // that already exist.
    ApplyOverrides(object, j);
    return object;
}

GameObject* SceneBuilder::BuildFromTemplate(const Json& nameValue, GameObject* parent, int depth) {
    if (!nameValue.is_string()) {
        Fail("\"template\" names a template file, got " + detail::Describe(nameValue));
        return nullptr;
    }
    std::string name = nameValue.get<std::string>();
    // Walks the chain of files being built, so a template that reaches itself through others (A
    // uses B, B uses A) is caught. The depth limit would not stop this when the root itself is the
    // instance, as such a root is built at the same depth.
    for (const SceneBuilder* b = this; b; b = b->outer_) {
        if (b->template_ == name) {
            Fail("template \"" + name + "\" contains itself");
            return nullptr;
        }
    }
    std::string error;
    auto prefab = AssetDatabase::Load<Prefab>(name, error);
    if (!prefab) {
        Fail("cannot load template \"" + name + "\": " + error);
        return nullptr;
    }
    // The template's own paths resolve inside the copy, so it is built apart and adopted.
    SceneBuilder sub(prefab->File(), this, name, depth);
    if (!sub.BuildTemplate(prefab->Data())) {
        // The inner message already carries its own file and location, so the result reads as a
        // trail from the using file, located at the parent object, down to the failing spot in the
        // template.
        Fail(sub.Error());
        return nullptr;
    }
    // Fetched before TakeObjects clears roots_. The pointer stays valid afterwards, since moving a
    // unique_ptr does not move the object it owns.
    GameObject* root = sub.roots_.front();
    for (auto& o : sub.TakeObjects()) {
        objects_.push_back(std::move(o));
    }
    Adopt(root, parent);
    return root;
}

// Serves new objects, template instances and override entries alike. A missing key leaves the
// value as it is: an instance without "layer" keeps layer 5 if its template set 5.
void SceneBuilder::ApplyObjectKeys(GameObject* object, const Json& j) {
    if (const Json* v = JsonMember(j, "tag")) {
        std::string tag;
        detail::JsonToString(tag, *v, *this);
        object->set_tag(tag);
    }
    if (const Json* v = JsonMember(j, "layer")) {
        int layer = 0;
        detail::JsonToInt(layer, *v, *this);
        if (layer < 0 || layer > 31) {
            Fail("a layer is 0 to 31, got " + std::to_string(layer));
        }
        object->layer_ = layer;
    }
    if (const Json* v = JsonMember(j, "active")) {
        detail::JsonToBool(object->activeSelf_, *v, *this);
    }
    if (const Json* v = JsonMember(j, "static")) {
        detail::JsonToBool(object->static_, *v, *this);
    }
    Transform& t = object->transform_;
    if (const Json* v = JsonMember(j, "position")) {
        detail::JsonToVector3(t.localPosition_, *v, *this);
    }
    if (const Json* v = JsonMember(j, "rotation")) {
        detail::JsonToQuaternion(t.localRotation_, *v, *this);
    }
    if (const Json* v = JsonMember(j, "scale")) {
        detail::JsonToVector3(t.localScale_, *v, *this);
    }
    // The local position, rotation and scale were written directly into the transform, so one call
    // here covers all three.
    t.Invalidate();
}

// The hook decides which nodes exist. The callback makes each one, keeps ownership in the builder
// and links it below the given parent, so nodes never become roots and are covered by the required
// check like other objects.
void SceneBuilder::BuildModel(GameObject* object, const Json& model) {
    if (!modelHook) {
        Fail("\"model\": this build reads no model files");
        return;
    }
    modelHook(
        *object, model,
        [this](const std::string& name, GameObject& parent) {
            objects_.push_back(std::make_unique<GameObject>(name));
            Adopt(objects_.back().get(), &parent);
            return objects_.back().get();
        },
        *this);
}

// Appends to what the object already has, so components listed in an override or on a template
// instance come after those of the template and take higher "Type#N" indices.
void SceneBuilder::BuildComponents(GameObject* object, const Json& j) {
    const Json* list = JsonMember(j, "components");
    if (!list) {
        return;
    }
    if (!list->is_array()) {
        Fail("\"components\" is a list, got " + detail::Describe(*list));
        return;
    }
    for (const Json& c : *list) {
        if (failed_) {
            return;
        }
        BuildComponent(object, c);
    }
}

void SceneBuilder::BuildChildren(GameObject* object, const Json& j, int depth) {
    const Json* children = JsonMember(j, "children");
    if (!children) {
        return;
    }
    if (!children->is_array()) {
        Fail("\"children\" is a list, got " + detail::Describe(*children));
        return;
    }
    for (const Json& child : *children) {
        if (failed_) {
            return;
        }
        // Only children add a level. A template instance is built at the depth of the object it
        // stands for.
        BuildObject(child, object, depth + 1);
    }
}

void SceneBuilder::BuildComponent(GameObject* object, const Json& j) {
    // A component whose own fields include one called "type" (an image's fill type, a light's
    // kind) names its component type with "component" instead.
    const Json* named = JsonMember(j, "component");
    const char* typeKey = named ? "component" : "type";
    if (!named) {
        named = JsonMember(j, "type");
    }
    if (!named || !named->is_string()) {
        Fail("a component is {\"type\": NAME, FIELD: VALUE, ...} or {\"component\": NAME, "
             "\"type\": VALUE, ...}, got " +
             detail::Describe(j));
        return;
    }
    std::string typeName = named->get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // A registered type without a create function cannot be placed on an object, and gets the same
    // message as an unknown name.
    if (!type || !type->create) {
        Fail("unknown component type \"" + typeName + "\"");
        return;
    }
    Component* c = type->create();
    c->owner_ = object;
    // From here the object owns the component, so a failing field below leaks nothing.
    object->components_.emplace_back(c);
    componentLabel_ = typeName;
    for (auto it = j.begin(); it != j.end() && !failed_; ++it) {
        // Skips only the key that named the type. In {"component": "Image", "type": "Filled"},
        // "type" is passed on as an ordinary field.
        if (it.key() != typeKey) {
            SetField(c, it.key(), it.value());
        }
    }
    componentLabel_.clear();
}

// Sets one field of a component, "field" or "struct.field", from its value in the file. The
// component label names the component in messages.
void SceneBuilder::SetField(Component* c, std::string_view fieldPath, const Json& value) {
    component_ = c;
    // Must come before the search below, which compares field_ with the stored field paths.
    EnterField(fieldPath);
    // A value set a second time replaces the first, with the references it was waiting for.
    if (auto pending = deferredOf_.find(c); pending != deferredOf_.end()) {
        for (size_t i : pending->second) {
            const std::string& f = deferred_[i].field;
            // Matches the field itself and whatever lies inside it: setting "fill" cancels
            // references waiting for "fill" and "fill.image", but not for "fillColor", as the
            // character after the prefix must be a dot.
            if (f.starts_with(field_) && (f.size() == field_.size() || f[field_.size()] == '.')) {
                // Emptied rather than erased, because deferredOf_ holds indices into this list and
                // removal would shift them.
                deferred_[i].assign = nullptr;
            }
        }
    }
    // Kept in the component itself and read ahead of the field lookup, so a component type's own
    // field called "enabled" could not be reached from a file.
    if (fieldPath == "enabled") {
        detail::JsonToBool(c->enabled_, value, *this);
    } else {
        size_t dot = fieldPath.find('.');
        const FieldInfo* field = c->Type().FindField(fieldPath.substr(0, dot));
        void* address = field ? field->address(c) : nullptr;
        const ValueType* type = field ? field->type : nullptr;
        // Each pass goes one struct deeper, moving address and type together. For "a.b.c" the
        // lookup above finds "a", the first pass finds member "b" and the second "c", where no dot
        // is left. A missing member, or a dot after something that is no struct, sets type to null
        // and ends in "unknown field".
        while (type && dot != std::string_view::npos) {
            fieldPath.remove_prefix(dot + 1);
            dot = fieldPath.find('.');
            const MemberInfo* m =
                type->Struct() ? type->Struct()->FindMember(fieldPath.substr(0, dot)) : nullptr;
            address = m ? m->address(address) : nullptr;
            type = m ? m->type : nullptr;
        }
        if (type) {
            type->FromJson(address, value, *this);
        } else {
            Fail("unknown field");
        }
    }
    LeaveField();
    // References deferred outside a field must not be filed under this component.
    component_ = nullptr;
}

void SceneBuilder::ApplyOverrides(GameObject* object, const Json& j) {
    const Json* overrides = JsonMember(j, "overrides");
    if (!overrides) {
        return;
    }
    if (!overrides->is_object()) {
        Fail("\"overrides\" is {PATH: {KEY: VALUE, \"set\": {\"Type.field\": VALUE}}}, got " +
             detail::Describe(*overrides));
        return;
    }
    for (auto it = overrides->begin(); it != overrides->end() && !failed_; ++it) {
        const std::string& path = it.key();
        GameObject* target = object;
        if (!path.empty()) {
            // The search starts at this object, so the path does not repeat its name:
            // "Body/Wheel", not "Car/Body/Wheel".
            Transform* t = object->transform_.Find(path);
            if (!t) {
                Fail("\"overrides\": no object \"" + path + "\" below this one");
                return;
            }
            target = t->gameObject();
        }
        ObjectScope scope(*this, target, path);
        const Json& entry = it.value();
        if (!entry.is_object()) {
            Fail("an override is {KEY: VALUE, \"set\": {\"Type.field\": VALUE}}, got " +
                 detail::Describe(entry));
            return;
        }
        for (auto key = entry.begin(); key != entry.end(); ++key) {
            if (!OneOf(key.key(), kOverrideKeys)) {
                Fail("unknown override key \"" + key.key() + "\"");
                return;
            }
        }
        ApplyObjectKeys(target, entry);
        // Runs before "set", so an entry can add a component and address it by "set" at once.
        BuildComponents(target, entry);
        if (const Json* set = JsonMember(entry, "set")) {
            ApplySet(target, *set);
        }
    }
}

void SceneBuilder::ApplySet(GameObject* object, const Json& set) {
    if (!set.is_object()) {
        Fail("\"set\" is {\"Type.field\": VALUE, \"Type#N.field\": VALUE}, got " +
             detail::Describe(set));
        return;
    }
    for (auto it = set.begin(); it != set.end() && !failed_; ++it) {
        SetKey key;
        if (!ParseSetKey(it.key(), key)) {
            Fail("a \"set\" key is \"Type.field\" or \"Type#N.field\", got \"" + it.key() + "\"");
            return;
        }
        const TypeInfo* type = TypeRegistry::Find(key.type);
        Component* c = type ? NthComponent(object, *type, key.index) : nullptr;
        if (!c) {
            // There is no component to name, so the whole key serves as the label in the message.
            componentLabel_ = it.key();
            Fail(type ? "the object has no such component" : "unknown component type");
            componentLabel_.clear();
            return;
        }
        // Keeps the index, so a message says "Text#1.size" and tells components of one type apart.
        componentLabel_ = it.key().substr(0, it.key().find('.'));
        SetField(c, key.field, it.value());
        componentLabel_.clear();
    }
}

// Runs after the whole walk, so a reference may point at an object that stands later in the file.
void SceneBuilder::ResolveReferences() {
    for (Deferred& d : deferred_) {
        if (!d.assign) {
            continue; // replaced by a later value of the same field
        }
        GameObject* target = Resolve(d.path);
        std::string error;
        // Called even when Resolve found nothing: the assigner receives null and decides whether
        // that is an error.
        if (!d.assign(target, error)) {
            // The walk is over and its location is gone, so the one stored with the reference is
            // put back for Fail.
            objectPath_ = d.object ? d.object->Path() : "";
            componentLabel_ = d.component ? d.component->Type().name : "";
            field_ = d.field;
            Fail("reference \"" + d.path + "\": " + error);
            return;
        }
    }
    // Cleared together, as the map's indices mean nothing without the list.
    deferred_.clear();
    deferredOf_.clear();
}

void SceneBuilder::CheckRequired() {
    // Goes down through nested structs and builds the dotted name on the way. The lambda gets
    // itself as `self`, because it cannot name itself while its type is being deduced.
    auto check = [this](GameObject* object, Component* c, const std::string& name,
                        const ValueType& type, const void* value, auto& self) -> void {
        if (const StructInfo* s = type.Struct()) {
            for (const MemberInfo& m : s->members) {
                if (failed_) {
                    return;
                }
                const void* member = m.address(const_cast<void*>(value));
                if (m.required && m.type->IsEmpty(member)) {
                    objectPath_ = object->Path();
                    componentLabel_ = c->Type().name;
                    field_ = name + "." + m.name;
                    Fail("required, and left empty");
                    return;
                }
                self(object, c, name + "." + m.name, *m.type, member, self);
            }
        }
    };
    // Most types have nothing to check: they are looked at once.
    std::unordered_map<const TypeInfo*, bool> checked;
    auto needsCheck = [&checked](const TypeInfo& type) {
        auto found = checked.find(&type);
        if (found != checked.end()) {
            return found->second;
        }
        bool any = false;
        // A struct field counts even if nothing inside it is required. Looking inside is left to
        // the check itself.
        type.ForEachField(
            [&any](const FieldInfo& f) { any = any || f.required || f.type->Struct() != nullptr; });
        checked.emplace(&type, any);
        return any;
    };
    for (const auto& object : objects_) {
        for (const auto& c : object->Components()) {
            if (!needsCheck(c->Type())) {
                continue;
            }
            c->Type().ForEachField([&](const FieldInfo& f) {
                // Returning leaves only this callback, and ForEachField may go on to the next
                // field, so the flag is tested again here and after the loop.
                if (failed_) {
                    return;
                }
                const void* value = f.address(c.get());
                if (f.required && f.type->IsEmpty(value)) {
                    objectPath_ = object->Path();
                    componentLabel_ = c->Type().name;
                    field_ = f.name;
                    Fail("required, and left empty");
                    return;
                }
                check(object.get(), c.get(), f.name, *f.type, value, check);
            });
            if (failed_) {
                return;
            }
        }
    }
}

// Finds "/Car/Wheel" by root name "Car" and then "Wheel" below it, while "/Car/" gives the root
// itself. In a template's builder the only root is the template's own, and its references are
// resolved before the instance can be renamed, so its paths use the name in the template file.
GameObject* SceneBuilder::Resolve(const std::string& path) const {
    std::string_view rest(path);
    while (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    }
    size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    std::string_view below =
        slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (GameObject* root : roots_) {
        if (root->name() != rootName) {
            continue;
        }
        if (below.empty()) {
            return root;
        }
        // A miss goes on to the next root, since root names may repeat: with two roots called
        // "Car", the one that has a "Wheel" is found.
        if (Transform* t = root->transform_.Find(below)) {
            return t->gameObject();
        }
    }
    // Objects of the file win over live ones with the same path. The builder also works with no
    // runtime, and the result is then null.
    return Runtime::Exists() ? Runtime::Current().FindByPath(path) : nullptr;
}

} // namespace cd
