#pragma once
// Immediate-mode GUI calls for the components' GUI pass, drawn over the 3D view.
//
// Every call draws its control in the current pass and returns the control's new value (or
// whether it was clicked); nothing is retained between passes except what ImGui needs to track
// an interaction in progress (an active text field, a slider being dragged, a moved window).
// Rectangles are ScreenRect values in pixels, top-left origin. Inside an area, a window or a
// scroll view, rectangles are relative to that container's top-left corner.
//
// Two ways to place controls:
//  - absolute: `button(rect, "OK")` at an exact rectangle;
//  - layout: `layoutButton("OK")` stacks the control after the previous one in the current
//    group (vertical by default). Groups measure their content in one pass and use those sizes
//    to share out space in the next, so a layout settles after its first pass.
//
// All calls must be made between GuiContext::beginPass and GuiContext::endPass.

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math_types.hpp"

namespace nw::gui {

// Background of an area or a layout group.
enum class Style {
    None,  // transparent, no padding
    Box,   // filled, bordered background with a small inner padding
};

// Size constraints for layout controls. Unset fields keep the control's default: text controls,
// sliders, scrollbars and groups expand to the group's width; a vertical slider expands in height;
// everything else takes its natural size (text plus padding). Build them with the functions
// below, combined with `|`: `layoutLabel("x", gui::width(40) | gui::expandWidth(false))`.
struct LayoutOptions {
    std::optional<float> width;      // fixed width in pixels
    std::optional<float> height;     // fixed height in pixels
    std::optional<float> maxWidth;   // upper bound when expanding or natural
    std::optional<float> maxHeight;  // upper bound when expanding or natural
    std::optional<bool> expandWidth;
    std::optional<bool> expandHeight;
};

// Fields set on the right win.
inline LayoutOptions operator|(LayoutOptions a, const LayoutOptions& b) {
    if (b.width) a.width = b.width;
    if (b.height) a.height = b.height;
    if (b.maxWidth) a.maxWidth = b.maxWidth;
    if (b.maxHeight) a.maxHeight = b.maxHeight;
    if (b.expandWidth) a.expandWidth = b.expandWidth;
    if (b.expandHeight) a.expandHeight = b.expandHeight;
    return a;
}
inline LayoutOptions width(float pixels) {
    LayoutOptions o;
    o.width = pixels;
    return o;
}
inline LayoutOptions height(float pixels) {
    LayoutOptions o;
    o.height = pixels;
    return o;
}
inline LayoutOptions maxWidth(float pixels) {
    LayoutOptions o;
    o.maxWidth = pixels;
    return o;
}
inline LayoutOptions maxHeight(float pixels) {
    LayoutOptions o;
    o.maxHeight = pixels;
    return o;
}
inline LayoutOptions expandWidth(bool expand) {
    LayoutOptions o;
    o.expandWidth = expand;
    return o;
}
inline LayoutOptions expandHeight(bool expand) {
    LayoutOptions o;
    o.expandHeight = expand;
    return o;
}

// A view of the texts of a grid or toolbar: stored strings (`std::array<std::string, 4>`,
// `std::vector<std::string>`) or string views. Literal lists go through the overloads below that
// take an initializer_list.
class TextList {
  public:
    TextList(std::span<const std::string> texts)
        : strings_(texts.data()), count_(static_cast<int>(texts.size())) {}
    TextList(std::span<const std::string_view> texts)
        : views_(texts.data()), count_(static_cast<int>(texts.size())) {}
    template <std::size_t N>
    TextList(const std::array<std::string, N>& texts)
        : TextList(std::span<const std::string>(texts)) {}
    template <std::size_t N>
    TextList(const std::string (&texts)[N]) : TextList(std::span<const std::string>(texts)) {}
    TextList(const std::vector<std::string>& texts)
        : TextList(std::span<const std::string>(texts)) {}
    int size() const { return count_; }
    std::string_view operator[](int i) const { return strings_ ? strings_[i] : views_[i]; }

  private:
    const std::string* strings_ = nullptr;
    const std::string_view* views_ = nullptr;
    int count_ = 0;
};

// Screen size in pixels of the current pass (of the last one outside a pass).
// Whether a GUI pass is open now (GUI calls are allowed only then).
bool passOpen();

float screenWidth();
float screenHeight();

// True while a text field drawn through this facade has keyboard focus, so that keyboard
// shortcuts of the scene can leave typed keys alone. Outside a pass it reports the last pass.
bool textFieldHasFocus();
// True when the pointer is over a control, area, box or window drawn in the last completed
// pass (labels excluded: they float over the scene), or while a GUI control is being dragged.
bool pointerOverGui();

// ---- Absolute controls -------------------------------------------------------------------

void label(const ScreenRect& rect, std::string_view text);
// A filled, bordered box with its text centred at the top; it takes no input.
void box(const ScreenRect& rect, std::string_view text);
// True in the pass in which a click (press and release over it) completes.
bool button(const ScreenRect& rect, std::string_view text);
// Single-line text field; returns the text as edited in this pass.
std::string textField(const ScreenRect& rect, std::string_view text);
// The same, editing the string in place; true when the text changed in this pass.
bool textFieldEdit(const ScreenRect& rect, std::string& text);
bool toggle(const ScreenRect& rect, bool value, std::string_view text);
// Cells of `texts` in rows of `xCount`; returns the index clicked in this pass, else `selected`.
int selectionGrid(const ScreenRect& rect, int selected, const TextList& texts, int xCount);
// One row of all `texts`; the same as a selection grid with every text in one row.
int toolbar(const ScreenRect& rect, int selected, const TextList& texts);
inline int selectionGrid(const ScreenRect& rect, int selected,
                         std::initializer_list<std::string_view> texts, int xCount) {
    return selectionGrid(rect, selected, TextList(std::span(texts.begin(), texts.size())), xCount);
}
inline int toolbar(const ScreenRect& rect, int selected,
                   std::initializer_list<std::string_view> texts) {
    return toolbar(rect, selected, TextList(std::span(texts.begin(), texts.size())));
}
// `left` at the left end, `right` at the right; the result always lies between them.
float horizontalSlider(const ScreenRect& rect, float value, float left, float right);
// `top` at the top end, `bottom` at the bottom; the result always lies between them.
float verticalSlider(const ScreenRect& rect, float value, float top, float bottom);
// A scrollbar over [left, right] whose thumb covers `size` of the range; the result lies in
// [left, right - size]. A size of 0 gives a thumb of minimal width.
float horizontalScrollbar(const ScreenRect& rect, float value, float size, float left, float right);

// An area at an absolute rectangle: controls inside are placed relative to its corner, and
// layout controls inside stack from its top-left. Areas nest.
void beginArea(const ScreenRect& rect, Style style = Style::None);
void endArea();

// ---- Layout controls ----------------------------------------------------------------------

void layoutLabel(std::string_view text, const LayoutOptions& options = {});
void layoutBox(std::string_view text, const LayoutOptions& options = {});
bool layoutButton(std::string_view text, const LayoutOptions& options = {});
std::string layoutTextField(std::string_view text, const LayoutOptions& options = {});
bool layoutTextFieldEdit(std::string& text, const LayoutOptions& options = {});
bool layoutToggle(bool value, std::string_view text, const LayoutOptions& options = {});
int layoutSelectionGrid(int selected, const TextList& texts, int xCount,
                        const LayoutOptions& options = {});
int layoutToolbar(int selected, const TextList& texts, const LayoutOptions& options = {});
inline int layoutSelectionGrid(int selected, std::initializer_list<std::string_view> texts,
                               int xCount, const LayoutOptions& options = {}) {
    return layoutSelectionGrid(selected, TextList(std::span(texts.begin(), texts.size())), xCount,
                               options);
}
inline int layoutToolbar(int selected, std::initializer_list<std::string_view> texts,
                         const LayoutOptions& options = {}) {
    return layoutToolbar(selected, TextList(std::span(texts.begin(), texts.size())), options);
}
float layoutHorizontalSlider(float value, float left, float right,
                             const LayoutOptions& options = {});
float layoutVerticalSlider(float value, float top, float bottom, const LayoutOptions& options = {});
float layoutHorizontalScrollbar(float value, float size, float left, float right,
                                const LayoutOptions& options = {});
// Empty space of `pixels` along the current group's direction.
void layoutSpace(float pixels);

// Groups that stack their content left to right / top to bottom.
void beginHorizontal(Style style = Style::None, const LayoutOptions& options = {});
void endHorizontal();
void beginVertical(Style style = Style::None, const LayoutOptions& options = {});
void endVertical();

// A scroll view taking its place in the layout (it expands both ways unless told otherwise).
// `scrollPosition` is read and written back in beginScrollView: wheel and scrollbar moves of this
// pass are already in it when the call returns, and a value set by the caller is applied at once.
void beginScrollView(Vec2& scrollPosition, const LayoutOptions& options = {});
void endScrollView();

// ---- Windows ----------------------------------------------------------------------------

// A movable window on top of the other controls, dragged with the pointer at its title strip or
// at any place inside it that no control takes. `rect` places it whenever it differs from the
// rectangle returned in the previous pass (so the caller may move it); the returned rectangle
// carries the user's move. Controls inside are placed relative to the window's top-left corner.
void beginWindow(int id, const ScreenRect& rect, std::string_view title);
ScreenRect endWindow();

template <class Content>
ScreenRect window(int id, const ScreenRect& rect, Content&& content, std::string_view title) {
    beginWindow(id, rect, title);
    content(id);
    return endWindow();
}

}  // namespace nw::gui
