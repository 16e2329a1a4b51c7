#pragma once
// The running program: the window with its renderer and GUI, or the headless loop.

#include "app/command_line.hpp"

namespace nw {

// Runs the program as the options ask; returns the process exit code.
int runProgram(const Options& options);

}  // namespace nw
