// Descriptions of the muscles shown on the muscle panel, in the order of its buttons.

#include <iterator>

#include "anatomy/info_texts.hpp"

namespace nw {

namespace {

// The position of an entry ties it to its button: Deltoid is 0, Calf Muscles is 4 and Masseter is
// 8. Within an entry the order is name, description, then action, and all three are plain strings,
// so the compiler can't notice if two of them are exchanged. Long texts are split into fragments
// that are joined without a separator; when rewrapping one, keep the blank at the end of each
// fragment that continues, or two words run together.
constexpr InfoEntryText kMuscleTexts[] = {
    {"Deltoid",
     "The deltoid is the thick, rounded muscle that gives the shoulder its shape. It has three "
     "parts, front, middle and back, which start on the collarbone and the shoulder blade and join "
     "on the outer side of the humerus. Its triangular outline gave it its name, after the Greek "
     "letter delta.",
     "It lifts the arm out to the side. Its front part swings the arm forward and its back part "
     "swings it backward."},
    {"Trapezius Muscle",
     "The trapezius is a large, flat, diamond-shaped muscle of the upper back and the back of the "
     "neck. It starts at the base of the skull and along the spine down to the middle of the back, "
     "and spreads out to the collarbone and the shoulder blade. Its upper, middle and lower fibres "
     "can work separately.",
     "It raises, lowers, pulls back and rotates the shoulder blades. It also steadies the "
     "shoulders and helps to hold up and turn the head."},
    {"Triceps",
     "The triceps is the large muscle on the back of the upper arm. It has three heads: one starts "
     "on the shoulder blade and two on the back of the humerus, and all three join in a single "
     "tendon fixed to the point of the elbow. It makes up about two thirds of the bulk of the "
     "upper arm.",
     "It straightens the elbow, as in pushing or throwing. Its long head also helps to pull the "
     "arm back and to steady the shoulder."},
    {"Biceps",
     "The biceps is the muscle on the front of the upper arm. It has two heads that start on the "
     "shoulder blade, above the shoulder joint, and join into one belly that ends in a tendon on "
     "the radius just below the elbow. Its rounded bulge is easy to see when the elbow is bent.",
     "It bends the elbow and turns the forearm so that the palm faces up, as in turning a "
     "screwdriver. It also helps to raise the arm forward."},
    {"Calf Muscles",
     "The calf muscles lie at the back of the lower leg. The gastrocnemius forms the visible bulge "
     "with its two heads, and the flatter soleus lies beneath it. Both join in the Achilles "
     "tendon, the strongest tendon of the body, which attaches to the heel bone.",
     "They point the foot downward and raise the heel, which pushes the body forward in walking, "
     "running and jumping. The soleus also keeps the body from tipping forward when standing, and "
     "the squeezing of both muscles helps to pump blood in the leg veins back toward the heart."},
    {"Quadriceps",
     "The quadriceps is the large group of four muscles at the front of the thigh: the rectus "
     "femoris and three vastus muscles. They join in one tendon that wraps the kneecap and "
     "continues below it to the tibia. Together they form one of the strongest muscle groups of "
     "the body.",
     "It straightens the knee, which is needed for standing up, climbing stairs, walking and "
     "kicking. The rectus femoris also helps to bend the hip."},
    {"Abdominals",
     "The abdominal muscles form the front and sides of the belly wall. The rectus abdominis runs "
     "in two vertical bands from the ribs to the pubic bone, and three broad, flat muscles, the "
     "external oblique, the internal oblique and the transverse abdominis, lie in layers at the "
     "sides. Bands of tendon crossing the rectus abdominis give it the look known as a six-pack.",
     "They bend and twist the trunk and hold the organs of the abdomen in place. They press on the "
     "abdomen to force air out when coughing and help to support the spine and the posture."},
    {"Pectorals",
     "The pectoral muscles lie on the front of the chest. The large, fan-shaped pectoralis major "
     "runs from the collarbone, the sternum and the ribs to the upper humerus. The smaller "
     "pectoralis minor lies beneath it and joins the ribs to the shoulder blade.",
     "The pectoralis major pulls the arm forward and across the body and turns it inward, as in "
     "pushing and hugging. The pectoralis minor pulls the shoulder blade forward and down and can "
     "help to lift the ribs in deep breathing."},
    {"Masseter",
     "The masseter is a thick, square muscle on the side of the face. It runs from the cheekbone "
     "down to the outer surface of the angle of the lower jaw, and it can be felt tightening when "
     "the teeth are clenched. For its size, it is one of the strongest muscles of the body.",
     "It lifts the lower jaw and closes the mouth with great force. It is the main muscle of "
     "biting and chewing."},
};

// Stops the build when the table no longer has 9 entries, which would otherwise show up only as
// wrong texts at run time. Leaving out Triceps at 2, for example, would move Biceps from 3 to 2
// and every later muscle down by one, with Masseter ending at 7. Order isn't checked here:
// exchanging Biceps and Triceps keeps the count at 9 and compiles, so compare the sequence with
// the buttons by hand after an edit.
static_assert(std::size(kMuscleTexts) == 9);

}  // namespace

// The array converts to a span that carries its length, so callers can loop over the table or
// check an index without knowing the number 9. Nothing is allocated or copied, and calling this
// repeatedly yields views of the same static entries, valid for the whole run. The last valid
// index is 8; reading past it is undefined behaviour, as the span doesn't check.
std::span<const InfoEntryText> muscleTexts() {
    return kMuscleTexts;
}

}  // namespace nw
