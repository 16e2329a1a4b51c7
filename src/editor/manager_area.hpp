#pragma once
// The area editor's component on the object "Manager". It owns the list of box and ball areas
// and draws, over the 3D view, the controls that create areas with the area gizmo, the list and
// panel of the chosen area, and the panel that edits the chosen area's two charge curves.
// The neuron editor reads hitArea and BlokVisible; the loader and the layered generator append
// the areas they build to hitArea; the script rules read SelectArea.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

struct ManagerArea : Component {
    // Set by the scene: the area gizmo (carries AreaGizma), the two area templates and the global
    // area, which is never in hitArea.
    ObjectRef Gizma;
    ObjectRef templateAreaBox;
    ObjectRef templateAreaBall;
    ObjectRef GlobalArea;
    // Every box and ball area, in creation or loading order.
    std::vector<ObjectRef> hitArea;
    bool AddAreaBool = false;
    // The camera target; looked up by name at start-up.
    ObjectRef CamTarget;
    std::array<std::string, 2> selStrings{"Box", "Ball"};
    // Shape of the next area: 0 box, 1 ball.
    std::int32_t selGridInt = 0;
    std::int32_t selNewGrid = 0;
    std::string NameStrig = "Area brain";
    // The area chosen in the area panel (the global one included), or none.
    ObjectRef SelectArea;
    // The chosen area's position in the list, counted from 1, taken when it was chosen.
    std::int32_t SelectIndex = 0;
    ObjectRef cloneArea;
    Vec2 _ScrollBlok{0, 0};
    Vec2 _ScrollBlok2{0, 0};
    float SelectR = 0;
    float SelectG = 0;
    float SelectB = 0;
    // The charge curve panel is shown (while an area is chosen).
    bool BlokVisible = false;
    std::array<std::string, 2> selBlok{"Positive", "Negative"};
    // Curve shown: 0 the positive curve Spike1, 1 the negative curve Spike2.
    std::int32_t selBlokInt = 0;
    Vec2 _inventoryScrollBlok{0, 0};
    float PlasticForArea = 0;

    void start();
    void onGui();

    // Creates an area of the chosen shape from the gizmo's place and sizes, appends it to the
    // list and ends add-area mode.
    void AddArea();
    // Chooses the area at list position `index` (from 0) and brings the camera target to it.
    void SelectListArea(std::size_t index);
    // Removes the chosen area (never the global one) from the list and the scene.
    void DeleteSelectArea();
    // Gives every neuron tagged "Neiron" of the chosen area the value of PlasticForArea, as
    // its plasticity or (basic true) as its basic plasticity.
    void SetAreaPlasticity(bool basic);

    // Texts of the panel: the number the next area will have ("1 -"), the gizmo's size for the
    // chosen shape, and the list button of the area at `index`.
    std::string NewAreaNumberText() const;
    std::string GizmaSizeText() const;
    std::string ListButtonText(std::size_t index) const;

  private:
    void creationControls();
    void selectionButtons();
    void areaList();
    void areaPanel();
    void spikeBlokPanel();
};

}  // namespace nw
