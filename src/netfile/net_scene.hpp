#pragma once
// Moves a network between the scene and a NetDocument: collecting it for a save, and building
// what a read document describes into the scene, pass by pass, for a load.
//
// The network is found through the fixed names and tags of the network scene: "Manager", the tags
// "Neiron" and "Area", and the blocks "BlokEnter", "Eye" and "BlokExit".

#include <cstdint>
#include <string>
#include <vector>

#include "netfile/net_document.hpp"
#include "netfile/net_reader.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class World;

// The objects every loaded item is cloned from.
struct NetTemplates {
    ObjectRef neiron;
    ObjectRef sinaps;
    ObjectRef ballArea;
    ObjectRef boxArea;
};

// What one load built, in document order; rebuilt by every load.
struct NetLoadState {
    std::vector<ObjectRef> NewGameOjectList;  // neurons
    std::vector<ObjectRef> NewLidtArea;       // areas: area reference i is entry i
    std::int32_t MaxIndex = 0;
    ObjectRef EntryOject;   // the last of "BlokEnter" and "Eye" looked up
    ObjectRef OutputOject;  // "BlokExit"
};

// The global area: the area of the network scene whose `Global` flag is set.
ObjectRef findGlobalArea(World& world, ObjectRef manager);

// Clears the editor's selection, so that every neuron carries the tag "Neiron" again, then
// gathers the network. `manager` may be none.
NetDocument collectNetwork(World& world, ObjectRef manager);

// The number of children of each block, for the reader's check of element positions.
NetBlockSizes blockSizesOf(World& world);

// Builds into the scene what `read` holds, in the passes of a load; a read that stopped early
// builds what came before the point where it stopped. Returns an empty string, or why a pass
// could not build (a template is missing).
std::string buildNetwork(World& world, ObjectRef manager, const NetReadResult& read,
                         const NetTemplates& templates, NetLoadState& state);

}  // namespace nw
