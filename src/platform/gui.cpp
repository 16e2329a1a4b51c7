// [SECTION] helpers: keys, placement, recording
// [SECTION] host window
// [SECTION] widgets (shared by absolute and layout forms)
// [SECTION] absolute controls and areas
// [SECTION] layout controls, groups, scroll views
// [SECTION] windows

#include "platform/gui.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/gui_layout.hpp"
#include "platform/gui_pass_state.hpp"

namespace nw::gui {

// ---------------------------------------------------------------------------------------------
// [SECTION] helpers: keys, placement, recording
// ---------------------------------------------------------------------------------------------

namespace {

// The value is mixed into a control's key, so a button and a toggle with the same rectangle get
// different ImGui ids.
enum class Kind : std::uint32_t {
    Label = 1,
    Box,
    Button,
    TextField,
    Toggle,
    Grid,
    HSlider,
    VSlider,
    HScrollbar,
    Area,
    ScrollView,
    Window,
};

constexpr float kLineHeight = 20;
constexpr float kTextPadX = 3;
constexpr float kTextPadY = 3;
constexpr float kGridGap = 2;
constexpr float kSliderThumb = 10;
constexpr float kScrollbarThumbMin = 12;
constexpr float kScrollViewBar = 12;
constexpr float kWheelStep = 40;
constexpr float kWindowTitleHeight = 18;
constexpr float kWindowPadding = 4;
// ImGui's own scrolling is turned off for areas, scroll views and windows alike, because
// beginScrollView handles the wheel, the bars and the offset itself.
constexpr ImGuiWindowFlags kContainerFlags = ImGuiWindowFlags_NoScrollbar |
                                             ImGuiWindowFlags_NoScrollWithMouse |
                                             ImGuiWindowFlags_NoSavedSettings;

// Stops the program in every build type, unlike an assert: after an unbalanced begin or end, the
// container, layout and ImGui stacks would no longer match.
[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "gui: %s\n", what);
    std::abort();
}

// A rectangle in screen points, stored as its top-left and bottom-right corners.
struct Screen {
    ImVec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    ImVec2 size() const { return ImVec2(width(), height()); }
    // Widgets leave early on an empty or inverted rectangle, because ImGui asserts on an invisible
    // button of zero size and reads a zero button size as a request to fit the text.
    bool usable() const { return width() > 0 && height() > 0; }
};

// Layout rectangles are already in screen points, since the layout roots start at screen
// positions; adding the container's origin here would count it twice.
Screen fromRect(const ScreenRect& r) {
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// Absolute controls are given relative to the innermost container: in an area at (100, 50), a
// control at (10, 20) lands at (110, 70).
Screen absolute(const PassState& st, const ScreenRect& r) {
    const Vec2 o = st.containers.back().origin;
    return {{o.x + r.x, o.y + r.y}, {o.x + r.x + r.width, o.y + r.y + r.height}};
}

// Builds an identity that holds from pass to pass as long as container, kind and rectangle stay
// the same. The exact bits of the floats are hashed, so a control that moves within its container
// becomes a new one to ImGui.
std::uint32_t absoluteKey(PassState& st, Kind kind, const ScreenRect& r) {
    std::uint32_t k = hashMix(st.containers.back().key, static_cast<std::uint32_t>(kind));
    k = hashMix(k, std::bit_cast<std::uint32_t>(r.x));
    k = hashMix(k, std::bit_cast<std::uint32_t>(r.y));
    k = hashMix(k, std::bit_cast<std::uint32_t>(r.width));
    k = hashMix(k, std::bit_cast<std::uint32_t>(r.height));
    // Identical controls are told apart by their order in the pass: the first gets 0, the second
    // 1. The counters restart in openHost, so the same call order gives the same keys again.
    const int occurrence = st.occurrences[k]++;
    return hashMix(k, static_cast<std::uint32_t>(occurrence));
}

// Only rectangles directly in the host are kept. Controls inside an area or scroll view are
// covered by that container's own rectangle, and a window adds its whole rectangle in endWindow.
void record(PassState& st, const Screen& s) {
    if (st.containers.back().topLevel) {
        st.hitRects.push_back({s.min.x, s.min.y, s.width(), s.height()});
    }
}

// ImGui labels carry the visible text and, after "###", the part that makes the id; the id then
// does not change when a caption does (for example "Script: on" / "Script: off").
const char* idLabel(PassState& st, std::string_view text, const char* idSuffix) {
    // The returned pointer refers to this shared buffer and holds only until the next idLabel
    // call, so it must be used at once.
    st.labelScratch.assign(text);
    st.labelScratch.append(idSuffix);
    return st.labelScratch.c_str();
}

// The end pointer is passed because a string_view need not end in a null character.
Vec2 textSize(std::string_view text) {
    const ImVec2 s = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    return {s.x, s.y};
}

ImU32 color(ImGuiCol c) {
    return ImGui::GetColorU32(c);
}

// std::clamp requires ordered bounds, but sliders may run backwards, for example from 10 down to
// 0.
float clampBetween(float v, float a, float b) {
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

// Text at the top left of a rectangle with a small padding, clipped to it.
void drawText(const Screen& s, std::string_view text, bool centredX) {
    const Vec2 ts = textSize(text);
    // The padding shrinks in tight rectangles. For text 13 high, a height of 20 gives the full 3,
    // a height of 16 gives 1.5, which centres it, and a height below 13 gives 0.
    const float padY = std::min(kTextPadY, std::max(0.0f, (s.height() - ts.y) * 0.5f));
    // Centred text that is too wide falls back to the left padding, so its beginning stays visible
    // and the end is clipped.
    const float x =
        centredX ? s.min.x + std::max(kTextPadX, (s.width() - ts.x) * 0.5f) : s.min.x + kTextPadX;
    const ImVec4 clip(s.min.x, s.min.y, s.max.x, s.max.y);
    // The null font and zero size stand for ImGui's current font and size.
    ImGui::GetWindowDrawList()->AddText(nullptr, 0.0f, ImVec2(x, s.min.y + padY),
                                        color(ImGuiCol_Text), text.data(),
                                        text.data() + text.size(), 0.0f, &clip);
}

void drawBoxBackground(const Screen& s) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(s.min, s.max, color(ImGuiCol_PopupBg));
    dl->AddRect(s.min, s.max, color(ImGuiCol_Border));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] host window
// ---------------------------------------------------------------------------------------------

void openHost(PassState& st, Vec2 screen) {
    // Clears what belongs to a single pass. The scroll and window records and the last... values
    // are left alone, because they carry results from the previous pass into this one.
    st.screen = screen;
    st.layout.beginPass();
    st.containers.clear();
    st.windows.clear();
    st.groupAxes.clear();
    st.scrollKeys.clear();
    st.occurrences.clear();
    st.hitRects.clear();
    st.textFocus = false;

    // One transparent window over the whole screen holds every absolute control; it never takes
    // focus to the front, so movable windows stay above it.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(screen.x, screen.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::Begin("##nw_gui_host", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse);
    // Begin has read the three style values by now; popping them here keeps them from reaching
    // windows opened later in the pass.
    ImGui::PopStyleVar(3);

    const std::uint32_t hostKey = 0x6e77u;
    // The host is the one container marked top level, which is what makes record() keep the
    // rectangles of controls placed in it.
    st.containers.push_back({ContainerKind::Host, {0, 0}, hostKey, true});
    st.layout.beginRoot(hashMix(hostKey, 1), {0, 0}, screen);
}

void closeHost(PassState& st) {
    // Only the host itself may remain. This is checked before the layout root and the ImGui window
    // are closed, since those calls would otherwise act on the wrong one.
    if (st.containers.size() != 1) {
        misuse("an area, scroll view or window was left open at the end of the GUI pass");
    }
    st.layout.endRoot();
    ImGui::End();
    st.containers.pop_back();
    // Publishes this pass's rectangles for pointerOverGui and hands the old list back for reuse;
    // openHost empties it.
    std::swap(st.lastHitRects, st.hitRects);
    st.lastTextFocus = st.textFocus;
    // A drag that leaves its control (a slider pulled past its end, a window being moved) still
    // belongs to the GUI; an active text field does not hold the pointer.
    st.lastPointerCaptured = ImGui::IsAnyItemActive() && !st.textFocus;
}

float screenWidth() {
    const PassState* st = currentState();
    return st ? st->screen.x : 0.0f;
}

float screenHeight() {
    const PassState* st = currentState();
    return st ? st->screen.y : 0.0f;
}

// Answers from the last finished pass, so the result does not change while a pass is being built.
bool textFieldHasFocus() {
    const PassState* st = currentState();
    return st && st->lastTextFocus;
}

// ImGui's own WantCaptureMouse would not do here: the host window covers the whole screen and
// counts as hovered everywhere. The pointer is tested against the rectangles recorded in the last
// finished pass instead.
bool pointerOverGui() {
    const PassState* st = currentState();
    if (!st || !ImGui::GetCurrentContext()) return false;
    if (st->lastPointerCaptured) return true;
    const ImVec2 m = ImGui::GetIO().MousePos;
    const Vec2 p{m.x, m.y};
    return std::any_of(st->lastHitRects.begin(), st->lastHitRects.end(),
                       [p](const ScreenRect& r) { return r.contains(p); });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] widgets (shared by absolute and layout forms)
// ---------------------------------------------------------------------------------------------

namespace {

// The key forms an id scope around the fixed "###b" label, so the identity comes from the key
// alone and two buttons with the same caption do not clash.
bool doButton(PassState& st, const Screen& s, std::uint32_t key, std::string_view text,
              bool highlighted = false) {
    if (!s.usable()) return false;
    ImGui::PushID(static_cast<int>(key));
    ImGui::SetCursorScreenPos(s.min);
    // Only the resting colour is replaced, so hovering and pressing still show. The pop below must
    // depend on the same condition.
    if (highlighted) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    }
    const bool pressed = ImGui::Button(idLabel(st, text, "###b"), s.size());
    if (highlighted) ImGui::PopStyleColor();
    ImGui::PopID();
    return pressed;
}

bool doTextField(PassState& st, const Screen& s, std::uint32_t key, std::string& text) {
    if (!s.usable()) return false;
    ImGui::PushID(static_cast<int>(key));
    ImGui::SetCursorScreenPos(s.min);
    ImGui::PushItemWidth(s.width());
    // The frame of an ImGui text field is as high as the font plus twice the vertical padding.
    const float padY = std::max(0.0f, (s.height() - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, padY));
    // This overload comes from imgui_stdlib and resizes the string as the user types, so there is
    // no fixed length limit.
    const bool changed = ImGui::InputText("###f", &text);
    // Set if any field of the pass is active, and not reset by later fields. closeHost copies it
    // for textFieldHasFocus and uses it to leave the pointer free.
    if (ImGui::IsItemActive()) st.textFocus = true;
    ImGui::PopStyleVar();
    ImGui::PopItemWidth();
    ImGui::PopID();
    return changed;
}

// ImGui supplies only the click area; the box, tick and text are drawn by hand so that they fit
// any height.
bool doToggle(const Screen& s, std::uint32_t key, bool value, std::string_view text) {
    if (!s.usable()) return value;
    ImGui::PushID(static_cast<int>(key));
    ImGui::SetCursorScreenPos(s.min);
    // The hover and held queries refer to the last submitted item, so they have to follow this
    // call directly.
    const bool clicked = ImGui::InvisibleButton("###t", s.size());
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    ImGui::PopID();
    // Flipping before the drawing makes the tick match the returned value in the same pass.
    if (clicked) value = !value;

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float side = std::min(14.0f, s.height());
    const ImVec2 b0(s.min.x + 2, s.min.y + (s.height() - side) * 0.5f);
    const ImVec2 b1(b0.x + side, b0.y + side);
    dl->AddRectFilled(b0, b1,
                      color(held      ? ImGuiCol_FrameBgActive
                            : hovered ? ImGuiCol_FrameBgHovered
                                      : ImGuiCol_FrameBg),
                      2.0f);
    if (value) {
        // The tick's points are laid out on a 14 by 14 box and scaled to the real one: in a toggle
        // 7 high, t is 0.5 and the point (6, 10) lies at (3, 5).
        const float t = side / 14.0f;
        const ImVec2 p0(b0.x + 3 * t, b0.y + 7 * t), p1(b0.x + 6 * t, b0.y + 10 * t),
            p2(b0.x + 11 * t, b0.y + 4 * t);
        dl->AddLine(p0, p1, color(ImGuiCol_CheckMark), 2.0f);
        dl->AddLine(p1, p2, color(ImGuiCol_CheckMark), 2.0f);
    }
    drawText({{b1.x + 3, s.min.y}, s.max}, text, false);
    return value;
}

// Draws the choices row by row as buttons and returns the index of the one pressed, or `selected`
// unchanged. An index outside the list highlights nothing.
int doGrid(PassState& st, const Screen& s, std::uint32_t key, int selected, const TextList& texts,
           int xCount) {
    const int n = texts.size();
    if (n == 0 || !s.usable()) return selected;
    // The early return for an empty list also keeps these bounds in order, since n is at least 1
    // here.
    const int columns = std::clamp(xCount, 1, n);
    // Rounds up, so a part-filled last row counts: 7 texts in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (n + columns - 1) / columns;
    // The gaps are taken off first: a width of 100 with 3 columns leaves (100 - 4) / 3 = 32 for
    // each cell.
    const float cellW =
        (s.width() - kGridGap * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const float cellH =
        (s.height() - kGridGap * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    int result = selected;
    for (int i = 0; i < n; ++i) {
        const float x = s.min.x + static_cast<float>(i % columns) * (cellW + kGridGap);
        const float y = s.min.y + static_cast<float>(i / columns) * (cellH + kGridGap);
        const Screen cell{{x, y}, {x + cellW, y + cellH}};
        // Highlighting compares with the incoming `selected`, so a new choice lights up once the
        // caller passes the returned index back.
        if (doButton(st, cell, hashMix(key, static_cast<std::uint32_t>(i)), texts[i],
                     i == selected)) {
            result = i;
        }
    }
    return result;
}

// Fraction 0..1 of a value between two ends given in either order.
float fractionOf(float value, float from, float to) {
    // Avoids 0 / 0 for an empty range. Reversed ends work because both differences change sign: 2
    // on a slider from 10 to 0 gives -8 / -10 = 0.8.
    if (from == to) return 0.0f;
    return std::clamp((value - from) / (to - from), 0.0f, 1.0f);
}

// A slider along one axis: the thumb follows the pointer while the control is held (a press
// anywhere on the track jumps the thumb there). `from` is at the left or top end.
float doSlider(const Screen& s, std::uint32_t key, float value, float from, float to,
               bool vertical) {
    // The value is limited even when the control is too small to show, so the result lies within
    // the range whether or not the user touches it.
    value = clampBetween(value, from, to);
    if (!s.usable()) return value;
    ImGui::PushID(static_cast<int>(key));
    ImGui::SetCursorScreenPos(s.min);
    ImGui::InvisibleButton("###s", s.size());
    const bool held = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();

    const float length = vertical ? s.height() : s.width();
    const float thumb = std::min(kSliderThumb, length);
    // The thumb's leading edge moves over the track minus the thumb's own length, which keeps the
    // thumb inside the control at both ends.
    const float travel = length - thumb;
    const float start = vertical ? s.min.y : s.min.x;
    if (held) {
        const ImVec2 m = ImGui::GetIO().MousePos;
        // Half a thumb is subtracted so that the thumb centres on the pointer. On a track 110 long
        // the travel is 100; a pointer 30 from the start gives 25 / 100 = 0.25, which is 2 on a
        // slider from 0 to 8.
        const float along = (vertical ? m.y : m.x) - start - thumb * 0.5f;
        const float t = travel > 0 ? std::clamp(along / travel, 0.0f, 1.0f) : 0.0f;
        value = clampBetween(from + t * (to - from), from, to);
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Computed again from the final value, so the thumb is drawn where this pass's drag put it.
    const float t = fractionOf(value, from, to);
    if (vertical) {
        const float cx = (s.min.x + s.max.x) * 0.5f;
        dl->AddRectFilled(ImVec2(cx - 2, s.min.y), ImVec2(cx + 2, s.max.y), color(ImGuiCol_FrameBg),
                          2.0f);
        const float y = s.min.y + t * travel;
        dl->AddRectFilled(ImVec2(s.min.x, y), ImVec2(s.max.x, y + thumb),
                          color(held || hovered ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab),
                          2.0f);
    } else {
        const float cy = (s.min.y + s.max.y) * 0.5f;
        dl->AddRectFilled(ImVec2(s.min.x, cy - 2), ImVec2(s.max.x, cy + 2), color(ImGuiCol_FrameBg),
                          2.0f);
        const float x = s.min.x + t * travel;
        const float h = std::min(s.height(), 16.0f);
        dl->AddRectFilled(ImVec2(x, cy - h * 0.5f), ImVec2(x + thumb, cy + h * 0.5f),
                          color(held || hovered ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab),
                          2.0f);
    }
    return value;
}

// A scrollbar along one axis over [from, to] with a thumb covering `size` of it. Pressing the
// thumb drags it from where it was taken; pressing the track centres the thumb on the pointer.
float doScrollbar(const Screen& s, std::uint32_t key, float value, float size, float from, float to,
                  bool vertical) {
    // The value is the start of the visible part, so it stops `size` short of the end: with a
    // range of 0 to 300 and a size of 100 it runs from 0 to 200.
    const float span = (to - from) - size;  // range of the thumb's leading edge
    value = clampBetween(value, from, from + span);
    if (!s.usable()) return value;
    ImGui::PushID(static_cast<int>(key));
    ImGui::SetCursorScreenPos(s.min);
    // Names the stored grab offset. It is taken inside the pushed id, so each scrollbar has its
    // own entry in the window's storage.
    const ImGuiID grabId = ImGui::GetID("###g");
    ImGui::InvisibleButton("###s", s.size());
    const bool held = ImGui::IsItemActive();
    const bool activated = ImGui::IsItemActivated();
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();

    const float length = vertical ? s.height() : s.width();
    const float range = to - from;
    const float share = range != 0 ? std::fabs(size / range) : 1.0f;
    // A track of 200 showing 100 of 400 gets a thumb of 50. The minimum keeps it large enough to
    // grab, and is itself capped by the track length so that the clamp's bounds stay in order.
    const float thumb = std::clamp(length * share, std::min(kScrollbarThumbMin, length), length);
    const float travel = length - thumb;
    const float start = vertical ? s.min.y : s.min.x;
    float thumbStart = start + fractionOf(value, from, from + span) * travel;
    if (held) {
        const ImVec2 m = ImGui::GetIO().MousePos;
        const float pointer = vertical ? m.y : m.x;
        ImGuiStorage* storage = ImGui::GetStateStorage();
        // True only in the pass where the press begins. The offset chosen then is read back in the
        // later passes of the drag, so the thumb does not jump under the pointer.
        if (activated) {
            const bool onThumb = pointer >= thumbStart && pointer < thumbStart + thumb;
            storage->SetFloat(grabId, onThumb ? pointer - thumbStart : thumb * 0.5f);
        }
        const float grab = storage->GetFloat(grabId, thumb * 0.5f);
        // With a thumb of 50 on a track of 200 the travel is 150. Taken 20 into the thumb and
        // dragged to 95, it gives (95 - 20) / 150 = 0.5, so a span of 300 yields 150. A thumb that
        // fills the track has no travel and stays at the start.
        const float t =
            travel > 0 ? std::clamp((pointer - grab - start) / travel, 0.0f, 1.0f) : 0.0f;
        value = clampBetween(from + t * span, from, from + span);
        // Moves the thumb drawn below along with the new value in the same pass.
        thumbStart = start + t * travel;
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(s.min, s.max, color(ImGuiCol_ScrollbarBg));
    const ImGuiCol grabColor = held      ? ImGuiCol_ScrollbarGrabActive
                               : hovered ? ImGuiCol_ScrollbarGrabHovered
                                         : ImGuiCol_ScrollbarGrab;
    if (vertical) {
        dl->AddRectFilled(ImVec2(s.min.x + 1, thumbStart), ImVec2(s.max.x - 1, thumbStart + thumb),
                          color(grabColor), 3.0f);
    } else {
        dl->AddRectFilled(ImVec2(thumbStart, s.min.y + 1), ImVec2(thumbStart + thumb, s.max.y - 1),
                          color(grabColor), 3.0f);
    }
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] absolute controls and areas
// ---------------------------------------------------------------------------------------------

void label(const ScreenRect& rect, std::string_view text) {
    PassState& st = activePass();
    drawText(absolute(st, rect), text, false);
}

void box(const ScreenRect& rect, std::string_view text) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    drawBoxBackground(s);
    drawText(s, text, true);
    // A box takes no input, but recording it makes pointerOverGui report the pointer over a
    // panel's background as well.
    record(st, s);
}

bool button(const ScreenRect& rect, std::string_view text) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    record(st, s);
    return doButton(st, s, absoluteKey(st, Kind::Button, rect), text);
}

// Edits a copy in the shared scratch string and returns it; the field keeps an edit only if the
// caller passes the result back in the next pass.
std::string textField(const ScreenRect& rect, std::string_view text) {
    PassState& st = activePass();
    st.textScratch.assign(text);
    textFieldEdit(rect, st.textScratch);
    return st.textScratch;
}

bool textFieldEdit(const ScreenRect& rect, std::string& text) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    record(st, s);
    return doTextField(st, s, absoluteKey(st, Kind::TextField, rect), text);
}

bool toggle(const ScreenRect& rect, bool value, std::string_view text) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    record(st, s);
    return doToggle(s, absoluteKey(st, Kind::Toggle, rect), value, text);
}

int selectionGrid(const ScreenRect& rect, int selected, const TextList& texts, int xCount) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    record(st, s);
    return doGrid(st, s, absoluteKey(st, Kind::Grid, rect), selected, texts, xCount);
}

int toolbar(const ScreenRect& rect, int selected, const TextList& texts) {
    // As many columns as texts makes a single row. An empty list gives 0 columns, which is
    // harmless because doGrid returns before using the count.
    return selectionGrid(rect, selected, texts, texts.size());
}

float horizontalSlider(const ScreenRect& rect, float value, float left, float right) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    record(st, s);
    return doSlider(s, absoluteKey(st, Kind::HSlider, rect), value, left, right, false);
}

float verticalSlider(const ScreenRect& rect, float value, float top, float bottom) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    record(st, s);
    return doSlider(s, absoluteKey(st, Kind::VSlider, rect), value, top, bottom, true);
}

float horizontalScrollbar(const ScreenRect& rect, float value, float size, float left,
                          float right) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    record(st, s);
    return doScrollbar(s, absoluteKey(st, Kind::HScrollbar, rect), value, size, left, right, false);
}

namespace {

// A clipping child window at `s` whose content is placed from `contentOrigin`.
void openChild(PassState& st, const Screen& s, std::uint32_t key, ContainerKind kind, Style style,
               Vec2 contentOrigin) {
    // Has to come before the new container is pushed, so that the rectangle is judged by the
    // parent: an area in the host is recorded, one nested in another area is not.
    record(st, s);
    ImGui::SetCursorScreenPos(s.min);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, style == Style::Box ? 1.0f : 0.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, style == Style::Box
                                                ? ImGui::GetStyleColorVec4(ImGuiCol_PopupBg)
                                                : ImVec4(0, 0, 0, 0));
    // ImGui reads a child size of 0 as the remaining space, so at least 1 is passed. The result is
    // ignored because EndChild must be called either way.
    ImGui::BeginChild(static_cast<ImGuiID>(key),
                      ImVec2(std::max(1.0f, s.width()), std::max(1.0f, s.height())),
                      style == Style::Box, kContainerFlags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    // Controls inside take their keys from a key derived from the container's, so equal rectangles
    // in two areas do not collide.
    st.containers.push_back({kind, contentOrigin, hashMix(key, 1), false});
}

// Checks the innermost container before touching ImGui, so a wrong end call stops with its own
// message instead of closing another window.
void closeChild(PassState& st, ContainerKind kind, const char* mismatch) {
    if (st.containers.back().kind != kind) misuse(mismatch);
    ImGui::EndChild();
    st.containers.pop_back();
}

}  // namespace

void beginArea(const ScreenRect& rect, Style style) {
    PassState& st = activePass();
    const Screen s = absolute(st, rect);
    // Has to be computed before openChild pushes the area, because the key depends on the parent
    // container.
    const std::uint32_t key = absoluteKey(st, Kind::Area, rect);
    openChild(st, s, key, ContainerKind::Area, style, {s.min.x, s.min.y});
    // The padding moves only the layout root. Absolute controls in a boxed area are still measured
    // from its very corner.
    const float pad = style == Style::Box ? Layout::kBoxPadding : 0.0f;
    st.layout.beginRoot(
        hashMix(key, 2), {s.min.x + pad, s.min.y + pad},
        {std::max(0.0f, s.width() - 2 * pad), std::max(0.0f, s.height() - 2 * pad)});
}

void endArea() {
    PassState& st = activePass();
    // Tested here as well as in closeChild, because endRoot runs first and would otherwise close a
    // root that belongs to something else.
    if (st.containers.back().kind != ContainerKind::Area) {
        misuse("endArea without a matching beginArea");
    }
    st.layout.endRoot();
    closeChild(st, ContainerKind::Area, "endArea without a matching beginArea");
}

// ---------------------------------------------------------------------------------------------
// [SECTION] layout controls, groups, scroll views
// ---------------------------------------------------------------------------------------------

namespace {

struct Placed {
    Screen screen;
    std::uint32_t key;
};

// Reserves the next layout slot and returns its screen rectangle with a key. The key comes from
// the id the layout assigns, not from the rectangle, so a control that the layout moves can keep
// its identity.
Placed placeNext(PassState& st, Kind kind, Vec2 natural, const LayoutOptions& options, bool expandW,
                 bool expandH) {
    LayoutRequest request;
    request.natural = natural;
    request.options = options;
    request.expandWidthByDefault = expandW;
    request.expandHeightByDefault = expandH;
    std::uint32_t id = 0;
    const ScreenRect r = st.layout.next(request, id);
    const Screen s = fromRect(r);
    return {s, hashMix(id, static_cast<std::uint32_t>(kind))};
}

// Text 13 high needs 19 with padding and is raised to the line height of 20; text 26 high gets 32.
Vec2 textNatural(std::string_view text, float extraX) {
    const Vec2 t = textSize(text);
    return {t.x + extraX, std::max(kLineHeight, t.y + 2 * kTextPadY)};
}

}  // namespace

void layoutLabel(std::string_view text, const LayoutOptions& options) {
    PassState& st = activePass();
    const Placed p =
        placeNext(st, Kind::Label, textNatural(text, 2 * kTextPadX), options, true, false);
    drawText(p.screen, text, false);
}

void layoutBox(std::string_view text, const LayoutOptions& options) {
    PassState& st = activePass();
    const Placed p =
        placeNext(st, Kind::Box, textNatural(text, 2 * kTextPadX), options, true, false);
    drawBoxBackground(p.screen);
    drawText(p.screen, text, true);
    record(st, p.screen);
}

bool layoutButton(std::string_view text, const LayoutOptions& options) {
    PassState& st = activePass();
    const Placed p = placeNext(st, Kind::Button, textNatural(text, 12), options, true, false);
    record(st, p.screen);
    return doButton(st, p.screen, p.key, text);
}

std::string layoutTextField(std::string_view text, const LayoutOptions& options) {
    PassState& st = activePass();
    st.textScratch.assign(text);
    layoutTextFieldEdit(st.textScratch, options);
    return st.textScratch;
}

bool layoutTextFieldEdit(std::string& text, const LayoutOptions& options) {
    PassState& st = activePass();
    Vec2 natural = textNatural(text, 8);
    // Keeps an empty or nearly empty field wide enough to click.
    natural.x = std::max(natural.x, 60.0f);
    const Placed p = placeNext(st, Kind::TextField, natural, options, true, false);
    record(st, p.screen);
    return doTextField(st, p.screen, p.key, text);
}

bool layoutToggle(bool value, std::string_view text, const LayoutOptions& options) {
    PassState& st = activePass();
    // doToggle starts the text 2 + 14 + 3 points in and drawText adds 3 more, which makes the 22
    // added here.
    const Placed p = placeNext(st, Kind::Toggle, textNatural(text, 22), options, true, false);
    record(st, p.screen);
    return doToggle(p.screen, p.key, value, text);
}

int layoutSelectionGrid(int selected, const TextList& texts, int xCount,
                        const LayoutOptions& options) {
    PassState& st = activePass();
    const int n = texts.size();
    // Must use the same rule as doGrid, or the reserved height would not match the rows drawn. An
    // empty list still takes up the height of one row.
    const int columns = n > 0 ? std::clamp(xCount, 1, n) : 1;
    const int rows = n > 0 ? (n + columns - 1) / columns : 1;
    float cell = 0;
    // The widest caption sets the width of all columns.
    for (int i = 0; i < n; ++i)
        cell = std::max(cell, textSize(texts[i]).x + 12);
    // Five texts in 2 columns make 3 rows and a natural height of 3 * 20 + 2 * 2 = 64.
    const Vec2 natural{
        cell * static_cast<float>(columns) + kGridGap * static_cast<float>(columns - 1),
        kLineHeight * static_cast<float>(rows) + kGridGap * static_cast<float>(rows - 1)};
    const Placed p = placeNext(st, Kind::Grid, natural, options, true, false);
    record(st, p.screen);
    return doGrid(st, p.screen, p.key, selected, texts, xCount);
}

int layoutToolbar(int selected, const TextList& texts, const LayoutOptions& options) {
    return layoutSelectionGrid(selected, texts, texts.size(), options);
}

float layoutHorizontalSlider(float value, float left, float right, const LayoutOptions& options) {
    PassState& st = activePass();
    const Placed p = placeNext(st, Kind::HSlider, {100, kLineHeight}, options, true, false);
    record(st, p.screen);
    return doSlider(p.screen, p.key, value, left, right, false);
}

float layoutVerticalSlider(float value, float top, float bottom, const LayoutOptions& options) {
    PassState& st = activePass();
    // Expands in height instead of width, the other way round from the horizontal controls.
    const Placed p = placeNext(st, Kind::VSlider, {18, 100}, options, false, true);
    record(st, p.screen);
    return doSlider(p.screen, p.key, value, top, bottom, true);
}

float layoutHorizontalScrollbar(float value, float size, float left, float right,
                                const LayoutOptions& options) {
    PassState& st = activePass();
    const Placed p = placeNext(st, Kind::HScrollbar, {100, 15}, options, true, false);
    record(st, p.screen);
    return doScrollbar(p.screen, p.key, value, size, left, right, false);
}

void layoutSpace(float pixels) {
    PassState& st = activePass();
    // The gap extends only along the current group's direction: 10 pixels become a height in a
    // vertical group and a width in a horizontal one. Nothing is drawn or recorded for it.
    const bool vertical = st.layout.currentAxis() == Axis::Vertical;
    const Vec2 natural = vertical ? Vec2{0, pixels} : Vec2{pixels, 0};
    placeNext(st, Kind::Label, natural, {}, false, false);
}

namespace {

// A group affects only the layout and opens no container, so absolute controls called inside it
// still count from the surrounding one.
void beginGroup(Axis axis, Style style, const LayoutOptions& options) {
    PassState& st = activePass();
    const Screen s = fromRect(st.layout.beginGroup(axis, style, options));
    st.groupAxes.push_back(axis);
    if (style == Style::Box) {
        // Drawn before the group's contents are submitted, so it lies beneath them.
        drawBoxBackground(s);
        record(st, s);
    }
}

void endGroup(Axis axis, const char* mismatch) {
    PassState& st = activePass();
    // The stack of axes catches crossed calls, such as endVertical while a horizontal group is
    // innermost.
    if (st.groupAxes.empty() || st.groupAxes.back() != axis) misuse(mismatch);
    st.groupAxes.pop_back();
    st.layout.endGroup();
}

}  // namespace

void beginHorizontal(Style style, const LayoutOptions& options) {
    beginGroup(Axis::Horizontal, style, options);
}

void endHorizontal() {
    endGroup(Axis::Horizontal, "endHorizontal without a matching begin");
}

void beginVertical(Style style, const LayoutOptions& options) {
    beginGroup(Axis::Vertical, style, options);
}

void endVertical() {
    endGroup(Axis::Vertical, "endVertical without a matching begin");
}

// Shows a clipped view whose content is shifted by `scrollPosition`, which the caller keeps
// between passes. The content's size is known only once it has been placed, so bars and limits use
// the size endScrollView stored in an earlier pass.
void beginScrollView(Vec2& scrollPosition, const LayoutOptions& options) {
    PassState& st = activePass();
    const Placed p = placeNext(st, Kind::ScrollView, {100, 100}, options, true, true);
    const Screen& s = p.screen;
    const ScrollRecord& rec = st.scrolls[p.key];

    // Scrollbars appear where last pass's content did not fit; one bar takes room from the other.
    bool vbar = rec.measured && rec.content.y > s.height();
    // In a view of 200 by 100, content of 195 by 150 needs a vertical bar; that leaves a width of
    // 188, so a horizontal bar is needed too.
    const bool hbar = rec.measured && rec.content.x > s.width() - (vbar ? kScrollViewBar : 0.0f);
    // The reverse case: content of 250 by 95 needs a horizontal bar, which leaves a height of 88,
    // so the vertical bar follows.
    if (hbar && !vbar) vbar = rec.content.y > s.height() - kScrollViewBar;
    const float innerW = std::max(0.0f, s.width() - (vbar ? kScrollViewBar : 0.0f));
    const float innerH = std::max(0.0f, s.height() - (hbar ? kScrollViewBar : 0.0f));

    openChild(st, s, p.key, ContainerKind::ScrollView, Style::None, {s.min.x, s.min.y});

    if (rec.measured) {
        const float maxX = std::max(0.0f, rec.content.x - innerW);
        const float maxY = std::max(0.0f, rec.content.y - innerH);
        const ImGuiIO& io = ImGui::GetIO();
        // Only the innermost view under the pointer takes the wheel.
        if (ImGui::IsWindowHovered()) {
            // ImGui's wheel value is positive when turned up, which moves towards the start of the
            // content, hence the subtraction.
            scrollPosition.y -= io.MouseWheel * kWheelStep;
            scrollPosition.x -= io.MouseWheelH * kWheelStep;
        }
        // The bars are submitted before the content, so they win the pointer where they lie.
        if (vbar) {
            const Screen bar{{s.min.x + innerW, s.min.y}, {s.max.x, s.min.y + innerH}};
            // The visible height serves as the thumb's size within the content's height. The
            // numbers 11 and 12 give the two bars separate keys.
            scrollPosition.y = doScrollbar(bar, hashMix(p.key, 11), scrollPosition.y, innerH, 0.0f,
                                           rec.content.y, true);
        }
        if (hbar) {
            const Screen bar{{s.min.x, s.min.y + innerH}, {s.min.x + innerW, s.max.y}};
            scrollPosition.x = doScrollbar(bar, hashMix(p.key, 12), scrollPosition.x, innerW, 0.0f,
                                           rec.content.x, false);
        }
        // Runs after both wheel and bars, which limits a wheel step past the end and pulls the
        // position back when the content has shrunk.
        scrollPosition.x = std::clamp(scrollPosition.x, 0.0f, maxX);
        scrollPosition.y = std::clamp(scrollPosition.y, 0.0f, maxY);
    } else {
        // Without a measured size there is no upper limit yet, so a position the caller restored
        // is kept instead of being cut to 0.
        scrollPosition.x = std::max(0.0f, scrollPosition.x);
        scrollPosition.y = std::max(0.0f, scrollPosition.y);
    }

    const Vec2 contentOrigin{s.min.x - scrollPosition.x, s.min.y - scrollPosition.y};
    // Replaces the origin given to openChild, which was set before wheel and bars had their say.
    // Absolute controls in the view scroll with it: at a scroll of 40, one at y = 50 appears 10
    // below the view's top.
    st.containers.back().origin = contentOrigin;
    st.scrollKeys.push_back(p.key);
    // Keeps content from drawing over the bars, and also intersects with the clip already in
    // force.
    ImGui::PushClipRect(s.min, ImVec2(s.min.x + innerW, s.min.y + innerH), true);
    st.layout.beginRoot(hashMix(p.key, 2), contentOrigin, {innerW, innerH});
}

void endScrollView() {
    PassState& st = activePass();
    if (st.containers.back().kind != ContainerKind::ScrollView || st.scrollKeys.empty()) {
        misuse("endScrollView without a matching beginScrollView");
    }
    Vec2 natural{0, 0};
    // Closes the root and yields two sizes: the returned one as placed, and through the pointer
    // the natural one without expansion.
    const Vec2 actual = st.layout.endRoot(&natural);
    ScrollRecord& rec = st.scrolls[st.scrollKeys.back()];
    // Content that only expands to the view's width needs no horizontal bar: its width counts
    // at natural size. Height counts as placed.
    rec.content = {natural.x, actual.y};
    rec.measured = true;
    st.scrollKeys.pop_back();
    // The clip rectangle was pushed on the child window's draw list, so it must be popped before
    // that child ends.
    ImGui::PopClipRect();
    closeChild(st, ContainerKind::ScrollView, "endScrollView without a matching beginScrollView");
}

// ---------------------------------------------------------------------------------------------
// [SECTION] windows
// ---------------------------------------------------------------------------------------------

void beginWindow(int id, const ScreenRect& rect, std::string_view title) {
    PassState& st = activePass();
    // The record holds what endWindow returned for this id in an earlier pass.
    const WindowRecord& rec = st.windowRecords[id];
    // The caller's rectangle wins whenever it is not the one handed back last pass: the caller
    // moved or reopened the window. Otherwise ImGui keeps the position the user dragged to.
    if (!rec.known || !(rect == rec.returned)) {
        ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always);
    }
    // Set in every pass, so the size follows the caller, while the position may come from the
    // user's drag.
    ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, rect.width), std::max(1.0f, rect.height)),
                             ImGuiCond_Always);
    char name[32];
    // Built from the id alone, so a changed title does not make a new window. The longest int
    // gives 12 + 11 characters and the terminator, 24 of the 32 bytes.
    std::snprintf(name, sizeof name, "##nw_window_%d", id);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    // No ImGui title bar: it would clip controls placed at the top of the window, which the
    // window's content addresses from its very corner. The window moves from any free spot.
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoCollapse | kContainerFlags);
    ImGui::PopStyleVar(2);
    // Read after Begin, when ImGui has settled where the window is, including a drag. Together
    // with the caller's size it forms the rectangle that endWindow returns.
    const ImVec2 pos = ImGui::GetWindowPos();
    const ScreenRect placed{pos.x, pos.y, rect.width, rect.height};
    if (!title.empty()) {
        drawText({{pos.x, pos.y}, {pos.x + rect.width, pos.y + kWindowTitleHeight}}, title, true);
    }
    st.windows.push_back({id, placed});
    // The key depends on the id and not on the position, so controls inside keep their identity
    // while the window is dragged.
    st.containers.push_back({ContainerKind::Window,
                             {pos.x, pos.y},
                             hashMix(0x77u, static_cast<std::uint32_t>(id)),
                             false});
    // The layout starts below the title strip and inside the side padding: a window of 200 by 100
    // leaves 192 by 78.
    st.layout.beginRoot(hashMix(0x78u, static_cast<std::uint32_t>(id)),
                        {pos.x + kWindowPadding, pos.y + kWindowTitleHeight},
                        {std::max(0.0f, rect.width - 2 * kWindowPadding),
                         std::max(0.0f, rect.height - kWindowTitleHeight - kWindowPadding)});
}

// The caller should pass the returned rectangle to the next beginWindow; any other rectangle
// counts as a deliberate move and overrides the user's drag.
ScreenRect endWindow() {
    PassState& st = activePass();
    if (st.containers.back().kind != ContainerKind::Window || st.windows.empty()) {
        misuse("endWindow without a matching beginWindow");
    }
    st.layout.endRoot();
    ImGui::End();
    st.containers.pop_back();
    const OpenWindow w = st.windows.back();
    st.windows.pop_back();
    // Stored exactly as returned, because beginWindow compares the two for equality.
    st.windowRecords[w.id] = {w.rect, true};
    // Added directly and not through record(), since a window counts for the pointer whichever
    // container it was opened in.
    st.hitRects.push_back(w.rect);
    return w.rect;
}

}  // namespace nw::gui
