#pragma once
// A network as the network document holds it: plain values with the document's references
// (neuron indexes, area positions, element positions), independent of the scene. The saver fills
// it from the scene and the writer turns it into text; the reader fills it from text and the
// loader builds the scene from it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "neuron/neiron_script.hpp"
#include "platform/math_types.hpp"

namespace nw {

// Area references in the document: these two, or the position of an `Area` element.
inline constexpr std::int32_t kGlobalAreaRef = -1;
inline constexpr std::int32_t kNoAreaRef = -2;

// The two charge curves of an area.
struct NetCurves {
    std::array<float, 16> Spike1{};
    std::array<float, 16> Spike2{};
    friend bool operator==(const NetCurves&, const NetCurves&) = default;
};

struct NetArea {
    std::string Name;
    bool BallBool = false;
    Vec3 position{0};
    float S = 0, H = 0, L = 0, R = 0;
    float ColorR = 1, ColorG = 1, ColorB = 1;
    NetCurves curves;
};

// The neuron parameters the document stores. Default values are the ones the writer leaves out.
struct NeironParams {
    float MaxAdder = 30;
    float DampferAdder = 1;
    float thresholdTop = 1;
    float AnswerTime = 0.05f;
    float TimeRepose = 0;
    float thresholdDown = -5;
    float timeIgnore = 5;
    float DempferBonusThreshold = 0.005f;
    float TimeEvaluation = 2;
    std::int32_t LimitRecurrence = 2;
    float thresholdTopUp = 1;
    float AdaptationTime = 2;
    float thresholdAdapt = 1;
    float MaxForceSinaps = 10;
    float TimeCharge = 0.01f;
    bool FocusDinamic = true;
    float MaxFocus = 45;
    float StepFocus = 1;
    bool PlasticityDinamic = false;
    float Plasticity = 0.5f;
    float BasicPlasticity = 0.5f;
    bool NewNeironDinamic = true;
};

// One optional neuron attribute: its name, its value in NeironParams and in NeironScript, and
// the kinds of neuron it is written for (bit k for kind k). The table lists them in writer order.
struct NeironParamInfo {
    enum class Type : std::uint8_t { Float, Int, Bool };
    std::string_view name;
    Type type;
    std::uint8_t kinds;
    float NeironParams::*paramFloat = nullptr;
    std::int32_t NeironParams::*paramInt = nullptr;
    bool NeironParams::*paramBool = nullptr;
    NeironFloatField neironFloat = nullptr;
    std::int32_t NeironScript::*neironInt = nullptr;
    bool NeironScript::*neironBool = nullptr;
};
std::span<const NeironParamInfo> neironParamTable();

// Copies the stored parameters between the neuron record and the document.
NeironParams paramsOf(const NeironScript& neiron);
// Stores the parameters whose bit (position in neironParamTable) is set in `present`.
void applyParams(const NeironParams& params, std::uint32_t present, NeironScript& neiron);

struct NetSinaps {
    std::int32_t target = 0;  // IndexNeiron of the target
    std::int32_t type = 0;
    float force = 0;
};

struct NetNeiron {
    std::int32_t index = 0;
    Vec3 position{0};
    std::int32_t type = 0;
    NeironParams params;
    // Which optional parameters the element carried (bit i: neironParamTable()[i]); the reader
    // sets it, the writer ignores it.
    std::uint32_t present = 0;
    std::int32_t IndexArea = kNoAreaRef;
    // This neuron's synapses: sinapses[firstSinaps, firstSinaps + sinapsCount).
    std::uint32_t firstSinaps = 0;
    std::uint32_t sinapsCount = 0;
};

struct NetRule {
    std::int32_t TypeActivator = 0;
    std::int32_t TypeAct = 0;
    // Neuron references as text: "0" is none, anything else is looked up as "Neiron" + text.
    std::string ANeiron = "0";
    std::int32_t AArea = kNoAreaRef;
    float threshold = 0;
    bool controller = true;
    float delay = 0;
    float delayStep = 0;
    bool hunger = true;
    std::string ActNeiron = "0";
    std::int32_t ActArea = kNoAreaRef;
    float ActMod = 0;
    float TimeMod = 0;
};

struct NetElement {
    std::int32_t Index = 0;   // position among the children of the block
    std::int32_t target = 0;  // IndexNeiron of the target
};

struct NetDocument {
    NetCurves global;
    std::vector<NetArea> areas;
    std::vector<NetNeiron> neirons;
    std::vector<NetSinaps> sinapses;
    std::vector<NetRule> rules;
    std::vector<NetElement> entry;       // entry letters of "BlokEnter"
    std::vector<NetElement> entryBlock;  // receptor elements of "Eye"
    std::vector<NetElement> output;      // output elements of "BlokExit"

    std::span<const NetSinaps> sinapsesOf(const NetNeiron& n) const {
        return std::span<const NetSinaps>(sinapses).subspan(n.firstSinaps, n.sinapsCount);
    }
};

}  // namespace nw
