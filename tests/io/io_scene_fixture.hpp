#pragma once
// A world holding the three input and output blocks as the network scene builds them, driven
// frame by frame as the program loop does: input for the frame, the world's phases, and the
// components' GUI pass inside a real (headless) GUI pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "io/io_blocks.hpp"
#include "platform/component.hpp"
#include "platform/input.hpp"
#include "platform/message.hpp"
#include "platform/world.hpp"
#include "support/gui_test_driver.hpp"

namespace nw::test {

// Stands in for a neuron where only the stimuli matter: records the frame of each
// "ActiveNeiron" it receives.
struct StimulusProbe : Component {
    std::vector<std::uint64_t> frames;
    void ActiveNeiron() { frames.push_back(world().frameCount()); }
    static void registerMessages(MessageTable<StimulusProbe>& t) {
        t.on<&StimulusProbe::ActiveNeiron>("ActiveNeiron");
    }
};

class IoSceneTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 0.02;  // one physics step per frame

    IoSceneTest() {
        input() = Input{};
        w.makeCurrent();
        blocks = buildIoBlocks(w, {0, 0, 0});
        w.setPointerHookSource([this] {
            World::PointerHover h{hovered, pressNext};
            pressNext = false;
            return h;
        });
    }
    ~IoSceneTest() override { input() = Input{}; }

    // One frame with exactly `held` down: keys not held in the previous frame count as pressed
    // in this one, keys no longer listed are released.
    void frame(std::initializer_list<Key> held = {}, double dt = kDt) {
        input().beginFrame();
        for (Key k : heldKeys)
            if (std::find(held.begin(), held.end(), k) == held.end()) input().setKey(k, false);
        heldKeys.assign(held.begin(), held.end());
        for (Key k : heldKeys)
            input().setKey(k, true);
        w.beginFrame(dt);
        gui.frame([this] {
            w.guiPass();
            if (extraGui) extraGui();
        });
        w.endFrame();
    }
    void frames(int n, std::initializer_list<Key> held = {}) {
        for (int i = 0; i < n; ++i)
            frame(held);
    }
    // A key pressed in one frame and released in the next.
    void tap(Key key) {
        frame({key});
        frame();
    }
    // A primary press over `object` in the next frame, as the engine's pointer hooks report it.
    void pressOver(ObjectRef object) {
        hovered = object;
        pressNext = true;
        frame();
    }

    ObjectRef neuronAt(Vec3 position) {
        ObjectRef n = w.create("Probe");
        n.setPosition(position);
        n.add<StimulusProbe>();
        return n;
    }

    World w;
    GuiTestDriver gui;
    IoBlocks blocks;
    std::vector<Key> heldKeys;
    ObjectRef hovered;
    bool pressNext = false;
    std::function<void()> extraGui;
};

}  // namespace nw::test
