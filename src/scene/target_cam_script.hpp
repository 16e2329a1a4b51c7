#pragma once
// The camera target: a box whose position is where the camera looks and new things are placed,
// and whose scale is the size of a generated area. Keys resize and hide it, and one more key
// builds a layered area where it stands: a box area filled with a jittered grid of associative
// neurons, and in front of it a coarser grid of summators fed by the neurons they face.

#include <cstdint>
#include <vector>

#include "platform/component.hpp"
#include "platform/input.hpp"
#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

struct ManagerScript;
struct NeironScript;

struct TargetCamScript : Component {
    Key Code1 = Key::B;  // show or hide the box
    Key CodeHorizonPlus = Key::RightBracket;
    Key CodeHorizonMinus = Key::LeftBracket;
    Key CodeVerticalPlus = Key::Equal;
    Key CodeVerticalMinus = Key::Minus;
    Key CodeRun = Key::G;  // build a layered area at the target

    // Set by the scene: what a layered area is cloned from.
    ObjectRef templateAreaBox;
    ObjectRef templateNeiron;
    ObjectRef templateSinaps;
    // The area made by the last run, and the editor object "Manager" it was registered with.
    ObjectRef cloneArea;
    ObjectRef ManagerGame;

    void update();

    // The target keys of one frame; the generator key follows them.
    void targetKeys();

    // Builds one layered area at the target, inside the calling frame.
    void RunNewArea();
    // One associative neuron of the layer at `positionNew`, in the area `AreaClon`.
    void NewNeironVoid(Vec3 positionNew, ObjectRef AreaClon);
    // One summator at `positionNew`, fed by every neuron within reach of the point it faces.
    void NewSummator(Vec3 positionNew);

  private:
    // A neuron the layer of the run in progress holds: what wiring it needs, kept as it is made.
    struct LayerNeuron {
        std::uint32_t generation = 0;  // 0: no neuron of the layer in this slot
        Vec3 position{0};
        NeironScript* script = nullptr;
    };

    ManagerScript* manager();
    struct MadeNeuron {
        ObjectRef object;
        NeironScript* script = nullptr;
    };
    MadeNeuron makeLayerNeuron(Vec3 positionNew, ObjectRef AreaClon);
    // A clone of the neuron template at `at`, already named for the index giveIndex() will
    // give it next.
    ObjectRef cloneNeuron(Vec3 at);
    void giveIndex(NeironScript& n);
    // Starts loading this source's script and last child; gives the script, for the next step.
    const NeironScript* prefetchSource(ObjectRef source) const;
    void keepLayerNeuron(const MadeNeuron& made, std::size_t places);
    // The layer neuron of this run that `source` is, or null.
    const LayerNeuron* layerNeuron(ObjectRef source) const {
        const std::uint32_t i = source.index() - layerFirst_;  // below the first wraps around
        if (i >= layer_.size() || layer_[i].generation != source.generation()) return nullptr;
        return &layer_[i];
    }
    // Reused by every summator's wiring query, so a run allocates it once.
    std::vector<ObjectRef> found_;
    // The neurons of the layer being wired, by record slot from layerFirst_ on: the neurons of
    // a layer are made one after another and take slots in a dense run. The wiring looks its
    // sources up here instead of among each one's components, scattered over a store that a
    // large layer has made far larger than the caches. Empty outside RunNewArea.
    std::vector<LayerNeuron> layer_;
    std::uint32_t layerFirst_ = 0;
};

}  // namespace nw
