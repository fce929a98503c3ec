#pragma once

// The two screens of story assist: the source dialog that takes the pasted script, and the
// review over the whole window where the author accepts pages, re-runs on an edited source or
// looks up where an element came from.

#include "features/story_assist/layout_proposal.h"
#include "features/story_assist/story_assist_provider.h"
#include "features/story_assist/story_source_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

using StoryAssistAcceptAction = std::function<QCoro::Task<void>(std::vector<ProposalPage>)>;
using StoryAssistRerunAction = std::function<QCoro::Task<StoryAssistRerunResult>(QString)>;

// "Paste a comic script" or "Paste a manuscript": the text exactly as typed for "Generate layout"
// (empty when nothing was typed), none for "Cancel" or a dismissed dialog.
QCoro::Task<std::optional<QString>> showStoryAssistSourceDialog(QWidget* context, bool isComic);

class StoryAssistDialog : public QWidget {
    Q_OBJECT
public:
    StoryAssistDialog(StorySourceModel source, LayoutProposal proposal, StoryAssistAcceptAction onAccept,
                      StoryAssistRerunAction onRerun, QWidget* parent = nullptr);

    const StorySourceModel& source() const { return source_; }
    const LayoutProposal& proposal() const { return proposal_; }
    const std::set<std::int64_t>& selection() const { return selection_; }
    bool isRegenerating() const { return regenerating_; }
    // Page tiles are made as the list scrolls to them; how many exist now (tests).
    int builtPageTiles() const { return static_cast<int>(tiles_.size()); }
    // The artwork and image placeholders of every page, in its panels or on it.
    static int artPlaceholderCount(const LayoutProposal& proposal);

    void toggle(std::int64_t pageNumber, bool selected);
    void acceptAll();
    void acceptSelected();
    void rejectAll();
    // Ends the review: with the accepted pages, or none.
    void finish(std::optional<std::vector<ProposalPage>> accepted);
    const std::optional<std::vector<ProposalPage>>& accepted() const { return accepted_; }

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Covers the window it was shown over, also after the window is resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tile {
        QCheckBox* check = nullptr;
    };

    static QCoro::Task<void> commit(QPointer<StoryAssistDialog> self, std::vector<ProposalPage> pages);
    static QCoro::Task<void> rerun(QPointer<StoryAssistDialog> self);
    void showProposal();
    void buildTilesInView();
    void buildMoreTiles();
    QWidget* pageTile(const ProposalPage& page);
    QWidget* elementRow(const ProposalElement& element);
    void refreshSelection();
    void notice(const QString& text);

    StorySourceModel source_;
    LayoutProposal proposal_;
    StoryAssistAcceptAction onAccept_;
    StoryAssistRerunAction onRerun_;
    std::set<std::int64_t> selection_;
    bool regenerating_ = false;
    bool committing_ = false;
    bool finished_ = false;
    std::optional<std::vector<ProposalPage>> accepted_;

    QToolButton* rerun_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QLabel* artCount_ = nullptr;
    QLabel* warnings_ = nullptr;
    QLabel* error_ = nullptr;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* tileColumn_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* rejectAll_ = nullptr;
    QPushButton* acceptSelected_ = nullptr;
    QPushButton* acceptAll_ = nullptr;
    std::size_t nextTile_ = 0;
    QHash<std::int64_t, Tile> tiles_;
};

// Shows the review over the context's window; completes with the accepted pages after onAccept
// has taken them, or none when the review was closed otherwise.
QCoro::Task<std::optional<std::vector<ProposalPage>>> showStoryAssistDialog(QWidget* context,
                                                                            StoryAssistAcceptAction onAccept,
                                                                            StoryAssistRerunAction onRerun,
                                                                            LayoutProposal proposal,
                                                                            StorySourceModel source);

}  // namespace tessarine_studio
