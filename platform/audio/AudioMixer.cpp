/*
 * Builds a mixer's tree of groups, finds groups by path and loads both from assets. Loading a
 * mixer parses its JSON and hands the paths to Create, which adds the master group, then the
 * listed paths with their parents, and registers the groups as assets. Loading a group goes
 * through its mixer instead: it loads the mixer by name and searches it. Groups are stored under
 * their full path from the master, so lookups expand their argument with FullPath before
 * comparing.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

#include "platform/runtime/JsonFile.h"

namespace cd {
namespace {

constexpr std::string_view kMaster = "Master";

// "Music" and "Master/Music" name the same group.
std::string FullPath(std::string_view path) {
    // The slash is part of the test, so "MasterFx" is an ordinary group and becomes
    // "Master/MasterFx".
    if (path == kMaster || path.starts_with("Master/")) {
        return std::string(path);
    }
    return "Master/" + std::string(path);
}

bool UnderOrAt(std::string_view path, std::string_view prefix) {
    // The character after the prefix must be a slash, so "Master/Drive" does not match
    // "Master/DriveBy". The size check comes first to keep that index in range.
    return path == prefix ||
           (path.starts_with(prefix) && path.size() > prefix.size() && path[prefix.size()] == '/');
}

} // namespace

float AudioMixerGroup::EffectiveVolume() const {
    // The volume field holds whatever was set; clamping happens here, level by level. A group at
    // 0.5 under a master at 0.8 gives 0.4, and a master set to 3 counts as 1.
    float v = std::clamp(volume, 0.0f, 1.0f);
    for (auto up = parent_; up; up = up->parent_) {
        v *= std::clamp(up->volume, 0.0f, 1.0f);
    }
    return v;
}

std::shared_ptr<AudioMixerGroup> AudioMixerGroup::LoadAsset(const std::filesystem::path&,
                                                            const std::string& name,
                                                            std::string& error) {
    // Only the first slash separates the mixer from the group: "GameMixer/Master/Music" splits
    // into "GameMixer" and "Master/Music".
    size_t slash = name.find('/');
    if (slash == std::string::npos) {
        error = "a mixer group is named \"<mixer>/<group path>\", got \"" + name + "\"";
        return nullptr;
    }
    auto mixer = AssetDatabase::Load<AudioMixer>(name.substr(0, slash), error);
    if (!mixer) {
        return nullptr;
    }
    auto group = mixer->FindGroup(name.substr(slash + 1));
    if (!group) {
        error = "the mixer " + mixer->name + " has no group " + name.substr(slash + 1);
    }
    return group;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(const std::string& name,
                                               const std::vector<std::string>& groupPaths) {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->name = name;
    // The master goes in first because master() returns the front of the list.
    mixer->AddGroup(kMaster);
    for (const std::string& path : groupPaths) {
        mixer->AddGroup(FullPath(path));
    }
    // Runs after all paths are added, so parents created implicitly are registered too. The link
    // back to the mixer is weak since the mixer already owns its groups; a shared one would keep
    // both alive forever.
    for (const auto& group : mixer->groups_) {
        group->mixer_ = mixer;
        AssetDatabase::Add<AudioMixerGroup>(name + "/" + group->path, group);
    }
    return mixer;
}

// Expects a full path. Returning an existing group makes duplicates harmless and lets paths share
// parents.
std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string_view path) {
    if (auto existing = FindGroup(path)) {
        return existing;
    }
    auto group = std::make_shared<AudioMixerGroup>();
    group->path = std::string(path);
    size_t slash = path.rfind('/');
    group->name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (slash != std::string_view::npos) {
        // The recursion ends at "Master", which has no slash. It stores the parent before this
        // group, so parents precede their children in groups_.
        group->parent_ = AddGroup(path.substr(0, slash));
    }
    groups_.push_back(group);
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view path) const {
    std::string full = FullPath(path);
    for (const auto& group : groups_) {
        if (group->path == full) {
            return group;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<AudioMixerGroup>>
AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    std::string full = FullPath(subPath);
    for (const auto& group : groups_) {
        if (UnderOrAt(group->path, full)) {
            out.push_back(group);
        }
    }
    return out;
}

bool AudioMixer::SetGroupVolume(std::string_view path, float volume) {
    auto group = FindGroup(path);
    if (group) {
        group->volume = volume;
    }
    return group != nullptr;
}

std::shared_ptr<AudioMixer> AudioMixer::LoadAsset(const std::filesystem::path& root,
                                                  const std::string& name, std::string& error) {
    std::filesystem::path file = root / kKind / (name + ".json");
    auto text = AssetDatabase::ReadText(file);
    if (!text) {
        error = "no mixer file " + file.string();
        return nullptr;
    }
    JsonFileContext ctx(file.string());
    Json doc;
    if (!ctx.ParseObject(*text, doc)) {
        error = ctx.error();
        return nullptr;
    }
    const Json* groups = JsonMember(doc, "groups");
    const Json* volumes = JsonMember(doc, "volumes");
    if (groups && !groups->is_array()) {
        error = file.string() + ": groups is not a list of group paths";
        return nullptr;
    }
    // Without a "groups" member the list is empty and the mixer has just its master group.
    std::vector<std::string> paths(groups ? groups->size() : 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        JsonField field(ctx, "groups");
        detail::JsonToString(paths[i], (*groups)[i], ctx);
        if (ctx.failed()) {
            error = ctx.error();
            return nullptr;
        }
    }
    // The groups must exist before the volumes are applied, because SetGroupVolume only changes
    // groups it can find.
    auto mixer = Create(name, paths);
    if (volumes && !volumes->is_object()) {
        error = file.string() + ": volumes is not an object of group volumes";
        return nullptr;
    }
    if (!volumes) {
        return mixer;
    }
    for (const auto& [path, value] : volumes->items()) {
        float volume = 0;
        detail::JsonToFloat(volume, value, ctx);
        // A volume for an unknown group fails the load just as a value that is not a number does.
        if (ctx.failed() || !mixer->SetGroupVolume(path, volume)) {
            error = file.string() + ": volumes." + path + " is not a number for a group";
            return nullptr;
        }
    }
    return mixer;
}

} // namespace cd
