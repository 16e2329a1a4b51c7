/*
 * Keeps one table that ties each optional neuron parameter to its attribute name, its value type,
 * the neuron kinds it is written for, and its place in both NeironParams and NeironScript.
 * paramsOf and applyParams walk that table to copy values out of a neuron and back into one, and
 * neironParamTable hands out the same rows. A row's position is also its bit in the presence mask,
 * so reordering rows changes what a mask means.
 */
#include "netfile/net_document.hpp"

#include "neuron/neiron_script.hpp"

namespace nw {
namespace {

using T = NeironParamInfo::Type;
// In these masks kNotSummator leaves out kind 0, and kAssociative picks kind 2 alone, since 0b0100
// is 1 << 2.
constexpr std::uint8_t kAll = 0b1111;
constexpr std::uint8_t kNotSummator = 0b1110;
constexpr std::uint8_t kAssociative = 0b0100;

constexpr NeironParamInfo floatParam(std::string_view name, std::uint8_t kinds,
                                     float NeironParams::*p, NeironFloatField n) {
    return {name, T::Float, kinds, p, nullptr, nullptr, n, nullptr, nullptr};
}
constexpr NeironParamInfo boolParam(std::string_view name, std::uint8_t kinds,
                                    bool NeironParams::*p, bool NeironScript::*n) {
    return {name, T::Bool, kinds, nullptr, nullptr, p, nullptr, nullptr, n};
}

// #field turns the member's name into the attribute name, so renaming a member also changes the
// document's text. The same name must exist in NeironParams and NeironScript.
#define NW_FLOAT(field, kinds) \
    floatParam(#field, kinds, &NeironParams::field, &neironField<&NeironScript::field>)
#define NW_BOOL(field, kinds) boolParam(#field, kinds, &NeironParams::field, &NeironScript::field)

// Writer order; `MaxFocus` comes before `StepFocus` in the document.
const NeironParamInfo kParams[] = {
    NW_FLOAT(MaxAdder, kAll),
    NW_FLOAT(DampferAdder, kAll),
    NW_FLOAT(thresholdTop, kAll),
    NW_FLOAT(AnswerTime, kAll),
    NW_FLOAT(TimeRepose, kAll),
    NW_FLOAT(thresholdDown, kNotSummator),
    NW_FLOAT(timeIgnore, kNotSummator),
    NW_FLOAT(DempferBonusThreshold, kNotSummator),
    NW_FLOAT(TimeEvaluation, kNotSummator),
    {"LimitRecurrence", T::Int, kNotSummator, nullptr, &NeironParams::LimitRecurrence, nullptr,
     nullptr, &NeironScript::LimitRecurrence, nullptr},
    NW_FLOAT(thresholdTopUp, kNotSummator),
    NW_FLOAT(AdaptationTime, kNotSummator),
    NW_FLOAT(thresholdAdapt, kNotSummator),
    NW_FLOAT(MaxForceSinaps, kAssociative),
    NW_FLOAT(TimeCharge, kAssociative),
    NW_BOOL(FocusDinamic, kAssociative),
    NW_FLOAT(MaxFocus, kAssociative),
    NW_FLOAT(StepFocus, kAssociative),
    NW_BOOL(PlasticityDinamic, kAssociative),
    NW_FLOAT(Plasticity, kAssociative),
    NW_FLOAT(BasicPlasticity, kAssociative),
    NW_BOOL(NewNeironDinamic, kAssociative),
};

#undef NW_FLOAT
#undef NW_BOOL

static_assert(std::size(kParams) <= 32, "the presence mask has 32 bits");

}  // namespace

std::span<const NeironParamInfo> neironParamTable() {
    return kParams;
}

NeironParams paramsOf(const NeironScript& neiron) {
    // The field accessors hand out references; this only reads through them, and no neuron
    // lives in const storage.
    NeironScript& n = const_cast<NeironScript&>(neiron);
    NeironParams p;
    // The kinds mask is not consulted, so the result holds the neuron's value for each row,
    // whatever its type.
    for (const NeironParamInfo& info : kParams) {
        switch (info.type) {
            case T::Float:
                p.*info.paramFloat = info.neironFloat(n);
                break;
            case T::Int:
                p.*info.paramInt = neiron.*info.neironInt;
                break;
            case T::Bool:
                p.*info.paramBool = neiron.*info.neironBool;
                break;
        }
    }
    return p;
}

void applyParams(const NeironParams& params, std::uint32_t present, NeironScript& neiron) {
    for (std::size_t i = 0; i < std::size(kParams); ++i) {
        // A clear bit leaves the neuron's own value alone: present = 0b101 stores rows 0 and 2,
        // MaxAdder and thresholdTop, and nothing else.
        if (!(present & (1u << i))) continue;
        const NeironParamInfo& info = kParams[i];
        switch (info.type) {
            case T::Float:
                info.neironFloat(neiron) = params.*info.paramFloat;
                break;
            case T::Int:
                neiron.*info.neironInt = params.*info.paramInt;
                break;
            case T::Bool:
                neiron.*info.neironBool = params.*info.paramBool;
                break;
        }
    }
}

}  // namespace nw
