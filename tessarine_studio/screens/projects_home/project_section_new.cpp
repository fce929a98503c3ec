/*
 * Builds the projects page: a header with search, a paged grid of project cards and a box of
 * pinned projects. The binding calls render(), which copies the lists out of the hooks and
 * rebuilds both areas, while typing in the search box rebuilds only the cards. rebuildCards()
 * filters into shown_, and loadMore() makes widgets from it a page at a time as the user scrolls.
 * User actions go out through shell hooks looked up at the time of use, and an unset hook does
 * nothing.
 */
#include "screens/projects_home/project_section_new.h"

#include "components/book_cover_image.h"
#include "components/dialogs/confirm_delete_dialog.h"
#include "help/documentation_dialog.h"
#include "screens/main/shell_hooks.h"
#include "screens/main/shell_message.h"
#include "screens/navigation/shell_icons.h"
#include "screens/projects_home/projects_home_model.h"
#include "screens/top_bar/top_window_bar.h"
#include "state/guarded.h"
#include "state/widget_binding.h"
#include "theme/tessarine_colors.h"
#include "theme/tessarine_theme.h"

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

constexpr int kNarrowWidth = 600;

// These read the theme on each call. Code in a paintEvent gets the current colour at every
// repaint, while labels and style sheets keep the colour they were built with.
QColor cardInk() { return currentTheme().colorScheme.onSurface; }
QColor mutedInk() { return withOpacity(currentTheme().colorScheme.onSurface, 0.62); }
QColor cardFill() { return currentTheme().colorScheme.surface; }

// A button drawn as a bare icon. QAbstractButton supplies the click handling but leaves painting
// to the subclass, hence paintEvent() below. It also serves as a plain picture for the search and
// pin icons, which have no click handler connected.
class IconOnlyButton : public QAbstractButton {
public:
    IconOnlyButton(ShellIcon icon, QColor color, int size, QWidget* parent) : QAbstractButton(parent), icon_(icon), color_(color) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }
    void set(ShellIcon icon, QColor color) {
        icon_ = icon;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintShellIcon(p, icon_, QRectF(rect()).adjusted(3, 3, -3, -3), color_);
    }

private:
    ShellIcon icon_;
    QColor color_;
};

// One project: name and star, covers (wide), genres, counts, last edited and a menu.
class ProjectCard : public QWidget {
public:
    // The card keeps its own copy of the project, since the list it came from is cleared on the
    // next render while an old card may still be waiting for deletion. The child widgets are
    // placed by hand, as the card has no layout.
    ProjectCard(ProviderContainer& container, const tessarine_client::Project& project, bool narrow, QWidget* parent)
        : QWidget(parent), container_(container), project_(project), narrow_(narrow), figures_(projectFigures(project)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::fromStdString(project.name));
        star_ = new IconOnlyButton(project.isPinned ? ShellIcon::star : ShellIcon::starOutline,
                                   project.isPinned ? currentTheme().colorScheme.primary : QColor(0xFF9E9E9E), 26, this);
        star_->setToolTip(project.isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
        QObject::connect(star_, &QAbstractButton::clicked, this, [this] { togglePin(); });
        menu_ = new QToolButton(this);
        menu_->setIcon(shellIcon(ShellIcon::moreHoriz, mutedInk()));
        menu_->setAutoRaise(true);
        menu_->setPopupMode(QToolButton::InstantPopup);
        menu_->setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(menu_);
        menu->addAction(QStringLiteral("Edit"), this, [this] {
            const auto hooks = shellHooksPtr(container_);
            if (hooks->showEditProject) hooks->showEditProject(this, project_);
        });
        menu->addAction(QStringLiteral("Export"), this, [this] {
            const auto hooks = shellHooksPtr(container_);
            if (hooks->showExportProject) hooks->showExportProject(this, project_);
        });
        menu->addAction(QStringLiteral("Delete"), this, [this] { launch(QStringLiteral("ProjectCard"), confirmDelete()); });
        menu_->setMenu(menu);
        if (!narrow_ && project.books && !project.books->empty()) {
            int x = 16;
            for (const auto& book : *project.books) {
                // x starts at 16 and grows by 62, so the limit of 326 lets through 16, 78, 140,
                // 202, 264 and 326, which makes six covers at most.
                if (x > 16 + 5 * 62) break;  // the row shows what fits
                std::optional<QString> path;
                if (book.frontCoverPath) path = QString::fromStdString(*book.frontCoverPath);
                auto* cover = new BookCoverImage(path, BookCoverSide::front, this);
                cover->setGeometry(x, 64, 48, 68);
                // Lets a click on a cover fall through to the card, which opens the details.
                cover->setAttribute(Qt::WA_TransparentForMouseEvents);
                covers_.push_back({cover, QString::fromStdString(book.title)});
                x += 62;
            }
        }
        // Covers need the taller card: they end at 132, their titles at 151, and the text below
        // them starts from 156.
        setMinimumHeight(narrow_ ? 150 : (covers_.empty() ? 170 : 236));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const ProjectFigures& figures() const { return figures_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // With no layout to do it, the star and the menu button are put back at the right edge on
        // each resize.
        star_->move(width() - star_->width() - 12, 12);
        menu_->move(width() - menu_->width() - 10, height() - menu_->height() - 8);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts the 1-pixel outline on pixel centres and inside the
        // widget; without it the outer half of the line would be clipped.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(TessarineColors::mist, 0.35), 1));
        p.setBrush(cardFill());
        p.drawRoundedRect(card, 14, 14);

        const int left = 16;
        // The 48 on the right keeps the title clear of the star, which takes 26 plus its margin of
        // 12.
        const int textWidth = width() - left - 48;
        QFont name = font();
        name.setPixelSize(16);
        name.setBold(true);
        p.setFont(name);
        p.setPen(cardInk());
        const QString title = QString::fromStdString(project_.name);
        // At most two lines, cut with an ellipsis.
        const QFontMetrics fm(name);
        QString first = title;
        QString second;
        if (fm.horizontalAdvance(title) > textWidth) {
            // Shortens the title until it fits, then goes back to the last space so that no word
            // is split. If "The Long Road Home" fits up to "The Long Ro", cut is 11 and the space
            // is at 8, which gives "The Long" and "Road Home". A first word too long for the line
            // has no space to go back to and is cut where it stops fitting.
            int cut = title.size();
            while (cut > 0 && fm.horizontalAdvance(title.left(cut)) > textWidth) --cut;
            const int space = title.left(cut).lastIndexOf(QLatin1Char(' '));
            if (space > 0) cut = space;
            first = title.left(cut);
            second = fm.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, textWidth);
        }
        int y = 14;
        p.drawText(QRect(left, y, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, first);
        y += 22;
        if (!second.isEmpty()) {
            p.drawText(QRect(left, y, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, second);
            y += 22;
        }
        QFont small = font();
        small.setPixelSize(11);
        if (!covers_.empty()) {
            p.setFont(small);
            p.setPen(mutedInk());
            for (const auto& [cover, bookTitle] : covers_)
                p.drawText(QRect(cover->x() - 4, cover->geometry().bottom() + 4, 56, 16), Qt::AlignHCenter,
                           QFontMetrics(small).elidedText(bookTitle, Qt::ElideRight, 56));
            // Covers sit at a fixed height, so with covers the text goes on from 156 whether the
            // title took one line or two.
            y = 156;
        }
        QFont body = font();
        body.setPixelSize(13);
        p.setFont(body);
        p.setPen(mutedInk());
        p.drawText(QRect(left, y + 4, width() - 2 * left, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(body).elidedText(figures_.genresText, Qt::ElideRight, width() - 2 * left));
        y += 28;
        // Counts: books, chapters, scenes.
        const qint64 books = project_.books ? static_cast<qint64>(project_.books->size()) : 0;
        const std::pair<ShellIcon, QString> stats[] = {
            {ShellIcon::book, countText(books, "Book", "Books")},
            {ShellIcon::list, countText(figures_.chapters, "Chapter", "Chapters")},
            {ShellIcon::grid, countText(figures_.scenes, "Scene", "Scenes")},
        };
        int x = left;
        p.setFont(body);
        for (const auto& [icon, text] : stats) {
            paintShellIcon(p, icon, QRectF(x, y + 1, 14, 14), mutedInk());
            p.setPen(cardInk());
            const int w = QFontMetrics(body).horizontalAdvance(text);
            p.drawText(QRect(x + 18, y - 1, w + 4, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
            // Moves past the 18 for the icon and its gap, the text itself and 16 of space, so the
            // counts follow one another whatever their width.
            x += 18 + w + 16;
        }
        // The footer is measured from the bottom edge, unlike the text above it. Its text stops 50
        // short of the right edge to leave room for the menu button.
        const int footer = height() - 36;
        p.setPen(QPen(withOpacity(TessarineColors::mist, 0.3), 1));
        p.drawLine(left, footer, width() - left, footer);
        p.setPen(mutedInk());
        p.setFont(small);
        p.drawText(QRect(left, footer + 4, width() - left - 50, 28), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(small).elidedText(lastEditedText(figures_.lastEdited), Qt::ElideRight, width() - left - 50));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release, and only with the pointer still over the card, so dragging off cancels
        // the click. The star and the menu are child buttons that take their own mouse events, so
        // pressing them doesn't open the details.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        const auto hooks = shellHooksPtr(container_);
        if (hooks->showProjectDetails)
            hooks->showProjectDetails(this, project_,
                                      ProjectDetailsArgs{figures_.chapters, figures_.genresText, figures_.scenes,
                                                         figures_.wordsText, figures_.progress});
    }

private:
    void togglePin() {
        // The lambda captures nothing and takes what it needs as parameters, because a coroutine
        // keeps its parameters in its frame but not the captures, and this lambda object is gone
        // once togglePin() returns. The container goes in by reference and must outlive the task.
        auto run = [](QPointer<ProjectCard> self, ProviderContainer& container, tessarine_client::UuidValue id) -> QCoro::Task<void> {
            const auto hooks = shellHooksPtr(container);
            if (!hooks->togglePinProject) co_return;
            try {
                co_await hooks->togglePinProject(container, id);
            } catch (...) {
                // If a rebuild deletes the card during the wait, the QPointer is null and the
                // message is skipped.
                if (self) showShellMessage(self, QStringLiteral("Error: ") + errorText(std::current_exception()));
            }
        };
        launch(QStringLiteral("ProjectCard"), run(this, container_, project_.id));
    }

    QCoro::Task<void> confirmDelete() {
        // What is needed after the dialog is copied to locals first. A rebuild may delete the card
        // during either wait, and with it the members, so past the first co_await only these
        // locals are used.
        QPointer<ProjectCard> self(this);
        ProviderContainer& container = container_;
        const tessarine_client::Project project = project_;
        const bool confirmed = co_await ConfirmDeleteDialog::show(
            this, QStringLiteral("Delete Project"), deleteProjectMessage(QString::fromStdString(project.name)));
        if (!confirmed) co_return;
        const auto hooks = shellHooksPtr(container);
        if (!hooks->deleteProject) co_return;
        try {
            co_await hooks->deleteProject(container, project);
        } catch (...) {
            if (self) showShellMessage(self, QStringLiteral("Error deleting project: ") + errorText(std::current_exception()));
        }
    }

    ProviderContainer& container_;
    tessarine_client::Project project_;
    bool narrow_;
    ProjectFigures figures_;
    IconOnlyButton* star_ = nullptr;
    QToolButton* menu_ = nullptr;
    std::vector<std::pair<BookCoverImage*, QString>> covers_;
};

// A pinned project: cover, title, first book's title and a green dot.
class PinnedItem : public QWidget {
public:
    PinnedItem(const PinnedItemInfo& info, bool narrow, QWidget* parent) : QWidget(parent), info_(info) {
        setFixedHeight(64);
        // 260 plus the row spacing of 12 is the 272 that rebuildPinned() divides by, so the
        // numbers must change together. A narrow item takes the width of its row instead.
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
        const int w = width() - 52 - 24;
        // Without a subtitle the title is centred over the full height; with one it takes 12 to 32
        // and the subtitle starts at 32.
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
    auto* label = new QLabel(text, parent);
    QFont f = family.isEmpty() ? label->font() : QFont(family);
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

}  // namespace

// ---- search box ----

ProjectSearchBox::ProjectSearchBox(std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("projectSearchBox"));
    // A QWidget subclass doesn't draw a style sheet background unless this attribute is set. The
    // object name limits the rule to this box, so the border doesn't spread to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#projectSearchBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(cardFill().name(), withOpacity(TessarineColors::mist, 0.4).name(QColor::HexArgb)));
    setFixedHeight(38);
    setMinimumWidth(220);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    auto* icon = new IconOnlyButton(ShellIcon::search, mutedInk(), 20, this);
    icon->setCursor(Qt::ArrowCursor);
    icon->setFocusPolicy(Qt::NoFocus);
    row->addWidget(icon);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Search projects..."));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    row->addWidget(field_, 1);
    auto* close = new IconOnlyButton(ShellIcon::close, mutedInk(), 20, this);
    close->setAccessibleName(QStringLiteral("Clear search"));
    close_ = close;
    close_->setVisible(false);
    row->addWidget(close_);
    QObject::connect(close, &QAbstractButton::clicked, this, [this] { clearText(); });
    // textChanged also fires for changes made by code, so clearText() hides the button and reports
    // the empty text through this same path.
    QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        close_->setVisible(!text.isEmpty());
        if (onChanged_) onChanged_(text);
    });
}

void ProjectSearchBox::clearText() { field_->clear(); }

// ---- the section ----

ProjectSectionNew::ProjectSectionNew(ProviderContainer& container, QWidget* parent)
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
    auto* subtitle = textLabel(QStringLiteral("Organize books, drafts, and worlds across all your works."), 14,
                               mutedInk(), header_);
    subtitle->setObjectName(QStringLiteral("projectsSubtitle"));
    auto* help = new HelpIconButton(QStringLiteral("projects"), container_, header_);
    help->setObjectName(QStringLiteral("projectsHelp"));
    search_ = new ProjectSearchBox([this](const QString& text) { onSearchChanged(text); }, header_);
    auto* create = new QPushButton(shellIcon(ShellIcon::plus, currentTheme().colorScheme.onPrimary, 16),
                                   QStringLiteral("New Project"), header_);
    create->setObjectName(QStringLiteral("newProjectButton"));
    create->setCursor(Qt::PointingHandCursor);
    create->setFixedHeight(38);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; padding: 0 16px; font-weight: 600; }")
                              .arg(currentTheme().colorScheme.primary.name(), currentTheme().colorScheme.onPrimary.name()));
    QObject::connect(create, &QPushButton::clicked, this, [this] {
        const auto hooks = shellHooksPtr(container_);
        if (hooks->showNewProject) hooks->showNewProject(this);
    });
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
    auto* pinIcon = new IconOnlyButton(ShellIcon::pushPin, cardInk(), 20, pinnedHeading);
    pinIcon->setCursor(Qt::ArrowCursor);
    pinRow->addWidget(pinIcon);
    pinRow->addWidget(textLabel(QStringLiteral("Pinned Projects"), 16, cardInk(), pinnedHeading, true));
    pinnedHintLabel_ = textLabel(QStringLiteral("Keep your most important projects close at hand."), 12, mutedInk(), pinnedHeading);
    pinRow->addWidget(pinnedHintLabel_);
    pinRow->addStretch(1);
    column->addWidget(pinnedHeading);
    pinnedBox_ = new QWidget(page);
    pinnedBox_->setObjectName(QStringLiteral("pinnedBox"));
    pinnedBox_->setAttribute(Qt::WA_StyledBackground);
    pinnedBox_->setStyleSheet(QStringLiteral("#pinnedBox { background: %1; border-radius: 14px; }").arg(withOpacity(TessarineColors::mist, 0.12).name(QColor::HexArgb)));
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
        // The next page is built 400 pixels before the end is reached. Once the last card exists,
        // loadMore() returns at once.
        if (value >= scroll_->verticalScrollBar()->maximum() - 400) loadMore();
    });
    layoutNarrow_ = narrow();
    arrange_ = std::move(arrange);
    // Comes last because render() uses the grid, the no-match label and the pinned box, which must
    // exist before it can run.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

ProjectSectionNew::~ProjectSectionNew() = default;

// A width of 0 counts as wide; 1 to 599 is narrow, and 600 is wide again.
bool ProjectSectionNew::narrow() const { return width() > 0 && width() < kNarrowWidth; }

void ProjectSectionNew::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize rebuilds only when it crosses the limit. layoutNarrow_ remembers the mode the
    // header was last arranged for.
    if (narrow() != layoutNarrow_) {
        layoutNarrow_ = narrow();
        if (arrange_) arrange_();
        pinnedHintLabel_->setVisible(!layoutNarrow_);
        rebuildCards();
        rebuildPinned();
    }
}

void ProjectSectionNew::onSearchChanged(const QString& text) {
    // Lower-cased once here, so filterProjects() and noMatchText() both receive the lower-case
    // query.
    query_ = text.toLower();
    rebuildCards();
}

void ProjectSectionNew::render(ConsumerRef& ref) {
    const ShellHooks& hooks = shellHooks(ref.container());
    // shown_ holds pointers taken from projects_, so rebuildCards() has to run before shown_ is
    // read again. Both lists start empty, so an unset hook, or a result with an error or without a
    // value, leaves an empty area instead of old data.
    projects_.clear();
    pinned_.clear();
    if (hooks.projectFullList) {
        const auto all = hooks.projectFullList(ref);
        if (const auto* v = all.valueOrNull(); v && !all.hasError()) projects_ = *v;
    }
    if (hooks.pinnedProjects) {
        const auto pins = hooks.pinnedProjects(ref);
        if (const auto* v = pins.valueOrNull(); v && !pins.hasError()) pinned_ = *v;
    }
    currentProjectId_.reset();
    if (hooks.authorProfile) {
        const auto profile = hooks.authorProfile(ref);
        if (const auto* p = profile.valueOrNull(); p && p->currentProjectId)
            currentProjectId_ = QString::fromStdString(p->currentProjectId->toString());
    }
    rebuildCards();
    rebuildPinned();
}

void ProjectSectionNew::rebuildCards() {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The rebuild may come from an event handler of the card itself, so the widget is
            // deleted later, from the event loop, and hidden at once so that old cards don't show
            // beside new ones. The layout item belongs to the caller after takeAt() and can go
            // right away.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    built_ = 0;
    shown_ = filterProjects(projects_, query_);
    // An empty list without a query is not a failed search, so the line stays hidden then.
    const bool none = shown_.empty() && !query_.isEmpty();
    noMatch_->setVisible(none);
    noMatch_->setText(none ? noMatchText(query_) : QString());
    // The author's current project pushes its words into the top bar once drawn.
    if (currentProjectId_) {
        // Looks among the filtered projects, so a search that hides the current project sends no
        // word count.
        for (const auto* p : shown_) {
            if (QString::fromStdString(p->id.toString()) != *currentProjectId_) continue;
            const qint64 words = projectFigures(*p).wordsWritten;
            QPointer<ProjectSectionNew> self(this);
            // Runs once control is back in the event loop, with the count held by value because
            // the project may have been replaced by then.
            QTimer::singleShot(0, this, [self, words] {
                if (!self) return;
                if (TopWindowBarState* bar = topWindowBarState.currentState()) bar->setWordCount(words);
            });
            break;
        }
    }
    loadMore();
}

void ProjectSectionNew::loadMore() {
    const int total = static_cast<int>(shown_.size());
    if (built_ >= total) return;
    const int columns = narrow() ? 1 : 3;
    // built_ counts the cards made so far, so each call goes on from there and the last page may
    // be short. In three columns, card 7 goes to row 2, column 1. Placing relies on the column
    // count staying the same between pages, which holds because a change of mode rebuilds from 0.
    const int end = std::min(total, built_ + kCardsPerPage);
    for (int i = built_; i < end; ++i) {
        auto* card = new ProjectCard(container_, *shown_[static_cast<std::size_t>(i)], narrow(), cardsHost_);
        grid_->addWidget(card, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
    built_ = end;
}

QStringList ProjectSectionNew::cardNames() const {
    QStringList names;
    // Walks the layout, so it names only the cards built so far, not those waiting for a later
    // page.
    for (int i = 0; i < grid_->count(); ++i)
        if (QWidget* w = grid_->itemAt(i)->widget()) names << w->accessibleName();
    return names;
}

// isHidden() reports an explicit hide, whereas isVisible() would also be false while the window
// itself isn't shown.
QString ProjectSectionNew::noMatchLine() const { return noMatch_->isHidden() ? QString() : noMatch_->text(); }

void ProjectSectionNew::rebuildPinned() {
    while (QLayoutItem* item = pinnedLayout_->takeAt(0)) {
        // pinnedEmpty_ is used again, so only its layout item is dropped. The other widgets here
        // are row hosts, and deleting one takes its items with it, because adding an item to the
        // row's layout made the host its parent.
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
    pinnedEmpty_->setVisible(false);
    // Wrapped rows of fixed-width items on wide windows; one under the other when narrow.
    const int perRow = narrow() ? 1 : std::max(1, (pinnedBox_->width() - 32) / 272);
    QHBoxLayout* row = nullptr;
    int inRow = 0;
    for (const auto& project : pinned_) {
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

QStringList ProjectSectionNew::pinnedTitles() const { return pinnedTitles_; }

// Empty when there are pinned projects, since rebuildPinned() then hides the label.
QString ProjectSectionNew::pinnedHint() const { return pinnedEmpty_->isHidden() ? QString() : pinnedEmpty_->text(); }

}  // namespace tessarine_studio
