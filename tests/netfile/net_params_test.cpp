// The neuron attributes of the document and the neuron's fields they stand for: each attribute
// is read from and written to its own field, whether the neuron keeps it in its component or in
// the per-step arrays beside the pool.

#include <gtest/gtest.h>

#include "netfile/net_document.hpp"
#include "neuron/neiron_script.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

// Every attribute by name, as the neuron and as the document's parameters hold it.
struct Field {
    const char* name;
    float& (*neuron)(NeironScript&);
    float NeironParams::*param;
};
#define NW_FIELD(f)                                                          \
    Field {                                                                  \
#f, [](NeironScript & n) -> float& { return n.f; }, &NeironParams::f \
    }
#define NW_DENSE(f)                                                            \
    Field {                                                                    \
#f, [](NeironScript & n) -> float& { return n.f(); }, &NeironParams::f \
    }
const Field kFields[] = {
    NW_DENSE(MaxAdder),       NW_DENSE(DampferAdder),
    NW_DENSE(thresholdTop),   NW_FIELD(AnswerTime),
    NW_FIELD(TimeRepose),     NW_DENSE(thresholdDown),
    NW_FIELD(timeIgnore),     NW_DENSE(DempferBonusThreshold),
    NW_FIELD(TimeEvaluation), NW_FIELD(thresholdTopUp),
    NW_FIELD(AdaptationTime), NW_FIELD(thresholdAdapt),
    NW_FIELD(MaxForceSinaps), NW_FIELD(TimeCharge),
    NW_FIELD(MaxFocus),       NW_FIELD(StepFocus),
    NW_FIELD(Plasticity),     NW_FIELD(BasicPlasticity),
};
#undef NW_FIELD
#undef NW_DENSE

TEST(NetParams, EachAttributeIsReadFromAndWrittenToItsOwnField) {
    World w;
    w.makeCurrent();
    NeironScript& source = w.create("N1").add<NeironScript>();
    NeironScript& target = w.create("N2").add<NeironScript>();
    // Values no two fields share, and none of them a default.
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        kFields[i].neuron(source) = 100.0f + static_cast<float>(i);
    const NeironParams read = paramsOf(source);
    NeironParams written;
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        EXPECT_EQ(read.*kFields[i].param, 100.0f + static_cast<float>(i)) << kFields[i].name;
        written.*kFields[i].param = 200.0f + static_cast<float>(i);
    }
    applyParams(written, ~0u, target);
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        EXPECT_EQ(kFields[i].neuron(target), 200.0f + static_cast<float>(i)) << kFields[i].name;
    // The sums and the shift are no attributes: a load leaves them as they were.
    EXPECT_EQ(target.Adder(), 0);
    EXPECT_EQ(target.bonusThreshold(), 0);
    EXPECT_FALSE(target.IgnoreInput());
}

}  // namespace
}  // namespace nw
