/*
 * Turns what the plot dialogs hold as typed text into values that can be stored, and words the
 * questions and notices shown around them. Names and titles are trimmed before they are judged
 * blank, and a failed check comes back as an error text or an empty optional for the caller to act
 * on. The checks build on each other: newPlotResult and renameDecision both ask plotNameError, and
 * toRequest takes the result newPlotResult made. Nothing is written to storage here, and the only
 * state kept is one constant list.
 */
#include "features/plot/plot_texts.h"

#include "features/plot/structure_template.h"

namespace tessarine_studio::plot_texts {

using tessarine_client::PlotScene;

namespace {

// Only the ends are trimmed, so blanks and line breaks inside the text survive: "  a b " is stored
// as "a b", while "   " gives no value instead of an empty string.
std::optional<std::string> textOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

QString quotedTitle(const QString& title) { return QLatin1Char('"') + title + QLatin1Char('"'); }

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList& sceneStatuses() {
    static const QStringList all = {QStringLiteral("outlined"), QStringLiteral("planned"), QStringLiteral("drafted"),
                                    QStringLiteral("revised"), QStringLiteral("final")};
    return all;
}

// The comparison respects case: "Final" is not in the list and shows as "outlined".
QString shownStatus(const QString& status) {
    return sceneStatuses().contains(status) ? status : QStringLiteral("outlined");
}

// Only the first character is raised and the rest keeps its case, so "in review" reads "In
// review".
QString statusLabel(const QString& status) {
    if (status.isEmpty()) return QStringLiteral("—");
    return status.left(1).toUpper() + status.mid(1);
}

// Knows more words than sceneStatuses offers, such as "draft" or "completed", so a status from
// elsewhere can still find its colour. The values are opaque 0xAARRGGBB; an empty or unknown
// status falls through to the last one.
QRgb statusColor(const QString& status) {
    const QString s = status.toLower();
    if (s == u"outline" || s == u"outlined" || s == u"planned") return 0xFF9CA0C0;
    if (s == u"drafted" || s == u"draft") return 0xFF3B82F6;
    if (s == u"revised" || s == u"revising") return 0xFFB88A3B;
    if (s == u"final" || s == u"complete" || s == u"completed") return 0xFF5C8A64;
    return 0xFF9698B4;
}

// The characters are checked before the conversion because toLongLong on its own ignores blanks
// around the number. "+12" gives 12, " 12" and "1,200" give none, and a lone "-" stops at the test
// for a sign without digits.
std::optional<std::int64_t> parseWholeInteger(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    int start = (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Digits alone do not guarantee a fit: 9223372036854775808 is one more than 64 signed bits
    // hold, so ok is false and there is no value.
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// The title is checked first, so when both fields are wrong only its error is returned. The scene
// is copied after both checks have passed, which means an error never comes with a half-edited
// scene.
std::variant<QString, PlotScene> applySceneEdits(const PlotScene& scene, const SceneEdits& edits) {
    const QString title = edits.title.trimmed();
    if (title.isEmpty()) return QStringLiteral("Scene title is required");
    std::optional<std::int64_t> target;
    // The text is tested untrimmed: an empty field clears the target, but a single blank goes on
    // to parseWholeInteger and is answered with the error.
    if (!edits.targetWordCount.isEmpty()) {
        target = parseWholeInteger(edits.targetWordCount);
        if (!target) return QStringLiteral("Target word count must be a valid number");
    }
    PlotScene out = scene;
    out.title = title.toStdString();
    out.summary = textOrNone(edits.summary);
    // Character and location skip textOrNone: a value that is present is stored exactly as given,
    // and only an empty optional clears the field.
    out.povCharacter =
        edits.povCharacter ? std::optional<std::string>(edits.povCharacter->toStdString()) : std::nullopt;
    out.location = edits.location ? std::optional<std::string>(edits.location->toStdString()) : std::nullopt;
    out.status = edits.status.toStdString();
    out.sceneType = textOrNone(edits.sceneType);
    out.goal = textOrNone(edits.goal);
    out.conflict = textOrNone(edits.conflict);
    out.outcome = textOrNone(edits.outcome);
    out.targetWordCount = target;
    out.notes = textOrNone(edits.notes);
    return out;
}

std::optional<QString> chapterTitleError(const QString& title) {
    if (title.trimmed().isEmpty()) return QStringLiteral("Please enter a title");
    return std::nullopt;
}

std::optional<QString> plotNameError(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("Please enter a name");
    return std::nullopt;
}

std::optional<NewPlotDialogResult> newPlotResult(const QString& name, const QString& description,
                                                 const QString& structureTemplate) {
    // A value here means an error text, so the branch is taken when the name is refused.
    if (plotNameError(name)) return std::nullopt;
    NewPlotDialogResult result;
    result.name = name.trimmed();
    if (!description.trimmed().isEmpty()) result.description = description.trimmed();
    result.structureTemplate =
        structureTemplateFromId(structureTemplate.toStdString()) ? structureTemplate : QStringLiteral("threeAct");
    return result;
}

// Repeats none of the checks of newPlotResult. A missing description leaves the request's field
// unset; it is not replaced by an empty string.
tessarine_client::NewPlotRequest toRequest(const tessarine_client::UuidValue& projectId,
                                           const NewPlotDialogResult& result) {
    tessarine_client::NewPlotRequest request;
    request.projectId = projectId;
    request.name = result.name.toStdString();
    if (result.description) request.description = result.description->toStdString();
    request.structureTemplate = result.structureTemplate.toStdString();
    return request;
}

// Blank is ruled out first, so an emptied name is refused and not taken for a change. Only the
// typed name is trimmed: with "Arc" as the current name, " Arc " is unchanged and "arc" is a save.
RenameDecision renameDecision(const QString& current, const QString& typed) {
    if (plotNameError(typed)) return RenameDecision::refused;
    return typed.trimmed() == current ? RenameDecision::unchanged : RenameDecision::save;
}

QString deleteBookMessage(const QString& title, int chapters) {
    if (chapters == 0) return QStringLiteral("Delete ") + quotedTitle(title) + QLatin1Char('?');
    return QStringLiteral("Delete ") + quotedTitle(title) + QStringLiteral("? This will permanently delete all ") +
           QString::number(chapters) + QStringLiteral(" chapter(s) and their scenes.");
}

QString deletePartMessage(const QString& title) {
    return QStringLiteral("Delete ") + quotedTitle(title) +
           QStringLiteral("? Its chapters will be kept and moved back to ungrouped — no scenes are lost.");
}

QString deleteChapterMessage(const QString& title) {
    return QStringLiteral("Are you sure you want to delete ") + quotedTitle(title) +
           QStringLiteral("? All scenes within this chapter will also be deleted.");
}

QString deleteSceneMessage(const QString& title) {
    return QStringLiteral("Delete ") + quotedTitle(title) + QStringLiteral("? This cannot be undone.");
}

// Only a count of exactly 1 takes the singular; 0 would read "0 chapters".
QString existingChaptersMessage(int count, const QString& draftName) {
    return quotedTitle(draftName) + QStringLiteral(" already contains ") + QString::number(count) + QLatin1Char(' ') +
           (count == 1 ? QStringLiteral("chapter") : QStringLiteral("chapters")) +
           QStringLiteral(". Remove them before copying, or add the plot chapters alongside the existing ones?");
}

QString draftSubtitle(std::int64_t version, bool isActive) {
    return QStringLiteral("v") + QString::number(version) + (isActive ? QStringLiteral(" · Active") : QString());
}

QString copiedMessage(int chapters, const QString& draftName) {
    return QStringLiteral("Copied ") + QString::number(chapters) + QStringLiteral(" chapter(s) to ") +
           quotedTitle(draftName) + QLatin1Char('.');
}

// Only the input belonging to the chosen mode counts: a draft picked earlier does not help a new
// draft without a name, nor a typed name an unchosen draft.
bool canConfirmCopy(bool newDraft, const QString& draftName, bool draftChosen) {
    return newDraft ? !draftName.trimmed().isEmpty() : draftChosen;
}

}  // namespace tessarine_studio::plot_texts
