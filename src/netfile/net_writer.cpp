/*
 * Turns a NetDocument into XML text, either as one string or straight into a file. Both ways run
 * the same writeDocument, which emits elements through TextOut; only the flush function differs.
 * For a file, filled buffers go to writeAll, and the text is built up in a temporary file that
 * replaces the target by a rename after everything has been written and synced. A failed flush is
 * remembered in TextOut and reported by finish, so the writing functions in between need no error
 * checks.
 */
#include "netfile/net_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/number_text.hpp"

namespace nw {
namespace {

// Collects the text in a buffer and hands it to `flush` whenever it grows past a limit, so a
// file save needs a bounded buffer and the in-memory form needs none.
class TextOut {
  public:
    using Flush = bool (*)(void* context, std::string_view text);

    TextOut(Flush flush, void* context, std::size_t limit)
        : flush_(flush), context_(context), limit_(limit) {
        // The limit is tested only where an element ends, so the buffer can run past it; the extra
        // 4096 bytes give room for that. A limit of 1048576 reserves 1052672 bytes.
        text_.reserve(flush ? limit + 4096 : 4096);
    }

    void raw(std::string_view s) { text_.append(s); }
    void indent(int level) { text_.append(static_cast<std::size_t>(level) * 2, ' '); }

    // Leaves the start tag unfinished so that attributes can follow. Each call has to be completed
    // by closeEmpty, or by closeStart and a later end with the same level and name.
    void open(int level, std::string_view name) {
        indent(level);
        text_.push_back('<');
        text_.append(name);
    }
    // Ends the start tag of an element without children.
    void closeEmpty() {
        text_.append(" />\n");
        maybeFlush();
    }
    void closeStart() { text_.append(">\n"); }
    void end(int level, std::string_view name) {
        indent(level);
        text_.append("</");
        text_.append(name);
        text_.append(">\n");
        maybeFlush();
    }

    // Copies the value unescaped, which suits numbers, booleans and fixed marks. Free text has to
    // go through attrText, or a quote in it would end the attribute early.
    void attr(std::string_view name, std::string_view value) {
        text_.push_back(' ');
        text_.append(name);
        text_.append("=\"");
        text_.append(value);
        text_.push_back('"');
    }
    void attrFloat(std::string_view name, float v) { attr(name, formatFloat(v)); }
    void attrInt(std::string_view name, std::int32_t v) { attr(name, formatInt(v)); }
    void attrBool(std::string_view name, bool v) { attr(name, formatBool(v)); }
    void attrText(std::string_view name, std::string_view value) {
        text_.push_back(' ');
        text_.append(name);
        text_.append("=\"");
        escape(value);
        text_.push_back('"');
    }

    // Hands over what is left below the limit, so a file save must call it after the last element.
    // The in-memory form keeps its text for take.
    bool finish() {
        if (!flush_) return true;
        // Once a flush has failed, the short circuit stops further ones, so no later text is
        // written after a gap.
        ok_ = ok_ && flush_(context_, text_);
        text_.clear();
        return ok_;
    }
    std::string take() { return std::move(text_); }

  private:
    // "&", "<" and the quote become entities (">" needs none inside a value); control characters
    // become character references, so that tabs and line breaks survive the attribute-value
    // normalisation of every XML reader.
    void escape(std::string_view s) {
        for (char c : s) {
            switch (c) {
                case '&':
                    text_.append("&amp;");
                    break;
                case '<':
                    text_.append("&lt;");
                    break;
                case '"':
                    text_.append("&quot;");
                    break;
                default:
                    // char may be signed, and then the bytes of a UTF-8 character beyond ASCII are
                    // negative. Without the cast they would count as below 32 and be written as
                    // references.
                    if (static_cast<unsigned char>(c) < 32) {
                        // The longest result, such as "&#31;", takes 5 characters and the
                        // terminating null, so 8 bytes are enough. A tab becomes "&#9;".
                        char ref[8];
                        std::snprintf(ref, sizeof ref, "&#%d;", c);
                        text_.append(ref);
                    } else {
                        text_.push_back(c);
                    }
            }
        }
    }
    // The buffer is cleared even when the flush fails, which keeps memory bounded while the rest
    // of the document is still being formatted.
    void maybeFlush() {
        if (!flush_ || text_.size() < limit_) return;
        ok_ = ok_ && flush_(context_, text_);
        text_.clear();
    }

    std::string text_;
    Flush flush_;
    void* context_;
    std::size_t limit_;
    bool ok_ = true;
};

void writeCurves(TextOut& out, const NetCurves& c) {
    static constexpr const char* kP[16] = {"P0", "P1", "P2",  "P3",  "P4",  "P5",  "P6",  "P7",
                                           "P8", "P9", "P10", "P11", "P12", "P13", "P14", "P15"};
    static constexpr const char* kN[16] = {"N0", "N1", "N2",  "N3",  "N4",  "N5",  "N6",  "N7",
                                           "N8", "N9", "N10", "N11", "N12", "N13", "N14", "N15"};
    // The two curves are interleaved as P0, N0, P1, N1 and so on, with P taken from Spike1 and N
    // from Spike2. Both must hold at least 16 values.
    for (int i = 0; i < 16; ++i) {
        out.attrFloat(kP[i], c.Spike1[i]);
        out.attrFloat(kN[i], c.Spike2[i]);
    }
}

void writeParams(TextOut& out, const NetNeiron& n) {
    const NeironParams defaults;
    const bool knownKind = n.type >= 0 && n.type <= 3;
    for (const NeironParamInfo& info : neironParamTable()) {
        // `kinds` has one bit for each neuron type: type 2 tests 1 << 2 = 4. The range test has to
        // come first, since shifting by a negative or too large type is undefined; a type outside
        // 0 to 3 gets no parameters written.
        if (!knownKind || !(info.kinds & (1u << n.type))) continue;
        switch (info.type) {
            case NeironParamInfo::Type::Float: {
                const float v = n.params.*info.paramFloat;
                // Exact comparison on purpose: only the very default value is left out.
                if (v != defaults.*info.paramFloat) out.attrFloat(info.name, v);
                break;
            }
            case NeironParamInfo::Type::Int:
                if (n.params.*info.paramInt != defaults.*info.paramInt)
                    out.attrInt(info.name, n.params.*info.paramInt);
                break;
            case NeironParamInfo::Type::Bool:
                if (n.params.*info.paramBool != defaults.*info.paramBool)
                    out.attrBool(info.name, n.params.*info.paramBool);
                break;
        }
    }
}

void writeElements(TextOut& out, std::string_view name, const std::vector<NetElement>& list) {
    out.open(1, name);
    // An empty list still leaves its element in the text, as in `<Entry />`.
    if (list.empty()) {
        out.closeEmpty();
        return;
    }
    out.closeStart();
    for (const NetElement& e : list) {
        out.open(2, "Element");
        out.attrInt("Index", e.Index);
        out.attrInt("target", e.target);
        out.closeEmpty();
    }
    out.end(1, name);
}

void writeDocument(TextOut& out, const NetDocument& doc) {
    out.raw("<NetSave>\n");
    out.open(1, "AreaGlobal");
    writeCurves(out, doc.global);
    out.closeEmpty();

    for (std::size_t i = 0; i < doc.areas.size(); ++i) {
        const NetArea& a = doc.areas[i];
        out.open(1, "Area");
        // The area's position in the list is written as its index; IndexArea of a neuron and the
        // area references of a rule count by the same positions.
        out.attrInt("index", static_cast<std::int32_t>(i));
        out.attrText("Name", a.Name);
        out.attr("Ball", a.BallBool ? "+" : "-");
        out.attrFloat("x", a.position.x);
        out.attrFloat("y", a.position.y);
        out.attrFloat("z", a.position.z);
        out.attrFloat("S", a.S);
        out.attrFloat("H", a.H);
        out.attrFloat("L", a.L);
        out.attrFloat("R", a.R);
        out.attrFloat("ColorR", a.ColorR);
        out.attrFloat("ColorG", a.ColorG);
        out.attrFloat("ColorB", a.ColorB);
        out.closeStart();
        // The area's curves go into a child element with the same attribute names that AreaGlobal
        // carries directly.
        out.open(2, "Spaik");
        writeCurves(out, a.curves);
        out.closeEmpty();
        out.end(1, "Area");
    }

    for (const NetNeiron& n : doc.neirons) {
        out.open(1, "N");
        out.attrInt("index", n.index);
        out.attrFloat("x", n.position.x);
        out.attrFloat("y", n.position.y);
        out.attrFloat("z", n.position.z);
        out.attrInt("type", n.type);
        writeParams(out, n);
        out.attrInt("IndexArea", n.IndexArea);
        const std::span<const NetSinaps> sinapses = doc.sinapsesOf(n);
        if (sinapses.empty()) {
            out.closeEmpty();
            // The element is already closed at this point, so going on would write a second end
            // for it.
            continue;
        }
        out.closeStart();
        for (const NetSinaps& s : sinapses) {
            out.open(2, "S");
            out.attrInt("target", s.target);
            out.attrInt("type", s.type);
            out.attrFloat("force", s.force);
            out.closeEmpty();
        }
        out.end(1, "N");
    }

    out.open(1, "Scripts");
    if (doc.rules.empty()) {
        out.closeEmpty();
    } else {
        out.closeStart();
        for (const NetRule& r : doc.rules) {
            out.open(2, "Script");
            out.attrInt("TypeActivator", r.TypeActivator);
            out.attrInt("TypeAct", r.TypeAct);
            // Neuron references in rules are text and not numbers, so they are escaped like any
            // other free text.
            out.attrText("ANeiron", r.ANeiron);
            out.attrInt("AArea", r.AArea);
            out.attrFloat("threshold", r.threshold);
            out.attrBool("controller", r.controller);
            out.attrFloat("delay", r.delay);
            out.attrFloat("delayStep", r.delayStep);
            out.attrBool("hunger", r.hunger);
            out.attrText("ActNeiron", r.ActNeiron);
            out.attrInt("ActArea", r.ActArea);
            out.attrFloat("ActMod", r.ActMod);
            out.attrFloat("TimeMod", r.TimeMod);
            out.closeEmpty();
        }
        out.end(1, "Scripts");
    }

    writeElements(out, "Entry", doc.entry);
    writeElements(out, "EntryBlock", doc.entryBlock);
    writeElements(out, "output", doc.output);
    out.raw("</NetSave>\n");
}

// write may accept only part of the text: of 1000 bytes it may take 600, and the loop goes on with
// the other 400. An interrupted call is repeated. On any other error errno tells the caller why.
bool writeAll(void* context, std::string_view text) {
    const int fd = *static_cast<int*>(context);
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string netDocumentText(const NetDocument& doc) {
    // Without a flush function nothing leaves the buffer, so take returns the whole document and
    // finish is not needed.
    TextOut out(nullptr, nullptr, 0);
    writeDocument(out, doc);
    return out.take();
}

// The temporary file lies beside the target because a rename cannot cross file systems. Until the
// rename succeeds an existing target is untouched, and on failure the temporary file is removed
// and `error` is set.
bool writeNetDocumentFile(const NetDocument& doc, const std::filesystem::path& file,
                          std::string& error) {
    std::filesystem::path temp = file;
    temp += ".tmp-XXXXXX";
    std::string pattern = temp.string();
    // mkstemp replaces the six X characters in place, so from here on `pattern` holds the real
    // name that the rename and the unlink need.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error =
            "cannot create a file in " + file.parent_path().string() + ": " + std::strerror(errno);
        return false;
    }
    // The cast only fits the address into the void pointer; writeAll reads the descriptor and does
    // not change it.
    TextOut out(&writeAll, const_cast<int*>(&fd), std::size_t{1} << 20);
    writeDocument(out, doc);
    bool ok = out.finish();
    // errno is copied at each failing step, since later calls such as close and unlink may
    // overwrite it before the message is built.
    int savedErrno = ok ? 0 : errno;
    // Syncing before the rename keeps the target's name from pointing at content that has not
    // reached the disk, for instance after a power cut.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        savedErrno = errno;
    }
    // mkstemp creates the file for the owner only; a network file is an ordinary user file.
    if (ok) ::fchmod(fd, 0644);
    // The descriptor is closed on every path, but a close error counts only when nothing failed
    // earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && std::rename(pattern.c_str(), file.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        error = "cannot write " + file.string() + ": " + std::strerror(savedErrno);
    }
    return ok;
}

}  // namespace nw
