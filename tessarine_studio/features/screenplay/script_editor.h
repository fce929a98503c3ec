#pragma once

// The page on which the author writes one script, element by element: the toolbar, the page,
// the keyboard map and the find and check dialogs. It changes nothing itself: every change goes
// through the host's controller, after which the editor shows the controller's document again
// and tells the host.

#include "screenplay/script_editor_controller.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolButton;

namespace tessarine_studio {

class ScriptPageView;

class ScriptEditor : public QWidget {
public:
    static constexpr int kNarrowToolbar = 520;
    static constexpr int kToolbarHeight = 48;
    static inline const QColor kFindingsColor = QColor::fromRgba(0xFFB88A3B);

    // The controller belongs to the host and outlives the editor.
    explicit ScriptEditor(tessarine_export::ScriptEditorController& controller, QWidget* parent = nullptr);
    ~ScriptEditor() override;

    std::function<void()> onChanged;  // after every change
    std::function<void()> onSave;     // Ctrl+S

    // The host's inputs: the type label and menu over the focused element, and the names that
    // character cues and scene headings offer as chips.
    void setShowElementLabels(bool show);
    void setCharacterNames(QStringList names);
    void setLocationNames(QStringList names);

    // Shows the controller's document and focus again.
    void refresh();
    void focusElement(const QString& id);

    // The keyboard map; true when the key was used.
    bool handleKey(QKeyEvent* event);

    void insertElement(tessarine_export::ScriptElementType type);
    void duplicateFocusedElement();
    void moveFocusedElement(int delta);
    QCoro::Task<void> deleteFocusedElement();
    void undo();
    void redo();
    QCoro::Task<void> findInScript();
    QCoro::Task<void> checkScript();

    ScriptPageView* page() const { return page_; }
    QWidget* toolbar() const { return toolbar_; }
    QLabel* pageCountLabel() const { return pageCount_; }
    QColor checkIconColor() const { return checkColor_; }
    QMenu* commandMenu() const { return commandMenu_; }
    QMenu* addMenu() const { return addMenu_; }
    bool toolbarIsNarrow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void notify();
    void updateToolbar();
    void updatePageCountAndCheck();
    void updateCommandStates();
    void applyToolbarWidth();
    void onTyped(const QString& id, const QString& text);

    tessarine_export::ScriptEditorController& controller_;
    ScriptPageView* page_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QToolButton* findButton_ = nullptr;
    QToolButton* checkButton_ = nullptr;
    QToolButton* undoButton_ = nullptr;
    QToolButton* redoButton_ = nullptr;
    QToolButton* commandsButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QToolButton* duplicateButton_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QToolButton* downButton_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QWidget* pageIcon_ = nullptr;
    QMenu* commandMenu_ = nullptr;
    QMenu* addMenu_ = nullptr;
    std::vector<QAction*> commandActions_;  // in the menu's order
    QStringList characterNames_;
    QStringList locationNames_;
    QColor checkColor_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
