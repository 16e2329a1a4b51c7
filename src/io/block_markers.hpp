#pragma once
// Markers on the entry block "BlokEnter" and the exit block "BlokExit". At their start-up each
// tells the main camera's start-up component which object its block is, so that saving and
// loading find the blocks of the current network scene.
//
// The markers cannot know that component (it builds on this folder), so they send it a named
// message with their own scene object; the component handles the two names below.

#include "platform/component.hpp"
#include "platform/message.hpp"

namespace nw {

// "EntryBlockStarted" and "ExitBlockStarted", argument: the block's scene object.
const MessageId& entryBlockStartedMessage();
const MessageId& exitBlockStartedMessage();

class BlokEnterScript : public Component {
  public:
    void start();
};

class BlokExitScript : public Component {
  public:
    void start();
};

}  // namespace nw
