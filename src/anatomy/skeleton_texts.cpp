// Descriptions of the bones shown on the skeleton panel, in the order of its buttons.

#include <iterator>

#include "anatomy/info_texts.hpp"

namespace nw {

namespace {

// Each entry has three strings: the bone's name, a paragraph on what it is and where it lies, and
// a paragraph on what it does. The compiler joins neighbouring literals with nothing between them,
// so a piece that continues on the next line needs its trailing space: without it, "form the " and
// "cranium" would read "thecranium". The commas alone separate the fields, and losing one would
// fuse two paragraphs into one string. Position is the only key, from Skull at 0 to Clavicle at
// 19, so an entry inserted in the middle shifts the index of those after it.
constexpr InfoEntryText kSkeletonTexts[] = {
    {"Skull",
     "The skull is the bony framework of the head, made of about 22 bones. Eight of them form the "
     "cranium, a rounded case around the brain, and the others form the face. Apart from the lower "
     "jaw, the bones are locked together by fixed, zigzag joints called sutures.",
     "It protects the brain and the organs of sight, hearing, smell and taste. It also gives the "
     "face its shape and anchors the muscles of chewing and facial expression."},
    {"Mandible",
     "The mandible, or lower jaw, is the largest and strongest bone of the face. It is shaped like "
     "a horseshoe, holds the lower teeth in sockets along its upper edge and rises at the back on "
     "each side into a flat branch. It is the only bone of the skull that can move, hinging on the "
     "skull just in front of the ears.",
     "It moves up, down and from side to side for biting, chewing and speaking. It anchors the "
     "chewing muscles and the muscles of the chin and tongue."},
    {"Thorax",
     "The thorax is the chest, the part of the trunk between the neck and the abdomen. Its bony "
     "cage is built from twelve pairs of ribs, the twelve thoracic vertebrae at the back and the "
     "sternum at the front, with bars of cartilage joining most ribs to the sternum. The diaphragm "
     "closes it from below.",
     "The rib cage protects the heart, the lungs and the great blood vessels. Its ribs swing up "
     "and "
     "out with each breath, helping to draw air into the lungs."},
    {"Sternum",
     "The sternum, or breastbone, is a flat, narrow bone in the middle of the front of the chest. "
     "It has three parts: the manubrium at the top, the long body in the middle and the small "
     "xiphoid process at the lower tip. The collarbones and the cartilages of the upper seven "
     "pairs of ribs join onto its edges.",
     "It shields the heart and the great vessels and closes the rib cage at the front. It also "
     "gives attachment to muscles of the chest and neck."},
    {"Spine",
     "The spine, or vertebral column, is a flexible stack of 33 vertebrae running from the skull "
     "to the pelvis: 7 in the neck, 12 in the chest, 5 in the lower back, 5 fused into the sacrum "
     "and about 4 small ones forming the tailbone. Discs of tough cartilage sit between the "
     "movable vertebrae and cushion them. Seen from the side, the column has four gentle curves "
     "that help it absorb shocks.",
     "It holds the body upright, carries the weight of the head and trunk and lets the back bend "
     "and twist. It encloses and protects the spinal cord."},
    {"Pelvis",
     "The pelvis is the ring of bone at the base of the trunk. It is formed by the two hip bones, "
     "each made of three fused bones called the ilium, ischium and pubis, joined to each other at "
     "the front and to the sacrum at the back. A woman's pelvis is usually wider and shallower "
     "than a man's, which leaves room for childbirth.",
     "It carries the weight of the upper body to the legs and holds the sockets of the hip joints. "
     "It supports and protects the bladder, the lower intestines and the reproductive organs."},
    {"Sacrum",
     "The sacrum is a large, triangular bone at the base of the spine, formed by five vertebrae "
     "that fuse together during the teenage and early adult years. It sits wedged between the two "
     "hip bones, with the small tailbone, or coccyx, below its tip. Rows of openings on its "
     "surface let nerves pass out to the pelvis and the legs.",
     "It joins the spine to the pelvis at the sacroiliac joints and passes the body's weight from "
     "the spine to the hips. It also forms the back wall of the pelvic cavity."},
    {"Femur",
     "The femur, or thigh bone, is the longest and strongest bone in the body. Its rounded head "
     "fits into the socket of the hip bone, and its lower end widens into two knobs that form the "
     "upper part of the knee. Its long shaft is a hollow tube of hard bone filled with marrow.",
     "It carries the body's weight from the hip to the knee. The powerful thigh muscles that let "
     "us stand, walk, run and jump are attached to it."},
    {"Patella",
     "The patella, or kneecap, is a small, flat, triangular bone at the front of the knee. It "
     "lies inside the tendon of the quadriceps muscle, which makes it the largest of the bones "
     "that grow within a tendon. Its back is covered with smooth cartilage that glides in a groove "
     "at the lower end of the femur.",
     "It protects the front of the knee joint. It acts like a pulley that gives the quadriceps "
     "more leverage when it straightens the leg."},
    {"Tibia",
     "The tibia, or shinbone, is the larger and inner of the two bones of the lower leg. Its wide "
     "upper end forms the lower part of the knee joint, and its lower end forms the bump on the "
     "inside of the ankle. Its front edge lies just under the skin of the shin.",
     "It carries almost all of the body's weight from the knee to the ankle. It also anchors "
     "muscles that move the foot and the toes."},
    {"Fibula",
     "The fibula is the thin bone running along the outer side of the tibia in the lower leg. Its "
     "upper end sits just below the knee without taking part in the knee joint, and its lower end "
     "forms the bump on the outside of the ankle. The two bones are bound together along their "
     "length by a sheet of tough tissue.",
     "It steadies the ankle joint and gives attachment to many muscles of the leg and foot. It "
     "carries only a small part of the body's weight."},
    {"Phalanges",
     "The phalanges are the small bones of the fingers and toes. Each finger and toe has three of "
     "them, except the thumb and the big toe, which have two, giving 14 in each hand and 14 in "
     "each foot. They are called proximal, middle and distal, counting outwards from the palm or "
     "the sole.",
     "In the hand they let the fingers bend, grip and make fine movements. In the foot they help "
     "to balance the body and to push off the ground when walking."},
    {"Metatarsus",
     "The metatarsus is the middle part of the foot, made of five long bones called metatarsals, "
     "one behind each toe. They run from the tarsal bones at the back of the foot to the toes, and "
     "the one behind the big toe is the shortest and thickest. Together with the tarsus they form "
     "the arches of the foot.",
     "The metatarsals spread the body's weight across the foot when standing. They act as a "
     "springy lever that pushes the body forward in walking and running."},
    {"Tarsus",
     "The tarsus is the back part of the foot and the ankle, made of seven short bones called "
     "tarsals. The largest are the heel bone, or calcaneus, and the talus above it, which forms "
     "the ankle joint with the tibia and the fibula. The other five tarsals sit in front of these "
     "two and join the metatarsals.",
     "It carries the weight of the body from the leg into the foot. Its joints let the foot tilt "
     "and adapt to uneven ground."},
    {"Carpus",
     "The carpus is the wrist, made of eight small carpal bones arranged in two rows of four. The "
     "upper row meets the radius of the forearm, and the lower row meets the five long bones of "
     "the palm. Ligaments bind the bones tightly together, but they can still glide slightly "
     "against each other.",
     "It lets the hand bend, straighten and rock from side to side. It passes forces from the hand "
     "to the forearm and forms the floor of the carpal tunnel, through which tendons and a nerve "
     "run to the hand."},
    {"Radius",
     "The radius is the forearm bone on the thumb side. It is narrow at the elbow and wide at the "
     "wrist, where it forms most of the wrist joint. Its disc-shaped head turns against the "
     "humerus and the ulna at the elbow.",
     "By rotating around the ulna, it lets the palm turn up or down. It carries forces from the "
     "hand to the elbow."},
    {"Ulna",
     "The ulna is the longer forearm bone, on the little finger side. Its upper end forms a hook "
     "that wraps around the lower end of the humerus and makes the point of the elbow. Its lower "
     "end is narrow and ends in a small knob that can be felt on the little finger side of the "
     "wrist.",
     "It forms the main hinge of the elbow joint with the humerus. It gives the forearm a stable "
     "axis around which the radius turns."},
    {"Humerus",
     "The humerus is the long bone of the upper arm. Its rounded head fits into a shallow socket "
     "of the shoulder blade, and its lower end forms the elbow together with the radius and the "
     "ulna. A large nerve of the arm winds along a groove around its shaft.",
     "It links the shoulder to the elbow and acts as the lever of the upper arm. Many muscles that "
     "move the shoulder and the elbow, among them the deltoid and the triceps, are attached to "
     "it."},
    {"Scapula",
     "The scapula, or shoulder blade, is a flat, triangular bone on each side of the upper back. A "
     "bony ridge runs across its back and ends in a flat tip, the acromion, at the top of the "
     "shoulder. At its outer corner, a shallow socket receives the head of the humerus.",
     "It forms the socket of the shoulder joint and joins the arm to the collarbone. Many muscles "
     "attach to it, and its gliding over the ribs lets the arm reach in every direction."},
    {"Clavicle",
     "The clavicle, or collarbone, is a long, slightly S-shaped bone lying across the base of the "
     "neck. Its inner end joins the sternum and its outer end joins the acromion of the shoulder "
     "blade. Because it lies just beneath the skin, it can be felt along its whole length, and it "
     "is one of the most often broken bones.",
     "It works as a strut that holds the shoulder out to the side, away from the chest. It passes "
     "forces from the arm to the trunk and shields the nerves and vessels that run to the arm."},
};

// The array takes its length from the initialisers, so an added or dropped entry would otherwise
// go unnoticed here. This stops the build until the number is changed too, which is the moment to
// bring whatever relies on the positions into line. It checks the count alone: two swapped
// entries, or a text under the wrong bone, still compile.
static_assert(std::size(kSkeletonTexts) == 20);

}  // namespace

// Gives read-only access to the table, which is private to this source file. The span copies
// nothing and points at static storage, so it stays valid for the whole run and may be kept by the
// caller. The table is a compile-time constant, so it can be read even while other static objects
// are being initialised.
std::span<const InfoEntryText> skeletonTexts() {
    // The array converts to a span that takes its length, 20, from the array type, so no separate
    // count has to be kept in step. Indexing a span with [] isn't required to check bounds, so an
    // index from elsewhere must be compared with size() first.
    return kSkeletonTexts;
}

}  // namespace nw
