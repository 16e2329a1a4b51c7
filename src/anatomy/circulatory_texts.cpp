// Descriptions of the vessels shown on the circulatory-system panel, in the order of its buttons.
// Some titles keep the spelling of the button labels they belong to; the texts spell the
// anatomical names correctly.

#include <iterator>

#include "anatomy/info_texts.hpp"

namespace nw {

namespace {

// The position of an entry is its button index: button 0 shows the external jugular vein, button
// 27 the common carotid artery. Each entry lists title, description and function in the field
// order of InfoEntryText. Adjacent string literals are joined without a separator, so every piece
// but the last of a paragraph ends in a space; without it two words would run together on screen.
// A comma lost between the last two paragraphs would still compile, merging them into the
// description and leaving the function empty. The texts carry no colon and no colour tags, because
// buildInfoEntry adds both around them.
constexpr InfoEntryText kCirculatoryTexts[] = {
    {"External Jugular Vein",
     "The external jugular vein runs down the side of the neck just under the skin, across the "
     "large muscle that turns the head. It begins near the angle of the jaw and ends in the "
     "subclavian vein above the middle of the collarbone. It can often be seen swelling when a "
     "person strains or sings a long note.",
     "It drains blood from the scalp, the face and the outer parts of the neck toward the heart."},
    {"Internal Jugular Vein",
     "The internal jugular vein is a large vein deep in each side of the neck and the widest vein "
     "there. It begins at the base of the skull and runs down beside the carotid artery, wrapped "
     "with it in one sheath. Behind the inner end of the collarbone it joins the subclavian vein "
     "to form the brachiocephalic vein.",
     "It drains blood from the brain, the face and the neck back toward the heart. Doctors often "
     "use it to place a central line, a thin tube for giving drugs into a large vein."},
    {"Subclavian Vein",
     "The subclavian vein continues the axillary vein from the outer edge of the first rib and "
     "runs beneath the collarbone. Behind the inner end of the collarbone it joins the internal "
     "jugular vein to form the brachiocephalic vein. The main lymph ducts empty into the angle "
     "where these two veins meet.",
     "It carries blood from the arm and the shoulder back toward the heart. Through the lymph "
     "ducts that open into it, it also returns lymph to the bloodstream."},
    {"Axillary Vein",
     "The axillary vein is the large vein of the armpit. It begins at the lower edge of the "
     "armpit, where the basilic vein and the deep veins of the upper arm meet. At the outer edge "
     "of the first rib it becomes the subclavian vein, and the cephalic vein joins it just before "
     "that point.",
     "It drains blood from the arm, the armpit and the side of the chest wall toward the heart."},
    {"Aortic Arch",
     "The aortic arch is the curved part of the aorta between the part that rises from the heart "
     "and the part that runs down the back of the chest. It arches up, back and to the left over "
     "the pulmonary artery and the root of the left lung. Three large arteries rise from its top: "
     "the brachiocephalic trunk, the left common carotid artery and the left subclavian artery.",
     "It sends oxygen-rich blood to the head, the neck and the arms through its branches. Pressure "
     "sensors in its wall help the brain to keep the blood pressure steady."},
    {"Cephalic Vein",
     "The cephalic vein is a surface vein that runs up the outer, thumb side of the arm just "
     "beneath the skin. It starts on the back of the hand, climbs along the forearm and the upper "
     "arm and then passes in the groove between the deltoid and the chest muscle. It ends in the "
     "axillary vein.",
     "It drains blood from the thumb side of the hand, the forearm and the arm. Because it lies "
     "close to the surface, it is often used for taking blood and placing drips."},
    {"Pulmonary Artery",
     "The pulmonary arteries begin the short circuit of blood through the lungs. The pulmonary "
     "trunk leaves the right ventricle and splits into a right and a left pulmonary artery, which "
     "enter the lungs and branch alongside the airways down to the capillaries around the air "
     "sacs. Unlike the other arteries of the body, they carry blood that is low in oxygen.",
     "They carry oxygen-poor blood from the heart to the lungs, where it takes up oxygen and gives "
     "off carbon dioxide. The pressure in them is much lower than in the aorta."},
    {"Basilic Vein",
     "The basilic vein is a surface vein on the inner, little finger side of the arm. It rises "
     "from the back of the hand along the forearm and, about halfway up the upper arm, dives deep "
     "and joins the deep veins of the arm to form the axillary vein. At the front of the elbow a "
     "short vein links it to the cephalic vein.",
     "It drains blood from the little finger side of the hand and the forearm. The veins at the "
     "front of the elbow that join it are the usual place for taking blood samples."},
    {"Renal Artery",
     "The renal arteries are two large arteries that leave the sides of the abdominal aorta, one "
     "for each kidney. The right one is longer and passes behind the inferior vena cava. Before "
     "entering the kidney each divides into several branches.",
     "They supply the kidneys with blood. Although the kidneys are small, they receive about a "
     "fifth of all the blood the heart pumps, which they filter to make urine."},
    {"Renal Vein",
     "The renal veins are two short, wide veins that carry blood out of the kidneys. Each leaves "
     "its kidney in front of the renal artery and opens into the inferior vena cava. The left one "
     "is longer, crosses in front of the aorta and also receives veins from the adrenal gland and "
     "the sex glands.",
     "They return the filtered blood from the kidneys to the inferior vena cava and on to the "
     "heart."},
    {"Superior Mesenteric Artery",
     "The superior mesenteric artery leaves the front of the abdominal aorta a little below the "
     "diaphragm. It runs down in the mesentery, the fan-shaped fold that holds the intestines in "
     "place. Many branches spread from it in arches to the wall of the gut.",
     "It supplies oxygen-rich blood to most of the small intestine and to the first half of the "
     "large intestine."},
    {"Femoral Vein",
     "The femoral vein is the main deep vein of the thigh. It continues the vein from behind the "
     "knee, runs up beside the femoral artery and, in the groin, passes into the pelvis as the "
     "external iliac vein. The great saphenous vein opens into it just below the groin.",
     "It carries blood from the leg back toward the heart. Valves inside it stop the blood from "
     "falling back down."},
    {"Great Saohenous Vein",
     "The great saphenous vein is the longest vein of the body. It starts on the inner side of the "
     "foot, passes in front of the inner ankle and runs up the inner side of the leg and thigh "
     "just under the skin. It ends in the femoral vein in the groin.",
     "It drains blood from the skin and the surface tissues of the leg and the foot. Surgeons "
     "often use pieces of it to bypass blocked arteries of the heart."},
    {"Arch Of Foot Artery",
     "The arterial arches of the foot are curved arteries that run across the foot and link its "
     "arteries together. On the top of the foot one arch curves outward from the dorsalis pedis "
     "artery, and in the sole a deep arch joins the arteries of the sole with a branch of the "
     "dorsalis pedis. Small arteries run forward from these arches to the toes.",
     "They spread blood across the whole foot and into the toes. Because the arches connect "
     "several arteries, the toes still receive blood if one of them is blocked."},
    {"Dorsalis Pedis Artery",
     "The dorsalis pedis artery is the main artery on the top of the foot. It continues the "
     "anterior tibial artery in front of the ankle and runs toward the gap between the first and "
     "second toes. Its pulse can be felt on the top of the foot.",
     "It supplies blood to the top of the foot and the toes and helps to form the arch in the "
     "sole. Doctors feel its pulse to check the circulation of the leg."},
    {"Anterior Tibial Artery",
     "The anterior tibial artery is one of the two branches into which the artery behind the knee "
     "divides. It passes forward between the tibia and the fibula and runs down the front of the "
     "leg, deep among the muscles. In front of the ankle it becomes the dorsalis pedis artery.",
     "It supplies the muscles at the front of the leg, which lift the foot and the toes, and the "
     "skin over them."},
    {"Femoral Artery",
     "The femoral artery is the main artery of the thigh. It continues the external iliac artery "
     "from the groin, where its pulse can be felt, and runs down the front and inner side of the "
     "thigh. Behind the knee it becomes the popliteal artery.",
     "It carries oxygen-rich blood to the thigh, the leg and the foot. It is often used as the "
     "entry point for thin tubes that doctors guide up to the heart and other arteries."},
    {"Internal Ilaiac Artery",
     "The internal iliac artery is the inner of the two branches of each common iliac artery. It "
     "is short and dips down into the pelvis in front of the joint between the sacrum and the hip "
     "bone. There it gives off many branches.",
     "It supplies blood to the organs of the pelvis, such as the bladder, the rectum and the "
     "reproductive organs, and to the muscles of the buttocks and the inner thigh."},
    {"Common Iliac Artery",
     "The common iliac arteries are the two large arteries formed where the abdominal aorta "
     "splits, at about the level of the navel. Each runs down and outward for about four "
     "centimetres. In front of the joint between the sacrum and the hip bone each divides into an "
     "internal and an external iliac artery.",
     "They carry oxygen-rich blood from the aorta to the pelvis and the legs."},
    {"Abdominal Aorta",
     "The abdominal aorta is the part of the aorta below the diaphragm. It runs down in front of "
     "the spine, slightly to the left of the middle, to about the level of the navel, where it "
     "splits into the two common iliac arteries. Its main branches go to the gut, the kidneys and "
     "the walls of the abdomen.",
     "It carries oxygen-rich blood to the abdominal organs, the pelvis and the legs. A bulging of "
     "its wall, called an aneurysm, can burst and is therefore watched closely by doctors."},
    {"Superior Mesenteric Vein",
     "The superior mesenteric vein runs beside the superior mesenteric artery in the fold that "
     "holds the intestines. It collects blood from branches that follow those of the artery. "
     "Behind the neck of the pancreas it joins the vein from the spleen to form the portal vein.",
     "It carries blood rich in freshly absorbed nutrients from the small intestine and the first "
     "half of the large intestine to the liver, which processes them."},
    {"Inferior Vena Cava",
     "The inferior vena cava is the largest vein of the body. It is formed in the lower abdomen "
     "where the two common iliac veins join, runs up to the right of the aorta and behind the "
     "liver, and passes through the diaphragm to open into the right atrium. The veins of the "
     "kidneys and the liver join it on the way.",
     "It returns oxygen-poor blood from the legs, the pelvis and the abdomen to the heart."},
    {"Pulmonary Vein",
     "The pulmonary veins, usually four of them, two from each lung, open into the left atrium. "
     "They start from the capillaries around the air sacs and join into larger and larger veins. "
     "Unlike most veins of the body, they carry blood rich in oxygen.",
     "They return freshly oxygenated blood from the lungs to the left side of the heart, which "
     "pumps it out to the body."},
    {"Brachial Artery",
     "The brachial artery is the main artery of the upper arm. It continues the axillary artery "
     "and runs down the inner side of the arm beside the humerus to the front of the elbow, where "
     "it divides into the radial and ulnar arteries. Its pulse at the elbow is the one listened to "
     "when blood pressure is measured with a cuff.",
     "It supplies blood to the muscles of the upper arm and, through its branches, to the forearm "
     "and the hand."},
    {"Superior Vena Cava",
     "The superior vena cava is the large vein that brings blood from the upper half of the body "
     "into the right atrium. It forms behind the first right rib where the two brachiocephalic "
     "veins join and runs straight down for about seven centimetres. A vein that drains the wall "
     "of the chest joins it from behind.",
     "It returns oxygen-poor blood from the head, the neck, the arms and the chest to the heart."},
    {"Axillary Artery",
     "The axillary artery is the main artery of the armpit. It continues the subclavian artery "
     "from the outer edge of the first rib and becomes the brachial artery at the lower edge of "
     "the armpit. Along its way it is surrounded by the bundles of nerves that supply the arm.",
     "It carries blood to the arm and gives branches to the shoulder, the shoulder blade and the "
     "side of the chest wall."},
    {"Subclacian Artery",
     "The subclavian arteries run from the upper chest over the first rib and beneath the "
     "collarbones toward the arms. The right one branches from the brachiocephalic trunk and the "
     "left one directly from the aortic arch. At the outer edge of the first rib each becomes the "
     "axillary artery.",
     "They supply the arms with blood. Their branches, among them the vertebral arteries, also "
     "feed the back of the brain, the neck and the chest wall."},
    {"Common Carotid Artery",
     "The common carotid arteries run up each side of the neck beside the windpipe, where their "
     "pulse can be felt. The left one branches from the aortic arch and the right one from the "
     "brachiocephalic trunk. At about the level of the upper edge of the voice box each divides "
     "into an internal and an external carotid artery.",
     "They carry oxygen-rich blood to the head and neck: the internal branch mainly to the brain "
     "and the eye, the external branch to the face, the scalp and the neck. Sensors where they "
     "divide help to regulate blood pressure."},
};

// Stops the build when an entry is added or dropped without this number being changed too, as a
// reminder that the buttons depend on the positions. Dropping the axillary vein at index 3, for
// instance, would move every later entry down by one, and button 4 would show the cephalic vein
// instead of the aortic arch. Only the count is checked: two swapped entries still compile, so a
// reordering has to be compared with the buttons by hand.
static_assert(std::size(kCirculatoryTexts) == 28);

}  // namespace

// Gives other files a read-only view of the table, which itself is hidden in the unnamed
// namespace. circulatoryEntries passes the view to an InfoEntryTable once, at its first call, and
// that table stores the finished strings. The texts are therefore read a single time on that path,
// and later button presses work on the built entries.
std::span<const InfoEntryText> circulatoryTexts() {
    // The array converts to a span that takes its length, 28, from the array type, so no separate
    // count has to be kept in step here. Nothing is copied, and the view stays valid after the
    // return because the array and its string literals live as long as the program.
    return kCirculatoryTexts;
}

}  // namespace nw
