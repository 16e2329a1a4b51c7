#include "platform/render_components.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace nw {

namespace {

// Never destroyed: lines in a pool may be destroyed after every other static.
struct PointTable {
    static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
    std::vector<Vec3> values{Vec3(0)};
    std::vector<std::uint32_t> uses{0};
    std::vector<std::uint32_t> free;
    // Open addressing with linear probing: point numbers by hash of their bits, kEmpty where
    // none; never more than half full.
    std::vector<std::uint32_t> slots;
    std::uint32_t live = 0;
    // A point that moved while one line alone held it keeps its number and leaves the slots,
    // marked in its use count: no other line finds it, and nothing needs to.
    static constexpr std::uint32_t kUnlisted = 1u << 31;
    std::uint32_t unlisted = 0;
};
PointTable& pointTable() {
    static auto* table = new PointTable;
    return *table;
}

std::array<std::uint32_t, 3> bitsOf(const Vec3& v) {
    return {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
            std::bit_cast<std::uint32_t>(v.z)};
}

std::uint32_t hashOf(const Vec3& v) {
    const auto b = bitsOf(v);
    std::uint64_t h = b[0] * 0x9E3779B97F4A7C15ull;
    h = (h ^ b[1]) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ b[2]) * 0x165667B19E3779F9ull;
    return static_cast<std::uint32_t>(h >> 32);
}

void unlist(PointTable& t, std::uint32_t point) {
    // Taken out of the probe sequence by moving up the entries after it that may sit there.
    const std::uint32_t mask = static_cast<std::uint32_t>(t.slots.size() - 1);
    std::uint32_t hole = hashOf(t.values[point]) & mask;
    while (t.slots[hole] != point)
        hole = (hole + 1) & mask;
    t.slots[hole] = PointTable::kEmpty;
    for (std::uint32_t j = (hole + 1) & mask; t.slots[j] != PointTable::kEmpty;
         j = (j + 1) & mask) {
        const std::uint32_t home = hashOf(t.values[t.slots[j]]) & mask;
        // The entry at j may stay if its home lies cyclically in (hole, j].
        const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (stays) continue;
        t.slots[hole] = t.slots[j];
        t.slots[j] = PointTable::kEmpty;
        hole = j;
    }
    --t.live;
}

void rehash(PointTable& t, std::size_t size) {
    t.slots.assign(size, PointTable::kEmpty);
    const std::uint32_t mask = static_cast<std::uint32_t>(size - 1);
    for (std::uint32_t p = 1; p < t.values.size(); ++p) {
        if (t.uses[p] == 0 || (t.uses[p] & PointTable::kUnlisted)) continue;
        std::uint32_t i = hashOf(t.values[p]) & mask;
        while (t.slots[i] != PointTable::kEmpty)
            i = (i + 1) & mask;
        t.slots[i] = p;
    }
}

// The own looks that found no place in the shared table, by the line's address (lines in a pool
// never move; a copy or an assignment takes an entry of its own).
std::unordered_map<const LineRenderer*, LineStyle>& looksAside() {
    static auto* table = new std::unordered_map<const LineRenderer*, LineStyle>;
    return *table;
}

}  // namespace

namespace detail {

std::uint32_t LinePointStore::intern(const Vec3& at) {
    const auto bits = bitsOf(at);
    if ((bits[0] | bits[1] | bits[2]) == 0) return 0;
    PointTable& t = pointTable();
    if (2 * (t.live + 1) > t.slots.size()) rehash(t, std::max<std::size_t>(64, 2 * t.slots.size()));
    const std::uint32_t mask = static_cast<std::uint32_t>(t.slots.size() - 1);
    std::uint32_t i = hashOf(at) & mask;
    for (; t.slots[i] != PointTable::kEmpty; i = (i + 1) & mask) {
        const std::uint32_t p = t.slots[i];
        if (bitsOf(t.values[p]) == bits) {
            ++t.uses[p];
            return p;
        }
    }
    std::uint32_t p;
    if (!t.free.empty()) {
        p = t.free.back();
        t.free.pop_back();
        t.values[p] = at;
        t.uses[p] = 1;
    } else {
        p = static_cast<std::uint32_t>(t.values.size());
        t.values.push_back(at);
        t.uses.push_back(1);
        values = t.values.data();
    }
    t.slots[i] = p;
    ++t.live;
    return p;
}

void LinePointStore::retainPlaced(std::uint32_t point) const {
    ++pointTable().uses[point];
}

void LinePointStore::release(std::uint32_t point) {
    if (point == 0) return;
    PointTable& t = pointTable();
    if (--t.uses[point] == PointTable::kUnlisted) {
        t.uses[point] = 0;
        t.free.push_back(point);
        --t.unlisted;
        return;
    }
    if (t.uses[point] != 0) return;
    unlist(t, point);
    t.free.push_back(point);
}

std::uint32_t LinePointStore::move(std::uint32_t point, const Vec3& to) {
    PointTable& t = pointTable();
    const auto bits = bitsOf(to);
    if (point == 0 || (t.uses[point] & ~PointTable::kUnlisted) != 1 ||
        (bits[0] | bits[1] | bits[2]) == 0) {
        const std::uint32_t now = intern(to);
        release(point);
        return now;
    }
    if (!(t.uses[point] & PointTable::kUnlisted)) {
        unlist(t, point);
        t.uses[point] |= PointTable::kUnlisted;
        ++t.unlisted;
    }
    t.values[point] = to;
    return point;
}

std::size_t LinePointStore::pointCount() const {
    return pointTable().live + pointTable().unlisted;
}

std::size_t LinePointStore::bytes() const {
    const PointTable& t = pointTable();
    return t.values.capacity() * sizeof(Vec3) + t.uses.capacity() * sizeof(std::uint32_t) +
           t.free.capacity() * sizeof(std::uint32_t) + t.slots.capacity() * sizeof(std::uint32_t);
}

std::uint8_t LineLookTable::intern(const LineStyle& look) {
    const auto same = [&](const LineStyle& other) {
        return std::memcmp(&other, &look, sizeof look) == 0;
    };
    if (same(looks[0])) return 0;
    std::uint8_t freeAt = 0;
    for (std::uint32_t i = 1; i < kLookAside; ++i) {
        if (uses[i] == 0) {
            if (freeAt == 0) freeAt = static_cast<std::uint8_t>(i);
        } else if (same(looks[i])) {
            ++uses[i];
            return static_cast<std::uint8_t>(i);
        }
    }
    if (freeAt == 0) return kLookAside;
    looks[freeAt] = look;
    uses[freeAt] = 1;
    return freeAt;
}

}  // namespace detail

static_assert(sizeof(LineStyle) == 16, "looks are compared by their bytes");

void LineRenderer::setOwnStyle(const LineStyle& look) {
    const std::uint8_t was = look_;
    const std::uint8_t now = detail::lineLooks.intern(look);
    if (now == detail::kLookAside)
        looksAside()[this] = look;
    else if (was == detail::kLookAside)
        dropLookAside();
    look_ = now;
    detail::lineLooks.release(was);
    markChanged();
}

LineStyle LineRenderer::lookAside() const {
    return looksAside().find(this)->second;
}

void LineRenderer::dropLookAside() {
    looksAside().erase(this);
}

void LineRenderer::copyLookAside(const LineRenderer& o) {
    looksAside()[this] = o.lookAside();
}

}  // namespace nw
