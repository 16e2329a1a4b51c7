#pragma once
// Automatic layout for the GUI facade: groups that stack items vertically or horizontally.
//
// Immediate-mode code submits items one by one, so a group cannot know, when it places its first
// item, how many items will follow and how much of the space they need. Each group therefore
// remembers the requests of its items from the previous pass and shares out its space from that
// record; a layout whose content does not change is exact from its second pass on. Sizes here are
// plain pixels, independent of ImGui, so the rules can be tested on their own.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gui.hpp"
#include "platform/math_types.hpp"

namespace nw::gui {

enum class Axis { Vertical, Horizontal };

// What an item asks of its group.
struct LayoutRequest {
    Vec2 natural{0, 0};  // size it needs
    LayoutOptions options;
    bool expandWidthByDefault = false;
    bool expandHeightByDefault = false;
};

// Shares `available` pixels among items along one axis. Fixed items keep `fixed`; expanding items
// get equal shares, never below `min` and never above `max`; what a capped item leaves is shared
// among the others (a minimum wins over a maximum). Returns the size of each item in `out` (same
// order).
struct AxisClaim {
    bool expand = false;
    float fixed = 0;  // size when not expanding
    float min = 0;    // least size when expanding
    float max = 1e9f;
};
void shareAxis(const std::vector<AxisClaim>& claims, float available, float spacing,
               std::vector<float>& out);

class Layout {
  public:
    static constexpr float kSpacing = 3;
    static constexpr float kBoxPadding = 4;

    // Start a pass; memory of groups unseen for a long time is dropped here.
    void beginPass();
    // A root group fills a container (screen, area, window, scroll view content). Roots nest:
    // a container opened inside another pushes its own root.
    void beginRoot(std::uint32_t id, Vec2 origin, Vec2 size);
    // Ends the root; returns the extent actually covered by its items and, if asked, the extent
    // they would cover at their natural sizes (what content needs before any expansion).
    Vec2 endRoot(Vec2* naturalExtent = nullptr);

    // Places the next item of the current group; returns its rectangle in the same space as the
    // root's origin. `id` receives a stable key for the item (group key + index in the group).
    ScreenRect next(const LayoutRequest& request, std::uint32_t& id);

    // A nested group is an item of its parent; its content area is its rectangle less padding.
    ScreenRect beginGroup(Axis axis, Style style, const LayoutOptions& options);
    void endGroup();

    bool inGroup() const { return !stack_.empty(); }
    Axis currentAxis() const { return stack_.empty() ? Axis::Vertical : stack_.back().axis; }
    std::size_t depth() const { return stack_.size(); }

  private:
    struct ItemRecord {
        AxisClaim mainClaim;
        Vec2 natural{0, 0};
        bool expandCross = false;
    };
    struct Memory {
        std::vector<ItemRecord> last;      // items of the previous pass
        std::vector<ItemRecord> building;  // items of this pass
        std::vector<float> shares;         // main sizes computed from `last`
        Vec2 natural{0, 0};                // natural content size from the previous pass
        std::uint64_t seenPass = 0;
    };
    struct Group {
        std::uint32_t id = 0;
        Axis axis = Axis::Vertical;
        Vec2 origin{0, 0};
        Vec2 size{0, 0};
        float cursor = 0;   // along the main axis
        float covered = 0;  // actual extent along the cross axis
        int index = 0;      // items placed so far
        Memory* memory = nullptr;
        bool sharesValid = false;
        float padding = 0;
        bool isRoot = false;
    };

    Memory& memoryFor(std::uint32_t id);
    void prepareShares(Group& group);
    ScreenRect place(Group& group, const LayoutRequest& request, Vec2 naturalForRecord);
    void finishGroup(Group& group, Vec2& actualExtent, Vec2& naturalExtent);

    std::vector<Group> stack_;
    std::unordered_map<std::uint32_t, Memory> memory_;
    std::uint64_t pass_ = 0;
    std::vector<AxisClaim> claimScratch_;
};

// A 32-bit FNV-1a step, used for control keys.
inline std::uint32_t hashMix(std::uint32_t seed, std::uint32_t value) {
    std::uint32_t h = seed ^ 2166136261u;
    for (int i = 0; i < 4; ++i) {
        h ^= (value >> (8 * i)) & 0xffu;
        h *= 16777619u;
    }
    return h;
}

}  // namespace nw::gui
