/*
 * Interns message names into dense ids: constructing a MessageId finds the name's id or appends
 * the name, and name() indexes back.
 */
#include "platform/message.hpp"

#include <cassert>
#include <deque>
#include <string>
#include <unordered_map>

namespace nw {
namespace {

struct MessageNames {
    // A deque, since growing at the end never moves the strings that the keys of `ids` view.
    std::deque<std::string> names{std::string{}};
    std::unordered_map<std::string_view, std::uint16_t> ids;
};

MessageNames& names() {
    static MessageNames n;
    return n;
}

}  // namespace

MessageId::MessageId(std::string_view name) {
    MessageNames& n = names();
    if (auto it = n.ids.find(name); it != n.ids.end()) {
        id_ = it->second;
        return;
    }
    assert(n.names.size() < 0xffff && "too many message names");
    id_ = static_cast<std::uint16_t>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(n.names.back(), id_);
}

std::string_view MessageId::name() const {
    return names().names[id_];
}

// Counts the empty entry at id 0 too, so it starts at 1.
std::size_t MessageId::count() {
    return names().names.size();
}

}  // namespace nw
