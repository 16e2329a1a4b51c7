#pragma once
// The area editor's component on the object "Manager". The area editor extends it with its
// panel; the script rules read the area chosen there.

#include "platform/component.hpp"
#include "platform/object_ref.hpp"

namespace nw {

struct ManagerArea : Component {
    // The area chosen in the area panel, or none.
    ObjectRef SelectArea;
};

}  // namespace nw
