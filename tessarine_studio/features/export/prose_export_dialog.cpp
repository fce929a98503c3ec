/*
 * Drives one dialog that exports a draft of a book as PDF, DOCX or EPUB; the kind passed at
 * construction decides which fields are built. The author's picks are stored in members, and
 * render() refills the boxes from them, so the members and not the widgets hold the truth.
 * Selecting a book starts loadPages(), which fetches the front matter and preselects a draft.
 * Export starts runExport(), which loads the texts, prepares pictures, generates the bytes and
 * saves them. Both coroutines hold a QPointer to the dialog and test it after waits, because the
 * dialog can be closed meanwhile.
 */
#include "features/export/prose_export_dialog.h"
#include "features/export/prose_print_preview.h"

#include "features/export/export_events.h"
#include "features/export/export_io.h"
#include "features/export/root_bundle_font_loader.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/components/themed_label.h"

#include "book/book_images.h"
#include "docx/docx_generator.h"
#include "epub/epub_generator.h"
#include "format/theme_choices.h"
#include "prose_pdf/pdf_generator.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"
#include "protocol/definitions/project_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio::export_screens {

using namespace tessarine_client;
using tessarine_export::BookFormatSettings;
using tessarine_export::TrimSize;

namespace {

QColor mutedColor(const QWidget* w) { return w->palette().color(QPalette::PlaceholderText); }

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    LabelStyle style;
    style.pixelSize = 12;
    style.bold = true;
    style.color = mutedColor(parent);
    return themedLabel(text, style, parent);
}

// A small, spaced caption followed by a thin rule.
QWidget* sectionDivider(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(10);
    LabelStyle style;
    style.pixelSize = 10;
    style.bold = true;
    style.color = mutedColor(parent);
    auto* caption = themedLabel(text, style, row);
    // font() returns a copy, so the heavier weight and the letter spacing take effect only once
    // the font is set back on the caption.
    QFont f = caption->font();
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    caption->setFont(f);
    auto* rule = new QFrame(row);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
    layout->addWidget(caption);
    // The stretch gives the rule the width that the caption leaves over.
    layout->addWidget(rule, 1);
    return row;
}

QComboBox* dropdown(const QString& objectName, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumHeight(36);
    return box;
}

// Fills the box; `current` is the index shown (-1 shows the hint). Emits nothing.
void fill(QComboBox* box, const QStringList& labels, int current, const QString& hint, bool enabled) {
    // clear() and addItems() move the current index, and without the blocker those steps would
    // send signals.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(labels);
    box->setPlaceholderText(hint);
    // Set after the items are in, because an index into an empty box would not hold.
    box->setCurrentIndex(current);
    box->setEnabled(enabled);
}

QString exportButtonLabel(ProseExportKind kind, PdfOutput output) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a new kind; the return below covers values outside the listed ones.
    switch (kind) {
        case ProseExportKind::pdf:
            return output == PdfOutput::package ? QStringLiteral("Export package") : QStringLiteral("Export PDF");
        case ProseExportKind::docx:
            return QStringLiteral("Export DOCX");
        case ProseExportKind::epub:
            return QStringLiteral("Export EPUB");
    }
    return {};
}

QString dialogTitle(ProseExportKind kind) {
    switch (kind) {
        case ProseExportKind::pdf:
            return QStringLiteral("Export to PDF");
        case ProseExportKind::docx:
            return QStringLiteral("Export to DOCX");
        case ProseExportKind::epub:
            return QStringLiteral("Export to EPUB");
    }
    return {};
}

std::optional<QString> authorName() {
    const auto* profile = currentAuthor();
    // No profile and a profile without a pen name both give nullopt, and the generators then
    // receive no author.
    if (!profile || !profile->penName) return std::nullopt;
    return QString::fromStdString(*profile->penName);
}

}  // namespace

// ---- FrontMatterRow ----

FrontMatterRow::FrontMatterRow(const QString& icon, const QString& label, bool checked, QWidget* parent)
    : QWidget(parent), iconName_(icon) {
    setObjectName(QStringLiteral("frontMatterRow"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(8);
    check_ = new QCheckBox(this);
    check_->setChecked(checked);
    icon_ = new QLabel(this);
    label_ = new QLabel(label, this);
    QFont f = label_->font();
    f.setPixelSize(13);
    label_->setFont(f);
    layout->addWidget(check_);
    layout->addWidget(icon_);
    layout->addWidget(label_, 1);
    // Called by hand once: the check box got its state before the signal was connected, so the
    // first state would otherwise go unstyled.
    restyle(checked);
    connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        restyle(on);
        Q_EMIT toggled(on);
    });
}

QString FrontMatterRow::label() const { return label_->text(); }

void FrontMatterRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // setChecked() makes the check box emit toggled, so a click on the icon or the text takes
        // the same path as a click on the box itself.
        check_->setChecked(!check_->isChecked());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FrontMatterRow::restyle(bool checked) {
    QColor color = palette().color(QPalette::WindowText);
    if (!checked) color.setAlphaF(0.45f);
    icon_->setPixmap(materialIcon(iconName_, 15, color).pixmap(15, 15));
    // HexArgb carries the dimming into the style rule. Black at 0.45 opacity has an alpha of about
    // 115, hex 73, and becomes #73000000; the plain color name would drop the alpha.
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

// ---- ProseExportDialog ----

ProseExportDialog::ProseExportDialog(ProviderContainer& container, ProseExportKind kind, QWidget* context)
    : container_(container), kind_(kind), context_(context) {
    setObjectName(QStringLiteral("proseExportDialog"));
    // The widgets must exist before the binding is made, because its callback ends in render().
    build();
    new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto project = ref.watch(initialLoadProvider);
        // books_ is refilled on each change, while book_ is a copy of its own. A selection
        // therefore survives a reload, and render() finds it again by id.
        books_.clear();
        if (const auto* loaded = project.valueOrNull(); loaded && *loaded && (*loaded)->books)
            books_.assign((*loaded)->books->begin(), (*loaded)->books->end());
        formats_ = ref.watch(bookFormatsProvider);
        render();
    });
    // Once the first frame is up: the current project's first book, when it is there already.
    QTimer::singleShot(0, this, [this] {
        // A book picked before this runs is kept. If the project is still loading, books_ is empty
        // here and the choice is left to the author.
        if (!book_ && !books_.empty()) selectBook(books_.front());
    });
}

TessarineDialog* ProseExportDialog::frame() const {
    // The result is null until this widget sits under a dialog, which is why create() renders once
    // more after building one.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* d = qobject_cast<TessarineDialog*>(w)) return d;
    return nullptr;
}

void ProseExportDialog::build() {
    stack_ = new QStackedLayout(this);
    settings_ = new QWidget(this);
    auto* column = new QVBoxLayout(settings_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The order of the addField() calls is the order on screen.
    auto addField = [&](const QString& label, QWidget* field) {
        column->addWidget(fieldLabel(label, settings_));
        column->addWidget(field);
        column->addSpacing(8);
    };
    bookBox_ = dropdown(QStringLiteral("bookBox"), settings_);
    draftBox_ = dropdown(QStringLiteral("draftBox"), settings_);
    targetBox_ = dropdown(QStringLiteral("targetBox"), settings_);
    themeBox_ = dropdown(QStringLiteral("themeBox"), settings_);
    addField(QStringLiteral("Book"), bookBox_);
    addField(QStringLiteral("Draft"), draftBox_);
    addField(QStringLiteral("Publishing Target"), targetBox_);
    // The output box, the cover row and the print layout check exist for PDF only, the trim box
    // for PDF and DOCX, and the page note for EPUB. Code that uses them therefore tests kind_ or
    // the pointer first.
    if (kind_ == ProseExportKind::pdf) {
        outputBox_ = dropdown(QStringLiteral("outputBox"), settings_);
        addField(QStringLiteral("Output"), outputBox_);
        coverRow_ = new QWidget(settings_);
        auto* coverColumn = new QVBoxLayout(coverRow_);
        coverColumn->setContentsMargins(0, 0, 0, 8);
        coverColumn->setSpacing(2);
        coverCheck_ = new QCheckBox(QStringLiteral("Include digital cover page"), coverRow_);
        coverCheck_->setObjectName(QStringLiteral("digitalCoverCheck"));
        LabelStyle note;
        note.pixelSize = 12;
        note.color = mutedColor(this);
        coverColumn->addWidget(coverCheck_);
        coverColumn->addWidget(themedLabel(
            QStringLiteral("Off by default; enable only when the recipient requests it."), note, coverRow_));
        column->addWidget(coverRow_);
        trimBox_ = dropdown(QStringLiteral("trimBox"), settings_);
        addField(QStringLiteral("Trim Size"), trimBox_);
        // The check box and its long text side by side; the text wraps and toggles it too.
        auto* layoutRow = new QWidget(settings_);
        auto* layoutLine = new QHBoxLayout(layoutRow);
        layoutLine->setContentsMargins(0, 0, 0, 0);
        printLayoutCheck_ = new QCheckBox(layoutRow);
        printLayoutCheck_->setObjectName(QStringLiteral("printLayoutCheck"));
        auto* layoutText = new QLabel(
            QStringLiteral(
                "Print-book layout (gutter margins, running headers, outer page numbers, roman front matter)"),
            layoutRow);
        layoutText->setWordWrap(true);
        layoutText->setObjectName(QStringLiteral("printLayoutText"));
        // eventFilter() recognizes this label by its object name, so the name there and here must
        // stay the same.
        layoutText->installEventFilter(this);
        layoutLine->addWidget(printLayoutCheck_, 0, Qt::AlignTop);
        layoutLine->addWidget(layoutText, 1);
        column->addWidget(layoutRow);
        column->addSpacing(8);
        // render() sets coverCheck_ under a signal blocker, so this slot sees the author's clicks
        // and not the refresh.
        connect(coverCheck_, &QCheckBox::toggled, this, [this](bool on) { includeCover_ = on; });
        connect(printLayoutCheck_, &QCheckBox::toggled, this, [this](bool on) { printLayout_ = on; });
        // activated is sent when the user chooses an entry, not by setCurrentIndex(), so render()
        // cannot set off a pick.
        connect(outputBox_, &QComboBox::activated, this, [this](int i) {
            // The list depends on the target. Asking outputsFor() again gives the same order that
            // render() used to fill the box, so the row number fits.
            const auto offered = outputsFor(target_);
            if (i >= 0 && i < static_cast<int>(offered.size())) pickOutput(offered[static_cast<std::size_t>(i)]);
        });
        connect(trimBox_, &QComboBox::activated, this, [this](int i) {
            if (i >= 0 && i < static_cast<int>(std::size(tessarine_export::kAllTrimSizes)))
                pickTrimSize(tessarine_export::kAllTrimSizes[i]);
        });
    } else if (kind_ == ProseExportKind::docx) {
        trimBox_ = dropdown(QStringLiteral("pageSizeBox"), settings_);
        addField(QStringLiteral("Page Size"), trimBox_);
        // Index 1 means A4 because render() lists letter first and A4 second; the two places must
        // change together.
        connect(trimBox_, &QComboBox::activated, this,
                [this](int i) { pickTrimSize(i == 1 ? TrimSize::a4 : TrimSize::letter); });
    }
    addField(QStringLiteral("Formatting Theme"), themeBox_);

    matterSection_ = new QWidget(settings_);
    auto* matterColumn = new QVBoxLayout(matterSection_);
    matterColumn->setContentsMargins(0, 0, 0, 0);
    matterColumn->setSpacing(2);
    matterColumn->addWidget(sectionDivider(QStringLiteral("FRONT MATTER"), matterSection_));
    auto* list = new QWidget(matterSection_);
    matterList_ = new QVBoxLayout(list);
    matterList_->setContentsMargins(0, 0, 0, 0);
    matterList_->setSpacing(0);
    matterColumn->addWidget(list);
    column->addWidget(matterSection_);
    if (kind_ == ProseExportKind::epub) {
        pageNote_ = new QFrame(settings_);
        pageNote_->setObjectName(QStringLiteral("pageNumberNote"));
        pageNote_->setStyleSheet(
            QStringLiteral("#pageNumberNote { background: rgba(66,133,244,22); border: 1px solid rgba(66,133,244,70); "
                           "border-radius: 8px; }"));
        auto* noteRow = new QHBoxLayout(pageNote_);
        noteRow->setContentsMargins(10, 8, 10, 8);
        auto* icon = new QLabel(pageNote_);
        icon->setPixmap(materialIcon(QStringLiteral("info_outline"), 16, mutedColor(this)).pixmap(16, 16));
        auto* text =
            new QLabel(QStringLiteral("Page numbers are not included in EPUB files. E-readers calculate pages "
                                      "automatically based on the reader's chosen font size and screen dimensions."),
                       pageNote_);
        text->setWordWrap(true);
        noteRow->addWidget(icon, 0, Qt::AlignTop);
        noteRow->addWidget(text, 1);
        column->addSpacing(8);
        column->addWidget(pageNote_);
    }
    // The stretch takes the spare height, so the fields stay together at the top.
    column->addStretch(1);
    stack_->addWidget(settings_);

    progressView_ = new QWidget(this);
    progressView_->setMinimumHeight(140);
    auto* progressColumn = new QVBoxLayout(progressView_);
    progressColumn->setAlignment(Qt::AlignCenter);
    auto* spinner = new QProgressBar(progressView_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    progressLabel_ = new QLabel(QStringLiteral("Exporting…"), progressView_);
    progressLabel_->setObjectName(QStringLiteral("progressText"));
    progressLabel_->setAlignment(Qt::AlignCenter);
    progressColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    progressColumn->addSpacing(12);
    progressColumn->addWidget(progressLabel_);
    stack_->addWidget(progressView_);

    cancelButton_ = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    exportButton_ = TessarineDialog::actionButton(exportButtonLabel(kind_, output_), {}, true);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        if (auto* d = frame()) d->closeWith(std::nullopt);
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        // The button is disabled in these states as well; the test stops a click that comes in
        // before the next render(), and runExport() checks once more.
        if (exporting_ || !book_ || !draft_) return;
        launch(QStringLiteral("ProseExportDialog"), runExport());
    });
    connect(bookBox_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(books_.size())) selectBook(books_[static_cast<std::size_t>(i)]);
    });
    connect(draftBox_, &QComboBox::activated, this, [this](int i) {
        // The box was filled from book_->drafts in the same order, so its row number is the index
        // into that list. The other tests cover a missing book or a book without drafts.
        if (!book_ || !book_->drafts || i < 0 || i >= static_cast<int>(book_->drafts->size())) return;
        pickDraft((*book_->drafts)[static_cast<std::size_t>(i)]);
    });
    connect(targetBox_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(kPublishingTargets.size()))
            pickTarget(kPublishingTargets[static_cast<std::size_t>(i)]);
    });
    connect(themeBox_, &QComboBox::activated, this, [this](int i) {
        // The row is turned into the id of the choice. A row number would point at another theme
        // once saved formats are added or removed, while the id goes on naming the same one.
        const auto choices = tessarine_export::themeChoices(formats_);
        if (i >= 0 && i < static_cast<int>(choices.size())) pickTheme(choices[static_cast<std::size_t>(i)].id);
    });
}

bool ProseExportDialog::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release on the long text acts like a click on the check box. The toggle sends its
    // signal, which updates printLayout_, and returning true keeps the event from the label.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("printLayoutText") &&
        printLayoutCheck_) {
        printLayoutCheck_->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QList<FrontMatterRow*> ProseExportDialog::matterRows() const { return matterSection_->findChildren<FrontMatterRow*>(); }

QString ProseExportDialog::matterSectionText() const {
    // Returns at the first match, so the loop runs at most once. While front matter rows or the
    // spinner are shown there is no such label, and the result is empty.
    for (auto* label : matterSection_->findChildren<QLabel*>(QStringLiteral("matterEmpty"))) return label->text();
    return {};
}

QString ProseExportDialog::progressText() const { return progress_.value_or(QString()); }

void ProseExportDialog::render() {
    // A render() that is started from inside this one is dropped; the outer call goes on and fills
    // the rest.
    if (rendering_) return;
    rendering_ = true;
    // Book
    {
        QStringList labels;
        int current = -1;
        for (std::size_t i = 0; i < books_.size(); ++i) {
            labels << QString::fromStdString(books_[i].title);
            // Compared by id, since book_ is a copy and books_ may have been reloaded. If the book
            // is no longer in the list, current stays -1 and the hint is shown.
            if (book_ && books_[i].id == book_->id) current = static_cast<int>(i);
        }
        fill(bookBox_, labels, current,
             books_.empty() ? QStringLiteral("No books in this project") : QStringLiteral("Select a book"),
             !books_.empty());
    }
    // Draft
    {
        QStringList labels;
        int current = -1;
        if (book_ && book_->drafts)
            for (const Draft& d : *book_->drafts) {
                // Read before the label is appended, so the size equals the index this draft is
                // about to get: with one label already in the list, the second draft gets 1.
                if (draft_ && d.id == draft_->id) current = labels.size();
                labels << draftLabel(d);
            }
        fill(draftBox_, labels, current,
             book_ ? QStringLiteral("Select a draft") : QStringLiteral("Select a book first"), book_.has_value());
    }
    // Target
    {
        QStringList labels;
        int current = -1;
        for (std::size_t i = 0; i < kPublishingTargets.size(); ++i) {
            labels << targetLabel(kPublishingTargets[i]);
            if (kPublishingTargets[i] == target_) current = static_cast<int>(i);
        }
        fill(targetBox_, labels, current, QStringLiteral("Select publishing target"), true);
    }
    if (kind_ == ProseExportKind::pdf) {
        QStringList labels;
        int current = -1;
        for (PdfOutput o : outputsFor(target_)) {
            if (o == output_) current = labels.size();
            labels << outputLabel(o);
        }
        fill(outputBox_, labels, current, QStringLiteral("Select PDF output"), true);
        // Only this pair offers the cover page. pickTarget() clears the tick when the target
        // leaves submission; a change of output keeps it, and runExport() reads it for the
        // standard PDF alone.
        coverRow_->setVisible(target_ == PublishingTarget::submission && output_ == PdfOutput::standard);
        {
            // Without the blocker the refresh would run the slot that writes includeCover_.
            const QSignalBlocker block(coverCheck_);
            coverCheck_->setChecked(includeCover_);
        }
        QStringList trims;
        int trimIndex = -1;
        for (TrimSize t : tessarine_export::kAllTrimSizes) {
            if (t == trim_) trimIndex = trims.size();
            // The length is passed along, so the label text does not have to end in a null byte.
            trims << QString::fromUtf8(tessarine_export::label(t).data(),
                                       static_cast<int>(tessarine_export::label(t).size()));
        }
        fill(trimBox_, trims, trimIndex, QStringLiteral("Select trim size"), true);
    } else if (kind_ == ProseExportKind::docx) {
        QStringList sizes;
        for (TrimSize t : {TrimSize::letter, TrimSize::a4})
            sizes << QString::fromUtf8(tessarine_export::label(t).data(),
                                       static_cast<int>(tessarine_export::label(t).size()));
        fill(trimBox_, sizes, trim_ == TrimSize::a4 ? 1 : 0, QStringLiteral("Select page size"), true);
    }
    // Theme: a key no longer among the choices shows the first one.
    {
        const auto choices = tessarine_export::themeChoices(formats_);
        QStringList labels;
        int current = choices.empty() ? -1 : 0;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            QString label = QString::fromStdString(choices[i].label);
            if (choices[i].isSaved) label += QStringLiteral(" (saved)");
            labels << label;
            if (choices[i].id == themeKey_) current = static_cast<int>(i);
        }
        fill(themeBox_, labels, current, QStringLiteral("Select a formatting theme"), true);
    }
    matterSection_->setVisible(book_.has_value());
    if (pageNote_) pageNote_->setVisible(book_.has_value());
    renderMatter();
    exportButton_->setText(exportButtonLabel(kind_, output_));
    // Export needs a book and a draft. After a book is selected the button therefore stays off
    // until loadPages() preselects a draft or the author picks one.
    exportButton_->setEnabled(book_ && draft_ && !exporting_);
    stack_->setCurrentWidget(exporting_ ? progressView_ : settings_);
    progressLabel_->setText(progress_.value_or(QStringLiteral("Exporting…")));
    // The dialog can be missing on early calls. With it, the row is hidden for as long as the
    // export runs, so Cancel is out of reach too.
    if (auto* d = frame(); d && d->actionRow()) d->actionRow()->setVisible(!exporting_);
    rendering_ = false;
}

void ProseExportDialog::renderMatter() {
    // takeAt() hands the item over without deleting it or its widget, so both are disposed of
    // here.
    while (QLayoutItem* item = matterList_->takeAt(0)) {
        // Out of the tree at once, so that nobody finds the old rows before they are deleted.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // The deletion waits for the event loop, so a row that is still handling an event is
            // not destroyed under it.
            w->deleteLater();
        }
        delete item;
    }
    // The order of the cases matters: no book shows nothing, a running load shows the spinner, and
    // only then does an empty pages_ mean that the book has no pages. Tested earlier, the empty
    // list would give that answer while the request is still out.
    if (!book_) return;
    if (loadingPages_) {
        auto* spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(60, 4);
        matterList_->addWidget(spinner);
        return;
    }
    if (pages_.empty()) {
        auto* none = new QLabel(QStringLiteral("No front matter pages configured for this book."));
        none->setObjectName(QStringLiteral("matterEmpty"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(mutedColor(this).name()));
        matterList_->addWidget(none);
        return;
    }
    for (const FrontMatterPage& page : pages_) {
        const std::string id = page.id.toString();
        // The tick comes from enabledIds_ and not from the old row, so it survives this rebuild,
        // for example after another theme was picked.
        auto* row = new FrontMatterRow(matterPageIcon(page.pageType), matterPageTitle(page), enabledIds_.contains(id));
        row->setProperty("pageId", QString::fromStdString(id));
        // The id is captured by value, because both the loop variable and pages_ can be gone by
        // the time the row is clicked.
        connect(row, &FrontMatterRow::toggled, this, [this, id](bool on) { setPageEnabled(id, on); });
        matterList_->addWidget(row);
    }
}

// Clears what belonged to the previous book and shows the loading state before the request goes
// out. The theme returns to the default of the new book.
void ProseExportDialog::selectBook(const Book& book) {
    // Each selection takes a number of its own. If book A gets 4 and book B then gets 5, a late
    // answer for A still carries 4, differs from bookPick_ and is dropped by loadPages().
    // Selecting the same book twice also gives two numbers, which a comparison of book ids could
    // not tell apart.
    const int pick = ++bookPick_;
    book_ = book;
    draft_.reset();
    draftPickedByHand_ = false;
    themeKey_ = tessarine_export::defaultThemeKey(book, formats_);
    pages_.clear();
    enabledIds_.clear();
    loadingPages_ = true;
    // Rendered before the launch, so that the spinner and the empty draft box are up while the
    // request is out.
    render();
    launch(QStringLiteral("ProseExportDialog"), loadPages(book, pick));
}

// The book is taken by value. The callers can pass a reference into books_, and the binding may
// refill that list during the wait.
QCoro::Task<void> ProseExportDialog::loadPages(Book book, int pick) {
    const QPointer<ProseExportDialog> self(this);
    const auto client = container_.read(clientProvider);
    std::vector<FrontMatterPage> pages;
    bool ok = true;
    try {
        const auto fetched = co_await client->frontMatter.getPagesForBook(book.id);
        pages.assign(fetched.begin(), fetched.end());
    } catch (...) {
        // The failure is only noted, so that the code below still runs and takes the spinner away.
        ok = false;
    }
    // An answer for a book no longer selected is dropped.
    if (!self || pick != bookPick_) co_return;
    loadingPages_ = false;
    if (ok) {
        // A stable sort keeps pages with the same sortOrder in the order in which the server sent
        // them.
        std::stable_sort(pages.begin(), pages.end(),
                         [](const FrontMatterPage& a, const FrontMatterPage& b) { return a.sortOrder < b.sortOrder; });
        pages_ = std::move(pages);
        // The ticks start from each page's own isEnabled; from then on they change through
        // setPageEnabled() and are not written to the pages.
        enabledIds_.clear();
        for (const auto& p : pages_)
            if (p.isEnabled) enabledIds_.insert(p.id.toString());
        // A draft the author picked while the pages loaded stays picked.
        if (!draftPickedByHand_) {
            // preselectedDraft() may return null. draft_ then stays empty and Export stays off.
            if (const Draft* d = preselectedDraft(book)) draft_ = *d;
        }
    }
    render();
}

void ProseExportDialog::pickDraft(const Draft& draft) {
    draft_ = draft;
    // Tells a loadPages() that is still waiting to leave the draft alone; selectBook() resets it
    // for the next book.
    draftPickedByHand_ = true;
    render();
}

void ProseExportDialog::pickTarget(PublishingTarget target) {
    target_ = target;
    // The cover tick and the output both depend on the target, so they are adjusted before
    // render() rather than left at a choice that the new target does not offer.
    if (kind_ == ProseExportKind::pdf && target != PublishingTarget::submission) {
        includeCover_ = false;
        output_ = outputAfterTargetChange(output_, target);
    }
    render();
}

void ProseExportDialog::pickTheme(const std::string& key) {
    themeKey_ = key;
    render();
}

void ProseExportDialog::pickOutput(PdfOutput output) {
    output_ = output;
    render();
}

void ProseExportDialog::pickTrimSize(TrimSize size) {
    trim_ = size;
    render();
}

void ProseExportDialog::setPageEnabled(const std::string& pageId, bool enabled) {
    // No render() here: the row has already restyled itself, and a rebuild would replace the very
    // row whose signal is being handled.
    if (enabled) enabledIds_.insert(pageId);
    else enabledIds_.erase(pageId);
}

void ProseExportDialog::setProgress(std::optional<QString> text) {
    progress_ = std::move(text);
    // Updates the label alone, since a full render() for each loaded scene would refill the boxes
    // and rebuild the rows.
    progressLabel_->setText(progress_.value_or(QStringLiteral("Exporting…")));
}

// Leads back to the settings view with the author's picks as they were. It serves a failed export,
// one that was not saved and a preview that was not confirmed.
void ProseExportDialog::finishExport() {
    exporting_ = false;
    progress_.reset();
    render();
}

void ProseExportDialog::showMessage(const QString& text) {
    // context_ is a guarded pointer in use here: if that widget has gone, the dialog's own window
    // shows the message.
    QWidget* target = context_ ? context_.data() : window();
    showShellMessage(target, text);
}

std::string ProseExportDialog::serverAddress() const {
    const auto client = container_.read(clientProvider);
    // Without a client the address is an empty string.
    return client ? client->serverAddress() : std::string();
}

// Builds the format in layers: the theme comes first, then the line height of the target and the
// chosen trim size, and last the print-book layout. The layout comes last so that it works on the
// trim size the author chose and not on the one from the theme.
BookFormatSettings ProseExportDialog::exportFormat() const {
    BookFormatSettings::Changes changes;
    changes.lineHeight = targetLineHeight(target_);
    // EPUB has no trim box, so its format keeps the value from the theme.
    if (kind_ != ProseExportKind::epub) changes.trimSize = trim_;
    BookFormatSettings spec = tessarine_export::resolveThemeSpec(themeKey_, formats_).copyWith(changes);
    if (kind_ == ProseExportKind::pdf && printLayout_) spec = withPrintBookLayout(spec);
    return spec;
}

QCoro::Task<std::optional<QByteArray>> ProseExportDialog::downloadOrnament(const BookFormatSettings& spec) {
    // The ornament is optional: each failure here gives nullopt, and the export goes on without
    // it. Members are read only before the wait, and spec belongs to the suspended caller, so no
    // QPointer is needed.
    if (spec.sceneBreakStyle != tessarine_export::SceneBreakStyle::custom) co_return std::nullopt;
    const auto address = storedImageAddress(spec.sceneBreakCustomImagePath, serverAddress());
    if (!address) co_return std::nullopt;
    try {
        const HttpBody body = co_await httpGet(*address);
        // Bytes that are no picture make no ornament.
        if (!tessarine_export::readBookImage(body.bytes)) co_return std::nullopt;
        co_return body.bytes;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::vector<tessarine_export::cover::PrintCoverAsset>> ProseExportDialog::downloadCoverAssets(
    const Book& book, const tessarine_export::cover::CoverComposition& composition) {
    std::vector<tessarine_export::cover::PrintCoverAsset> result;
    const std::vector<std::string> ids = composition.assetIds();
    // A cover without pictures asks the server for nothing.
    if (ids.empty()) co_return result;
    const QPointer<ProseExportDialog> self(this);
    const auto client = container_.read(clientProvider);
    // Read before the first wait, so the loop below needs neither the dialog nor its container.
    const std::string server = serverAddress();
    const auto listed = co_await client->pictureBook.getAssetsForProject(book.projectId);
    for (const auto& asset : listed) {
        const std::string id = asset.id.toString();
        // The request returns the assets of the whole project; those that the cover does not use
        // are skipped before a download is made.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
        std::optional<QByteArray> bytes;
        // A path the server stored is read from that server; a web address as it stands.
        if (const auto address = storedImageAddress(asset.storagePath, server)) {
            try {
                bytes = (co_await httpGet(*address)).bytes;
            } catch (...) {
                // Without bytes the cover's checks name the missing picture.
            }
        }
        // Added with or without bytes. A used id that is missing from the project's list gets no
        // entry at all.
        result.push_back({id, asset.altText, std::move(bytes)});
    }
    co_return result;
}

QCoro::Task<void> ProseExportDialog::runExport() {
    if (!book_ || !draft_ || exporting_) co_return;
    const QPointer<ProseExportDialog> self(this);
    // The copies keep the export on one book and one draft, whatever happens to the members during
    // the waits.
    const Book book = *book_;
    const Draft draft = *draft_;
    const auto formats = formats_;
    exporting_ = true;
    progress_ = QStringLiteral("Loading chapters…");
    render();
    try {
        const auto client = container_.read(clientProvider);
        const auto fetched = co_await client->projects.getChaptersAndScenesForDraft(draft.id);
        if (!self) co_return;
        std::vector<Chapter> chapters(fetched.begin(), fetched.end());
        // Counted before loading so that the progress has a fixed end. Chapters with 2 and 3
        // scenes and one without a scene list give a total of 5.
        int total = 0;
        for (const Chapter& c : chapters) total += c.scenes ? static_cast<int>(c.scenes->size()) : 0;
        setProgress(sceneProgress(0, total));
        tessarine_export::SceneContents contents;
        int loaded = 0;
        for (const Chapter& c : chapters) {
            if (!c.scenes) continue;
            for (const Scene& s : *c.scenes) {
                // The scenes are fetched one after another, so the count in the progress text
                // rises by one each time. A closed dialog ends the export at the check after the
                // loop.
                auto content = co_await client->projects.getSceneContent(s.id);
                contents[s.id] = std::move(content);
                ++loaded;
                if (self) setProgress(sceneProgress(loaded, total));
            }
        }
        if (!self) co_return;

        QByteArray coverBytes;
        // Bytes and media type form a pair: wherever one is replaced below, the other has to be
        // replaced with it.
        std::string coverType = "image/png";
        if (kind_ == ProseExportKind::epub) {
            setProgress(QStringLiteral("Preparing cover…"));
            if (const auto address = storedImageAddress(book.frontCoverPath, serverAddress())) {
                try {
                    const HttpBody body = co_await httpGet(*address);
                    // The bytes decide: a page that is no picture counts as a failed download.
                    const auto image = tessarine_export::readBookImage(body.bytes);
                    // Caught just below, so a file that is not a picture gets the same message and
                    // the same default cover as a failed download.
                    if (!image) throw ExportError("Exception: The cover is not an image.");
                    coverBytes = image->bytes;
                    coverType = image->mediaType;
                } catch (...) {
                    if (self)
                        showMessage(
                            QStringLiteral("Cover image could not be downloaded (%1) — using the default cover.")
                                .arg(errorText(std::current_exception())));
                }
            }
            // Covers a book without a stored cover as well as a failed download. Only the failure
            // has shown a message by now.
            if (coverBytes.isEmpty()) {
                coverBytes = defaultCoverBytes();
                coverType = "image/png";
            }
            // The code that follows reads pages_, enabledIds_ and the format members, so the
            // dialog must still exist.
            if (!self) co_return;
        }

        std::vector<FrontMatterPage> chosen;
        // Walking pages_ keeps the order that loadPages() sorted; enabledIds_ only says which
        // pages are in.
        for (const auto& p : pages_)
            if (enabledIds_.contains(p.id.toString())) chosen.push_back(p);
        const BookFormatSettings spec = exportFormat();
        auto ornament = co_await downloadOrnament(spec);
        if (!self) co_return;

        tessarine_export::BookExportInput input;
        input.author = authorName() ? std::optional<std::string>(authorName()->toStdString()) : std::nullopt;
        input.book = book;
        input.chapters = chapters;
        // A draft without parts leaves the list empty.
        if (draft.parts) input.parts.assign(draft.parts->begin(), draft.parts->end());
        input.frontMatterPages = chosen;
        input.sceneContents = std::move(contents);
        input.format = spec;
        input.sceneBreakImage = ornament;

        QByteArray bytes;
        QString fileName;
        QString extension;
        const QString stem = safeTitle(QString::fromStdString(book.title));
        if (kind_ == ProseExportKind::epub) {
            setProgress(QStringLiteral("Generating EPUB…"));
            tessarine_export::EpubInput epub;
            // Assigning through the base type moves the shared fields and leaves the cover fields
            // to be set below. input has been moved from after this, so this branch must not read
            // it again.
            static_cast<tessarine_export::BookExportInput&>(epub) = std::move(input);
            epub.coverImage = coverBytes;
            epub.coverMediaType = coverType;
            // The work captures copies and not `this`, so it can finish even if the dialog is
            // closed while it runs.
            auto work = std::function<QByteArray()>([epub] { return tessarine_export::EpubGenerator::generate(epub); });
            bytes = co_await inBackground<QByteArray>(work);
            fileName = stem + QStringLiteral(".epub");
            extension = QStringLiteral("epub");
        } else if (kind_ == ProseExportKind::docx) {
            setProgress(QStringLiteral("Generating DOCX…"));
            auto work =
                std::function<QByteArray()>([input] { return tessarine_export::DocxGenerator::generate(input); });
            bytes = co_await inBackground<QByteArray>(work);
            fileName = stem + QStringLiteral(".docx");
            extension = QStringLiteral("docx");
        } else if (output_ == PdfOutput::standard) {
            setProgress(QStringLiteral("Generating manuscript PDF…"));
            std::optional<QByteArray> cover;
            const bool withCover = includeCover_;
            if (withCover) {
                // The default cover is set first and is replaced only by a download that reads as
                // an image, so a ticked box still leads to a cover when the download fails.
                cover = defaultCoverBytes();
                if (const auto address = storedImageAddress(book.frontCoverPath, serverAddress())) {
                    try {
                        const HttpBody body = co_await httpGet(*address);
                        if (tessarine_export::readBookImage(body.bytes)) cover = body.bytes;
                    } catch (...) {
                        // The default cover stands in, without a word.
                    }
                }
                if (!self) co_return;
            }
            const auto author = authorName();
            auto work = std::function<QByteArray()>([input, author, withCover, cover] {
                // Created inside the work because options keeps a plain pointer to it; here it
                // lives until the generator has returned.
                const RootBundleFontLoader fonts;
                tessarine_export::PdfGenerator::Options options;
                options.fonts = &fonts;
                return tessarine_export::PdfGenerator::generateResult(
                           author, input.book, input.chapters, input.format, input.frontMatterPages, withCover,
                           input.parts, input.sceneBreakImage, input.sceneContents, cover, options)
                    .bytes;
            });
            bytes = co_await inBackground<QByteArray>(work);
            fileName = outputFileName(PdfOutput::standard, stem);
            extension = outputExtension(PdfOutput::standard);
        } else {
            namespace cover = tessarine_export::cover;
            const auto composition = cover::ProseCoverService::decodeComposition(book.printCoverJson);
            if (!composition)
                throw stateError(QStringLiteral("Design a print cover for this book before exporting print files."));
            setProgress(QStringLiteral("Loading cover artwork…"));
            const std::vector<cover::PrintCoverAsset> assets = co_await downloadCoverAssets(book, *composition);
            if (!self) co_return;
            setProgress(QStringLiteral("Generating interior and cover…"));
            cover::ProseInteriorInput interior;
            static_cast<tessarine_export::BookExportInput&>(interior) = input;
            interior.draft = draft;
            // The standard PDF was handled above. The dereference relies on printTargetFor()
            // having a target for each remaining output.
            const cover::ProsePrintTarget target = *printTargetFor(output_);
            const cover::CoverComposition design = *composition;
            // Everything the generator needs is captured by value, and the font loader is created
            // within the work, as in the standard PDF branch.
            auto work = std::function<cover::ProsePrintOutput()>([assets, design, interior, target] {
                const RootBundleFontLoader fonts;
                return cover::ProsePrintExportService::standard(fonts).generate(assets, design, interior, target);
            });
            const cover::ProsePrintOutput output = co_await inBackground<cover::ProsePrintOutput>(work);
            if (!self) co_return;
            const std::optional<bool> answer = co_await ProsePrintPreviewDialog::show(this, output, target);
            if (!self) co_return;
            // Only an explicit yes goes on to saving; false and no answer both lead back to the
            // settings.
            if (answer != std::optional<bool>(true)) {
                finishExport();
                co_return;
            }
            // The chosen target selects one part of the output: the package, the cover, or else
            // the interior.
            bytes = target == cover::ProsePrintTarget::completePackage ? output.package.value_or(QByteArray())
                    : target == cover::ProsePrintTarget::coverPdf      ? output.coverPdf
                                                                       : output.interior.bytes;
            fileName = outputFileName(output_, stem);
            extension = outputExtension(output_);
        }
        if (!self) co_return;
        const auto saved = saveExportBytes(this, bytes, extension, fileName);
        // A falsy result sends no event and shows no message; the code at the end returns to the
        // settings, where the export can be started again.
        if (saved && self) {
            const QString title = QString::fromStdString(book.title);
            const QString draftName = QString::fromStdString(draft.name);
            AppEventPtr event;
            // The event follows the kind and not the output, so a cover or a package is recorded
            // as a PDF export too.
            if (kind_ == ProseExportKind::pdf) event = std::make_shared<PdfExportedEvent>(title, draftName);
            else if (kind_ == ProseExportKind::docx) event = std::make_shared<DocxExportedEvent>(title, draftName);
            else event = std::make_shared<EpubExportedEvent>(title, draftName);
            AppEvent::fire(container_, event);
            showMessage(QStringLiteral("Exported \"%1\" successfully.").arg(fileName));
            if (auto* d = frame()) d->closeWith(1);
            // exporting_ stays set on this path, so the closing dialog does not go back to its
            // settings or start another export.
            co_return;
        }
    } catch (...) {
        const QString text = errorText(std::current_exception());
        if (self) showMessage(QStringLiteral("Export failed: ") + text);
    }
    // Reached after a failure or when nothing was saved. A finished export and an unconfirmed
    // preview have returned earlier.
    if (self) finishExport();
}

TessarineDialog* ProseExportDialog::create(ProviderContainer& container, ProseExportKind kind, QWidget* context) {
    auto* content = new ProseExportDialog(container, kind, context);
    auto* dialog = new TessarineDialog(
        dialogTitle(kind), content,
        QList<QWidget*>{content->cancelButton(), TessarineDialog::actionGap(12), content->exportButton()}, 520);
    // Each kind gets its own object name, although the three share one content class.
    dialog->setObjectName(kind == ProseExportKind::pdf    ? QStringLiteral("pdfExportDialog")
                          : kind == ProseExportKind::docx ? QStringLiteral("docxExportDialog")
                                                          : QStringLiteral("epubExportDialog"));
    // Only now can frame() find the dialog, so this call can also set the action row.
    content->render();
    return dialog;
}

QCoro::Task<void> ProseExportDialog::show(QWidget* context, ProviderContainer& container, ProseExportKind kind) {
    auto* dialog = create(container, kind, context);
    // The value given to closeWith() is not passed on: the caller learns that the dialog has
    // ended, not how.
    co_await showTessarineDialog(context, dialog, false);
}

}  // namespace tessarine_studio::export_screens
