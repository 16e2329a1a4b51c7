// Descriptions of the parts shown on the digestive-system panel, in the order of its buttons.

#include <iterator>

#include "anatomy/info_texts.hpp"

namespace nw {

namespace {

// Each entry has the part's name, then a paragraph on its form and place, then one on its task.
// Long texts are split into pieces that the compiler glues together unchanged, so the space at the
// end of a piece is part of the text: "by the " and "lips" would otherwise become "thelips". A
// comma ends a field, so one placed after a piece in mid-paragraph would cut the text there.
// Entries are found by position, from the mouth at 0 to the tongue at 12, so a new part added at
// the end leaves the existing indices alone.
constexpr InfoEntryText kStomachTexts[] = {
    {"Mouth Buccal Cavity",
     "The mouth, or buccal cavity, is the first part of the digestive tract. It is bounded by the "
     "lips at the front, the cheeks at the sides, the palate above and the tongue and the floor of "
     "the mouth below. It holds the teeth, and three pairs of salivary glands empty saliva into "
     "it.",
     "It takes in food, which the teeth bite and grind into small pieces. Saliva moistens the food "
     "and starts the digestion of starch, and the mouth shapes it into a soft ball that can be "
     "swallowed."},
    {"Oesophagus",
     "The oesophagus is a muscular tube about 25 centimetres long that runs from the throat to the "
     "stomach. It lies behind the trachea and the heart and passes through an opening in the "
     "diaphragm. A ring of muscle at each end keeps it closed between swallows.",
     "It carries swallowed food and drink to the stomach by waves of muscle contraction called "
     "peristalsis. Its lower ring of muscle keeps stomach acid from flowing back up."},
    {"Stomach",
     "The stomach is a J-shaped, stretchy bag of muscle in the upper left part of the abdomen, "
     "between the oesophagus and the small intestine. Its lining lies in folds that flatten as it "
     "fills, and an adult stomach can hold about one to one and a half litres. A ring of muscle, "
     "the pylorus, controls its outlet.",
     "It stores food and churns it with gastric juice, whose acid and enzymes start the digestion "
     "of protein and kill many swallowed germs. It then releases the thick, soupy result into the "
     "small intestine a little at a time."},
    {"Small Intestine",
     "The small intestine is a coiled tube about six metres long that fills much of the middle and "
     "lower abdomen. It has three parts: the duodenum, the jejunum and the ileum. Its lining is "
     "covered with millions of tiny finger-like villi that give it a huge surface.",
     "It finishes the digestion of food with enzymes from its own wall and from the pancreas, "
     "helped by bile from the liver. Almost all nutrients are absorbed into the blood through its "
     "wall."},
    {"Large Intestine",
     "The large intestine is a wide tube about one and a half metres long that frames the coils of "
     "the small intestine. It begins in the lower right abdomen, runs up, across and down as the "
     "colon, and ends in the rectum. Trillions of helpful bacteria live in it.",
     "It absorbs water and salts from undigested remains and turns them into solid stool. Its "
     "bacteria break down some fibre and make certain vitamins, and the rectum stores the stool "
     "until it is passed."},
    {"Anus",
     "The anus is the opening at the end of the digestive tract. It lies at the lower end of the "
     "anal canal, a passage about four centimetres long below the rectum. It is kept closed by two "
     "rings of muscle: an inner one that works on its own and an outer one that a person controls "
     "at will.",
     "It lets solid waste leave the body. Its rings of muscle keep it closed until a person "
     "chooses to empty the bowel."},
    {"Appendix",
     "The appendix is a narrow, finger-shaped pouch, usually 5 to 10 centimetres long, that hangs "
     "from the first part of the large intestine in the lower right abdomen. Its wall is rich in "
     "tissue of the immune system. When it becomes blocked and inflamed, the illness is called "
     "appendicitis and usually needs surgery.",
     "Its role is still debated. It is thought to help the immune defences of the gut and to keep "
     "a store of helpful bacteria that can refill the colon after an illness."},
    {"Pancreas",
     "The pancreas is a long, soft gland about 15 centimetres long that lies across the back of "
     "the upper abdomen, behind the stomach. Its broad head sits in the curve of the duodenum and "
     "its narrow tail reaches toward the spleen. Its main duct joins the bile duct and opens into "
     "the duodenum.",
     "It makes a digestive juice whose enzymes break down fats, proteins and carbohydrates and "
     "which neutralises stomach acid. Small clusters of cells within it release the hormones "
     "insulin and glucagon, which control the level of sugar in the blood."},
    {"Liver",
     "The liver is the largest internal organ and the largest gland of the body, weighing about "
     "one and a half kilograms in an adult. It lies in the upper right abdomen under the "
     "diaphragm, sheltered by the lower ribs. It receives blood both from an artery and from the "
     "portal vein, which brings blood from the stomach and intestines.",
     "It makes bile, stores sugar, vitamins and iron, and makes many of the proteins of the blood. "
     "It processes the nutrients absorbed from the gut and breaks down poisons, alcohol and "
     "medicines."},
    {"Bile Duct",
     "The bile ducts are a system of tubes that carry bile away from the liver. Small ducts inside "
     "the liver join into one duct, which is joined by the duct of the gall bladder to form the "
     "common bile duct. This runs down behind the duodenum and opens into it together with the "
     "duct of the pancreas.",
     "It carries bile from the liver and the gall bladder into the duodenum, where bile breaks fat "
     "into small droplets that are easier to digest. A ring of muscle at its end controls when "
     "bile flows."},
    {"Gall Bladder",
     "The gall bladder is a small, pear-shaped sac tucked under the right side of the liver. It "
     "holds about 30 to 50 millilitres of bile and is linked to the bile duct by a short duct of "
     "its own. Stones that form from hardened bile are called gallstones.",
     "It stores and concentrates the bile made by the liver between meals. After a fatty meal it "
     "contracts and squeezes bile into the duodenum."},
    {"Diaphragm",
     "The diaphragm is the dome of muscle that forms the floor of the chest and the roof of the "
     "abdomen. The oesophagus passes through it just before joining the stomach, and the liver and "
     "the stomach lie right below it. Further openings let the aorta and the inferior vena cava "
     "pass through.",
     "Besides being the main muscle of breathing, it helps to keep stomach contents from rising "
     "into the oesophagus. When it contracts together with the abdominal muscles, it raises the "
     "pressure in the abdomen, which helps in emptying the bowel and in vomiting."},
    {"Tongue",
     "The tongue is a muscular organ on the floor of the mouth, anchored to the lower jaw, to a "
     "small bone in the neck called the hyoid and to the skull. It is made of muscle fibres that "
     "run in several directions, which makes it very flexible. Its upper surface is covered with "
     "small bumps, the papillae, many of which carry taste buds.",
     "It moves food around the mouth for chewing, mixes it with saliva and pushes it back into the "
     "throat for swallowing. It senses taste and is essential for speech."},
};

// Ties the table to a fixed number of parts: adding a fourteenth or removing one fails the build
// here instead of showing up as a wrong or absent text at run time. The order of the entries and
// the fields inside them aren't covered, so those have to be compared with the panel by hand after
// an edit.
static_assert(std::size(kStomachTexts) == 13);

}  // namespace

// The only way to reach the table from other source files, since the array has internal linkage.
// Callers get a view and not a copy: calling this repeatedly costs next to nothing, the entries
// can't be changed through it, and it never dangles because the array lasts as long as the
// program.
std::span<const InfoEntryText> stomachTexts() {
    // The conversion to a span records the array's 13 entries, so a caller can loop over the
    // result or test an index against size(). Valid indices are 0 to 12; the span itself doesn't
    // promise to catch a larger one.
    return kStomachTexts;
}

}  // namespace nw
