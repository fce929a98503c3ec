#pragma once

// The small dialogs of the plot structure commands, and the seam through which the commands
// reach them (tests and scripted runs answer in their place).

#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

struct NewChapterData {
    QString title;                    // trimmed, never blank
    std::optional<QString> actLabel;  // none for "None"
    friend bool operator==(const NewChapterData&, const NewChapterData&) = default;
};

struct MovePartChoice {
    std::optional<tessarine_client::UuidValue> partId;  // none: no part
    bool createNew = false;
};

// One line of text. Its result is the trimmed text (possibly empty), none when cancelled.
class PromptDialog {
public:
    static constexpr int kWidth = 450;
    static TessarineDialog* create(const QString& title, const QString& label, const QString& initialValue,
                                   const QString& submitLabel, std::shared_ptr<std::optional<QString>> result);
    static QCoro::Task<std::optional<QString>> show(QWidget* context, QString title, QString label,
                                                    QString initialValue, QString submitLabel);
};

// A chapter's title and, when the template has act labels, one of them.
class NewChapterDialog {
public:
    static constexpr int kWidth = 450;
    static TessarineDialog* create(const QStringList& actLabels, std::shared_ptr<std::optional<NewChapterData>> result);
    static QCoro::Task<std::optional<NewChapterData>> show(QWidget* context, QStringList actLabels);
};

// One of the template's act labels, or "None" (the empty text).
class ActLabelPickerDialog {
public:
    static constexpr int kWidth = 360;
    static TessarineDialog* create(const std::optional<QString>& current, const QStringList& labels,
                                   std::shared_ptr<std::optional<QString>> result);
    static QCoro::Task<std::optional<QString>> show(QWidget* context, std::optional<QString> current,
                                                    QStringList labels);
};

// A chapter's part: none, one of the offered parts, or a new one.
class MovePartDialog {
public:
    static constexpr int kWidth = 400;
    static TessarineDialog* create(const std::optional<tessarine_client::UuidValue>& current,
                                   const std::vector<tessarine_client::PlotPart>& parts,
                                   std::shared_ptr<std::optional<MovePartChoice>> result);
    static QCoro::Task<std::optional<MovePartChoice>> show(QWidget* context,
                                                           std::optional<tessarine_client::UuidValue> current,
                                                           std::vector<tessarine_client::PlotPart> parts);
};

// How the structure commands ask the author. standard() shows the studio's dialogs.
struct PlotEditorDialogs {
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString title, QString label, QString initial,
                                                      QString submit)>
        prompt;
    std::function<QCoro::Task<std::optional<NewChapterData>>(QWidget*, QStringList actLabels)> newChapter;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, std::optional<QString> current, QStringList labels)>
        actLabelPicker;
    std::function<QCoro::Task<std::optional<MovePartChoice>>(
        QWidget*, std::optional<tessarine_client::UuidValue> current, std::vector<tessarine_client::PlotPart> parts)>
        movePart;
    std::function<QCoro::Task<bool>(QWidget*, QString title, QString message)> confirmDelete;
    // The scene editor; onDelete runs after it closed with Delete.
    std::function<QCoro::Task<std::optional<tessarine_client::PlotScene>>(
        QWidget*, ProviderContainer&, tessarine_client::UuidValue projectId, tessarine_client::PlotScene scene,
        std::function<void()> onDelete)>
        editScene;
    // The copy dialog: the draft chosen or created.
    std::function<QCoro::Task<std::optional<tessarine_client::Draft>>(
        QWidget*, ProviderContainer&, tessarine_client::UuidValue projectId,
        std::function<QCoro::Task<tessarine_client::Draft>(tessarine_client::NewDraftRequest)> createDraft)>
        chooseDraft;
    // Replace (true), Append (false) or cancel (none) for a draft that has chapters.
    std::function<QCoro::Task<std::optional<bool>>(QWidget*, int count, QString draftName)> existingChapters;
    // A snack bar.
    std::function<void(QWidget*, QString)> showMessage;

    static PlotEditorDialogs standard();
};

}  // namespace tessarine_studio
