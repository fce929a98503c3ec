// Scripted editing sessions through the controller: each script is typed, selected, formatted,
// copied, pasted, undone and redone as an author would, then the content and the caret are checked.
#include "controller/rich_controller.h"
#include "fake_clipboard.h"
#include "tree_invariants.h"

#include <QStringList>

#include <gmock/gmock.h>

using namespace rich_text_editor;

namespace {

// One row of the table: a starting document, the steps to run on it and the state they must leave.
// `expected` is Delta JSON like `start`; `base` and `extent` are the final selection's two
// offsets, equal when it is a caret.
struct Session {
    const char* name;
    const char* start;      // the document's Delta JSON
    const char* script;     // steps separated by "|"
    const char* clipboard;  // plain text another application copied, or nullptr
    const char* expected;
    int base;
    int extent;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const Session& s, std::ostream* out) { *out << s.name; }

// Runs one step as the editor view would call the controller.
void step(RichController& controller, const QString& command) {
    const qsizetype colon = command.indexOf(QLatin1Char(':'));
    const QString verb = colon < 0 ? command : command.left(colon);
    const QString arg = colon < 0 ? QString() : command.mid(colon + 1);
    // Characters go in one at a time, as from a keyboard, so rules that react to a single space or
    // newline get their chance. The selection is read again for each one: the first character
    // replaces a selected range, and the rest follow the caret that the controller left.
    auto type = [&](const QString& text) {
        for (const QChar c : text) {
            const TextSelection s = controller.selection();
            controller.replaceText(s.start(), s.end() - s.start(), QString(c), TextSelection::collapsed(s.start() + 1));
        }
    };
    if (verb == u"type") {
        type(arg);
    } else if (verb == u"enter") {
        type(QStringLiteral("\n"));
    } else if (verb == u"backspace") {
        // A selected range is deleted as a whole, with the caret at its start. A bare caret
        // deletes the character before it, and at offset 0 the step does nothing.
        const TextSelection s = controller.selection();
        if (!s.isCollapsed())
            controller.replaceText(s.start(), s.end() - s.start(), QString(), TextSelection::collapsed(s.start()));
        else if (s.start() > 0)
            controller.replaceText(s.start() - 1, 1, QString(), TextSelection::collapsed(s.start() - 1));
    } else if (verb == u"caret") {
        controller.updateSelection(TextSelection::collapsed(arg.toInt()));
    } else if (verb == u"select") {
        // "select:0,6" makes a range with base 0 and extent 6. Both numbers are required, since
        // both list entries are read without a check.
        const QStringList ends = arg.split(QLatin1Char(','));
        controller.updateSelection(TextSelection::range(ends[0].toInt(), ends[1].toInt()));
    } else if (verb == u"bold") {
        // The step is a toggle that looks at the style in force first. A clone of the attribute
        // with a null value asks for bold to be removed.
        const bool on = controller.getSelectionStyle().containsKey("bold");
        controller.formatSelection(on ? Attribute::clone(Attribute::bold(), nullptr) : Attribute::bold());
    } else if (verb == u"header") {
        controller.formatSelection(Attribute::header(arg.toInt()));
    } else if (verb == u"indent") {
        controller.indentSelection(true);
    } else if (verb == u"outdent") {
        controller.indentSelection(false);
    } else if (verb == u"copy") {
        // The flag tells copy from cut: true leaves the text in place, false also deletes it.
        controller.clipboardSelection(true);
    } else if (verb == u"cut") {
        controller.clipboardSelection(false);
    } else if (verb == u"paste") {
        controller.clipboardPaste();
    } else if (verb == u"undo") {
        controller.undo();
    } else if (verb == u"redo") {
        controller.redo();
    } else {
        // FAIL() returns from this function only. The test is marked as failed, but the loop in
        // the test body still runs the remaining steps, so later mismatches may follow from this
        // one.
        FAIL() << "unknown step " << command.toStdString();
    }
}

// The fixture holds no state: each row gets its own clipboard, controller and clock inside the
// test body.
class Sessions : public testing::TestWithParam<Session> {};

TEST_P(Sessions, EndWithTheContentAndCaret) {
    const Session& s = GetParam();
    // The fake has to be in place before the first step, because copy, cut and paste go through
    // the clipboard service.
    auto clipboard = test_support::FakeClipboard::install();
    if (s.clipboard) clipboard->plain = QString::fromUtf8(s.clipboard);
    RichController controller(Document::fromJson(Json::parse(s.start)));
    // Every step is its own undo step.
    qint64 now = 1'000'000;
    // The history reads this variable through a reference, so the clock stands still during a step
    // and jumps by 1000 after it. Without the jump, typing and a following cut could fall into one
    // undo step, and "undo" would take back more than the cut.
    controller.document().history().setClock([&now] { return now; });
    // Steps are not trimmed, so "type: x" types the space too. A "|" cannot be part of the typed
    // text.
    for (const QString& command : QString::fromUtf8(s.script).split(QLatin1Char('|'))) {
        step(controller, command);
        now += 1000;
    }
    // Both sides are compared as Deltas, so the spacing of the JSON literals does not matter.
    EXPECT_EQ(controller.document().toDelta(), Delta::fromJson(Json::parse(s.expected)));
    EXPECT_EQ(controller.selection().baseOffset, s.base);
    EXPECT_EQ(controller.selection().extentOffset, s.extent);
    // An empty string means that no broken invariant was found; otherwise the failure message
    // shows what the check returned.
    EXPECT_EQ(test_support::checkInvariants(controller.document()), "");
}

// An empty document still holds its final newline, which typed text goes in front of. In
// TypeAndCorrect the caret reaches 5 after "Hellp", backspace takes it to 4, and "o" brings it
// back to 5. In CutUndoRedo the cut of 0 to 6 removes "hello " and leaves the caret at 0; undo
// brings the text back with the caret at 6, and redo returns it to 0.
constexpr const char* kEmpty = R"([{"insert":"\n"}])";

// clang-format off
INSTANTIATE_TEST_SUITE_P(RichController, Sessions, testing::Values(
    Session{"TypeAndCorrect", kEmpty, "type:Hellp|backspace|type:o", nullptr, R"([{"insert":"Hello\n"}])", 5, 5},
    Session{"EnterInAHeading", R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])", "caret:2|enter", nullptr,
        R"([{"insert":"Ti"},{"insert":"\n","attributes":{"header":1}},{"insert":"tle"},{"insert":"\n","attributes":{"header":1}}])", 3, 3},
    Session{"EnterAtAHeadingEndStartsAPlainLine", R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])",
        "caret:5|enter|type:x", nullptr,
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"x\n"}])", 7, 7},
    Session{"EnterInAListAddsItemsAndOnTheEmptyLastOneLeaves", R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])",
        "caret:1|enter|type:b|enter|enter", nullptr,
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"\n"}])", 4, 4},
    Session{"BackspaceJoinsLines", R"([{"insert":"ab\ncd\n"}])", "caret:3|backspace", nullptr, R"([{"insert":"abcd\n"}])", 2, 2},
    Session{"BackspaceJoinsIntoAHeading", R"([{"insert":"Head"},{"insert":"\n","attributes":{"header":1}},{"insert":"body\n"}])",
        "caret:5|backspace", nullptr, R"([{"insert":"Headbody"},{"insert":"\n","attributes":{"header":1}}])", 4, 4},
    Session{"AnAddressIsLinkedWhileTyping", kEmpty, "type:see https://a.io x", nullptr,
        R"([{"insert":"see "},{"insert":"https://a.io","attributes":{"link":"https://a.io"}},{"insert":" x\n"}])", 18, 18},
    Session{"ASpaceAfterAStoredAddressLinksIt", R"([{"insert":"see https://a.io\n"}])", "caret:16|type: x", nullptr,
        R"([{"insert":"see "},{"insert":"https://a.io","attributes":{"link":"https://a.io"}},{"insert":" x\n"}])", 18, 18},
    Session{"BoldToggledAtTheCaretGoesOnTyping", kEmpty, "type:a |bold|type:bc", nullptr,
        R"([{"insert":"a "},{"insert":"bc","attributes":{"bold":true}},{"insert":"\n"}])", 4, 4},
    Session{"BoldToggledOffInsideBold", R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"}])", "caret:2|bold|type:c", nullptr,
        R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"c\n"}])", 3, 3},
    Session{"EnterAfterBoldLinkContinuesBoldNotTheLink",
        R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"cd","attributes":{"bold":true,"link":"https://a.io"}},{"insert":"\n"}])",
        "caret:4|enter|type:x", nullptr,
        R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"cd","attributes":{"bold":true,"link":"https://a.io"}},{"insert":"\n"},{"insert":"x","attributes":{"bold":true}},{"insert":"\n"}])", 6, 6},
    Session{"IndentStopsAtFive", kEmpty, "type:a|indent|indent|indent|indent|indent|indent", nullptr,
        R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":5}}])", 1, 1},
    Session{"OutdentFromOneRemovesTheIndent", kEmpty, "type:a|indent|indent|outdent|outdent|outdent", nullptr,
        R"([{"insert":"a\n"}])", 1, 1},
    Session{"IndentingARangeIndentsEveryLine", R"([{"insert":"a\nb"},{"insert":"\n","attributes":{"indent":2}}])", "select:0,3|indent", nullptr,
        R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":1}},{"insert":"b"},{"insert":"\n","attributes":{"indent":3}}])", 0, 3},
    Session{"CopyAndPasteKeepsStyles", R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"cd\n"}])", "select:0,2|copy|caret:4|paste", nullptr,
        R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"cd"},{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"}])", 6, 6},
    Session{"CutUndoRedo", kEmpty, "type:hello world|select:0,6|cut|undo|redo", nullptr, R"([{"insert":"world\n"}])", 0, 0},
    Session{"CutThenUndoBringsTheTextBack", kEmpty, "type:hello world|select:0,6|cut|undo", nullptr,
        R"([{"insert":"hello world\n"}])", 6, 6},
    Session{"PlainTextFromAnotherApplicationReplacesTheSelection", R"([{"insert":"one "},{"insert":"two","attributes":{"italic":true}},{"insert":"\n"}])",
        "select:4,7|paste", "three",
        R"([{"insert":"one "},{"insert":"three","attributes":{"italic":true}},{"insert":"\n"}])", 9, 9},
    Session{"PlainTextTakesTheStyleBeforeTheCaret", R"([{"insert":"ab","attributes":{"underline":true}},{"insert":"\n"}])",
        "caret:2|paste", "cd", R"([{"insert":"abcd","attributes":{"underline":true}},{"insert":"\n"}])", 4, 4}
), [](const testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
