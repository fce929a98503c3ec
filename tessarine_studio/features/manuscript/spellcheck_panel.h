#pragma once

// The spelling panel: the focused scene's misspelt words with suggestions, "Ignore" and
// "Learn", under a switch for the editor's underlines.

#include "features/manuscript/spell_check_service.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace tessarine_studio {

class DocumentEditorState;
class RichSpellChecker;

struct SpellPanelServices {
    std::function<QCoro::Task<QStringList>(QString)> suggestions;
    std::function<QCoro::Task<void>(QString)> learnWord;
    std::function<QCoro::Task<void>(QString)> ignoreWord;
    std::function<bool()> underlinesEnabled;
    std::function<void(bool)> setUnderlinesEnabled;
    // Defaults to the shared spell-check service for the first three.
    static SpellPanelServices shared();
};

class SpellcheckPanel : public QWidget {
    Q_OBJECT
public:
    SpellcheckPanel(SpellPanelServices services, QWidget* parent = nullptr);
    // Follows the editor's active checker (none detaches).
    void attach(DocumentEditorState* editor);
    RichSpellChecker* checker() const { return checker_; }
    // Cards shown, in order (tests, screenshots).
    int cardCount() const;
    void refreshUnderlineToggle();

private:
    void followChecker();
    void scheduleRebuild();
    void rebuild();
    QWidget* makeCard(const SpellRange& range, const QString& word);
    QCoro::Task<void> loadSuggestions(QPointer<QWidget> row, QString word, SpellRange range);

    SpellPanelServices services_;
    QPointer<DocumentEditorState> editor_;
    QPointer<RichSpellChecker> checker_;
    QMetaObject::Connection editorConnection_;
    QMetaObject::Connection checkerConnection_;
    QCheckBox* toggle_;
    QVBoxLayout* body_;
    QWidget* bodyHost_;
    bool rebuildScheduled_ = false;
};

}  // namespace tessarine_studio
