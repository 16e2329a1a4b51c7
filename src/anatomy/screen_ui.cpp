/*
 * Draws a tree of scene objects as a screen-space interface through ImGui, once per GUI pass. Each
 * pass goes through the same stages: fit the design area to the real screen, flatten the active
 * objects into a draw list, find where input starts to be accepted, then draw the list from back
 * to front. Element rectangles stay in design pixels until they are mapped through the canvas's
 * frame, which is recomputed before anything is drawn. A button press is only recorded while
 * drawing, and its operations run once the list is finished. Text boxes keep their scroll position
 * between passes, while their wrapped layout is rebuilt in each one.
 */
#include "anatomy/screen_ui.hpp"

#include <imgui.h>

#include <algorithm>

#include "anatomy/color_markup.hpp"
#include "anatomy/markup_text_layout.hpp"
#include "platform/gui.hpp"

namespace nw {

namespace {

constexpr float kTextPadding = 8;
constexpr float kWheelStep = 40;
const RgbaF kLeaderColour{0.95f, 0.8f, 0.35f, 0.9f};

// The corner is shifted and scaled, while the size is only scaled. With a frame origin of (0, 60)
// and a scale of 1.5, a 40 x 20 rectangle at (100, 200) becomes a 60 x 30 one at (150, 360).
ScreenRect toScreen(const sketch::Frame& f, const ScreenRect& r) {
    const Vec2 min = f.toScreen({r.x, r.y});
    return {min.x, min.y, r.width * f.scale, r.height * f.scale};
}

ImU32 packed(RgbaF c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

void drawLeader(const sketch::Frame& f, const ScreenRect& button, Vec2 target) {
    // From the middle of the button edge that faces the target.
    const float y = button.y + button.height * 0.5f;
    // Only a target left of the button's left edge uses that edge. A target straight above or
    // below the button still gets its line from the right edge.
    const float x = target.x < button.x ? button.x : button.x + button.width;
    // The button rectangle and the target are both design coordinates here, because the sketch
    // functions apply the frame themselves. Passing the already mapped area would scale it twice.
    sketch::line(f, {x, y}, target, {kLeaderColour, 1.2f});
    sketch::filledEllipse(f, target, {3, 3}, kLeaderColour);
}

void drawMarkupText(MarkupTextBox& box, const ScreenRect& area) {
    // The texts are compared by content, so assigning the same string again keeps the reader's
    // scroll position.
    if (box.drawnText != box.text) {
        box.drawnText = box.text;
        box.scroll = 0;
    }
    // The lower bound of 1 keeps the wrap width positive for a box narrower than its two paddings.
    const float width = std::max(1.0f, area.width - 2 * kTextPadding);
    // The end pointer is passed explicitly because a string_view need not end in a null character.
    const MeasureText measure = [](std::string_view s) {
        return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x;
    };
    const MarkupLayout layout =
        layoutMarkupText(parseColorMarkup(box.text), width, ImGui::GetTextLineHeight(), measure);

    const float visible = area.height - 2 * kTextPadding;
    // This is the furthest the text may move up. A box 200 high shows 184 pixels of text, so a 500
    // pixel layout can scroll by 316, and a layout that fits gives 0.
    const float maxScroll = std::max(0.0f, layout.height - visible);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // ImGui reports a wheel turn up as positive, so it is subtracted to move back towards the
    // start of the text. The step is in screen pixels and doesn't grow with the canvas scale.
    if (area.contains({mouse.x, mouse.y})) box.scroll -= ImGui::GetIO().MouseWheel * kWheelStep;
    // Clamping in every pass, not only after a wheel turn, also pulls the position back when a
    // larger window or a shorter layout lowers the limit.
    box.scroll = std::clamp(box.scroll, 0.0f, maxScroll);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The clip edge lies half a padding inside the top and bottom, so a line that is partly
    // scrolled out is cut there and doesn't spill over the border.
    const ImVec4 clip(area.x, area.y + kTextPadding * 0.5f, area.x + area.width,
                      area.y + area.height - kTextPadding * 0.5f);
    const ImU32 normal = ImGui::GetColorU32(ImGuiCol_Text);
    for (const PlacedText& piece : layout.pieces) {
        const ImVec2 at(area.x + kTextPadding + piece.position.x,
                        area.y + kTextPadding + piece.position.y - box.scroll);
        // A null font and a size of 0 make ImGui use its current font and size. The wrap width is
        // 0 because the pieces are already broken into lines.
        dl->AddText(nullptr, 0.0f, at, piece.colour ? packed(*piece.colour) : normal,
                    piece.text.data(), piece.text.data() + piece.text.size(), 0.0f, &clip);
    }
    if (maxScroll > 0) {
        // A thin bar shows how much of the text is out of view.
        const float barHeight = area.height * visible / layout.height;
        // The bar travels over the height it doesn't fill itself. For a box 200 high with 184
        // visible out of 500, the bar is 73.6 high, and a scroll of 158 out of 316 puts its top
        // 63.2 below the top of the box.
        const float barTop = area.y + (area.height - barHeight) * (box.scroll / maxScroll);
        dl->AddRectFilled(ImVec2(area.x + area.width - 4, barTop),
                          ImVec2(area.x + area.width - 1, barTop + barHeight),
                          ImGui::GetColorU32(ImGuiCol_ScrollbarGrab));
    }
}

}  // namespace

// Runs the operations directly from the button's own list, so that list has to stay unchanged
// until the last one returns. The canvas doesn't come through here: onGui runs a list it has taken
// over.
void ScreenButton::click() const {
    for (const ButtonBinding& binding : onClick) {
        // Calling an empty std::function throws, so a binding without an operation is skipped and
        // the ones after it still run.
        if (binding.operation) binding.operation(binding.argument);
    }
}

// Adds a parent before its children, which gives the back-to-front order. An inactive object cuts
// off its whole subtree, even children that are active themselves. An object without a
// ScreenElement isn't listed, but its children are still visited, so it can serve as a plain
// group.
void ScreenCanvas::collect(ObjectRef object) {
    if (!object.activeSelf()) return;
    if (object.get<ScreenElement>()) drawList_.push_back(object);
    object.forEachChild([this](ObjectRef child) { collect(child); });
}

void ScreenCanvas::onGui() {
    const Vec2 screen{gui::screenWidth(), gui::screenHeight()};
    // The smaller ratio makes the whole design fit, and the rest is split evenly as a margin. A
    // 1920 x 1200 screen and a 1280 x 720 design give ratios of 1.5 and 1.67, so the scale is 1.5
    // and the origin is (0, 60).
    const float scale = std::min(screen.x / designSize.x, screen.y / designSize.y);
    frame_ = {(screen - designSize * scale) * 0.5f, scale};

    // The list is rebuilt in every pass, so an object shown or hidden by a click is picked up by
    // the next one.
    drawList_.clear();
    collect(gameObject());
    std::size_t firstInteractive = 0;
    for (std::size_t i = 0; i < drawList_.size(); ++i) {
        // The last blocking element wins. With five elements and a blocker at index 3, elements 0
        // to 2 are inert while 3 and 4 take input. Without a blocker the index stays 0 and the
        // whole list is interactive.
        if (drawList_[i].get<ScreenElement>()->blocksInput) firstInteractive = i;
    }

    clicked_ = false;
    for (std::size_t i = 0; i < drawList_.size(); ++i) {
        drawElement(drawList_[i], i >= firstInteractive);
    }
    // Run after the walk: the operations show and hide objects of the list being drawn, and
    // may destroy the button itself.
    if (clicked_) {
        // The bindings move to a local list and the members are reset before the first operation
        // runs, so the loop no longer depends on the state of the canvas.
        const std::vector<ButtonBinding> bindings = std::move(pendingClick_);
        pendingClick_.clear();
        clicked_ = false;
        for (const ButtonBinding& binding : bindings) {
            if (binding.operation) binding.operation(binding.argument);
        }
    }
}

// Draws the parts of one object in a fixed order: background, picture, markup text, label, button.
// One object may carry several of these components, and the later ones cover the earlier ones. The
// object must have a ScreenElement, which collect checks before listing it.
void ScreenCanvas::drawElement(ObjectRef object, bool interactive) {
    const ScreenElement* element = object.get<ScreenElement>();
    const ScreenRect area = toScreen(frame_, element->rect);
    if (element->background) {
        // Panels and cards hide what lies under them; the box's own fill is translucent.
        ImVec4 fill = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
        fill.w = 1;
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(area.x, area.y),
                                                  ImVec2(area.x + area.width, area.y + area.height),
                                                  ImGui::ColorConvertFloat4ToU32(fill));
        gui::box(area, element->title);
    }
    if (const ScreenDrawing* drawing = object.get<ScreenDrawing>(); drawing && drawing->draw) {
        // The picture gets a frame of its own, with the element's screen corner as origin and the
        // canvas's scale, so it moves and grows with the element.
        drawing->draw({frame_.toScreen({element->rect.x, element->rect.y}), frame_.scale});
    }
    if (MarkupTextBox* text = object.get<MarkupTextBox>()) drawMarkupText(*text, area);
    if (const ScreenLabel* label = object.get<ScreenLabel>()) gui::label(area, label->text);
    if (const ScreenButton* button = object.get<ScreenButton>()) {
        if (button->pointsAt) drawLeader(frame_, element->rect, *button->pointsAt);
        // An inert button is drawn as a plain box with the same text and is never asked about
        // input. For a live one, gui::button stands before the clicked_ test so that it is still
        // drawn after another button has recorded a click; only the first click of a pass counts.
        if (!interactive) {
            gui::box(area, button->text);
        } else if (gui::button(area, button->text) && !clicked_) {
            clicked_ = true;
            // The bindings are copied, not referenced, so they outlive the button if one of the
            // operations destroys it.
            pendingClick_ = button->onClick;
        }
    }
}

}  // namespace nw
