#pragma once

// The comic book studio, the content of a "comicBook" tab: it loads the book and its spreads,
// then shows the title bar of tools, the status banner, the page rail, the canvas of the selected
// spread and the tool rail. The working copy lives in ComicStudioState from the first load on;
// reloads of the providers after each save leave it alone.

#include "features/comics/comic_studio_state.h"
#include "features/fixed_layout/layout_editor_close.h"

#include "core/state/provider_container.h"

#include "protocol/uuid_value.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tessarine_studio {

class ComicBookOutputs;
class ComicCanvas;
class ComicElementInspector;
class ComicIllustrations;
class ComicLetteringTools;
class ComicPageRail;
class ComicPanelsView;
class ComicReadingOrderPanel;
class CreativeGoalsPanel;
class EditorRightToolbar;

// The loaded studio: one book's working copy and the views on it.
class ComicStudioView : public QWidget {
    Q_OBJECT
public:
    ComicStudioView(ProviderContainer& container, ComicStudioState* state, QWidget* parent = nullptr);
    ~ComicStudioView() override;

    ComicStudioState& state() { return *state_; }
    ComicCanvas* canvas() const { return canvas_; }
    EditorRightToolbar* toolRail() const { return rail_; }
    ComicIllustrations* illustrations() const { return illustrations_; }
    ComicBookOutputs* outputs() const { return outputs_.get(); }
    QPushButton* saveButton() const { return save_; }
    QLabel* banner() const { return bannerText_; }
    QToolButton* tool(const QString& name) const;
    // Null while the book's progress loads.
    CreativeGoalsPanel* goalsPanel() const { return goalsPanel_; }

private:
    void render();
    QWidget* buildTitleBar();
    void updateGoals();
    void addOutputs(QHBoxLayout* row);

    ProviderContainer& container_;
    ComicStudioState* state_;
    ComicCanvas* canvas_ = nullptr;
    QWidget* emptySpread_ = nullptr;
    QStackedLayout* middle_ = nullptr;
    ComicPageRail* pageRail_ = nullptr;
    EditorRightToolbar* rail_ = nullptr;
    ComicIllustrations* illustrations_ = nullptr;
    ComicPanelsView* panels_ = nullptr;
    ComicElementInspector* inspector_ = nullptr;
    ComicReadingOrderPanel* order_ = nullptr;
    QLabel* noOrderPage_ = nullptr;
    QWidget* goals_ = nullptr;
    CreativeGoalsPanel* goalsPanel_ = nullptr;
    QWidget* bannerBox_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QPushButton* bannerAction_ = nullptr;
    QPushButton* save_ = nullptr;
    // What the draw and guides buttons' icons show (and in which colour).
    std::optional<std::pair<bool, QRgb>> drawIcon_;
    std::optional<std::pair<bool, QRgb>> guidesIcon_;
    ProviderSubscription progress_;
    ProviderSubscription assets_;
    std::unique_ptr<ComicBookOutputs> outputs_;
};

// The tab content: loading, the load's failure, or the loaded studio.
class ComicBookStudio : public QWidget, public LayoutEditorClosing {
    Q_OBJECT
public:
    ComicBookStudio(ProviderContainer& container, tessarine_client::UuidValue documentId, QWidget* parent = nullptr);
    ~ComicBookStudio() override;

    ComicStudioView* view() const { return view_; }
    QString message() const;

    bool hasUnsavedChanges() const override;
    QCoro::Task<void> flushForClose() override;
    void keepUnsaved() override;

private:
    void show();
    void setMessage(const QString& text);

    ProviderContainer& container_;
    tessarine_client::UuidValue documentId_;
    QLabel* message_;
    ComicStudioView* view_ = nullptr;
    ComicStudioState* state_ = nullptr;
    ProviderSubscription document_;
    ProviderSubscription spreads_;
};

// The tab of a comic book, with its close path.
TabContent makeComicBookTabContent(ProviderContainer& container, tessarine_client::UuidValue documentId);

}  // namespace tessarine_studio
