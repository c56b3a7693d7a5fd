#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Assets.h"

namespace cd {

class AudioMixer;

// A bus of a mixer that sources send their sound to. Its volume (0..1) multiplies with the
// volumes of the groups above it. As an asset it is named "<mixer>/<group path>", for example
// "GameMixer/Master/Music", which is how scene data sets a source's output.
class AudioMixerGroup : public Asset {
public:
    static constexpr const char* kKind = "mixergroups";
    static std::shared_ptr<AudioMixerGroup> LoadAsset(const std::filesystem::path& root,
                                                      const std::string& name, std::string& error);

    std::string name; // the last part of the path
    std::string path; // from the master group, "Master/Music"
    float volume = 1;

    std::shared_ptr<AudioMixerGroup> parent() const { return parent_; }
    std::shared_ptr<AudioMixer> audioMixer() const { return mixer_.lock(); }
    // This group's volume times those of the groups above it.
    float EffectiveVolume() const;

private:
    friend class AudioMixer;
    std::shared_ptr<AudioMixerGroup> parent_;
    std::weak_ptr<AudioMixer> mixer_;
};

// A tree of groups under "Master". File: assets/mixers/<name>.json,
//   {"groups": ["Master/Music", "Master/Effects/Driving"], "volumes": {"Master/Music": 0.8}}
// where every group's parents exist implicitly.
class AudioMixer : public Asset {
public:
    static constexpr const char* kKind = "mixers";
    static std::shared_ptr<AudioMixer> LoadAsset(const std::filesystem::path& root,
                                                 const std::string& name, std::string& error);
    // A mixer with the given group paths (and their parents). Its groups are registered as
    // assets under "<name>/<path>"; the mixer itself is registered by whoever keeps it.
    static std::shared_ptr<AudioMixer> Create(const std::string& name,
                                              const std::vector<std::string>& groupPaths);

    std::string name;

    const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }
    std::shared_ptr<AudioMixerGroup> master() const { return groups_.front(); }
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view path) const;
    // The groups a sub-path names: matched against the path from the master group, with or
    // without "Master/" in front, so "Driving" finds "Master/Driving" and the groups below it.
    std::vector<std::shared_ptr<AudioMixerGroup>>
    FindMatchingGroups(std::string_view subPath) const;

    bool SetGroupVolume(std::string_view path, float volume);

private:
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string_view path);

    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
};

} // namespace cd
