#pragma once
// Builds the network scene's three fixed rows of inputs and outputs into the current world:
// the receptor block "Eye", the entry block "BlokEnter" and the exit block "BlokExit".
//
// Every value the blocks' components leave to the scene is in IoSceneValues, so a change of
// keys, labels, counts or layout happens in one place. The layout suits the default view of a
// camera looking along +z at the network: receptors at the far left, entry letters to their
// right, output elements on the right; all three blocks centred on the given position in y.

#include <array>
#include <string_view>

#include "platform/input.hpp"
#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class World;

struct IoSceneValues {
    // --- receptor block "Eye" ---
    int receptorColumns = 4;
    int receptorRows = 4;
    float receptorSpacing = 60;           // between element centres, world units
    float receptorSpriteSize = 1;         // times the element's scale (40, or 45 when selected)
    float receptorColliderRadius = 0.5f;  // before the element's scale
    Key triggerKey = Key::F1;             // Code1: fire all once
    Key repeatKey = Key::F2;              // Code2: repeat mode
    Key editKey = Key::F3;                // Code3: edit mode
    std::array<std::string_view, 3> receptorLabels = {"F1 fire", "F2 repeat", "F3 edit"};
    float receptorLabelGap = 30;  // between label rows under the grid
    float blockSpriteSize = 280;  // the block's highlight disc behind the grid

    // --- entry block "BlokEnter" and exit block "BlokExit" ---
    static constexpr int kLetterCount = 10;
    std::array<Key, kLetterCount> entryKeys = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4,
                                               Key::Digit5, Key::Digit6, Key::Digit7, Key::Digit8,
                                               Key::Digit9, Key::Digit0};
    std::array<std::string_view, kLetterCount> entryLetters = {"1", "2", "3", "4", "5",
                                                               "6", "7", "8", "9", "0"};
    std::array<std::string_view, kLetterCount> exitLetters = {"A", "B", "C", "D", "E",
                                                              "F", "G", "H", "I", "J"};
    float letterSpacing = 50;     // between element centres, top to bottom
    float letterSpriteSize = 30;  // the collider is a ball of the same size
    float linkLineWidth = 0.2f;   // output elements keep this width; entry letters set their own
    Vec3 letterLabelOffset{-28, 0, 0};  // the letter's label, left of its disc

    // --- where the blocks sit, relative to the position given to buildIoBlocks ---
    Vec3 eyeOffset{-450, 0, 0};
    Vec3 enterOffset{-250, 0, 0};
    Vec3 exitOffset{350, 0, 0};
    // Elements sit this far in front of their block (towards a camera on -z), so the block's
    // disc never covers them.
    float elementDepth = -1;

    // --- label look ---
    float labelPixelSize = 16;
};

struct IoBlocks {
    ObjectRef eye;
    ObjectRef enter;
    ObjectRef exit;
};

// Creates the three blocks, their elements and labels in `world` (made current for the
// duration). Targets are left empty: the loader and the editor link them.
IoBlocks buildIoBlocks(World& world, Vec3 position, const IoSceneValues& values = {});

}  // namespace nw
