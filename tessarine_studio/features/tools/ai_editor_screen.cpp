/*
 * Keeps one EditorState and draws both panes from it: a handler changes state_, then render()
 * shows the result. analyze() starts runAnalysis(), which asks the local or the remote model and
 * ends in showResults() or in state_.error, while quickStyleCheck() stops at the statistics.
 * Suggestions are worked out on a plain copy of the excerpt and then repeated in the document as
 * edits, so both must count positions alike. rememberStep() has to follow the edit because it
 * reads the new undo depth, by which followUndoSteps() later switches the applied marks.
 * state_.results goes up with every new set of results and tells old undo records from current
 * ones.
 */
#include "features/tools/ai_editor_screen.h"

#include "features/tools/ai_editor_results.h"
#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "features/tools/tool_platform_dropdown.h"
#include "features/tools/tool_widgets.h"

#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/responsive.h"

#include "toolbar/flow_layout.h"

#include "protocol/client.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio::tools {

namespace ae = tessarine_studio::ai_editor;
using ai_editor_views::AiEditorOutput;

namespace {

constexpr int kInputWidth = 420;

// The excerpt as the author sees it: the document's raw text with its block and line breaks as
// "\n" (toPlainText would also turn no-break spaces into spaces, and a quoted passage with one
// would then never match).
QString textOf(const QPlainTextEdit& edit) {
    QString text = edit.document()->toRawText();
    // One character is swapped for one character, so an index in this string is also a position in
    // the document. replaceInExcerpt() relies on that: in "ab\ncd" the "c" is at 3 in both.
    for (QChar& ch : text)
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) ch = QLatin1Char('\n');
    return text;
}

// The excerpt's words, kept per block: a keystroke recounts the blocks it touched, not a whole
// book pasted in. Words never span blocks, since a block break is white space.
class BlockWords final : public QTextBlockUserData {
public:
    explicit BlockWords(int words) : words(words) {}
    int words;
};

// Fills in the missing counts as it walks, so the first call after a paste is the expensive one
// and later calls mostly add up cached numbers.
int countWords(const QTextDocument& document) {
    int total = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The cast holds only while BlockWords is the one kind of user data put on this document's
        // blocks. Anything else that stores its own data there, such as a highlighter, would break
        // it.
        auto* cached = static_cast<BlockWords*>(block.userData());
        if (!cached) {
            cached = new BlockWords(ae::wordCount(block.text()));
            // The block takes ownership and deletes the count when it is replaced or when the
            // block itself goes away.
            block.setUserData(cached);
        }
        total += cached->words;
    }
    return total;
}

// Forgets the counts of the blocks a change touched (a merged block is among them).
void forgetCounts(QTextDocument& document, int position, int added) {
    // Typing "a\nb" at position 5 reports 3 added characters, so the last touched block is the one
    // holding position 8. If that position lies past the end, `last` is invalid, matches no block,
    // and the loop runs on to the end of the document.
    const QTextBlock last = document.findBlock(position + added);
    for (QTextBlock block = document.findBlock(position); block.isValid(); block = block.next()) {
        // Setting null deletes the old count, and countWords() then takes the block as not yet
        // counted.
        block.setUserData(nullptr);
        if (block == last) break;
    }
}

// 420 wide beside the results when there is room; narrower windows may squeeze it.
class InputPane final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {kInputWidth, QWidget::sizeHint().height()}; }
};

}  // namespace

AiEditorScreen::AiEditorScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : ToolScreen(parent), container_(container) {
    setObjectName(QStringLiteral("aiEditorScreen"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    input_ = new InputPane(this);
    input_->setObjectName(QStringLiteral("aiEditorInput"));
    auto* column = new QVBoxLayout(input_);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    back_ = iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), input_);
    back_->setObjectName(QStringLiteral("toolBack"));
    // The callback may be empty, and calling an empty std::function would throw.
    connect(back_, &QToolButton::clicked, this, [back] {
        if (back) back();
    });
    header->addWidget(back_);
    header->addWidget(screenTitle(QStringLiteral("AI Editor"), input_));
    header->addStretch(1);
    viewResults_ = kindButton(QStringLiteral("View Results"), "text", input_);
    viewResults_->setObjectName(QStringLiteral("viewResults"));
    connect(viewResults_, &QPushButton::clicked, this, [this] { setShowInput(false); });
    header->addWidget(viewResults_);
    words_ = new QLabel(input_);
    words_->setObjectName(QStringLiteral("wordCount"));
    words_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    header->addWidget(words_);
    column->addLayout(header);

    excerpt_ = new QPlainTextEdit(input_);
    excerpt_->setObjectName(QStringLiteral("excerpt"));
    excerpt_->setPlaceholderText(QStringLiteral(
        "Paste your excerpt here \u2014 a scene, chapter opening, or any passage you want feedback on."));
    QFont ef = excerpt_->font();
    ef.setPixelSize(15);
    excerpt_->setFont(ef);
    // Qt emits contentsChange before contentsChanged, from which textChanged follows. The stale
    // counts are therefore gone by the time renderInput() adds them up.
    connect(excerpt_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { forgetCounts(*excerpt_->document(), position, added); });
    // Typing refreshes only the header and buttons; a full render() would also pass the whole
    // state to the output pane on each keystroke.
    connect(excerpt_, &QPlainTextEdit::textChanged, this, &AiEditorScreen::renderInput);
    // An undone edit stands in the excerpt no more: its card can be applied again; redone, it
    // stands again.
    connect(excerpt_->document(), &QTextDocument::contentsChanged, this, [this] { followUndoSteps(); });
    column->addWidget(excerpt_, 1);

    column->addWidget(sectionLabel(QStringLiteral("Focus Areas"), input_));
    auto* chipHolder = new QWidget(input_);
    auto* chipFlow = new rich_text_editor::FlowLayout(chipHolder, 6);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    for (const QString& area : ae::focusAreaChoices()) {
        QPushButton* chip = optionChip(area, chipHolder);
        chip->setObjectName(QStringLiteral("focus_") + area);
        connect(chip, &QPushButton::clicked, this, [this, area] { toggleFocusArea(area); });
        chipFlow->addWidget(chip);
        chips_.append(chip);
    }
    column->addWidget(chipHolder);
    column->addWidget(sectionLabel(QStringLiteral("Genre / Style Context (optional)"), input_));
    genre_ = new QLineEdit(input_);
    genre_->setObjectName(QStringLiteral("genreContext"));
    genre_->setPlaceholderText(QStringLiteral("e.g. literary fantasy, fast-paced thriller"));
    column->addWidget(genre_);
    column->addWidget(new ToolPlatformDropdown(container_, QString::fromLatin1(kAiEditorTool), false, input_));
    quickCheck_ = kindButton(QStringLiteral("Quick style check (no AI)"), "outlined", input_, QStringLiteral("spellcheck"));
    quickCheck_->setObjectName(QStringLiteral("quickStyleCheck"));
    connect(quickCheck_, &QPushButton::clicked, this, &AiEditorScreen::quickStyleCheck);
    column->addWidget(quickCheck_);
    analyze_ = new BusyButton(QStringLiteral("Analyze Text"), QStringLiteral("Analyzing..."), "filled", input_,
                              QStringLiteral("auto_fix_high"));
    analyze_->setObjectName(QStringLiteral("analyzeText"));
    connect(analyze_, &QPushButton::clicked, this, &AiEditorScreen::analyze);
    column->addWidget(analyze_);
    row->addWidget(input_);

    divider_ = new QFrame(this);
    divider_->setFixedWidth(1);
    divider_->setStyleSheet(
        QStringLiteral("background: %1;").arg(withOpacity(currentTheme().colorScheme.onSurface, 0.12).name(QColor::HexArgb)));
    row->addWidget(divider_);

    // The pane's clicks come back through these callbacks, and the changed state reaches it again
    // through output_->render().
    ai_editor_views::OutputActions actions;
    actions.retry = [this] { analyze(); };
    actions.applyAll = [this] { applyAll(); };
    actions.apply = [this](std::size_t index) { applySuggestion(index); };
    actions.filter = [this](std::optional<QString> type) { setTypeFilter(std::move(type)); };
    actions.editText = [this] { setShowInput(true); };
    output_ = new AiEditorOutput(std::move(actions), this);
    // The stretch gives the output all the width the input pane leaves over.
    row->addWidget(output_, 1);
    // Has to come last, since render() uses the chips, both panes and the divider, and these
    // pointers have no value before they are assigned above.
    render();
}

QPushButton* AiEditorScreen::analyzeButton() const { return analyze_; }

QPushButton* AiEditorScreen::focusChip(const QString& area) const {
    for (QPushButton* chip : chips_)
        if (chipValue(chip) == area) return chip;
    return nullptr;
}

bool AiEditorScreen::narrow() const { return isMobileScreen(*this); }

// A new width can cross the limit between the narrow and the wide layout, so the choice of visible
// panes is made again on each resize.
void AiEditorScreen::resizeEvent(QResizeEvent* event) {
    ToolScreen::resizeEvent(event);
    render();
}

void AiEditorScreen::renderInput() {
    const int words = countWords(*excerpt_->document());
    const bool wide = !narrow();
    // In a narrow header the word count and the View Results button take turns: once there is a
    // summary or an error the button shows and the count hides. A wide header has no use for the
    // button, as the results are already beside the input.
    const bool results = state_.summary || state_.error;
    viewResults_->setVisible(!wide && results);
    words_->setVisible((wide || !results) && !excerpt_->document()->isEmpty());
    words_->setText(QStringLiteral("%1 words").arg(words));
    // A text of blanks only has no words: nothing to analyse.
    const bool ready = !state_.loading && words > 0;
    quickCheck_->setEnabled(ready);
    analyze_->setEnabled(ready);
    analyze_->setBusy(state_.loading);
}

// A wide window shows both panes and the divider. A narrow one shows exactly one pane, picked by
// state_.showInput, and lifts the input's width limit so that it can fill the window.
void AiEditorScreen::render() {
    renderInput();
    const bool wide = !narrow();
    // A click has already toggled the button itself if it is checkable; setting it from state_
    // again keeps the state as the one source of truth.
    for (QPushButton* chip : chips_) chip->setChecked(state_.focusAreas.contains(chipValue(chip)));
    input_->setVisible(wide || state_.showInput);
    input_->setMaximumWidth(wide ? kInputWidth : QWIDGETSIZE_MAX);
    divider_->setVisible(wide);
    output_->setVisible(wide || !state_.showInput);
    output_->render(state_, !wide);
}

void AiEditorScreen::toggleFocusArea(const QString& area) {
    ae::toggleFocusArea(state_.focusAreas, area);
    render();
}

void AiEditorScreen::setShowInput(bool showInput) {
    state_.showInput = showInput;
    render();
}

// An empty optional lifts the filter.
void AiEditorScreen::setTypeFilter(std::optional<QString> type) {
    state_.typeFilter = std::move(type);
    render();
}

// Takes the text, focus areas and genre as they are now, so later typing doesn't alter a running
// request. The previous results are cleared before the request starts, and the statistics are
// computed here without waiting for the answer.
void AiEditorScreen::analyze() {
    // Retry in the output pane calls this too, so the disabled Analyze button alone would not keep
    // a second request from starting.
    if (state_.loading) return;
    const QString text = textOf(*excerpt_).trimmed();
    if (text.isEmpty()) return;
    state_.loading = true;
    state_.error.reset();
    state_.summary.reset();
    state_.typeFilter.reset();
    state_.suggestions.clear();
    state_.stats = TextStats::analyze(text);
    // Marks the emptied list as a new set of results; showResults() counts up once more when the
    // suggestions arrive. With 3 before the click, the waiting state is 4 and the answer 5.
    ++state_.results;
    render();
    launch(QStringLiteral("AiEditorScreen"), runAnalysis(text, state_.focusAreas, genre_->text().trimmed()));
}

// The parameters are taken by value because the coroutine's frame must own them while it is
// suspended; references to the caller's temporaries would dangle.
QCoro::Task<void> AiEditorScreen::runAnalysis(QString text, QStringList focusAreas, QString genre) {
    // Taken before the first suspension, since the screen can be destroyed during a request. From
    // there to the stillOpen() check only locals are used, and code added in between must keep to
    // that.
    QPointer<ToolScreen> self(this);
    ProviderContainer* container = &container_;
    std::optional<ae::Analysis> analysis;
    QString failure;
    try {
        // Inside the try block, so that a failure while choosing the platform also ends as an
        // error text in the pane.
        const AiPlatformChoice choice = chooseAiPlatform(*container, QString::fromLatin1(kAiEditorTool), false);
        QString json;
        if (choice.clientExecuted) {
            const QString prompt = AiPrompts::buildEditorPrompt(text, focusAreas, genre);
            const QString reply =
                co_await LocalLlmService::generateText(choice.baseUrl, kAiEditorTokenLimit, choice.model, prompt);
            // A local model's reply can carry other text around the JSON, so the object is cut out
            // before decoding.
            json = AiPrompts::extractJsonObject(reply);
        } else {
            const auto client = container->read(clientProvider);
            const std::string excerpt = text.toStdString();
            std::vector<std::string> areas;
            for (const QString& area : focusAreas) areas.push_back(area.toStdString());
            const std::string context = genre.toStdString();
            const std::optional<AiPlatform> platform = choice.platform;
            const std::optional<tessarine_client::UuidValue> noScene;
            // The server's answer is read as it came: no trimming to its braces.
            const std::string answer = co_await client->aiEditor.analyzeText(excerpt, areas, context, platform, noScene);
            json = QString::fromStdString(answer);
        }
        analysis = ae::decodeAnalysis(json);
    } catch (...) {
        // std::current_exception() yields the exception only while it is being handled, so its
        // text is saved here and shown after the check below.
        failure = ae::failureText(std::current_exception());
    }
    // Gone back meanwhile: the answer lands nowhere.
    if (!stillOpen(self)) co_return;
    if (analysis) {
        showResults(std::move(*analysis));
        co_return;
    }
    // The pane isn't switched on failure. In a narrow window with the input showing, the error
    // makes the View Results button appear, which leads to it.
    state_.error = failure;
    // Without this, analyze() would return early from then on and both buttons would stay
    // disabled.
    state_.loading = false;
    render();
}

// Leaves state_.stats alone, so the statistics from analyze() stand beside the suggestions.
void AiEditorScreen::showResults(ai_editor::Analysis analysis) {
    state_.loading = false;
    state_.error.reset();
    state_.summary = std::move(analysis.summary);
    state_.suggestions = std::move(analysis.suggestions);
    ++state_.results;
    if (narrow()) state_.showInput = false;
    render();
}

// Runs to its end in one call, without a loading state. It refuses to start during an analysis,
// whose answer would otherwise land on top of these results in the same state_.
void AiEditorScreen::quickStyleCheck() {
    const QString text = textOf(*excerpt_).trimmed();
    if (text.isEmpty() || state_.loading) return;
    state_.error.reset();
    state_.summary.reset();
    state_.suggestions.clear();
    state_.typeFilter.reset();
    state_.stats = TextStats::analyze(text);
    ++state_.results;
    if (narrow()) state_.showInput = false;
    render();
}

namespace {

// A snapshot in the order of the suggestions; rememberStep() compares it with the marks after the
// edit to find which ones were newly set.
std::vector<bool> appliedMarks(const std::vector<ai_editor::Suggestion>& suggestions) {
    std::vector<bool> marks;
    marks.reserve(suggestions.size());
    for (const auto& s : suggestions) marks.push_back(s.applied);
    return marks;
}

}  // namespace

void AiEditorScreen::applySuggestion(std::size_t index) {
    if (index >= state_.suggestions.size()) return;
    const std::vector<bool> before = appliedMarks(state_.suggestions);
    QString text = textOf(*excerpt_);
    // The helper works on the copied text and returns the edit to repeat in the document. If it
    // returns nothing, the excerpt and its undo history stay untouched.
    if (const auto edit = ae::applySuggestion(text, state_.suggestions[index])) replaceInExcerpt({*edit});
    rememberStep(before);
    render();
}

void AiEditorScreen::applyAll() {
    const std::vector<bool> before = appliedMarks(state_.suggestions);
    QString text = textOf(*excerpt_);
    // All edits go in together, so the suggestions applied here share one undo depth and a single
    // undo clears all their marks.
    replaceInExcerpt(ae::applyAll(text, state_.suggestions));
    rememberStep(before);
    render();
}

void AiEditorScreen::rememberStep(const std::vector<bool>& before) {
    // Records of earlier results hold indices into a list that has since been replaced, so they
    // are dropped before new ones are added.
    if (stepsFor_ != state_.results) {
        appliedSteps_.clear();
        stepsFor_ = state_.results;
    }
    const int depth = excerpt_->document()->availableUndoSteps();
    for (std::size_t i = 0; i < state_.suggestions.size() && i < before.size(); ++i)
        if (state_.suggestions[i].applied && !before[i]) appliedSteps_.emplace_back(i, depth);
}

// Runs on every change of the document, typing included. A suggestion recorded at depth 7 loses
// its mark when an undo takes the depth below 7, and gets it back when a redo returns to 7.
void AiEditorScreen::followUndoSteps() {
    if (stepsFor_ != state_.results || appliedSteps_.empty()) return;
    const QTextDocument* document = excerpt_->document();
    const int depth = document->availableUndoSteps();
    // Beyond what undo and redo can reach, a step is gone for good (typing after an undo).
    const int reachable = depth + document->availableRedoSteps();
    bool changed = false;
    for (auto it = appliedSteps_.begin(); it != appliedSteps_.end();) {
        const auto [index, stepDepth] = *it;
        const bool standing = depth >= stepDepth;
        // The index is checked again because the record outlives the call that made it.
        if (index < state_.suggestions.size() && state_.suggestions[index].applied != standing) {
            state_.suggestions[index].applied = standing;
            changed = true;
        }
        // A step erased here was already unmarked above: its depth exceeds what is reachable,
        // hence also the current depth.
        if (stepDepth > reachable) it = appliedSteps_.erase(it);
        else ++it;
    }
    // Rendering only on a real change keeps ordinary typing cheap.
    if (changed) render();
}

void AiEditorScreen::replaceInExcerpt(const std::vector<ai_editor::TextEdit>& edits) {
    if (edits.empty()) return;
    // Each edit where it was found, in order: the blocks between them stay as they are, with
    // their layout and their word counts.
    QTextCursor cursor(excerpt_->document());
    // The edit block joins all edits into one undo step and holds back the change signals until
    // endEditBlock(), so followUndoSteps() never sees a half-edited excerpt.
    cursor.beginEditBlock();
    for (const ai_editor::TextEdit& edit : edits) {
        // Positions are used unshifted, so each must count from the text as the earlier edits left
        // it. If the first edit at 10 replaces 5 characters with 8, a passage first found at 40
        // has to arrive here as 43.
        cursor.setPosition(int(edit.at));
        cursor.setPosition(int(edit.at + edit.removed), QTextCursor::KeepAnchor);
        // Replaces the selected range; with nothing removed the selection is empty and this is a
        // plain insertion.
        cursor.insertText(edit.inserted);
    }
    cursor.endEditBlock();
}

}  // namespace tessarine_studio::tools
