/*
 * Builds a document from delta JSON, a controller over it and an editor over the controller, then
 * shows, focuses and lays out the editor before the test body runs. A test sends keys, calls
 * settle so that queued work is done, and compares the delta and selection with what it expects.
 * The printers let a failed comparison show readable values.
 */
#pragma once

// An editor over a small document in a shown window, for scripted keys, clicks and input-method
// events.

#include "controller/rich_controller.h"
#include "delta/json.h"
#include "editor/rich_editor.h"
#include "test_wait.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>

namespace rich_text_editor {
// GoogleTest finds these by argument-dependent lookup, so they must stay in the namespace of the
// types they print.
inline void PrintTo(const Delta& delta, std::ostream* os) { *os << delta.toJson().dump(); }
inline void PrintTo(const TextSelection& s, std::ostream* os) {
    *os << s.baseOffset << ".." << s.extentOffset << (s.affinity == TextAffinity::Upstream ? " upstream" : "");
}
}  // namespace rich_text_editor

namespace rich_text_editor::testing {

inline std::shared_ptr<Document> docOf(const std::string& json) { return Document::fromJson(Json::parse(json)); }
inline Delta deltaOf(const std::string& json) { return Delta::fromJson(Json::parse(json)); }

struct EditorFixture {
    // Members are destroyed in reverse order, so the controller must come first: the editor refers
    // to it until its own end.
    std::unique_ptr<RichController> controller;
    std::unique_ptr<RichEditor> editor;

    explicit EditorFixture(const std::string& json, TextSelection selection = TextSelection::collapsed(0),
                           bool readOnly = false, QSize size = QSize(400, 300)) {
        controller = std::make_unique<RichController>(docOf(json), readOnly);
        // Every edit its own undo step, whatever the machine's speed.
        qint64 tick = 0;
        // The lambda keeps its own copy of tick and returns 1000, 2000 and so on, so no two edits
        // share a time.
        controller->document().history().setClock([tick]() mutable { return tick += 1000; });
        editor = std::make_unique<RichEditor>(*controller);
        editor->resize(size);
        editor->show();
        editor->activateWindow();
        editor->setFocus();
        tessarine_testing::waitUntil([&] { return editor->windowHandle() && editor->windowHandle()->isExposed(); });
        editor->layoutAll();
        controller->updateSelection(selection);
        tessarine_testing::drainEvents(2);
    }

    Delta delta() const { return controller->document().toDelta(); }
    const TextSelection& selection() const { return controller->selection(); }
    // Takes an int so that test tables can hold keys as plain numbers.
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(editor.get(), static_cast<Qt::Key>(key), mods);
    }
    void type(const QString& text) { QTest::keyClicks(editor.get(), text); }
    // Lets queued relayouts run, as the event loop would between keys.
    void settle() { tessarine_testing::drainEvents(2); }
};

}  // namespace rich_text_editor::testing
