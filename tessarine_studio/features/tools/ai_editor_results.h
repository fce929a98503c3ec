#pragma once

// The AI editor's output pane: the progress, error and empty views, and the results with their
// header, type filter, style report and one card per suggestion. It shows the screen's state
// and hands every change back to the screen, except the filter and the pane switch of narrow
// windows, which go through the same callbacks.

#include "features/tools/ai_editor_model.h"

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace tessarine_studio::tools {

class MessageView;

namespace ai_editor_views {

using tessarine_studio::ai_editor::EditorState;
using tessarine_studio::ai_editor::Suggestion;

// A filter chip: the type label and its count in a small badge.
class FilterChip final : public QAbstractButton {
    Q_OBJECT
public:
    FilterChip(const QString& label, int count, QColor colour, QWidget* parent);
    QString label() const { return label_; }
    int count() const { return count_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    int count_;
    QColor colour_;
};

class SuggestionCard final : public QFrame {
    Q_OBJECT
public:
    SuggestionCard(const Suggestion& suggestion, std::function<void()> apply, QWidget* parent);
    // Fades the card once its edit is in the text (at once when it is out of sight).
    void setApplied(bool applied, bool animate = true);
    bool isApplied() const { return applied_; }
    bool isExpanded() const;
    void toggleExplanation();
    QPushButton* applyButton() const { return apply_; }
    QLabel* tag() const { return tag_; }
    QWidget* severityDot() const { return dot_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool applied_ = false;
    QLabel* tag_;
    QWidget* dot_;
    QPushButton* apply_;
    QToolButton* chevron_;
    QLabel* explanation_;
    QGraphicsOpacityEffect* fade_;
    QVariantAnimation* fadeAnimation_;
};

class StyleReportCard final : public QFrame {
    Q_OBJECT
public:
    StyleReportCard(const TextStats& stats, QWidget* parent);
    // The tile of a metric by its label ("Passive voice"); its property "warning" tells its state.
    QWidget* tile(const QString& label) const;
};

struct OutputActions {
    std::function<void()> retry;
    std::function<void()> applyAll;
    std::function<void(std::size_t)> apply;
    std::function<void(std::optional<QString>)> filter;
    std::function<void()> editText;
};

class AiEditorOutput final : public QWidget {
    Q_OBJECT
public:
    enum class View { progress, error, empty, results };

    AiEditorOutput(OutputActions actions, QWidget* parent);
    void render(const EditorState& state, bool narrow);

    View view() const { return view_; }
    QString title() const;
    QString subtitle() const;
    QString errorText() const;
    QLabel* progressLine() const;
    QString emptyLine() const;
    QPushButton* applyAllButton() const { return applyAll_; }
    QPushButton* retryButton() const { return retry_; }
    QToolButton* editTextButton() const { return editText_; }
    QList<FilterChip*> chips() const;
    QList<SuggestionCard*> cards() const;
    StyleReportCard* styleReport() const;
    // "No suggestions for this filter." while it is shown.
    bool showsNoMatch() const;

private:
    void rebuildList(const EditorState& state);
    void rebuildChips(const EditorState& state);

    OutputActions actions_;
    View view_ = View::empty;
    QStackedLayout* stack_;
    MessageView* progress_;
    MessageView* error_;
    MessageView* empty_;
    QWidget* results_;
    QToolButton* editText_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* applyAll_;
    QPushButton* retry_;
    QScrollArea* chipScroll_;
    QWidget* chipRow_ = nullptr;
    QScrollArea* listScroll_;
    QWidget* list_ = nullptr;
    std::vector<std::size_t> shown_;  // the suggestion each card stands for
    int builtFor_ = -1;                // the results the list was built for
    std::optional<QString> builtFilter_;
};

}  // namespace ai_editor_views
}  // namespace tessarine_studio::tools
