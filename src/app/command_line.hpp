#pragma once
// The program's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.hpp"

namespace nw {

enum class Face { Network, Anatomy };

struct KeyEvent {
    Key key;
    double downAt = 0;
    double upAt = 0;  // a press is held for one frame: upAt == downAt
};

struct Options {
    std::optional<std::string> dataDir;
    Face face = Face::Network;
    std::optional<std::string> open;
    bool headless = false;
    double runSeconds = 0;
    double frameDt = 1.0 / 60.0;
    std::vector<KeyEvent> keys;
    std::optional<std::string> saveAs;
    std::optional<std::string> trace;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> screenshot;
    int frames = 60;
    bool help = false;
};

// Parses argv; on a bad option or value returns none and sets `error` to one clear line.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error);

const char* usageText();

}  // namespace nw
