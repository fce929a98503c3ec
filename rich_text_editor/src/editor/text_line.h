#pragma once

// A line's text laid out with QTextLayout: its runs and spans, input-method text and alignment.

#include "controller/rich_editor_config.h"
#include "editor/default_styles.h"
#include "editor/render_editable_box.h"

#include <QTextLayout>

#include <memory>
#include <vector>

namespace rich_text_editor {

class Line;
class Style;

// One styled piece of a run (a spell checker may split a run into several).
struct TextSpan {
    QString text;
    TextStyle style;
    bool clickable = false;
};

// A run of a line as laid out: where it lies in the line's text and how it looks.
struct TextRunInfo {
    int start = 0;
    int length = 0;
    TextStyle style;
    bool code = false;
    bool embed = false;
    double scriptShift = 0;  // painted that far down (negative: up), layout unmoved
    bool clickable = false;
};

// An input method's composing text, shown at a document offset but not part of the document.
struct PreeditState {
    int offset = -1;
    QString text;
    int cursor = 0;                           // within the text
    QList<QTextLayout::FormatRange> formats;  // offsets within the text
    bool active() const { return offset >= 0 && !text.isEmpty(); }
};

// What building a line needs of the editor.
struct TextLineContext {
    const PreeditState* preedit = nullptr;
    const DefaultStyles* styles = nullptr;
    const RichEditorConfig* config = nullptr;
    const QFont* baseFont = nullptr;
    double scale = 1.0;
    double cursorWidth = 2.0;
};

// The style of the whole line (header, block, highlight, line height, placeholder).
TextStyle lineStyleFor(const Line& line, const DefaultStyles& styles,
                       const RichEditorConfig::CustomStyleBuilder& custom);
// The style of one run of a line.
TextStyle inlineStyleFor(const Style& nodeStyle, const DefaultStyles& styles, const Style& lineStyle, bool isLink,
                         const RichEditorConfig::CustomStyleBuilder& custom);
// Subscript or superscript: the run's style at 0.7 of the size, a weight class heavier, and how
// far its glyphs are shifted.
TextStyle scriptStyleFor(const TextStyle& run, const TextStyle& line, bool superscript, double* shift);
Qt::Alignment alignmentFor(const Style& lineStyle);

// A line's text laid out with one QTextLayout. Heights follow the styles' height factors (a
// multiple of the font size, ascent and descent scaled alike) and the line style's strut is the
// least height of every visual line.
class TextLineBody {
public:
    TextLineBody(const Line& line, const TextLineContext& context, Qt::LayoutDirection direction);
    TextLineBody(const TextLineBody&) = delete;
    TextLineBody& operator=(const TextLineBody&) = delete;

    void layout(double width);
    bool isLaidOut() const { return laidOutWidth_ >= 0; }
    double laidOutWidth() const { return laidOutWidth_; }
    double estimateHeight(double width) const;
    QSizeF size() const { return size_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const QString& text() const { return text_; }
    const TextStyle& lineStyle() const { return lineStyle_; }
    const std::vector<TextRunInfo>& runs() const { return runs_; }

    double preferredLineHeight() const { return strutHeight_; }
    QPointF caretOffset(TextPosition position) const;
    double fullHeightForCaret(TextPosition position) const;
    TextPosition positionForOffset(QPointF point) const;
    TextRange wordBoundary(TextPosition position) const;
    TextRange lineBoundary(TextPosition position) const;
    struct Box {
        QRectF rect;
        Qt::LayoutDirection direction;
    };
    // Boxes as tall as their visual lines.
    std::vector<Box> boxesForSelection(int start, int end) const;
    double baseline() const;

    // Lines wholly outside `clip` (in the painter's coordinates; empty: none) are not drawn.
    void paint(QPainter& painter, QPointF origin, const QRectF& clip = QRectF()) const;

    // Shows composing text at a position of the line (none: `position` below 0); relays out.
    void setPreedit(int position, const QString& text, int cursor, const QList<QTextLayout::FormatRange>& formats);
    int preeditPosition() const { return preeditPosition_; }

    // How many times any line was laid out, for tests that count relayouts.
    static quint64 layoutCount();

private:
    struct VisualLine {
        double top;
        double height;
    };
    int visualLineAt(int position) const;

    QString text_;
    std::vector<TextRunInfo> runs_;
    TextStyle lineStyle_;
    QTextLayout layout_;
    std::vector<VisualLine> lines_;
    std::vector<double> runAscents_, runDescents_;
    std::vector<int> runStarts_, runEnds_;
    double strutHeight_ = 0;
    double strutAscent_ = 0;
    double strutDescent_ = 0;
    double averageCharWidth_ = 8;
    double laidOutWidth_ = -1;
    QSizeF size_;
    bool hasScript_ = false;
    bool hasEmbed_ = false;
    QColor placeholderColor_;
    int preeditPosition_ = -1;
    int preeditLength_ = 0;
    int preeditCursor_ = 0;
    QList<QTextLayout::FormatRange> preeditFormats_;
};

}  // namespace rich_text_editor
