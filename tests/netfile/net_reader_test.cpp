// Reading the document: any layout and attribute order, the value syntaxes, the references, and
// where reading stops on each broken requirement.

#include <gtest/gtest.h>

#include <functional>

#include "netfile/net_reader.hpp"
#include "netfile/net_writer.hpp"

namespace nw {
namespace {

// Element positions in the blocks are checked against these sizes. Positions count from 0, so with
// an Entry size of 10 the sample's position 2 passes, while the position 10 used by a broken case
// below is refused.
const NetBlockSizes kBlocks{10, 16, 10};

// A document with two areas, three neurons (indexes 5, 9, 7) with synapses, one rule and one
// element in each block.
NetDocument sample() {
    // The broken-document cases edit this document's text by its first match, so the values here
    // are also search anchors. Changing one can make an edit miss or hit a different element.
    NetDocument doc;
    doc.global.Spike1[0] = 0.25f;
    for (int i = 0; i < 2; ++i) {
        NetArea a;
        a.Name = i ? "ball" : "box";
        a.BallBool = i == 1;
        a.S = 2, a.H = 3, a.L = 4, a.R = 1.5f;
        a.curves.Spike2[1] = -1;
        doc.areas.push_back(a);
    }
    // The indexes are out of order on purpose, so an index can't be mistaken for a place in the
    // list: "N element 2" in the error texts is the neuron with index 9.
    for (int index : {5, 9, 7}) {
        NetNeiron n;
        n.index = index;
        n.type = index == 9 ? 2 : 1;
        // Neuron 5 refers to area 0, neuron 9 to area 1 and neuron 7 to the global area. That
        // covers both list references and the special one, which is written as -1.
        n.IndexArea = index == 5 ? 0 : (index == 9 ? 1 : kGlobalAreaRef);
        // The offset is taken before the two pushes below, so each neuron owns its own run in the
        // shared synapse list: 5 starts at 0, 9 at 2 and 7 at 4.
        n.firstSinaps = static_cast<std::uint32_t>(doc.sinapses.size());
        n.sinapsCount = 2;
        doc.sinapses.push_back({9, 0, 1.5f});
        doc.sinapses.push_back({7, 2, 0.5f});
        doc.neirons.push_back(n);
    }
    NetRule r;
    r.ANeiron = "9";
    r.AArea = 1;
    doc.rules.push_back(r);
    // The three blocks use different positions and different targets, so an element read into the
    // wrong block would change the text, and an edit of Index="2" can only hit Entry.
    doc.entry = {{2, 5}};
    doc.entryBlock = {{3, 9}};
    doc.output = {{4, 7}};
    return doc;
}

TEST(NetReader, ReadsBackWhatTheWriterWrote) {
    const std::string text = netDocumentText(sample());
    const NetReadResult r = readNetDocument(text, kBlocks);
    ASSERT_FALSE(r.error) << r.error->describe();
    EXPECT_TRUE(r.globalRead);
    EXPECT_TRUE(r.neironsComplete);
    // Writing the read document again compares the written fields in one step. An attribute the
    // writer left out would be missing from both texts, so a few fields are also checked directly
    // below.
    EXPECT_EQ(netDocumentText(r.doc), text);
    EXPECT_EQ(r.doc.areas[1].Name, "ball");
    EXPECT_TRUE(r.doc.areas[1].BallBool);
    EXPECT_EQ(r.doc.sinapses.size(), 6u);
    EXPECT_EQ(r.doc.rules[0].ANeiron, "9");
}

TEST(NetReader, LayoutAttributeOrderAndUnknownItemsCarryNoMeaning) {
    std::string curves;
    // Counting down from 15 and putting N before P reverses the writer's order. Only P0 is not
    // zero, so 0.25 must arrive in Spike1[0] whatever its place among the attributes.
    for (int i = 15; i >= 0; --i)
        curves += "\n\tN" + std::to_string(i) + " = '0'  P" + std::to_string(i) + "='" +
                  (i == 0 ? "0.25" : "0") + "'";
    // The text opens with a UTF-8 byte order mark, a declaration and a comment. It then mixes
    // single quotes, an unknown attribute and unknown elements with padded, signed and exponent
    // numbers, none of which may stop the read.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- saved elsewhere -->\n"
        "<NetSave extra='1'><Unknown/><AreaGlobal" +
        curves +
        "/><N IndexArea=' -1 ' type='+3' z='1e1' y='.5' x='-2.'"
        " index='4' Future='x' PlasticityDinamic=' tRUE '"
        " LimitRecurrence=' 7 '><S force='2' type='1' target='4'/>"
        "<Other/></N></NetSave>";
    const NetReadResult r = readNetDocument(text, kBlocks);
    ASSERT_FALSE(r.error) << r.error->describe();
    EXPECT_EQ(r.doc.global.Spike1[0], 0.25f);
    ASSERT_EQ(r.doc.neirons.size(), 1u);
    const NetNeiron& n = r.doc.neirons[0];
    EXPECT_EQ(n.index, 4);
    EXPECT_EQ(n.type, 3);
    // The attributes come as z, y, x with the spellings '1e1', '.5' and '-2.', so this checks both
    // the number syntax and that values are assigned by name.
    EXPECT_EQ(n.position, Vec3(-2, 0.5f, 10));
    EXPECT_EQ(n.IndexArea, kGlobalAreaRef);
    EXPECT_TRUE(n.params.PlasticityDinamic);
    EXPECT_EQ(n.params.LimitRecurrence, 7);
    // The unknown element beside the S must not be counted as a synapse.
    ASSERT_EQ(r.doc.sinapses.size(), 1u);
    EXPECT_EQ(r.doc.sinapses[0].force, 2);
    // Absent lists count as empty.
    EXPECT_TRUE(r.doc.rules.empty());
    EXPECT_TRUE(r.doc.entry.empty());
}

TEST(NetReader, OptionalParametersAreStoredWhateverTheKind) {
    // The neuron is inserted by hand because the writer leaves these two attributes out for a
    // neuron of type 0, so its own text could not show what the reader does with them.
    const std::string text = netDocumentText(NetDocument{});
    std::string withNeuron = text;
    withNeuron.insert(withNeuron.find("  <Scripts"),
                      "<N index='1' x='0' y='0' z='0' type='0' thresholdDown='-9'"
                      " MaxForceSinaps='3' IndexArea='-2'/>\n");
    const NetReadResult r = readNetDocument(withNeuron, kBlocks);
    ASSERT_FALSE(r.error) << r.error->describe();
    const NetNeiron& n = r.doc.neirons[0];
    EXPECT_EQ(n.params.thresholdDown, -9);
    EXPECT_EQ(n.params.MaxForceSinaps, 3);
    const auto table = neironParamTable();
    // Bit i of present stands for row i of the parameter table. The mask is built by name, so
    // reordering the table does not break the test.
    std::uint32_t expected = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].name == "thresholdDown" || table[i].name == "MaxForceSinaps")
            expected |= 1u << i;
    // Equality also proves that attributes missing from the element leave their bits clear, which
    // is how a given value is told apart from a default.
    EXPECT_EQ(n.present, expected);
}

TEST(NetReader, BallFlagAndAreaReferences) {
    NetDocument doc = sample();
    std::string text = netDocumentText(doc);
    // "True" is not the ball flag; -7 is no area.
    text.replace(text.find("Ball=\"+\""), 8, "Ball=\"True\"");
    // The first two neurons have areas 0 and 1, so the first match is the third neuron. A negative
    // number other than -1 gives "no area" without an error, whereas a number past the end of the
    // area list stops the read.
    text.replace(text.find("IndexArea=\"-1\""), 14, "IndexArea=\"-7\"");
    const NetReadResult r = readNetDocument(text, kBlocks);
    ASSERT_FALSE(r.error) << r.error->describe();
    EXPECT_FALSE(r.doc.areas[1].BallBool);
    EXPECT_EQ(r.doc.neirons[2].IndexArea, kNoAreaRef);
}

// Each broken document stops the read at the faulty place, with what came before kept.
TEST(NetReader, BrokenDocumentsStopWhereTheFaultIs) {
    using Edit = std::function<void(std::string&)>;
    // Builds an edit that replaces the first match. The strings are captured by value because the
    // edit runs after this call has returned. The check inside reports a pattern that no longer
    // occurs in the text, which would otherwise leave the document unbroken.
    auto replace = [](std::string from, std::string to) -> Edit {
        return [from, to](std::string& t) {
            const std::size_t at = t.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            t.replace(at, from.size(), to);
        };
    };
    // The counts say how much of the document must survive the fault. The faulty item itself is
    // not kept, so an error in the second neuron leaves neirons at 1.
    struct Case {
        const char* name;
        Edit edit;
        const char* element;  // start of NetReadError::element
        const char* attribute;
        std::size_t areas, neirons;
        bool neironsComplete;
        std::size_t sinapses, rules, entry;
    };
    // The cases follow the order of reading, so the expected counts grow down the table. Synapses
    // are read only after the neurons are complete: a fault in the first neuron's second synapse
    // still leaves 3 neurons, neironsComplete true and 1 synapse.
    const Case cases[] = {
        {"not well-formed", replace("</NetSave>", "</NetSav>"), "document", "", 0, 0, false, 0, 0,
         0},
        {"wrong root", replace("NetSave>", "NetLoad>"), "document", "", 0, 0, false, 0, 0, 0},
        {"no AreaGlobal", replace("<AreaGlobal", "<AreaGlobalX"), "AreaGlobal", "", 0, 0, false, 0,
         0, 0},
        {"global curve value missing", replace(" N7=\"0\"", ""), "AreaGlobal", "N7", 0, 0, false, 0,
         0, 0},
        {"area name missing", replace("Name=\"ball\"", ""), "Area element 2", "Name", 1, 0, false,
         0, 0, 0},
        {"area colour unparsable", replace("ColorG=\"1\"", "ColorG=\"green\""), "Area element 1",
         "ColorG", 0, 0, false, 0, 0, 0},
        {"Spaik missing", replace("<Spaik", "<Spike"), "Area element 1", "", 0, 0, false, 0, 0, 0},
        {"Spaik value missing",
         replace(" P15=\"0\" N15=\"0\" />\n  </Area>", " P15=\"0\" />\n  </Area>"),
         "Spaik of Area element 1", "N15", 0, 0, false, 0, 0, 0},
        {"neuron type missing", replace("z=\"0\" type=\"2\"", "z=\"0\""), "N element 2", "type", 2,
         1, false, 0, 0, 0},
        {"neuron index not an int", replace("index=\"9\"", "index=\"9.5\""), "N element 2", "index",
         2, 1, false, 0, 0, 0},
        {"neuron area out of range", replace("IndexArea=\"1\"", "IndexArea=\"2\""), "N element 2",
         "IndexArea", 2, 1, false, 0, 0, 0},
        {"optional bool unparsable",
         replace("z=\"0\" type=\"2\"", "z=\"0\" type=\"2\" FocusDinamic=\"yes\""), "N element 2",
         "FocusDinamic", 2, 1, false, 0, 0, 0},
        {"synapse force missing", replace("type=\"2\" force=\"0.5\"", "type=\"2\""),
         "S element 2 of N element 1", "force", 2, 3, true, 1, 0, 0},
        {"rule area out of range", replace("AArea=\"1\"", "AArea=\"5\""), "Script element 1",
         "AArea", 2, 3, true, 6, 0, 0},
        {"rule neuron missing", replace("ANeiron=\"9\"", ""), "Script element 1", "ANeiron", 2, 3,
         true, 6, 0, 0},
        {"element position outside block", replace("Index=\"2\"", "Index=\"10\""),
         "Element 1 of Entry", "Index", 2, 3, true, 6, 1, 0},
        {"negative element position", replace("Index=\"2\"", "Index=\"-1\""), "Element 1 of Entry",
         "Index", 2, 3, true, 6, 1, 0},
        {"element target missing", replace("Index=\"4\" target=\"7\"", "Index=\"4\""),
         "Element 1 of output", "target", 2, 3, true, 6, 1, 1},
    };
    const std::string good = netDocumentText(sample());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a fresh copy, so faults do not add up.
        std::string text = good;
        c.edit(text);
        const NetReadResult r = readNetDocument(text, kBlocks);
        ASSERT_TRUE(r.error);
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // element text may go on after it, for instance with the neuron's index.
        EXPECT_EQ(r.error->element.rfind(c.element, 0), 0u) << r.error->describe();
        EXPECT_EQ(r.error->attribute, c.attribute) << r.error->describe();
        EXPECT_FALSE(r.error->reason.empty());
        EXPECT_EQ(r.doc.areas.size(), c.areas);
        EXPECT_EQ(r.doc.neirons.size(), c.neirons);
        EXPECT_EQ(r.neironsComplete, c.neironsComplete);
        EXPECT_EQ(r.doc.sinapses.size(), c.sinapses);
        EXPECT_EQ(r.doc.rules.size(), c.rules);
        EXPECT_EQ(r.doc.entry.size(), c.entry);
    }
}

TEST(NetReader, ElementWithUnknownTargetNeedsNoPositionInItsBlock) {
    std::string text = netDocumentText(sample());
    // No neuron has index 4, so position 99 is not held against the block's 10 places. With a
    // known target the same position would stop the read.
    text.replace(text.find("Index=\"2\" target=\"5\""), 20, "Index=\"99\" target=\"4\"");
    const NetReadResult r = readNetDocument(text, kBlocks);
    ASSERT_FALSE(r.error) << r.error->describe();
    ASSERT_EQ(r.doc.entry.size(), 1u);
    EXPECT_EQ(r.doc.entry[0].target, 4);
}

TEST(NetReader, ErrorLineNamesTheElementsLine) {
    std::string text = netDocumentText(sample());
    text.replace(text.find("z=\"0\" type=\"2\""), 14, "z=\"0\" type=\"two\"");
    const NetReadResult r = readNetDocument(text, kBlocks);
    ASSERT_TRUE(r.error);
    const std::size_t at = text.find("type=\"two\"");
    // The line number is one more than the number of line breaks before the faulty attribute. The
    // writer puts a neuron's attributes on one line, so this is also the element's line.
    const std::size_t line =
        1 + static_cast<std::size_t>(
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    EXPECT_EQ(r.error->line, line);
    EXPECT_EQ(r.error->describe(), "N element 2 (index 9), attribute \"type\", line " +
                                       std::to_string(line) +
                                       ": \"two\" is not a 32-bit whole number");
}

TEST(NetReader, HugeAndDeeplyNestedDocumentsEndWithoutACrash) {
    const std::string skeleton = netDocumentText(sample());
    const std::size_t body = skeleton.find("  <Scripts");

    // 100 MB: a 50 MB area name and 50 MB of unknown text content.
    std::string huge = skeleton;
    huge.replace(huge.find("Name=\"box\""), 10, "Name=\"" + std::string(50u << 20, 'n') + "\"");
    // The position is searched again because the long name has moved everything behind it; the
    // offset in body holds only for the skeleton.
    huge.insert(huge.find("  <Scripts"), "<Pad>" + std::string(50u << 20, 'p') + "</Pad>\n");
    NetReadResult r = readNetDocument(huge, kBlocks);
    ASSERT_FALSE(r.error) << r.error->describe();
    EXPECT_EQ(r.doc.areas[0].Name.size(), 50u << 20);
    EXPECT_EQ(r.doc.neirons.size(), 3u);
    // clear alone may keep the memory, so the shrink asks for about 100 MB back before the next
    // part builds its own text.
    huge.clear();
    huge.shrink_to_fit();

    // 100,000 levels of unknown elements inside the root: passed over.
    constexpr int kDepth = 100000;
    // A walk that recursed into unknown elements would need a stack frame per level here, so this
    // guards the way the reader skips them.
    std::string deep = skeleton;
    std::string nest;
    // One level takes 7 characters, 3 to open and 4 to close, so 8 per level is enough to avoid
    // growing the string.
    nest.reserve(kDepth * 8);
    for (int i = 0; i < kDepth; ++i)
        nest += "<D>";
    for (int i = 0; i < kDepth; ++i)
        nest += "</D>";
    deep.insert(body, nest);
    r = readNetDocument(deep, kBlocks);
    ASSERT_FALSE(r.error) << r.error->describe();
    // The rule stands behind the nested elements, so finding it shows that reading went on after
    // them.
    EXPECT_EQ(r.doc.rules.size(), 1u);

    // The same depth never closed: not well-formed, reported.
    r = readNetDocument("<NetSave>" + std::string(kDepth * 3, ' ')
                                          .replace(0, 0,
                                                   [] {
                                                       // replace(0, 0, ...) removes nothing, so these
                                                       // 100,000 opening tags go in front of the 300,000
                                                       // spaces and no closing tag follows.
                                                       std::string s;
                                                       for (int i = 0; i < kDepth; ++i)
                                                           s += "<N>";
                                                       return s;
                                                   }()),
                        kBlocks);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->element, "document");
}

}  // namespace
}  // namespace nw
