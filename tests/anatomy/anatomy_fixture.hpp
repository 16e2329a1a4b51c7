#pragma once
// The anatomy scene in a real World, drawn by the headless GUI driver, with the program's
// services replaced by recorders and a settings store in a scratch folder.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anatomy/advertising.hpp"
#include "anatomy/anatomy_scene.hpp"
#include "anatomy/anatomy_services.hpp"
#include "anatomy/main_maneger.hpp"
#include "anatomy/screen_ui.hpp"
#include "platform/scratch_folder.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "support/gui_test_driver.hpp"

namespace nw::test {

class AnatomySceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        settingsFile_ = scratch_.path() / "settings.txt";
        MainManeger::j = 0;
        AnatomyServices& services = anatomyServices();
        services = {};
        services.setTargetFrameRate = [this](int fps) { frameRates.push_back(fps); };
        services.quit = [this] { ++quitCalls; };
        services.debugLine = [this](std::string_view line) { log.emplace_back(line); };
        services.spawner = [this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        };
        restart();
    }

    void TearDown() override {
        world_.reset();
        anatomyServices() = {};
        MainManeger::j = 0;
    }

    // A new start of the program: a fresh world and settings read back from the file.
    void restart() {
        world_.reset();
        settings_.emplace(settingsFile_);
        anatomyServices().settings = &*settings_;
        world_ = std::make_unique<World>();
        world_->makeCurrent();
        root = buildAnatomyScene(*world_);
        frame();
    }

    void frame() {
        gui.frame([this] {
            world_->beginFrame(1.0 / 60.0);
            world_->guiPass();
            world_->endFrame();
        });
    }

    // Clicks the middle of an object's rectangle, as drawn by the canvas.
    void click(std::string_view name) {
        const ObjectRef object = world_->find(name);
        ASSERT_TRUE(object) << "no active object " << name;
        const ScreenRect r = object.get<ScreenElement>()->rect;
        const sketch::Frame& f = root.get<ScreenCanvas>()->frame();
        const Vec2 centre = f.toScreen({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        gui.click(centre.x, centre.y, [this] {
            world_->beginFrame(1.0 / 60.0);
            world_->guiPass();
            world_->endFrame();
        });
    }

    ObjectRef named(std::string_view name) const {
        ObjectRef found;
        visit(root, [&](ObjectRef o) {
            if (!found && o.name().str() == name) found = o;
        });
        return found;
    }

    // Whether the object is drawn: active itself and all of its parents.
    bool shown(std::string_view name) const {
        const ObjectRef o = named(name);
        EXPECT_TRUE(o) << "no object " << name;
        return o && o.activeInHierarchy();
    }

    // The active flag of every object of the scene, to check that an operation changed nothing.
    std::vector<bool> activeFlags() const {
        std::vector<bool> flags;
        visit(root, [&](ObjectRef o) { flags.push_back(o.activeSelf()); });
        return flags;
    }

    MainManeger& menu() const { return *root.get<MainManeger>(); }
    SettingsStore& settings() { return *settings_; }
    World& world() { return *world_; }

    template <class Fn>
    static void visit(ObjectRef o, Fn&& fn) {
        fn(o);
        o.forEachChild([&](ObjectRef c) { visit(c, fn); });
    }

    void finishTutorial() {
        click("Tutorial Finish");
        ASSERT_FALSE(shown("Tutorial"));
    }

    GuiTestDriver gui;
    ObjectRef root;
    std::vector<int> frameRates;
    int quitCalls = 0;
    std::vector<std::string> log;
    std::vector<std::vector<std::string>> spawned;

  private:
    nw::testing::ScratchFolder scratch_;
    std::filesystem::path settingsFile_;
    std::optional<SettingsStore> settings_;
    std::unique_ptr<World> world_;
};

}  // namespace nw::test
