#pragma once
// A world with the two scenes of the network face as the program builds them, reduced to what
// saving and loading touch: a start scene whose camera carries StartSceneScript, and a network
// scene with "Manager", the templates, the global area and the three blocks. The data folder and
// the settings store live in a scratch folder.

#include <gtest/gtest.h>

#include "editor/manager_area.hpp"
#include "io/io_blocks.hpp"
#include "netfile/start_scene_script.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/render_components.hpp"
#include "platform/scratch_folder.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "scripting/manager_scripting.hpp"
#include "support/gui_test_driver.hpp"

namespace nw::test {

class NetSceneTest : public ::testing::Test {
  protected:
    NetSceneTest() : settings(folder.path() / "settings") {
        w.makeCurrent();
        netFileServices() = {&settings, folder.path()};
        w.registerScene(0, [this](World& world) {
            ObjectRef cam = world.create("Main Camera");
            cam.add<Camera>().isMain = true;
            startScript = &cam.add<StartSceneScript>();
            startScript->PathFile = initialPathFile;
        });
        w.registerScene(1, [this](World& world) {
            manager = world.create("Manager");
            manager.add<ManagerScript>();
            manager.add<ManagerArea>();
            manager.add<ManagerScripting>();
            templates = createNeuronTemplates();
            buildIoBlocks(world, {0, 0, 0});
            if (const ObjectRef cam = world.find("Main Camera"))
                if (auto* s = cam.get<StartSceneScript>())
                    s->templates = {templates.neiron, templates.sinaps, templates.ballArea,
                                    templates.boxArea};
        });
    }
    ~NetSceneTest() override { netFileServices() = {}; }

    // Builds the start scene, which hands over to the network scene at once.
    void startProgram() {
        w.loadSceneNow(0);
        frame();
    }
    // One frame of the loop, with the GUI pass inside a real (headless) GUI frame.
    void frame(double dt = kDt) {
        w.beginFrame(dt);
        gui.frame([this] { w.guiPass(); });
        w.endFrame();
    }

    // --- network building, as the editor does it ---
    ObjectRef neuron(int index, int kind, ObjectRef area, Vec3 at) {
        ObjectRef o = w.clone(templates.neiron, at, Quat(1, 0, 0, 0));
        o.setName("Neiron" + std::to_string(index));
        NeironScript& n = *o.get<NeironScript>();
        n.IndexNeiron = index;
        n.TypeIndexNeiron(kind);
        n.Area = area;
        if (AreaScript* a = n.areaScript()) a->amount += 1;
        return o;
    }
    ObjectRef link(ObjectRef from, ObjectRef to, int type, float force) {
        ObjectRef s = w.clone(templates.sinaps, from.position(), Quat(1, 0, 0, 0), from);
        SinapsScript& sinaps = *s.get<SinapsScript>();
        sinaps.NeironTarget(to);
        sinaps.TypeSinaps(type);
        sinaps.Force(force);
        from.get<NeironScript>()->hitSinaps.push_back(s);
        return s;
    }
    ObjectRef area(const char* name, bool ball, Vec3 at) {
        ObjectRef o = w.clone(ball ? templates.ballArea : templates.boxArea, at, Quat(1, 0, 0, 0));
        o.setName(std::string("Area(") + name + ")");
        o.get<AreaScript>()->Name = name;
        return o;
    }
    ManagerScripting& rules() { return *manager.get<ManagerScripting>(); }
    std::string fileText(const std::string& name) const {
        std::string text;
        if (std::FILE* f = std::fopen((folder.path() / "Data" / name).c_str(), "rb")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
    void writeFile(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(folder.path() / "Data");
        std::FILE* f = std::fopen((folder.path() / "Data" / name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    static constexpr double kDt = 1.0 / 60.0;
    GuiTestDriver gui;
    testing::ScratchFolder folder;
    SettingsStore settings;
    World w;
    std::string initialPathFile = "net1";
    StartSceneScript* startScript = nullptr;
    ObjectRef manager;
    NeuronTemplates templates;
};

}  // namespace nw::test
