#include "io/block_markers.hpp"

#include "platform/scene_view.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

void announce(const MessageId& message, ObjectRef block) {
    // Without a main camera (a scene opened on its own, as in tests) there is nobody to tell.
    if (const ObjectRef camera = findMainCamera(world())) camera.send(message, block);
}

}  // namespace

const MessageId& entryBlockStartedMessage() {
    static const MessageId id("EntryBlockStarted");
    return id;
}

const MessageId& exitBlockStartedMessage() {
    static const MessageId id("ExitBlockStarted");
    return id;
}

void BlokEnterScript::start() {
    announce(entryBlockStartedMessage(), gameObject());
}

void BlokExitScript::start() {
    announce(exitBlockStartedMessage(), gameObject());
}

}  // namespace nw
