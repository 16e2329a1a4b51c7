#pragma once
// A neuron: its parameters, its run-time state, the named messages that excite it, the firing
// tests of every physics step and the timed routines that carry each kind's response.
//
// The dynamics live in neiron_activation.cpp; the direction computation, growth and the
// temporary plasticity live in neiron_learning.cpp.

#include <cstdint>
#include <vector>

#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/message.hpp"
#include "platform/routine.hpp"

namespace nw {

class World;
struct AreaScript;
struct LineRenderer;
struct SinapsScript;
struct SpriteRenderer;

// Sprite colour of each kind at rest (0 summator, 1 module, 2 associative, 3 white).
Rgba8 neironKindColor(int kind);

struct NeironScript : Component {
    // Fields, in the order of the record. Times in seconds, angles in degrees.
    ObjectRef templateNeiron;
    ObjectRef templateSinaps;
    std::int32_t IndexNeiron = 0;
    std::int32_t _TypeIndexNeiron = 0;
    float Adder = 0;
    float MaxAdder = 30;
    float DampferAdder = 1;
    float thresholdTop = 1;
    float AnswerTime = 0.1f;
    float TimeRepose = 0;
    bool IgnoreInput = false;
    std::vector<ObjectRef> hitSinaps;
    ObjectRef Area;
    bool _ActionN = false;
    float thresholdDown = -5;
    float timeIgnore = 5;
    float bonusThreshold = 0;
    float DempferBonusThreshold = 1;
    float TimeEvaluation = 5;
    std::int32_t LimitRecurrence = 5;
    float thresholdTopUp = 1;
    bool TimeEvaluationBool = false;
    std::int32_t LimitEvaluationInt = 0;
    float AdaptationTime = 0;
    float thresholdAdapt = 1;
    float MaxForceSinaps = 100;
    Vec3 VectorPattern{0};
    Vec3 VectorTrend{0};
    float Charge = 0;
    float TimeCharge = 0.01f;
    float changeAngle = 0;
    float FocusNeiron = 90;
    bool FocusDinamic = true;
    float StepFocus = 1;
    float MaxFocus = 90;
    float Plasticity = 1;
    bool PlasticityDinamic = true;
    float StepPlasticity = 0.01f;
    float BasicPlasticity = 1;
    bool NewNeironDinamic = true;
    float angleMin = 0;
    bool CorunPlasticRun = false;
    Vec3 noveltyVector{0};
    float noveltyFactor = 0.1f;

    // The plasticity in force before a temporary override ("plasticSetTime") began.
    float savedPlasticity_ = 0;

    // --- learning ---
    // --- end learning ---

    // --- properties ---
    int TypeIndexNeiron() const { return _TypeIndexNeiron; }
    // 0..3 stores the kind and paints its colour; any other value is ignored.
    void TypeIndexNeiron(int value);
    bool ActionN() const { return _ActionN; }
    // Keeps the area's active list and the trend line in step with the flag.
    void ActionN(bool value);

    // --- named messages ---
    static void registerMessages(MessageTable<NeironScript>& t);
    void ActiveNeiron();
    void AddSummator(float value);
    void AddTActual(float value);
    void StopNeiron();
    void plasticSetTime(Vec2 v);

    // --- engine hooks ---
    void physicsStep();

    // --- transmission and learning ---
    void ExcitationTransfer();
    void Compass();
    void NewNeiron();
    static bool PointFromSphere(Vec3 Point, Vec3 Sphere, float Radius);

    // --- timed routines ---
    Routine StartSummator();
    Routine StartModule();
    Routine StartAssociative();
    Routine StartWhite();
    Routine PositiveRepolarization();
    Routine NegativeRepolarization();
    Routine repolarizationTime();
    Routine EvaluationTime();
    Routine AdaptationVoid();
    Routine PlasticTimeCoruntine(Vec2 v);

    // The area component of `Area`, or null when the neuron has none.
    AreaScript* areaScript() const;
    // Paints the neuron's sprite (nothing happens when it has none).
    void paint(Rgba8 color) const;

    // A copy names the source's components: they are looked up again on first use.
    void onCreate();

  private:
    SpriteRenderer* sprite() const;
    LineRenderer* trendLine() const;

    // What a transmission resolved for one `hitSinaps` entry, kept at the same index. The list
    // is public (the editor, the loader and growth edit it), so an entry is only trusted while
    // its synapse component is still live in the same pool slot and still belongs to the object
    // the list names; the target only while its neuron component is live in the same slot, on
    // the object the synapse names, and no component has been added to any existing object
    // since (`linksAdded_`). Checking this reads the pools' dense arrays, not the object records.
    struct TransferLink {
        SinapsScript* sinaps = nullptr;
        // The target's neuron component when it is the only handler of the transmitted
        // messages on its object, so a call of it is exactly the delivery; null otherwise.
        NeironScript* target = nullptr;
        std::uint32_t sinapsGeneration = 0;
        std::uint32_t targetGeneration = 0;
    };
    SinapsScript* transferSinaps(World& w, std::size_t i);
    // Whether one of the synapses already leads to the neuron.
    bool linksTo(World& w, ObjectRef neuron);
    NeironScript* directTarget(World& w, std::size_t i, ObjectRef target);

    // Components of this neuron's own object, which live and die with it (pools never move
    // their elements), and the area component of the object last seen in `Area`. They spare
    // the many look-ups per response a large network would otherwise make.
    mutable SpriteRenderer* sprite_ = nullptr;
    mutable LineRenderer* trendLine_ = nullptr;
    mutable ObjectRef areaObject_;
    mutable AreaScript* area_ = nullptr;
    std::vector<TransferLink> links_;
    std::uint32_t linksAdded_ = 0;
};

}  // namespace nw
