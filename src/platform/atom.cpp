#include "platform/atom.hpp"

#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace nw {
namespace {

// Texts are found through an open-addressing table of small slots: the id and a few bits of
// the hash, so that a probe rarely reads a text that is not the one sought. A network names
// each neuron apart, and a layered area interns thousands of names in one go: a node-based map
// would chase a bucket, a node and the text for each, all far apart once the table outgrows
// the caches, where this table stays small and reads one slot and the text.
class AtomTable {
  public:
    AtomTable() {
        rehash(64);
        texts_.emplace_back();
        place(0, hashOf({}));
    }

    // The id of the text, or kMissing.
    std::uint32_t find(std::string_view text) const {
        const std::uint64_t h = hashOf(text);
        const auto check = static_cast<std::uint32_t>(h);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = home(h);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.id == kMissing) return kMissing;
            if (s.check == check && texts_[s.id] == text) return s.id;
        }
    }

    std::uint32_t intern(std::string_view text) {
        if (const std::uint32_t id = find(text); id != kMissing) return id;
        // At most half full, so that probe runs stay short.
        if ((texts_.size() + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
        const auto id = static_cast<std::uint32_t>(texts_.size());
        texts_.emplace_back(text);
        place(id, hashOf(text));
        return id;
    }

    std::string_view text(std::uint32_t id) const { return texts_[id]; }

    void prefetch(std::string_view text) const { __builtin_prefetch(&slots_[home(hashOf(text))]); }
    // The probe run is followed as far as the home slot's line goes, which prefetch() asked
    // for: a third of the texts of a half-full table lie past their home slot, and a text
    // further along is left alone. The stored string is fetched by its address, which the
    // deque gives without reading it (a short text lies inside it).
    void prefetchText(std::string_view text) const {
        const std::uint64_t h = hashOf(text);
        const auto check = static_cast<std::uint32_t>(h);
        for (std::size_t i = home(h); i < slots_.size(); ++i) {
            const Slot& s = slots_[i];
            if (s.id == kMissing) return;
            if (s.check == check) {
                __builtin_prefetch(&texts_[s.id]);
                return;
            }
            if (reinterpret_cast<std::uintptr_t>(&s + 1) % 64 == 0) return;
        }
    }

    static constexpr std::uint32_t kMissing = ~std::uint32_t{0};

  private:
    struct Slot {
        std::uint32_t id = kMissing;
        std::uint32_t check = 0;  // the low bits of the text's hash
    };

    static std::uint64_t hashOf(std::string_view text) {
        return static_cast<std::uint64_t>(std::hash<std::string_view>{}(text));
    }
    std::size_t home(std::uint64_t h) const {
        // The top bits of the product, which the check bits do not repeat.
        return static_cast<std::size_t>((h * 0x9E37'79B9'7F4A'7C15ull) >> shift_);
    }
    void place(std::uint32_t id, std::uint64_t h) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = home(h);
        while (slots_[i].id != kMissing)
            i = (i + 1) & mask;
        slots_[i] = {id, static_cast<std::uint32_t>(h)};
    }
    void rehash(std::size_t capacity) {
        slots_.assign(capacity, Slot{});
        shift_ = 64 - std::countr_zero(capacity);
        for (std::size_t id = 0; id < texts_.size(); ++id)
            place(static_cast<std::uint32_t>(id), hashOf(texts_[id]));
    }

    // A deque keeps every string at a fixed address, so a view handed out stays valid.
    std::deque<std::string> texts_;
    std::vector<Slot> slots_;
    int shift_ = 64;
};

AtomTable& table() {
    static AtomTable t;
    return t;
}

}  // namespace

Atom::Atom(std::string_view text) : id_(table().intern(text)) {}

std::string_view Atom::str() const {
    return table().text(id_);
}

void Atom::prefetch(std::string_view text) {
    table().prefetch(text);
}

void Atom::prefetchText(std::string_view text) {
    table().prefetchText(text);
}

Atom Atom::lookup(std::string_view text) {
    Atom a;
    if (const std::uint32_t id = table().find(text); id != AtomTable::kMissing) a.id_ = id;
    return a;
}

}  // namespace nw
