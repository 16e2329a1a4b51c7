#pragma once
// The first-run picture tutorial of the anatomy viewer.

#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/object_ref.hpp"

namespace nw {

// Settings key: 1 once the tutorial was finished; absent or 0 shows it at the next start.
inline constexpr std::string_view kTrainingKey = "training";

class TraningScript : public Component {
  public:
    ObjectRef training;                   // the tutorial overlay
    std::vector<ObjectRef> trainingPics;  // the pictures, in showing order
    ObjectRef anim;                       // set in the scene; read by nothing
    int currentImage = 0;                 // the picture shown

    // Runs when the tutorial object comes into play, after the scene has set its fields.
    void start();

    void next();
    void finish();
    void Delete();
    void Exit();
};

}  // namespace nw
