/*
 * Shows the engine's live objects as a tree in a Dear ImGui window, rebuilt from their current
 * state at each draw rather than kept between frames. toggle() creates the ImGui context and its
 * SDL and OpenGL backends; until that has succeeded, handle() and draw() return at once. handle()
 * passes events to ImGui ahead of the next draw(), which needs the window's GL context current and
 * comes before the buffer swap.
 */
#include "engine/platform/window/Inspector.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <string>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"

namespace sd {

Inspector::~Inspector() {
    if (!ready_) return;
    // Backends first, as both keep their state in the ImGui context destroyed last.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void Inspector::toggle() {
    visible_ = !visible_;
    // Set-up is tried once: hiding, an earlier success and an earlier failure all stop here.
    if (!visible_ || ready_ || failed_) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written next to the game
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        failed_ = true;
        visible_ = false;
        ImGui::DestroyContext();
        return;
    }
    ready_ = true;
}

bool Inspector::handle(const SDL_Event& e) {
    if (!ready_ || !visible_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // Keyboard capture is not reported, only the mouse's, as worked out at the last NewFrame().
    return ImGui::GetIO().WantCaptureMouse;
}

namespace {

void drawFields(const std::vector<std::pair<std::string, std::string>>& fields) {
    ImGui::Indent();
    for (const auto& [name, value] : fields) ImGui::Text("%s = %s", name.c_str(), value.c_str());
    ImGui::Unindent();
}

// One object as a tree node: its state, tag, layer and position, its engine components and its
// behaviours with their fields, then its children.
void drawObject(SceneObject& o) {
    // The nodes all share the label "obj", so the object's index is what keeps their open states
    // apart.
    ImGui::PushID(static_cast<int>(o.id().index));
    const bool active = o.activeInHierarchy();
    if (!active) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
    const bool open = ImGui::TreeNode("obj", "%s%s  [%s]%s", o.name().c_str(), active ? "" : " (inactive)", o.tag().c_str(),
                                      o.persistent() ? "  persistent" : "");
    if (!active) ImGui::PopStyleColor();
    if (open) {
        const Vec3 p = o.transform().position();
        ImGui::Text("layer %d  position %.2f %.2f %.2f", o.layer(), double(p.x), double(p.y), double(p.z));
        for (const ComponentType* type : componentTypes()) {
            if (!type->on(o)) continue;
            ImGui::BulletText("%s", type->key());
            drawFields(allFieldsDisplay([&](Fields& f) { type->describe(o, f); }));
        }
        if (const MeshFilter* m = o.meshFilter(); m && m->mesh)
            ImGui::BulletText("mesh %s (%zu vertices)", m->mesh->name.c_str(), m->mesh->vertices.size());
        for (const auto& b : o.behaviours()) {
            ImGui::BulletText("%s%s", b->className(), b->enabled() ? "" : " (disabled)");
            drawFields(allFieldsDisplay(*b));
        }
        for (int i = 0; i < o.childCount(); ++i)
            if (SceneObject* c = o.child(i)) drawObject(*c);
        // TreePop() belongs to an opened node only; PopID() below is due either way.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

}  // namespace

void Inspector::draw(Engine& engine, float frameSeconds) {
    if (!ready_ || !visible_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // With no ini file to restore from, these apply once per run, then leave the window where it
    // is dragged.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 420), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector (F1)")) {
        // A frameSeconds of 0.02 reads 20.00 ms (50 fps); zero reads 0 fps instead of dividing by
        // it.
        ImGui::Text("frame %.2f ms (%.0f fps)   scene %s", double(frameSeconds) * 1000.0,
                    frameSeconds > 0 ? 1.0 / double(frameSeconds) : 0.0, engine.scenes().currentName().c_str());
        ImGui::Text("time %.2f s  scale %.2f  real %.2f s", double(engine.time().time()), double(engine.time().timeScale()),
                    double(engine.time().realtimeSinceStartup()));
        ImGui::Separator();
        for (SceneObject* root : engine.rootObjects()) drawObject(*root);
    }
    // Due even when Begin() returned false for a collapsed window.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace sd
