#pragma once
// Drives GUI passes headless with synthetic pointer and key input, for tests of any panel.
//
//   GuiTestDriver gui;                       // 1280 x 720 screen
//   bool pressed = false;
//   auto panel = [&] { pressed |= nw::gui::button({10, 10, 80, 20}, "OK"); };
//   gui.click(50, 20, panel);                // layout pass, press pass, release pass
//
// Pointer positions are screen pixels with the origin at the top left, as ScreenRect uses.

#include <string_view>

#include "platform/gui_context.hpp"
#include "platform/math_types.hpp"

namespace nw::test {

class GuiTestDriver {
  public:
    explicit GuiTestDriver(float width = 1280, float height = 720, float dt = 1.0f / 60.0f)
        : width_(width), height_(height), dt_(dt) {
        context_.makeCurrent();
        // Park the pointer off every control until a test moves it.
        context_.feedPointer({-1000, -1000});
    }

    GuiContext& context() { return context_; }
    float width() const { return width_; }
    float height() const { return height_; }
    void resize(float width, float height) {
        width_ = width;
        height_ = height;
    }

    // One GUI pass running `draw` with the input fed so far.
    template <class Draw>
    void frame(Draw&& draw) {
        context_.beginPass(width_, height_, dt_);
        draw();
        context_.endPass();
    }

    void moveTo(float x, float y) { context_.feedPointer({x, y}); }

    // Pointer moved to (x, y) with the button up, then pressed, then released: three passes.
    // Controls report a click in the last one.
    template <class Draw>
    void click(float x, float y, Draw&& draw) {
        moveTo(x, y);
        frame(draw);
        context_.feedPointerButton(0, true);
        frame(draw);
        context_.feedPointerButton(0, false);
        frame(draw);
    }

    // Press at `from`, move to `to` in `steps` passes while held, release there.
    template <class Draw>
    void drag(Vec2 from, Vec2 to, Draw&& draw, int steps = 4) {
        moveTo(from.x, from.y);
        frame(draw);
        context_.feedPointerButton(0, true);
        frame(draw);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            moveTo(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            frame(draw);
        }
        context_.feedPointerButton(0, false);
        frame(draw);
    }

    // Characters arrive in one pass, as a window would deliver them between two frames.
    template <class Draw>
    void type(std::string_view text, Draw&& draw) {
        context_.feedText(text);
        frame(draw);
    }

    // Key held for one pass, released in the next.
    template <class Draw>
    void press(GuiKey key, Draw&& draw) {
        context_.feedKey(key, true);
        frame(draw);
        context_.feedKey(key, false);
        frame(draw);
    }

    // Wheel notches at (x, y) in one pass; positive scrolls up.
    template <class Draw>
    void wheel(float x, float y, float notches, Draw&& draw) {
        moveTo(x, y);
        frame(draw);
        context_.feedWheel(notches);
        frame(draw);
    }

  private:
    GuiContext context_;
    float width_, height_, dt_;
};

}  // namespace nw::test
