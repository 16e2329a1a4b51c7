// Feeds arbitrary bytes to the network document reader. Beyond not crashing, leaking or hanging,
// a document that reads without error must survive a second round: writing what was read and
// reading that again gives the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "netfile/net_reader.hpp"
#include "netfile/net_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte sets the block sizes, so element positions are checked against several.
    const std::uint32_t blocks = size > 0 ? data[0] % 17u : 10u;
    const nw::NetBlockSizes sizes{blocks, blocks + 6u, blocks};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nw::NetReadResult first = nw::readNetDocument(text, sizes);
    if (first.error) {
        (void)first.error->describe();
        return 0;
    }
    const std::string written = nw::netDocumentText(first.doc);
    const nw::NetReadResult second = nw::readNetDocument(written, sizes);
    if (second.error || nw::netDocumentText(second.doc) != written) std::abort();
    return 0;
}
