#include "document/document.h"
#include "editor/cursor_cont.h"
#include "editor/render_editor.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace rich_text_editor;

namespace {

// A document laid out offscreen with styles whose lines have exact heights.
struct Laid {
    std::unique_ptr<Document> doc;
    std::shared_ptr<const DefaultStyles> styles;
    QFont font = QApplication::font();
    // Holds plain pointers to styles and font, and the editor is given a pointer to this context.
    // So these members are declared before the editor, which is then destroyed first, and a Laid
    // must stay where it was built.
    TextLineContext context;
    std::unique_ptr<RenderEditor> editor;

    Laid(const char* json, EdgeInsets padding, double width, const std::function<void(DefaultStyles&)>& tweak = {}) {
        doc = Document::fromJson(Json::parse(json));
        RichEditorTheme theme = RichEditorTheme::fromPalette(QApplication::palette(), font);
        auto s = std::make_shared<DefaultStyles>(*DefaultStyles::getInstance(theme));
        if (tweak) tweak(*s);
        styles = s;
        context.styles = styles.get();
        context.baseFont = &font;
        editor = std::make_unique<RenderEditor>(&context, padding);
        editor->syncWith(*doc, std::nullopt, Qt::LeftToRight);
        editor->layout(width, -1e9, 1e9);
    }
    RenderEditableTextLine& line(int offset) { return *editor->lineHolding(offset); }
};

void exactHeights(DefaultStyles& s) {
    s.paragraph->style.fontSize = 20;
    s.paragraph->style.height = 1.0;
    s.header1->style.fontSize = 30;
    s.header1->style.height = 1.0;
    s.header1->verticalSpacing = {};
}

}  // namespace

TEST(LocalSelection, CutsADocumentSelectionToOneLine) {
    auto doc = Document::fromJson(Json::parse(R"([{"insert":"abcdefghi\n1234567\nmore\n"}])"));
    const Node* line = doc->root().first()->next();
    ASSERT_EQ(line->documentOffset(), 10);
    ASSERT_EQ(line->length(), 8);
    // The line holds offsets 10 to 18 with its newline. The start at 5 is cut to 0, and 25, which
    // lies past the end of the document, to 7, just before the newline.
    const TextSelection local = localSelection(*line, TextSelection::range(5, 25), false);
    EXPECT_EQ(local.baseOffset, 0);
    EXPECT_EQ(local.extentOffset, 7);
    TextSelection drag = TextSelection::range(12, 14);
    drag.dragFirstHandle = false;
    EXPECT_EQ(localSelection(*line, drag, false).dragFirstHandle, false);
}

TEST(RenderEditor, IntrinsicHeightIsPaddingPlusLines) {
    Laid laid(R"([{"insert":"a\nb"},{"insert":"\n","attributes":{"header":1}}])", EdgeInsets::all(18), 300,
              exactHeights);
    // 18 + 20 + 30 + 18 = 86. One-letter lines do not wrap at either width, so 1000 gives the same
    // height.
    EXPECT_DOUBLE_EQ(laid.editor->intrinsicHeight(300), 86);
    EXPECT_DOUBLE_EQ(laid.editor->intrinsicHeight(1000), 86);
    EXPECT_DOUBLE_EQ(laid.editor->size.height(), 86);
    EXPECT_DOUBLE_EQ(laid.editor->children()[0]->size.width(), 300 - 36);
}

TEST(RenderEditor, ChildAtPositionAndOffset) {
    Laid laid(R"([{"insert":"a\nb"},{"insert":"\n","attributes":{"header":1}}])", EdgeInsets::all(18), 300,
              exactHeights);
    auto& e = *laid.editor;
    auto* first = e.children()[0].get();
    auto* last = e.children()[1].get();
    EXPECT_EQ(&e.childAtPosition({3}), last) << "the final newline belongs to the last line";
    EXPECT_EQ(&e.childAtPosition({99}), first) << "past the end: the first child";
    EXPECT_EQ(&e.childAtPosition({1}), first);
    // The first line takes y 18 to 38 and the last 38 to 68. Points in the top or bottom padding
    // go to the nearest line.
    EXPECT_EQ(&e.childAtOffset({150, 5}), first);
    EXPECT_EQ(&e.childAtOffset({150, 85}), last);
    EXPECT_EQ(&e.childAtOffset({2, 40}), last) << "the left padding finds the line at that height";
    EXPECT_EQ(&e.childAtOffset({2, 30}), first);
    // Never synced, so it has no children and the lookup has nothing to return. The message is
    // compared too, hence a try block in place of EXPECT_THROW.
    RenderEditor empty(&laid.context, {});
    try {
        empty.childAtPosition({0});
        ADD_FAILURE();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "targetChild should not be null");
    }
}

TEST(RenderEditableTextLine, NumberedLineBoxAndRightToLeft) {
    const auto spacing = [](DefaultStyles& s) { s.lists->lineSpacing = {6, 0}; };
    Laid laid(
        R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"ordered"}}])",
        {}, 400, spacing);
    auto& second = laid.line(4);
    // 32 is the width of the number in front and 6 the spacing above, which leaves 400 - 32 = 368
    // for the text.
    EXPECT_EQ(second.bodyOffset(), QPointF(32, 6));
    EXPECT_DOUBLE_EQ(second.body()->size().width(), 368);
    ASSERT_TRUE(second.leading());
    EXPECT_EQ(second.leading()->text, QStringLiteral("2."));
    EXPECT_DOUBLE_EQ(second.leading()->width, 32);

    Laid rtl(
        R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered","direction":"rtl"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"ordered","direction":"rtl"}}])",
        {}, 400, spacing);
    auto& rtlLine = rtl.line(4);
    EXPECT_EQ(rtlLine.direction(), Qt::RightToLeft);
    // The number sits at the right edge here, so the text starts at 0 while the spacing above
    // stays.
    EXPECT_EQ(rtlLine.bodyOffset(), QPointF(0, 6));
}

TEST(RenderEditableTextLine, CaretPrototypeAndRect) {
    Laid laid(R"([{"insert":"hello\n"}])", {}, 300, exactHeights);
    auto& line = laid.line(0);
    EXPECT_DOUBLE_EQ(line.preferredLineHeight({0}), 20);
    EXPECT_EQ(line.getCaretPrototype({0}), QRectF(0, 2, 2, 16));
    const QRectF rect = line.getLocalRectForCaret({2});
    EXPECT_EQ(rect.size(), QSizeF(2, 20));
    EXPECT_EQ(rect.topLeft(), line.getOffsetForCaret({2}));
    // Painted caret: the prototype centred on the visual line.
    const QRectF painted = line.paintedCaretRect({0});
    EXPECT_DOUBLE_EQ(painted.height(), 16);
    // The caret of 16 leaves 4 of the line's 20, so 2 on each side; with the prototype's own top
    // of 2 this makes 4.
    EXPECT_DOUBLE_EQ(painted.top(), 4);
}

TEST(RenderEditableTextLine, PositionsAboveAndBelowAndEndpoints) {
    Laid laid(R"([{"insert":"word word word word word word word word word word word word word word\n"}])", {}, 120,
              exactHeights);
    auto& line = laid.line(0);
    // Where the text wraps depends on the font, so the test needs at least three visual lines and
    // takes its offsets from the layout.
    ASSERT_GT(line.body()->lineCount(), 2);
    EXPECT_FALSE(line.getPositionAbove({0}).has_value());
    const int secondLineStart = line.getLineBoundary({0}).end;
    // One past the wrap, because the wrap offset itself can count as the end of the first line or
    // the start of the second.
    const auto above = line.getPositionAbove({secondLineStart + 1});
    ASSERT_TRUE(above);
    EXPECT_LT(above->offset, secondLineStart);
    const int last = line.syncedLength - 1;
    EXPECT_FALSE(line.getPositionBelow({last}).has_value());
    const SelectionPoint collapsed = line.getBaseEndpointForSelection(TextSelection::collapsed(2));
    EXPECT_DOUBLE_EQ(collapsed.point.y(), 20);
    const SelectionPoint base = line.getBaseEndpointForSelection(TextSelection::range(0, 4));
    const SelectionPoint extent = line.getExtentEndpointForSelection(TextSelection::range(0, 4));
    EXPECT_DOUBLE_EQ(base.point.x(), 0);
    EXPECT_GT(extent.point.x(), base.point.x());
    EXPECT_DOUBLE_EQ(extent.point.y(), 20);
}

TEST(RenderEditor, EndpointsAndRevealOffsets) {
    std::string json = R"([{"insert":")";
    for (int i = 0; i < 40; ++i) json += "line\\n";
    json += R"("}])";
    Laid laid(json.c_str(), {}, 300, exactHeights);
    auto& e = *laid.editor;
    // Line 10 spans y 200..220.
    e.setSelection(TextSelection::collapsed(50));
    const auto points = e.getEndpointsForSelection(e.selection());
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].point.y(), 220);
    // With a margin of 8 the caret's bottom needs 228: a height of 300 shows it from scroll 0, a
    // height of 100 has to scroll to 128. From scroll 500 the caret is above the view, so its top
    // decides: 200 - 8 = 192.
    EXPECT_FALSE(e.getOffsetToRevealCursor(300, 0, 0).has_value()) << "visible: no scroll";
    EXPECT_DOUBLE_EQ(*e.getOffsetToRevealCursor(100, 0, 0), 220 + 8 - 100);
    EXPECT_DOUBLE_EQ(*e.getOffsetToRevealCursor(100, 500, 0), 200 - 8);
    e.setSelection(TextSelection::collapsed(0));
    EXPECT_DOUBLE_EQ(*e.getOffsetToRevealCursor(100, 50, 0), 0) << "never below zero";
    const auto two = e.getEndpointsForSelection(TextSelection::range(2, 12));
    ASSERT_EQ(two.size(), 2u);
    // Offset 12 is on the third line, as each line takes five offsets, so the bottom is 3 * 20.
    EXPECT_DOUBLE_EQ(two[1].point.y(), 60);
}

TEST(Numbering, DecimalLettersRomanByIndent) {
    const auto run = [](std::vector<std::optional<int>> indents) {
        // The counts carry over from one line to the next, so a list must be numbered in order
        // with one map, and every run starts with a fresh one.
        std::map<int, int> counts;
        QStringList out;
        int index = 1;
        for (auto indent : indents) {
            const Style style = indent ? Style({Attribute::getIndentLevel(*indent)}) : Style();
            out << indexNumberByIndent(index++, style, counts);
        }
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(run({std::nullopt, std::nullopt, std::nullopt}), QStringLiteral("1 2 3"));
    EXPECT_EQ(run({std::nullopt, 1, std::nullopt}), QStringLiteral("1 a 2"));
    // Going back to level 1 continues with b, while level 2 under it starts again at i.
    EXPECT_EQ(run({std::nullopt, 1, 2, 1, 2}), QStringLiteral("1 a i b i"));
    EXPECT_EQ(run({1, std::nullopt}), QStringLiteral("a 2"));
    // The number formats repeat every three levels: level 3 is decimal again and level 4 uses
    // letters.
    EXPECT_EQ(run({3, 4}), QStringLiteral("1 a"));
    std::vector<std::optional<int>> many(27, 1);
    EXPECT_TRUE(run(many).endsWith(QStringLiteral(" z aa")));
    EXPECT_TRUE(run({2, 2, 2, 2}).endsWith(QStringLiteral("iv")));
    std::map<int, int> counts;
    EXPECT_EQ(indexNumberByIndent(std::nullopt, Style(), counts), QString());
}

TEST(LeadingMarks, WidthsSizesAndChecklistBoxes) {
    std::string bullets = "[";
    for (int i = 0; i < 150; ++i) bullets += R"({"insert":"x"},{"insert":"\n","attributes":{"list":"bullet"}},)";
    bullets += R"({"insert":"y\n"}])";
    Laid laid(bullets.c_str(), {}, 400);
    EXPECT_DOUBLE_EQ(laid.line(0).leading()->width, 32);
    std::string ordered = bullets;
    for (std::size_t at; (at = ordered.find("bullet")) != std::string::npos;) ordered.replace(at, 6, "ordered");
    Laid numbered(ordered.c_str(), {}, 400);
    // The width follows the whole list, not the single mark: "1." gets 40 here, but "2." only 32
    // in the two-line list above.
    EXPECT_DOUBLE_EQ(numbered.line(0).leading()->width, 40);
    EXPECT_EQ(numbered.line(0).leading()->text, QStringLiteral("1."));
    // Each item takes two offsets, the letter and its newline, so item 150 starts at 2 * 149 =
    // 298.
    EXPECT_EQ(numbered.line(2 * 149).leading()->text, QStringLiteral("150."));

    Laid check(
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"b","attributes":{"color":"#ff0000","size":"large"}},{"insert":"\n","attributes":{"list":"bullet"}}])",
        {}, 400);
    EXPECT_DOUBLE_EQ(check.line(0).leading()->checkboxSize, 16);
    EXPECT_TRUE(check.line(0).leading()->value);
    ASSERT_TRUE(check.line(0).checkboxRect());
    EXPECT_DOUBLE_EQ(check.line(0).checkboxRect()->width(), 16);
    const LeadingMark& bullet = *check.line(2).leading();
    // The bullet takes colour and size from the text of its line: opaque red, and 18 for "large".
    EXPECT_EQ(bullet.style.color->rgba(), 0xFFFF0000);
    EXPECT_EQ(bullet.style.fontSize, 18.0);
}

TEST(Caret, SnapsToDevicePixels) {
    // The result is a shift, not a position. At ratio 2 device pixels are 0.5 apart, so 10.3 goes
    // to 10.5; at ratio 1 it goes to 10.
    EXPECT_NEAR(pixelPerfectShift({10.3, 4.0}, 2)->x() + 10.3, 10.5, 1e-9);
    EXPECT_NEAR(pixelPerfectShift({10.3, 4.0}, 1)->x() + 10.3, 10.0, 1e-9);
    EXPECT_FALSE(pixelPerfectShift({std::nan(""), 0}, 1).has_value());
    CursorStyle style;
    style.width = 2;
    const QRectF r = caretRect({-5, 0}, 20, QRectF(0, 2, 2, 16), {0, 0}, style);
    EXPECT_DOUBLE_EQ(r.left(), 0) << "kept right of the line's left edge";
}

TEST(Caret, BlinksWhileFocusedAndCollapsed) {
    CursorStyle style;
    style.color = Qt::blue;
    CursorCont caret(true, style);
    caret.startOrStopCursorTimerIfNeeded(true, false);
    EXPECT_FALSE(caret.isRunning()) << "a range selection shows no caret";
    caret.startOrStopCursorTimerIfNeeded(true, true);
    EXPECT_TRUE(caret.isRunning());
    EXPECT_TRUE(caret.blink());
    EXPECT_EQ(caret.color().alpha(), 255);
    // Waiting for off and then for on proves a full blink cycle with the real timer.
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return !caret.blink(); }));
    EXPECT_EQ(caret.color().alpha(), 0);
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return caret.blink(); }));
    caret.startOrStopCursorTimerIfNeeded(false, true);
    EXPECT_FALSE(caret.isRunning());
    EXPECT_FALSE(caret.blink());

    CursorCont hidden(false, style);
    hidden.startCursorTimer();
    EXPECT_FALSE(hidden.blink()) << "with show off the caret never shows";
    hidden.dispose();
    hidden.startCursorTimer();
    EXPECT_FALSE(hidden.isRunning()) << "nothing after dispose";
}
