/*
 * Builds the three input and output blocks of a scene: a grid of receptors, a column of entry
 * letters and a column of exit letters. buildIoBlocks() makes the given world current, runs one
 * builder per block and returns the three root objects. Each builder places its root first and
 * then adds child elements with a sprite, a link line, a collider and the component that drives
 * them. That order matters, because link lines store world positions. The tags set here decide how
 * the editor's picking treats an element.
 */
#include "io/io_blocks.hpp"

#include <string>

#include "io/block_markers.hpp"
#include "io/eye_f1.hpp"
#include "io/io_colors.hpp"
#include "io/key_script.hpp"
#include "io/line_num.hpp"
#include "io/line_num_eye.hpp"
#include "io/out_script.hpp"
#include "platform/collider.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

// Creates the label in world() instead of taking a world as parameter, so it relies on
// buildIoBlocks() having made the right one current.
ObjectRef makeLabel(ObjectRef parent, std::string_view name, Vec3 localPosition,
                    std::string_view text, Rgba8 color, const IoSceneValues& v) {
    World& w = world();
    ObjectRef o = w.create(name, parent);
    o.setLocalPosition(localPosition);
    TextLabel& label = o.add<TextLabel>();
    label.text = std::string(text);
    label.color = color;
    label.pixelSize = v.labelPixelSize;
    return o;
}

// Call this only after the object and its parents are in place. Both ends are copied from its
// current world position, so the line starts with no length and would not follow a later move of
// the object.
LineRenderer& addLinkLine(ObjectRef o, Rgba8 color, float width) {
    LineRenderer& line = o.add<LineRenderer>();
    line.setUseWorldSpace(true);
    line.setPoints(o.position(), o.position());
    line.setColors(color, color);
    line.setWidths(width, width);
    return line;
}

// Top to bottom, centred on the block.
Vec3 columnPosition(int index, int count, float spacing, float depth) {
    // The first and last entries lie equally far from the centre. With 5 entries spaced 2 apart,
    // top is 4, so index 0 sits at y = 4, index 2 at 0 and index 4 at -4.
    const float top = 0.5f * spacing * static_cast<float>(count - 1);
    return {0, top - spacing * static_cast<float>(index), depth};
}

ObjectRef buildEye(World& w, Vec3 at, const IoSceneValues& v) {
    ObjectRef eye = w.create("Eye");
    eye.setPosition(at);
    SpriteRenderer& blockSprite = eye.add<SpriteRenderer>();
    blockSprite.color = io_look::kUnlit;
    blockSprite.size = v.blockSpriteSize;
    EyeF1& block = eye.add<EyeF1>();
    block.Code1 = v.triggerKey;
    block.Code2 = v.repeatKey;
    block.Code3 = v.editKey;

    // Measured between the centres of the outer receptors, hence one gap fewer than there are
    // columns: 5 columns spaced 2 apart give a width of 8, with x running from -4 to 4.
    const float width = v.receptorSpacing * static_cast<float>(v.receptorColumns - 1);
    const float height = v.receptorSpacing * static_cast<float>(v.receptorRows - 1);
    for (int row = 0; row < v.receptorRows; ++row) {
        for (int col = 0; col < v.receptorColumns; ++col) {
            const int index = row * v.receptorColumns + col;
            // Names count from 1, row by row: with 5 columns, row 1 and column 2 give index 7 and
            // "Receptor8". EyeF1 shows this name beside the force slider.
            ObjectRef e = w.create("Receptor" + std::to_string(index + 1), eye);
            // Matches edit mode being off at the start. EyeF1::EditBool() later swaps this tag
            // with "EyeEdit", the one the editor's picking accepts.
            e.setTag("Eye");
            e.setLocalPosition({-0.5f * width + v.receptorSpacing * static_cast<float>(col),
                                0.5f * height - v.receptorSpacing * static_cast<float>(row),
                                v.elementDepth});
            // The same scale that SelectReceptor() restores when a receptor is deselected.
            e.setLocalScale(io_look::kReceptorScale);
            SpriteRenderer& sprite = e.add<SpriteRenderer>();
            sprite.size = v.receptorSpriteSize;
            sprite.color = toRgba8(io_look::receptorRest(0));
            addLinkLine(e, io_look::kReceptorLineRest, v.linkLineWidth);
            Collider& collider = e.add<Collider>();
            collider.radius = v.receptorColliderRadius;
            collider.refresh();
            e.add<LineNumEye>();
            // RunEye() triggers the receptors in this order, left to right and then top to bottom.
            block.EyeBox.push_back(e);
        }
    }

    // One receptor spacing below the bottom row: with a height of 8 and a spacing of 2, that row
    // is at -4 and the first label at -6.
    const float labelTop = -0.5f * height - v.receptorSpacing;
    // The order pairs each label with its key: TextF1 lights up with the trigger, TextF2 with
    // repeat mode and TextF3 with edit mode.
    ObjectRef* labels[] = {&block.TextF1, &block.TextF2, &block.TextF3};
    for (int i = 0; i < 3; ++i) {
        static constexpr std::string_view kNames[] = {"TextF1", "TextF2", "TextF3"};
        *labels[i] = makeLabel(
            eye, kNames[i],
            {-0.5f * width, labelTop - v.receptorLabelGap * static_cast<float>(i), v.elementDepth},
            v.receptorLabels[static_cast<std::size_t>(i)], io_look::kUnlit, v);
    }
    return eye;
}

// An element of the entry or exit block: a disc, a link line, a collider for the editor's
// picking, the "LetterOut" tag and a first child with its letter.
ObjectRef makeLetterElement(World& w, ObjectRef block, std::string_view name, int index,
                            std::string_view letter, const IoSceneValues& v) {
    // The block must already be at its final position, since the link line takes its ends from the
    // element's world position. The sprite colour and the behaviour component are left to the
    // caller.
    ObjectRef e = w.create(name, block);
    e.setTag("LetterOut");
    e.setLocalPosition(
        columnPosition(index, IoSceneValues::kLetterCount, v.letterSpacing, v.elementDepth));
    SpriteRenderer& sprite = e.add<SpriteRenderer>();
    sprite.size = v.letterSpriteSize;
    addLinkLine(e, toRgba8(io_look::kLetterUnlitLine), v.linkLineWidth);
    Collider& collider = e.add<Collider>();
    // Half the sprite size, so the collider fits the drawn disc: a size of 2 gives a radius of 1.
    collider.radius = 0.5f * v.letterSpriteSize;
    collider.refresh();
    // Must stay the first child, because the editor recolours child(0) when the element is
    // selected or deselected.
    makeLabel(e, "Text", v.letterLabelOffset, letter, Rgba8{}, v);
    return e;
}

ObjectRef buildEnter(World& w, Vec3 at, const IoSceneValues& v) {
    ObjectRef enter = w.create("BlokEnter");
    enter.setPosition(at);
    // When it starts, this marker sends the block's object to the main camera, so it belongs on
    // the root and not on a letter.
    enter.add<BlokEnterScript>();
    for (int i = 0; i < IoSceneValues::kLetterCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ObjectRef e = makeLetterElement(w, enter, "Enter" + std::string(v.entryLetters[k]), i,
                                        v.entryLetters[k], v);
        e.get<SpriteRenderer>()->color = toRgba8(io_look::kLetterUnlitSprite);
        e.add<OutScript>();
        // Letters and keys are matched by index alone, so entryLetters and entryKeys must be kept
        // in the same order.
        e.add<KeyScript>().Code = v.entryKeys[k];
    }
    return enter;
}

// Built like the entry block, but its elements carry LineNum and get no key.
ObjectRef buildExit(World& w, Vec3 at, const IoSceneValues& v) {
    ObjectRef exit = w.create("BlokExit");
    exit.setPosition(at);
    exit.add<BlokExitScript>();
    for (int i = 0; i < IoSceneValues::kLetterCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ObjectRef e = makeLetterElement(w, exit, "Exit" + std::string(v.exitLetters[k]), i,
                                        v.exitLetters[k], v);
        // White until a watched neuron is active.
        e.get<SpriteRenderer>()->color = toRgba8(io_look::outputFade(1));
        e.add<LineNum>();
    }
    return exit;
}

}  // namespace

IoBlocks buildIoBlocks(World& w, Vec3 position, const IoSceneValues& values) {
    // Object references act on the current world; the caller's choice is restored afterwards.
    World* previous = World::hasCurrent() ? &World::current() : nullptr;
    // Must come before the builders, which create and change objects through references. If no
    // world was current before, w stays current after the return.
    w.makeCurrent();
    IoBlocks blocks;
    blocks.eye = buildEye(w, position + values.eyeOffset, values);
    blocks.enter = buildEnter(w, position + values.enterOffset, values);
    blocks.exit = buildExit(w, position + values.exitOffset, values);
    if (previous) previous->makeCurrent();
    return blocks;
}

}  // namespace nw
