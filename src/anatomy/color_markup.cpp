/*
 * Turns a string with colour tags into runs of text that each have one colour. It works in three
 * passes: tokenize cuts the source into text, opening and closing tags, matchTags marks the tags
 * that have a partner, and parseColorMarkup walks the tokens with a stack of colours and appends
 * the visible text. The tokens are views into the source, so the source must stay alive until the
 * runs, which own their text, are built. A tag that fails at any stage falls back to being
 * ordinary text.
 */
#include "anatomy/color_markup.hpp"

#include <array>
#include <cstddef>

namespace nw {

namespace {

// Changes only the letters A to Z and does not depend on the locale. Other bytes, including those
// of multi-byte UTF-8 characters, come back as they are.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// The length is tested first, so a tag cut off at the end of the source simply does not match.
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Returns 0 to 15, or -1 for a character that is no hex digit; 'F' is lowered to 'f' and gives 15.
// Callers must test for the negative value before doing arithmetic with it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct NamedColour {
    std::string_view name;
    RgbaF colour;
};

// Names are stored in lower case but compared without regard to case. "green" is the half-bright
// green and "lime" the full one, and both spellings of grey give the same colour.
constexpr std::array<NamedColour, 10> kNamedColours{{
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"orange", {1, 0.65f, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
}};

// The equals sign belongs to the prefix, so "<color>" and "<color =red>" are not opening tags and
// stay visible as text.
constexpr std::string_view kOpenPrefix = "<color=";
constexpr std::string_view kCloseTag = "</color>";

enum class TokenKind { Text, Open, Close };

// Each token keeps its characters as written, so that an unpaired tag can be put back into the
// text unchanged. The view points into the source string and must not outlive it.
struct Token {
    TokenKind kind;
    std::string_view source;  // the characters of the token as written
    RgbaF colour{};           // for Open
    bool matched = false;     // Open and Close: has a partner, so it is markup, not text
};

// Recognises a colour tag at the start of `rest`; returns its length, or 0 if there is none.
std::size_t matchOpenTag(std::string_view rest, RgbaF& colour) {
    if (!startsWithIgnoreCase(rest, kOpenPrefix)) return 0;
    // Looks for either bracket, so that a tag missing its '>' ends at the next '<' instead of
    // swallowing the tag that follows. In "<color=red<color=blue>" the first part is rejected and
    // the second is still recognised.
    const std::size_t end = rest.find_first_of("<>", kOpenPrefix.size());
    if (end == std::string_view::npos || rest[end] != '>') return 0;
    std::string_view value = rest.substr(kOpenPrefix.size(), end - kOpenPrefix.size());
    // The value may stand in single or double quotes, but both ends must use the same kind. The
    // minimum length of two keeps a lone quote from counting as both its own start and end.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    const std::optional<RgbaF> parsed = parseMarkupColour(value);
    // An unknown colour makes the whole tag plain text, and `colour` is left untouched.
    if (!parsed) return 0;
    colour = *parsed;
    // The length includes the '>'. For "<color=red>" the prefix takes 7 characters and the '>' is
    // at index 10, so the result is 11.
    return end + 1;
}

// Cuts the source into tokens that cover it from start to end without gaps or overlaps. The
// characters from textStart up to i are text that has been scanned but not yet emitted; each
// recognised tag first flushes them and then moves both positions past itself.
std::vector<Token> tokenize(std::string_view source) {
    std::vector<Token> tokens;
    std::size_t textStart = 0;
    std::size_t i = 0;
    auto flushText = [&](std::size_t upTo) {
        // Adjacent tags, or a tag at the very start, leave no text between them, and no empty
        // token is made for that.
        if (upTo > textStart) {
            tokens.push_back({TokenKind::Text, source.substr(textStart, upTo - textStart)});
        }
    };
    while (i < source.size()) {
        if (source[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = source.substr(i);
        RgbaF colour{};
        if (const std::size_t length = matchOpenTag(rest, colour); length > 0) {
            flushText(i);
            tokens.push_back({TokenKind::Open, rest.substr(0, length), colour});
            i += length;
            textStart = i;
        } else if (startsWithIgnoreCase(rest, kCloseTag)) {
            flushText(i);
            tokens.push_back({TokenKind::Close, rest.substr(0, kCloseTag.size())});
            i += kCloseTag.size();
            textStart = i;
        } else {
            // This '<' starts no colour tag, so it stays in the pending text. Advancing by just
            // one character lets a tag right behind it be found, as in "<<color=red>".
            ++i;
        }
    }
    // Emits the text after the last tag, or the whole source if it holds no tag.
    flushText(source.size());
    return tokens;
}

// Pairs each closing tag with the nearest open one before it; what stays unpaired is text.
void matchTags(std::vector<Token>& tokens) {
    // A stack of the indices of opening tags still waiting for a partner. In
    // "<color=red>a<color=blue>b</color>" the closing tag takes the blue one from the top, and the
    // red one stays unmatched and is shown as written. A closing tag that meets an empty stack is
    // left unmatched as well.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Open) {
            open.push_back(i);
        } else if (tokens[i].kind == TokenKind::Close && !open.empty()) {
            tokens[open.back()].matched = true;
            tokens[i].matched = true;
            open.pop_back();
        }
    }
}

void appendRun(std::vector<MarkupRun>& runs, std::string_view text,
               const std::optional<RgbaF>& colour) {
    if (text.empty()) return;
    // Joins text to the previous run when the colour is the same. Without this, "a</color>b" would
    // give three runs, since its unpaired tag is a token of its own; now it gives one.
    if (!runs.empty() && runs.back().colour == colour) {
        runs.back().text += text;
    } else {
        runs.push_back({std::string(text), colour});
    }
}

}  // namespace

std::optional<RgbaF> parseMarkupColour(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view digits = value.substr(1);
        // Counts the digits after the '#': six for red, green and blue, eight with alpha. Short
        // forms such as "#F00" are refused.
        if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
        // Alpha starts at 1, so a six-digit value, which fills just the first three channels, is
        // opaque.
        std::array<float, 4> channels{0, 0, 0, 1};
        for (std::size_t c = 0; c < digits.size() / 2; ++c) {
            const int high = hexDigit(digits[2 * c]);
            const int low = hexDigit(digits[2 * c + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            // Two digits make a value from 0 to 255, scaled to the range 0 to 1. In "#FF8000" the
            // second pair is 8 * 16 + 0 = 128, which gives about 0.502 for green.
            channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return RgbaF{channels[0], channels[1], channels[2], channels[3]};
    }
    for (const NamedColour& named : kNamedColours) {
        if (equalsIgnoreCase(value, named.name)) return named.colour;
    }
    return std::nullopt;
}

std::vector<MarkupRun> parseColorMarkup(std::string_view source) {
    std::vector<Token> tokens = tokenize(source);
    // Pairing has to finish before any run is built, because whether an opening tag is markup or
    // text depends on a closing tag further on.
    matchTags(tokens);

    std::vector<MarkupRun> runs;
    // The colours of the spans open at the current token, innermost last. An empty stack means the
    // text box's normal colour.
    std::vector<RgbaF> colours;
    for (const Token& token : tokens) {
        const std::optional<RgbaF> current =
            colours.empty() ? std::nullopt : std::optional<RgbaF>(colours.back());
        // An unpaired tag is appended like text, in the colour of the span around it, and does not
        // touch the stack.
        if (token.kind == TokenKind::Text || !token.matched) {
            appendRun(runs, token.source, current);
        } else if (token.kind == TokenKind::Open) {
            colours.push_back(token.colour);
        } else {
            // The stack cannot be empty here: a matched closing tag has a matched opening tag
            // before it, which pushed its colour. Pairs nest properly, so the top is the partner's
            // colour and popping it brings back the enclosing one. An entry from buildInfoEntry
            // whose texts hold no tags thus gives five runs: a line break, the red title, the
            // description, the red function heading and the function text.
            colours.pop_back();
        }
    }
    return runs;
}

}  // namespace nw
