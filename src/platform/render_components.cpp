#include "platform/render_components.hpp"

#include <unordered_map>

namespace nw {

namespace {
// The widths of the lines whose widths are not whole hundredths, by the line's address. Lines
// live in pools whose elements never move; a copy or an assignment takes an entry of its own.
std::unordered_map<const LineRenderer*, std::array<float, 2>>& widthsAside() {
    // Never destroyed: lines in a pool may be destroyed after every other static.
    static auto* table = new std::unordered_map<const LineRenderer*, std::array<float, 2>>;
    return *table;
}
}  // namespace

float LineRenderer::widthAside(int end) const {
    return widthsAside().find(this)->second[static_cast<std::size_t>(end)];
}

void LineRenderer::keepWidthsAside(float start, float end) {
    widthsAside()[this] = {start, end};
}

void LineRenderer::dropWidthsAside() {
    widthsAside().erase(this);
}

}  // namespace nw
