/*
 * Turns coloured text runs into positioned pieces for a box of fixed width. The layout function
 * cuts each run into words, blanks and line breaks and feeds them in order to a builder, which
 * keeps the pen position and decides where lines wrap. Blanks are only remembered until the next
 * word, because that word decides whether they are drawn at all.
 */
#include "anatomy/markup_text_layout.hpp"

namespace nw {

namespace {

class LineBuilder {
  public:
    LineBuilder(float width, float lineHeight, const MeasureText& measure)
        : width_(width), lineHeight_(lineHeight), measure_(measure) {}

    void newLine() {
        x_ = 0;
        y_ += lineHeight_;
        pendingSpace_ = false;
        joinable_ = false;
    }

    // Several blanks count as one, and blanks at the start of a line vanish.
    void space() {
        if (x_ > 0) pendingSpace_ = true;
    }

    void word(std::string_view word, const std::optional<RgbaF>& colour) {
        const float spaceWidth = pendingSpace_ ? measure_(" ") : 0.0f;
        const float wordWidth = measure_(word);
        // With width 100, a pen at 60, a space of 5 and a word of 40, the sum 105 wraps. At x 0
        // nothing wraps, so an overlong word can't cause endless empty lines.
        if (x_ > 0 && x_ + spaceWidth + wordWidth > width_) newLine();
        // Read after the wrap, since newLine() clears the flag and a wrapped word must not start
        // with a space.
        const bool withSpace = pendingSpace_;
        pendingSpace_ = false;
        if (joinable_ && layout_.pieces.back().colour == colour) {
            if (withSpace) layout_.pieces.back().text += ' ';
            layout_.pieces.back().text += word;
        } else {
            if (withSpace) x_ += measure_(" ");
            layout_.pieces.push_back({{x_, y_}, std::string(word), colour});
        }
        // Measured as one piece, so the join adds no drift between words.
        const PlacedText& piece = layout_.pieces.back();
        x_ = piece.position.x + measure_(piece.text);
        joinable_ = true;
        used_ = true;
    }

    MarkupLayout finish() {
        // No text gives 0, but a lone line break gives two line heights.
        layout_.height = used_ || y_ > 0 ? y_ + lineHeight_ : 0.0f;
        // Moves the result out, so the builder is finished after this call.
        return std::move(layout_);
    }

  private:
    float width_, lineHeight_;
    const MeasureText& measure_;
    float x_ = 0, y_ = 0;
    bool pendingSpace_ = false;
    bool joinable_ = false;  // the last piece is on this line and may take the next word
    bool used_ = false;
    MarkupLayout layout_;
};

}  // namespace

MarkupLayout layoutMarkupText(const std::vector<MarkupRun>& runs, float width, float lineHeight,
                              const MeasureText& measure) {
    LineBuilder builder(width, lineHeight, measure);
    for (const MarkupRun& run : runs) {
        const std::string_view text = run.text;
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n') {
                builder.newLine();
                ++i;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                builder.space();
                ++i;
            } else {
                std::size_t end = i;
                while (end < text.size() && text[end] != '\n' && text[end] != ' ' &&
                       text[end] != '\t' && text[end] != '\r') {
                    ++end;
                }
                builder.word(text.substr(i, end - i), run.colour);
                i = end;
            }
        }
    }
    return builder.finish();
}

}  // namespace nw
