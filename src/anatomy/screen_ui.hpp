#pragma once
// The screen-space objects of the anatomy viewer: panels, pictures, buttons and text boxes that
// are scene objects, shown and hidden by the viewer's logic and drawn by a ScreenCanvas.
//
// A canvas draws the active objects below its own object depth first, in parenting order, so a
// child is drawn over its parent and a later sibling over an earlier one. Rectangles are in
// design pixels (a 1280 x 720 screen); the canvas scales and centres the design on the real
// screen. An active element marked `blocksInput` (the tutorial overlay) leaves everything drawn
// before it visible but inert.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "anatomy/sketch.hpp"
#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"
#include "platform/world.hpp"

namespace nw {

class ScreenElement : public Component {
  public:
    ScreenRect rect;
    bool background = false;  // a filled, bordered box
    std::string title;        // centred at the top of the background
    bool blocksInput = false;
};

// One operation a button runs, with its integer argument.
struct ButtonBinding {
    std::function<void(int)> operation;
    int argument = 0;
};

class ScreenButton : public Component {
  public:
    std::string text;
    std::vector<ButtonBinding> onClick;  // run in this order
    std::optional<Vec2> pointsAt;        // design point a leader line runs to

    void click() const;
};

// A text box that draws colour markup ("<color=red>...</color>"), word-wrapped to its width.
// The mouse wheel scrolls a text longer than the box.
class MarkupTextBox : public Component {
  public:
    std::string text;
    float scroll = 0;       // pixels scrolled down
    std::string drawnText;  // the text of the last pass: a new text starts at the top
};

class ScreenLabel : public Component {
  public:
    std::string text;
};

// A picture drawn in code, in coordinates whose (0, 0) is the element's top-left corner.
class ScreenDrawing : public Component {
  public:
    std::function<void(const sketch::Frame&)> draw;
};

class ScreenCanvas : public Component {
  public:
    Vec2 designSize{1280, 720};

    void onGui();

    // The mapping of the last pass from design pixels to screen pixels.
    const sketch::Frame& frame() const { return frame_; }

  private:
    void collect(ObjectRef object);
    void drawElement(ObjectRef object, bool interactive);

    sketch::Frame frame_;
    std::vector<ObjectRef> drawList_;
    bool clicked_ = false;
    std::vector<ButtonBinding> pendingClick_;
};

// Binds a button to a method of a component on `target`, looked up when the button is clicked,
// so a destroyed target or a missing component makes the click do nothing.
namespace detail {
template <class M>
struct BoundMethod;
template <class C>
struct BoundMethod<void (C::*)(int)> {
    using Class = C;
    static constexpr bool kTakesInt = true;
};
template <class C>
struct BoundMethod<void (C::*)()> {
    using Class = C;
    static constexpr bool kTakesInt = false;
};
}  // namespace detail

template <auto Method>
ButtonBinding bindTo(ObjectRef target, int argument = 0) {
    using Traits = detail::BoundMethod<decltype(Method)>;
    using C = typename Traits::Class;
    return {[target](int value) {
                C* component = target.get<C>();
                if (!component) return;
                if constexpr (Traits::kTakesInt) {
                    (component->*Method)(value);
                } else {
                    (void)value;
                    (component->*Method)();
                }
            },
            argument};
}

}  // namespace nw
