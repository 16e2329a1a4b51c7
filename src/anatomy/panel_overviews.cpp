// Texts of the overview cards.

#include "anatomy/panel_overviews.hpp"

namespace nw {

// The returned view points at a string literal, so it stays valid for the whole run and needs no
// owner. The switch has no default case, which lets compilers warn here when a body system is
// added without a name.
std::string_view bodySystemName(BodySystem system) {
    switch (system) {
        case BodySystem::Skeleton:
            return "Skeleton";
        case BodySystem::Muscles:
            return "Muscles";
        case BodySystem::Heart:
            return "Heart";
        case BodySystem::Lungs:
            return "Lungs";
        // The short name differs from the heading of this system's overview, which says "The
        // digestive system", so don't use one to look up the other.
        case BodySystem::Digestive:
            return "Stomach";
        case BodySystem::Circulatory:
            return "Circulatory system";
    }
    // Reached only by a value outside the enumerators handled above, such as a cast integer. The
    // empty view has a null data() pointer, so use its size and don't pass it on as a C string.
    return {};
}

// Each text is a heading inside a colour tag, a line break, and then the body in the default
// colour. The break stands after the closing tag, and the tag must be closed before it so that the
// colour covers the heading alone. Fragments are joined without a separator and carry their own
// blanks.
std::string_view bodySystemOverview(BodySystem system) {
    switch (system) {
        case BodySystem::Skeleton:
            return "<color=red>The skeleton</color>\n"
                   "An adult skeleton has about 206 bones, joined at joints and held together by "
                   "ligaments. It carries the body, protects the brain, heart and lungs, and gives "
                   "the muscles something to pull on. Bone marrow inside many bones makes new "
                   "blood cells every day.";
        case BodySystem::Muscles:
            return "<color=red>The muscles</color>\n"
                   "More than 600 skeletal muscles move the body by pulling on bones through "
                   "their tendons. Muscles can only pull, so they work in pairs: when one bends a "
                   "joint, its partner straightens it again. They also keep us upright and make "
                   "most of the body's heat.";
        case BodySystem::Heart:
            return "<color=red>The heart</color>\n"
                   "The heart is a muscular pump about the size of a fist, lying between the "
                   "lungs. Its right side sends blood to the lungs and its left side sends it to "
                   "the rest of the body. At rest it beats about 60 to 100 times a minute, with "
                   "valves keeping the blood flowing one way.";
        case BodySystem::Lungs:
            return "<color=red>The lungs</color>\n"
                   "Air travels down the windpipe and through ever smaller airways to millions "
                   "of tiny air sacs. There oxygen passes into the blood and carbon dioxide "
                   "passes out to be breathed away. The diaphragm and the muscles between the "
                   "ribs do the work of breathing.";
        case BodySystem::Digestive:
            return "<color=red>The digestive system</color>\n"
                   "Food passes from the mouth through the oesophagus, stomach and intestines, a "
                   "tube about nine metres long in all. Along the way it is broken down into "
                   "nutrients that the blood can absorb. The liver, gall bladder and pancreas add "
                   "the juices that make this possible.";
        // This text names the colours of the drawing, so recolouring the vessels there means
        // changing it too.
        case BodySystem::Circulatory:
            return "<color=red>The circulatory system</color>\n"
                   "Arteries carry blood away from the heart and veins bring it back, linked by "
                   "a fine net of capillaries in every tissue. In the drawing, arteries are red "
                   "and veins are blue. The blood delivers oxygen and nutrients and carries away "
                   "waste.";
    }
    // Keeps the function from running off its end without a value, which would be undefined
    // behaviour.
    return {};
}

std::string_view skeletonFacts() {
    return "<color=red>Bones at a glance</color>\n"
           "A newborn has close to 300 bones; many of them fuse as the child grows. The smallest "
           "bone, the stirrup in the middle ear, is about three millimetres long, and the "
           "longest is the femur. Bone is living tissue that is rebuilt all the time, which is "
           "why a broken bone can heal.";
}

std::string_view muscleFacts() {
    return "<color=red>Muscles at a glance</color>\n"
           "There are three kinds of muscle: skeletal muscle, which we move at will, smooth "
           "muscle in the walls of organs and vessels, and heart muscle, which never tires. "
           "Regular exercise makes skeletal muscle fibres thicker and stronger.";
}

// Mentions Info and Back by name and describes what they do, so it has to follow a change of those
// buttons.
std::string_view viewerHelp() {
    return "<color=red>How to use the viewer</color>\n"
           "Choose a body system in the menu to open its drawing. Each label on the drawing "
           "shows a description of that part in the text box. Info gives an overview of the "
           "body system, and Back returns to this menu.";
}

}  // namespace nw
