#pragma once

// The illustration views' texts and small lists without widgets: stored JSON lists shown in a
// field and back, cost and in-use texts, the checks an upload passes before it is sent, the
// pages a batch illustrates and the ordered id selections the dialogs keep.

#include "protocol/definitions/picture_book_records.h"
#include "protocol/uuid_value.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_studio {

inline constexpr qint64 kIllustrationUploadMaxBytes = 8LL * 1024 * 1024;

// A stored JSON list of texts as a field shows it: its items joined with `separator`; an absent
// or empty text gives ""; anything that is no JSON list is shown as stored.
QString joinJsonList(const std::optional<std::string>& stored, const QString& separator);
// A field as a stored JSON list: items trimmed, empty ones dropped; none when nothing is left.
// Palettes split at commas and line breaks; prompt fragments at line breaks only, since a
// fragment may hold commas ("blue boots, muddy").
enum class ListSplit { commasAndLines, lines };
std::optional<std::string> toJsonList(const QString& text, ListSplit split);

// "Estimated cost: $0.0400"; empty for no cost or a cost that is not above 0.
QString estimatedCostText(std::optional<double> usd);

// "1 placement" / "3 placements".
QString placementsText(int count);
// The picture book's in-use dialog text.
QString pictureBookInUseText(int count, const QString& fileName);
// The comic's: "This illustration appears 3 times in this comic."
QString comicInUseText(int count);
// Whether a delete failure is the server's refusal for a picture another book still places.
bool isStillUsedError(const QString& error);
// The comic's text for that refusal: "The illustration is still used by another book: " and what
// the server's sentence adds to it ("1 placement."), not the sentence again.
QString comicStillUsedText(const QString& reason);
// What went wrong with a call, in the author's words, to follow a message's start ("Could not
// delete illustration: "): a failed call as errorText says it (the server's own sentence without
// the call's wrapping, or a plain one), an IllustrationProblem's text, and a plain sentence for
// anything else. The whole failure belongs in the log, not on screen.
QString illustrationFailureReason(const std::exception_ptr& error);
// The same, with the whole failure logged under `owner` first.
QString illustrationFailureReported(const QString& owner, const std::exception_ptr& error);

// A failure whose text is already the author's to read (an upload the studio refused to send).
class IllustrationProblem : public std::runtime_error {
public:
    explicit IllustrationProblem(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Checked before an upload is sent: at most 8 MiB and an image Qt can read; the author's message
// when not.
std::optional<QString> illustrationUploadProblem(const QByteArray& bytes);
// The bytes of a file chosen for upload, read no further than the limit, and passed through the
// check above; empty for an empty file. Anything else throws an IllustrationProblem.
QByteArray readIllustrationUpload(const QString& path);

// "landscape" when wider than high, "portrait" when higher, else "square".
std::string pageAspectRatio(double trimWidthPt, double trimHeightPt);

struct BatchIllustrationPage {
    tessarine_client::UuidValue pageId;
    int pageNumber = 0;
    std::string aspectRatio;
    bool operator==(const BatchIllustrationPage&) const = default;
};
// Every page in the spreads' list order and each spread's stored page order, numbered from 1.
std::vector<BatchIllustrationPage> batchIllustrationPages(
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads, const std::string& aspectRatio);

// Ids in the order they were chosen; choosing a chosen one takes it out, choosing it again puts it
// last.
class OrderedIdSelection {
public:
    void toggle(const tessarine_client::UuidValue& id);
    bool contains(const tessarine_client::UuidValue& id) const;
    const std::vector<tessarine_client::UuidValue>& ids() const { return ids_; }

private:
    std::vector<tessarine_client::UuidValue> ids_;
};

}  // namespace tessarine_studio
