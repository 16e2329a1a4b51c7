#pragma once
// A neuron: its parameters, its run-time state, the named messages that excite it, the firing
// tests of every physics step and the timed routines that carry each kind's response.
//
// The dynamics live in neiron_activation.cpp; the direction computation, growth and the
// temporary plasticity live in neiron_learning.cpp.

#include <cstdint>
#include <vector>

#include "neuron/sinaps_script.hpp"
#include "platform/component.hpp"
#include "platform/component_pool.hpp"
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

struct NeironScript : ComponentWithOwner {
    // The fields every physics step and every delivery read live in dense arrays beside the
    // pool (one block per storage block), so that the step streams those instead of whole
    // components, and a delivery touches a few bytes of its target. They are reached through
    // the accessors below, which return references; a neuron therefore cannot be copied outside
    // its pool (a copy would still name the original's entry).
    struct Hot {
        float Adder;
        float MaxAdder;
        float DampferAdder;
        float thresholdTop;
        float thresholdDown;
        float bonusThreshold;
        float DempferBonusThreshold;
        std::uint8_t kind;
        bool IgnoreInput;
    };
    // One entry per neuron holds all of them, so that a delivery or a routine reading a few of
    // them fetches one line.
    struct HotBlock {
        static constexpr std::uint32_t N = kComponentBlockSize;
        alignas(64) Hot n[N];
        NeironScript* owner[N];
        // Apart from the rest: every firing of an associative neuron reads the charge of each
        // active neuron of its area, and only that.
        alignas(64) float charge[N];
    };
    static_assert(sizeof(Hot) == 32);

    // The members are laid out by who reads them, not in the order of the record. A timed
    // routine resumes on a component that has long left the caches, and twenty thousand of
    // them resume in a step of a large network: a sample of a charge curve reads only the
    // first line (the base, the dense entry, the sprite, the area and the curve's timing), and
    // the other stages of a response read the second as well. The rest follows.
  private:
    // Beside the base's slot number: every accessor reads both, and a delivery by message
    // then touches one line of the component.
    HotBlock* hot_ = nullptr;
    // Components of this neuron's own object, which live and die with it (pools never move
    // their elements), and the area component of the object last seen in `Area`. They spare
    // the many look-ups per response a large network would otherwise make.
    mutable SpriteRenderer* sprite_ = nullptr;
    mutable ObjectRef areaObject_;
    mutable AreaScript* area_ = nullptr;

  public:
    NeironScript() = default;
    NeironScript& operator=(const NeironScript&) = delete;

    // Fields; times in seconds, angles in degrees. The record's `_TypeIndexNeiron`, `Adder`,
    // `MaxAdder`, `DampferAdder`, `thresholdTop`, `IgnoreInput`, `thresholdDown`,
    // `bonusThreshold`, `DempferBonusThreshold` and `Charge` are the accessors below.
    ObjectRef Area;
    float TimeCharge = 0.01f;
    float TimeRepose = 0;
    // Read by the other stages of a response.
    float AnswerTime = 0.1f;

  private:
    // The trend line's slot in its pool, read with trendLine_: a response switches the line
    // through the pool's marks without reading the line itself. Within the first 128 bytes,
    // which is what a response's look-ahead is sure to have brought in wherever the element
    // starts in its line.
    mutable std::uint32_t trendSlot_ = 0;

  public:
    float AdaptationTime = 0;
    float thresholdAdapt = 1;
    bool _ActionN = false;
    bool TimeEvaluationBool = false;

  private:
    // Whether sinapsJumps_ holds any slot. A transmission's first look-ahead reads this, not
    // the list's own pointers, which may lie a line further on than the routine pass has asked
    // for by then; a neuron whose synapses took consecutive slots has none.
    bool sinapsJumped_ = false;

  public:
    std::int32_t LimitEvaluationInt = 0;
    std::int32_t LimitRecurrence = 5;
    float thresholdTopUp = 1;
    std::vector<ObjectRef> hitSinaps;

  private:
    mutable LineRenderer* trendLine_ = nullptr;

  public:
    // Read only when an evaluation starts, at the end of a response, whose resumption is
    // asked for with the component's first three lines.
    float TimeEvaluation = 5;

  private:
    // Where the synapses of `hitSinaps` lie in their pool. A neuron's synapses are nearly always
    // made one after the other, so each takes the slot after the one before: only the first
    // slot is kept, and, for an entry whose synapse lies elsewhere (grown later, or the list
    // edited), its own slot at its index (kNoSlot where the guess holds). A guess is taken
    // when the synapse's dense entry names the listed object, which a destroyed synapse's no
    // longer does, and that object has no earlier synapse component; otherwise the object is
    // looked up. A transmission then reads no object record and no pool flags.
    std::uint32_t firstSinaps_ = kNoSlot;
    std::vector<std::uint32_t> sinapsJumps_;
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;

  public:
    // Read by learning, growth and the editor.
    ObjectRef templateNeiron;
    ObjectRef templateSinaps;
    std::int32_t IndexNeiron = 0;
    float timeIgnore = 5;
    float MaxForceSinaps = 100;
    Vec3 VectorPattern{0};
    Vec3 VectorTrend{0};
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

    // --- fields kept in the dense arrays (initially 0, 30, 1, 1, false, -5, 0, 1, and 0) ---
    float& Adder() { return hot().n[index()].Adder; }
    float Adder() const { return hot().n[index()].Adder; }
    float& MaxAdder() { return hot().n[index()].MaxAdder; }
    float MaxAdder() const { return hot().n[index()].MaxAdder; }
    float& DampferAdder() { return hot().n[index()].DampferAdder; }
    float DampferAdder() const { return hot().n[index()].DampferAdder; }
    float& thresholdTop() { return hot().n[index()].thresholdTop; }
    float thresholdTop() const { return hot().n[index()].thresholdTop; }
    bool& IgnoreInput() { return hot().n[index()].IgnoreInput; }
    bool IgnoreInput() const { return hot().n[index()].IgnoreInput; }
    float& thresholdDown() { return hot().n[index()].thresholdDown; }
    float thresholdDown() const { return hot().n[index()].thresholdDown; }
    float& bonusThreshold() { return hot().n[index()].bonusThreshold; }
    float bonusThreshold() const { return hot().n[index()].bonusThreshold; }
    float& DempferBonusThreshold() { return hot().n[index()].DempferBonusThreshold; }
    float DempferBonusThreshold() const { return hot().n[index()].DempferBonusThreshold; }
    float& Charge() { return hot().charge[index()]; }
    float Charge() const { return hot().charge[index()]; }

    // --- properties ---
    int TypeIndexNeiron() const { return hot().n[index()].kind; }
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
    void bindHot(HotBlock& block, std::uint32_t index, const NeironScript* copyFrom);
    // The physics step of a block of neurons: the firing and lower-threshold tests, then the
    // damping of `Adder` and `bonusThreshold`.
    static void physicsStepBlock(HotBlock& block, const PoolBase& pool, std::uint32_t first,
                                 std::uint32_t count);
    // A delivery of "AddSummator" or "AddTActual" to the neuron in `slot` of the pool, without
    // touching the component itself.
    static void addSummatorAt(HotBlock& block, std::uint32_t slot, float value);
    static void addTActualAt(HotBlock& block, std::uint32_t slot, float value);
    static void addSummatorSlot(PoolBase& pool, std::uint32_t slot, const MessageArg& arg);
    static void addTActualSlot(PoolBase& pool, std::uint32_t slot, const MessageArg& arg);

    // --- transmission and learning ---
    void ExcitationTransfer();
    // Asks for what the next stage of the named routine will read, ahead of its resumption.
    void prefetchForRoutine(const PoolBase& pool, Atom routine, int stage) const;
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
    template <class>
    friend class ComponentPool;
    // Only the pool copies a neuron (a clone), and it gives the copy an entry of its own.
    NeironScript(const NeironScript&) = default;

    std::uint32_t index() const { return key().slot & (kComponentBlockSize - 1); }
    HotBlock& hot() const { return *hot_; }
    // The tests of one physics step, for a neuron whose sum may have crossed a threshold.
    void respondToSum();

    SpriteRenderer* sprite() const;
    LineRenderer* trendLine() const;

    // The slot where the synapse of `hitSinaps[i]` should lie, from the slot the entry before
    // it had (or was guessed to have); kNoSlot when there is no guess.
    std::uint32_t guessSinaps(std::size_t i, std::uint32_t before) const {
        if (sinapsJumped_ && i < sinapsJumps_.size() && sinapsJumps_[i] != kNoSlot)
            return sinapsJumps_[i];
        if (i == 0) return firstSinaps_;
        return before == kNoSlot ? kNoSlot : before + 1;
    }
    // Asks for what a transmission reads: round 0 the synapse list and the synapses' entries,
    // round 1, once those have come, the targets' entries.
    void askTransfer(World& w, int round) const;
    // The pool slot of the synapse of `hitSinaps[i]`, given its guess, or kNoSlot where it is
    // gone. Its fields are read from the pool's dense arrays at that slot.
    std::uint32_t sinapsSlot(World& w, std::size_t i, std::uint32_t guess);
    // Whether one of the synapses already leads to the neuron.
    bool linksTo(World& w, ObjectRef neuron);
    // The pool slot of the target's neuron component when a delivery may go straight to it.
    static std::uint32_t directTarget(World& w, SinapsScript::HotBlock& s, std::uint32_t k);
    // The transmission itself, for a caller that has asked for what it reads already (a
    // response's stage, asked for by the routine pass, which says so with `askedAhead`: what
    // was asked for then has come, and leads further).
    void transmit(World& w, bool askedAhead);
    // Asks for what the direction computation reads first: round 0 the neuron's record and
    // its trend line, round 1, once the line has come, the line's points.
    void askCompass(World& w, int round) const;
};

// A float field of a neuron by reference, whether it is a member or kept in the dense arrays:
// tables of fields (the document's attributes, the editor's rows) hold these.
using NeironFloatField = float& (*)(NeironScript&);
template <float NeironScript::*F>
float& neironField(NeironScript& n) {
    return n.*F;
}
template <float& (NeironScript::*F)()>
float& neironField(NeironScript& n) {
    return (n.*F)();
}

}  // namespace nw
