#pragma once
// A network scene for the neuron editor: a main camera at (0, 0, -30) looking along +z, the camera
// target, the neuron templates and global area, the editor object "Manager" with the neuron and
// area editors, the placement gizmo, the selection marker and the input and output blocks. It is
// driven as the program loop drives it: input for the frame, the world's phases, then the
// components' GUI pass inside a real headless GUI pass.

#include <gtest/gtest.h>

#include <optional>

#include "editor/manager_area.hpp"
#include "io/io_blocks.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/camera_math.hpp"
#include "platform/input.hpp"
#include "platform/render_components.hpp"
#include "platform/scene_view.hpp"
#include "platform/world.hpp"
#include "scene/gizmo_objects.hpp"
#include "support/gui_test_driver.hpp"

namespace nw::test {

class EditorTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 0.02;
    static constexpr float kW = 1280, kH = 720;

    EditorTest() {
        input() = Input{};
        screenSize() = {kW, kH};
        w.makeCurrent();
        camera = w.create("Main Camera");
        camera.setPosition({0, 0, -30});
        camera.add<Camera>().isMain = true;
        target = w.create("Target");
        target.setPosition({2, 3, 4});
        t = createNeuronTemplates();
        blocks = buildIoBlocks(w, {0, 0, 500});
        manager = w.create("Manager");
        editor = &manager.add<ManagerScript>();
        areas = &manager.add<ManagerArea>();
        areas->GlobalArea = t.globalArea;
        areas->templateAreaBox = t.boxArea;
        areas->templateAreaBall = t.ballArea;
        editor->templateNeiron = t.neiron;
        editor->templateSinaps = t.sinaps;
        editor->GlobalArea = t.globalArea;
        editor->GizmaNeiron = buildPlacementGizmo(w, Vec3(0));
        editor->EyeObject = blocks.eye;
        editor->SelP = w.create("SelP");
        editor->SelP.setActive(false);
        frame();  // start-ups
    }
    ~EditorTest() override { input() = Input{}; }

    void drawGui() { w.guiPass(); }

    // One frame; with `press`, the primary button goes down there (pixels, origin bottom left)
    // and is released in the frame after.
    void frame(std::optional<Vec2> press = std::nullopt) {
        input().beginFrame();
        if (press) {
            input().setPointerPosition(*press);
            input().setPointerButton(0, true);
        }
        w.beginFrame(kDt);
        gui.frame([this] { drawGui(); });
        w.endFrame();
        if (press) {
            input().beginFrame();
            input().setPointerButton(0, false);
            w.beginFrame(kDt);
            gui.frame([this] { drawGui(); });
            w.endFrame();
        }
    }

    CameraView view() const { return *mainCameraView(const_cast<World&>(w), kW, kH); }
    // Where a world point shows, in pixels with the origin at the bottom left.
    Vec2 screenOf(Vec3 p) const {
        const Vec3 s = worldToScreenPoint(view(), p);
        return {s.x, s.y};
    }
    void pressOn(ObjectRef o) { frame(screenOf(o.position())); }
    void pressAt(Vec2 bottomLeft) { frame(bottomLeft); }
    // A pixel with nothing behind it (the top right corner of the view).
    static Vec2 emptyPixel() { return {1200, 650}; }

    // A click of a GUI control; (x, y) in pixels with the origin at the top left.
    void click(float x, float y) {
        gui.click(x, y, [this] { drawGui(); });
    }

    ObjectRef neuron(Vec3 position, int kind = 0) {
        ObjectRef n = w.clone(t.neiron, position, Quat(1, 0, 0, 0));
        NeironScript& s = *n.get<NeironScript>();
        s.TypeIndexNeiron(kind);
        s.IndexNeiron = ++editor->EndIndexNeiron;
        n.setName("Neiron" + std::to_string(s.IndexNeiron));
        s.Area = t.globalArea;
        t.globalArea.get<AreaScript>()->amount += 1;
        return n;
    }
    // A synapse as the loader makes one: a child of its source, listed in its hitSinaps.
    ObjectRef link(ObjectRef from, ObjectRef to, float force = 0, int kind = 0) {
        ObjectRef s = w.clone(t.sinaps, from.position(), Quat(1, 0, 0, 0));
        SinapsScript& sinaps = *s.get<SinapsScript>();
        sinaps.NeironTarget(to);
        sinaps.Force(force);
        sinaps.TypeSinaps(kind);
        s.setParent(from);
        from.get<NeironScript>()->hitSinaps.push_back(s);
        return s;
    }
    ObjectRef area(bool ball, Vec3 position, Vec3 scale) {
        ObjectRef a = w.clone(ball ? t.ballArea : t.boxArea, position, Quat(1, 0, 0, 0));
        a.setLocalScale(scale);
        areas->hitArea.push_back(a);
        return a;
    }

    static NeironScript& script(ObjectRef n) { return *n.get<NeironScript>(); }
    int amountOf(ObjectRef a) const { return a.get<AreaScript>()->amount; }

    World w;
    GuiTestDriver gui{kW, kH};
    ObjectRef camera, target, manager;
    NeuronTemplates t;
    IoBlocks blocks;
    ManagerScript* editor = nullptr;
    ManagerArea* areas = nullptr;
};

}  // namespace nw::test
