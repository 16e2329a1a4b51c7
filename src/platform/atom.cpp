#include "platform/atom.hpp"

#include <deque>
#include <unordered_map>

namespace nw {
namespace {

struct AtomTable {
    // A deque keeps every string at a fixed address, so the map can key on views of them.
    std::deque<std::string> texts{std::string{}};
    std::unordered_map<std::string_view, std::uint32_t> ids{{std::string_view{}, 0}};
};

AtomTable& table() {
    static AtomTable t;
    return t;
}

}  // namespace

Atom::Atom(std::string_view text) {
    AtomTable& t = table();
    if (auto it = t.ids.find(text); it != t.ids.end()) {
        id_ = it->second;
        return;
    }
    id_ = static_cast<std::uint32_t>(t.texts.size());
    t.texts.emplace_back(text);
    t.ids.emplace(t.texts.back(), id_);
}

std::string_view Atom::str() const {
    return table().texts[id_];
}

Atom Atom::lookup(std::string_view text) {
    AtomTable& t = table();
    Atom a;
    if (auto it = t.ids.find(text); it != t.ids.end()) a.id_ = it->second;
    return a;
}

}  // namespace nw
