#pragma once
// Reads a network document into a NetDocument, checking every requirement of the format on the
// way. Reading follows the passes of a load (global curves, areas, neurons, synapses, rules,
// entry letters, receptor elements, output elements) and stops at the first broken requirement;
// the document then holds exactly what the passes before that point read, so the loader builds
// what a load that stopped there would have built.
//
// Layout and attribute order carry no meaning; unknown elements and attributes are passed over.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "netfile/net_document.hpp"

namespace nw {

// Where and why reading stopped.
struct NetReadError {
    std::string element;    // e.g. "N element 3 (index 12)", or "document"
    std::string attribute;  // empty when the fault is not in one attribute
    std::string reason;
    std::size_t line = 0;  // 1-based line of the element, 0 when unknown

    // One line: `element, attribute "a", line 5: reason`.
    std::string describe() const;
};

// How many children each block has, for the check of element positions. A block that is missing
// from the scene has none.
struct NetBlockSizes {
    std::uint32_t entry = 0;       // "BlokEnter"
    std::uint32_t entryBlock = 0;  // "Eye"
    std::uint32_t output = 0;      // "BlokExit"
};

struct NetReadResult {
    NetDocument doc;
    // The global curves were read into doc.global.
    bool globalRead = false;
    // Every `N` element was read, so the neuron counter may be set.
    bool neironsComplete = false;
    std::optional<NetReadError> error;
};

NetReadResult readNetDocument(std::string_view text, const NetBlockSizes& blocks);

// Reads the whole file first. A file that cannot be read gives an error naming it.
NetReadResult readNetDocumentFile(const std::filesystem::path& file, const NetBlockSizes& blocks);

}  // namespace nw
