/*
 * Fetches a draft's chapters, scene contents and matter pages, turns them with the chosen theme
 * into one HTML string and shows it in a frame with a device's proportions. The constructor builds
 * the widgets and starts load, which fills the members and then calls rebuildHtml and render.
 * After that a theme pick rebuilds the HTML before rendering, while a device pick or a resize only
 * changes the frame around it. The state in loading_, error_, themeKey_ and device_ is what render
 * turns into widget state, so it has to be set before render is called.
 */
#include "features/export/book_preview_screen.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"

#include "epub/epub_generator.h"
#include "format/theme_choices.h"

#include "protocol/client.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace tessarine_studio::export_screens {

using namespace tessarine_client;

// The enum value is the index into the table, so the rows must stay in the order of PreviewDevice.
// The table is static, which keeps the returned reference valid after the call.
const DeviceSpec& deviceSpec(PreviewDevice device) {
    static const QColor paper(0xFB, 0xF8, 0xF1);
    static const std::array<DeviceSpec, 4> specs{{
        {"iPhone", 393, 852, 18, 12, paper},
        {"iPad", 700, 940, 18, 12, paper},
        {"Kindle Paperwhite", 500, 700, 18, 12, QColor(0xEE, 0xEC, 0xE4)},
        {"Paperback 6×9", 480, 720, 4, 2, paper},
    }};
    return specs[static_cast<std::size_t>(device)];
}

// The smaller of the two ratios wins, so that both sides fit. A 1064×764 stage and the 500×700
// device give min(1000/500, 700/700) = 1. Nothing caps the scale at 1, so a large stage enlarges
// the frame; a stage under 64 pixels on a side would give a negative ratio, which becomes 0.
double deviceScale(PreviewDevice device, QSizeF stage) {
    const DeviceSpec& d = deviceSpec(device);
    const double s = std::min((stage.width() - 64) / d.width, (stage.height() - 64) / d.height);
    return std::max(0.0, s);
}

BookPreviewScreen::BookPreviewScreen(ProviderContainer& container, Book book, Draft draft, QWidget* parent)
    : QWidget(parent), container_(container), book_(std::move(book)), draft_(std::move(draft)) {
    setObjectName(QStringLiteral("bookPreviewScreen"));
    setAutoFillBackground(true);
    formats_ = container_.read(bookFormatsProvider);
    // Needs formats_ from the line above, since the starting theme is worked out from the book and
    // the saved formats together.
    themeKey_ = tessarine_export::defaultThemeKey(book_, formats_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 16, 8);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(materialIcon(QStringLiteral("close"), 20, palette().color(QPalette::WindowText)));
    close->setAutoRaise(true);
    auto* title = new QLabel(QStringLiteral("Preview — ") + QString::fromStdString(book_.title), bar);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    themeBox_ = new QComboBox(bar);
    themeBox_->setObjectName(QStringLiteral("themeBox"));
    themeBox_->setMinimumWidth(220);
    barRow->addWidget(close);
    barRow->addWidget(title, 1);
    barRow->addWidget(themeBox_);
    column->addWidget(bar);
    auto* devices = new QWidget(this);
    auto* deviceRow = new QHBoxLayout(devices);
    deviceRow->setContentsMargins(16, 4, 16, 8);
    chips_ = new QButtonGroup(this);
    chips_->setExclusive(true);
    for (PreviewDevice d : kPreviewDevices) {
        auto* chip = new QPushButton(QString::fromUtf8(deviceSpec(d).label), devices);
        chip->setCheckable(true);
        chip->setChecked(d == device_);
        chip->setObjectName(QStringLiteral("deviceChip"));
        // The button id is the enum value itself; the idClicked handler and render both cast
        // between the two.
        chips_->addButton(chip, static_cast<int>(d));
        deviceRow->addWidget(chip);
    }
    deviceRow->addStretch(1);
    column->addWidget(devices);
    stage_ = new QWidget(this);
    stage_->setObjectName(QStringLiteral("previewStage"));
    column->addWidget(stage_, 1);
    frame_ = new QWidget(stage_);
    frame_->setObjectName(QStringLiteral("deviceFrame"));
    auto* shadow = new QGraphicsDropShadowEffect(frame_);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 70));
    frame_->setGraphicsEffect(shadow);
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->setContentsMargins(6, 6, 6, 6);
    // Plain HTML suffices for the preview: no scripts, no outside requests.
    view_ = new QTextBrowser(frame_);
    view_->setOpenLinks(false);
    view_->setOpenExternalLinks(false);
    view_->setFrameShape(QFrame::NoFrame);
    frameLayout->addWidget(view_);
    status_ = new QLabel(stage_);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);

    // The signal goes out first, because show waits for it. Deletion is deferred, as this runs
    // inside a signal of a child button that an immediate delete would destroy.
    connect(close, &QToolButton::clicked, this, [this] {
        Q_EMIT closed();
        deleteLater();
    });
    connect(chips_, &QButtonGroup::idClicked, this, [this](int id) { selectDevice(static_cast<PreviewDevice>(id)); });
    // Row i of the box is choice i, because render fills it from the same themeChoices(formats_)
    // call. The range check drops a row that the current formats no longer have. The activated
    // signal comes from a user's pick, not from render setting the index.
    connect(themeBox_, &QComboBox::activated, this, [this](int i) {
        const auto choices = tessarine_export::themeChoices(formats_);
        if (i >= 0 && i < static_cast<int>(choices.size())) selectTheme(choices[static_cast<std::size_t>(i)].id);
    });
    new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        formats_ = ref.watch(bookFormatsProvider);
        render();
    });
    // Started last, because load ends in render, which uses the box, chips, frame and status label
    // built above.
    launch(QStringLiteral("BookPreviewScreen"), load());
}

QCoro::Task<void> BookPreviewScreen::load() {
    const QPointer<BookPreviewScreen> self(this);
    const auto client = container_.read(clientProvider);
    try {
        const auto fetched = co_await client->projects.getChaptersAndScenesForDraft(draft_.id);
        std::vector<Chapter> chapters(fetched.begin(), fetched.end());
        tessarine_export::SceneContents contents;
        for (const Chapter& c : chapters) {
            // A chapter without a scene list adds no contents but stays in the chapters. The
            // scenes of the others are fetched one after another, each request waiting for the one
            // before.
            if (!c.scenes) continue;
            for (const Scene& s : *c.scenes) contents[s.id] = co_await client->projects.getSceneContent(s.id);
        }
        const auto pages = co_await client->frontMatter.getPagesForBook(book_.id);
        if (!self) co_return;
        // The members are filled only once all the requests have succeeded, so a failure halfway
        // leaves no mix of fetched and missing data in them.
        chapters_ = std::move(chapters);
        contents_ = std::move(contents);
        // Cleared first so that a second load does not add the pages twice; disabled pages are
        // left out of the preview.
        pages_.clear();
        for (const auto& p : pages)
            if (p.isEnabled) pages_.push_back(p);
        loading_ = false;
        rebuildHtml();
    } catch (...) {
        const QString text = errorText(std::current_exception());
        if (self) error_ = text;
    }
    // Reached after success and failure alike, so the status label leaves "Loading…" in both
    // cases.
    if (self) render();
}

// Resolves themeKey_ against the provider's current formats and generates the whole preview anew
// from the loaded members. A draft without parts passes an empty list. The string is also kept in
// html_, so that html() returns what was handed to the view rather than the browser's own
// rewriting of it.
void BookPreviewScreen::rebuildHtml() {
    const auto formats = container_.read(bookFormatsProvider);
    const auto spec = tessarine_export::resolveThemeSpec(themeKey_, formats);
    std::vector<BookPart> parts;
    if (draft_.parts) parts.assign(draft_.parts->begin(), draft_.parts->end());
    html_ = QString::fromStdString(
        tessarine_export::EpubGenerator::previewHtml(book_, chapters_, spec, contents_, pages_, parts));
    view_->setHtml(html_);
}

void BookPreviewScreen::selectDevice(PreviewDevice device) {
    // Until the data has arrived there is no page to frame. A failed fetch leaves loading_ set, so
    // picks stay ignored then too. The HTML does not depend on the device, hence no rebuild here.
    if (loading_) return;
    device_ = device;
    render();
}

void BookPreviewScreen::selectTheme(const std::string& key) {
    if (loading_) return;
    themeKey_ = key;
    // Must follow the new themeKey_, which rebuildHtml reads.
    rebuildHtml();
    render();
}

void BookPreviewScreen::render() {
    const auto choices = tessarine_export::themeChoices(formats_);
    {
        // Emptying and refilling the box would otherwise emit index changes for a choice nobody
        // made.
        const QSignalBlocker block(themeBox_);
        themeBox_->clear();
        // Row 0 is the fallback when no choice carries themeKey_; -1 means no selection in an
        // empty box.
        int current = choices.empty() ? -1 : 0;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            QString label = QString::fromStdString(choices[i].label);
            if (choices[i].isSaved) label += QStringLiteral(" (saved)");
            themeBox_->addItem(label);
            if (choices[i].id == themeKey_) current = static_cast<int>(i);
        }
        themeBox_->setCurrentIndex(current);
        themeBox_->setEnabled(!loading_);
    }
    for (auto* chip : chips_->buttons()) {
        chip->setEnabled(!loading_);
        chip->setChecked(chips_->id(chip) == static_cast<int>(device_));
    }
    // The error is tested before loading_, because a failed fetch leaves loading_ true and would
    // otherwise show "Loading…" for good.
    if (error_) {
        status_->setText(QStringLiteral("Preview failed: ") + *error_);
        status_->show();
        frame_->hide();
    } else if (loading_) {
        status_->setText(QStringLiteral("Loading…"));
        status_->show();
        frame_->hide();
    } else {
        status_->hide();
        frame_->show();
    }
    const DeviceSpec& d = deviceSpec(device_);
    // The #deviceFrame selector ties the border to this one widget; without it the text browser
    // inside would inherit the rule.
    frame_->setStyleSheet(
        QStringLiteral("#deviceFrame { background: %1; border: 6px solid #2b2b30; border-radius: %2px; }")
            .arg(d.paper.name())
            .arg(d.frameRadius));
    view_->setStyleSheet(QStringLiteral("QTextBrowser { background: %1; border-radius: %2px; }")
                             .arg(d.paper.name())
                             .arg(d.contentRadius));
    placeFrame();
}

// Gives an empty rectangle while the frame is hidden, as during loading or after an error.
QRect BookPreviewScreen::frameRect() const { return frame_->isVisible() ? frame_->geometry() : QRect(); }

// The frame and the status label are in no layout, so they are placed by hand whenever the device
// or the size changes. On a 1064×764 stage the 500×700 device keeps its size and lands at x =
// (1064 - 500) / 2 = 282, y = 32.
void BookPreviewScreen::placeFrame() {
    const DeviceSpec& d = deviceSpec(device_);
    const double s = deviceScale(device_, QSizeF(stage_->size()));
    const QSize size(static_cast<int>(d.width * s), static_cast<int>(d.height * s));
    frame_->setGeometry(
        QRect(QPoint((stage_->width() - size.width()) / 2, (stage_->height() - size.height()) / 2), size));
    status_->setGeometry(stage_->rect());
}

void BookPreviewScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFrame();
}

void BookPreviewScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

QCoro::Task<void> BookPreviewScreen::show(QWidget* context, ProviderContainer& container, Book book, Draft draft) {
    QWidget* window = context ? context->window() : nullptr;
    auto* screen = new BookPreviewScreen(container, std::move(book), std::move(draft), window);
    if (window) screen->setGeometry(window->rect());
    // Qualified because the static show of this class hides the inherited one.
    screen->QWidget::show();
    screen->raise();
    const QPointer<BookPreviewScreen> guard(screen);
    co_await qCoro(screen, &BookPreviewScreen::closed);
    (void)guard;
}

}  // namespace tessarine_studio::export_screens
