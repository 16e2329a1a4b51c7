#pragma once
// The network editor's component on the object "Manager": which neuron and which linkable element
// are selected, how a press of the pointer in the 3D view becomes a selection, a link, a new
// synapse or the synapse window, how neurons are placed and deleted, and the neuron parameter
// panel drawn over the view.
//
// Every creator of a neuron (editor, growth, layered generator) takes the next index from
// EndIndexNeiron, so indexes stay unique while a network is loaded. The neuron library reads only
// that field; the methods live with the editor (src/editor/).

#include <array>
#include <cstdint>
#include <string>

#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

struct NeironScript;

struct ManagerScript : Component {
    // --- editor state; scene objects are set by the scene ---
    ObjectRef GizmaNeiron;  // neuron placement gizmo; a new neuron is placed at its position
    ObjectRef CamTarget;    // the camera target "Target", looked up at start-up
    ObjectRef templateNeiron;
    ObjectRef GlobalArea;  // holds every neuron that no box or ball area holds
    // The last neuron index given out; the next neuron gets this plus one.
    std::int32_t EndIndexNeiron = 0;
    bool AddNeironBool = false;  // add-neuron mode
    ObjectRef EyeObject;         // the receptor block, carrying EyeF1
    ObjectRef templateSinaps;
    ObjectRef SelP;  // selection marker, shown at the selected neuron
    std::array<std::string, 4> selStrings{"S", "M", "A", "I"};
    std::int32_t selGridInt = 0;  // kind shown in the parameter panel's kind grid
    std::int32_t selNewGrid = 0;  // kind given to new neurons
    ObjectRef _Selektor;
    ObjectRef _SelektorLetterOut;
    bool SelectLetterOut = false;  // link mode: a linkable element is selected
    bool AddSinapsBool = false;    // add-synapse mode
    Vec2 _inventoryScroll{0, 0};
    bool WindowS = false;  // the synapse window is open
    ObjectRef SinapsEdit;  // the synapse shown in the synapse window
    std::string StringWindows;
    ScreenRect WindowsRect{0, 0, 0, 0};
    std::array<std::string, 4> selSinaps{"A", "B", "C", "D"};
    std::int32_t selSinapsInt = 0;

    // --- parameter texts and toggles, loaded at selection and applied by "OK" in this order ---
    std::string MaxAdderString;
    std::string DampferAdderString;
    std::string thresholdTopString;
    std::string AnswerTimeString;
    std::string TimeReposeString;
    std::string thresholdDownString;
    std::string timeIgnoreString;
    std::string DempferBonusThresholdString;
    std::string TimeEvaluationString;
    std::string LimitRecurrenceString;
    std::string thresholdTopUpString;
    std::string AdaptationTimeString;
    std::string thresholdAdaptString;
    std::string MaxForceSinapsString;
    std::string TimeChargeString;
    std::string FocusNeironString;
    std::string MaxFocusNeironString;
    std::string StepFocusString;
    std::string PlasticityString;
    std::string BasicPlasticityString;
    std::string StepPlasticityString;
    bool FocusDinamicSetting = false;
    bool PlasticityDinamicSetting = false;
    bool NewNeironDinamicSetting = false;

    // --- properties ---
    ObjectRef Selektor() const { return _Selektor; }
    // Deselects the neuron selected so far and selects `neuron` (or nothing); writing the
    // selected neuron again reloads the panel texts and ends add-synapse mode.
    void Selektor(ObjectRef neuron);
    ObjectRef SelektorLetterOut() const { return _SelektorLetterOut; }
    // Selecting an element deselects the neuron and turns link mode on; none turns it off.
    void SelektorLetterOut(ObjectRef element);

    // --- operations ---
    void SelektNeironOn(ObjectRef neuron);
    void SelektNeironOff(ObjectRef neuron);
    // Places a new neuron of kind selNewGrid at the placement gizmo, in the first area of the
    // area editor's list that contains it, else in the global area.
    void NewNeironVoid();
    // The "Add neuron" button: places a neuron unless another one is within reach of the gizmo,
    // then leaves add-neuron mode.
    void addNeironAtGizma();
    void AddSinaps(ObjectRef target);
    void SinapsEditFind(ObjectRef target);
    void DeleteNeiron();
    // Writes the twenty-one texts to the selected neuron in order, stopping at the first that
    // does not parse; the toggles follow only when every text parsed.
    void applyTexts();
    // The "Add Included Area" button.
    void addIncludedArea();

    // --- engine hooks ---
    void start();
    void update();
    void onGui();
    // Content of the synapse window.
    void DoMyWindow(int windowID);

  private:
    void pickHandling();
    void highlightSinapses();
    void loadTexts(const NeironScript& n);
    void drawAddNeironControls();
    void drawParameterPanel(NeironScript& n);
    void drawParameterList(NeironScript& n);
};

}  // namespace nw
