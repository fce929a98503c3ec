/*
 * Shows a screen on which one book is chosen, sent for analysis and read back as cards. A binding
 * on the project and book providers fills the combo box and keeps bookIds_ in the same order as
 * its items, so an index in one is an index in the other. analyze() marks the screen as busy and
 * launches runAnalysis(), which stores either a report or an error once the reply arrives. The
 * body page is not stored: body() derives it from analyzing_, error_ and report_, so code that
 * changes these calls renderBody() afterwards. filling_ tells the program's own changes to the
 * combo box from the user's.
 */
#include "features/tools/manuscript_analysis_screen.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/tool_platform_dropdown.h"
#include "features/tools/tool_widgets.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio::tools {

namespace ma = tessarine_studio::manuscript_analysis;
using tessarine_client::UuidValue;

namespace {

// The values are read as 0xAARRGGBB, so the leading FF makes the colours opaque. name() later
// drops the alpha: kFailure becomes "#8a4a4a" in a style sheet.
const QColor kFailure = QColor::fromRgba(0xFF8A4A4A);
const QColor kStrengths = QColor::fromRgba(0xFF5C8A64);
const QColor kConcerns = QColor::fromRgba(0xFFB88A3B);

// HexArgb writes "#AARRGGBB", a form Qt style sheets accept. The plain name() would lose the
// opacity.
QString rgba(const QColor& colour, double opacity) { return withOpacity(colour, opacity).name(QColor::HexArgb); }

// The text may come from the server's reply or an error. PlainText keeps Qt from reading tags in
// it as markup, which the label's automatic format detection would do.
QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // font() hands out a const reference, so a copy is changed and set back.
    QFont f = label->font();
    f.setPixelSize(14);
    label->setFont(f);
    return label;
}

// A tinted card: its icon and capital title in its colour, then one dotted line per item.
QWidget* listCard(const QString& name, const QString& title, const QString& icon, const QColor& colour,
                  const QStringList& items, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    // The "#name" selector ties the border and background to this frame. Without it the rule would
    // also reach the labels inside the card, as QLabel is a QFrame too. The name must therefore
    // work as a style sheet id.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(name, rgba(colour, 0.06), rgba(colour, 0.25)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel(card);
    glyph->setPixmap(materialIcon(icon, 18, colour).pixmap(18, 18));
    header->addWidget(glyph);
    auto* heading = new QLabel(title.toUpper(), card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    QFont hf = heading->font();
    hf.setPixelSize(12);
    hf.setBold(true);
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    header->addWidget(heading);
    header->addStretch(1);
    column->addLayout(header);
    for (const QString& item : items) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* dot = new QLabel(card);
        dot->setFixedSize(6, 6);
        // A radius of 3 on a 6 by 6 label draws a full circle.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
        // Level with the first line of the item.
        auto* dotColumn = new QVBoxLayout;
        // 7 pixels above a dot 6 high put its centre 10 pixels down, near the middle of a first
        // line of 14 pixel text. The stretch below keeps the dot there when the item wraps to
        // several lines.
        dotColumn->setContentsMargins(0, 7, 0, 0);
        dotColumn->addWidget(dot);
        dotColumn->addStretch(1);
        line->addLayout(dotColumn);
        line->addWidget(paragraph(item, card), 1);
        column->addLayout(line);
    }
    return card;
}

}  // namespace

// Builds the widgets from top to bottom: header, loading bar and message, controls, divider, body
// stack. The binding comes after them because its callback writes to nearly all of these widgets.
ManuscriptAnalysisScreen::ManuscriptAnalysisScreen(ProviderContainer& container, std::function<void()> back,
                                                   QWidget* parent)
    : ToolScreen(parent), container_(container) {
    setObjectName(QStringLiteral("manuscriptAnalysisScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    back_ = iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), this);
    back_->setObjectName(QStringLiteral("toolBack"));
    // The callback is captured by copy, so it lives as long as the connection. An empty function
    // makes the button do nothing instead of throwing std::bad_function_call.
    connect(back_, &QToolButton::clicked, this, [back] {
        if (back) back();
    });
    header->addWidget(back_);
    header->addWidget(screenTitle(QStringLiteral("Manuscript Analysis"), this));
    header->addStretch(1);
    column->addLayout(header);

    loadingBar_ = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into a moving busy indicator without a percentage.
    loadingBar_->setRange(0, 0);
    loadingBar_->setTextVisible(false);
    loadingBar_->setFixedHeight(3);
    column->addWidget(loadingBar_);
    controlsMessage_ = paragraph(QString(), this);
    controlsMessage_->setObjectName(QStringLiteral("controlsMessage"));
    column->addWidget(controlsMessage_);

    controls_ = new QWidget(this);
    auto* controlsColumn = new QVBoxLayout(controls_);
    controlsColumn->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(sectionLabel(QStringLiteral("Book"), controls_));
    books_ = new QComboBox(controls_);
    books_->setObjectName(QStringLiteral("bookChoice"));
    books_->setAccessibleName(QStringLiteral("Book"));
    books_->setMinimumWidth(260);
    books_->setMaximumWidth(420);
    // The width hint follows the minimum contents length and not the longest title, so a long book
    // title cannot stretch the row.
    books_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Qt emits this signal for changes made in code as well, hence the filling_ test. Clearing the
    // box reports index -1, which the range check turns away before bookIds_ is read.
    connect(books_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0 && std::size_t(index) < bookIds_.size()) chooseBook(bookIds_[std::size_t(index)]);
    });
    row->addWidget(books_, 1);
    analyze_ = new BusyButton(QStringLiteral("Analyze"), QStringLiteral("Analyzing\u2026"), "filled", controls_,
                              QStringLiteral("analytics"));
    analyze_->setObjectName(QStringLiteral("analyzeBook"));
    connect(analyze_, &QPushButton::clicked, this, &ManuscriptAnalysisScreen::analyze);
    row->addWidget(analyze_);
    row->addStretch(1);
    controlsColumn->addLayout(row);
    // The dropdown gets the same tool key and the same false as chooseAiPlatform() in
    // runAnalysis(). The two must stay equal, or the analysis would look up another choice than
    // the one shown here.
    controlsColumn->addWidget(new ToolPlatformDropdown(container_, QString::fromLatin1(kAiEditorTool), false, controls_));
    column->addWidget(controls_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(currentTheme().colorScheme.onSurface, 0.12)));
    column->addWidget(divider);

    auto* body = new QWidget(this);
    // The stack shows one of four pages at a time, and renderBody() picks it.
    bodyStack_ = new QStackedLayout(body);
    analyzingView_ = new MessageView(QString(), QColor(), 0, QStringLiteral("Reading your manuscript\u2026"), body);
    analyzingView_->bodyLabel()->setText(QStringLiteral("This can take up to a minute for a full book."));
    auto* ring = new ProgressCircle(32);
    ring->setProperty("accentColor", currentTheme().colorScheme.primary);
    analyzingView_->addAbove(ring);
    bodyStack_->addWidget(analyzingView_);
    errorView_ = new MessageView(QStringLiteral("error_outline"), kFailure, 40, QString(), body);
    // An error has no heading, so the title label is hidden and renderBody() writes the message
    // into the body label.
    errorView_->titleLabel()->hide();
    errorView_->bodyLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(kFailure.name()));
    bodyStack_->addWidget(errorView_);
    reportScroll_ = new QScrollArea(body);
    reportScroll_->setObjectName(QStringLiteral("reportScroll"));
    reportScroll_->setFrameShape(QFrame::NoFrame);
    // The report is resized to the viewport's width, which makes its paragraphs wrap. That is why
    // the horizontal scroll bar can be off.
    reportScroll_->setWidgetResizable(true);
    reportScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyStack_->addWidget(reportScroll_);
    promptView_ = new MessageView(QStringLiteral("menu_book"), withOpacity(currentTheme().colorScheme.primary, 0.4), 48,
                                  QStringLiteral("Pick a book and run an analysis"), body);
    promptView_->titleLabel()->setObjectName(QStringLiteral("pickABook"));
    bodyStack_->addWidget(promptView_);
    column->addWidget(body, 1);

    // The controls follow the current project and its books.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto project = ref.watch(initialLoadProvider);
        std::optional<AsyncValue<std::vector<tessarine_client::Book>>> books;
        if (project.hasValue()) {
            const auto& current = *project.valueOrNull();
            // The books are watched once the project has loaded. A loaded project can still be
            // absent, and the provider is then asked with an empty id.
            books = ref.watch(projectBooksProvider(current ? OptionalId(current->id) : OptionalId()));
        }
        // A failure of either provider wins over loaded data, so list stays null and the controls
        // are hidden.
        const bool failed = project.hasError() || (books && books->hasError());
        const bool loaded = books && books->hasValue();
        loadingBar_->setVisible(!failed && !loaded);
        const std::vector<tessarine_client::Book>* list = loaded && !failed ? books->valueOrNull() : nullptr;
        if (failed) {
            const QString error = project.hasError() ? project.errorMessage() : books->errorMessage();
            controlsMessage_->setText(QStringLiteral("Could not load books: ") + error);
            controlsMessage_->setStyleSheet(QStringLiteral("color: %1;").arg(kFailure.name()));
        } else if (list && list->empty()) {
            controlsMessage_->setText(QStringLiteral("Create a book in your current project to analyze it."));
            controlsMessage_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
        }
        controlsMessage_->setVisible(failed || (list && list->empty()));
        controls_->setVisible(list && !list->empty());
        // chosen_, report_ and error_ are left alone here. If the books go back to loading and
        // then return with the chosen one among them, its report is still on the screen. Clearing
        // bookIds_ also tells runAnalysis() to keep the button disabled when it ends.
        if (!list || list->empty()) {
            bookIds_.clear();
            analyze_->setEnabled(false);
            return;
        }
        bookIds_.clear();
        // Has to be set before clear(). Adding the first item to an empty box selects index 0, and
        // without the flag that would call chooseBook() and throw away the current report.
        filling_ = true;
        books_->clear();
        for (const auto& book : *list) {
            bookIds_.push_back(book.id);
            books_->addItem(QString::fromStdString(book.title));
        }
        // The first book is taken when none is chosen, or when the chosen one left the project.
        const auto at = std::find_if(bookIds_.begin(), bookIds_.end(),
                                     [this](const UuidValue& id) { return chosen_ && id == *chosen_; });
        if (!chosen_ || at == bookIds_.end()) {
            // The old report or error belonged to a book that is gone. On the first fill nothing
            // was chosen, so there is nothing to drop. A running analysis is not stopped;
            // runAnalysis() compares the book ids when it ends.
            if (chosen_) {
                report_.reset();
                error_.reset();
            }
            // front() is valid because an empty list has already returned above.
            chosen_ = bookIds_.front();
            books_->setCurrentIndex(0);
        } else {
            books_->setCurrentIndex(int(at - bookIds_.begin()));
        }
        filling_ = false;
        // The list can change while an analysis runs, so a refill must not switch the controls
        // back on.
        books_->setEnabled(!analyzing_);
        analyze_->setEnabled(!analyzing_ && chosen_.has_value());
        renderBody();
    });
    // The binding's callback returns without rendering while there are no books to list, so the
    // first page is set here.
    renderBody();
}

QPushButton* ManuscriptAnalysisScreen::analyzeButton() const { return analyze_; }

QString ManuscriptAnalysisScreen::controlsMessage() const {
    // isVisibleTo(this) asks whether the label would show if the screen did, so the answer holds
    // before the screen itself is shown. A hidden label may still carry an old message, which is
    // why the text alone is not enough.
    return controlsMessage_->isVisibleTo(this) ? controlsMessage_->text() : QString();
}

// Derives the page from the state, a running analysis first. error_ and report_ are not set
// together: analyze() and chooseBook() clear both, and runAnalysis() then sets at most one.
ManuscriptAnalysisScreen::Body ManuscriptAnalysisScreen::body() const {
    if (analyzing_) return Body::analyzing;
    if (error_) return Body::error;
    if (report_) return Body::report;
    return Body::prompt;
}

void ManuscriptAnalysisScreen::chooseBook(const UuidValue& bookId) {
    // The combo box is disabled during an analysis, but this method is public and can be called
    // from elsewhere.
    if (analyzing_) return;
    chosen_ = bookId;
    report_.reset();
    error_.reset();
    const auto at = std::find(bookIds_.begin(), bookIds_.end(), bookId);
    // When the user picked the book, the combo box already has this index and nothing is moved.
    // For a call from other code the box follows, under filling_, so its signal does not come back
    // into this method.
    if (at != bookIds_.end() && books_->currentIndex() != int(at - bookIds_.begin())) {
        filling_ = true;
        books_->setCurrentIndex(int(at - bookIds_.begin()));
        filling_ = false;
    }
    renderBody();
}

void ManuscriptAnalysisScreen::analyze() {
    if (!chosen_ || analyzing_) return;
    // The state and the controls must be set before runAnalysis() is called. A QCoro task starts
    // running at the call, and one that ended without suspending would enable the controls again
    // before the lines here disabled them.
    analyzing_ = true;
    error_.reset();
    report_.reset();
    books_->setEnabled(false);
    analyze_->setEnabled(false);
    renderBody();
    launch(QStringLiteral("ManuscriptAnalysisScreen"), runAnalysis(*chosen_));
}

// The id is taken by value, because the coroutine outlives the call and chosen_ may change while
// it waits. The result first goes into locals and reaches the members after the wait, once the
// screen is known to be there.
QCoro::Task<void> ManuscriptAnalysisScreen::runAnalysis(UuidValue bookId) {
    // The screen may be closed and deleted during the wait. QPointer becomes null in that case,
    // while a plain this would dangle.
    QPointer<ToolScreen> self(this);
    ProviderContainer* container = &container_;
    std::optional<ma::Report> report;
    QString failure;
    try {
        // Always the server, also for a local model: the whole book is read there.
        const std::optional<AiPlatform> platform =
            chooseAiPlatform(*container, QString::fromLatin1(kAiEditorTool), false).platform;
        const auto client = container->read(clientProvider);
        // The coroutine suspends here and the event loop goes on, so the book list, the chosen
        // book and the screen itself can all change before the next line.
        const std::string answer = co_await client->manuscriptAnalysis.analyzeBook(bookId, platform);
        // A reply that is not the expected JSON is no error: parse() turns it into a report with
        // the text as its summary. What ends in the catch comes from the steps before it, such as
        // a failed call.
        report = ma::Report::parse(QString::fromStdString(answer));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Must stay ahead of the first use of a member after the wait.
    if (!stillOpen(self)) co_return;
    // Cleared even when the result is dropped below, as body() would otherwise stay on the
    // analyzing page. With neither report nor error set, the prompt page returns.
    analyzing_ = false;
    // A book that left the project meanwhile: its report is not this book's.
    if (chosen_ == bookId) {
        if (report) {
            report_ = std::move(report);
            // The new number makes buildReport() build again, also when the same book is analyzed
            // twice.
            ++reports_;
        } else {
            error_ = failure;
        }
    }
    books_->setEnabled(true);
    // The books may have gone during the wait, in which case the binding left bookIds_ empty and
    // the button stays disabled.
    analyze_->setEnabled(chosen_.has_value() && !bookIds_.empty());
    renderBody();
}

void ManuscriptAnalysisScreen::renderBody() {
    analyze_->setBusy(analyzing_);
    switch (body()) {
        case Body::analyzing:
            bodyStack_->setCurrentWidget(analyzingView_);
            break;
        case Body::error:
            // Dereferencing is sound here because body() answers error just when error_ is set;
            // the same holds for report_ below.
            errorView_->bodyLabel()->setText(*error_);
            bodyStack_->setCurrentWidget(errorView_);
            break;
        case Body::report:
            buildReport(*report_);
            bodyStack_->setCurrentWidget(reportScroll_);
            break;
        case Body::prompt:
            bodyStack_->setCurrentWidget(promptView_);
            break;
    }
}

void ManuscriptAnalysisScreen::buildReport(const ma::Report& report) {
    // renderBody() also runs when the book list changes, and rebuilding then would lose the scroll
    // position and selected text. The first report raises reports_ to 1 and differs from
    // builtReport_ at -1, so it is built; a later call finds 1 and 1 and returns.
    if (reportView_ && builtReport_ == reports_) return;
    builtReport_ = reports_;
    // Created without a parent, since setWidget() at the end takes ownership and deletes the view
    // of the previous report.
    reportView_ = new QWidget;
    reportView_->setObjectName(QStringLiteral("reportView"));
    auto* column = new QVBoxLayout(reportView_);
    column->setContentsMargins(0, 16, 12, 32);
    column->setSpacing(14);
    if (!report.summary.isEmpty()) {
        auto* summary = paragraph(report.summary, reportView_);
        summary->setObjectName(QStringLiteral("reportSummary"));
        QFont f = summary->font();
        f.setPixelSize(15);
        summary->setFont(f);
        column->addWidget(summary);
    }
    // Empty parts get no card, so a reply that could not be read as JSON shows as a lone summary
    // paragraph.
    const QColor accent = currentTheme().colorScheme.primary;
    if (!report.strengths.isEmpty())
        column->addWidget(listCard(QStringLiteral("strengthsCard"), QStringLiteral("Strengths"),
                                   QStringLiteral("check_circle"), kStrengths, report.strengths, reportView_));
    if (!report.concerns.isEmpty())
        column->addWidget(listCard(QStringLiteral("concernsCard"), QStringLiteral("Concerns"),
                                   QStringLiteral("warning_amber"), kConcerns, report.concerns, reportView_));
    for (const ma::Section& section : report.sections) {
        auto* card = new QFrame(reportView_);
        card->setObjectName(QStringLiteral("sectionCard"));
        card->setStyleSheet(QStringLiteral("#sectionCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                                .arg(rgba(currentTheme().colorScheme.onSurface, 0.10)));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(16, 14, 16, 14);
        inner->setSpacing(6);
        auto* title = new QLabel(section.title.toUpper(), card);
        title->setObjectName(QStringLiteral("sectionTitle"));
        // Section titles come from the reply, unlike the fixed card titles, so markup in them must
        // not be interpreted.
        title->setTextFormat(Qt::PlainText);
        QFont tf = title->font();
        tf.setPixelSize(12);
        tf.setBold(true);
        tf.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        title->setFont(tf);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
        inner->addWidget(title);
        inner->addWidget(paragraph(section.assessment, card));
        column->addWidget(card);
    }
    if (!report.nextSteps.isEmpty())
        column->addWidget(listCard(QStringLiteral("nextStepsCard"), QStringLiteral("Next steps"),
                                   QStringLiteral("arrow_forward"), accent, report.nextSteps, reportView_));
    // Takes up the spare height, so a short report stays at the top instead of being spread out.
    column->addStretch(1);
    // Called last because QScrollArea expects the widget's layout to be in place when it is set.
    reportScroll_->setWidget(reportView_);
}

}  // namespace tessarine_studio::tools
