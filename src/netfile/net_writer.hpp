#pragma once
// Writes the network document as text: UTF-8 without byte-order mark or declaration, one
// element per line, two more spaces of indent per level, attributes in writer order.
//
// The text is produced directly rather than through an XML tree: a large network has over a
// million elements, and building a tree of them costs far more than writing them.

#include <filesystem>
#include <string>

#include "netfile/net_document.hpp"

namespace nw {

std::string netDocumentText(const NetDocument& doc);

// Writes the document to a temporary file in the target's folder, flushes it and renames it over
// `file`, so a failed or interrupted save leaves the previous file as it was. The folder must
// exist. On failure returns false with the reason in `error`, and no temporary file is left.
bool writeNetDocumentFile(const NetDocument& doc, const std::filesystem::path& file,
                          std::string& error);

}  // namespace nw
