/*
 * Builds three ImGui windows from the live game each frame and writes edits straight back into it.
 * The hierarchy walk sets selected_ and the inspector, built after it, reads the same reference,
 * so a click shows its object within that frame. Component fields travel as text through their
 * type's ToText and FromText, and a refused text edit leaves its message in lastError_ for the
 * inspector to show. The performance window plots timings already gathered in FrameStats and
 * Extras, and its quality list changes the level at once.
 */
#include "platform/desktop/DevOverlay.h"

#include <cstdio>
#include <imgui.h>

#include "platform/desktop/FrameStats.h"
#include "platform/render/QualitySettings.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

const ImVec4 kInactive(0.55f, 0.55f, 0.6f, 1);
const ImVec4 kWarning(1, 0.45f, 0.35f, 1);

// Plots a series oldest sample first. Until the ring is full its samples start at index 0;
// afterwards `next` is the oldest slot, so with next = 5 the plot starts at values[5], wraps round
// and ends at values[4].
void Graph(const char* label, const FrameStats::Series& series, float scaleMax) {
    char overlay[64];
    std::snprintf(overlay, sizeof overlay, "%.2f ms (avg %.2f, max %.2f)", series.Last(),
                  series.Average(), series.Max());
    int offset = series.count < FrameStats::kSamples ? 0 : static_cast<int>(series.next);
    ImGui::PlotLines(label, series.values.data(), static_cast<int>(series.count), offset, overlay,
                     0, scaleMax, ImVec2(0, 56));
}

} // namespace

// While hidden it submits no windows, but the selection and the last error stay for the next
// showing.
void DevOverlay::Draw(Runtime& runtime, const FrameStats& stats, const Extras& extras) {
    if (!visible_) {
        return;
    }
    DrawHierarchy(runtime);
    DrawInspector();
    DrawPerformance(runtime, stats, extras);
}

void DevOverlay::DrawHierarchy(Runtime& runtime) {
    // FirstUseEver applies these only when ImGui has no stored placement for the window, so one
    // the user has moved stays put.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, 420), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Hierarchy")) {
        ImGui::TextDisabled("Scene: %s", runtime.ActiveSceneName().c_str());
        for (GameObject* root : runtime.SceneRoots()) {
            DrawNode(root);
        }
        if (!runtime.SurvivorRoots().empty()) {
            ImGui::Separator();
            ImGui::TextDisabled("Kept across scenes");
            for (GameObject* root : runtime.SurvivorRoots()) {
                DrawNode(root);
            }
        }
    }
    // End pairs with Begin even when Begin returns false for a collapsed window, so it stays
    // outside the if.
    ImGui::End();
}

// Draws one object and, while its node is open, its children by recursion.
void DevOverlay::DrawNode(GameObject* object) {
    const auto& children = object->transform().children();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (children.empty()) {
        // A leaf pushes nothing on the tree stack, so it must not be popped; the children.empty()
        // test further down keeps the two in step.
        flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    }
    if (selected_.get() == object) {
        flags |= ImGuiTreeNodeFlags_Selected;
    }
    bool inactive = !object->activeInHierarchy();
    if (inactive) {
        ImGui::PushStyleColor(ImGuiCol_Text, kInactive);
    }
    // The object's address is the node's ID, so siblings with the same name open and close
    // separately.
    bool open = ImGui::TreeNodeEx(object, flags, "%s", object->name().c_str());
    if (inactive) {
        ImGui::PopStyleColor();
    }
    // A click on the arrow only folds the node. Choosing an object drops the old error, which
    // belonged to a field of the earlier selection.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
        selected_.Reset(object);
        lastError_.clear();
    }
    if (open && !children.empty()) {
        for (Transform* child : children) {
            DrawNode(child->gameObject());
        }
        ImGui::TreePop();
    }
}

void DevOverlay::DrawInspector() {
    ImGui::SetNextWindowPos(ImVec2(320, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) {
        GameObject* object = selected_.get();
        if (!object) {
            ImGui::TextDisabled("Select an object in the hierarchy.");
        } else {
            // This box edits the object's own flag, while the hierarchy greys by
            // activeInHierarchy, so the two can differ.
            bool active = object->activeSelf();
            if (ImGui::Checkbox("##active", &active)) {
                object->SetActive(active);
            }
            ImGui::SameLine();
            ImGui::Text("%s", object->Path().c_str());
            ImGui::TextDisabled("tag %s, layer %d", object->tag().c_str(), object->layer());
            if (!lastError_.empty()) {
                ImGui::TextColored(kWarning, "%s", lastError_.c_str());
            }
            // The position among the components serves as the ImGui ID scope in DrawComponent.
            int index = 0;
            for (const auto& component : object->Components()) {
                DrawComponent(*component, index++);
            }
        }
    }
    ImGui::End();
}

void DevOverlay::DrawComponent(Component& component, int index) {
    // Without this scope two components would share the "##enabled" ID, and two of one type their
    // header and field IDs as well.
    ImGui::PushID(index);
    bool enabled = component.enabled();
    if (ImGui::Checkbox("##enabled", &enabled)) {
        component.set_enabled(enabled);
    }
    ImGui::SameLine();
    if (ImGui::CollapsingHeader(component.Type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        component.Type().ForEachField([&](const FieldInfo& field) { DrawField(component, field); });
    }
    ImGui::PopID();
}

// Reads the field afresh each frame through its reflected address and writes back only when the
// widget reports an edit.
void DevOverlay::DrawField(Component& component, const FieldInfo& field) {
    void* address = field.address(&component);
    std::string text = field.type->ToText(address);
    ImGui::PushID(field.name.c_str());
    // The widget is chosen by the text, not by the declared type: whatever reads exactly "true" or
    // "false" gets a checkbox.
    if (text == "true" || text == "false") {
        bool value = text == "true";
        if (ImGui::Checkbox(field.name.c_str(), &value)) {
            field.type->FromText(address, value ? "true" : "false", lastError_);
        }
    } else {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        // Applied on Enter, so a half-typed value never reaches the game.
        if (ImGui::InputText(field.name.c_str(), buffer, sizeof buffer,
                             ImGuiInputTextFlags_EnterReturnsTrue)) {
            std::string error;
            if (field.type->FromText(address, buffer, error)) {
                lastError_.clear();
            } else {
                // The field's name goes in front because the message appears at the top of the
                // inspector, away from the field.
                lastError_ = field.name + ": " + error;
            }
        }
    }
    ImGui::PopID();
}

std::string DevOverlay::QualityLabel(const QualityLevel& level) {
    // The settings screens' name first: a player reporting "High" finds it here.
    if (level.menuName.empty()) {
        return level.name + " (no menu button)";
    }
    // Equal names appear once; a menu name "High" on a preset named "Fine" gives "High (Fine
    // preset)".
    return level.menuName == level.name ? level.name
                                        : level.menuName + " (" + level.name + " preset)";
}

void DevOverlay::DrawPerformance(Runtime& runtime, const FrameStats& stats, const Extras& extras) {
    ImGui::SetNextWindowPos(ImVec2(750, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(380, 420), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Performance")) {
        float average = stats.frame.Average();
        // The rate comes from the mean frame time, so 20 ms shows as 50.0; before the first sample
        // the mean is 0 and the rate shows as 0 instead of dividing by it.
        ImGui::Text("%.1f frames a second, time scale %.2f", average > 0 ? 1000.0f / average : 0.0f,
                    runtime.clock().timeScale);
        Graph("frame", stats.frame, 50);
        Graph("update", stats.update, 20);
        Graph("fixed steps", stats.physics, 10);
        Graph("drawing", stats.draw, 30);
        ImGui::Text("draw calls %d (shadow %d)", extras.drawCalls, extras.shadowCalls);
        ImGui::Text("meshes drawn %d, culled %d", extras.drawn, extras.culled);
        if (extras.silent) {
            ImGui::TextUnformatted("sound: no audio device");
        } else {
            ImGui::Text("sound: %zu voices", extras.voices);
        }
        int level = QualitySettings::GetQualityLevel();
        const std::vector<QualityLevel>& levels = QualitySettings::levels();
        // The level is checked against the list before indexing, so one outside it shows as "?".
        std::string shown = level >= 0 && level < static_cast<int>(levels.size())
                                ? QualityLabel(levels[level])
                                : "?";
        if (ImGui::BeginCombo("quality", shown.c_str())) {
            for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
                if (ImGui::Selectable(QualityLabel(levels[i]).c_str(), i == level)) {
                    QualitySettings::SetQualityLevel(i, true);
                }
            }
            ImGui::EndCombo();
        }
    }
    ImGui::End();
}

} // namespace cd
