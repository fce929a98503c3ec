#pragma once

// What the cover art generator knows without widgets: its options, the shape of each image
// format, the names it gives files, the lines of a history entry, restoring an entry's settings,
// and reading the server's pictures, which are untrusted bytes.

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tessarine_studio::cover_art {

using tessarine_client::Book;
using tessarine_client::CoverArtGeneratorHistory;
using tessarine_client::UuidValue;

// The options in the order shown; the text shown is the value sent.
const QStringList& genres();
const QStringList& moods();
const QStringList& artStyles();
const QStringList& palettes();
const QStringList& imageFormats();

// Width over height: "Landscape" 1.5, "Portrait" 2/3, anything else 1.
double aspectRatio(const QString& imageFormat);
// "cover_art_historical_fiction.png".
QString downloadName(const QString& genre);
// "ai_cover_<ms>.png" or "ai_back_cover_<ms>.png".
QString uploadName(bool backCover, qint64 millisecondsSinceEpoch);

// The controls of the screen, as a history entry restores them.
struct Controls {
    QString genre = QStringLiteral("Fantasy");
    QString mood = QStringLiteral("Epic");
    QString artStyle = QStringLiteral("Illustrated");
    QString palette = QStringLiteral("Dark & Moody");
    QString imageFormat = QStringLiteral("Portrait");
    QString subject;
    std::optional<UuidValue> book;
    bool backCoverWanted = false;

    bool operator==(const Controls&) const = default;
};
// The entry's values; its book is the first of the books with exactly its title.
Controls restoredControls(const CoverArtGeneratorHistory& entry, const std::vector<Book>& books);

// "<artStyle> · <genre> · <mood>", with " · <subject>" when the entry has one.
QString historyTitleLine(const CoverArtGeneratorHistory& entry);
// "<book title>" with " by <pen name>"; none without a book title.
std::optional<QString> historyBookLine(const CoverArtGeneratorHistory& entry);
// "<palette> · <format>".
QString historyDetailLine(const CoverArtGeneratorHistory& entry);
// "Mar 5, 2025 · 3:07 PM" in local time, English names; empty without a time.
QString historyDate(const std::optional<tessarine_client::DateTime>& createdAt);

// The answer of a generation: its picture (base64) and the prompt the server used. Raises
// tessarine_client::FormatError or TypeError for an answer that is not such an object.
struct Answer {
    QString imageBase64;
    QString prompt;
};
Answer decodeAnswer(const std::string& text);

// A picture that does not decode. Shown as what() says.
class UnreadableImage : public std::runtime_error {
public:
    UnreadableImage() : std::runtime_error("Exception: The image could not be read.") {}
};

// The picture as the studio keeps it: PNG bytes (another format is encoded again as PNG) and
// the decoded image.
struct CoverImage {
    QByteArray png;
    QImage image;
};
// None for text that is no strict base64, or bytes that are no picture of a known format, too
// large or too many pixels to decode.
std::optional<CoverImage> readCoverImage(const QString& base64);
// The same on a worker thread.
QFuture<std::optional<CoverImage>> readCoverImageAsync(QString base64);
// A picture decoded to fit in `bound` (aspect kept); a null image when it cannot be read.
QImage readThumbnail(const QByteArray& base64, QSize bound);

}  // namespace tessarine_studio::cover_art
