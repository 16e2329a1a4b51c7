/*
 * Moves the network between the scene and its file and draws the panel that asks for it. Saving
 * collects the scene into a document and writes it; loading reads a document, builds objects from
 * it and keeps the resulting references in the component's fields. Both derive the path from
 * `PathFile` and the shared services, so these must be filled in first. Start-up and the "Open"
 * button end in the same LoadNet(), the button after reloading the scene.
 */
#include "netfile/start_scene_script.hpp"

#include "io/block_markers.hpp"
#include "netfile/net_file_name.hpp"
#include "netfile/net_writer.hpp"
#include "platform/data_folder.hpp"
#include "platform/gui.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

const Atom& startLoadName() {
    static const Atom name("StartLoad");
    return name;
}

NetFileResult failure(std::string message) {
    return {NetFileResult::Status::Failed, std::move(message)};
}

std::string quotedName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace

NetFileServices& netFileServices() {
    static NetFileServices services;
    return services;
}

void StartSceneScript::registerMessages(MessageTable<StartSceneScript>& t) {
    t.on<&StartSceneScript::EntryBlockStarted>(entryBlockStartedMessage());
    t.on<&StartSceneScript::ExitBlockStarted>(exitBlockStartedMessage());
}

// Does not check the name itself: the callers here run fileNameProblem() on `PathFile` before they
// use the path.
std::filesystem::path StartSceneScript::networkFile() const {
    return networkFilePath(netFileServices().dataFolder, PathFile);
}

NetFileResult StartSceneScript::SaveNet() {
    NetFileResult result;
    const NetFileServices& services = netFileServices();
    World& w = world();
    if (const std::string problem = fileNameProblem(PathFile); !problem.empty()) {
        result = failure("cannot save " + quotedName(PathFile) + ": " + problem);
    } else if (services.dataFolder.empty()) {
        result = failure("cannot save " + quotedName(PathFile) + ": no data folder");
    } else {
        ManagerOject = w.find("Manager");
        const NetDocument doc = collectNetwork(w, ManagerOject);
        // Stored before the write, so the name is remembered even when the write fails.
        if (services.settings) services.settings->setString("Path", PathFile);
        std::string error;
        const std::filesystem::path file = networkFile();
        // The folder comes first because the writer needs it to exist; `error` holds the reason of
        // whichever step failed.
        if (!ensureFolder(file.parent_path(), error) || !writeNetDocumentFile(doc, file, error))
            result = failure("cannot save " + quotedName(PathFile) + ": " + error);
    }
    report(result);
    return result;
}

NetFileResult StartSceneScript::LoadNet() {
    NetFileResult result;
    const NetFileServices& services = netFileServices();
    World& w = world();
    if (const std::string problem = fileNameProblem(PathFile); !problem.empty()) {
        result = failure("cannot open " + quotedName(PathFile) + ": " + problem);
        report(result);
        return result;
    }
    // Returning here skips report(), so an earlier message stays, as do the lists and the stored
    // name.
    const std::filesystem::path file = networkFile();
    if (services.dataFolder.empty() || !fileExists(file))
        return {NetFileResult::Status::NoFile, {}};

    MaxIndex = 0;
    if (services.settings) services.settings->setString("Path", PathFile);
    ManagerOject = w.find("Manager");
    NewGameOjectList.clear();
    NewLidtArea.clear();

    const NetReadResult read = readNetDocumentFile(file, blockSizesOf(w));
    // Starts from the entry and exit blocks known so far and hands them back after the build,
    // which may replace them.
    NetLoadState state;
    state.EntryOject = EntryOject;
    state.OutputOject = OutputOject;
    const std::string buildError = buildNetwork(w, ManagerOject, read, templates, state);
    NewGameOjectList = std::move(state.NewGameOjectList);
    NewLidtArea = std::move(state.NewLidtArea);
    MaxIndex = state.MaxIndex;
    EntryOject = state.EntryOject;
    OutputOject = state.OutputOject;

    // The fields are already set by now, so a partly built network stays referenced. A read error
    // takes precedence over a build error.
    if (read.error)
        result = failure("cannot load " + quotedName(PathFile) + ": " + read.error->describe());
    else if (!buildError.empty())
        result = failure("cannot load " + quotedName(PathFile) + ": " + buildError);
    report(result);
    return result;
}

void StartSceneScript::report(const NetFileResult& result) {
    message = result.message;
}

// Objects are marked before the scene load is requested, so that it spares them; companions not
// found are skipped.
void StartSceneScript::onCreate() {
    World& w = world();
    w.keepOnLoad(gameObject());
    for (const char* name : {"Target", "Gradient Cam", "Gradient Plane"})
        if (const ObjectRef o = w.find(name)) w.keepOnLoad(o);
    w.loadScene(kNetworkScene);
}

void StartSceneScript::start() {
    if (SettingsStore* settings = netFileServices().settings; settings && settings->hasKey("Path"))
        PathFile = settings->getString("Path");
    LoadNet();
}

Routine StartSceneScript::StartLoad() {
    // Leaves time for the scene requested by open(). `PathFile` is read only afterwards, so an
    // edit meanwhile changes what is loaded.
    co_await wait(0.2f);
    LoadNet();
}

void StartSceneScript::open() {
    if (const std::string problem = fileNameProblem(PathFile); !problem.empty()) {
        report(failure("cannot open " + quotedName(PathFile) + ": " + problem));
        return;
    }
    // Tested before the scene load, so a mistyped name leaves the current network in place.
    if (!fileExists(networkFile())) return;
    world().loadScene(kNetworkScene);
    startRoutine(startLoadName(), StartLoad());
}

void StartSceneScript::onGui() {
    // Everything is placed from the right edge: at width 1000, "New" starts at 548, "Open" at 599,
    // "Save" at 650 and the field at 700.
    const float W = gui::screenWidth();
    if (gui::button({W - 452, 0, 50, 20}, "New")) world().loadScene(kNetworkScene);
    gui::textFieldEdit({W - 300, 0, 300, 20}, PathFile);
    if (gui::button({W - 350, 0, 50, 20}, "Save")) SaveNet();
    if (gui::button({W - 401, 0, 50, 20}, "Open")) open();
    if (!message.empty()) gui::label({W - 452, 22, 452, 20}, message);
}

}  // namespace nw
