// rich-text-demo FILE.json [--screenshot PNG] [--strip]
// Opens a Delta file in the editor view under the formatting toolbar; Ctrl+S writes it back,
// Ctrl+K opens the link menu and Ctrl+F the search bar. --strip lays the toolbar out as one
// scrolling row instead of wrapped rows. With --screenshot the window is painted once into PNG
// and the program ends.

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTimer>
#include <QDir>
#include <QVBoxLayout>

#include <cstdio>
#include <iostream>

using namespace rich_text_editor;

namespace {

void loadFonts() {
    // Committed fonts beside the sources, when present.
    const QDir dir(QStringLiteral(TESSARINE_FONT_DIR));
    // A missing folder gives an empty list, and a font that cannot be loaded is passed over, so
    // the demo still starts.
    for (const QString& name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        QFontDatabase::addApplicationFont(dir.filePath(name));
    }
}

bool save(const Document& document, const QString& path, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const std::string text = dumpJson(document.toDelta().toJson());
    // The result is not checked here because a failed write makes commit() fail as well.
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

// Exit codes: 2 for wrong arguments, 1 when the file cannot be read or the screenshot cannot be
// saved, otherwise what the event loop returns.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString screenshot;
    if (const int at = static_cast<int>(args.indexOf(QStringLiteral("--screenshot"))); at >= 0) {
        if (at + 1 >= args.size()) {
            std::cerr << "--screenshot needs a file name\n";
            return 2;
        }
        screenshot = args.at(at + 1);
        // The option and its value are removed, so that what is left can be counted: "a.json
        // --screenshot out.png --strip" becomes "a.json --strip", and then just "a.json".
        args.remove(at, 2);
    }
    const bool strip = args.removeAll(QStringLiteral("--strip")) > 0;
    if (args.size() != 1) {
        std::cerr << "usage: rich-text-demo FILE.json [--screenshot PNG] [--strip]\n";
        return 2;
    }
    const QString path = args.first();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        std::cerr << "Cannot open " << path.toStdString() << ": " << in.errorString().toStdString() << "\n";
        return 1;
    }
    std::shared_ptr<Document> document;
    try {
        const QByteArray bytes = in.readAll();
        const Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        // Takes either a bare list of operations or an object that holds them under "ops"; the
        // reference may point into json, which must outlive it.
        const Json& ops = json.is_object() && json.contains("ops") ? json["ops"] : json;
        document = Document::fromJson(ops);
    } catch (const std::exception& e) {
        std::cerr << "Cannot read " << path.toStdString() << ": " << e.what() << "\n";
        return 1;
    }
    loadFonts();
    // Declared before the window, so it is destroyed after the toolbar and the editor, which the
    // window deletes as its children.
    RichController controller(document);
    QWidget window;
    installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    RichSimpleToolbarConfig toolbarConfig;
    toolbarConfig.wrapButtons = !strip;
    auto* toolbar = new RichSimpleToolbar(controller, toolbarConfig, &window);
    RichEditorConfig config;
    config.padding = EdgeInsets::all(18);
    config.placeholder = QStringLiteral("Start writing…");
    // Captures by reference, which holds because controller and path live until the event loop has
    // ended. Keys other than save get no value back, and a failed save is reported but still
    // counts as handled.
    config.onKeyPressed = [&](const QKeyEvent& event, const Node*) -> std::optional<KeyEventResult> {
        if (event.matches(QKeySequence::Save)) {
            QString error;
            if (!save(controller.document(), path, &error)) std::cerr << "Cannot save: " << error.toStdString() << "\n";
            return KeyEventResult::Handled;
        }
        return std::nullopt;
    };
    auto* editor = new RichEditor(controller, config, &window);
    toolbar->attachShortcuts(*editor);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar);
    column->addWidget(editor, 1);
    window.setWindowTitle(QStringLiteral("rich-text-demo — %1").arg(path));
    window.resize(720, 900);
    if (!screenshot.isEmpty()) {
        window.setAttribute(Qt::WA_DontShowOnScreen, false);
        window.show();
        editor->layoutAll();
        // Runs once app.exec() has started; an exit() before that would have no effect and the
        // program would keep running.
        QTimer::singleShot(0, &window, [&] {
            const bool ok = window.grab().save(screenshot);
            app.exit(ok ? 0 : 1);
        });
        return app.exec();
    }
    window.show();
    editor->setFocus();
    return app.exec();
}
