#pragma once

// AI Assist: drafts prose for the rail's scene in one of four modes and a tone, on the platform
// chosen for "ai_generate" (through the server, or from this machine to a local model server the
// server cannot reach). The draft can be copied, asked for again, or put into the scene.

#include "features/writing_rail/rail_panel.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tessarine_studio {

class AiAssistPanel final : public RailPanel {
    Q_OBJECT
public:
    AiAssistPanel(const RailPanelContext& context, QWidget* parent = nullptr);

    void selectMode(const QString& key);
    void selectTone(const QString& tone);
    void generate();
    void insert();
    void copy();

    QString mode() const { return mode_; }
    QString tone() const { return tone_; }
    bool isLoading() const { return loading_; }
    QString errorText() const { return error_; }
    std::optional<QString> result() const { return result_; }
    QPlainTextEdit* subjectField() const { return subject_; }
    QPushButton* generateButton() const { return generate_; }
    QPushButton* insertButton() const { return insert_; }

private:
    QCoro::Task<void> request(QString modeKey, QString input, QString sceneText, QString tone);
    void render();

    RailPanelContext context_;
    QString mode_ = QStringLiteral("continue");
    QString tone_ = QStringLiteral("Neutral");
    bool loading_ = false;
    QString error_;
    std::optional<QString> result_;
    QString resultMode_;  // the mode that produced the result

    QList<QPushButton*> modeTiles_;
    QList<QPushButton*> toneChips_;
    QLabel* description_ = nullptr;
    QWidget* subjectSection_ = nullptr;
    QLabel* subjectLabel_ = nullptr;
    QPlainTextEdit* subject_ = nullptr;
    QPushButton* generate_ = nullptr;
    QLabel* errorBox_ = nullptr;
    QWidget* resultSection_ = nullptr;
    QLabel* resultText_ = nullptr;
    QPushButton* insert_ = nullptr;
    QToolButton* regenerate_ = nullptr;
};

}  // namespace tessarine_studio
