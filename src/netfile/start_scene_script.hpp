#pragma once
// The start-up component on the main camera: it carries the camera and its companions over into
// the network scene, reopens the network file used last, draws the file panel ("New", "Open",
// "Save" and the file-name field at the top right) and moves whole networks between the scene
// and their files.
//
// Saving and loading report what went wrong: the panel shows the last failure in a line under
// it, and callers without a screen (the headless mode) get the same text from the result.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "netfile/net_scene.hpp"
#include "platform/component.hpp"
#include "platform/message.hpp"
#include "platform/routine.hpp"

namespace nw {

class SettingsStore;

// What the component needs from the program around it, filled in once at start-up. With no
// settings store the key "Path" is neither read nor written; with no data folder nothing is saved
// or loaded.
struct NetFileServices {
    SettingsStore* settings = nullptr;
    std::filesystem::path dataFolder;
};
NetFileServices& netFileServices();

// How a save or a load ended. `message` names the file, the place in it and the reason; it is
// empty unless the operation failed.
struct NetFileResult {
    enum class Status : std::uint8_t {
        Done,    // saved, or loaded completely
        NoFile,  // load: no file of that name, nothing was done
        Failed,  // not saved, or the load stopped early (what it built stays)
    };
    Status status = Status::Done;
    std::string message;
    bool failed() const { return status == Status::Failed; }
};

class StartSceneScript : public Component {
  public:
    static constexpr int kNetworkScene = 1;

    // The network file inside the "Data" folder of the data folder.
    std::string PathFile;
    // The objects cloned for loaded items. The network scene builds them, so it sets them anew
    // each time it is built.
    NetTemplates templates;
    ObjectRef ManagerOject;
    ObjectRef EntryOject;
    ObjectRef OutputOject;
    std::vector<ObjectRef> NewGameOjectList;
    std::vector<ObjectRef> NewLidtArea;
    std::int32_t MaxIndex = 0;

    // The last failure of a save or load, shown under the file panel; cleared by the next save or
    // load that succeeds.
    std::string message;

    NetFileResult SaveNet();
    NetFileResult LoadNet();
    // The file `PathFile` names.
    std::filesystem::path networkFile() const;

    // Creation: keeps the camera and its companions across scene loads and asks for the network
    // scene. Start: takes `PathFile` from the settings key "Path" when there is one and loads.
    void onCreate();
    void start();
    void onGui();

    Routine StartLoad();

    // Sent by the block markers at their start-up.
    void EntryBlockStarted(ObjectRef block) { EntryOject = block; }
    void ExitBlockStarted(ObjectRef block) { OutputOject = block; }
    static void registerMessages(MessageTable<StartSceneScript>& t);

  private:
    void open();
    void report(const NetFileResult& result);
};

}  // namespace nw
