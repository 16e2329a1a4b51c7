// Descriptions of the parts shown on the lungs panel, in the order of its buttons.

#include <iterator>

#include "anatomy/info_texts.hpp"

namespace nw {

namespace {

// An entry stands for a button by its position: Trachea is 0, Diaphragm is 7 and Right Main Stem
// Bronches is 10, so a new part belongs at the place its button has. The three strings are the
// part's name, then what it is, then what it does. The compiler joins neighbouring literals with
// nothing between them, so a fragment that continues carries its own trailing space: "runs from
// the " and "voice box" give "runs from the voice box". The comma between the second and third
// string matters, since without it both texts would fuse into one.
constexpr InfoEntryText kLungsTexts[] = {
    {"Trachea",
     "The trachea, or windpipe, is a tube about 10 to 12 centimetres long that runs from the "
     "voice box down into the chest. Its wall is held open by 16 to 20 C-shaped rings of "
     "cartilage, with the open side of each ring at the back, against the oesophagus. In the "
     "middle of the chest it divides into the two main bronchi.",
     "It carries air to and from the lungs. Its lining makes mucus and has tiny hairs, called "
     "cilia, that sweep dust and germs up toward the throat."},
    {"Bronchioles",
     "The bronchioles are the smallest airways of the lungs, most of them less than a millimetre "
     "wide. They branch from the smaller bronchi many times over and have no cartilage in their "
     "walls, only smooth muscle. The finest of them end in the tiny air sacs called alveoli.",
     "They carry air from the bronchi to the alveoli. Their muscle can widen or narrow them, which "
     "controls how much air reaches each part of the lung."},
    {"Left Main Stem Bronchus",
     "The left main stem bronchus is the airway that branches from the trachea toward the left "
     "lung. It is narrower, longer and more horizontal than the right one because it passes under "
     "the arch of the aorta and beside the heart. At the root of the left lung it divides in two, "
     "one branch for each left lobe.",
     "It carries air between the trachea and the left lung."},
    {"Bronchi",
     "The bronchi are the large airways that branch from the trachea into the lungs. The two main "
     "bronchi divide into one branch for each lobe, and these split again and again into smaller "
     "bronchi, forming what is called the bronchial tree. Their walls contain plates of cartilage "
     "and are lined with mucus and cilia, like the trachea.",
     "They carry air into and out of every part of the lungs. Their lining traps and clears dust "
     "and germs."},
    {"Left Lobes",
     "The left lung is divided by one deep fissure into two lobes, an upper and a lower one. It is "
     "a little smaller than the right lung, because the heart bulges to the left and leaves a "
     "notch in its front edge. A thin, tongue-like part of the upper lobe, the lingula, lies below "
     "this notch.",
     "The left lobes take oxygen from the air into the blood and release carbon dioxide from the "
     "blood into the air that is breathed out."},
    {"Pleura",
     "The pleura is a thin, smooth membrane that wraps each lung. It has two layers: the inner "
     "layer covers the lung itself, and the outer layer lines the inside of the chest wall and the "
     "top of the diaphragm. Between them lies a very narrow space, the pleural cavity.",
     "It lets the lungs slide smoothly against the chest wall as they expand and shrink. The "
     "slight suction in the space between its layers keeps the lungs stretched out against the "
     "chest wall, so that they follow its movements."},
    {"Pleural Fluid",
     "Pleural fluid is the thin film of clear, slippery liquid in the space between the two "
     "layers of the pleura. A healthy person has only a few millilitres of it on each side. It is "
     "made and absorbed all the time, so its amount stays small.",
     "It lubricates the layers of the pleura so that they glide over each other without friction "
     "during breathing. Its surface tension holds the two layers together, keeping the lungs "
     "against the chest wall."},
    {"Diaphragm",
     "The diaphragm is a dome-shaped sheet of muscle and tendon that separates the chest from the "
     "abdomen. It is attached around the lower ribs, the lower tip of the sternum and the spine, "
     "and its top rises under the lungs and the heart. It is controlled by two nerves that come "
     "down from the neck.",
     "It is the main muscle of breathing. When it contracts it flattens and moves down, enlarging "
     "the chest so that air flows into the lungs, and when it relaxes the air flows out again."},
    {"Alveoli",
     "The alveoli are tiny air sacs at the ends of the bronchioles, gathered in clusters like "
     "bunches of grapes. An adult's lungs hold about 300 to 500 million of them, with a total "
     "surface of about 70 square metres. Their walls are only one cell thick and are covered by a "
     "dense net of capillaries.",
     "They are where gas exchange takes place: oxygen passes from the air into the blood, and "
     "carbon dioxide passes from the blood into the air to be breathed out."},
    {"Right Lobes",
     "The right lung is divided by two fissures into three lobes: upper, middle and lower. It is "
     "wider and a little shorter than the left lung, because the liver below it lifts the right "
     "side of the diaphragm higher. It is also the larger of the two lungs.",
     "The right lobes take oxygen from the air into the blood and release carbon dioxide from the "
     "blood. Being larger, the right lung handles a little more than half of the air breathed."},
    {"Right Main Stem Bronches",
     "The right main stem bronchus is the airway that branches from the trachea toward the right "
     "lung. It is wider, shorter and more upright than the left one, which is why inhaled objects "
     "more often lodge on the right side. It divides into three branches, one for each lobe of "
     "the right lung.",
     "It carries air between the trachea and the right lung."},
};

// The array is declared without a size, so the compiler counts the entries and this line compares
// that count with the 11 parts expected. Without it, a dropped entry could go unnoticed and shift
// the ones after it: removing Bronchioles at 1 would put Left Main Stem Bronchus there and leave
// Right Main Stem Bronches at 9. The check sees the number alone, so two swapped entries still
// pass. When a part is added or removed, change this number together with the buttons. It runs at
// compile time and costs nothing in the program.
static_assert(std::size(kLungsTexts) == 11);

}  // namespace

// Hands out a view, a pointer and the length 11, and copies no text. The array has static storage,
// so the view stays valid until the program ends and a caller may keep it. The table has internal
// linkage, which makes this function the way to reach it from other files. Elements are const, so
// one caller can't change a text for the others. Indexing a span isn't bounds-checked: valid
// indices run from 0 to 10, and an index from outside must be compared with size() first.
std::span<const InfoEntryText> lungsTexts() {
    return kLungsTexts;
}

}  // namespace nw
