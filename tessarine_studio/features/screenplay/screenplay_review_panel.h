#pragma once

// "Review & history": comment threads and saved snapshots of a screenplay, or of the block that
// has the focus. Lists are read per target value, so rebuilding with the same inputs asks the
// server nothing; writes go through CreativeReviewActions and a failed one says so.

#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderConsumer;
class ProviderContainer;
class ConsumerRef;

class ScreenplayReviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScreenplayReviewPanel(ProviderContainer& container, QWidget* parent = nullptr);
    ~ScreenplayReviewPanel() override;

    // activeBlockId: lower-case text of the focused element's id, none without one.
    void setInputs(tessarine_client::UuidValue projectId, tessarine_client::UuidValue documentId,
                   std::optional<QString> activeBlockId,
                   tessarine_client::RecordList<tessarine_client::ScreenplayBlock> storedBlocks);

    std::optional<tessarine_client::CreativeTarget> target() const;
    QString headerText() const;
    QPlainTextEdit* commentField() const { return comment_; }
    QLineEdit* snapshotField() const { return snapshot_; }
    QStringList threadTexts() const;  // each row's body
    QStringList revisionTitles() const;

    QCoro::Task<void> addComment();
    QCoro::Task<void> snapshot();
    // The payload of a snapshot of these blocks, compact JSON.
    static std::string snapshotPayload(const tessarine_client::RecordList<tessarine_client::ScreenplayBlock>& blocks);
    static QString prettyPayload(const QString& payload);
    static QString timeText(const tessarine_client::DateTime& time);

private:
    void render(ConsumerRef& ref);
    void showFailure(const QString& what, const std::exception_ptr& error);

    ProviderContainer& container_;
    std::unique_ptr<ProviderConsumer> consumer_;
    std::optional<tessarine_client::UuidValue> projectId_, documentId_;
    std::optional<QString> activeBlockId_;
    tessarine_client::RecordList<tessarine_client::ScreenplayBlock> blocks_;
    QLabel* header_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QLineEdit* snapshot_ = nullptr;
    QVBoxLayout* threads_ = nullptr;
    QVBoxLayout* revisions_ = nullptr;
    QStringList threadTexts_, revisionTitles_;
};

}  // namespace tessarine_studio
