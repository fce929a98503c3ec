/*
 * Builds the projects page once in the constructor, then refills its two changing parts, the card
 * grid and the pinned strip, from provider values. render copies both lists into projects_ and
 * pinned_; rebuildCards filters projects_ by query_ into shown_, and loadMore turns shown_ into
 * cards a page at a time, with built_ counting those already placed. Typing, new provider values
 * and a switch between wide and narrow all restart the grid from its first page. Card signals run
 * commands from the registries; pinning and deleting are coroutines that may finish after their
 * card is gone.
 */
#include "features/projects_home/projects_home_screen.h"
#include "ui/components/themed_label.h"

#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/registry/studio_commands.h"
#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "features/projects_home/project_card.h"
#include "features/projects_home/projects_home_model.h"
#include "features/projects_home/projects_home_style.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/shell_icons.h"
#include "ui/components/shell_message.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/responsive.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

using projects_home::cardFill;
using projects_home::cardInk;
using projects_home::mutedInk;

// A pinned project: cover, title, first book's title and a green dot.
class PinnedItem : public QWidget {
public:
    PinnedItem(const PinnedItemInfo& info, bool narrow, QWidget* parent) : QWidget(parent), info_(info) {
        setFixedHeight(64);
        // The fixed 260 px plus the 12 px gap between items is the 272 that rebuildPinned divides
        // by, so these numbers must change together.
        if (!narrow) setFixedWidth(260);
        std::optional<QString> cover;
        if (info.coverFileName) cover = *info.coverFileName;
        auto* image = new BookCoverImage(cover, BookCoverSide::front, this);
        image->setGeometry(8, 8, 34, 48);
    }
    const QString& title() const { return info_.title; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(TessarineColors::mist, 0.3), 1));
        p.setBrush(cardFill());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QFont f = font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(cardInk());
        // Text starts at 52, past the cover that ends at 42, and stops 24 px before the right edge
        // to leave room for the dot. In a 260 px item w is 184, so text ends at 236 and the dot
        // covers 242 to 250.
        const int w = width() - 52 - 24;
        p.drawText(QRect(52, info_.subtitle.isEmpty() ? 0 : 12, w, info_.subtitle.isEmpty() ? height() : 20),
                   Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(info_.title, Qt::ElideRight, w));
        if (!info_.subtitle.isEmpty()) {
            f.setBold(false);
            f.setPixelSize(11);
            p.setFont(f);
            p.setPen(mutedInk());
            p.drawText(QRect(52, 32, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(f).elidedText(info_.subtitle, Qt::ElideRight, w));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF4CAF50));
        p.drawEllipse(QPointF(width() - 14, height() / 2.0), 4, 4);
    }

private:
    PinnedItemInfo info_;
};

QLabel* textLabel(const QString& text, int px, const QColor& color, QWidget* parent, bool bold = false,
                  const QString& family = {}) {
    return themedLabel(text, {px, bold, false, family, color}, parent);
}

}  // namespace

// ---- search box ----

ProjectSearchBox::ProjectSearchBox(std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    // The name ties the style sheet below to this widget alone; a plain QWidget rule would also
    // give the fill and border to its children.
    setObjectName(QStringLiteral("projectSearchBox"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#projectSearchBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(cardFill().name(), withOpacity(TessarineColors::mist, 0.4).name(QColor::HexArgb)));
    setFixedHeight(38);
    setMinimumWidth(220);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->addWidget(new ShellIconView(ShellIcon::search, mutedInk(), 20, this, 3));
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Search projects..."));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    row->addWidget(field_, 1);
    auto* close = new ShellIconView(ShellIcon::close, mutedInk(), 20, this, 3);
    close->makeClickable();
    close->setAccessibleName(QStringLiteral("Clear search"));
    close_ = close;
    close_->setVisible(false);
    row->addWidget(close_);
    QObject::connect(close, &QAbstractButton::clicked, this, [this] { clearText(); });
    // Typing, setText and clearText all come through this signal, so the close mark and the
    // listener stay in step with the field.
    QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        close_->setVisible(!text.isEmpty());
        if (onChanged_) onChanged_(text);
    });
}

// Clearing a field that holds text emits textChanged with an empty string, which hides the close
// mark and reports the empty query. A field already empty emits nothing.
void ProjectSearchBox::clearText() { field_->clear(); }

// ---- the section ----

ProjectsHomeScreen::ProjectsHomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    outer->addWidget(scroll_);
    auto* page = new QWidget(scroll_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(18);

    header_ = new QWidget(page);
    auto* headerGrid = new QGridLayout(header_);
    headerGrid->setContentsMargins(0, 0, 0, 0);
    auto* title = textLabel(QStringLiteral("Projects"), 28, cardInk(), header_, true, displayFontFamily());
    title->setObjectName(QStringLiteral("projectsTitle"));
    auto* subtitle =
        textLabel(QStringLiteral("Organize books, drafts, and worlds across all your works."), 14, mutedInk(), header_);
    subtitle->setObjectName(QStringLiteral("projectsSubtitle"));
    auto* help = new HelpIconButton(QStringLiteral("projects"), container_, header_);
    help->setObjectName(QStringLiteral("projectsHelp"));
    // The callback reaches grid_ and noMatch_, which are made further down, so no text may be set
    // in the field before they exist.
    search_ = new ProjectSearchBox([this](const QString& text) { onSearchChanged(text); }, header_);
    auto* create = new QPushButton(shellIcon(ShellIcon::plus, currentTheme().colorScheme.onPrimary, 16),
                                   QStringLiteral("New Project"), header_);
    create->setObjectName(QStringLiteral("newProjectButton"));
    create->setCursor(Qt::PointingHandCursor);
    create->setFixedHeight(38);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; "
                                         "padding: 0 16px; font-weight: 600; }"
                                         " QPushButton:disabled { background: %3; color: %4; }")
                              .arg(currentTheme().colorScheme.primary.name(),
                                   currentTheme().colorScheme.onPrimary.name(),
                                   withOpacity(TessarineColors::mist, 0.35).name(QColor::HexArgb), mutedInk().name()));
    // The command is looked up once, here, so one registered later does not enable the button. The
    // lambda holds its own copy of the command and does not rely on the registry's pointer at
    // click time.
    if (const auto* show = registries(container_).command(commands::showNewProject)) {
        const auto run = *show;
        QObject::connect(create, &QPushButton::clicked, this, [this, run] {
            runGuarded(QStringLiteral("ProjectsHomeScreen"), [&] { run(this, container_); });
        });
    } else {
        create->setEnabled(false);
        create->setCursor(Qt::ArrowCursor);
        create->setToolTip(QString::fromUtf8(kNotAvailableYet));
    }
    column->addWidget(header_);

    cardsHost_ = new QWidget(page);
    grid_ = new QGridLayout(cardsHost_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(16);
    column->addWidget(cardsHost_);
    noMatch_ = textLabel(QString(), 14, mutedInk(), page);
    noMatch_->setAlignment(Qt::AlignCenter);
    noMatch_->setVisible(false);
    column->addWidget(noMatch_);

    auto* pinnedHeading = new QWidget(page);
    auto* pinRow = new QHBoxLayout(pinnedHeading);
    pinRow->setContentsMargins(0, 12, 0, 0);
    pinRow->addWidget(new ShellIconView(ShellIcon::pushPin, cardInk(), 20, pinnedHeading, 3));
    pinRow->addWidget(textLabel(QStringLiteral("Pinned Projects"), 16, cardInk(), pinnedHeading, true));
    pinnedHintLabel_ =
        textLabel(QStringLiteral("Keep your most important projects close at hand."), 12, mutedInk(), pinnedHeading);
    pinRow->addWidget(pinnedHintLabel_);
    pinRow->addStretch(1);
    column->addWidget(pinnedHeading);
    pinnedBox_ = new QWidget(page);
    pinnedBox_->setObjectName(QStringLiteral("pinnedBox"));
    pinnedBox_->setAttribute(Qt::WA_StyledBackground);
    pinnedBox_->setStyleSheet(QStringLiteral("#pinnedBox { background: %1; border-radius: 14px; }")
                                  .arg(withOpacity(TessarineColors::mist, 0.12).name(QColor::HexArgb)));
    pinnedLayout_ = new QVBoxLayout(pinnedBox_);
    pinnedLayout_->setContentsMargins(16, 16, 16, 16);
    pinnedEmpty_ = textLabel(QStringLiteral("No pinned projects yet. Click the star on a project card to pin it."), 13,
                             mutedInk(), pinnedBox_);
    column->addWidget(pinnedBox_);
    column->addStretch(1);
    scroll_->setWidget(page);

    // Keep the header's arrangement beside the layout mode: one row wide, stacked narrow.
    auto arrange = [this, headerGrid, title, subtitle, help, create] {
        while (QLayoutItem* item = headerGrid->takeAt(0)) delete item;
        // Only the layout items were deleted above; the widgets still belong to header_ and are
        // placed again. Wide puts help, search and button beside the title, spanning both text
        // rows; narrow gives those three a row of their own below.
        if (!narrow()) {
            headerGrid->addWidget(title, 0, 0);
            headerGrid->addWidget(subtitle, 1, 0);
            headerGrid->addWidget(help, 0, 1, 2, 1, Qt::AlignVCenter);
            headerGrid->addWidget(search_, 0, 2, 2, 1, Qt::AlignVCenter);
            headerGrid->addWidget(create, 0, 3, 2, 1, Qt::AlignVCenter);
            headerGrid->setColumnStretch(0, 1);
            headerGrid->setColumnStretch(2, 0);
        } else {
            headerGrid->addWidget(title, 0, 0, 1, 3);
            headerGrid->addWidget(subtitle, 1, 0, 1, 3);
            headerGrid->addWidget(search_, 2, 0);
            headerGrid->addWidget(help, 2, 1);
            headerGrid->addWidget(create, 2, 2);
            headerGrid->setColumnStretch(0, 1);
        }
    };
    arrange();
    QObject::connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The next page starts 400 px before the end: with a maximum of 3000, from value 2600 on.
        // Once all matches are built, loadMore returns at once.
        if (value >= scroll_->verticalScrollBar()->maximum() - 400) loadMore();
    });
    layoutNarrow_ = narrow();
    arrange_ = std::move(arrange);
    // Made last because render writes to the grid, the no-match line and the pinned strip, whose
    // pointers are null until the code above has run.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// Defined here because the header only forward-declares Project, and destroying the project
// vectors needs the complete type.
ProjectsHomeScreen::~ProjectsHomeScreen() = default;

// A width of 0 counts as wide.
bool ProjectsHomeScreen::narrow() const { return width() > 0 && isMobileScreen(width()); }

void ProjectsHomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizing within one mode rebuilds nothing. A switch needs new cards and pinned items,
    // because both are told the mode when they are made.
    if (narrow() != layoutNarrow_) {
        layoutNarrow_ = narrow();
        if (arrange_) arrange_();
        pinnedHintLabel_->setVisible(!layoutNarrow_);
        rebuildCards();
        rebuildPinned();
    }
}

void ProjectsHomeScreen::onSearchChanged(const QString& text) {
    // The lower-cased text is also what the no-match line quotes, so typing "Dune" can show: No
    // projects match "dune".
    query_ = text.toLower();
    rebuildCards();
}

void ProjectsHomeScreen::render(ConsumerRef& ref) {
    // shown_ points into projects_, so clearing the list leaves those pointers dangling until
    // rebuildCards filters again. Nothing between here and that call may read shown_.
    projects_.clear();
    pinned_.clear();
    const auto all = ref.watch(projectFullListProvider);
    // Having no value and having failed both leave the list empty; an error wins even if a value
    // is present.
    if (const auto* v = all.valueOrNull(); v && !all.hasError()) projects_ = *v;
    const auto pins = ref.watch(pinnedProjectsProvider);
    if (const auto* v = pins.valueOrNull(); v && !pins.hasError()) pinned_ = *v;
    rebuildCards();
    rebuildPinned();
}

void ProjectsHomeScreen::rebuildCards() {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        // A card's own signal can lead to this rebuild, for instance when a command changes the
        // watched list, so the card is deleted later and not inside its own handler. It stays a
        // child of cardsHost_ until then, hence the hide.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Without this reset loadMore would go on from the old count and skip the first matches.
    built_ = 0;
    shown_ = filterProjects(projects_, query_);
    // An empty list without a query is not a failed search, so it shows no line.
    const bool none = shown_.empty() && !query_.isEmpty();
    noMatch_->setVisible(none);
    noMatch_->setText(none ? noMatchText(query_) : QString());
    loadMore();
}

void ProjectsHomeScreen::loadMore() {
    const int total = static_cast<int>(shown_.size());
    if (built_ >= total) return;
    const int columns = narrow() ? 1 : 3;
    // With 100 matches built_ goes 0, 48, 96, 100 over three calls, and a fourth returns above.
    const int end = std::min(total, built_ + kCardsPerPage);
    const ProjectCardActions actions = cardActions();
    // i counts over all of shown_, not just this page, so a new page carries on where the last one
    // stopped: with three columns, card 48 goes to row 16, column 0.
    for (int i = built_; i < end; ++i) {
        const tessarine_client::Project& project = *shown_[static_cast<std::size_t>(i)];
        auto* card = makeCard(project, actions);
        // Cards of one row line up at the top, whatever their heights.
        grid_->addWidget(card, i / columns, i % columns, Qt::AlignTop);
    }
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
    built_ = end;
}

ProjectCardActions ProjectsHomeScreen::cardActions() const {
    const Registries& r = registries(container_);
    ProjectCardActions actions;
    actions.open = r.has(commands::showProjectDetails);
    actions.pin = r.has(commands::togglePinProject);
    actions.edit = r.has(commands::showEditProject);
    actions.exportProject = r.has(commands::showExportProject);
    actions.remove = r.has(commands::deleteProject);
    return actions;
}

// Each connection has the card as its context and ends with it. The lambdas hold copies of the
// command and of the record, not pointers into projects_, because render may replace that list
// while an old card still waits for deletion.
ProjectCard* ProjectsHomeScreen::makeCard(const tessarine_client::Project& project, const ProjectCardActions& actions) {
    const ProjectFigures figures = projectFigures(project);
    auto* card = new ProjectCard(projectCardData(project, figures), narrow(), actions, cardsHost_);
    // One copy of the record (with its whole tree) per card, shared by the card's actions.
    const auto shared = std::make_shared<const tessarine_client::Project>(project);
    const Registries& r = registries(container_);
    if (const auto* show = r.command(commands::showProjectDetails)) {
        const auto run = *show;
        const ProjectDetailsArgs args{figures.chapters, figures.genresText, figures.scenes, figures.wordsText,
                                      figures.progress};
        QObject::connect(card, &ProjectCard::openRequested, card, [this, card, run, shared, args] {
            runGuarded(QStringLiteral("ProjectsHomeScreen"), [&] { run(card, container_, *shared, args); });
        });
    }
    if (const auto* show = r.command(commands::showEditProject)) {
        const auto run = *show;
        QObject::connect(card, &ProjectCard::editRequested, card, [this, card, run, shared] {
            runGuarded(QStringLiteral("ProjectsHomeScreen"), [&] { run(card, container_, *shared); });
        });
    }
    if (const auto* show = r.command(commands::showExportProject)) {
        const auto run = *show;
        QObject::connect(card, &ProjectCard::exportRequested, card, [card, run, shared] {
            runGuarded(QStringLiteral("ProjectsHomeScreen"), [&] { run(card, *shared); });
        });
    }
    // Connected without a check, unlike the three above: togglePin and confirmDelete look up their
    // command when they run and return if there is none.
    QObject::connect(card, &ProjectCard::pinRequested, card, [this, card, id = project.id] {
        launch(QStringLiteral("ProjectsHomeScreen"), togglePin(card, id));
    });
    QObject::connect(card, &ProjectCard::deleteRequested, card, [this, card, shared] {
        launch(QStringLiteral("ProjectsHomeScreen"), confirmDelete(card, *shared));
    });
    return card;
}

// The parameters are taken by value because the coroutine can outlive the signal handler that
// started it. After the co_await it uses only its own locals and parameters, never this, as the
// screen may be gone by then.
QCoro::Task<void> ProjectsHomeScreen::togglePin(QPointer<QWidget> card, tessarine_client::UuidValue id) {
    ProviderContainer& container = container_;
    const auto* toggle = registries(container).command(commands::togglePinProject);
    if (!toggle) co_return;
    // The frame keeps its own copy: if the command is a coroutine lambda, its captures live in the
    // function object, which must last until the await ends.
    const auto run = *toggle;
    try {
        co_await run(container, id);
    } catch (...) {
        // The QPointer is null if the card was deleted during the wait; the error is then not
        // shown, as there is no widget to show it on.
        if (card) showShellMessage(card, QStringLiteral("Error: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> ProjectsHomeScreen::confirmDelete(QPointer<QWidget> card, tessarine_client::Project project) {
    ProviderContainer& container = container_;
    const auto* remove = registries(container).command(commands::deleteProject);
    if (!remove || !card) co_return;
    const auto run = *remove;
    const bool confirmed = co_await ConfirmDeleteDialog::show(
        card, QStringLiteral("Delete Project"), deleteProjectMessage(QString::fromStdString(project.name)));
    // From here the deletion works on the project copy in this frame, so it needs the card again
    // only to show an error.
    if (!confirmed) co_return;
    try {
        co_await run(container, project);
    } catch (...) {
        if (card)
            showShellMessage(card, QStringLiteral("Error deleting project: ") + errorText(std::current_exception()));
    }
}

QStringList ProjectsHomeScreen::cardNames() const {
    QStringList names;
    for (int i = 0; i < grid_->count(); ++i)
        if (QWidget* w = grid_->itemAt(i)->widget()) names << w->accessibleName();
    return names;
}

// isHidden tells whether the label itself was hidden, so the answer also holds while the screen is
// not shown; isVisible would be false then.
QString ProjectsHomeScreen::noMatchLine() const { return noMatch_->isHidden() ? QString() : noMatch_->text(); }

void ProjectsHomeScreen::rebuildPinned() {
    while (QLayoutItem* item = pinnedLayout_->takeAt(0)) {
        // pinnedEmpty_ is made once and reused, so it only leaves the layout. The other widgets
        // here are row hosts, and deleting one deletes its items, which row->addWidget moved under
        // it.
        if (QWidget* w = item->widget(); w && w != pinnedEmpty_) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    pinnedTitles_.clear();
    if (pinned_.empty()) {
        pinnedEmpty_->setVisible(true);
        pinnedLayout_->addWidget(pinnedEmpty_);
        return;
    }
    // The label is out of the layout but still a child of pinnedBox_, so if left visible it could
    // be drawn among the rows.
    pinnedEmpty_->setVisible(false);
    // Wrapped rows of fixed-width items on wide windows; one under the other when narrow.
    const int perRow = narrow() ? 1 : std::max(1, (pinnedBox_->width() - 32) / 272);
    QHBoxLayout* row = nullptr;
    int inRow = 0;
    for (const auto& project : pinned_) {
        // A box 1144 px wide gives (1144 - 32) / 272 = 4 per row, so six pins make rows of four
        // and two. The floor of 1 matters: inRow would never equal 0 after the first item, and all
        // items would share one row.
        if (!row || inRow == perRow) {
            auto* rowHost = new QWidget(pinnedBox_);
            row = new QHBoxLayout(rowHost);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            row->setAlignment(Qt::AlignLeft);
            pinnedLayout_->addWidget(rowHost);
            inRow = 0;
        }
        auto* item = new PinnedItem(pinnedItemInfo(project), narrow(), pinnedBox_);
        item->setAccessibleName(QString::fromStdString(project.name));
        pinnedTitles_ << item->title();
        row->addWidget(item);
        ++inRow;
    }
}

QStringList ProjectsHomeScreen::pinnedTitles() const { return pinnedTitles_; }

// Reports the line for an empty strip, not pinnedHintLabel_ beside the heading.
QString ProjectsHomeScreen::pinnedHint() const { return pinnedEmpty_->isHidden() ? QString() : pinnedEmpty_->text(); }

}  // namespace tessarine_studio
