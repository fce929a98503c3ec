/*
 * Searches the publicly shared book formats and lets the author copy one into their own list. Each
 * search runs load() under a new generation number, and load() stores the outcome in view_,
 * status_ and results_, from which render() rebuilds the region. A card's button starts
 * saveCopy(), which records the format's id in copying_ while the request runs, so that cards
 * rebuilt in the meantime still show it as busy. Both coroutines check after their wait that the
 * gallery still exists before they touch its members.
 */
#include "features/export/shared_formats_gallery.h"

#include "features/export/format_builder_rules.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessarine_studio::export_screens {

using tessarine_client::BookFormat;

namespace {

constexpr int kCardWidth = 320;
constexpr int kCardHeight = 160;
constexpr int kCardGap = 12;
// Two rows of cards take 160 + 12 + 160 = 332 pixels and fit; a third makes 504, so the region
// scrolls from the fifth result on.
constexpr int kRegionHeight = 420;

// Every insert, lookup and erase on copying_ uses this text form, so they agree on one key per
// format.
std::string copyKey(const tessarine_client::UuidValue& id) { return id.toString(); }

}  // namespace

SharedFormatCard::SharedFormatCard(const BookFormat& format, QWidget* parent) : QFrame(parent), format_(format) {
    setObjectName(QStringLiteral("sharedFormatCard"));
    setFixedHeight(kCardHeight);
    setMaximumWidth(kCardWidth);
    // The selector names the card itself because labels are frames too and would otherwise get the
    // border as well.
    setStyleSheet(QStringLiteral("#sharedFormatCard { border: 1px solid #d6d3cc; border-radius: 10px; }"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(4);
    name_ = new QLabel(this);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    const QString name = QString::fromStdString(format.name);
    // The name is cut at 320 - 30 = 290 pixels, just inside the 292 that the two side margins of
    // 14 leave. The tooltip keeps the whole name.
    name_->setText(QFontMetrics(bold).elidedText(name, Qt::ElideRight, kCardWidth - 30));
    name_->setToolTip(name);
    author_ = new QLabel(galleryAuthorLine(format), this);
    summary_ = new QLabel(gallerySummary(format), this);
    summary_->setWordWrap(true);
    // Room for two lines of text and 2 spare pixels; a longer summary is clipped so that the
    // button stays inside the fixed card height.
    summary_->setMaximumHeight(summary_->fontMetrics().lineSpacing() * 2 + 2);
    copy_ = new DialogActionButton(QStringLiteral("Save a copy"), DialogActionButton::Kind::primary, this);
    copy_->setObjectName(QStringLiteral("saveCopyButton"));
    col->addWidget(name_);
    col->addWidget(author_);
    col->addWidget(summary_);
    col->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(copy_);
    col->addLayout(bottom);
}

void SharedFormatCard::setCopying(bool copying) { copy_->setLoading(copying); }

SharedFormatsGallery::SharedFormatsGallery(ProviderContainer& container, QWidget* context)
    : container_(container), context_(context) {
    setObjectName(QStringLiteral("sharedFormatsGallery"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* searchRow = new QHBoxLayout;
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("gallerySearch"));
    TessarineDialog::inputDecoration(QStringLiteral("Search"), QStringLiteral("Search by name"),
                                     materialIcon(QStringLiteral("search"), 20, palette().color(QPalette::WindowText)))
        .applyTo(field_);
    searchButton_ = new DialogActionButton(QStringLiteral("Search"), DialogActionButton::Kind::primary, this);
    searchRow->addWidget(field_, 1);
    searchRow->addWidget(searchButton_);
    col->addLayout(searchRow);

    auto* region = new QWidget(this);
    region->setObjectName(QStringLiteral("galleryResults"));
    region->setFixedHeight(kRegionHeight);
    region_ = new QStackedLayout(region);
    auto* busy = new QWidget(region);
    auto* busyLayout = new QVBoxLayout(busy);
    auto* bar = new QProgressBar(busy);
    // An empty range makes the bar show endless activity instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    busyLayout->addWidget(bar, 0, Qt::AlignCenter);
    statusLabel_ = new QLabel(region);
    statusLabel_->setObjectName(QStringLiteral("galleryStatus"));
    statusLabel_->setAlignment(Qt::AlignCenter);
    statusLabel_->setWordWrap(true);
    auto* scroll = new QScrollArea(region);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(kCardGap);
    gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(grid_);
    // render() picks these pages by number, so their order matters: 0 is the progress bar, 1 the
    // status text, 2 the cards.
    region_->addWidget(busy);
    region_->addWidget(statusLabel_);
    region_->addWidget(scroll);
    col->addWidget(region);

    connect(searchButton_, &QPushButton::clicked, this, [this] { search(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { search(); });
    // The first load has no search text and runs as generation 1.
    launch(QStringLiteral("SharedFormatsGallery.load"), load(QString(), ++generation_));
    render();
}

QString SharedFormatsGallery::statusText() const { return statusLabel_->text(); }

// Looks the cards up among the grid's children on each call, which is why render() has to detach
// old cards at once.
QList<SharedFormatCard*> SharedFormatsGallery::cards() const { return grid_->findChildren<SharedFormatCard*>(); }

bool SharedFormatsGallery::isCopying(const tessarine_client::UuidValue& formatId) const {
    return copying_.count(copyKey(formatId)) > 0;
}

void SharedFormatsGallery::search() {
    const QString query = field_->text().trimmed();
    // The number is raised before the request starts, which makes any load still waiting outdated.
    // If search 2 answers after search 3 has begun, 2 no longer equals generation_ and its answer
    // is dropped.
    launch(QStringLiteral("SharedFormatsGallery.load"), load(query, ++generation_));
}

QCoro::Task<void> SharedFormatsGallery::load(QString query, int generation) {
    const QPointer<SharedFormatsGallery> self(this);
    view_ = View::loading;
    render();
    std::optional<std::string> sent;
    // A blank search sends no value rather than an empty string.
    if (!query.isEmpty()) sent = query.toStdString();
    std::vector<BookFormat> found;
    QString failure;
    try {
        const auto client = container_.read(clientProvider);
        const auto answer = co_await client->bookFormat.getPublicFormats(sent);
        found.assign(answer.begin(), answer.end());
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // A newer search replaced this one: its answer is not shown.
    if (!self || generation != generation_) co_return;
    if (!failure.isEmpty()) {
        view_ = View::failed;
        status_ = QStringLiteral("Failed to load: ") + failure;
        results_.clear();
    } else if (found.empty()) {
        view_ = View::empty;
        status_ = QStringLiteral("No shared formats found.");
        results_.clear();
    } else {
        view_ = View::results;
        status_.clear();
        results_ = std::move(found);
    }
    render();
}

// Rebuilds the region from the stored state. Old cards go in every case, also while loading,
// although results_ keeps the previous formats until the new answer arrives.
void SharedFormatsGallery::render() {
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deletion is deferred, so without this cards() would still find the discarded cards.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller; deleting it does not delete its
        // widget.
        delete item;
    }
    statusLabel_->setText(status_);
    switch (view_) {
        case View::loading:
            region_->setCurrentIndex(0);
            return;
        case View::failed:
        case View::empty:
            region_->setCurrentIndex(1);
            return;
        case View::results:
            break;
    }
    region_->setCurrentIndex(2);
    int i = 0;
    for (const BookFormat& format : results_) {
        auto* card = new SharedFormatCard(format, grid_);
        card->setCopying(isCopying(format.id));
        // The format is captured by value because the loop's reference points into results_, which
        // a later load replaces.
        connect(card->copyButton(), &QPushButton::clicked, this, [this, format] {
            if (isCopying(format.id)) return;
            launch(QStringLiteral("SharedFormatsGallery.saveCopy"), saveCopy(format));
        });
        // Two cards a row, filled from the left: the card with index 3 goes to row 1, column 1.
        gridLayout_->addWidget(card, i / 2, i % 2);
        ++i;
    }
}

QCoro::Task<void> SharedFormatsGallery::saveCopy(BookFormat format) {
    const std::string id = copyKey(format.id);
    // Checked here as well as in the click handler, because this method can be called directly.
    // The id is inserted before the first wait, so a second call for the same format returns at
    // once.
    if (copying_.count(id)) co_return;
    const QPointer<SharedFormatsGallery> self(this);
    copying_.insert(id);
    for (auto* card : cards())
        if (card->format().id == format.id) card->setCopying(true);
    QString failure;
    try {
        auto& notifier = container_.read(bookFormatsProvider.notifier());
        co_await notifier.saveCopy(format.id);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self) co_return;
    message(failure.isEmpty() ? QStringLiteral("Saved \"%1\" to your formats.").arg(QString::fromStdString(format.name))
                              : QStringLiteral("Failed to save copy: ") + failure);
    // The id is erased whether the copy succeeded or failed, so the author can try again.
    copying_.erase(id);
    // The cards are looked up anew by id, since a search during the wait may have replaced the
    // ones marked above.
    for (auto* card : cards())
        if (card->format().id == format.id) card->setCopying(false);
}

void SharedFormatsGallery::message(const QString& text) {
    // The context can be destroyed while the gallery lives; the message then goes to the gallery's
    // own window.
    showShellMessage(context_ ? context_.data() : window(), text);
}

TessarineDialog* SharedFormatsGallery::create(ProviderContainer& container, QWidget* context) {
    auto* content = new SharedFormatsGallery(container, context);
    auto* done = TessarineDialog::actionButton(QStringLiteral("Done"), nullptr, true);
    auto* dialog = new TessarineDialog(QStringLiteral("Shared Formatting Themes"), content, QList<QWidget*>{done}, 680);
    dialog->setObjectName(QStringLiteral("sharedFormatsGallery"));
    // Connected only now because the handler needs the dialog, which in turn is built with the
    // button.
    QObject::connect(done, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    return dialog;
}

QCoro::Task<void> SharedFormatsGallery::show(QWidget* context, ProviderContainer& container) {
    co_await showTessarineDialog(context, create(container, context), true);
}

}  // namespace tessarine_studio::export_screens
