/*
 * Builds the AI Assist form and runs one draft request at a time. The fields for mode, tone,
 * loading, error and result hold the state; the methods change them and then call render, which
 * copies them to the widgets. generate checks the editor's text and starts request, a coroutine
 * that gets the reply from a local model or through the server. The finished draft stays in the
 * panel until it is inserted or a new request replaces it.
 */
#include "features/writing_rail/ai_assist_panel.h"

#include "features/writing_rail/ai_panel_logic.h"
#include "features/writing_rail/rail_style.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "features/tools/tool_platform_dropdown.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "features/manuscript/world_node_mention_wiring.h"
#include "core/state/guarded.h"
#include "ui/components/material_icon.h"

#include "protocol/client.h"
#include "protocol/definitions/world_building_records.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// The placeholders are, in order, the corner radius, the vertical padding and the horizontal
// padding, already scaled by railPx.
const QString kAccentStyle = QStringLiteral(
    "QPushButton { border-radius: %1px; padding: %2px %3px; text-align: left; }"
    "QPushButton:checked { background: #B88A3B; color: #1E1B16; }");

QPushButton* toggle(const QString& text, const QString& icon, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    if (!icon.isEmpty()) b->setIcon(materialIcon(icon, railPx(16), kRailLightInk));
    b->setStyleSheet(kAccentStyle.arg(railPx(10)).arg(railPx(6)).arg(railPx(10)));
    return b;
}

}  // namespace

AiAssistPanel::AiAssistPanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    setObjectName(QStringLiteral("aiAssistPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a scene only the message is built. The other widget pointers stay null, which is why
    // render tests generate_ first.
    if (!context_.sceneId) {
        auto* message = makeCentredMessage(QStringLiteral("Open a scene to use AI Assist."), this);
        message->setObjectName(QStringLiteral("aiAssistNoScene"));
        outer->addWidget(message);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the viewport's width, so long text wraps instead of scrolling
    // sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(railPx(16), railPx(16), railPx(16), railPx(16));
    column->setSpacing(railPx(10));

    column->addWidget(makeSectionLabel(QStringLiteral("MODE"), content));
    auto* grid = new QGridLayout;
    grid->setSpacing(railPx(6));
    int i = 0;
    for (const auto& m : aiGenModes()) {
        auto* tile = toggle(QString::fromUtf8(m.label), QString::fromUtf8(m.icon), content);
        tile->setObjectName(QStringLiteral("aiMode_") + QString::fromUtf8(m.key));
        // The handler captures its own copy of the key, because the loop variable is gone by the
        // time of a click.
        const QString key = QString::fromUtf8(m.key);
        connect(tile, &QPushButton::clicked, this, [this, key] { selectMode(key); });
        // Two tiles a row: index 3 lands in row 1, column 1.
        grid->addWidget(tile, i / 2, i % 2);
        modeTiles_.push_back(tile);
        ++i;
    }
    column->addLayout(grid);
    description_ = new QLabel(content);
    description_->setWordWrap(true);
    column->addWidget(description_);

    subjectSection_ = new QWidget(content);
    auto* subjectColumn = new QVBoxLayout(subjectSection_);
    subjectColumn->setContentsMargins(0, 0, 0, 0);
    subjectLabel_ = makeSectionLabel(QString(), subjectSection_);
    subjectColumn->addWidget(subjectLabel_);
    subject_ = new QPlainTextEdit(subjectSection_);
    subject_->setObjectName(QStringLiteral("aiSubject"));
    const int line = subject_->fontMetrics().lineSpacing();
    // The field is between one and three text lines high, plus a scaled 16 pixels for its frame
    // and padding.
    subject_->setMinimumHeight(line + railPx(16));
    subject_->setMaximumHeight(line * 3 + railPx(16));
    subjectColumn->addWidget(subject_);
    column->addWidget(subjectSection_);

    column->addWidget(makeSectionLabel(QStringLiteral("TONE"), content));
    auto* tones = new QGridLayout;
    tones->setSpacing(railPx(6));
    // The counter is shared with the mode grid and must restart at zero for the tones to begin in
    // the first cell.
    i = 0;
    for (const auto& t : aiTones()) {
        auto* chip = toggle(t, QString(), content);
        chip->setObjectName(QStringLiteral("aiTone_") + t);
        connect(chip, &QPushButton::clicked, this, [this, t] { selectTone(t); });
        tones->addWidget(chip, i / 3, i % 3);
        toneChips_.push_back(chip);
        ++i;
    }
    column->addLayout(tones);

    // The dropdown needs the provider container. It gets the same tool name and flag as
    // chooseAiPlatform in request, so keep the two in step for the choice shown to be the one
    // used.
    if (context_.container)
        column->addWidget(
            new ToolPlatformDropdown(*context_.container, QString::fromLatin1(kAiGenerateTool), false, content));

    generate_ = new QPushButton(content);
    generate_->setObjectName(QStringLiteral("aiGenerate"));
    connect(generate_, &QPushButton::clicked, this, &AiAssistPanel::generate);
    column->addWidget(generate_);

    errorBox_ = new QLabel(content);
    errorBox_->setObjectName(QStringLiteral("aiAssistError"));
    errorBox_->setWordWrap(true);
    errorBox_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(138, 74, 74, 31); border: 1px solid rgba(138, 74, 74, 77);"
                       " border-radius: %1px; padding: %2px; color: #E8B4B4; }")
            .arg(railPx(10))
            .arg(railPx(10)));
    column->addWidget(errorBox_);

    resultSection_ = new QWidget(content);
    auto* resultColumn = new QVBoxLayout(resultSection_);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->addWidget(makeSectionLabel(QStringLiteral("RESULT"), resultSection_));
    resultText_ = new QLabel(resultSection_);
    resultText_->setObjectName(QStringLiteral("aiResult"));
    resultText_->setWordWrap(true);
    resultText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultText_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255, 255, 255, 15); border-radius: %1px; padding: %2px; }")
            .arg(railPx(10))
            .arg(railPx(10)));
    resultColumn->addWidget(resultText_);
    auto* actions = new QHBoxLayout;
    insert_ = new QPushButton(resultSection_);
    insert_->setObjectName(QStringLiteral("aiInsert"));
    insert_->setStyleSheet(
        QStringLiteral("QPushButton { background: #5C8A64; color: white; border-radius: %1px; padding: %2px %3px; }")
            .arg(railPx(8))
            .arg(railPx(6))
            .arg(railPx(12)));
    connect(insert_, &QPushButton::clicked, this, &AiAssistPanel::insert);
    actions->addWidget(insert_);
    actions->addStretch(1);
    regenerate_ = new QToolButton(resultSection_);
    regenerate_->setObjectName(QStringLiteral("aiRegenerate"));
    regenerate_->setToolTip(QStringLiteral("Regenerate"));
    regenerate_->setIcon(materialIcon(QStringLiteral("refresh"), railPx(18), kRailLightInk));
    // Regenerate repeats the whole of generate, so it uses the mode, tone, subject and selection
    // of that moment, not those of the earlier draft.
    connect(regenerate_, &QToolButton::clicked, this, &AiAssistPanel::generate);
    actions->addWidget(regenerate_);
    auto* copyButton = new QToolButton(resultSection_);
    copyButton->setObjectName(QStringLiteral("aiCopy"));
    copyButton->setToolTip(QStringLiteral("Copy"));
    copyButton->setIcon(materialIcon(QStringLiteral("content_copy"), railPx(18), kRailLightInk));
    connect(copyButton, &QToolButton::clicked, this, &AiAssistPanel::copy);
    actions->addWidget(copyButton);
    resultColumn->addLayout(actions);
    column->addWidget(resultSection_);
    column->addStretch(1);
    // This has to come last: render touches the error box and the result widgets, which are
    // created after the generate_ pointer it checks.
    render();
}

// Brings the widgets in line with the fields. It changes no state itself, so it can be called
// after any change, in any order.
void AiAssistPanel::render() {
    if (!generate_) return;
    const AiGenMode& m = aiGenMode(mode_);
    // Clicking a checkable button flips it before the handler runs. Setting every tile from mode_
    // turns a second click on the selected tile back to checked, and unchecks the others.
    for (auto* tile : modeTiles_) tile->setChecked(tile->objectName() == QStringLiteral("aiMode_") + mode_);
    for (auto* chip : toneChips_) chip->setChecked(chip->objectName() == QStringLiteral("aiTone_") + tone_);
    description_->setText(QString::fromUtf8(m.description));
    const bool brainstorm = mode_ == QLatin1String("brainstorm");
    // Modes that work on the selected text need no subject. Hiding the section leaves typed text
    // in place, so it is there again on return to another mode.
    subjectSection_->setVisible(!m.replacesSelection);
    subjectLabel_->setText(brainstorm ? QStringLiteral("REQUEST") : QStringLiteral("SUBJECT (OPTIONAL)"));
    subject_->setPlaceholderText(brainstorm ? QStringLiteral("e.g. ways this scene could end")
                                            : QStringLiteral("e.g. the abandoned lighthouse"));
    generate_->setText(loading_ ? QStringLiteral("Writing…") : QStringLiteral("Generate"));
    generate_->setIcon(materialIcon(loading_ ? QStringLiteral("hourglass_top") : QStringLiteral("auto_awesome"),
                                    railPx(18), kRailLightInk));
    generate_->setEnabled(!loading_);
    errorBox_->setText(error_);
    errorBox_->setVisible(!error_.isEmpty());
    // An empty reply still counts as a result and shows the section; only an unset one hides it.
    resultSection_->setVisible(result_.has_value());
    if (result_) {
        resultText_->setText(*result_);
        // Insert or Replace follows the mode that produced the draft.
        const bool replaces = aiGenMode(resultMode_).replacesSelection;
        insert_->setText(replaces ? QStringLiteral("Replace") : QStringLiteral("Insert"));
        insert_->setIcon(materialIcon(replaces ? QStringLiteral("find_replace") : QStringLiteral("arrow_forward"),
                                      railPx(18), QColor(Qt::white)));
    }
    regenerate_->setEnabled(!loading_);
}

void AiAssistPanel::selectMode(const QString& key) {
    // The key is taken from the entry aiGenMode returns, so mode_ names the mode that the rest of
    // the panel will look up.
    mode_ = QString::fromUtf8(aiGenMode(key).key);
    // The message may concern the mode just left, such as input it needed. The draft is kept, as
    // resultMode_ remembers where it came from.
    error_.clear();
    render();
}

void AiAssistPanel::selectTone(const QString& tone) {
    tone_ = tone;
    render();
}

// Validates first and changes the loading state only when a request will really start, so a
// rejected attempt leaves the previous draft on screen.
void AiAssistPanel::generate() {
    // The buttons are disabled while loading, but the method is public and can be called directly.
    if (loading_) return;
    // The editor is asked for at each use and may be null, so the pointer is not kept between
    // calls.
    DocumentEditorState* editor = context_.editor.currentState();
    if (!editor || !context_.sceneId) {
        error_ = QStringLiteral("Open a scene to use AI Assist.");
        render();
        return;
    }
    const SelectionInfo selection = editor->getCurrentSelection();
    const QString sceneText = editor->getPlainText().value_or(QString());
    const QString input = aiAssistInput(subject_ ? subject_->toPlainText() : QString(), selection.text);
    // The check sees the full scene text, while the request below carries only what aiSceneTail
    // returns.
    if (const auto problem = aiAssistInputError(mode_, input, selection.text, sceneText)) {
        error_ = *problem;
        render();
        return;
    }
    // These fields are set before request is called, because a QCoro task runs at once up to its
    // first suspension. Set afterwards, loading_ could overwrite the result of a request that had
    // already finished.
    loading_ = true;
    error_.clear();
    result_.reset();
    render();
    // The failure handler can run after the panel is closed. The guarded pointer is then null and
    // the message is dropped; otherwise clearing loading_ enables the buttons again.
    QPointer<AiAssistPanel> self(this);
    launch(QStringLiteral("AiAssistPanel"), request(mode_, input, aiSceneTail(sceneText), tone_),
           [self](const QString& message) {
               if (!self) return;
               self->error_ = message;
               self->loading_ = false;
               self->render();
           });
}

// The strings are taken by value so that they live in the coroutine's frame across each wait. An
// exception from either road leaves this method and reaches the handler given to launch.
QCoro::Task<void> AiAssistPanel::request(QString modeKey, QString input, QString sceneText, QString tone) {
    QPointer<AiAssistPanel> self(this);
    // The container pointer and scene id are copied out now, so no member is read after a wait
    // until the panel is known to exist.
    ProviderContainer* container = context_.container;
    const auto sceneId = *context_.sceneId;
    const AiPlatformChoice choice = chooseAiPlatform(*container, QString::fromLatin1(kAiGenerateTool), false);
    QString reply;
    if (choice.clientExecuted) {
        // On the local road the prompt is put together here, with the scene's linked world nodes
        // as background. The server road sends the separate pieces instead.
        const auto nodes = co_await container->read(linkedWorldNodesProvider(OptionalId(sceneId)).future());
        const QString bible = AiPrompts::buildBibleBlock(nodes);
        const QString prompt = AiPrompts::buildGeneratePrompt(modeKey, input, sceneText, bible, tone);
        reply = co_await LocalLlmService::generateText(choice.baseUrl, kAiAssistTokenLimit, choice.model, prompt);
    } else {
        const auto client = container->read(clientProvider);
        // These locals stay alive in the coroutine's frame until the server answers.
        const std::string mode = modeKey.toStdString();
        const std::string selected = input.toStdString();
        const std::string scene = sceneText.toStdString();
        const std::string toneText = tone.toStdString();
        const std::optional<AiPlatform> platform = choice.platform;
        const std::string answer =
            co_await client->aiGenerate.generate(mode, selected, scene, sceneId, toneText, platform);
        reply = QString::fromStdString(answer);
    }
    // A panel closed meanwhile drops the draft.
    if (!self) co_return;
    result_ = reply.trimmed();
    // The mode comes from the parameter, not mode_, since the user may pick another mode while
    // waiting. The insert button and insert itself rely on it.
    resultMode_ = modeKey;
    loading_ = false;
    render();
}

// Puts the draft into the scene in the manner of the mode that produced it, even if another mode
// is selected now. An empty draft is ignored.
void AiAssistPanel::insert() {
    if (!result_ || result_->isEmpty()) return;
    DocumentEditorState* editor = context_.editor.currentState();
    if (!editor) return;
    const QString modeKey = resultMode_;
    // If the editor refuses the text, the draft stays for another try and no event is fired.
    if (!editor->insertGeneratedText(aiInsertionText(*result_, modeKey), aiGenMode(modeKey).replacesSelection)) return;
    if (context_.container) AppEvent::fire(*context_.container, std::make_shared<AiDraftAcceptedEvent>(modeKey));
    // Clearing the draft hides the result section, so a second click cannot insert the same text
    // twice.
    result_.reset();
    render();
    context_.services.showMessage(this, QStringLiteral("Inserted into scene."), 1000);
}

void AiAssistPanel::copy() {
    if (!result_) return;
    // The trimmed reply is copied as it is, without the shaping aiInsertionText gives on
    // insertion, and the draft stays available.
    context_.services.copyText(*result_);
    context_.services.showMessage(this, QStringLiteral("Copied."), 1000);
}

}  // namespace tessarine_studio
