#pragma once

// The plotting editor: the workspace tab of one plot. A header (name, description, create
// buttons, the plot menu), a toolbar (structure template, view switcher), a statistics strip and
// the plot in one of four views kept alive in a stack — corkboard, outline, beat grid, canvas —
// or an empty state; beside it the inspector of the selected scene. Every change is written at
// once through the plot facades and the screen redraws from the stored plot.

#include "features/plot/plot_dialogs.h"
#include "features/plot/plot_view_common.h"

#include "core/state/provider_container.h"
#include "core/registry/tab_content.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QBoxLayout;
class QHBoxLayout;

namespace tessarine_studio {

class PlotBeatGrid;
class PlotCanvas;
class PlotCorkboard;
class PlotEditorState;
class PlotNameLabel;
class PlotOutline;
class PlotSceneDetails;
class PlotViewSwitcher;
class PreferenceStore;

enum class PlottingView { corkboard, outline, grid, canvas };
QString plottingViewName(PlottingView view);
std::optional<PlottingView> plottingViewFromName(const QString& name);
QString structureTemplateDescription(StructureTemplate value);

class PlottingEditor : public QWidget {
    Q_OBJECT
public:
    PlottingEditor(ProviderContainer& container, tessarine_client::UuidValue projectId, tessarine_client::Plot plot,
                   std::function<void()> onDeleted, QString tabId, QWidget* parent = nullptr,
                   PlotEditorDialogs dialogs = PlotEditorDialogs::standard());
    ~PlottingEditor() override;

    // A newer copy of the plot from the workspace: a changed template is read again; another
    // plot also clears the selection.
    void setPlot(const tessarine_client::Plot& plot);

    PlottingView currentView() const { return view_; }
    // The switcher's tap: shows the view and stores it as the last view.
    void chooseView(PlottingView view);
    StructureTemplate structureTemplate() const;
    QCoro::Task<void> updateTemplate(StructureTemplate value);
    QCoro::Task<void> deletePlot();
    QCoro::Task<void> renamePlot();
    void selectScene(const QString& sceneId);
    QString selectedSceneId() const;
    // Writes what the canvas still holds (the tab closes).
    void flushPendingSaves();

    PlotEditorState& state() { return *state_; }
    QWidget* emptyState() const { return emptyState_; }
    QWidget* contentArea() const;
    PlotCorkboard* corkboard() const { return corkboard_; }
    PlotOutline* outline() const { return outline_; }
    PlotBeatGrid* beatGrid() const { return beatGrid_; }
    PlotCanvas* canvas() const { return canvas_; }
    PlotSceneDetails* inspector() const { return inspector_; }
    QToolButton* viewButton(PlottingView view) const;
    QToolButton* templateButton() const { return templateButton_; }
    QToolButton* plotMenuButton() const { return plotMenu_; }
    QPushButton* headerButton(const QString& text) const;
    QString titleText() const;
    // The name as the header shows it now: all of it, or elided where the header has no room.
    QString shownTitleText() const;
    QStringList statisticsTexts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeHeaderButtons();
    void buildViews();
    void refreshStatistics(const plot_views::PlotLists& lists);
    void refreshToolbar();
    void loadView();
    void showView(PlottingView view);
    void run(QCoro::Task<void>&& task);
    PlotViewCommands commands();
    PlotViewData viewData(const plot_views::PlotLists& lists) const;
    QCoro::Task<void> saveThumbnail();
    PreferenceStore* preferences() const;

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    std::function<void()> onDeleted_;
    QString tabId_;
    std::unique_ptr<PlotEditorState> state_;
    PlotEditorDialogs dialogs_;
    PlottingView view_ = PlottingView::corkboard;
    std::optional<StructureTemplate> menuTemplate_;
    ProviderSubscription subscription_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    PlotNameLabel* name_ = nullptr;
    QWidget* header_ = nullptr;
    QBoxLayout* headerLine_ = nullptr;
    QHBoxLayout* headerButtons_ = nullptr;
    QLabel* description_ = nullptr;
    QPushButton* newScene_ = nullptr;
    QPushButton* copyToBook_ = nullptr;
    QToolButton* plotMenu_ = nullptr;
    QToolButton* templateButton_ = nullptr;
    PlotViewSwitcher* switcher_ = nullptr;
    QHBoxLayout* stats_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QStackedWidget* views_ = nullptr;
    PlotCorkboard* corkboard_ = nullptr;
    PlotOutline* outline_ = nullptr;
    PlotBeatGrid* beatGrid_ = nullptr;
    PlotCanvas* canvas_ = nullptr;
    PlotSceneDetails* inspector_ = nullptr;
};

// The tab of kind "plot": a loading text until the project and the plot are known, then the
// editor (rebuilt for another plot, handed each newer copy otherwise).
TabContent makePlotTabContent(ProviderContainer& container, const TabContentRequest& request);

}  // namespace tessarine_studio
