#pragma once
// Interned strings: names, tags, message names and routine names are compared as integers.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nw {

class Atom {
  public:
    Atom() = default;  // the empty string
    explicit Atom(std::string_view text);

    std::string_view str() const;
    std::uint32_t id() const { return id_; }
    bool empty() const { return id_ == 0; }

    friend bool operator==(Atom, Atom) = default;
    friend auto operator<=>(Atom, Atom) = default;

    // Looks a text up without interning it; returns the empty atom when it was never interned.
    static Atom lookup(std::string_view text);
    // Starts loading the table slot where the text would be found, for a caller that interns it
    // after other work. Changes nothing.
    static void prefetch(std::string_view text);
    // The second step for a text whose slot prefetch() asked for earlier: starts loading the
    // stored text the slot leads to, which interning compares with. Changes nothing.
    static void prefetchText(std::string_view text);

  private:
    std::uint32_t id_ = 0;
};

}  // namespace nw

template <>
struct std::hash<nw::Atom> {
    std::size_t operator()(nw::Atom a) const noexcept { return a.id(); }
};
