#pragma once

// The progress card of a visual document: pages (or panels) and words against the targets the
// author set, with a pencil that opens the "Progress targets" dialog and hands the new targets
// to the opener's save callback.

#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/record_enums.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tessarine_studio {

struct CreativeProgressTargets {
    std::optional<std::int64_t> wordTarget;
    std::optional<std::int64_t> unitTarget;
    tessarine_client::CreativeUnitKind unitKind = tessarine_client::CreativeUnitKind::pages;
    friend bool operator==(const CreativeProgressTargets&, const CreativeProgressTargets&) = default;
};

// "12 / 120 pages", "12 pages", "3 / 40 panels"…
QString creativeProgressUnitText(const tessarine_client::CreativeProgressSnapshot& snapshot);
// "1500 / 1000 words", "1500 words".
QString creativeProgressWordText(const tessarine_client::CreativeProgressSnapshot& snapshot);
// A field's text as a target: a whole number after trimming, else none.
std::optional<std::int64_t> creativeProgressTargetOf(const QString& text);

// The "Progress targets" dialog (a unit choice for comic books only); none when cancelled.
QCoro::Task<std::optional<CreativeProgressTargets>> editCreativeProgressTargets(
    QWidget* context, tessarine_client::CreativeProgressSnapshot snapshot);

class CreativeProgressCard : public QWidget {
    Q_OBJECT
public:
    using SaveTargets =
        std::function<QCoro::Task<void>(std::optional<std::int64_t> wordTarget, std::optional<std::int64_t> unitTarget,
                                        tessarine_client::CreativeUnitKind unitKind)>;

    CreativeProgressCard(tessarine_client::CreativeProgressSnapshot snapshot, SaveTargets onSave,
                         QWidget* parent = nullptr);
    void setSnapshot(const tessarine_client::CreativeProgressSnapshot& snapshot);
    const tessarine_client::CreativeProgressSnapshot& snapshot() const { return snapshot_; }

    QString unitText() const;
    QString wordText() const;
    QToolButton* editButton() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> editTargets();
    void placeTexts();

    tessarine_client::CreativeProgressSnapshot snapshot_;
    SaveTargets onSave_;
    QBoxLayout* texts_ = nullptr;
    QLabel* unit_ = nullptr;
    QLabel* words_ = nullptr;
    QToolButton* edit_ = nullptr;
};

}  // namespace tessarine_studio
