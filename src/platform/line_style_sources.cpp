#include <cstdlib>

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

std::uint8_t lineStyleSourceId(const LineStyleSource& source) {
    auto& table = detail::lineStyleSources;
    for (std::size_t id = 1; id < table.size(); ++id) {
        if (table[id] == &source) return static_cast<std::uint8_t>(id);
        if (!table[id]) {
            table[id] = &source;
            return static_cast<std::uint8_t>(id);
        }
    }
    // A handful of kinds of line have a source; running out is a programming error.
    std::abort();
}

void LineRenderer::markChanged() const {
    const std::uint32_t slot = key().slot;
    ComponentPool<LineRenderer>& pool = world().pool<LineRenderer>();
    // A line of a world that is not the current one has no place to be marked in.
    if (slot < pool.capacity()) pool.hotBlock(slot).mark(slot & (kComponentBlockSize - 1));
}

}  // namespace nw
