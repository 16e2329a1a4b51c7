// The document as written: layout, attribute order, per-kind omission of neuron parameters,
// value encodings and the file replacement.

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>

#include "netfile/net_writer.hpp"
#include "platform/scratch_folder.hpp"

namespace nw {
namespace {

// Builds the 32 curve attributes of a zero curve, P before N for each of the 16 steps. Each starts
// with a space, so the result can follow an element name directly.
std::string zeroCurves() {
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += " P" + std::to_string(i) + "=\"0\" N" + std::to_string(i) + "=\"0\"";
    return s;
}

// The line of the first N element, without its indent.
std::string neuronLine(const NetDocument& doc) {
    const std::string text = netDocumentText(doc);
    // The space in the pattern matters: without it the search would stop at the root element,
    // whose name also begins with N.
    const std::size_t at = text.find("<N ");
    return text.substr(at, text.find('\n', at) - at);
}

// Everything but the index, kind and area stays at its default, so a test sees only the parameters
// it changes. The global area appears as IndexArea="-1" in the expected lines.
NetDocument oneNeuron(int kind) {
    NetDocument doc;
    NetNeiron n;
    n.index = 1;
    n.type = kind;
    n.IndexArea = kGlobalAreaRef;
    doc.neirons.push_back(n);
    return doc;
}

TEST(NetWriter, EmptyNetworkIsExactlyTheFixedSkeleton) {
    // Empty lists are still written, as self-closed elements, and the text ends in a line break.
    // The exact comparison also pins the order of the sections.
    EXPECT_EQ(netDocumentText(NetDocument{}), "<NetSave>\n  <AreaGlobal" + zeroCurves() +
                                                  " />\n"
                                                  "  <Scripts />\n"
                                                  "  <Entry />\n"
                                                  "  <EntryBlock />\n"
                                                  "  <output />\n"
                                                  "</NetSave>\n");
}

TEST(NetWriter, SummatorAtDefaultsWritesOnlyItsSixAttributes) {
    NetDocument doc = oneNeuron(0);
    doc.neirons[0].position = {1.5f, -2, 0};
    // Parameters of other kinds, even far from their defaults, are not written for a summator.
    doc.neirons[0].params.thresholdDown = 7;
    doc.neirons[0].params.MaxForceSinaps = 100;
    doc.neirons[0].params.NewNeironDinamic = false;
    // The whole line is compared, so one extra attribute is enough to fail the test.
    EXPECT_EQ(neuronLine(doc),
              "<N index=\"1\" x=\"1.5\" y=\"-2\" z=\"0\" type=\"0\" IndexArea=\"-1\" />");
}

TEST(NetWriter, OptionalParametersFollowKindAndDefault) {
    // The setters are plain function pointers, which works because the lambdas in the table
    // capture nothing.
    struct Case {
        int kind;
        void (*set)(NeironParams&);
        const char* expected;  // attribute text, or nullptr for "not written"
    };
    // Several rows make the same kind of change under different kinds to show that the kind
    // decides. The two thresholdDown rows show the default deciding: -5 is the default for kind 3
    // and is left out, -6 is written. Flags are written as True and False with a capital.
    const Case cases[] = {
        {1, [](NeironParams& p) { p.MaxForceSinaps = 100; }, nullptr},
        {2, [](NeironParams& p) { p.MaxForceSinaps = 100; }, "MaxForceSinaps=\"100\""},
        {2, [](NeironParams& p) { p.PlasticityDinamic = true; }, "PlasticityDinamic=\"True\""},
        {2, [](NeironParams& p) { p.FocusDinamic = false; }, "FocusDinamic=\"False\""},
        {2, [](NeironParams& p) { p.NewNeironDinamic = false; }, "NewNeironDinamic=\"False\""},
        {3, [](NeironParams& p) { p.FocusDinamic = false; }, nullptr},
        {0, [](NeironParams& p) { p.AnswerTime = 0.1f; }, "AnswerTime=\"0.1\""},
        {1, [](NeironParams& p) { p.LimitRecurrence = 5; }, "LimitRecurrence=\"5\""},
        {3, [](NeironParams& p) { p.thresholdDown = -5; }, nullptr},
        {3, [](NeironParams& p) { p.thresholdDown = -6; }, "thresholdDown=\"-6\""},
        // A kind outside 0..3 writes no optional parameter at all.
        {7, [](NeironParams& p) { p.MaxAdder = 3; }, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh neuron, so at most one parameter is off its default and
        // the bare line is the right answer whenever nothing is expected.
        NetDocument doc = oneNeuron(c.kind);
        c.set(doc.neirons[0].params);
        const std::string line = neuronLine(doc);
        if (c.expected)
            EXPECT_NE(line.find(c.expected), std::string::npos) << line;
        else
            EXPECT_EQ(line, "<N index=\"1\" x=\"0\" y=\"0\" z=\"0\" type=\"" +
                                std::to_string(c.kind) + "\" IndexArea=\"-1\" />");
    }
}

TEST(NetWriter, AssociativeParametersInWriterOrderWithMaxFocusBeforeStepFocus) {
    NetDocument doc = oneNeuron(2);
    NeironParams& p = doc.neirons[0].params;
    // Each value set here has to differ from its default, or its attribute would be missing and
    // its place in the order would go unchecked. IndexArea comes last, after the optional
    // parameters.
    p.MaxAdder = 31;
    p.thresholdAdapt = 2;
    p.MaxForceSinaps = 11;
    p.StepFocus = 2;
    p.MaxFocus = 46;
    p.BasicPlasticity = 0.25f;
    EXPECT_EQ(neuronLine(doc),
              "<N index=\"1\" x=\"0\" y=\"0\" z=\"0\" type=\"2\" MaxAdder=\"31\" "
              "thresholdAdapt=\"2\" MaxForceSinaps=\"11\" MaxFocus=\"46\" StepFocus=\"2\" "
              "BasicPlasticity=\"0.25\" IndexArea=\"-1\" />");
}

TEST(NetWriter, FloatsUseTheGeneralFormatWithSevenDigits) {
    NetDocument doc = oneNeuron(0);
    // The values cover the exponent form with a capital E and two digits, rounding to seven
    // digits, a plain fraction, and a whole number without a decimal point.
    doc.sinapses = {{1, 0, 0.00001f}, {1, 1, 1.0f / 3.0f}, {1, 2, 2.5f}, {1, 3, 30}};
    // The count ties the synapses to the neuron: starting at the default first position, it owns
    // entries 0 to 3 of the shared list.
    doc.neirons[0].sinapsCount = 4;
    const std::string text = netDocumentText(doc);
    for (const char* s : {"<S target=\"1\" type=\"0\" force=\"1E-05\" />",
                          "<S target=\"1\" type=\"1\" force=\"0.3333333\" />",
                          "<S target=\"1\" type=\"2\" force=\"2.5\" />",
                          "<S target=\"1\" type=\"3\" force=\"30\" />"})
        EXPECT_NE(text.find(std::string("    ") + s + "\n"), std::string::npos) << s;
}

// A full document written by hand through pugixml's own tree and printer: our streamed text
// must be the same bytes, escaping included.
TEST(NetWriter, MatchesTheLayoutOfAnXmlTreePrintedWithTwoSpaceIndent) {
    NetDocument doc;
    doc.global.Spike1[3] = 0.5f;
    doc.global.Spike2[15] = -1;
    NetArea area;
    // The name holds the five characters XML treats specially: <, >, &, and both quotes. The
    // expected text takes its escaping from pugixml rather than from a hand-written string.
    area.Name = "a<b>&\"c\" 'd'";
    area.BallBool = true;
    area.position = {1, 2, 3};
    area.S = 4, area.H = 5, area.L = 6, area.R = 1.5f;
    area.ColorR = 0.1f, area.ColorG = 0.2f, area.ColorB = 0.3f;
    area.curves.Spike1[0] = 9;
    doc.areas.push_back(area);
    NetNeiron n;
    n.index = 12;
    n.type = 2;
    n.params.Plasticity = 0.75f;
    n.IndexArea = 0;
    n.sinapsCount = 2;
    doc.neirons.push_back(n);
    // Both synapses belong to the single neuron, whose count above is 2. The target 3 names no
    // neuron in the document and is still written as it stands.
    doc.sinapses = {{12, 1, -0.5f}, {3, 0, 100}};
    NetRule rule;
    rule.TypeActivator = 2;
    rule.TypeAct = 3;
    rule.ANeiron = "0";
    rule.AArea = kGlobalAreaRef;
    rule.threshold = 0.25f;
    rule.controller = false;
    rule.ActNeiron = "12";
    rule.ActArea = 0;
    rule.ActMod = 0.5f;
    rule.TimeMod = 2;
    doc.rules.push_back(rule);
    // entryBlock is left empty, so the expected tree needs a childless element between two filled
    // ones.
    doc.entry = {{0, 12}, {3, 12}};
    doc.output = {{9, 12}};

    pugi::xml_document x;
    pugi::xml_node root = x.append_child("NetSave");
    // Zeros first; the few set values are written over them below.
    auto curves = [](pugi::xml_node e) {
        for (int i = 0; i < 16; ++i) {
            e.append_attribute(("P" + std::to_string(i)).c_str()) = "0";
            e.append_attribute(("N" + std::to_string(i)).c_str()) = "0";
        }
    };
    curves(root.append_child("AreaGlobal"));
    root.child("AreaGlobal").attribute("P3") = "0.5";
    root.child("AreaGlobal").attribute("N15") = "-1";
    pugi::xml_node a = root.append_child("Area");
    // Only the first entry names std::pair; it fixes the type of the list for the bare braces
    // after it. The index is not a field set above: it is the area's position in the list, here 0.
    for (auto [k, v] : {std::pair{"index", "0"},
                        {"Name", "a<b>&\"c\" 'd'"},
                        {"Ball", "+"},
                        {"x", "1"},
                        {"y", "2"},
                        {"z", "3"},
                        {"S", "4"},
                        {"H", "5"},
                        {"L", "6"},
                        {"R", "1.5"},
                        {"ColorR", "0.1"},
                        {"ColorG", "0.2"},
                        {"ColorB", "0.3"}})
        a.append_attribute(k) = v;
    // The area's curves sit in a child element of their own, while those of the global area are
    // attributes of the element itself.
    curves(a.append_child("Spaik"));
    a.child("Spaik").attribute("P0") = "9";
    pugi::xml_node ne = root.append_child("N");
    // Plasticity is the only optional parameter off its default, so it is the only one between
    // type and IndexArea.
    for (auto [k, v] : {std::pair{"index", "12"},
                        {"x", "0"},
                        {"y", "0"},
                        {"z", "0"},
                        {"type", "2"},
                        {"Plasticity", "0.75"},
                        {"IndexArea", "0"}})
        ne.append_attribute(k) = v;
    for (auto [t, ty, f] : {std::tuple{"12", "1", "-0.5"}, {"3", "0", "100"}}) {
        pugi::xml_node s = ne.append_child("S");
        s.append_attribute("target") = t;
        s.append_attribute("type") = ty;
        s.append_attribute("force") = f;
    }
    pugi::xml_node sc = root.append_child("Scripts").append_child("Script");
    // Unlike a neuron, a rule is written with all its attributes: delay, delayStep and hunger
    // appear here although the test never set them.
    for (auto [k, v] : {std::pair{"TypeActivator", "2"},
                        {"TypeAct", "3"},
                        {"ANeiron", "0"},
                        {"AArea", "-1"},
                        {"threshold", "0.25"},
                        {"controller", "False"},
                        {"delay", "0"},
                        {"delayStep", "0"},
                        {"hunger", "True"},
                        {"ActNeiron", "12"},
                        {"ActArea", "0"},
                        {"ActMod", "0.5"},
                        {"TimeMod", "2"}})
        sc.append_attribute(k) = v;
    pugi::xml_node entry = root.append_child("Entry");
    for (auto [i, t] : {std::pair{"0", "12"}, {"3", "12"}}) {
        pugi::xml_node e = entry.append_child("Element");
        e.append_attribute("Index") = i;
        e.append_attribute("target") = t;
    }
    // The element must be added even though it is empty, because the writer keeps the section.
    root.append_child("EntryBlock");
    pugi::xml_node out = root.append_child("output").append_child("Element");
    out.append_attribute("Index") = "9";
    out.append_attribute("target") = "12";

    std::ostringstream expected;
    // pugixml would normally put an XML declaration first. The writer has none, so the flag turns
    // it off to make the bytes comparable.
    x.save(expected, "  ", pugi::format_indent | pugi::format_no_declaration);
    EXPECT_EQ(netDocumentText(doc), expected.str());
}

TEST(NetWriter, FileIsReplacedWholeAndNoTemporaryIsLeft) {
    testing::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const auto file = folder.path() / "net1";
    std::string error;
    // The longer document is written first. If the second write went over the old file in place
    // without cutting it, the end of the first one would remain and the comparison below would
    // fail.
    ASSERT_TRUE(writeNetDocumentFile(oneNeuron(0), file, error)) << error;
    ASSERT_TRUE(writeNetDocumentFile(NetDocument{}, file, error)) << error;

    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The empty document takes only a few hundred bytes, so one read into 4096 is enough. The
    // string is then cut to the number of bytes read.
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_EQ(text, netDocumentText(NetDocument{}));
    // The only entry in the folder is the file itself, so the temporary file used for the
    // replacement is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(NetWriter, FailedWriteNamesTheFileAndKeepsTheOldOne) {
    testing::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string error;
    // The parent folder does not exist and is not created by this function. It returns false and
    // puts the path into the error text.
    EXPECT_FALSE(writeNetDocumentFile(NetDocument{}, folder.path() / "missing" / "net1", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A folder where the file should be: the rename fails, the folder stays, no temporary left.
    std::filesystem::create_directory(folder.path() / "net2");
    // The inner folder makes net2 non-empty and gives the later check something to find, showing
    // that the failed write removed nothing.
    std::filesystem::create_directory(folder.path() / "net2" / "inside");
    // Without this, text left from the first failure would stay in the string and could blur what
    // the second one reports.
    error.clear();
    EXPECT_FALSE(writeNetDocumentFile(NetDocument{}, folder.path() / "net2", error));
    EXPECT_NE(error.find("net2"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "net2" / "inside"));
    // Only net2 may be left, which rules out both a forgotten temporary file and a newly made
    // "missing" folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace nw
