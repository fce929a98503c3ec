/*
 * Runs a manuscript import through three stacked pages: picking a file, configuring sections and
 * destination, and progress. A finished read enters through applySections, which fills the section
 * rows and the book and draft lists and then moves to the configure page. The author's changes are
 * written straight into the section list and the chosen book and draft, and runImport passes these
 * on when Import is pressed. setPhase ties the page, the buttons and the caption together. A run
 * that ends early returns to the configure page with whatever book and draft it made already
 * chosen.
 */
#include "features/import/manuscript_import_dialog.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

const QColor kSceneColor(0xFF5C8A64);
const QColor kIgnoreColor(0xFF9698B4);
// The error box spells the same colour out as rgba(138, 74, 74) in its style sheet, so change both
// together.
const QColor kErrorColor(0xFF8A4A4A);

// Rows built at once when a read arrives: more than the list shows.
constexpr int kFirstRows = 12;
// How long one slice of further rows may hold up the window.
constexpr qint64 kSliceNs = 6'000'000;

QColor kindColor(SectionKind kind) {
    switch (kind) {
        case SectionKind::chapter:
            return TessarineColors::interfaceBlue;
        case SectionKind::scene:
            return kSceneColor;
        case SectionKind::ignore:
            return kIgnoreColor;
    }
    // Reached only by a value outside the three kinds.
    return kIgnoreColor;
}

// One style sheet on the list styles every selector by its kind property: a sheet for each of
// hundreds of rows would hold up the window.
QString kindSheet() {
    QString sheet;
    for (SectionKind kind : {SectionKind::chapter, SectionKind::scene, SectionKind::ignore}) {
        const QColor c = kindColor(kind);
        // The selector matches the text that sectionKindName gives, the same text stored in each
        // box's kind property. A scene gets color #5c8a64 on rgba(92, 138, 100, 36), a faint tint
        // of its own colour.
        sheet += QStringLiteral(
                     "QComboBox[kind=\"%1\"] { color: %2; background: rgba(%3, %4, %5, 36); border: none;"
                     " border-radius: 6px; padding: 2px 8px; font-weight: 600; }")
                     .arg(sectionKindName(kind), c.name(), QString::number(c.red()), QString::number(c.green()),
                          QString::number(c.blue()));
    }
    return sheet + QStringLiteral(
                       "QLabel[ignored=\"true\"] { color: rgba(128, 128, 128, 160); }"
                       " QFrame#importRowRule { color: rgba(128, 128, 128, 50); }");
}

void styleKindSelector(QComboBox* box, SectionKind kind) {
    box->setProperty("kind", sectionKindName(kind));
    // Qt does not re-evaluate property selectors when a property changes; without unpolish and
    // polish the box would keep the colours of its former kind.
    box->style()->unpolish(box);
    box->style()->polish(box);
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    scaleImportFont(f, 0.9);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    // One width for the Book and Draft labels, so that their selectors start at the same left
    // edge.
    label->setFixedWidth(56);
    return label;
}

QString countWord(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(QString::number(n), QString::fromLatin1(n == 1 ? one : many));
}

}  // namespace

void scaleImportFont(QFont& font, double factor) {
    // A font carries its size in points or in pixels, and the other getter then gives -1. Pixel
    // sizes are cut to whole numbers, so 13 px at 0.85 becomes 11, and never fall below 1 because
    // Qt rejects a size of zero.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0) font.setPixelSize(qMax(1, int(font.pixelSize() * factor)));
}

QWidget* importSectionDivider(const QString& caption, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 4);
    auto* label = new QLabel(caption, row);
    // buildConfigure finds the caption label again by this name in order to update its text.
    label->setObjectName(QStringLiteral("importSectionCaption"));
    QFont f = label->font();
    scaleImportFont(f, 0.85);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    layout->addWidget(label);
    auto* line = new QFrame(row);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 80);"));
    layout->addWidget(line, 1);
    return row;
}

QLabel* importErrorBox(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("importErrorBox"));
    // Limited by object name because QLabel is itself a QFrame: a plain QFrame rule would also
    // draw the border round the icon and the text.
    box->setStyleSheet(
        QStringLiteral("QFrame#importErrorBox { background: rgba(138, 74, 74, 30); border: 1px solid "
                       "rgba(138, 74, 74, 90); border-radius: 8px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(box);
    icon->setPixmap(materialIcon(QStringLiteral("error_outline"), 18, kErrorColor).pixmap(18, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(box);
    text->setObjectName(QStringLiteral("importErrorText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(kErrorColor.name()));
    row->addWidget(text, 1);
    box->hide();
    // Returns the inner text label, not the frame. Callers reach the frame through parentWidget()
    // to lay it out, show it or hide it, so the label must stay its direct child.
    return text;
}

QString ManuscriptImportDialog::formatCount(int n) {
    // 999 stays "999", 1000 becomes "1.0k" and 12345 becomes "12.3k". Dividing by 1000.0 keeps the
    // decimal that integer division would lose.
    if (n > 999) return QString::number(n / 1000.0, 'f', 1) + u'k';
    return QString::number(n);
}

ManuscriptImportDialog::ManuscriptImportDialog(ProviderContainer& scope, ManuscriptSource source, QString title,
                                               QWidget* pickView, QString initialBookTitle)
    : scope_(scope), services_(scope.read(importServicesProvider)(scope)), source_(source) {
    setMaximumHeight(540);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // setPhase uses the phase's number as the page index, so pages must be added in the order of
    // the Phase values: pick, configure, importing.
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);

    // Pick: the dialog's own view, then the error box.
    auto* pick = new QWidget(pages_);
    auto* pickColumn = new QVBoxLayout(pick);
    pickColumn->setContentsMargins(0, 0, 0, 0);
    // Reparenting makes the pick page own the view that the caller passed in.
    pickView->setParent(pick);
    pickColumn->addWidget(pickView);
    errorBox_ = importErrorBox(pick);
    pickColumn->addWidget(errorBox_->parentWidget());
    pickColumn->addStretch(1);
    pages_->addWidget(pick);

    auto* configure = new QWidget(pages_);
    auto* configureColumn = new QVBoxLayout(configure);
    configureColumn->setContentsMargins(0, 0, 0, 0);
    // Creates the title field that the next line fills, along with the caption and lists that
    // setPhase and the refresh methods rely on.
    buildConfigure(configureColumn);
    bookTitleField_->setText(initialBookTitle);
    pages_->addWidget(configure);
    // Styled now, while the author picks a file, rather than when the read arrives.
    configure->ensurePolished();

    auto* progress = new QWidget(pages_);
    progress->setFixedHeight(140);
    auto* progressColumn = new QVBoxLayout(progress);
    progressColumn->addStretch(1);
    auto* spinner = new QProgressBar(progress);
    // An empty range makes the bar a busy indicator, as the run reports text rather than a
    // percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    progressColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    statusLabel_ = new QLabel(QStringLiteral("Importing…"), progress);
    statusLabel_->setObjectName(QStringLiteral("importStatus"));
    statusLabel_->setAlignment(Qt::AlignHCenter);
    progressColumn->addWidget(statusLabel_);
    progressColumn->addStretch(1);
    pages_->addWidget(progress);

    // The button and watch callbacks hold a guarded pointer instead of this, so a call that comes
    // after the dialog is destroyed does nothing.
    QPointer<ManuscriptImportDialog> self(this);
    cancelButton_ = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [self] {
            if (self && self->frame_) self->frame_->closeWith(std::nullopt);
        },
        false);
    importButton_ = TessarineDialog::actionButton(QStringLiteral("Import"), [self] {
        if (self) self->startImport();
    });
    frame_ = new TessarineDialog(title, this,
                                 QList<QWidget*>{cancelButton_, TessarineDialog::actionGap(), importButton_}, 580);
    // Project changes rebuild the lists only on the configure page. Entering that page refreshes
    // them anyway, and during a run the book and draft being created would otherwise disturb the
    // choice.
    if (services_.watchProject) {
        projectWatch_ = services_.watchProject([self] {
            if (self && self->phase_ == Phase::configure) self->refreshBooks();
        });
    }
    // Comes last, since it touches the pages, both buttons, the status label and the caption.
    setPhase(Phase::pick);
}

ManuscriptImportDialog::~ManuscriptImportDialog() = default;

bool ManuscriptImportDialog::isOpen() const { return frame_ && !frame_->isClosed(); }

QString ManuscriptImportDialog::errorMessage() const { return errorBox_->text(); }

QString ManuscriptImportDialog::statusText() const { return statusLabel_->text(); }

QString ManuscriptImportDialog::sectionsCaption() const { return caption_->text(); }

bool ManuscriptImportDialog::canImport() const {
    // An empty list and a list with every section ignored both give false.
    for (const auto& s : sections_)
        if (s.kind != SectionKind::ignore) return true;
    return false;
}

QList<QComboBox*> ManuscriptImportDialog::kindSelectors() const {
    // Finds boxes by object name among the rows built so far; those still waiting for a later
    // slice are missing.
    return sectionRows_->findChildren<QComboBox*>(QStringLiteral("importKindSelector"));
}

QStringList ManuscriptImportDialog::wordCountTexts() const {
    QStringList out;
    for (auto* label : sectionRows_->findChildren<QLabel*>(QStringLiteral("importWordCount")))
        out.append(label->text());
    return out;
}

void ManuscriptImportDialog::setError(const QString& text) {
    errorBox_->setText(text);
    // An empty text hides the whole box, so clearing the message and removing the frame are one
    // call.
    errorBox_->parentWidget()->setVisible(!text.isEmpty());
}

void ManuscriptImportDialog::applySections(QList<ImportSection> sections, const QString& emptyText,
                                           const std::optional<QString>& bookTitle) {
    // A read can finish after the author has closed the dialog; its result is then dropped.
    if (!isOpen()) return;
    sections_ = std::move(sections);
    setError(sections_.isEmpty() ? emptyText : QString());
    // With nothing found the dialog stays on the pick page and shows emptyText there, so another
    // file can be chosen.
    if (sections_.isEmpty()) return;
    // No title leaves the field as it is, for instance with the initial title given at
    // construction.
    if (bookTitle) bookTitleField_->setText(*bookTitle);
    // Rows and lists are filled before the page changes, so the frame is fitted to its real
    // content.
    rebuildSectionRows();
    refreshBooks();
    setPhase(Phase::configure);
}

void ManuscriptImportDialog::setPhase(Phase phase) {
    // Set before anything else because refreshCaptionAndButtons, called at the end, enables Import
    // according to it.
    phase_ = phase;
    pages_->setCurrentIndex(int(phase));
    // The frame fits the page shown, not the tallest of the three.
    for (int i = 0; i < pages_->count(); ++i)
        pages_->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                         i == int(phase) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    pages_->adjustSize();
    // There is no Cancel during a run, and Import belongs to the configure page alone.
    cancelButton_->setVisible(phase != Phase::importing);
    importButton_->setVisible(phase == Phase::configure);
    if (phase == Phase::importing) {
        status_.clear();
        statusLabel_->setText(QStringLiteral("Importing…"));
    }
    refreshCaptionAndButtons();
}

void ManuscriptImportDialog::buildConfigure(QVBoxLayout* column) {
    auto* parent = column->parentWidget();
    auto* captionRow = importSectionDivider(QString(), parent);
    caption_ = captionRow->findChild<QLabel*>(QStringLiteral("importSectionCaption"));
    column->addWidget(captionRow);

    auto* list = new QScrollArea(parent);
    sectionList_ = list;
    list->setObjectName(QStringLiteral("importSectionList"));
    list->setWidgetResizable(true);
    list->setMaximumHeight(240);
    list->setFrameShape(QFrame::StyledPanel);
    sectionRows_ = new QWidget(list);
    // Set on the container so that rows added later pick it up without a sheet of their own.
    sectionRows_->setStyleSheet(kindSheet());
    new QVBoxLayout(sectionRows_);
    sectionRows_->layout()->setContentsMargins(0, 0, 0, 0);
    sectionRows_->layout()->setSpacing(0);
    // Rows arrive a slice at a time: the list grows to hold them before laying them out, so the
    // rows already there are not squeezed into the old height and moved back, and what is in view
    // is not painted again.
    sectionRows_->layout()->setSizeConstraint(QLayout::SetMinimumSize);
    sectionRows_->setAttribute(Qt::WA_StaticContents);
    list->setWidget(sectionRows_);
    column->addWidget(list);

    column->addWidget(importSectionDivider(QStringLiteral("DESTINATION"), parent));
    const QColor iconColor = TessarineColors::interfaceSecondary;

    auto* bookRow = new QHBoxLayout;
    bookRow->addWidget(fieldLabel(QStringLiteral("Book"), parent));
    bookSelector_ = new QComboBox(parent);
    bookSelector_->setObjectName(QStringLiteral("importBookSelector"));
    bookSelector_->setIconSize(QSize(16, 16));
    bookRow->addWidget(bookSelector_, 1);
    column->addLayout(bookRow);
    bookTitleField_ = new QLineEdit(parent);
    bookTitleField_->setObjectName(QStringLiteral("importBookTitle"));
    TessarineDialog::inputDecoration(QString(), QStringLiteral("Book title"),
                                     materialIcon(QStringLiteral("book"), 18, iconColor))
        .applyTo(bookTitleField_);
    column->addWidget(bookTitleField_);

    auto* draftRow = new QHBoxLayout;
    draftRow->addWidget(fieldLabel(QStringLiteral("Draft"), parent));
    draftSelector_ = new QComboBox(parent);
    draftSelector_->setObjectName(QStringLiteral("importDraftSelector"));
    draftRow->addWidget(draftSelector_, 1);
    column->addLayout(draftRow);
    draftNameField_ = new QLineEdit(QStringLiteral("Draft 1"), parent);
    draftNameField_->setObjectName(QStringLiteral("importDraftName"));
    TessarineDialog::inputDecoration(QString(), QStringLiteral("Draft name (e.g. Draft 1)"),
                                     materialIcon(QStringLiteral("history"), 18, iconColor))
        .applyTo(draftNameField_);
    column->addWidget(draftNameField_);
    column->addStretch(1);

    QPointer<ManuscriptImportDialog> self(this);
    // Clearing and refilling a selector also changes its index. The filling_ flag keeps those
    // changes from reaching chooseBook, which would drop the chosen draft in the middle of a
    // refresh.
    connect(bookSelector_, &QComboBox::currentIndexChanged, this, [self](int index) {
        if (self && !self->filling_) self->chooseBook(index);
    });
    connect(draftSelector_, &QComboBox::currentIndexChanged, this, [self](int index) {
        if (self && !self->filling_) self->chooseDraft(index);
    });
}

void ManuscriptImportDialog::rebuildSectionRows() {
    // Makes timers still pending for the previous rows stale, so they cannot add rows to the new
    // list.
    ++rowsGeneration_;
    auto* layout = static_cast<QVBoxLayout*>(sectionRows_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A layout item does not own its widget, so the two are released separately. The closing
        // stretch is an item without a widget.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    builtRows_ = 0;
    layout->addStretch(1);
    // A long manuscript has hundreds of sections: the rows that fill the list come at once, the
    // rest a slice per turn of the event loop, so the window keeps answering.
    addSectionRows(std::min(kFirstRows, int(sections_.size())), std::numeric_limits<qint64>::max());
    // With 12 sections or fewer the list is already complete here; with 300, the other 288 come
    // through timers.
    if (!sectionRowsComplete()) scheduleSectionRows();
}

void ManuscriptImportDialog::scheduleSectionRows() {
    // A timer, not a posted call: posted calls run back to back in one batch, so the slices would
    // again hold up the window together; a timer lets painting, input and other timers in between.
    const int generation = rowsGeneration_;
    // Each slice has its own single-shot timer, which deletes itself when it fires, even if its
    // rows are no longer wanted.
    auto* slice = new QTimer(this);
    slice->setSingleShot(true);
    connect(slice, &QTimer::timeout, this, [this, slice, generation] {
        slice->deleteLater();
        // Stops the chain when the sections were replaced or the dialog was closed after this
        // slice was scheduled.
        if (generation != rowsGeneration_ || !isOpen()) return;
        // Asks for all remaining rows and lets the time budget decide how many are made.
        addSectionRows(int(sections_.size()), kSliceNs);
        if (!sectionRowsComplete()) scheduleSectionRows();
    });
    slice->start(0);
}

void ManuscriptImportDialog::addSectionRows(int until, qint64 budgetNs) {
    QElapsedTimer clock;
    clock.start();
    auto* layout = static_cast<QVBoxLayout*>(sectionRows_->layout());
    // Rows go before the closing stretch.
    auto append = [layout](QWidget* w) { layout->insertWidget(layout->count() - 1, w); };
    // builtRows_ is both the count of finished rows and the index of the next section, so a later
    // call carries on where this one stopped.
    while (builtRows_ < until) {
        const int i = builtRows_;
        QFrame* line = nullptr;
        // The rule goes above each row but the first, so the list neither starts nor ends with a
        // line.
        if (i > 0) {
            line = new QFrame(sectionRows_);
            line->setObjectName(QStringLiteral("importRowRule"));
            line->setFrameShape(QFrame::HLine);
            append(line);
        }
        auto* row = new QWidget(sectionRows_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 4, 8, 4);
        auto* kind = new QComboBox(row);
        kind->setObjectName(QStringLiteral("importKindSelector"));
        // The order must match the SectionKind values, because the index is cast to a kind and
        // back. A new or moved kind has to change in both places.
        kind->addItems({QStringLiteral("Chapter"), QStringLiteral("Scene"), QStringLiteral("Ignore")});
        kind->setCurrentIndex(int(sections_[i].kind));
        // Set before the box is first styled, so no repolish is needed here.
        kind->setProperty("kind", sectionKindName(sections_[i].kind));
        h->addWidget(kind);
        auto* title = new QLabel(row);
        title->setObjectName(QStringLiteral("importSectionTitle"));
        title->setMinimumWidth(40);
        // Ignoring the label's own width keeps a long title from widening the row. The text is cut
        // at 360 pixels, and the tool tip keeps it whole.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setText(title->fontMetrics().elidedText(sections_[i].title, Qt::ElideRight, 360));
        title->setToolTip(sections_[i].title);
        h->addWidget(title, 1);
        const int words = sections_[i].wordCount;
        // A section without words gets no count label, so wordCountTexts can be shorter than the
        // list of rows.
        if (words > 0) {
            auto* count = new QLabel(formatCount(words) + u'w', row);
            count->setObjectName(QStringLiteral("importWordCount"));
            // Borrows the grey of ignored titles for the count, whatever the section's kind.
            count->setProperty("ignored", true);
            QFont f = count->font();
            scaleImportFont(f, 0.85);
            count->setFont(f);
            h->addWidget(count);
        }
        title->setProperty("ignored", sections_[i].kind == SectionKind::ignore);
        auto dim = [title](SectionKind k) {
            title->setProperty("ignored", k == SectionKind::ignore);
            title->style()->unpolish(title);
            title->style()->polish(title);
        };
        QPointer<ManuscriptImportDialog> self(this);
        // Connected after the initial index is set, so building a row does not count as a choice.
        // The row is the connection's context, so the connection ends with it.
        connect(kind, &QComboBox::currentIndexChanged, row, [self, i, kind, dim](int index) {
            // The row remembers its section by position; the bounds check covers a list that has
            // since become shorter, and a negative index means nothing is selected.
            if (!self || i >= self->sections_.size() || index < 0) return;
            self->sections_[i].kind = SectionKind(index);
            styleKindSelector(kind, SectionKind(index));
            dim(SectionKind(index));
            // A changed kind alters the counts and may leave nothing to import, so the caption and
            // the Import button follow at once.
            self->refreshCaptionAndButtons();
        });
        append(row);
        // Shown here, so that styling the row counts against this slice's time rather than
        // waiting in the event queue with every other row of the slice.
        if (sectionRows_->isVisible()) {
            if (line) line->show();
            row->show();
        }
        ++builtRows_;
        // Checked after a row is done, so each call with rows left adds at least one and the chain
        // of slices always ends, however slow a row is.
        if (clock.nsecsElapsed() > budgetNs) break;
    }
    // As tall as its rows, up to 240; while rows are still to come the list is full anyway.
    const int frame = 2 * sectionList_->frameWidth();
    // Once complete, rows 150 high with a frame width of 1 give a list of 152. Leaving out the
    // frame would make the view too short and bring up a scroll bar.
    sectionList_->setFixedHeight(sectionRowsComplete() ? std::min(240, sectionRows_->sizeHint().height() + frame)
                                                       : 240);
}

void ManuscriptImportDialog::refreshCaptionAndButtons() {
    int chapters = 0, scenes = 0, ignored = 0;
    for (const auto& s : sections_) {
        if (s.kind == SectionKind::chapter) ++chapters;
        else if (s.kind == SectionKind::scene) ++scenes;
        else ++ignored;
    }
    QString caption = QStringLiteral("SECTIONS  \u00b7  %1  %2")
                          .arg(countWord(chapters, "chapter", "chapters"), countWord(scenes, "scene", "scenes"));
    // Three chapters, one scene and two ignored sections read "3 chapters  1 scene  2 ignored";
    // with none ignored the last part is left out.
    if (ignored > 0) caption += QStringLiteral("  %1 ignored").arg(ignored);
    caption_->setText(caption);
    importButton_->setEnabled(phase_ == Phase::configure && canImport());
}

void ManuscriptImportDialog::refreshBooks() {
    books_.clear();
    // Without a project, or with one whose books are not loaded, the list holds just "New book…"
    // and possibly a book that an earlier run made.
    if (const auto project = services_.currentProject ? services_.currentProject() : std::nullopt;
        project && project->books) {
        for (const Book& book : *project->books) books_.push_back(book);
    }
    const auto has = [this](const UuidValue& id) {
        return std::any_of(books_.begin(), books_.end(), [&](const Book& b) { return b.id == id; });
    };
    // A book made by an earlier run may not be in the project yet. It is added before the next
    // check, which would otherwise drop it as the chosen one.
    if (createdBook_ && !has(createdBook_->id)) books_.push_back(*createdBook_);
    if (chosenBook_ && !has(chosenBook_->id)) chosenBook_.reset();
    // Covers the whole refill, from clear to setCurrentIndex.
    filling_ = true;
    bookSelector_->clear();
    bookSelector_->addItem(QStringLiteral("New book…"));
    QFont italic = bookSelector_->font();
    italic.setItalic(true);
    bookSelector_->setItemData(0, italic, Qt::FontRole);
    const QIcon icon = materialIcon(QStringLiteral("book"), 16, TessarineColors::interfaceSecondary);
    int current = 0;
    for (std::size_t i = 0; i < books_.size(); ++i) {
        bookSelector_->addItem(icon, QString::fromStdString(books_[i].title));
        if (chosenBook_ && books_[i].id == chosenBook_->id) {
            // Row 0 is "New book…", so the book at position 2 sits in row 3. chooseBook and
            // chooseDraft undo the same shift.
            current = int(i) + 1;
            // Takes the fresh copy, since refreshDrafts reads the drafts from the chosen book and
            // an old copy would list old ones.
            chosenBook_ = books_[i];
        }
    }
    bookSelector_->setCurrentIndex(current);
    filling_ = false;
    bookTitleField_->setVisible(!chosenBook_);
    // Follows the book, because the drafts on offer and the validity of the chosen one depend on
    // it.
    refreshDrafts();
}

void ManuscriptImportDialog::refreshDrafts() {
    drafts_.clear();
    if (chosenBook_ && chosenBook_->drafts) {
        for (const Draft& draft : *chosenBook_->drafts) drafts_.push_back(draft);
    }
    // A draft from an earlier run is offered only under its own book, and only while that book
    // does not list it yet.
    if (chosenBook_ && createdDraft_ && createdDraft_->bookId == chosenBook_->id &&
        std::none_of(drafts_.begin(), drafts_.end(), [&](const Draft& d) { return d.id == createdDraft_->id; }))
        drafts_.push_back(*createdDraft_);
    // Also clears the draft when no book is chosen, as the list is then empty.
    if (chosenDraft_ &&
        std::none_of(drafts_.begin(), drafts_.end(), [&](const Draft& d) { return d.id == chosenDraft_->id; }))
        chosenDraft_.reset();
    filling_ = true;
    draftSelector_->clear();
    draftSelector_->addItem(QStringLiteral("New draft…"));
    QFont italic = draftSelector_->font();
    italic.setItalic(true);
    draftSelector_->setItemData(0, italic, Qt::FontRole);
    int current = 0;
    for (std::size_t i = 0; i < drafts_.size(); ++i) {
        draftSelector_->addItem(QString::fromStdString(drafts_[i].name));
        if (chosenDraft_ && drafts_[i].id == chosenDraft_->id) current = int(i) + 1;
    }
    draftSelector_->setCurrentIndex(current);
    // A new book has no drafts to choose from, so the selector stays on "New draft…" and the name
    // field remains in use.
    draftSelector_->setEnabled(chosenBook_.has_value());
    filling_ = false;
    draftNameField_->setVisible(!chosenDraft_);
}

void ManuscriptImportDialog::chooseBook(int index) {
    if (index <= 0 || std::size_t(index) > books_.size()) chosenBook_.reset();
    else chosenBook_ = books_[std::size_t(index - 1)];
    // A draft belongs to one book, so changing the book also discards the chosen draft.
    chosenDraft_.reset();
    bookTitleField_->setVisible(!chosenBook_);
    refreshDrafts();
}

void ManuscriptImportDialog::chooseDraft(int index) {
    if (index <= 0 || std::size_t(index) > drafts_.size()) chosenDraft_.reset();
    else chosenDraft_ = drafts_[std::size_t(index - 1)];
    draftNameField_->setVisible(!chosenDraft_);
}

void ManuscriptImportDialog::startImport() {
    // The task runs up to its first wait as soon as it is created and sets the importing phase on
    // the way, so a second press ends here.
    if (phase_ != Phase::configure || !canImport()) return;
    launch(QStringLiteral("ManuscriptImportDialog"), runImport());
}

void ManuscriptImportDialog::showMessage(const QString& text, std::chrono::milliseconds duration) {
    if (text.isEmpty()) return;
    // While open, the dialog itself anchors the message; after that it is the remembered window,
    // and if that is gone too the message is dropped.
    QWidget* context = isOpen() ? static_cast<QWidget*>(this) : messageContext_.data();
    if (context) showShellMessage(context, text, ShellMessageOptions{duration, std::nullopt, false});
}

QCoro::Task<void> ManuscriptImportDialog::runImport() {
    QPointer<ManuscriptImportDialog> self(this);
    QPointer<TessarineDialog> frame(frame_);
    // Messages outlive the dialog: they go to the window it was shown over.
    if (!messageContext_ && frame_) messageContext_ = frame_->parentWidget() ? frame_->window() : nullptr;
    // A copy in the coroutine's frame, because the member cannot be read once the dialog is
    // destroyed.
    QPointer<QWidget> context = messageContext_;
    // Takes the choices as they are at this moment, the typed title and draft name along with any
    // chosen book and draft.
    ImportDestination destination{chosenBook_, bookTitleField_->text(), chosenDraft_, draftNameField_->text()};
    ImportRunHooks hooks;
    // Lets the run ask whether the dialog was destroyed or closed while it waited.
    hooks.isClosed = [self, frame] { return !self || !frame || frame->isClosed(); };
    hooks.setStatus = [self](const QString& text) {
        if (self) self->statusLabel_->setText(text.isEmpty() ? QStringLiteral("Importing…") : text);
    };
    setPhase(Phase::importing);
    auto running = runManuscriptImport(services_, source_, sections_, std::move(destination), std::move(hooks));
    // The dialog may be deleted during this wait. From here on members are reached through self,
    // and only after it has been checked.
    const ImportRunOutcome outcome = co_await running;
    using End = ImportRunOutcome::End;
    if (!self || !self->isOpen()) {
        // Closed during the run: say what now exists, over the window.
        if (context && !outcome.message.isEmpty())
            showShellMessage(context, outcome.message, ShellMessageOptions{outcome.duration, std::nullopt, false});
        co_return;
    }
    if (outcome.end == End::finished) {
        const QString message = outcome.message;
        const auto duration = outcome.duration;
        // Closes with a value, where Cancel closes with none. The message goes to the window
        // because the dialog is gone by then.
        self->frame_->closeWith(1);
        if (context) showShellMessage(context, message, ShellMessageOptions{duration, std::nullopt, false});
        co_return;
    }
    // Back to the choices; a book and draft this run made are chosen, so Import again adds to them.
    if (outcome.createdBook) {
        self->createdBook_ = outcome.createdBook;
        self->chosenBook_ = outcome.createdBook;
        // A draft chosen earlier belongs to another book. This comes before the created draft is
        // chosen below, or it would clear that one.
        self->chosenDraft_.reset();
    }
    if (outcome.createdDraft) {
        self->createdDraft_ = outcome.createdDraft;
        self->chosenDraft_ = outcome.createdDraft;
    }
    self->setPhase(Phase::configure);
    // Needed because project changes during the run were skipped; it also shows the created book
    // and draft as selected.
    self->refreshBooks();
    self->showMessage(outcome.message, outcome.duration);
}

}  // namespace tessarine_studio
