/*
 * Parses network XML into a NetDocument and stops at the first error, recording the element,
 * attribute and reason. Both entry points end in readInPlace, which lets pugixml parse a private,
 * writable buffer and then runs a Reader over the tree. The Reader works in passes whose order
 * matters: areas come before whatever refers to them, and neurons come before the synapses and
 * block elements. Whatever was read before a failure stays in the result, with flags that tell
 * whether the global curves and the neuron list were completed.
 */
#include "netfile/net_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <unordered_set>

#include "platform/number_text.hpp"

namespace nw {

std::string NetReadError::describe() const {
    std::string s = element;
    if (!attribute.empty()) s += ", attribute \"" + attribute + "\"";
    if (line > 0) s += ", line " + std::to_string(line);
    s += ": ";
    s += reason;
    return s;
}

namespace {

// Finds attribute names among a fixed list with one hash and one comparison, so that reading a
// neuron with two dozen attributes does not compare each against every name.
template <std::size_t N>
class NameTable {
  public:
    // A slot holds a position in names, or -1 while free. On a collision the name moves on to the
    // next free slot, wrapping at the end.
    explicit NameTable(const std::array<std::string_view, N>& names) : names_(names) {
        slots_.fill(-1);
        for (std::size_t i = 0; i < N; ++i) {
            std::size_t s = hash(names[i]) & kMask;
            while (slots_[s] >= 0)
                s = (s + 1) & kMask;
            slots_[s] = static_cast<int>(i);
        }
    }
    // Follows the same probe path as the constructor and returns the name's position, or -1 at the
    // first free slot. The loop has no other exit for an unknown name, so it needs at least one
    // free slot in the table.
    int find(std::string_view name) const {
        for (std::size_t s = hash(name) & kMask;; s = (s + 1) & kMask) {
            const int i = slots_[s];
            if (i < 0) return -1;
            if (names_[static_cast<std::size_t>(i)] == name) return i;
        }
    }
    std::string_view nameOf(std::size_t i) const { return names_[i]; }

  private:
    static constexpr std::size_t kSlots = 128;
    static constexpr std::size_t kMask = kSlots - 1;
    // Keeps at least half the slots free, so probe runs stay short and find() terminates; the 28
    // neuron names need 56 of the 128.
    static_assert(N * 2 <= kSlots);
    // 32-bit FNV-1a. The cast to unsigned char gives bytes above 127 the same hash whether or not
    // plain char is signed.
    static std::size_t hash(std::string_view s) {
        std::uint32_t h = 2166136261u;
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    }
    std::array<std::string_view, N> names_;
    std::array<int, kSlots> slots_;
};

// The neuron's attributes: the required ones, then the optional ones in table order.
constexpr std::size_t kNeironRequired = 6;  // index x y z type IndexArea
// Must equal the number of rows in neironParamTable(): a smaller value would ignore the last rows,
// a larger one would index past the table's end.
constexpr std::size_t kNeironParams = 22;
constexpr std::size_t kNeironAttrs = kNeironRequired + kNeironParams;

// Positions in this list are used as plain numbers in readNeirons: 0 to 5 are the required
// attributes, and table row i sits at 6 + i, so TimeRepose, row 4, is found at 10.
std::array<std::string_view, kNeironAttrs> neironAttrNames() {
    std::array<std::string_view, kNeironAttrs> names{"index", "x", "y", "z", "type", "IndexArea"};
    const auto table = neironParamTable();
    for (std::size_t i = 0; i < kNeironParams; ++i)
        names[kNeironRequired + i] = table[i].name;
    return names;
}

// Even positions belong to Spike1 and odd ones to Spike2, which readCurves relies on.
const char* const kSpikeNames[32] = {"P0",  "N0",  "P1",  "N1",  "P2",  "N2",  "P3",  "N3",
                                     "P4",  "N4",  "P5",  "N5",  "P6",  "N6",  "P7",  "N7",
                                     "P8",  "N8",  "P9",  "N9",  "P10", "N10", "P11", "N11",
                                     "P12", "N12", "P13", "N13", "P14", "N14", "P15", "N15"};

// Quotes a bad value for a message, cut after 40 bytes so that a huge attribute cannot flood it.
std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string s = "\"";
    s.append(text.substr(0, kShown));
    if (text.size() > kShown) s += "...";
    s += "\"";
    return s;
}

// Holds the state shared by the passes of one read: the tree's root, the indexes of the neurons
// seen and the growing result. Each pass returns false once fail() has recorded an error. The
// buffer and the pugixml document must outlive run(), and a Reader is meant for a single run.
class Reader {
  public:
    Reader(const char* text, std::size_t size, const NetBlockSizes& blocks)
        : text_(text), size_(size), blocks_(blocks) {}

    void run(pugi::xml_document& dom, const pugi::xml_parse_result& parsed) {
        if (!parsed) {
            fail("document", "", std::string("not well-formed XML: ") + parsed.description(),
                 lineAt(parsed.offset));
            return;
        }
        pugi::xml_node root;
        int roots = 0;
        // pugixml accepts several top-level elements, so they are counted here. Nodes of other
        // types are passed over, and the first element is kept as the root.
        for (pugi::xml_node n = dom.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            if (++roots == 1) root = n;
        }
        if (roots > 1) {
            fail("document", "", "more than one root element");
            return;
        }
        if (!root || std::strcmp(root.name(), "NetSave") != 0) {
            fail("document", "", "the root element NetSave is missing", root ? lineOf(root) : 0);
            return;
        }
        root_ = root;
        // The && chain stops at the first failing pass. areaRef() checks against the areas already
        // read, readSinapses() fills in records made by readNeirons(), and readElements() consults
        // the indexes gathered there, so these passes cannot be reordered freely. The last call's
        // outcome needs no test, because nothing follows it.
        if (readGlobal() && readAreas() && readNeirons() && readSinapses() && readRules() &&
            readElements("Entry", blocks_.entry, result.doc.entry) &&
            readElements("EntryBlock", blocks_.entryBlock, result.doc.entryBlock))
            readElements("output", blocks_.output, result.doc.output);
    }

    NetReadResult result;

  private:
    // --- failures ---

    bool fail(std::string element, std::string attribute, std::string reason,
              std::size_t line = 0) {
        result.error =
            NetReadError{std::move(element), std::move(attribute), std::move(reason), line};
        // Returning false lets callers write "return fail(...)" and pass the failure straight up.
        return false;
    }
    std::size_t lineAt(std::ptrdiff_t offset) const {
        // A negative offset means the position is unknown; the 0 returned for it makes describe()
        // leave out the line.
        if (offset < 0) return 0;
        const std::size_t end = std::min(size_, static_cast<std::size_t>(offset));
        return 1 + static_cast<std::size_t>(std::count(text_, text_ + end, '\n'));
    }
    std::size_t lineOf(pugi::xml_node node) const { return lineAt(node.offset_debug()); }

    // --- values ---

    // Reads a required attribute; on failure records where and why.
    bool need(pugi::xml_node node, const std::string& where, const char* name, const char*& out) {
        // An attribute that is present but empty passes. The pointer handed out belongs to the
        // tree, so text that must outlast the tree has to be copied.
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) return fail(where, name, "required attribute is missing", lineOf(node));
        out = a.value();
        return true;
    }
    bool toFloat(pugi::xml_node node, const std::string& where, std::string_view name,
                 const char* text, float& out) {
        // The node serves just to locate the error; the value comes from text, which lets
        // readNeirons pass attributes it has already collected.
        if (parseFloat(text, out)) return true;
        return fail(where, std::string(name), quoted(text) + " is not a number", lineOf(node));
    }
    bool toInt(pugi::xml_node node, const std::string& where, std::string_view name,
               const char* text, std::int32_t& out) {
        if (parseInt(text, out)) return true;
        return fail(where, std::string(name), quoted(text) + " is not a 32-bit whole number",
                    lineOf(node));
    }
    bool toBool(pugi::xml_node node, const std::string& where, std::string_view name,
                const char* text, bool& out) {
        if (parseBool(text, out)) return true;
        return fail(where, std::string(name), quoted(text) + " is not True or False", lineOf(node));
    }
    bool needFloat(pugi::xml_node node, const std::string& where, const char* name, float& out) {
        const char* text;
        // text is set only when need() succeeds, and && keeps the conversion from reading it
        // otherwise.
        return need(node, where, name, text) && toFloat(node, where, name, text, out);
    }
    bool needInt(pugi::xml_node node, const std::string& where, const char* name,
                 std::int32_t& out) {
        const char* text;
        return need(node, where, name, text) && toInt(node, where, name, text, out);
    }
    bool needBool(pugi::xml_node node, const std::string& where, const char* name, bool& out) {
        const char* text;
        return need(node, where, name, text) && toBool(node, where, name, text, out);
    }
    // An area reference: -1 the global area, 0 or more an `Area` element that must exist, any
    // other negative value no area.
    bool areaRef(pugi::xml_node node, const std::string& where, const char* name,
                 std::int32_t& out) {
        if (!needInt(node, where, name, out)) return false;
        // With 3 areas, 0 to 2 are accepted and 3 is an error. The sign is tested first because a
        // negative value cast to size_t would become huge.
        if (out >= 0 && static_cast<std::size_t>(out) >= result.doc.areas.size())
            return fail(where, name,
                        "area reference " + std::to_string(out) + " is beyond the " +
                            std::to_string(result.doc.areas.size()) + " areas of the document",
                        lineOf(node));
        // Folds the remaining negatives into one value: -5 becomes -2, while -1 stays the global
        // area.
        if (out < kGlobalAreaRef) out = kNoAreaRef;
        return true;
    }

    bool readCurves(pugi::xml_node node, const std::string& where, NetCurves& out) {
        for (int i = 0; i < 32; ++i) {
            // Pairs share an array position: i = 4 is "P2" and fills Spike1[2], i = 5 is "N2" and
            // fills Spike2[2].
            float& slot = (i % 2 == 0) ? out.Spike1[i / 2] : out.Spike2[i / 2];
            if (!needFloat(node, where, kSpikeNames[i], slot)) return false;
        }
        return true;
    }

    // --- passes ---

    bool readGlobal() {
        const pugi::xml_node g = root_.child("AreaGlobal");
        if (!g) return fail("AreaGlobal", "", "required element is missing", lineOf(root_));
        // Read into a local first, so a bad value halfway leaves the document's global curves at
        // their defaults and globalRead untouched.
        NetCurves curves;
        if (!readCurves(g, "AreaGlobal", curves)) return false;
        result.doc.global = curves;
        result.globalRead = true;
        return true;
    }

    bool readAreas() {
        std::size_t ordinal = 0;
        for (pugi::xml_node node : root_.children("Area")) {
            // Ordinals in messages count from 1, unlike area references, which count from 0: area
            // reference 0 is "Area element 1".
            const std::string where = "Area element " + std::to_string(++ordinal);
            NetArea a;
            const char* name;
            const char* ball;
            if (!need(node, where, "Name", name) || !need(node, where, "Ball", ball) ||
                !needFloat(node, where, "x", a.position.x) ||
                !needFloat(node, where, "y", a.position.y) ||
                !needFloat(node, where, "z", a.position.z) || !needFloat(node, where, "S", a.S) ||
                !needFloat(node, where, "H", a.H) || !needFloat(node, where, "L", a.L) ||
                !needFloat(node, where, "R", a.R) || !needFloat(node, where, "ColorR", a.ColorR) ||
                !needFloat(node, where, "ColorG", a.ColorG) ||
                !needFloat(node, where, "ColorB", a.ColorB))
                return false;
            a.Name = name;
            // Exactly "+" means true; any other text, even an empty one, means false and is not an
            // error.
            a.BallBool = std::strcmp(ball, "+") == 0;
            const pugi::xml_node spaik = node.child("Spaik");
            if (!spaik) return fail(where, "", "its Spaik element is missing", lineOf(node));
            if (!readCurves(spaik, "Spaik of " + where, a.curves)) return false;
            result.doc.areas.push_back(std::move(a));
        }
        return true;
    }

    bool readNeirons() {
        static const NameTable<kNeironAttrs> names(neironAttrNames());
        const auto params = neironParamTable();
        std::size_t ordinal = 0;
        for (pugi::xml_node node : root_.children("N")) {
            ++ordinal;
            // Null marks an attribute the element does not carry; one with an empty value has a
            // non-null pointer and goes on to its conversion.
            std::array<const char*, kNeironAttrs> values{};
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                // Attributes with unknown names give -1 and are ignored without an error.
                const int k = names.find(a.name());
                // The first of two attributes of one name counts, as a look-up by name finds.
                if (k >= 0 && !values[static_cast<std::size_t>(k)])
                    values[static_cast<std::size_t>(k)] = a.value();
            }
            std::string where = "N element " + std::to_string(ordinal);
            // Captures where by reference, so failures after the index has been read also name the
            // neuron's index.
            auto required = [&](std::size_t k) -> const char* {
                if (!values[k]) {
                    fail(where, std::string(names.nameOf(k)), "required attribute is missing",
                         lineOf(node));
                }
                return values[k];
            };
            NetNeiron n;
            const char* t;
            // The index is converted before the other values so that their messages can identify
            // the neuron by it.
            if (!(t = required(0)) || !toInt(node, where, "index", t, n.index)) return false;
            where += " (index " + std::to_string(n.index) + ")";
            if (!(t = required(1)) || !toFloat(node, where, "x", t, n.position.x)) return false;
            if (!(t = required(2)) || !toFloat(node, where, "y", t, n.position.y)) return false;
            if (!(t = required(3)) || !toFloat(node, where, "z", t, n.position.z)) return false;
            if (!(t = required(4)) || !toInt(node, where, "type", t, n.type)) return false;
            for (std::size_t i = 0; i < kNeironParams; ++i) {
                const char* v = values[kNeironRequired + i];
                // An absent parameter keeps the default from NeironParams and its presence bit
                // stays clear, which makes applyParams skip it.
                if (!v) continue;
                const NeironParamInfo& info = params[i];
                bool ok = false;
                switch (info.type) {
                    case NeironParamInfo::Type::Float:
                        ok = toFloat(node, where, info.name, v, n.params.*info.paramFloat);
                        break;
                    case NeironParamInfo::Type::Int:
                        ok = toInt(node, where, info.name, v, n.params.*info.paramInt);
                        break;
                    case NeironParamInfo::Type::Bool:
                        ok = toBool(node, where, info.name, v, n.params.*info.paramBool);
                        break;
                }
                if (!ok) return false;
                // Set after a successful conversion, using the table position applyParams tests:
                // thresholdTop, row 2, sets the bit with value 4.
                n.present |= 1u << i;
            }
            if (!values[5])
                return fail(where, "IndexArea", "required attribute is missing", lineOf(node));
            if (!areaRef(node, where, "IndexArea", n.IndexArea)) return false;
            result.doc.neirons.push_back(n);
            // A repeated index is not rejected: both records stay in the document, while the set
            // holds the number once.
            indexes_.insert(n.index);
        }
        // Reached when no N element failed, so an error in a later pass still leaves this true and
        // the neuron list whole.
        result.neironsComplete = true;
        return true;
    }

    bool readSinapses() {
        std::size_t k = 0;
        for (pugi::xml_node node : root_.children("N")) {
            // Walks the N elements in the same order as readNeirons, which stored one record for
            // each, so the k-th element matches the k-th record. Skipping an element in either
            // pass would attach synapses to the wrong neuron.
            NetNeiron& n = result.doc.neirons[k++];
            // Synapses of one neuron lie side by side in the shared list. Neurons with 2, 0 and 3
            // synapses get firstSinaps 0, 2 and 2.
            n.firstSinaps = static_cast<std::uint32_t>(result.doc.sinapses.size());
            std::size_t ordinal = 0;
            for (pugi::xml_node s : node.children("S")) {
                ++ordinal;
                NetSinaps sinaps;
                // A missing attribute yields an empty string here, not null, so the test below
                // treats missing and empty alike.
                const char* target = s.attribute("target").value();
                const char* type = s.attribute("type").value();
                const char* force = s.attribute("force").value();
                // Fast path: all three present and well-formed. Anything else is checked again
                // attribute by attribute, for a precise message.
                if (!*target || !*type || !*force || !parseInt(target, sinaps.target) ||
                    !parseInt(type, sinaps.type) || !parseFloat(force, sinaps.force)) {
                    // The text is built on the failing path alone, which spares the usual synapse
                    // several string allocations. k has already been advanced, so it counts from 1
                    // here.
                    const std::string where = "S element " + std::to_string(ordinal) +
                                              " of N element " + std::to_string(k) + " (index " +
                                              std::to_string(n.index) + ")";
                    if (!needInt(s, where, "target", sinaps.target) ||
                        !needInt(s, where, "type", sinaps.type) ||
                        !needFloat(s, where, "force", sinaps.force))
                        return false;
                }
                // The target is stored without checking that a neuron with that index exists.
                result.doc.sinapses.push_back(sinaps);
                ++n.sinapsCount;
            }
        }
        return true;
    }

    bool readRules() {
        // Without a Scripts element this is a null node with no children, so the document simply
        // has no rules.
        const pugi::xml_node scripts = root_.child("Scripts");
        std::size_t ordinal = 0;
        for (pugi::xml_node node : scripts.children("Script")) {
            const std::string where = "Script element " + std::to_string(++ordinal);
            NetRule r;
            const char* aNeiron;
            const char* actNeiron;
            if (!needInt(node, where, "TypeActivator", r.TypeActivator) ||
                !needInt(node, where, "TypeAct", r.TypeAct) ||
                !need(node, where, "ANeiron", aNeiron) || !areaRef(node, where, "AArea", r.AArea) ||
                !needFloat(node, where, "threshold", r.threshold) ||
                !needBool(node, where, "controller", r.controller) ||
                !needFloat(node, where, "delay", r.delay) ||
                !needFloat(node, where, "delayStep", r.delayStep) ||
                !needBool(node, where, "hunger", r.hunger) ||
                !need(node, where, "ActNeiron", actNeiron) ||
                !areaRef(node, where, "ActArea", r.ActArea) ||
                !needFloat(node, where, "ActMod", r.ActMod) ||
                !needFloat(node, where, "TimeMod", r.TimeMod))
                return false;
            // Copied into strings because the pointers refer to the tree, which is gone once
            // readInPlace returns.
            r.ANeiron = aNeiron;
            r.ActNeiron = actNeiron;
            result.doc.rules.push_back(std::move(r));
        }
        return true;
    }

    bool readElements(const char* block, std::uint32_t blockSize, std::vector<NetElement>& out) {
        // A missing list counts as an empty one, as with the rules.
        const pugi::xml_node list = root_.child(block);
        std::size_t ordinal = 0;
        for (pugi::xml_node node : list.children("Element")) {
            const std::string where =
                "Element " + std::to_string(++ordinal) + " of " + std::string(block);
            NetElement e;
            if (!needInt(node, where, "Index", e.Index) ||
                !needInt(node, where, "target", e.target))
                return false;
            // The position is used only when the target is one of the loaded neurons; only then
            // can it be out of its block.
            if (indexes_.count(e.target) &&
                (e.Index < 0 || static_cast<std::uint32_t>(e.Index) >= blockSize))
                return fail(where, "Index",
                            "element position " + std::to_string(e.Index) +
                                " is outside the block's " + std::to_string(blockSize) +
                                " children",
                            lineOf(node));
            // An element whose target is not a known neuron is kept too, with its Index unchecked;
            // code that uses the list must look the target up before trusting the position.
            out.push_back(e);
        }
        return true;
    }

    const char* text_;
    std::size_t size_;
    NetBlockSizes blocks_;
    pugi::xml_node root_;
    // The index of each neuron read so far; complete once readNeirons has succeeded.
    std::unordered_set<std::int32_t> indexes_;
};

// Parsing overwrites the buffer, and the tree's strings may point into it, so it must be writable
// and stay alive until the Reader is done. The result owns its strings and can outlive both.
NetReadResult readInPlace(char* buffer, std::size_t size, const NetBlockSizes& blocks) {
    pugi::xml_document dom;
    const pugi::xml_parse_result parsed =
        dom.load_buffer_inplace(buffer, size, pugi::parse_default, pugi::encoding_auto);
    Reader reader(buffer, size, blocks);
    reader.run(dom, parsed);
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // document would be copied.
    return std::move(reader.result);
}

}  // namespace

NetReadResult readNetDocument(std::string_view text, const NetBlockSizes& blocks) {
    // In-place parsing needs writable memory, and the caller's view is read-only.
    std::string copy(text);
    return readInPlace(copy.data(), copy.size(), blocks);
}

NetReadResult readNetDocumentFile(const std::filesystem::path& file, const NetBlockSizes& blocks) {
    std::string text;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    bool ok = f != nullptr;
    if (ok) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // The size is just a hint to avoid regrowing the string; if it cannot be had, the loop
        // still reads to the end of the file.
        if (!ec) text.reserve(static_cast<std::size_t>(size));
        char chunk[1 << 16];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        // fread returns 0 both at the end and on an error, so ferror tells them apart; it must be
        // asked before the file is closed.
        ok = !std::ferror(f);
        std::fclose(f);
    }
    if (!ok) {
        NetReadResult r;
        r.error = NetReadError{"document", "", "cannot read the file", 0};
        return r;
    }
    return readInPlace(text.data(), text.size(), blocks);
}

}  // namespace nw
