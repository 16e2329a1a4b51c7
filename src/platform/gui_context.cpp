/*
 * Brackets each GUI pass around one ImGui context: beginPass writes size and time, calls NewFrame
 * and opens the host, and endPass closes the host and renders. The two must alternate, or the
 * program aborts. Fed input goes straight into ImGuiIO, where the next NewFrame finds it. Two
 * notions of "current" run side by side: ImGui's own context pointer, and gCurrent, through which
 * the gui functions find their PassState. makeCurrent sets both, while the feed functions switch
 * only ImGui's.
 */
#include "platform/gui_context.hpp"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui_pass_state.hpp"

namespace nw {

namespace {

// Not owned. The first GuiContext built while this is null takes it, makeCurrent moves it, and the
// destructor of the context it points to clears it.
GuiContext* gCurrent = nullptr;

ImGuiKey imguiKeyFor(GuiKey key) {
    switch (key) {
        case GuiKey::Tab:
            return ImGuiKey_Tab;
        case GuiKey::Left:
            return ImGuiKey_LeftArrow;
        case GuiKey::Right:
            return ImGuiKey_RightArrow;
        case GuiKey::Up:
            return ImGuiKey_UpArrow;
        case GuiKey::Down:
            return ImGuiKey_DownArrow;
        case GuiKey::Home:
            return ImGuiKey_Home;
        case GuiKey::End:
            return ImGuiKey_End;
        case GuiKey::Delete:
            return ImGuiKey_Delete;
        case GuiKey::Backspace:
            return ImGuiKey_Backspace;
        case GuiKey::Enter:
            return ImGuiKey_Enter;
        case GuiKey::Escape:
            return ImGuiKey_Escape;
    }
    // Reached only by a value outside the enumerators, as the switch has a case for each of them.
    return ImGuiKey_Tab;
}

}  // namespace

namespace gui {

PassState* currentState() {
    return gCurrent ? &gCurrent->passState() : nullptr;
}

bool passOpen() {
    return gCurrent && gCurrent->inPass();
}

PassState& activePass() {
    if (!gCurrent || !gCurrent->inPass()) {
        std::fprintf(stderr, "gui: a GUI call was made outside GuiContext::beginPass/endPass\n");
        std::abort();
    }
    return gCurrent->passState();
}

}  // namespace gui

GuiContext::GuiContext() : state_(std::make_unique<gui::PassState>()) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Window layout is rebuilt from the scenes every run; nothing is to be saved to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The headless feed writes io.KeysDown at ImGui's own key indices; a window backend
    // replaces this map with its key codes when it is initialised.
    for (int k = 0; k < ImGuiKey_COUNT; ++k)
        io.KeyMap[k] = k;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.FrameRounding = 2;
    style.WindowBorderSize = 1;
    // NewFrame refuses to run without a built atlas; the renderer uploads it later.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // Building a second context leaves ImGui on the one that was current before; only when there
    // was none does the new one stay selected.
    ImGui::SetCurrentContext(previous ? previous : context_);
    if (!gCurrent) gCurrent = this;
}

GuiContext::~GuiContext() {
    if (gCurrent == this) gCurrent = nullptr;
    // ImGui must not keep pointing at a context that is about to be destroyed.
    if (ImGui::GetCurrentContext() == context_) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(context_);
}

void GuiContext::makeCurrent() {
    gCurrent = this;
    ImGui::SetCurrentContext(context_);
}

void GuiContext::beginPass(float screenWidth, float screenHeight, float dt) {
    if (inPass_) {
        std::fprintf(stderr, "gui: beginPass called twice without endPass\n");
        std::abort();
    }
    makeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screenWidth, screenHeight);
    // The comparison is also false for a negative or NaN dt, so those end up at 1e-6 as well.
    io.DeltaTime = dt > 1e-6f ? dt : 1e-6f;
    ImGui::NewFrame();
    // Set before openHost, so that activePass already answers while the host is being opened;
    // endPass likewise clears it only after closeHost.
    inPass_ = true;
    gui::openHost(*state_, Vec2{screenWidth, screenHeight});
}

void GuiContext::endPass() {
    if (!inPass_) {
        std::fprintf(stderr, "gui: endPass called without beginPass\n");
        std::abort();
    }
    makeCurrent();
    gui::closeHost(*state_);
    inPass_ = false;
    ImGui::Render();
}

void GuiContext::feedPointer(Vec2 topLeftPixels) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().MousePos = ImVec2(topLeftPixels.x, topLeftPixels.y);
}

void GuiContext::feedPointerButton(int button, bool down) {
    ImGui::SetCurrentContext(context_);
    if (button >= 0 && button < IM_ARRAYSIZE(ImGui::GetIO().MouseDown)) {
        ImGui::GetIO().MouseDown[button] = down;
    }
}

void GuiContext::feedWheel(float notches) {
    ImGui::SetCurrentContext(context_);
    // Adds rather than assigns, so feeds of 1 and 2 before one pass scroll by 3 notches.
    ImGui::GetIO().MouseWheel += notches;
}

void GuiContext::feedText(std::string_view utf8) {
    ImGui::SetCurrentContext(context_);
    const std::string copy(utf8);  // AddInputCharactersUTF8 wants a terminated string
    ImGui::GetIO().AddInputCharactersUTF8(copy.c_str());
}

void GuiContext::feedKey(GuiKey key, bool down) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Going through KeyMap keeps this working with either the identity map of the constructor or a
    // backend's key codes. A key the map leaves at -1 is dropped by the range check. The slot
    // stays down until the same key is fed with down false.
    const int index = io.KeyMap[imguiKeyFor(key)];
    if (index >= 0 && index < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[index] = down;
}

}  // namespace nw
