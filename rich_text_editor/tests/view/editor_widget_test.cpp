#include "controller/rich_controller.h"
#include "editor/rich_editor.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace rich_text_editor;
using tessarine_testing::waitUntil;

namespace {

std::shared_ptr<Document> docOf(const std::string& json) { return Document::fromJson(Json::parse(json)); }

std::string manyLines(int count) {
    std::string json = R"([{"insert":")";
    for (int i = 0; i < count; ++i) json += "Line number " + std::to_string(i) + " of the test\\n";
    return json + R"("}])";
}

QString textOfLineAt(RichEditor& editor, int offset) {
    RenderEditableTextLine* line = editor.renderEditor().lineHolding(offset);
    line->layout(line->size.width(), -1e9, 1e9);
    return line->body()->text();
}

QString fixture(const char* name) { return QStringLiteral(TESSARINE_TEST_DATA "/view/") + QLatin1String(name); }

}  // namespace

TEST(RichEditor, TypingInOneLineRelaysOutOnlyThatLine) {
    RichController controller(docOf(manyLines(1000)));
    RichEditor editor(controller);
    editor.resize(600, 400);
    editor.show();
    editor.layoutAll();
    ASSERT_TRUE(editor.renderEditor().isLaidOut());
    const int line500 = editor.renderEditor().lineHolding(0)->syncedLength * 0;  // lines differ in length
    (void)line500;
    int offset = 0;
    for (int i = 0; i < 500; ++i) offset += static_cast<int>(("Line number " + std::to_string(i) + " of the test\n").size());
    const quint64 before = TextLineBody::layoutCount();
    controller.replaceText(offset + 4, 0, QStringLiteral("x"), TextSelection::collapsed(offset + 5));
    editor.layoutAll();
    EXPECT_EQ(TextLineBody::layoutCount() - before, 1u);
    EXPECT_TRUE(textOfLineAt(editor, offset).startsWith(QStringLiteral("Linex number 500")));
}

TEST(RichEditor, DeletedAndReinsertedLineShowsItsNewText) {
    RichController controller(docOf(R"([{"insert":"aaa\nbbb\nccc\n"}])"));
    RichEditor editor(controller);
    editor.resize(400, 300);
    editor.show();
    editor.layoutAll();
    ASSERT_EQ(textOfLineAt(editor, 4), QStringLiteral("bbb"));
    controller.replaceText(4, 4, QString(), std::nullopt);
    controller.replaceText(4, 0, QStringLiteral("xyz\n"), std::nullopt);
    editor.layoutAll();
    EXPECT_EQ(textOfLineAt(editor, 4), QStringLiteral("xyz"));
    EXPECT_EQ(textOfLineAt(editor, 8), QStringLiteral("ccc"));
    // A change of equal length in place: never the old layout.
    controller.replaceText(0, 3, QStringLiteral("zzz"), std::nullopt);
    EXPECT_EQ(textOfLineAt(editor, 0), QStringLiteral("zzz"));
}

TEST(RichEditor, PlaceholderDocuments) {
    struct Case {
        std::string json;
        QString shown;
        const char* lineKey;
    } cases[] = {
        {R"([{"insert":"\n","attributes":{"header":2}}])", QStringLiteral("Say \"hi\" \\ here"), "header"},
        {R"([{"insert":"\n","attributes":{"code-block":true}}])", QStringLiteral("// Say \"hi\" \\ here"), "code-block"},
        {R"([{"insert":"\n"}])", QStringLiteral("Say \"hi\" \\ here"), nullptr},
    };
    for (const auto& c : cases) {
        RichController controller(docOf(c.json));
        RichEditorConfig config;
        config.placeholder = QStringLiteral("Say \"hi\" \\ here");
        RichEditor editor(controller, config);
        editor.resize(400, 200);
        editor.layoutAll();
        ASSERT_TRUE(editor.isPlaceholderShown());
        RenderEditableTextLine* line = editor.renderEditor().lineHolding(0);
        EXPECT_EQ(line->body()->text(), c.shown) << c.json;
        if (c.lineKey) EXPECT_TRUE(line->line()->style().containsKey(c.lineKey)) << c.json;
        EXPECT_TRUE(line->line()->firstLeaf()->style().containsKey("placeholder"));
        EXPECT_EQ(controller.document().toPlainText(), QStringLiteral("\n")) << "the controller's document is untouched";
    }
    RichController plain(docOf(R"([{"insert":"\n"}])"));
    RichEditor editor(plain);
    editor.layoutAll();
    EXPECT_FALSE(editor.isPlaceholderShown());
    EXPECT_EQ(editor.renderEditor().children().size(), 1u);
}

TEST(RichEditor, CheckboxTapAndSaveThroughTheKeyHook) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    RichController controller(docOf(R"([{"insert":"Buy milk"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"x\n"}])"));
    RichEditorConfig config;
    config.onKeyPressed = [&](const QKeyEvent& event, const Node*) -> std::optional<KeyEventResult> {
        if (!event.matches(QKeySequence::Save)) return std::nullopt;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return KeyEventResult::Ignored;
        file.write(QByteArray::fromStdString(dumpJson(controller.document().toDelta().toJson())));
        return file.commit() ? KeyEventResult::Handled : KeyEventResult::Ignored;
    };
    RichEditor editor(controller, config);
    editor.resize(400, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.layoutAll();
    controller.updateSelection(TextSelection::collapsed(9));
    RenderEditableTextLine* line = editor.renderEditor().lineHolding(0);
    QPointF origin;
    editor.renderEditor().lineHolding(0, &origin);
    const QRectF box = line->checkboxRect()->translated(origin);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, box.center().toPoint());
    ASSERT_TRUE(waitUntil([&] { return controller.document().root().first()->style().attribute("list") &&
                                       controller.document().root().first()->style().attribute("list")->value() == "checked"; }));
    EXPECT_TRUE(waitUntil([&] { return !controller.ignoreFocusOnChange; }));
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(9)) << "the tap keeps the selection";
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("\"checked\""));
}

TEST(RichEditor, PressOutsideClearsFocusAndTheFilterGoesWithTheView) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    RichController controller(docOf(R"([{"insert":"hello\n"}])"));
    auto* editor = new RichEditor(controller, {}, &window);
    layout->addWidget(editor);
    layout->addWidget(other);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without a window manager nothing activates the window on its own.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    editor->setFocus();
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !editor->hasFocus(); }));
    QTest::mouseRelease(other, Qt::LeftButton);
    delete editor;
    // No listener of the gone view is left on the controller or the application.
    controller.updateSelection(TextSelection::collapsed(1));
    QTest::mouseClick(other, Qt::LeftButton);
    SUCCEED();
}

TEST(RichEditor, HostileDocumentsNeitherCrashNorFreeze) {
    const std::string bigWord = R"([{"insert":")" + std::string(1 << 20, 'w') + R"(\n"}])";
    std::string words;
    while (words.size() < (1u << 20)) words += "lorem ipsum dolor ";
    const std::string bigLine = R"([{"insert":")" + words + R"(\n"}])";
    std::string list = "[";
    for (int i = 0; i < 5000; ++i) list += R"({"insert":"item"},{"insert":"\n","attributes":{"list":"ordered"}},)";
    list += R"({"insert":"end\n"}])";
    const std::string mixed = R"([{"insert":"abc مرحبا def שלום 123"},{"insert":"\n","attributes":{"direction":"rtl"}},{"insert":"x"},{"insert":"\n","attributes":{"header":0}}])";
    for (const std::string* json : std::initializer_list<const std::string*>{&bigWord, &bigLine, &list, &mixed}) {
        RichController controller(docOf(*json));
        RichEditor editor(controller);
        editor.resize(500, 400);
        editor.layoutAll();
        EXPECT_TRUE(editor.renderEditor().isLaidOut());
        EXPECT_GT(editor.renderEditor().size.height(), 0);
        const QImage image = editor.grab().toImage();
        EXPECT_FALSE(image.isNull());
    }
}

TEST(RichEditorConfig, CopyWithReplacesOnlyWhatItNames) {
    RichEditorConfig config;
    config.placeholder = QStringLiteral("Write");
    config.padding = EdgeInsets::all(4);
    const RichEditorConfig copy = config.copyWith([](RichEditorConfig& c) { c.scrollable = false; });
    EXPECT_FALSE(copy.scrollable);
    EXPECT_EQ(copy.placeholder, QStringLiteral("Write"));
    EXPECT_EQ(copy.padding, EdgeInsets::all(4));
    RichController controller(docOf(R"([{"insert":"a\n"}])"));
    RichEditor editor(controller, copy);
    EXPECT_EQ(controller.editorConfig(), &editor.config()) << "the view attaches its configuration";
}

TEST(RichEditor, SpanBuilderPiecesMustJoinToTheRun) {
    RichController controller(docOf(R"([{"insert":"one two\n"}])"));
    RichEditorConfig config;
    config.textSpanBuilder = [](const TextSpanRequest& r) {
        std::vector<TextSpan> spans;
        for (const QString& word : r.text.split(QLatin1Char(' '))) {
            if (!spans.empty()) spans.push_back({QStringLiteral(" "), *r.style, false});
            TextSpan span{word, *r.style, false};
            span.style.decoration = DecorationUnderline;
            spans.push_back(span);
        }
        return spans;
    };
    RichEditor editor(controller, config);
    editor.resize(400, 100);
    editor.layoutAll();
    EXPECT_EQ(editor.renderEditor().lineHolding(0)->body()->runs().size(), 3u);
}

// Opens the fixtures in the demo under a real X server and keeps the screenshots in the build
// tree for people to look at.
TEST(RichTextDemo, ScreenshotsAndErrors) {
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    for (const char* name : {"showcase", "checklist", "placeholder_header", "empty"}) {
        const QString png = QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
        QFile::remove(png);
        QProcess demo;
        demo.start(QStringLiteral(TESSARINE_DEMO_BINARY), {fixture(name).append(QStringLiteral(".json")), QStringLiteral("--screenshot"), png});
        ASSERT_TRUE(demo.waitForFinished(60000)) << name;
        EXPECT_EQ(demo.exitCode(), 0) << name << demo.readAllStandardError().toStdString();
        EXPECT_FALSE(QImage(png).isNull()) << name;
    }
    QProcess bad;
    bad.start(QStringLiteral(TESSARINE_DEMO_BINARY), {fixture("malformed.json")});
    ASSERT_TRUE(bad.waitForFinished(60000));
    EXPECT_NE(bad.exitCode(), 0);
    EXPECT_TRUE(bad.readAllStandardError().contains("Cannot read"));
}
