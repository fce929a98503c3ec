#pragma once

// Finding text in the document from the toolbar.

#include "controller/rich_controller.h"

#include <QDialog>
#include <QTimer>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace rich_text_editor {

class RichToolbarIconButton;

// The search bar at the bottom of the window: finds a text in the document and walks through
// the matches by selecting each in turn. Never edits the document.
class RichToolbarSearchDialog : public QDialog {
    Q_OBJECT
public:
    RichToolbarSearchDialog(RichController& controller, QWidget* parent);
    ~RichToolbarSearchDialog() override;

    QLineEdit* searchField() const { return field_; }
    // "", "0/0" or "2/7".
    QString counterText() const;
    const std::vector<int>& matchOffsets() const { return matchOffsets_; }
    int currentIndex() const { return currentIndex_; }
    bool isCaseSensitive() const { return isCaseSensitive_; }
    bool isWholeWord() const { return isWholeWord_; }
    void setCaseSensitive(bool on);
    void setWholeWord(bool on);
    bool settingsShown() const { return settingsShown_; }
    void setSettingsShown(bool shown);
    void moveToNext();
    void moveToPrevious();
    // How many searches have run (a burst of keystrokes makes one).
    int searchCount() const { return searchCount_; }

    static constexpr int kDebounceMs = 300;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void textChanged(const QString& text);
    void findText();
    void moveToPosition();
    void collapseSelection();
    void updateView();
    void placeAtBottom();

    RichController& controller_;
    QString text_;
    std::vector<int> matchOffsets_;
    int currentIndex_ = 0;
    bool isCaseSensitive_ = false;
    bool isWholeWord_ = false;
    bool settingsShown_ = false;
    int searchCount_ = 0;
    QTimer debounce_;

    QWidget* settingsRow_ = nullptr;
    QCheckBox* caseBox_ = nullptr;
    QCheckBox* wholeWordBox_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* counter_ = nullptr;
    RichToolbarIconButton* settingsButton_ = nullptr;
    RichToolbarIconButton* previous_ = nullptr;
    RichToolbarIconButton* next_ = nullptr;
};

}  // namespace rich_text_editor
