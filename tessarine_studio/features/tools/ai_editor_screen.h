#pragma once

// The AI editor: the author pastes an excerpt, picks focus areas and an optional genre, and asks
// for an analysis on the platform chosen for "ai_editor" — the server, or a local model server
// that only this machine reaches. Suggestions are applied to the excerpt in place, each as one
// undo step; the quick style check computes statistics on the device instead. Nothing is kept
// when the author goes back.

#include "features/tools/ai_editor_model.h"
#include "features/tools/tool_screen.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tessarine_studio {

class ProviderContainer;

namespace tools {

class BusyButton;

namespace ai_editor_views {
class AiEditorOutput;
}

class AiEditorScreen final : public ToolScreen {
    Q_OBJECT
public:
    AiEditorScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

    // Runs an analysis of the excerpt as it stands; one at a time.
    void analyze();
    void quickStyleCheck();
    // What an analysis came back with, in place of the previous results.
    void showResults(ai_editor::Analysis analysis);
    void applySuggestion(std::size_t index);
    void applyAll();
    void setTypeFilter(std::optional<QString> type);
    void toggleFocusArea(const QString& area);
    void setShowInput(bool showInput);

    const ai_editor::EditorState& state() const { return state_; }
    QPlainTextEdit* excerpt() const { return excerpt_; }
    QLineEdit* genreField() const { return genre_; }
    QPushButton* analyzeButton() const;
    QPushButton* quickCheckButton() const { return quickCheck_; }
    QPushButton* focusChip(const QString& area) const;
    QToolButton* backButton() const { return back_; }
    QPushButton* viewResultsButton() const { return viewResults_; }
    QLabel* wordCountLabel() const { return words_; }
    ai_editor_views::AiEditorOutput* output() const { return output_; }
    QWidget* inputPane() const { return input_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> runAnalysis(QString text, QStringList focusAreas, QString genre);
    // Makes the edits in the excerpt as one undo step.
    void replaceInExcerpt(const std::vector<ai_editor::TextEdit>& edits);
    // The suggestions applied since `before` was taken belong to the undo step just made.
    void rememberStep(const std::vector<bool>& before);
    // A suggestion whose step has been undone is unapplied again.
    void followUndoSteps();
    void render();
    // The header and buttons, which follow every keystroke.
    void renderInput();
    bool narrow() const;

    ProviderContainer& container_;
    ai_editor::EditorState state_;
    // Each applied suggestion of these results with the undo depth of the excerpt just after it.
    std::vector<std::pair<std::size_t, int>> appliedSteps_;
    int stepsFor_ = -1;
    QWidget* input_;
    QWidget* divider_;
    ai_editor_views::AiEditorOutput* output_;
    QToolButton* back_;
    QPushButton* viewResults_;
    QLabel* words_;
    QPlainTextEdit* excerpt_;
    QLineEdit* genre_;
    QList<QPushButton*> chips_;
    QPushButton* quickCheck_;
    BusyButton* analyze_;
};

}  // namespace tools
}  // namespace tessarine_studio
