/*
 * Converts stored JSON lists to editable text and back, words costs, placements and failures, vets
 * images before upload, numbers pages for a batch and keeps an ordered selection of ids. Problems
 * found while reading an upload are thrown as IllustrationProblem with a sentence meant for the
 * user, and illustrationFailureReason passes that sentence through unchanged. The phrase about
 * another book is shared by the check that recognises the error and the function that rewords it,
 * so both depend on the error containing exactly those words.
 */
#include "features/illustrations/illustration_texts.h"

#include "core/state/call_failure_text.h"
#include "core/state/guarded.h"
#include "protocol/json.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::UuidValue;

QString joinJsonList(const std::optional<std::string>& stored, const QString& separator) {
    if (!stored || stored->empty()) return QString();
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // array, so it falls through to being shown as stored. A valid list such as ["a", 2] joined
    // with ", " becomes "a, 2".
    const Json list = Json::parse(*stored, nullptr, false);
    if (!list.is_array()) return QString::fromStdString(*stored);
    QStringList items;
    for (const Json& item : list)
        items << (item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString::fromStdString(tessarine_client::dumpJson(item)));
    return items.join(separator);
}

// Items are trimmed and blank ones dropped, but duplicates stay. Split at commas and lines, "red,
// , blue" is stored as ["red","blue"]; split at lines only, it remains one item with its commas.
std::optional<std::string> toJsonList(const QString& text, ListSplit split) {
    static const QRegularExpression kCommasAndLines(QStringLiteral("[,\\n]"));
    const QStringList items =
        split == ListSplit::lines ? text.split(QLatin1Char('\n')) : text.split(kCommasAndLines);
    Json list = Json::array();
    for (const QString& item : items)
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty()) list.push_back(trimmed.toStdString());
    // Text with no real items gives none, not an empty JSON list.
    if (list.empty()) return std::nullopt;
    return tessarine_client::dumpJson(list);
}

QString estimatedCostText(std::optional<double> usd) {
    // Written as "not greater than zero" so that NaN is caught along with zero and negative
    // amounts. An amount of 0.0125 reads "Estimated cost: $0.0125".
    if (!usd || !(*usd > 0)) return QString();
    return QStringLiteral("Estimated cost: $") + QString::number(*usd, 'f', 4);
}

QString placementsText(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" placement") : QStringLiteral(" placements"));
}

QString pictureBookInUseText(int count, const QString& fileName) {
    return placementsText(count) + QStringLiteral(" in this book reference ") + fileName +
           QStringLiteral(". Replace or remove those placements before deleting it.");
}

QString comicInUseText(int count) {
    return QStringLiteral("This illustration appears %1 time%2 in this comic.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

namespace {
const QString kStillUsed = QStringLiteral("still used by another book");
}  // namespace

bool isStillUsedError(const QString& error) { return error.contains(kStillUsed); }

QString comicStillUsedText(const QString& reason) {
    const QString start = QStringLiteral("The illustration is ") + kStillUsed;
    const qsizetype at = reason.indexOf(kStillUsed);
    // Everything up to and including the phrase is dropped, since the new sentence supplies it
    // again. Without the phrase the whole reason becomes the detail.
    QString detail = at < 0 ? reason : reason.mid(at + kStillUsed.size());
    // "(1 placement)." -> "1 placement"
    static const QRegularExpression kWrapping(QStringLiteral("^[\\s(:,-]+|[\\s).]+$"));
    // Both ends are stripped in one call, because it removes every match. The new sentence then
    // ends "still used by another book: 1 placement."
    detail.remove(kWrapping);
    return detail.isEmpty() ? start + QLatin1Char('.') : start + QStringLiteral(": ") + detail + QLatin1Char('.');
}

QString illustrationFailureReason(const std::exception_ptr& error) {
    if (!error) return QStringLiteral("The server refused the request.");
    // Call failures are recognised first and keep their own wording; only what is left gets
    // rethrown, which is how the type inside an exception_ptr can be examined.
    if (auto call = callFailureText(error)) return *call;
    try {
        std::rethrow_exception(error);
    } catch (const IllustrationProblem& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        // Anything else is the studio's own slip, whose wording is for the log.
        return QStringLiteral("Something unexpected went wrong.");
    }
}

QString illustrationFailureReported(const QString& owner, const std::exception_ptr& error) {
    reportError(owner, error);
    return illustrationFailureReason(error);
}

std::optional<QString> illustrationUploadProblem(const QByteArray& bytes) {
    // The limit itself is allowed; one byte more is refused.
    if (bytes.size() > kIllustrationUploadMaxBytes)
        return QStringLiteral("The image is too large to upload (at most 8 MB).");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader works through a pointer to the buffer, so the buffer has to be open already and
    // outlive it.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Only the header is read: a readable size says the studio can decode it.
    if (!reader.canRead() || !reader.size().isValid() || reader.size().isEmpty())
        return QStringLiteral("This file is not an image the studio can read.");
    return std::nullopt;
}

QByteArray readIllustrationUpload(const QString& path) {
    const QString tooLarge = QStringLiteral("The image is too large to upload (at most 8 MB).");
    const QFileInfo info(path);
    // Turns away a large file before it is opened. A missing file reports size 0, passes this test
    // and fails at the open below.
    if (info.size() > kIllustrationUploadMaxBytes) throw IllustrationProblem(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IllustrationProblem(QStringLiteral("\"%1\" cannot be read.").arg(info.fileName()));
    // The file can grow between the check and the read.
    QByteArray bytes = file.read(kIllustrationUploadMaxBytes + 1);
    // Asking for one byte over the limit is enough to detect an oversized file without loading the
    // rest of it.
    if (bytes.size() > kIllustrationUploadMaxBytes) throw IllustrationProblem(tooLarge);
    // An empty file, or a read that yields nothing, is returned as empty bytes without an
    // exception, so callers must check for that themselves.
    if (bytes.isEmpty()) return bytes;
    if (auto problem = illustrationUploadProblem(bytes)) throw IllustrationProblem(*problem);
    return bytes;
}

// The comparison is strict and has no tolerance: 612 by 792 is portrait, and only exactly equal
// sides count as square.
std::string pageAspectRatio(double trimWidthPt, double trimHeightPt) {
    if (trimWidthPt > trimHeightPt) return "landscape";
    if (trimWidthPt < trimHeightPt) return "portrait";
    return "square";
}

std::vector<BatchIllustrationPage> batchIllustrationPages(
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads, const std::string& aspectRatio) {
    // Numbers run on across spreads, because each is the count collected so far plus one. Spreads
    // with two pages, none and two pages give 1 to 4; the one without pages uses up no number.
    std::vector<BatchIllustrationPage> pages;
    for (const auto& spread : spreads) {
        if (!spread.pages) continue;
        for (const auto& page : *spread.pages)
            pages.push_back({page.id, static_cast<int>(pages.size()) + 1, aspectRatio});
    }
    return pages;
}

// Keeps the order of choosing and never adds an id twice. Switching an id off and on again moves
// it to the end: with a and b chosen, toggling a twice leaves b, a.
void OrderedIdSelection::toggle(const UuidValue& id) {
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found != ids_.end()) {
        ids_.erase(found);
    } else {
        ids_.push_back(id);
    }
}

bool OrderedIdSelection::contains(const UuidValue& id) const {
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

}  // namespace tessarine_studio
