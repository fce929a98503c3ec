#pragma once

// The checks, results and texts of the plot dialogs and commands, kept apart from the widgets so
// that each rule is tested on its own.

#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace tessarine_studio::plot_texts {

// ---- scene editor ----
const QStringList& sceneStatuses();  // outlined, planned, drafted, revised, final
// The drop-down's selection: the status when it is one of the five, else "outlined".
QString shownStatus(const QString& status);
// "Outlined" for "outlined"; "—" for the empty text.
QString statusLabel(const QString& status);
// The colour of a free-text status, matched in lower case.
QRgb statusColor(const QString& status);

// A whole-text integer: an optional sign and digits, nothing else (no blanks, no separators).
std::optional<std::int64_t> parseWholeInteger(const QString& text);

// What the scene editor holds when the author presses Save.
struct SceneEdits {
    QString title;
    QString summary;
    std::optional<QString> povCharacter;
    std::optional<QString> location;
    QString status;
    QString sceneType;
    QString goal;
    QString conflict;
    QString outcome;
    QString targetWordCount;  // as typed
    QString notes;
};
// The edited scene, or the error to show ("Scene title is required", "Target word count must be
// a valid number"). Blank optional texts clear their field; everything else of the scene stays.
std::variant<QString, tessarine_client::PlotScene> applySceneEdits(const tessarine_client::PlotScene& scene,
                                                                   const SceneEdits& edits);

// ---- new chapter, new plot, rename ----
// "Please enter a title" for a blank title.
std::optional<QString> chapterTitleError(const QString& title);
// "Please enter a name" for a blank name.
std::optional<QString> plotNameError(const QString& name);

struct NewPlotDialogResult {
    QString name;                        // trimmed, never empty
    std::optional<QString> description;  // trimmed; none when blank
    QString structureTemplate;           // a template id
};
// None while the name is blank; an unknown template falls back to "threeAct".
std::optional<NewPlotDialogResult> newPlotResult(const QString& name, const QString& description,
                                                 const QString& structureTemplate);
tessarine_client::NewPlotRequest toRequest(const tessarine_client::UuidValue& projectId,
                                           const NewPlotDialogResult& result);

enum class RenameDecision { refused, unchanged, save };
// refused: blank; unchanged: the trimmed name equals the current one exactly.
RenameDecision renameDecision(const QString& current, const QString& typed);

// ---- structure commands ----
QString deleteBookMessage(const QString& title, int chapters);
QString deletePartMessage(const QString& title);
QString deleteChapterMessage(const QString& title);
QString deleteSceneMessage(const QString& title);

// ---- copy to book ----
// The question for a draft that already has chapters.
QString existingChaptersMessage(int count, const QString& draftName);
// "v<version>", with " · Active" for the active draft.
QString draftSubtitle(std::int64_t version, bool isActive);
QString copiedMessage(int chapters, const QString& draftName);
// New draft: a name with a non-blank character; otherwise a chosen draft.
bool canConfirmCopy(bool newDraft, const QString& draftName, bool draftChosen);

}  // namespace tessarine_studio::plot_texts
