#pragma once
// Owns one ImGui context and runs the GUI passes of the program and of the tests.
//
// Order of calls with the window backend (GLFW + OpenGL3 backends of ImGui):
//
//   GuiContext gui;                                 // creates the context, builds the fonts
//   gui.makeCurrent();
//   ImGui_ImplGlfw_InitForOpenGL(window, true);     // after the context exists
//   ImGui_ImplOpenGL3_Init("#version 330");
//   every frame:
//     ImGui_ImplOpenGL3_NewFrame();                 // backends first: they fill io (mouse,
//     ImGui_ImplGlfw_NewFrame();                    // keys, display size, time) for this frame
//     gui.beginPass(width, height, dt);             // NewFrame + the full-screen host window
//     ... the components' GUI pass calls nw::gui::* ...
//     gui.endPass();                                // closes the host, ImGui::Render()
//     ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
//   at exit:
//     ImGui_ImplOpenGL3_Shutdown();
//     ImGui_ImplGlfw_Shutdown();
//     // then the GuiContext is destroyed
//
// Without a backend (tests, headless runs) the feed* calls below stand in for the window: they
// write ImGui's input state directly, and the next beginPass reads it.

#include <memory>
#include <string_view>

#include "platform/math_types.hpp"

struct ImGuiContext;

namespace nw {

namespace gui {
struct PassState;
}

// Keys that text fields understand; the headless feed maps them onto ImGui's key map.
enum class GuiKey {
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Delete,
    Backspace,
    Enter,
    Escape,
};

class GuiContext {
  public:
    GuiContext();
    ~GuiContext();
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    // Makes this context the one ImGui and the nw::gui calls use.
    void makeCurrent();
    ImGuiContext* imguiContext() const { return context_; }

    // Starts a pass: sets the display size and frame time (a time of 0 is raised to a tiny
    // positive one, as ImGui requires), calls ImGui::NewFrame and opens the host window.
    void beginPass(float screenWidth, float screenHeight, float dt);
    // Closes the host window and calls ImGui::Render; the draw data is then ImGui::GetDrawData().
    void endPass();
    bool inPass() const { return inPass_; }

    // Headless input, read by the next beginPass.
    void feedPointer(Vec2 topLeftPixels);
    void feedPointerButton(int button, bool down);  // 0 primary, 1 secondary, 2 middle
    void feedWheel(float notches);                  // positive scrolls up
    void feedText(std::string_view utf8);
    void feedKey(GuiKey key, bool down);

    gui::PassState& passState() { return *state_; }

  private:
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<gui::PassState> state_;
    bool inPass_ = false;
};

}  // namespace nw
