/*
 * Places items along the main axis of nested groups, using what each group's items asked for in
 * the previous pass to divide its space in this one. A root or group opens with memoryFor and
 * prepareShares, which turn the old records into main-axis sizes. place then hands out rectangles,
 * moves the cursor and records the new requests, and finishGroup makes those the input of the next
 * pass. Memory is found by a key derived from the parent's key and the item's index, so it follows
 * position in the call sequence. Begin and end calls must nest properly, or layoutMisuse aborts.
 */
#include "platform/gui_layout.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nw::gui {

namespace {

// Groups not drawn for this many passes forget their record.
constexpr std::uint64_t kForgetAfterPasses = 256;

// Vertical groups stack along y and horizontal ones along x. These helpers let the rest of the
// code speak of main and cross only, and fromMainCross turns such a pair back into x and y.
float mainOf(Axis axis, Vec2 v) {
    return axis == Axis::Vertical ? v.y : v.x;
}
float crossOf(Axis axis, Vec2 v) {
    return axis == Axis::Vertical ? v.x : v.y;
}
Vec2 fromMainCross(Axis axis, float main, float cross) {
    return axis == Axis::Vertical ? Vec2{cross, main} : Vec2{main, cross};
}

[[noreturn]] void layoutMisuse(const char* what) {
    std::fprintf(stderr, "gui layout: %s\n", what);
    std::abort();
}

}  // namespace

// Settles fixed items first, then repeatedly splits the rest, freezing items whose bounds the
// equal share breaks. Example: with 100 pixels, spacing 3, a fixed item of 20 and two expanding
// ones with minimums 0 and 50, 100 - 6 - 20 leaves 74, a share of 37. The second falls 13 short,
// so it is frozen at 50, and the first gets the remaining 24.
void shareAxis(const std::vector<AxisClaim>& claims, float available, float spacing,
               std::vector<float>& out) {
    const std::size_t n = claims.size();
    out.assign(n, 0.0f);
    if (n == 0) return;
    // Can go negative when fixed items and spacing need more than there is. The share is then
    // negative too, and expanding items with a minimum of 0 or more are pushed up to it,
    // overflowing the group.
    float free = available - spacing * static_cast<float>(n - 1);
    std::vector<char> settled(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!claims[i].expand) {
            out[i] = claims[i].fixed;
            free -= claims[i].fixed;
            settled[i] = 1;
        }
    }
    // Equal shares, then bounds: when the shares break bounds, freeze the side that breaks them
    // more (items pushed up to their minimum, or items held down at their maximum) and share
    // what is left among the rest again.
    for (;;) {
        int open = 0;
        for (std::size_t i = 0; i < n; ++i)
            open += settled[i] ? 0 : 1;
        if (open == 0) return;
        const float share = free / static_cast<float>(open);
        float violation = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // std::clamp requires min <= max. Claims recorded by place keep to that, because it
            // cuts the natural size to the maximum before using it as the minimum.
            if (!settled[i]) violation += std::clamp(share, claims[i].min, claims[i].max) - share;
        }
        if (violation == 0) {
            for (std::size_t i = 0; i < n; ++i) {
                if (!settled[i]) out[i] = share;
            }
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (settled[i]) continue;
            // A nonzero sum means at least one open item breaks its bound on that side, so each
            // round settles something and the loop ends.
            const bool freeze = violation > 0 ? share < claims[i].min : share > claims[i].max;
            if (freeze) {
                out[i] = violation > 0 ? claims[i].min : claims[i].max;
                free -= out[i];
                settled[i] = 1;
            }
        }
    }
}

void Layout::beginPass() {
    if (!stack_.empty()) layoutMisuse("a layout group was left open in the previous pass");
    ++pass_;
    // Sweeps once every 256 passes. At pass 512 a group last seen in pass 255 is dropped and one
    // seen in pass 256 is kept. Erasing is possible here because the stack is empty, so no open
    // Group points into memory_.
    if (pass_ % kForgetAfterPasses == 0) {
        std::erase_if(memory_, [this](const auto& entry) {
            return entry.second.seenPass + kForgetAfterPasses < pass_;
        });
    }
}

Layout::Memory& Layout::memoryFor(std::uint32_t id) {
    // Creates an empty record for a new key. References to unordered_map elements survive later
    // insertions, so open groups may hold this pointer while nested groups add their own.
    Memory& m = memory_[id];
    m.building.clear();
    m.seenPass = pass_;
    return m;
}

void Layout::prepareShares(Group& group) {
    group.sharesValid = false;
    const auto& last = group.memory->last;
    // With no items on record, sharesValid stays false and place falls back to the remaining room.
    if (last.empty()) return;
    claimScratch_.clear();
    for (const ItemRecord& item : last)
        claimScratch_.push_back(item.mainClaim);
    shareAxis(claimScratch_, mainOf(group.axis, group.size), kSpacing, group.memory->shares);
    group.sharesValid = true;
}

void Layout::beginRoot(std::uint32_t id, Vec2 origin, Vec2 size) {
    Group root;
    root.id = id;
    root.axis = Axis::Vertical;
    root.origin = origin;
    root.size = size;
    root.memory = &memoryFor(id);
    root.isRoot = true;
    prepareShares(root);
    stack_.push_back(root);
}

Vec2 Layout::endRoot(Vec2* naturalExtent) {
    if (stack_.empty() || !stack_.back().isRoot) {
        layoutMisuse("a container ends with a layout group still open (missing end call)");
    }
    Vec2 actual, natural;
    finishGroup(stack_.back(), actual, natural);
    stack_.pop_back();
    if (naturalExtent) *naturalExtent = natural;
    return actual;
}

// Works out one item's rectangle, records its request for the next pass and advances the group. An
// explicit width or height wins over both expansion and the maximum on its axis.
ScreenRect Layout::place(Group& group, const LayoutRequest& request, Vec2 naturalForRecord) {
    const Axis axis = group.axis;
    const LayoutOptions& o = request.options;
    const bool expandW = o.expandWidth.value_or(request.expandWidthByDefault);
    const bool expandH = o.expandHeight.value_or(request.expandHeightByDefault);
    const float maxW = o.maxWidth.value_or(1e9f);
    const float maxH = o.maxHeight.value_or(1e9f);

    const bool vertical = axis == Axis::Vertical;
    const std::optional<float>& fixedMain = vertical ? o.height : o.width;
    const std::optional<float>& fixedCross = vertical ? o.width : o.height;
    const bool expandMain = vertical ? expandH : expandW;
    const bool expandCross = vertical ? expandW : expandH;
    const float maxMain = vertical ? maxH : maxW;
    const float maxCross = vertical ? maxW : maxH;
    const float naturalMain = std::min(mainOf(axis, request.natural), maxMain);
    const float naturalCross = std::min(crossOf(axis, request.natural), maxCross);

    if (group.index > 0) group.cursor += kSpacing;
    const float remaining = std::max(0.0f, mainOf(axis, group.size) - group.cursor);

    float main = naturalMain;
    const bool expanding = !fixedMain && expandMain;
    if (fixedMain) {
        main = *fixedMain;
    } else if (expanding) {
        const auto& last = group.memory->last;
        const auto idx = static_cast<std::size_t>(group.index);
        // A share is used only if the item at this index was also expanding last pass; otherwise
        // the sequence has changed. The fallback takes all remaining room: in a group of 100 with
        // the cursor at 23, an item of natural size 30 gets 77, or 50 if that is its maximum.
        if (group.sharesValid && idx < last.size() && last[idx].mainClaim.expand) {
            main = group.memory->shares[idx];
        } else {
            main = std::min(std::max(naturalMain, remaining), maxMain);
        }
    }
    float cross = naturalCross;
    if (fixedCross) {
        cross = *fixedCross;
    } else if (expandCross) {
        cross = std::min(crossOf(axis, group.size), maxCross);
    }

    ItemRecord record;
    record.mainClaim.expand = expanding;
    record.mainClaim.fixed = fixedMain ? *fixedMain : naturalMain;
    record.mainClaim.min = naturalMain;
    record.mainClaim.max = maxMain;
    // Holds the needed size, not the expanded one. Otherwise a group's natural size would take in
    // the room it was given and could not shrink back.
    record.natural = fromMainCross(axis, fixedMain ? *fixedMain : mainOf(axis, naturalForRecord),
                                   fixedCross ? *fixedCross : crossOf(axis, naturalForRecord));
    record.expandCross = expandCross;
    group.memory->building.push_back(record);

    const Vec2 pos = group.origin + fromMainCross(axis, group.cursor, 0.0f);
    const Vec2 size = fromMainCross(axis, main, cross);
    group.cursor += main;
    group.covered = std::max(group.covered, cross);
    ++group.index;
    return {pos.x, pos.y, size.x, size.y};
}

ScreenRect Layout::next(const LayoutRequest& request, std::uint32_t& id) {
    if (stack_.empty()) layoutMisuse("layout control outside any root");
    Group& group = stack_.back();
    // Taken before place advances the index. Leaving out an item therefore shifts the keys of the
    // items after it in the group.
    id = hashMix(group.id, static_cast<std::uint32_t>(group.index));
    Vec2 natural = request.natural;
    const LayoutOptions& o = request.options;
    if (o.maxWidth) natural.x = std::min(natural.x, *o.maxWidth);
    if (o.maxHeight) natural.y = std::min(natural.y, *o.maxHeight);
    return place(group, request, natural);
}

ScreenRect Layout::beginGroup(Axis axis, Style style, const LayoutOptions& options) {
    if (stack_.empty()) layoutMisuse("layout group outside any root");
    Group& parent = stack_.back();
    const std::uint32_t id =
        hashMix(parent.id ^ 0x9e3779b9u, static_cast<std::uint32_t>(parent.index));
    Memory& memory = memoryFor(id);
    const float padding = style == Style::Box ? kBoxPadding : 0.0f;

    LayoutRequest request;
    // On a group's first pass the remembered size is zero, so a Box asks for just its padding, 8
    // by 8. endGroup makes up the difference once the content is known.
    request.natural = memory.natural + Vec2{2 * padding, 2 * padding};
    request.options = options;
    request.expandWidthByDefault = true;
    request.expandHeightByDefault = false;
    const ScreenRect outer = place(parent, request, request.natural);

    Group group;
    group.id = id;
    group.axis = axis;
    group.padding = padding;
    group.origin = Vec2{outer.x + padding, outer.y + padding};
    group.size =
        Vec2{std::max(0.0f, outer.width - 2 * padding), std::max(0.0f, outer.height - 2 * padding)};
    group.memory = &memory;
    prepareShares(group);
    // The push may reallocate stack_, so parent must not be used after it.
    stack_.push_back(group);
    return outer;
}

void Layout::endGroup() {
    if (stack_.empty() || stack_.back().isRoot) {
        layoutMisuse("endHorizontal/endVertical without a matching begin");
    }
    Vec2 actual, natural;
    Group group = stack_.back();
    finishGroup(group, actual, natural);
    stack_.pop_back();

    // A group whose content outgrew the room it was given (its first pass, or content that
    // changed) pushes the items after it down or right, so they do not overlap.
    Group& parent = stack_.back();
    // Example: a Box placed at 20 in a vertical parent starting at y 10 has its content at 34. If
    // 50 pixels of content follow, it ends at 88, so the parent's cursor moves from 28 to 78. The
    // maximum keeps the cursor in place when the content is smaller than its rectangle.
    const Vec2 outerEnd = group.origin + actual + Vec2{group.padding, group.padding};
    const float endMain = mainOf(parent.axis, outerEnd) - mainOf(parent.axis, parent.origin);
    const float endCross = crossOf(parent.axis, outerEnd) - crossOf(parent.axis, parent.origin);
    parent.cursor = std::max(parent.cursor, endMain);
    parent.covered = std::max(parent.covered, endCross);
}

void Layout::finishGroup(Group& group, Vec2& actualExtent, Vec2& naturalExtent) {
    Memory& m = *group.memory;
    float naturalMain = 0, naturalCross = 0;
    for (std::size_t i = 0; i < m.building.size(); ++i) {
        if (i > 0) naturalMain += kSpacing;
        naturalMain += mainOf(group.axis, m.building[i].natural);
        naturalCross = std::max(naturalCross, crossOf(group.axis, m.building[i].natural));
    }
    naturalExtent = fromMainCross(group.axis, naturalMain, naturalCross);
    actualExtent = fromMainCross(group.axis, group.cursor, group.covered);
    m.natural = naturalExtent;
    // Swapping and clearing lets both vectors keep their storage from pass to pass.
    std::swap(m.last, m.building);
    m.building.clear();
}

}  // namespace nw::gui
