// Descriptions of the parts shown on the heart panel, in the order of its buttons.

#include <iterator>

#include "anatomy/info_texts.hpp"

namespace nw {

namespace {

// The position of an entry is its button index, from the aorta at 0 to the superior vena cava at
// 7, so a new part belongs where its button stands in the order. The title is shown as written
// with a colon added by buildInfoEntry, which is why no title here ends in one. The pulmonary
// artery and the superior vena cava also have entries in the circulatory table with wording of
// their own; a change here does not reach those.
constexpr InfoEntryText kHeartTexts[] = {
    {"Aorta",
     "The aorta is the largest artery of the body, about two and a half centimetres wide where it "
     "leaves the heart. It rises from the left ventricle, arches over the heart to the left and "
     "runs down in front of the spine through the chest and the abdomen. At about the level of "
     "the navel it divides into the two arteries of the legs and pelvis.",
     "It carries oxygen-rich blood from the left ventricle to the whole body through its many "
     "branches. Its elastic wall stretches with each heartbeat and recoils between beats, which "
     "keeps the blood flowing smoothly."},
    {"Pulmonary Artery",
     "The pulmonary artery, or pulmonary trunk, is the large vessel that leaves the top of the "
     "right ventricle. It is only about five centimetres long and divides under the arch of the "
     "aorta into a right and a left branch, one for each lung. A valve with three cusps at its "
     "base stops blood from flowing back into the ventricle.",
     "It carries oxygen-poor blood from the right ventricle to the lungs to take up oxygen. It is "
     "one of the few arteries that carry oxygen-poor blood."},
    {"Left Atrium",
     "The left atrium is the upper chamber on the left side of the heart. It lies at the back of "
     "the heart, and four pulmonary veins open into it. The mitral valve separates it from the "
     "left ventricle below.",
     "It collects oxygen-rich blood coming back from the lungs and lets it flow into the left "
     "ventricle. When it contracts, it tops up the ventricle just before the ventricle beats."},
    {"Left Ventricle",
     "The left ventricle is the lower chamber on the left side of the heart and forms its tip. Its "
     "muscular wall is the thickest of the four chambers, about three times as thick as that of "
     "the right ventricle. The mitral valve guards its inlet and the aortic valve its outlet.",
     "It pumps oxygen-rich blood into the aorta and on to the whole body. Its strong contraction "
     "produces the pressure that is measured as blood pressure."},
    {"Interventricular Septum",
     "The interventricular septum is the wall that divides the left ventricle from the right "
     "ventricle. Most of it is thick heart muscle, with a small thin part of tough fibrous tissue "
     "near the top. Bundles of special fibres that carry the heartbeat signal run down along it.",
     "It keeps oxygen-rich and oxygen-poor blood apart. It contracts with the ventricles and "
     "carries the electrical signal that makes both ventricles beat together."},
    {"Right Ventricle",
     "The right ventricle is the lower chamber on the right side of the heart and forms most of "
     "its front surface. Its wall is much thinner than that of the left ventricle because it pumps "
     "against a much lower pressure. The tricuspid valve guards its inlet and the pulmonary valve "
     "its outlet.",
     "It pumps oxygen-poor blood into the pulmonary artery and on to the lungs."},
    {"Right Atrium",
     "The right atrium is the upper chamber on the right side of the heart. The two great veins of "
     "the body, the superior and inferior venae cavae, open into it, as does the vein that drains "
     "the heart's own wall. In its wall lies the sinoatrial node, the heart's natural pacemaker.",
     "It receives oxygen-poor blood returning from the body and passes it through the tricuspid "
     "valve into the right ventricle. The pacemaker in its wall sets the rhythm of every "
     "heartbeat."},
    {"The superior vena cava (SVC)",
     "The superior vena cava is a large, short vein in the upper chest, about seven centimetres "
     "long. It is formed behind the right edge of the sternum where the two large veins from the "
     "head and arms join, and it runs down into the top of the right atrium. Unlike many veins, it "
     "has no valves.",
     "It returns oxygen-poor blood from the head, the neck, the arms and the upper chest to the "
     "heart."},
};

// Ties the table to eight entries, indices 0 to 7, so that adding or removing one without changing
// this number fails at compile time. An index of 8 or more would not fail at run time:
// InfoEntryTable::at returns nullptr for it and the text box keeps its old content. The check does
// not see the order, so two exchanged entries would pass it.
static_assert(std::size(kHeartTexts) == 8);

}  // namespace

// Lets heartEntries read the table, which is local to this file, when it builds the finished
// entries at its first call.
std::span<const InfoEntryText> heartTexts() {
    // The span takes its length from the array and refers to static storage, so it remains valid
    // after the return and copies no text.
    return kHeartTexts;
}

}  // namespace nw
