/*
 * Shows a chat about one scene and keeps the conversation in memory, rebuilding the widgets from
 * that state after a change. A question goes from the composer through send() into messages_, then
 * to request(), which gets the answer either from a model called by the client or from the server,
 * and renderConversation() draws the result. serial_ ties a running request to the conversation it
 * was started for. The persona chips are drawn separately, by a WidgetBinding that watches the
 * scene's linked world nodes. pickCharacter() runs the search dialog behind the "More…" chip and
 * hands its choice back to selectPersona(). Without a scene only a message is built and the widget
 * pointers stay null.
 */
#include "features/writing_rail/ai_chat_panel.h"

#include "features/writing_rail/rail_layout.h"
#include "features/writing_rail/rail_style.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "features/world/world_builder_provider.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "features/manuscript/world_node_mention_wiring.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"

#include "protocol/client.h"
#include "protocol/definitions/ai_keys_preferences_and_usage_records.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

namespace {

// Builds one chip of the persona row. The selected chip has a gold background, so its text and
// icon switch to dark ink; the others keep the inherited text colour and the light icon. An empty
// icon name gives a chip with text only.
QPushButton* personaChip(const QString& text, const QString& icon, bool selected, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("aiPersonaChip"));
    if (!icon.isEmpty())
        b->setIcon(materialIcon(icon, railPx(14), selected ? QColor(0x1E, 0x1B, 0x16) : kRailLightInk));
    // The arguments fill corner radius, vertical padding and horizontal padding in that order;
    // both styles use the same three values so that a chip keeps its size when the selection
    // moves.
    b->setStyleSheet(
        selected ? QStringLiteral(
                       "QPushButton { background: #B88A3B; color: #1E1B16; border-radius: %1px; padding: %2px %3px; }")
                       .arg(railPx(12))
                       .arg(railPx(3))
                       .arg(railPx(10))
                 : QStringLiteral("QPushButton { border-radius: %1px; padding: %2px %3px; }")
                       .arg(railPx(12))
                       .arg(railPx(3))
                       .arg(railPx(10)));
    return b;
}

// Builds one message row. Any role other than "user" is drawn as a reply, headed by replyLabel,
// which is the persona's name or "Assistant".
QWidget* bubble(const AiChatLine& line, const QString& replyLabel, QWidget* parent) {
    const bool mine = line.role == QLatin1String("user");
    auto* holder = new QWidget(parent);
    holder->setObjectName(mine ? QStringLiteral("aiChatUserBubble") : QStringLiteral("aiChatReplyBubble"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(holder);
    // Limits the box, not the row, so long text wraps and the side of the sender stays
    // recognisable.
    box->setMaximumWidth(railPx(250));
    box->setStyleSheet(mine ? QStringLiteral("background: rgba(184, 138, 59, 46); border-radius: 10px;")
                            : QStringLiteral("background: rgba(255, 255, 255, 18); border-radius: 10px;"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(railPx(10), railPx(6), railPx(10), railPx(8));
    auto* label = new QLabel((mine ? QStringLiteral("You") : replyLabel).toUpper(), box);
    label->setStyleSheet(
        QStringLiteral("background: transparent; font-size: 9px; font-weight: bold; color: rgba(242, 235, 221, 140);"));
    column->addWidget(label);
    auto* text = new QLabel(line.content, box);
    text->setObjectName(QStringLiteral("aiChatBubbleText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("background: transparent;"));
    column->addWidget(text);
    // The stretch takes up the spare width: before the box it pushes the user's bubble to the
    // right, after the box it keeps a reply on the left.
    if (mine) row->addStretch(1);
    row->addWidget(box);
    if (!mine) row->addStretch(1);
    return holder;
}

}  // namespace

AiChatPanel::AiChatPanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    setObjectName(QStringLiteral("aiChatPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Leaves the constructor before the chat widgets exist. chips_, bubbles_, composer_ and
    // binding_ then remain null, which is why send(), renderConversation() and selectPersona()
    // test for it. A new method that touches these widgets needs the same test.
    if (!context_.sceneId) {
        auto* message = makeCentredMessage(QStringLiteral("Open a scene to chat with your story."), this);
        message->setObjectName(QStringLiteral("aiChatNoScene"));
        outer->addWidget(message);
        return;
    }
    auto* header = new QHBoxLayout;
    header->setContentsMargins(railPx(12), railPx(8), railPx(12), railPx(8));
    auto* chipsScroll = new QScrollArea(this);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(railPx(40));
    auto* chipsHolder = new QWidget(chipsScroll);
    chips_ = new QHBoxLayout(chipsHolder);
    chips_->setContentsMargins(0, 0, 0, 0);
    chips_->setSpacing(railPx(6));
    chipsScroll->setWidget(chipsHolder);
    header->addWidget(chipsScroll, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("aiChatClear"));
    clear_->setToolTip(QStringLiteral("Clear chat"));
    clear_->setIcon(materialIcon(QStringLiteral("delete_sweep"), railPx(18), kRailLightInk));
    connect(clear_, &QToolButton::clicked, this, &AiChatPanel::clearChat);
    header->addWidget(clear_);
    outer->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 25);"));
    outer->addWidget(divider);

    // The bubble list and the empty state below it are both added with stretch 1 and compete for
    // the same space; renderConversation() shows exactly one of them at a time.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    auto* list = new QWidget(scroll_);
    bubbles_ = new QVBoxLayout(list);
    bubbles_->setContentsMargins(railPx(12), railPx(12), railPx(12), railPx(12));
    bubbles_->setSpacing(railPx(8));
    scroll_->setWidget(list);
    outer->addWidget(scroll_, 1);

    emptyState_ = new QWidget(this);
    emptyState_->setObjectName(QStringLiteral("aiChatEmpty"));
    auto* emptyColumn = new QVBoxLayout(emptyState_);
    emptyColumn->addStretch(1);
    emptyIcon_ = new QLabel(emptyState_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon_);
    emptyText_ = makeCentredMessage(QString(), emptyState_);
    emptyText_->setObjectName(QStringLiteral("aiChatEmptyText"));
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    outer->addWidget(emptyState_, 1);

    errorLine_ = new QLabel(this);
    errorLine_->setObjectName(QStringLiteral("aiChatError"));
    errorLine_->setWordWrap(true);
    errorLine_->setContentsMargins(railPx(12), railPx(4), railPx(12), railPx(4));
    errorLine_->setStyleSheet(QStringLiteral("color: #C46A6A;"));
    outer->addWidget(errorLine_);

    auto* composerRow = new QHBoxLayout;
    composerRow->setContentsMargins(railPx(12), railPx(8), railPx(12), railPx(12));
    composer_ = new QPlainTextEdit(this);
    composer_->setObjectName(QStringLiteral("aiChatComposer"));
    // The composer may grow from one text line to four, plus padding. With a line spacing of 18
    // and railPx(16) giving 16, that is 34 to 88 pixels; longer text scrolls inside it.
    const int line = composer_->fontMetrics().lineSpacing();
    composer_->setMinimumHeight(line + railPx(16));
    composer_->setMaximumHeight(line * 4 + railPx(16));
    // Enter has to be caught before the text edit handles it, otherwise it would insert a line
    // break; see eventFilter().
    composer_->installEventFilter(this);
    composerRow->addWidget(composer_, 1);
    sendButton_ = new QToolButton(this);
    sendButton_->setObjectName(QStringLiteral("aiChatSend"));
    sendButton_->setToolTip(QStringLiteral("Send"));
    sendButton_->setIcon(materialIcon(QStringLiteral("send"), railPx(18), QColor(0x1E, 0x1B, 0x16)));
    sendButton_->setStyleSheet(
        QStringLiteral("QToolButton { background: #B88A3B; border-radius: %1px; padding: %2px; }")
            .arg(railPx(16))
            .arg(railPx(7)));
    connect(sendButton_, &QToolButton::clicked, this, &AiChatPanel::send);
    composerRow->addWidget(sendButton_);
    // Shares the composer row with the send button; renderConversation() shows the spinner while a
    // request runs and the button otherwise.
    spinner_ = new QLabel(QStringLiteral("…"), this);
    spinner_->setObjectName(QStringLiteral("aiChatSpinner"));
    composerRow->addWidget(spinner_);
    outer->addLayout(composerRow);

    // Copied out of the context so that the binding's callback holds its own value.
    const auto sceneId = *context_.sceneId;
    // Created after chips_, which its callback fills. While the linked nodes have no value, or
    // when loading them failed, the list stays empty and the row still offers Assistant, the
    // current persona and "More…". Only nodes of type character become chips.
    binding_ = new WidgetBinding(this, *context_.container, [this, sceneId](ConsumerRef& ref) {
        const auto linked = ref.watch(linkedWorldNodesProvider(OptionalId(sceneId)));
        std::vector<WorldNode> characters;
        if (const auto* nodes = linked.valueOrNull(); nodes && !linked.hasError())
            for (const auto& n : *nodes)
                if (n.type == WorldNodeType::character) characters.push_back(n);
        renderChips(characters);
    });
    // Brings the fresh widgets in line with the empty state: without this call the empty text, the
    // spinner and the error line would all keep their construction defaults.
    renderConversation();
}

// Return and keypad Enter send the message, while Shift with either falls through and makes a line
// break. Returning true swallows the key even when send() declines, so pressing Enter on blank
// text or during a request adds no line break and leaves the draft as it is.
bool AiChatPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == composer_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
    }
    return RailPanel::eventFilter(watched, event);
}

// Rebuilds the whole chip row: Assistant first, then the characters, then "More…". It reads
// persona_ for the highlight, so it has to run again after a persona change.
void AiChatPanel::renderChips(const std::vector<WorldNode>& linkedCharacters) {
    clearRailLayout(chips_);
    QWidget* holder = chips_->parentWidget();
    auto* assistant = personaChip(QStringLiteral("Assistant"), QString(), !persona_, holder);
    connect(assistant, &QPushButton::clicked, this, [this] { selectPersona(std::nullopt); });
    chips_->addWidget(assistant);
    std::vector<WorldNode> shown;
    // A persona picked through "More…" need not be linked to the scene. It is then put in front of
    // the linked ones so that the selection stays visible: with Mara chosen and Ana and Ben
    // linked, the row reads Assistant, Mara, Ana, Ben, More…. A linked persona is not added twice,
    // because ids are compared.
    const bool personaLinked = persona_ && std::any_of(linkedCharacters.begin(), linkedCharacters.end(),
                                                       [this](const WorldNode& n) { return n.id == persona_->id; });
    if (persona_ && !personaLinked) shown.push_back(*persona_);
    for (const auto& n : linkedCharacters) shown.push_back(n);
    for (const auto& node : shown) {
        auto* chip = personaChip(QString::fromStdString(node.name), QStringLiteral("person"),
                                 persona_ && persona_->id == node.id, holder);
        // The node is captured by value, since both shown and linkedCharacters are gone by the
        // time the chip is clicked.
        connect(chip, &QPushButton::clicked, this, [this, node] { selectPersona(node); });
        chips_->addWidget(chip);
    }
    auto* more = personaChip(QStringLiteral("More…"), QStringLiteral("person_search"), false, holder);
    more->setObjectName(QStringLiteral("aiPersonaMore"));
    connect(more, &QPushButton::clicked, this, &AiChatPanel::pickProjectCharacter);
    chips_->addWidget(more);
    chips_->addStretch(1);
}

// Derives every visible part of the chat from messages_, sending_, persona_ and error_. Code that
// changes one of these has to call it afterwards, as nothing else updates these widgets.
void AiChatPanel::renderConversation() {
    if (!bubbles_) return;
    clearRailLayout(bubbles_);
    const QString name = persona_ ? QString::fromStdString(persona_->name) : QString();
    // One label serves all replies. That holds because selectPersona() clears the messages, so a
    // conversation never mixes two personas.
    const QString replyLabel = persona_ ? name : QStringLiteral("Assistant");
    QWidget* list = scroll_->widget();
    for (const auto& m : messages_) bubbles_->addWidget(bubble(m, replyLabel, list));
    // The waiting bubble is drawn only and never stored in messages_, so it can't end up in the
    // history sent with a request.
    if (sending_) bubbles_->addWidget(bubble({QStringLiteral("assistant"), QStringLiteral("…")}, replyLabel, list));
    // Takes the leftover height, keeping a short conversation at the top instead of spreading its
    // bubbles over the area.
    bubbles_->addStretch(1);
    const bool conversation = !messages_.empty() || sending_;
    scroll_->setVisible(conversation);
    emptyState_->setVisible(!conversation);
    emptyIcon_->setPixmap(
        materialIcon(persona_ ? QStringLiteral("person") : QStringLiteral("forum"), railPx(36), kRailLightInk)
            .pixmap(railPx(36), railPx(36)));
    emptyText_->setText(persona_ ? QStringLiteral("Interview %1 — ask them anything.").arg(name)
                                 : QStringLiteral("Ask about your plot, characters, or what to write next."));
    clear_->setVisible(!messages_.empty());
    errorLine_->setText(error_);
    errorLine_->setVisible(!error_.isEmpty());
    composer_->setPlaceholderText(persona_ ? QStringLiteral("Ask %1…").arg(name)
                                           : QStringLiteral("Ask your story assistant…"));
    sendButton_->setVisible(!sending_);
    spinner_->setVisible(sending_);
}

// Waits for the next pass of the event loop, because the scroll bar's maximum grows only once the
// new bubbles are laid out; scrolling at once would stop at the old end. The list may have been
// hidden or destroyed by then, hence the check inside.
void AiChatPanel::scrollToEnd() {
    QPointer<QScrollArea> scroll(scroll_);
    QTimer::singleShot(0, this, [scroll] {
        if (!scroll || !scroll->isVisible()) return;
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
}

// Starts a request for the composer's text. Blank text is ignored, and so is a call while a
// request is running, so a conversation has at most one open question; in both cases the composer
// keeps its content.
void AiChatPanel::send() {
    if (!composer_) return;
    const QString text = composer_->toPlainText().trimmed();
    if (text.isEmpty() || sending_) return;
    // Stored before aiChatHistory() runs below, so that the new question is the last line of the
    // history that is sent.
    messages_.push_back({QStringLiteral("user"), text});
    composer_->clear();
    sending_ = true;
    error_.clear();
    renderConversation();
    scrollToEnd();
    // Remembered so that a late failure can be recognised. If the chat was cleared meanwhile,
    // serial_ has moved on, and showing this error would also reset sending_ for a newer request.
    const quint64 serial = serial_;
    QPointer<AiChatPanel> self(this);
    launch(QStringLiteral("AiChatPanel"), request(aiChatHistory(messages_), persona_, serial),
           [self, serial](const QString& message) {
               if (!self || self->serial_ != serial) return;
               // The user's line stays in messages_ after a failure, so it remains on screen and
               // is part of the history of the next question. The error text is cleared by the
               // next send() or clearChat().
               self->error_ = message;
               self->sending_ = false;
               self->renderConversation();
           });
}

// Fetches one reply. The history and persona are taken by value because the coroutine outlives the
// call that started it and still reads them after a suspension, when messages_ and persona_ may
// have changed.
QCoro::Task<void> AiChatPanel::request(std::vector<AiChatLine> history, std::optional<WorldNode> persona,
                                       quint64 serial) {
    // The panel can be destroyed during a co_await. Members are therefore read up here, before the
    // first one, and touched again only behind the check on self further down.
    QPointer<AiChatPanel> self(this);
    ProviderContainer* container = context_.container;
    const auto sceneId = *context_.sceneId;
    const AiPlatformChoice choice = chooseAiPlatform(*container, QString::fromLatin1(kAiChatTool), false);
    QString reply;
    // When the client runs the model, everything it should know has to be put into one prompt
    // here: the history, the linked world nodes and the persona's name and profile. The other
    // branch sends the history as records and names the scene and the character by id only.
    if (choice.clientExecuted) {
        const auto nodes = co_await container->read(linkedWorldNodesProvider(OptionalId(sceneId)).future());
        std::vector<ChatMessage> lines;
        for (const auto& m : history) lines.push_back({m.role, m.content});
        const QString bible = AiPrompts::buildBibleBlock(nodes);
        const QString prompt = AiPrompts::buildChatPrompt(
            lines, bible, persona ? std::optional<QString>(QString::fromStdString(persona->name)) : std::nullopt,
            persona ? std::optional<QString>(aiPersonaProfile(*persona)) : std::nullopt);
        reply = co_await LocalLlmService::generateText(choice.baseUrl, kAiChatTokenLimit, choice.model, prompt);
    } else {
        tessarine_client::RecordList<tessarine_client::AiChatMessage> records;
        for (const auto& m : history) {
            tessarine_client::AiChatMessage record;
            record.role = m.role.toStdString();
            record.content = m.content.toStdString();
            records.push_back(record);
        }
        // No id means the plain assistant answers, matching an empty persona_.
        const std::optional<tessarine_client::UuidValue> characterId =
            persona ? std::optional<tessarine_client::UuidValue>(persona->id) : std::nullopt;
        const auto client = container->read(clientProvider);
        const std::optional<AiPlatform> platform = choice.platform;
        const std::string answer = co_await client->aiChat.chat(records, sceneId, characterId, platform);
        reply = QString::fromStdString(answer);
    }
    // Closed, or the persona changed or the chat was cleared meanwhile: the reply belongs to
    // a conversation that is gone.
    if (!self || self->serial_ != serial) co_return;
    messages_.push_back({QStringLiteral("assistant"), reply.trimmed()});
    sending_ = false;
    renderConversation();
    scrollToEnd();
}

// Switches between the assistant (no node) and a character, and starts a new conversation.
// Choosing the active persona again returns early and so keeps the chat. That early return also
// covers a reference to persona_ itself, which the reset below would otherwise empty before it is
// copied.
void AiChatPanel::selectPersona(const std::optional<WorldNode>& node) {
    const bool same = (!node && !persona_) || (node && persona_ && node->id == persona_->id);
    if (same) return;
    // Records are copied, not assigned: their field maps keep constant keys.
    persona_.reset();
    if (node) persona_.emplace(*node);
    clearChat();
    // The highlight lives in the chips, which renderConversation() doesn't draw, so the binding
    // has to render again. It is null when the panel has no scene.
    if (binding_) binding_->markNeedsRender();
}

// Doesn't stop a running request but disowns it: raising serial_ makes its result or error stale.
// Only because of that may sending_ be reset here, which lets the user ask again at once.
void AiChatPanel::clearChat() {
    ++serial_;
    messages_.clear();
    error_.clear();
    sending_ = false;
    renderConversation();
}

void AiChatPanel::pickProjectCharacter() {
    const auto project = context_.container->read(initialLoadProvider);
    // Two things can be absent: the provider's value while it loads or after it failed, and the
    // project inside that value. Either way the click does nothing.
    if (!project.valueOrNull() || !*project.valueOrNull()) return;
    const auto projectId = (*project.valueOrNull())->id;
    QPointer<AiChatPanel> self(this);
    // The lambda captures nothing and gets its data as parameters. Parameters are copied into the
    // coroutine's frame, whereas captures would live in the temporary closure, which is gone after
    // this statement while the dialog is still open.
    launch(QStringLiteral("AiChatPanel"),
           [](QPointer<AiChatPanel> self, ProviderContainer* container,
              tessarine_client::UuidValue projectId) -> QCoro::Task<void> {
               QWidget* context = self.data();
               const auto chosen = co_await pickCharacter(context, *container, projectId);
               // The panel may have been closed while the dialog was open, and a dismissed dialog
               // gives no character; the persona stays unchanged in that case.
               if (!self || !chosen) co_return;
               self->selectPersona(chosen);
           }(self, context_.container, projectId));
}

// Builds the dialog's content first and the dialog last, then suspends until it closes. The rows
// are rendered by a binding, from the project's characters and the current search text.
QCoro::Task<std::optional<WorldNode>> pickCharacter(QWidget* context, ProviderContainer& container,
                                                    tessarine_client::UuidValue projectId) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("characterPicker"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("characterSearch"));
    search->setPlaceholderText(QStringLiteral("Search characters…"));
    search->addAction(materialIcon(QStringLiteral("search"), 16, kRailLightInk), QLineEdit::LeadingPosition);
    column->addWidget(search);
    auto* rows = new QVBoxLayout;
    column->addLayout(rows);
    column->addStretch(1);
    // Shared between the row buttons, which write it, and this coroutine, which reads it after the
    // dialog has closed.
    auto chosen = std::make_shared<std::optional<WorldNode>>();
    // Declared before the callbacks that close the dialog, because the dialog itself needs the
    // finished content. They capture the variable by reference and see the pointer assigned below;
    // the variable lives in the coroutine's frame while the dialog is awaited.
    TessarineDialog* dialog = nullptr;
    auto* binding =
        new WidgetBinding(content, container, [&dialog, rows, search, content, chosen, projectId](ConsumerRef& ref) {
            clearRailLayout(rows);
            const auto characters = ref.watch(characterNodesProvider(projectId));
            // "Loading…" appears only when there is nothing to show yet; during a reload with an
            // earlier value the list stays usable.
            if (characters.isLoading() && !characters.hasValue()) {
                rows->addWidget(new QLabel(QStringLiteral("Loading…"), content));
                return;
            }
            if (characters.hasError()) {
                auto* error =
                    new QLabel(QStringLiteral("Could not load characters: ") + characters.errorMessage(), content);
                error->setStyleSheet(QStringLiteral("color: #8A4A4A;"));
                error->setWordWrap(true);
                rows->addWidget(error);
                return;
            }
            const auto matches = matchingCharacters(*characters.valueOrNull(), search->text());
            if (matches.empty()) {
                rows->addWidget(
                    new QLabel(QStringLiteral("No matching characters. Add characters in World Building."), content));
                return;
            }
            for (const auto& node : matches) {
                const QString notes = QString::fromStdString(node.notes.value_or(std::string())).trimmed();
                QString text = QString::fromStdString(node.name);
                // simplified() turns line breaks in the notes into spaces, so a row has at most
                // two lines: the name and a preview cut off with an ellipsis at 340 pixels.
                if (!notes.isEmpty())
                    text += QStringLiteral("\n") +
                            QFontMetrics(content->font()).elidedText(notes.simplified(), Qt::ElideRight, 340);
                auto* row = new QPushButton(materialIcon(QStringLiteral("person"), 18, kRailLightInk), text, content);
                row->setObjectName(QStringLiteral("characterRow"));
                row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px; }"));
                QObject::connect(row, &QPushButton::clicked, content, [&dialog, chosen, node] {
                    // Emptied and constructed anew rather than assigned, for the same reason as in
                    // selectPersona().
                    chosen->reset();
                    chosen->emplace(node);
                    if (dialog) dialog->closeWith(1);
                });
                rows->addWidget(row);
            }
        });
    // The binding watches the provider, not the text field, so typing has to request a render; the
    // callback then reads the text afresh.
    QObject::connect(search, &QLineEdit::textChanged, binding, [binding] { binding->markNeedsRender(); });
    QList<QWidget*> actions{TessarineDialog::actionButton(
        QStringLiteral("Cancel"), [&dialog] { dialog->closeWith(std::nullopt); }, false)};
    dialog = new TessarineDialog(QStringLiteral("Interview a character"), content, actions, 420);
    // Deferred so that the focus is set after the dialog has been asked to show below. With search
    // as the context object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, search, [search] { search->setFocus(); });
    const auto result = co_await showTessarineDialog(context, dialog);
    // Cancel closes without a value and ends here; a row closes with 1 after it has stored its
    // node.
    if (!result) co_return std::nullopt;
    co_return *chosen;
}

}  // namespace tessarine_studio
