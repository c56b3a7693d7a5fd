#pragma once

#include <string>

#include "platform/runtime/Ref.h"

namespace cd {

class Component;
class FrameStats;
class GameObject;
class Runtime;
struct FieldInfo;
struct QualityLevel;

// The developer overlay (F1): the scene hierarchy, the selected object's components with
// their reflected fields (edited as text, as scene files write them, applied on Enter), and
// graphs of the frame, update, fixed-step and drawing times.
class DevOverlay {
public:
    void Toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }

    struct Extras {
        int drawn = 0;
        int culled = 0;
        int drawCalls = 0;
        int shadowCalls = 0;
        size_t voices = 0;
        bool silent = false;
    };
    // Builds the overlay's windows for this frame; call between ImGui's NewFrame and Render.
    void Draw(Runtime& runtime, const FrameStats& stats, const Extras& extras);

    // How the quality list names a level: the settings screens' name for it, and the preset's.
    static std::string QualityLabel(const QualityLevel& level);

private:
    void DrawHierarchy(Runtime& runtime);
    void DrawNode(GameObject* object);
    void DrawInspector();
    void DrawComponent(Component& component, int index);
    void DrawField(Component& component, const FieldInfo& field);
    void DrawPerformance(Runtime& runtime, const FrameStats& stats, const Extras& extras);

    bool visible_ = false;
    Ref<GameObject> selected_;
    std::string lastError_;
};

} // namespace cd
