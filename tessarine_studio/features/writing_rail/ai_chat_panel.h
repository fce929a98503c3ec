#pragma once

// AI Chat: talk about the rail's scene with a story assistant, or interview one of the story's
// characters, on the platform chosen for "ai_chat". The conversation lives only in the panel; a
// reply that comes back after the persona changed or the chat was cleared is dropped.

#include "features/writing_rail/ai_panel_logic.h"
#include "features/writing_rail/rail_panel.h"

#include "protocol/definitions/world_building_records.h"

#include <QPointer>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tessarine_studio {

class WidgetBinding;

class AiChatPanel final : public RailPanel {
    Q_OBJECT
public:
    AiChatPanel(const RailPanelContext& context, QWidget* parent = nullptr);

    void send();
    void selectPersona(const std::optional<tessarine_client::WorldNode>& node);
    void clearChat();
    void pickProjectCharacter();

    const std::vector<AiChatLine>& messages() const { return messages_; }
    bool isSending() const { return sending_; }
    QString errorText() const { return error_; }
    const std::optional<tessarine_client::WorldNode>& persona() const { return persona_; }
    QPlainTextEdit* composer() const { return composer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> request(std::vector<AiChatLine> history, std::optional<tessarine_client::WorldNode> persona,
                              quint64 serial);
    void renderConversation();
    void renderChips(const std::vector<tessarine_client::WorldNode>& linkedCharacters);
    void scrollToEnd();

    RailPanelContext context_;
    std::vector<AiChatLine> messages_;
    bool sending_ = false;
    std::optional<tessarine_client::WorldNode> persona_;
    QString error_;
    // Changes with every persona change and "Clear chat": a reply for an older one is dropped.
    quint64 serial_ = 0;

    QHBoxLayout* chips_ = nullptr;
    QToolButton* clear_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* bubbles_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* errorLine_ = nullptr;
    QPlainTextEdit* composer_ = nullptr;
    QToolButton* sendButton_ = nullptr;
    QLabel* spinner_ = nullptr;
    WidgetBinding* binding_ = nullptr;
};

// "Interview a character": the project's characters, filtered by a search text. Answers with the
// chosen one, or none when dismissed.
QCoro::Task<std::optional<tessarine_client::WorldNode>> pickCharacter(QWidget* context, ProviderContainer& container,
                                                                      tessarine_client::UuidValue projectId);

}  // namespace tessarine_studio
