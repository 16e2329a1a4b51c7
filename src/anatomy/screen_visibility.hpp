#pragma once
// Showing and hiding the screen-space objects of the viewer. A missing object (never set in the
// scene, or destroyed) is skipped, as everywhere in the viewer's logic.

#include <cstddef>
#include <vector>

#include "platform/object_ref.hpp"

namespace nw {

inline void setShown(ObjectRef object, bool shown) {
    if (object) object.setActive(shown);
}

// Shows the element `index` of `objects` and hides every other; an index outside the list hides
// them all. Returns whether an element was shown.
inline bool showOnly(const std::vector<ObjectRef>& objects, int index) {
    bool shownOne = false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const bool match = static_cast<int>(i) == index;
        setShown(objects[i], match);
        shownOne = shownOne || match;
    }
    return shownOne;
}

}  // namespace nw
