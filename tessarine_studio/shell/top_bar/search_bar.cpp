/*
 * Grows from a magnifier button into a search field with a floating panel of grouped hits. Edits
 * restart a delay; when it runs out, runSearch() asks the server in a coroutine and hands the
 * answer to showPanel(), unless a newer generation number has made it stale. While the bar is open
 * an application-wide event filter watches for presses elsewhere. collapse() shrinks the bar and
 * finishCollapse() resets its state, also after a hit was chosen.
 */
#include "shell/top_bar/search_bar.h"

#include "core/providers/server_search.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/registry/registries.h"
#include "ui/components/shell_icons.h"
#include "core/navigation/tessarine_section.h"
#include "shell/top_bar/top_bar_model.h"
#include "core/state/guarded.h"
#include "core/state/consumer.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <vector>

namespace tessarine_studio {

namespace {

// Shared by all search bars. When false, open() and collapse() jump straight to their end state
// without waiting for the animation.
bool gAnimated = true;

int scaled(double v) { return static_cast<int>(std::lround(v * globalUiScaleFactor())); }

// Starting again while the timer runs replaces the callback and restarts the wait, so of several
// quick starts just the last one fires.
class TimerSearchDelay : public SearchDelay {
public:
    TimerSearchDelay() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Runs a copy because the callback may call start() again, which would replace fire_
            // while it is executing.
            auto fire = fire_;
            if (fire) fire();
        });
    }
    void start(int ms, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(ms);
    }
    void cancel() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// The icons a group of hits may name; any other shows the flask.
ShellIcon hitIcon(const QString& name) {
    static constexpr std::pair<const char*, ShellIcon> kIcons[] = {
        {"leaf", ShellIcon::leaf},         {"openBook", ShellIcon::openBook}, {"list", ShellIcon::list},
        {"document", ShellIcon::document}, {"globe", ShellIcon::globe},       {"tree", ShellIcon::tree},
        {"book", ShellIcon::book},         {"grid", ShellIcon::grid},         {"image", ShellIcon::image},
    };
    // Names are compared exactly, including case, and the first match wins.
    for (const auto& [n, icon] : kIcons)
        if (name == QLatin1String(n)) return icon;
    return ShellIcon::flask;
}

// Used for both measuring and painting, so the tooltip's idea of what is cut agrees with what is
// drawn.
QFont hitFont(QFont font, int pixels) {
    font.setPixelSize(pixels);
    return font;
}

// One hit: the kind's icon, the title and the breadcrumb; what does not fit is named whole in
// the tooltip.
class ResultTile : public QAbstractButton {
public:
    ResultTile(const tessarine_client::SearchResult& r, const QString& icon, QWidget* parent)
        : QAbstractButton(parent) {
        title_ = QString::fromStdString(r.title);
        if (r.breadcrumb) breadcrumb_ = QString::fromStdString(*r.breadcrumb);
        icon_ = hitIcon(icon);
        // The tile paints title_ itself; the button's text is set so that panelLines() can read
        // the title back.
        setText(title_);
        setCursor(Qt::PointingHandCursor);
        // One line of text needs 34 pixels, title plus breadcrumb 46. showPanel() adds these
        // heights up to size the panel.
        setFixedHeight(breadcrumb_.isEmpty() ? 34 : 46);
    }

protected:
    // Whether something is cut depends on the width, so the tooltip is worked out on each resize.
    // A cut title is named alone; a cut breadcrumb brings the title with it; if both fit, the
    // tooltip is empty.
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        const int w = textWidth();
        const bool titleCut = QFontMetrics(hitFont(font(), 13)).horizontalAdvance(title_) > w;
        const bool pathCut = QFontMetrics(hitFont(font(), 11)).horizontalAdvance(breadcrumb_) > w;
        QStringList tip;
        if (titleCut || pathCut) tip << title_;
        if (pathCut) tip << breadcrumb_;
        setToolTip(tip.join(QLatin1Char('\n')));
    }
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 20));
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
        }
        paintShellIcon(p, icon_, QRectF(12, height() / 2.0 - 8, 16, 16), withOpacity(kLightInk, 0.8));
        const int x = kTextLeft;
        const int w = textWidth();
        p.setFont(hitFont(font(), 13));
        p.setPen(kLightInk);
        // With a breadcrumb the title fills rows 5 to 25 and the path 24 to 40; without one the
        // title is centred in the whole height.
        const int titleTop = breadcrumb_.isEmpty() ? 0 : 5;
        p.drawText(QRect(x, titleTop, w, breadcrumb_.isEmpty() ? height() : 20), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(title_, Qt::ElideRight, w));
        if (!breadcrumb_.isEmpty()) {
            p.setFont(hitFont(font(), 11));
            p.setPen(withOpacity(kLightInk, 0.55));
            p.drawText(QRect(x, 24, w, 16), Qt::AlignVCenter | Qt::AlignLeft,
                       fitSearchBreadcrumb(breadcrumb_, p.fontMetrics(), w));
        }
    }

private:
    // The icon ends at 12 + 16 = 28, which leaves a gap of 10 before the text.
    static constexpr int kTextLeft = 38;
    int textWidth() const { return width() - kTextLeft - 10; }

    QString title_;
    QString breadcrumb_;
    ShellIcon icon_;
    bool hovered_ = false;
};

class ClearMark : public QAbstractButton {
public:
    explicit ClearMark(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(18, 18);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Clear"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintShellIcon(p, ShellIcon::close, QRectF(rect()).adjusted(3, 3, -3, -3), withOpacity(kLightInk, 0.7));
    }
};

}  // namespace

// Shortens the steps of a path rather than its end, so that each level keeps some room. With 100
// pixels for steps wanting 20, 60 and 50, the first share is 33: the 20 settles and leaves 80. The
// next share is 40, which neither remaining step fits, so both are cut to 40.
QString fitSearchBreadcrumb(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const QString separator = QStringLiteral(" \u203a ");
    const QStringList steps = path.split(separator);
    // A path of one step has nothing to share out, so it is simply cut at the end.
    if (steps.size() < 2) return metrics.elidedText(path, Qt::ElideRight, width);
    // Shares of the room left by the separators: a step shorter than its share keeps its whole
    // width, and what it leaves goes to the longer ones.
    const int room = std::max(0, width - int(steps.size() - 1) * metrics.horizontalAdvance(separator));
    std::vector<int> wanted;
    for (const QString& step : steps) wanted.push_back(metrics.horizontalAdvance(step));
    std::vector<int> given(steps.size(), 0);
    std::vector<bool> settled(steps.size(), false);
    int left = room;
    for (qsizetype open = steps.size(); open > 0;) {
        // The share stays fixed during a pass while left shrinks. A settled step takes no more
        // than its share, so the next share cannot be smaller and earlier decisions stay right.
        const int share = left / int(open);
        bool settledOne = false;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (!settled[i] && wanted[i] <= share) {
                given[i] = wanted[i];
                left -= wanted[i];
                settled[i] = true;
                --open;
                settledOne = true;
            }
        // Another pass is worthwhile only if a step settled, since that may have raised the share.
        // Otherwise the open steps take the share and the loop ends.
        if (settledOne) continue;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (!settled[i]) given[i] = share;
        break;
    }
    QStringList shown;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const auto at = std::size_t(i);
        // A pixel spare for each cut step: the measure of a whole line rounds its parts apart.
        shown << (settled[at] ? steps[i] : metrics.elidedText(steps[i], Qt::ElideRight, std::max(0, given[at] - 1)));
    }
    return shown.join(separator);
}

std::unique_ptr<SearchDelay> makeTimerSearchDelay() { return std::make_unique<TimerSearchDelay>(); }

void SearchBar::setAnimated(bool animated) { gAnimated = animated; }

SearchBar::SearchBar(ProviderContainer& container, QWidget* parent, std::unique_ptr<SearchDelay> delay)
    : QWidget(parent), container_(container), delay_(std::move(delay)) {
    setFixedHeight(scaled(32));
    setToolTip(QStringLiteral("Search"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scaled(30), 0, scaled(6), 0);
    row->setSpacing(4);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Search everything…"));
    field_->setFrame(false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #F7F7FC; border: none; }"));
    field_->setVisible(false);
    // This filter on the field catches Escape; open() adds a second one on the application for
    // mouse presses.
    field_->installEventFilter(this);
    row->addWidget(field_, 1);
    auto* clear = new ClearMark(this);
    clear_ = clear;
    clear_->setVisible(false);
    row->addWidget(clear_);
    QObject::connect(clear, &QAbstractButton::clicked, this, [this] { clearQuery(); });
    // Only the author's edits count; the clear mark and a collapse empty the text without a search.
    QObject::connect(field_, &QLineEdit::textEdited, this, [this](const QString& t) { onQueryChanged(t); });
    QObject::connect(field_, &QLineEdit::textChanged, this,
                     [this](const QString& t) { clear_->setVisible(expanded_ && !t.isEmpty()); });

    // One animation serves both directions: forward to open, backward to collapse.
    expand_ = new QVariantAnimation(this);
    expand_->setDuration(220);
    expand_->setEasingCurve(QEasingCurve::OutCubic);
    expand_->setStartValue(0.0);
    expand_->setEndValue(1.0);
    QObject::connect(expand_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& v) { setExpandValue(v.toDouble()); });
    // Gives the bar its closed width at once, as the animation reports no value before it first
    // runs.
    setExpandValue(0);
}

SearchBar::~SearchBar() {
    if (delay_) delay_->cancel();
    // The panel is a child of the window, not of the bar, so it would outlive the bar if it were
    // not removed here.
    removePanel();
    qApp->removeEventFilter(this);
}

void SearchBar::setExpandValue(double v) {
    expandValue_ = v;
    // Maps 0 to 1 onto widths of 35 to 300 before scaling. Halfway at scale 1 gives 167.5, rounded
    // to 168.
    setFixedWidth(scaled(35 + 265 * v));
    update();
}

void SearchBar::open() {
    if (expanded_) return;
    expanded_ = true;
    collapsing_ = false;
    setCursor(Qt::ArrowCursor);
    setToolTip(QString());
    field_->setVisible(true);
    qApp->installEventFilter(this);
    if (gAnimated) {
        expand_->setDirection(QAbstractAnimation::Forward);
        expand_->start();
    } else {
        setExpandValue(1);
    }
    // Focus is set on the next pass of the event loop, after the mouse press that opened the bar
    // has been handled. The guarded pointer covers a field deleted in between.
    QPointer<QLineEdit> field(field_);
    QTimer::singleShot(0, this, [field] {
        if (field) field->setFocus();
    });
}

void SearchBar::collapse() {
    // A second call during the shrinking would connect finishCollapse() again and restart the
    // animation.
    if (!expanded_ || collapsing_) return;
    collapsing_ = true;
    removePanel();
    if (gAnimated) {
        expand_->stop();
        expand_->setDirection(QAbstractAnimation::Backward);
        QPointer<SearchBar> self(this);
        // The same animation also finishes after opening, so a connection that lasted would
        // collapse the state of a bar that had just opened.
        QObject::connect(
            expand_, &QAbstractAnimation::finished, this, [this] { finishCollapse(); }, Qt::SingleShotConnection);
        expand_->start();
    } else {
        setExpandValue(0);
        finishCollapse();
    }
}

void SearchBar::finishCollapse() {
    delay_->cancel();
    searching_ = false;
    // Makes the number held by any search still in flight outdated, so its late answer is dropped.
    ++*generation_;
    expanded_ = false;
    collapsing_ = false;
    results_.clear();
    field_->clear();
    field_->setVisible(false);
    clear_->setVisible(false);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Search"));
    qApp->removeEventFilter(this);
    update();
}

void SearchBar::clearQuery() {
    field_->clear();
    removePanel();
    results_.clear();
    field_->setFocus();
    update();
}

void SearchBar::onQueryChanged(const QString& text) {
    delay_->cancel();
    if (searchableQuery(text)) {
        // Set before the delay starts, so the arc replaces the magnifier from the first searchable
        // edit and not just during the request.
        searching_ = true;
        update();
        QPointer<SearchBar> self(this);
        delay_->start(kSearchDelayMs, [self, text] {
            if (self) self->runSearch(text);
        });
    } else {
        removePanel();
        results_.clear();
        searching_ = false;
        update();
    }
}

void SearchBar::runSearch(QString query) {
    // Each search takes the next number. If search 1 answers after search 2 has started, it finds
    // 2 in the shared counter and gives up.
    const int generation = ++*generation_;
    // The lambda captures nothing and takes everything as parameters, which the coroutine's frame
    // keeps. Captures would live in the lambda object, which is gone once runSearch() returns
    // while the search may still be suspended. The container is passed by reference and so has to
    // outlive the search.
    auto task = [](QPointer<SearchBar> self, ProviderContainer& container, QString query,
                   std::shared_ptr<int> generations, int generation) -> QCoro::Task<void> {
        std::optional<tessarine_client::UuidValue> authorId;
        if (const auto* p = container.read(authorProfileProvider).valueOrNull()) authorId = p->id;
        // Without a loaded author profile there is nobody to search for, so the busy mark is taken
        // back and no request is sent.
        if (!authorId) {
            if (self) {
                self->searching_ = false;
                self->update();
            }
            co_return;
        }
        std::vector<tessarine_client::SearchResult> found;
        bool ok = true;
        try {
            const ServerSearch search = container.read(serverSearchProvider);
            found = co_await search(*authorId, query);
        } catch (...) {
            // A failure is reported and then runs on to the common end, so the busy mark is still
            // cleared. The hits of the previous search stay as they were.
            reportError(QStringLiteral("SearchBar"), std::current_exception());
            ok = false;
        }
        // The bar may have been destroyed during the wait, so this test must come before any use
        // of self.
        if (!self) co_return;
        // Hits of a search overtaken by a later one, or arriving after the search closed, are dropped.
        if (*generations != generation) co_return;
        // An overtaken search has returned above and leaves the mark to the newer one.
        self->searching_ = false;
        // While the bar shrinks, expanded_ is still true and the generation has not moved on yet.
        // The collapsing_ test keeps an answer arriving then from bringing the panel back.
        if (ok && self->expanded_ && !self->collapsing_) {
            self->results_ = std::move(found);
            if (self->results_.empty()) self->removePanel();
            else self->showPanel();
        }
        self->update();
    };
    launch(QStringLiteral("SearchBar"), task(this, container_, std::move(query), generation_, generation));
}

void SearchBar::showPanel() {
    removePanel();
    // Parented to the window so that the panel can reach below the bar without being clipped by
    // it.
    QWidget* host = window();
    panel_ = new QFrame(host);
    panel_->setObjectName(QStringLiteral("searchResultsPanel"));
    panel_->setStyleSheet(QStringLiteral("#searchResultsPanel { background: %1; border-radius: 10px; }")
                              .arg(TessarineColors::interfaceSecondary.name()));
    auto* shadow = new QGraphicsDropShadowEffect(panel_);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    panel_->setGraphicsEffect(shadow);
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 6, 0, 6);
    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Starts with the layout's margins, 6 above and 6 below. One group with two breadcrumb hits
    // comes to 12 + 26 + 2 * 46 = 130; from 440 on the panel stops growing and the list scrolls.
    int height = 12;
    for (const SearchGroup& group : groupSearchResults(results_, registries(container_))) {
        auto* heading = new QLabel(group.heading.toUpper(), list);
        heading->setObjectName(QStringLiteral("searchGroupHeading"));
        QFont f = heading->font();
        f.setPixelSize(10);
        f.setBold(true);
        heading->setFont(f);
        heading->setContentsMargins(12, 8, 12, 4);
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().colorScheme.primary.name()));
        column->addWidget(heading);
        height += 26;
        for (const auto* hit : group.hits) {
            auto* tile = new ResultTile(*hit, group.icon, list);
            // The click handler keeps its own copy, because the pointer need not stay valid for as
            // long as the tile does.
            const tessarine_client::SearchResult copy = *hit;
            QObject::connect(tile, &QAbstractButton::clicked, this, [this, copy] { onResultSelected(copy); });
            column->addWidget(tile);
            height += tile->height();
        }
    }
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    // Converts a point 38 pixels below the bar's top into the window's coordinates, which the
    // panel's geometry uses.
    const QPoint at = mapTo(host, QPoint(0, 38));
    panel_->setGeometry(at.x(), at.y(), 300, std::min(440, height));
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    panel_->show();
    panel_->raise();
}

void SearchBar::removePanel() {
    if (panel_) {
        panel_->hide();
        // Deleted later because the call may come from a click on a tile inside this very panel.
        // Hiding it first takes it off the screen at once, and the null pointer marks it as
        // closed.
        panel_->deleteLater();
        panel_ = nullptr;
    }
}

bool SearchBar::panelShown() const { return panel_ != nullptr; }

QStringList SearchBar::panelLines() const {
    QStringList lines;
    if (!panel_) return lines;
    // Walks the children in creation order, so each heading comes before its own hits. ResultTile
    // declares no Q_OBJECT, hence the dynamic_cast.
    for (QObject* o : panel_->findChildren<QObject*>()) {
        if (auto* label = qobject_cast<QLabel*>(o); label && label->objectName() == QLatin1String("searchGroupHeading"))
            lines << label->text();
        else if (auto* tile = dynamic_cast<ResultTile*>(o)) lines << tile->text();
    }
    return lines;
}

// Looks through the stored hits, not the tiles. If several share the title the first one is
// chosen, and false means that none matched.
bool SearchBar::chooseHit(const QString& title) {
    for (const auto& r : results_)
        if (QString::fromStdString(r.title) == title) {
            onResultSelected(r);
            return true;
        }
    return false;
}

void SearchBar::onResultSelected(const tessarine_client::SearchResult& chosen) {
    // chosen may refer to an element of results_. Without animation collapse() clears that list
    // before returning, so the hit is copied first.
    const tessarine_client::SearchResult result = chosen;
    collapse();
    container_.read(requestedSectionProvider.notifier()).request(searchTargetSection(result.sectionHint));
    const KindSpec* kind = registries(container_).kind(QString::fromStdString(result.resultType));
    // The section is requested even when the result's type is unknown or its kind has no handler;
    // in those cases nothing more happens.
    if (kind && kind->search.chosen) kind->search.chosen(container_, result.id);
}

void SearchBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (expandValue_ > 0) {
        p.setPen(Qt::NoPen);
        // The field's background fades in with the width, from alpha 0 to 22.
        p.setBrush(QColor(255, 255, 255, int(22 * expandValue_)));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
    // Spans 9 to 25 before scaling, which stays clear of the field's left margin of 30.
    const QRectF iconBox(scaled(9), height() / 2.0 - scaled(8), scaled(16), scaled(16));
    if (searching_ && expanded_) {
        p.setPen(QPen(kLightInk, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(iconBox.adjusted(2, 2, -2, -2), 0, 270 * 16);
    } else {
        paintShellIcon(p, ShellIcon::search, iconBox, withOpacity(kLightInk, 0.85));
    }
}

void SearchBar::mousePressEvent(QMouseEvent* event) {
    if (!expanded_) open();
    QWidget::mousePressEvent(event);
}

// Serves both installations: key presses from the field and mouse presses from anywhere in the
// application.
bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        collapse();
        // Returning true consumes Escape, so nothing else reacts to the same key press.
        return true;
    }
    // Applies only while a panel is open; without one, a press elsewhere leaves the bar expanded.
    if (event->type() == QEvent::MouseButtonPress && panel_ && expanded_) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The watched object can be any widget, so the press is taken in screen coordinates and
        // mapped into the bar and the panel separately.
        const QPoint global = me->globalPosition().toPoint();
        const bool inField = rect().contains(mapFromGlobal(global));
        const bool inPanel = panel_->rect().contains(panel_->mapFromGlobal(global));
        // The event is not consumed, so the press still reaches what lies under the pointer.
        // collapse() clears panel_, so the same press seen again through another object does
        // nothing here.
        if (!inField && !inPanel) collapse();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tessarine_studio
