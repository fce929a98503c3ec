/*
 * Shows one plot for editing: header, template menu, statistics, four interchangeable views and a
 * scene inspector, together with the workspace tab that hosts them. PlotEditorState holds the
 * plot, the selection and the template; user actions go through run(), which awaits the state's
 * command and then calls rebuild(). rebuild() pushes the current state into the widgets, so a
 * change to the state becomes visible through it. Fresh copies arrive both from the editor's own
 * listener and from the tab, which also records whether a copy followed this client's writes.
 * Asynchronous steps check a weak token or a QPointer before touching the editor again.
 */
#include "features/plot/plot_screen.h"

#include "features/plot/plot_actions.h"
#include "features/plot/plot_beat_grid.h"
#include "features/plot/plot_canvas.h"
#include "features/plot/plot_corkboard.h"
#include "features/plot/plot_editor_state.h"
#include "features/plot/plot_inspector.h"
#include "features/plot/plot_menu.h"
#include "features/plot/plot_name_dialogs.h"
#include "features/plot/plot_outline.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_texts.h"
#include "features/plot/plot_view_switcher.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/live_reload_own_copies.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "core/registry/workspace_commands.h"
#include "core/services/thumbnail_service.h"
#include "core/state/guarded.h"
#include "ui/components/record_tab_content.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/definitions/project_record.h"
#include "protocol/json.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tessarine_studio {

using namespace plot_views;
using tessarine_client::Plot;
using tessarine_client::PlotChapter;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;

namespace {

// One key without a plot id, so the view chosen in one plot is the one the next opened plot starts
// with. The stored value is a name from plottingViewName.
constexpr const char* kLastViewKey = "plotting_last_view";

QString rgba(QColor c, double opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// One entry of the template menu: a tick for the current one, the label over its description.
class TemplateEntry final : public QAbstractButton {
public:
    TemplateEntry(const QString& label, const QString& description, bool current, QColor accent, QWidget* parent)
        : QAbstractButton(parent), description_(description), current_(current), accent_(accent) {
        setText(label);
        setFixedWidth(300);
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
    }
    // Measures the description in the same font and width that paintEvent uses: 300 - 44 = 256
    // pixels, drawn from x 34 with 10 left at the right. The 40 added covers the 30 above the
    // description and a little below it. Change these numbers together with the painting, or long
    // descriptions are cut.
    QSize sizeHint() const override {
        const QRect body = QFontMetrics(plot_paint::font(11))
                               .boundingRect(QRect(0, 0, 300 - 44, 1000), Qt::TextWordWrap, description_);
        return {300, body.height() + 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        runGuarded(QStringLiteral("TemplateEntry"), [&] {
            QPainter p(this);
            if (underMouse()) p.fillRect(rect(), QColor(0, 0, 0, 12));
            // The tick has its own column from 10 to 26, and the label starts at 34 with or
            // without it, so labels of ticked and plain entries line up.
            if (current_) {
                p.setPen(QPen(accent_, 2));
                p.setFont(plot_paint::font(14, QFont::Bold));
                p.drawText(QRect(10, 8, 16, 18), Qt::AlignCenter, QStringLiteral("\u2713"));
            }
            p.setPen(TessarineColors::ink);
            p.setFont(plot_paint::font(13, current_ ? QFont::Bold : QFont::Normal));
            p.drawText(QRect(34, 8, width() - 44, 18), Qt::AlignVCenter | Qt::AlignLeft, text());
            p.setPen(TessarineColors::softInk);
            p.setFont(plot_paint::font(11));
            p.drawText(QRect(34, 30, width() - 44, height() - 34), Qt::TextWordWrap, description_);
        });
    }
    // The hover fill depends on underMouse(), so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString description_;
    bool current_;
    QColor accent_;
};

QPushButton* headerButtonOf(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: white; border: 1px solid rgba(0,0,0,0.14); border-radius: 8px;"
                       " padding: 6px 12px; font-weight: 600; } QPushButton:disabled { color: #b0b2c4; }"));
    return b;
}

// Awaits a command and then redraws. The QPointer is tested after the wait because the editor may
// be closed meanwhile, and refresh holds a raw pointer to it. If the task throws, the exception
// leaves from the co_await and refresh does not run. Everything is taken by value so that it lives
// in the coroutine's frame.
QCoro::Task<void> thenRefresh(QCoro::Task<void> task, QPointer<PlottingEditor> editor, std::function<void()> refresh) {
    co_await std::move(task);
    if (editor && refresh) refresh();
}

}  // namespace

// The plot's name: whole where the header has room, elided at its end only where it has not.
class PlotNameLabel final : public QWidget {
public:
    explicit PlotNameLabel(QWidget* parent) : QWidget(parent) {
        QFont f = font();
        f.setPixelSize(24);
        f.setWeight(QFont::ExtraBold);
        setFont(f);
        // As wide as the name at most; narrower only when the header has no more room.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    void setName(const QString& name) {
        // rebuild() calls this on each redraw, so an unchanged name returns before any layout
        // work.
        if (name == name_) return;
        name_ = name;
        setToolTip(name);
        setAccessibleName(name);
        // The size hint follows the name's width, so the layout has to be told to ask for it
        // again.
        updateGeometry();
        update();
    }
    const QString& name() const { return name_; }
    // Elided from the current width at each call, so a resize needs no stored text to be updated.
    // name() still returns the whole name.
    QString shownText() const { return fontMetrics().elidedText(name_, Qt::ElideRight, width()); }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(name_) + 2, fontMetrics().height()}; }
    // Lets the header squeeze a long name down to about three letters and an ellipsis instead of
    // being held wide by it.
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("Www\u2026")), fontMetrics().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QColor(0x1d, 0x1f, 0x33));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }

private:
    QString name_;
};

// These names are written to the preferences. Renaming one makes values already stored unknown,
// and loadView then opens the corkboard. A value outside the enum gives an empty string.
QString plottingViewName(PlottingView view) {
    switch (view) {
        case PlottingView::corkboard:
            return QStringLiteral("corkboard");
        case PlottingView::outline:
            return QStringLiteral("outline");
        case PlottingView::grid:
            return QStringLiteral("grid");
        case PlottingView::canvas:
            return QStringLiteral("canvas");
    }
    return {};
}

// Finds the view by comparing against plottingViewName, so both directions share one spelling and
// the match is exact, case included. A view added to the enum must also join this list, or its
// stored name is never recognised.
std::optional<PlottingView> plottingViewFromName(const QString& name) {
    for (auto v : {PlottingView::corkboard, PlottingView::outline, PlottingView::grid, PlottingView::canvas})
        if (plottingViewName(v) == name) return v;
    return std::nullopt;
}

QString structureTemplateDescription(StructureTemplate value) {
    switch (value) {
        case StructureTemplate::threeAct:
            return QStringLiteral(
                "The classic framework. Act I establishes your world and characters. Act II raises the stakes "
                "through escalating conflict and complications. Act III delivers the climax and resolves the story.");
        case StructureTemplate::saveTheCat:
            return QStringLiteral(
                "A beat sheet for tightly paced stories. Act I sets up the ordinary world and breaks into a new one. "
                "Act IIA explores that new world with fun and games. Act IIB raises pressure toward an \"All Is Lost\" "
                "moment. Act III delivers the finale and closing image.");
        case StructureTemplate::herosJourney:
            return QStringLiteral(
                "The monomyth of departure and return. Departure takes your hero from the ordinary world through the "
                "threshold of adventure. Initiation covers trials, allies, and transformation. Return shows the hero "
                "coming home changed, bearing a gift for their community.");
        case StructureTemplate::custom:
            return QStringLiteral(
                "No predefined acts \u2014 label chapters however suits your story, or leave them ungrouped. Works "
                "well for non-linear narratives or any structure that doesn't fit a standard template.");
    }
    return {};
}

// Builds the widgets from top to bottom, subscribes to the plot, draws once and leaves reading the
// last view to the next event loop turn. state_ comes first because the button, menu and inspector
// callbacks below all go through it.
PlottingEditor::PlottingEditor(ProviderContainer& container, UuidValue projectId, Plot plot,
                               std::function<void()> onDeleted, QString tabId, QWidget* parent,
                               PlotEditorDialogs dialogs)
    : QWidget(parent),
      container_(container),
      projectId_(projectId),
      onDeleted_(std::move(onDeleted)),
      tabId_(std::move(tabId)),
      dialogs_(dialogs) {
    state_ = std::make_unique<PlotEditorState>(container_, this, projectId_, plot, std::move(dialogs));
    // A weak copy of the editor's token: callbacks that may run late test it before using this,
    // since a raw pointer cannot tell that the editor is gone.
    const std::weak_ptr<int> alive = alive_;
    state_->saveThumbnail = [this, alive]() -> QCoro::Task<void> {
        if (!alive.expired()) co_await saveThumbnail();
    };
    setObjectName(QStringLiteral("plottingEditor"));
    const QColor accent = currentTheme().colorScheme.primary;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addLayout(column, 1);

    // Header.
    auto* header = new QWidget(this);
    header_ = header;
    // Resizes of the header arrive in eventFilter, which decides where the buttons go.
    header->installEventFilter(this);
    // The description and the buttons share a line where the description keeps room beside them;
    // in a narrow editor (the inspector open) the buttons go on a line below it.
    headerLine_ = new QBoxLayout(QBoxLayout::LeftToRight);
    headerLine_->setContentsMargins(0, 0, 0, 0);
    headerButtons_ = new QHBoxLayout;
    headerButtons_->setContentsMargins(0, 0, 0, 0);
    auto* headerRow = headerButtons_;
    // The name has the header's whole width on a line of its own; the description shares the
    // next line with the buttons.
    auto* headerColumn = new QVBoxLayout;
    headerColumn->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    name_ = new PlotNameLabel(header);
    name_->setObjectName(QStringLiteral("plotName"));
    auto* badge = new QLabel(QStringLiteral("PLOT"), header);
    badge->setStyleSheet(
        QStringLiteral("background:%1; color:%2; border-radius:4px; padding:2px 6px; font-size:10px; font-weight:800;")
            .arg(rgba(accent, 0.12), accent.name()));
    nameRow->addWidget(name_, 0);
    nameRow->addWidget(badge, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    headerColumn->addLayout(nameRow);
    description_ = new QLabel(header);
    description_->setWordWrap(true);
    description_->setStyleSheet(QStringLiteral("color: #6b6e8a;"));
    // Room for two lines: with a line spacing of 16 the limit is 36 pixels. A longer description
    // is cut there, so it cannot push the views down.
    description_->setMaximumHeight(description_->fontMetrics().lineSpacing() * 2 + 4);
    headerLine_->addWidget(description_, 1);
    headerLine_->addLayout(headerButtons_, 0);
    // Adds a header button whose action runs inside runGuarded. The action is copied into the
    // connection, so the function passed in may be a temporary.
    auto addButton = [&](const QString& text, std::function<void()> action) {
        auto* b = headerButtonOf(text, header);
        connect(b, &QPushButton::clicked, this, [action] { runGuarded(QStringLiteral("PlottingEditor"), action); });
        headerRow->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("New Book"), [this] { run(state_->createBook()); });
    addButton(QStringLiteral("New Part"), [this] {
        // The wrapper awaits createPart and drops any result, giving the Task<void> that run()
        // takes. The state comes in as a parameter and not as a capture: the lambda object dies at
        // the end of this statement, while the coroutine may still be suspended.
        run([](PlotEditorState& s) -> QCoro::Task<void> { co_await s.createPart(std::nullopt); }(*state_));
    });
    addButton(QStringLiteral("New Chapter"), [this] { run(state_->createChapter(std::nullopt)); });
    newScene_ = addButton(QStringLiteral("New Scene"), [this] { run(state_->createScene(std::nullopt)); });
    copyToBook_ = addButton(QStringLiteral("Copy to Book"), [this] { run(state_->copyToBook()); });
    plotMenu_ = new QToolButton(header);
    plotMenu_->setText(QStringLiteral("\u22ef"));
    plotMenu_->setToolTip(QStringLiteral("Plot options"));
    plotMenu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new PlotMenu(plotMenu_);
    // Kept for the button's life, not closed for good after one use.
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    menu->addEntry(QStringLiteral("edit"), QStringLiteral("Rename"), [this] { run(renamePlot()); });
    menu->addDangerEntry(QStringLiteral("Delete"), [this] { run(deletePlot()); });
    plotMenu_->setMenu(menu);
    headerRow->addWidget(plotMenu_);
    headerColumn->addLayout(headerLine_);
    headerColumn->setContentsMargins(24, 16, 24, 12);
    header->setLayout(headerColumn);
    column->addWidget(header);

    // Toolbar: template selector on the left, view switcher on the right.
    auto* toolbar = new QWidget(this);
    auto* toolRow = new QHBoxLayout(toolbar);
    toolRow->setContentsMargins(24, 0, 24, 10);
    templateButton_ = new QToolButton(toolbar);
    templateButton_->setToolTip(QStringLiteral("Structure template"));
    templateButton_->setPopupMode(QToolButton::InstantPopup);
    templateButton_->setStyleSheet(
        QStringLiteral("QToolButton { background:white; border:1px solid rgba(0,0,0,0.14); border-radius:8px;"
                       " padding:5px 10px; font-weight:600; } QToolButton::menu-indicator { image: none; }"));
    // Empty at first; refreshToolbar fills it and ticks the template in use.
    templateButton_->setMenu(new QMenu(templateButton_));
    toolRow->addWidget(templateButton_);
    toolRow->addStretch(1);
    switcher_ = new PlotViewSwitcher(accent, toolbar);
    // The tab index is cast straight to the enum, so the switcher's tabs must stand in the order
    // of the PlottingView values.
    switcher_->onChoose = [this](int index) { chooseView(PlottingView(index)); };
    auto* switcher = switcher_;
    toolRow->addWidget(switcher);
    column->addWidget(toolbar);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.1);"));
    rule->setFixedHeight(1);
    column->addWidget(rule);

    // Statistics strip.
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("statisticsStrip"));
    stats_ = new QHBoxLayout(strip);
    stats_->setContentsMargins(24, 8, 24, 8);
    column->addWidget(strip);

    // Content: the empty state or the stack of views.
    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("plotContent"));
    emptyState_ = new QWidget(content_);
    auto* empty = new QVBoxLayout(emptyState_);
    empty->addStretch(1);
    auto centred = [&](QWidget* w) {
        empty->addWidget(w, 0, Qt::AlignHCenter);
        return w;
    };
    auto* icon = new QLabel(QStringLiteral("\u2630"));
    icon->setStyleSheet(QStringLiteral("font-size: 40px; color: %1;").arg(accent.name()));
    centred(icon);
    auto* line1 = new QLabel(QStringLiteral("This plot is empty."));
    line1->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color:#1d1f33;"));
    centred(line1);
    auto* line2 = new QLabel(QStringLiteral("Add your first chapter to start outlining."));
    line2->setStyleSheet(QStringLiteral("color:#6b6e8a;"));
    centred(line2);
    auto* addChapter = headerButtonOf(QStringLiteral("Add Chapter"), emptyState_);
    connect(addChapter, &QPushButton::clicked, this, [this] {
        runGuarded(QStringLiteral("PlottingEditor"), [&] { run(state_->createChapter(std::nullopt)); });
    });
    centred(addChapter);
    empty->addStretch(1);
    content_->addWidget(emptyState_);
    column->addWidget(content_, 1);

    inspector_ = new PlotSceneDetails(PlotSceneDetails::Look::inspector, this);
    inspector_->hide();
    // An empty id clears the selection, and the rebuild that follows hides the inspector.
    inspector_->onClose = [this] { selectScene(QString()); };
    // The scene is looked up again in the current plot at the moment of the click, so the command
    // starts from the newest copy and not from the one the inspector was filled with. If the scene
    // has gone meanwhile, nothing runs. Deleting and editing below work the same way.
    inspector_->onStatus = [this](QString status) {
        if (const auto s = findScene(PlotLists::of(state_->plot()).allChapters(), selectedSceneId()))
            run(state_->updateSceneStatus(*s, status));
    };
    inspector_->onDelete = [this] {
        if (const auto s = findScene(PlotLists::of(state_->plot()).allChapters(), selectedSceneId()))
            run(state_->deleteScene(*s));
    };
    inspector_->onEdit = [this] {
        if (const auto s = findScene(PlotLists::of(state_->plot()).allChapters(), selectedSceneId()))
            run(state_->editScene(*s));
    };
    row->addWidget(inspector_);

    subscription_ = container_.listen(
        plotProvider(plot.id),
        [this, alive](const AsyncValue<std::optional<Plot>>*, const AsyncValue<std::optional<Plot>>& next) {
            if (alive.expired()) return;
            // Two levels are checked: whether there is a value, and whether that value holds a
            // plot. A loading state without a value or a plot that was not found leaves the last
            // shown plot on screen.
            if (const auto* value = next.valueOrNull(); value && *value)
                runGuarded(QStringLiteral("PlottingEditor"), [&] {
                    state_->setPlot(**value);
                    rebuild();
                });
        },
        true);
    // Must stay after the widgets above are made: rebuild() writes to the name, the buttons, the
    // statistics strip, the content stack and the inspector without checking them.
    rebuild();
    // The last view is read after the first frame; the screen does not wait for it.
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive.expired()) runGuarded(QStringLiteral("PlottingEditor"), [&] { loadView(); });
    });
}

// The flush comes first and can still use the canvas, because child widgets are deleted later, by
// QWidget's own destructor. Closing the subscription then stops plot updates from reaching an
// editor that is being taken apart.
PlottingEditor::~PlottingEditor() {
    flushPendingSaves();
    subscription_.close();
}

// Any failure to read the store becomes a null pointer. Callers treat that as having no
// preferences: loadView keeps the current view, chooseView does not remember the choice, and the
// canvas is handed the null pointer.
PreferenceStore* PlottingEditor::preferences() const {
    try {
        return container_.read(preferenceStoreProvider);
    } catch (...) {
        return nullptr;
    }
}

// Takes a newer copy of the plot, or another plot, from the tab. Another id resets both template
// and selection. The same id with a changed template adopts the new template and keeps the
// selection. When the template field is unchanged, this method leaves the one in use alone, so a
// choice made a moment ago survives a copy that does not carry it yet.
void PlottingEditor::setPlot(const Plot& plot) {
    // A copy and not a reference, since the next line replaces the plot it is compared with.
    const Plot previous = state_->plot();
    state_->setPlot(plot);
    if (previous.id != plot.id) {
        // A plot without a template, or with an id that structureTemplateFromId does not know, is
        // treated as three acts.
        state_->setStructureTemplate(
            plot.structureTemplate
                ? structureTemplateFromId(*plot.structureTemplate).value_or(StructureTemplate::threeAct)
                : StructureTemplate::threeAct);
        state_->selectScene(std::nullopt);
    } else if (previous.structureTemplate != plot.structureTemplate) {
        state_->setStructureTemplate(
            plot.structureTemplate
                ? structureTemplateFromId(*plot.structureTemplate).value_or(StructureTemplate::threeAct)
                : StructureTemplate::threeAct);
    }
    rebuild();
}

StructureTemplate PlottingEditor::structureTemplate() const { return state_->structureTemplate(); }

QString PlottingEditor::selectedSceneId() const {
    const auto& id = state_->selectedSceneId();
    return id ? idText(*id) : QString();
}

// Works as a toggle: selecting scene A and then A again clears the selection, while selecting B
// moves it. An empty id also clears it. The rebuild carries the result to the views and the
// inspector.
void PlottingEditor::selectScene(const QString& sceneId) {
    if (sceneId.isEmpty() || sceneId == selectedSceneId()) state_->selectScene(std::nullopt);
    else state_->selectScene(UuidValue::parse(sceneId.toStdString()));
    rebuild();
}

// Hands over positions the canvas still holds. There is no canvas until the plot has had something
// to show, hence the check.
void PlottingEditor::flushPendingSaves() {
    if (canvas_) canvas_->flushPositions();
}

// The common way for user actions to start a command: the task is launched without anyone waiting
// for it, and the editor redraws when it has finished. The refresh uses a raw this, which
// thenRefresh protects with the QPointer passed beside it.
void PlottingEditor::run(QCoro::Task<void>&& task) {
    // Redraws after the command: selections it cleared show at once.
    std::function<void()> refresh = [this] { rebuild(); };
    launch(QStringLiteral("PlottingEditor"),
           thenRefresh(std::move(task), QPointer<PlottingEditor>(this), std::move(refresh)));
}

PlotViewData PlottingEditor::viewData(const PlotLists& lists) const {
    PlotViewData data;
    // One shared, constant copy of the lists: handing the data to four views copies the pointer,
    // not the chapters and scenes.
    data.lists = std::make_shared<const PlotLists>(lists);
    data.accent = currentTheme().colorScheme.primary;
    data.selectedSceneId = selectedSceneId();
    data.structure = state_->structureTemplate();
    data.plotId = idText(state_->plot().id);
    return data;
}

// Bundles the editor's actions for the views, so a view asks for a change without knowing the
// state behind it. The closures hold a raw this and must not outlive the editor; the views that
// keep them are its descendants.
PlotViewCommands PlottingEditor::commands() {
    PlotViewCommands c;
    c.selectScene = [this](const QString& id) {
        runGuarded(QStringLiteral("PlottingEditor"), [&] { selectScene(id); });
    };
    c.createScene = [this](std::optional<PlotChapter> chapter) { run(state_->createScene(std::move(chapter))); };
    c.createChapter = [this](std::optional<UuidValue> book) { run(state_->createChapter(std::move(book))); };
    c.createPart = [this](std::optional<UuidValue> book) {
        // The book is a parameter of the inner lambda for the same reason as the state: parameters
        // are kept in the coroutine's frame, captures would vanish with the temporary lambda.
        run([](PlotEditorState& s, std::optional<UuidValue> b) -> QCoro::Task<void> {
            co_await s.createPart(std::move(b));
        }(*state_, book));
    };
    c.renameChapter = [this](PlotChapter ch) { run(state_->renameChapter(std::move(ch))); };
    c.setChapterActLabel = [this](PlotChapter ch) { run(state_->setChapterActLabel(std::move(ch))); };
    c.deleteChapter = [this](PlotChapter ch) { run(state_->deleteChapter(std::move(ch))); };
    c.moveChapterToPart = [this](PlotChapter ch) { run(state_->moveChapterToPart(std::move(ch))); };
    c.renameBook = [this](tessarine_client::PlotBook b) { run(state_->renameBook(std::move(b))); };
    c.deleteBook = [this](tessarine_client::PlotBook b) { run(state_->deleteBook(std::move(b))); };
    c.addChapterToPart = [this](tessarine_client::PlotPart p) { run(state_->addChapterToPart(std::move(p))); };
    c.renamePart = [this](tessarine_client::PlotPart p) { run(state_->renamePart(std::move(p))); };
    c.deletePart = [this](tessarine_client::PlotPart p) { run(state_->deletePart(std::move(p))); };
    c.editScene = [this](PlotScene s) { run(state_->editScene(std::move(s))); };
    c.deleteScene = [this](PlotScene s) { run(state_->deleteScene(std::move(s))); };
    c.updateSceneStatus = [this](PlotScene s, QString status) {
        run(state_->updateSceneStatus(std::move(s), std::move(status)));
    };
    return c;
}

// Runs once, from the first rebuild() of a plot that is not empty. The pages are added as
// corkboard, outline, grid and canvas, and that order must match the PlottingView values, because
// the enum is used directly as the page index.
void PlottingEditor::buildViews() {
    views_ = new QStackedWidget(content_);
    // Puts a view in a scroll area with its own background. setWidget makes the area the owner of
    // the view, which is why the corkboard and the grid are created without a parent.
    auto scrolled = [&](QWidget* inner, const QColor& background) {
        auto* area = new QScrollArea(views_);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(inner);
        QPalette pal = area->palette();
        pal.setColor(QPalette::Window, background);
        area->setPalette(pal);
        area->setBackgroundRole(QPalette::Window);
        return area;
    };
    const auto cmds = commands();
    corkboard_ = new PlotCorkboard;
    corkboard_->setCommands(cmds);
    views_->addWidget(scrolled(corkboard_, TessarineColors::midnight));
    outline_ = new PlotOutline(views_);
    outline_->setCommands(cmds);
    views_->addWidget(outline_);
    beatGrid_ = new PlotBeatGrid;
    beatGrid_->setCommands(cmds);
    views_->addWidget(scrolled(beatGrid_, TessarineColors::surface1));
    canvas_ = new PlotCanvas(preferences(), views_);
    canvas_->setCommands(cmds);
    views_->addWidget(canvas_);
    content_->addWidget(views_);
    // Applies a view chosen while the plot was still empty, when there were no pages to switch.
    views_->setCurrentIndex(int(view_));
}

// Brings the whole editor in line with state_ and can be called at any time after construction.
// Header, toolbar and statistics are refreshed first, then the views or the empty state, and the
// inspector last. All four views receive the data, not just the visible one.
void PlottingEditor::rebuild() {
    const Plot& plot = state_->plot();
    const PlotLists lists = PlotLists::of(plot);
    const auto& all = lists.allChapters();
    name_->setName(text(plot.name));
    description_->setText(plot.description && !plot.description->empty()
                              ? text(plot.description)
                              : QStringLiteral("Structure your narrative beat by beat."));
    // A scene needs a chapter to go into and a copy needs something to copy, so both buttons are
    // off without chapters. Copying also stays off while a copy is running.
    newScene_->setEnabled(!all.empty());
    copyToBook_->setEnabled(!all.empty() && !state_->isCopying());
    copyToBook_->setText(state_->isCopying() ? QStringLiteral("Copying\u2026") : QStringLiteral("Copy to Book"));
    refreshToolbar();
    refreshStatistics(lists);
    // For an empty plot the views are not fed; they keep their earlier data unseen until the plot
    // has content again.
    if (lists.isEmpty()) {
        content_->setCurrentWidget(emptyState_);
    } else {
        if (!views_) buildViews();
        const PlotViewData data = viewData(lists);
        corkboard_->setData(data);
        outline_->setData(data);
        beatGrid_->setData(data);
        canvas_->setData(data);
        content_->setCurrentWidget(views_);
    }
    const auto selected = findScene(all, selectedSceneId());
    // The inspector is kept off the canvas view. It also hides when the selected scene is no
    // longer in the plot, even though the state may still hold its id.
    if (selected && view_ != PlottingView::canvas) {
        inspector_->setScene(*selected, currentTheme().colorScheme.primary);
        inspector_->show();
    } else {
        inspector_->hide();
    }
}

// Updates the template button and the highlighted view tab. The menu's entries are rebuilt only
// when the template differs from the one they were built for, so ordinary redraws leave an open
// menu alone.
void PlottingEditor::refreshToolbar() {
    const StructureTemplate current = state_->structureTemplate();
    templateButton_->setText(
        QStringLiteral("\u2692  %1  \u25be").arg(QString::fromUtf8(structureTemplateInfo(current).label)));
    QMenu* menu = templateButton_->menu();
    if (menuTemplate_ != current) {
        menuTemplate_ = current;
        menu->clear();
        for (const auto& info : structureTemplates()) {
            auto* action = new QWidgetAction(menu);
            auto* entry = new TemplateEntry(QString::fromUtf8(info.label), structureTemplateDescription(info.value),
                                            info.value == current, currentTheme().colorScheme.primary, menu);
            action->setDefaultWidget(entry);
            action->setText(QString::fromUtf8(info.label));
            // Copied out of the loop variable, because the click comes long after the loop has
            // ended.
            const StructureTemplate value = info.value;
            connect(entry, &QAbstractButton::clicked, this, [this, menu, value] {
                menu->close();
                // Rebuilt entries replace this one: the choice runs after its click has ended.
                const std::weak_ptr<int> alive = alive_;
                QTimer::singleShot(0, this, [this, alive, value] {
                    if (!alive.expired())
                        runGuarded(QStringLiteral("PlottingEditor"), [&] { run(updateTemplate(value)); });
                });
            });
            menu->addAction(action);
        }
    }
    switcher_->setCurrent(int(view_));
}

// Empties the strip and builds it again from the current chapters: the counts first, then a
// stretch, then one legend for each status. Each label also carries its unformatted text in the
// "plainText" property, since its own text is HTML.
void PlottingEditor::refreshStatistics(const PlotLists& lists) {
    // takeAt passes ownership of the item to the caller, and deleting an item does not delete its
    // widget, so both are deleted. Spacings and the stretch have no widget, and deleting a null
    // pointer does nothing.
    while (QLayoutItem* item = stats_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Statistics s = statistics(lists.allChapters());
    auto pill = [&](const QString& label, const QString& value) {
        auto* l = new QLabel(
            QStringLiteral("<span style='font-size:10px; font-weight:700; color:#8a8ca6; letter-spacing:1px;'>%1</span>"
                           "&nbsp;&nbsp;<span style='font-size:15px; font-weight:800; color:#1d1f33;'>%2</span>")
                .arg(label.toUpper().toHtmlEscaped(), value.toHtmlEscaped()));
        l->setObjectName(QStringLiteral("statPill"));
        // For 12 chapters this stores "Chapters  12", while the visible label is in capitals.
        // statisticsTexts returns the stored form.
        l->setProperty("plainText", label + QStringLiteral("  ") + value);
        stats_->addWidget(l);
        stats_->addSpacing(28);
    };
    pill(QStringLiteral("Chapters"), QString::number(s.chapters));
    pill(QStringLiteral("Scenes"), QString::number(s.scenes));
    // Without target words the pill is left out instead of showing a zero.
    if (s.targetWords > 0) pill(QStringLiteral("Target"), formatWords(s.targetWords) + QStringLiteral(" words"));
    stats_->addStretch(1);
    for (const auto& [status, count] : s.statuses) {
        const QString legend = QStringLiteral("%1 \u00b7 %2").arg(plot_texts::statusLabel(status)).arg(count);
        auto* l =
            new QLabel(QStringLiteral("<span style='color:%1;'>\u25cf</span> %2")
                           .arg(QColor::fromRgba(plot_texts::statusColor(status)).name(), legend.toHtmlEscaped()));
        l->setObjectName(QStringLiteral("statusLegend"));
        l->setProperty("plainText", legend);
        stats_->addWidget(l);
        stats_->addSpacing(14);
    }
}

// Reads the strip from left to right and skips the spacings and the stretch, which are layout
// items without a widget.
QStringList PlottingEditor::statisticsTexts() const {
    QStringList out;
    for (int i = 0; i < stats_->count(); ++i)
        if (auto* w = stats_->itemAt(i)->widget()) out << w->property("plainText").toString();
    return out;
}

QToolButton* PlottingEditor::viewButton(PlottingView view) const { return switcher_->tab(int(view)); }

// Searches all descendants by the text shown right now, not just the header, so "Add Chapter" of
// the empty state is found too. While a copy runs its button reads "Copying…", and asking for
// "Copy to Book" then gives null.
QPushButton* PlottingEditor::headerButton(const QString& label) const {
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == label) return b;
    return nullptr;
}

QWidget* PlottingEditor::contentArea() const { return content_; }

QString PlottingEditor::titleText() const { return name_->name(); }

QString PlottingEditor::shownTitleText() const { return name_->shownText(); }

bool PlottingEditor::eventFilter(QObject* watched, QEvent* event) {
    // The header narrows when the inspector opens beside it, without the editor resizing.
    if (watched == header_ && event->type() == QEvent::Resize) placeHeaderButtons();
    // The resize is only observed; the base class result lets the header handle it as usual.
    return QWidget::eventFilter(watched, event);
}

// Puts the buttons beside the description if at least 320 pixels remain for it, otherwise below.
// With buttons 560 wide, a header of 928 leaves 928 - 48 - 560 = 320 and keeps one line; at 927
// they move down.
void PlottingEditor::placeHeaderButtons() {
    if (!header_ || !headerLine_ || !headerButtons_) return;
    runGuarded(QStringLiteral("PlottingEditor"), [&] {
        constexpr int kDescriptionRoom = 320;
        // The left and right margins of the header column, 24 each; change them together.
        constexpr int kMargins = 48;
        const bool oneLine = header_->width() - kMargins - headerButtons_->sizeHint().width() >= kDescriptionRoom;
        const auto direction = oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Changing the direction alters the header's height and can bring another resize. The
        // choice rests on width, so that second call finds the direction already right and stops
        // here.
        if (headerLine_->direction() != direction) {
            headerLine_->setDirection(direction);
            headerButtons_->setAlignment(oneLine ? Qt::Alignment() : Qt::AlignLeft);
        }
    });
}

// Nothing stored leaves the view as it is, while a stored name that is no longer known opens the
// corkboard. It calls showView and not chooseView, so reading the preference does not write it
// back.
void PlottingEditor::loadView() {
    PreferenceStore* prefs = preferences();
    if (!prefs) return;
    const auto stored = prefs->getString(QString::fromLatin1(kLastViewKey));
    if (!stored) return;
    showView(plottingViewFromName(*stored).value_or(PlottingView::corkboard));
}

// The view changes before the preference is touched, so without a store the switch still works and
// is merely not remembered.
void PlottingEditor::chooseView(PlottingView view) {
    showView(view);
    if (PreferenceStore* prefs = preferences())
        prefs->setString(QString::fromLatin1(kLastViewKey), plottingViewName(view));
}

// With an empty plot there are no pages yet; view_ keeps the choice for buildViews. The rebuild is
// needed because both the highlighted tab and the inspector depend on the view.
void PlottingEditor::showView(PlottingView view) {
    view_ = view;
    if (views_) views_->setCurrentIndex(int(view));
    rebuild();
}

// Shows the chosen template first and saves it afterwards. The container and the ids are copied to
// locals before the wait, since the editor may be closed during the save. A failure is reported
// only if the editor still exists, and the choice stays in use on screen.
QCoro::Task<void> PlottingEditor::updateTemplate(StructureTemplate value) {
    const std::weak_ptr<int> alive = alive_;
    // The outline regroups and the chapter dialogs offer the new labels at once.
    state_->setStructureTemplate(value);
    rebuild();
    const std::string id = structureTemplateInfo(value).id;
    ProviderContainer& container = container_;
    const UuidValue projectId = projectId_;
    const UuidValue plotId = state_->plot().id;
    try {
        // The change sets just this field on the copy updatePlotWith passes in, so other fields
        // are not written back from the editor's own copy.
        std::function<Plot(Plot)> change = [id](Plot p) {
            p.structureTemplate = id;
            return p;
        };
        const auto saved = co_await PlotActions::updatePlotWith(container, projectId, plotId, std::move(change));
        // A save that returns nothing is turned into an exception, so it is reported by the same
        // message as a failed one.
        if (!saved) throw std::runtime_error("the plot is not known");
    } catch (...) {
        if (!alive.expired())
            dialogs_.showMessage(this,
                                 QStringLiteral("Could not save template: ") + errorText(std::current_exception()));
    }
}

// Asks, deletes, then tells the owner. Nothing is deleted if the editor was closed while the
// question was open, and onDeleted_ is called only after a successful deletion, because in a tab
// it closes that tab.
QCoro::Task<void> PlottingEditor::deletePlot() {
    const std::weak_ptr<int> alive = alive_;
    // Copied before the dialog opens, so the plot named in the question is the one deleted even if
    // the editor receives another copy meanwhile.
    const Plot plot = state_->plot();
    const QString message =
        QStringLiteral(
            "Are you sure you want to delete \"%1\"? All chapters and scenes within this plot will be "
            "permanently deleted.")
            .arg(text(plot.name));
    QString title = QStringLiteral("Delete Plot");
    QWidget* context = this;
    const bool confirmed = co_await dialogs_.confirmDelete(context, std::move(title), message);
    if (!confirmed || alive.expired()) co_return;
    try {
        co_await PlotActions::deletePlot(container_, projectId_, plot.id);
    } catch (...) {
        if (!alive.expired())
            dialogs_.showMessage(this, QStringLiteral("Could not delete plot: ") + errorText(std::current_exception()));
        co_return;
    }
    if (!alive.expired() && onDeleted_) onDeleted_();
}

QCoro::Task<void> PlottingEditor::renamePlot() {
    co_await RenamePlotDialog::show(this, container_, state_->plot(), projectId_);
}

// Captures the content area as the plot's picture and, once it has a path, stores that path in the
// plot. What is needed after the wait is copied into the callback.
QCoro::Task<void> PlottingEditor::saveThumbnail() {
    const std::weak_ptr<int> alive = alive_;
    QPointer<PlottingEditor> self(this);
    ProviderContainer& container = container_;
    const UuidValue projectId = projectId_;
    const UuidValue plotId = state_->plot().id;
    std::function<void(const QString&)> uploaded = [self, &container, projectId, plotId](const QString& path) {
        // If the editor has closed by the time the picture is uploaded, its path is not recorded.
        if (!self) return;
        // Saved in its turn after the other writes of the plot, onto the newest copy, so it
        // cannot bring back an older name.
        std::function<Plot(Plot)> change = [path](Plot p) {
            p.thumbnailPath = path.toStdString();
            return p;
        };
        // From here the write no longer depends on the editor: container, ids and change go in as
        // parameters of a lambda without captures. An error is swallowed, so a failed thumbnail
        // update does not interrupt the author.
        launch(QStringLiteral("PlottingEditor"),
               [](ProviderContainer& c, UuidValue project, UuidValue plot,
                  std::function<Plot(Plot)> f) -> QCoro::Task<void> {
                   try {
                       co_await PlotActions::updatePlotWith(c, project, plot, std::move(f));
                   } catch (...) {
                   }
               }(container, projectId, plotId, std::move(change)));
    };
    QString itemId = idText(plotId);
    // A QPointer, because the content area can be deleted while the capture is pending.
    QPointer<QWidget> boundary(content_);
    co_await ThumbnailService::instance().capture(std::move(itemId), std::move(boundary), std::move(uploaded));
}

// ---- the tab ----

namespace {

class PlotTabContent;

// The tab's handle for the workspace; it also tells live reload when the fresh copy of the plot
// followed this client's own writes, however late the server's notice of them came, so the
// editor keeps its selection and scroll.
class PlotTabHandle final : public TabEditorHandle, public LiveReloadAware {
public:
    explicit PlotTabHandle(QPointer<QWidget> content) : content_(std::move(content)) {}
    bool hasUnsavedChanges() const override { return false; }
    QCoro::Task<void> flush() override;
    bool showsFreshData(const std::string& entityType, const UuidValue& entityId) const override;

private:
    // Turns null when the tab's widget is deleted, so a handle kept longer by the workspace
    // answers false and flushes nothing.
    QPointer<QWidget> content_;
};

// Copies are compared by their full JSON text, so a difference in any serialised field makes a new
// copy.
std::string plotText(const Plot& plot) { return tessarine_client::dumpJson(plot.toJson()); }

// The tab's widget: shows a message until the project and the plot have loaded, then creates the
// editor once and passes later copies to it. It also keeps track of which copies came from this
// client's own writes, which PlotTabHandle reports to live reload.
class PlotTabContent final : public QWidget {
public:
    PlotTabContent(ProviderContainer& container, UuidValue plotId, QString tabId)
        : container_(container),
          plotId_(plotId),
          tabId_(std::move(tabId)),
          column_(new QVBoxLayout(this)),
          // Offline writes of the plot are read from the cache until the replay has sent them;
          // then the server's copy, with its ids, is read.
          queued_(container_, plotId_, [this] { invalidatePlotProvidersForUpdate(container_, plotId_); }) {
        column_->setContentsMargins(0, 0, 0, 0);
        message_ = new QLabel(this);
        message_->setAlignment(Qt::AlignCenter);
        column_->addWidget(message_);
        // One callback serves both subscriptions by ignoring the values it is given; show() reads
        // both providers again, so either may arrive first.
        auto refresh = [this](const auto*, const auto&) { runGuarded(QStringLiteral("PlotTab"), [&] { show(); }); };
        projectSub_ = container_.listen(initialLoadProvider, refresh);
        plotSub_ = container_.listen(plotProvider(plotId_), refresh);
        show();
    }
    PlottingEditor* editor() const { return editor_; }
    // True only for this plot, with an editor open and a settled, present copy that is among the
    // noted ones. Loading and failed reads answer false, because a value still held then may be
    // the old one.
    bool showsOwnCopy(const std::string& entityType, const UuidValue& entityId) const {
        if (!editor_ || entityType != "plot" || entityId != plotId_) return false;
        const auto fresh = container_.read(plotProvider(plotId_));
        const auto* plot = fresh.valueOrNull();
        if (fresh.isLoading() || fresh.hasError() || !plot || !*plot) return false;
        return ownCopies_.holds(plotText(**plot));
    }

private:
    // A copy read while this client writes the plot, or once a write of it has begun since the
    // last copy, is what those writes left; any other new copy came from elsewhere.
    void takeCopy(const Plot& plot, bool opened) {
        std::string text = plotText(plot);
        // Returns before writesSeen_ moves on, so a write that has begun but not yet changed the
        // copy is still credited to the next different one.
        if (!opened && text == lastText_) return;  // the same copy again (the project reloaded)
        lastText_ = text;
        const auto writes = PlotActions::ownWritesOf(plotId_);
        // For example, with writesSeen_ at 3 and begun at 4 the copy counts as our own even if the
        // write has already finished. Another new text while begun is still 4 and nothing runs
        // came from elsewhere: unless it is already held, the noted copies are dropped.
        const bool own = writes.running || writes.begun != writesSeen_;
        writesSeen_ = writes.begun;
        if (opened) ownCopies_.reset(std::move(text));
        else if (own) ownCopies_.note(std::move(text));
        else if (!ownCopies_.holds(text)) ownCopies_.clear();
    }
    // A null plot pointer means that nothing has been read yet, while an empty optional means that
    // the plot does not exist. Either message appears only before the editor is made; afterwards a
    // reload or a vanished plot leaves the editor standing.
    void show() {
        const auto* project = container_.read(initialLoadProvider).valueOrNull();
        const auto* plot = container_.read(plotProvider(plotId_)).valueOrNull();
        if (!project || !*project || !plot) {
            if (!editor_) setMessage(QStringLiteral("Loading\u2026"));
            return;
        }
        if (!*plot) {
            if (!editor_) setMessage(QStringLiteral("Plot not found"));
            return;
        }
        message_->hide();
        // Has to come before the editor is created: the missing editor is what marks this copy as
        // the opening one, which starts the record of own copies afresh.
        takeCopy(**plot, !editor_);
        if (editor_) {
            editor_->setPlot(**plot);
            return;
        }
        // The close callback captures the tab id and the container but not this, since it finishes
        // on a later turn, when this widget may already be gone.
        const QString tabId = tabId_;
        ProviderContainer& container = container_;
        std::function<void()> close = [&container, tabId] {
            // The tab closes on the next turn: the editor that asks must not be deleted under it.
            QTimer::singleShot(0, [&container, tabId] {
                if (const auto* run = registries(container).command(commands::closeWorkspaceTab))
                    (*run)(container, tabId);
            });
        };
        editor_ = new PlottingEditor(container_, (*project)->id, **plot, std::move(close), tabId_, this);
        column_->addWidget(editor_);
    }
    void setMessage(const QString& text) {
        message_->setText(text);
        message_->show();
    }

    ProviderContainer& container_;
    UuidValue plotId_;
    QString tabId_;
    QVBoxLayout* column_;
    QLabel* message_ = nullptr;
    QPointer<PlottingEditor> editor_;
    OwnCopies<> ownCopies_;
    std::string lastText_;  // of the copy last shown
    std::uint64_t writesSeen_ = 0;
    // The watch and the subscriptions are declared last and so are destroyed first, before the
    // fields their callbacks use. Keep new fields above them.
    QueuedWritesWatch queued_;
    ProviderSubscription projectSub_;
    ProviderSubscription plotSub_;
};

bool PlotTabHandle::showsFreshData(const std::string& entityType, const UuidValue& entityId) const {
    // The cast relies on makePlotTabContent, which creates the handle with a PlotTabContent; no
    // other widget type may be passed to it.
    const auto* content = static_cast<PlotTabContent*>(content_.data());
    return content && content->showsOwnCopy(entityType, entityId);
}

QCoro::Task<void> PlotTabHandle::flush() {
    // A tab that is still loading or shows a message has no editor and nothing to flush.
    if (auto* content = static_cast<PlotTabContent*>(content_.data()))
        if (auto* editor = content->editor()) editor->flushPendingSaves();
    co_return;
}

}  // namespace

// A request that names no plot gets a message tab instead of an editor. The content is created
// without a parent, so the receiver of the result has to give it one; the handle merely watches
// the widget and does not own it.
TabContent makePlotTabContent(ProviderContainer& container, const TabContentRequest& request) {
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no plot."));
    auto* content = new PlotTabContent(container, *id, request.tabId);
    return TabContent{content, std::make_shared<PlotTabHandle>(QPointer<QWidget>(content))};
}

}  // namespace tessarine_studio
