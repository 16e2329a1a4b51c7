#include <cstdlib>

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

std::uint8_t lineStyleSourceId(const LineStyleSource& source) {
    auto& table = detail::lineStyleSources;
    // A line keeps the id in four bits.
    for (std::size_t id = 1; id < LineRenderer::kMaxStyleSources; ++id) {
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
    const auto markIn = [&](const World& w) {
        auto* pool =
            static_cast<ComponentPool<LineRenderer>*>(w.poolOf(componentType<LineRenderer>()));
        if (!pool || slot >= pool->capacity() || pool->item(slot) != this) return false;
        pool->hotBlock(slot).mark(slot & (kComponentBlockSize - 1));
        return true;
    };
    // Nearly always the line is in the current world; when it is not (a tool builds in a world
    // of its own), its own world's gather must still learn of the edit.
    const World* current = World::hasCurrent() ? &World::current() : nullptr;
    if (current && markIn(*current)) return;
    for (const World* w : World::all())
        if (w != current && markIn(*w)) return;
}

}  // namespace nw
