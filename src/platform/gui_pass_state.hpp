#pragma once
// State of the GUI facade kept by a GuiContext: the container stack of the current pass, what the
// pointer queries read from the last pass, and the small records that make scroll views and
// windows behave across passes. Private to the facade (gui.cpp, gui_context.cpp).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui_layout.hpp"
#include "platform/math_types.hpp"

namespace nw::gui {

enum class ContainerKind { Host, Area, ScrollView, Window };

struct Container {
    ContainerKind kind = ContainerKind::Host;
    Vec2 origin{0, 0};      // screen position of rect (0, 0) inside this container
    std::uint32_t key = 0;  // seed for keys of absolute controls inside
    bool topLevel = false;  // host: controls here are recorded for pointerOverGui
};

struct ScrollRecord {
    Vec2 content{0, 0};  // extent of the content in the previous pass
    bool measured = false;
};

struct WindowRecord {
    ScreenRect returned;  // what endWindow returned last
    bool known = false;
};

struct OpenWindow {
    int id = 0;
    ScreenRect rect;
};

struct PassState {
    Layout layout;
    std::vector<Container> containers;
    std::vector<OpenWindow> windows;
    std::vector<Axis> groupAxes;            // open layout groups, to match their end calls
    std::vector<std::uint32_t> scrollKeys;  // open scroll views

    // Pointer queries answer from the last completed pass.
    std::vector<ScreenRect> hitRects, lastHitRects;
    bool textFocus = false, lastTextFocus = false;
    bool lastPointerCaptured = false;
    Vec2 screen{0, 0};

    // Absolute controls are keyed by kind and rectangle; a repeat within one container in one
    // pass gets an occurrence number so the two stay apart.
    std::unordered_map<std::uint32_t, int> occurrences;
    std::unordered_map<std::uint32_t, ScrollRecord> scrolls;
    std::unordered_map<int, WindowRecord> windowRecords;

    std::string labelScratch;  // "text###key" labels for ImGui
    std::string textScratch;   // text field buffer for the by-value form
};

// The state of the GuiContext whose pass is running; aborts with a message when none is.
PassState& activePass();
// The state of the current GuiContext, pass or not; null when there is none.
PassState* currentState();

// Called by GuiContext around each pass.
void openHost(PassState& state, Vec2 screen);
void closeHost(PassState& state);

}  // namespace nw::gui
