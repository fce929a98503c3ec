/*
 * Supplies the choices, labels and file names of the cover art tool and turns a server answer into
 * a usable picture. An answer passes through two stages: its JSON is checked for both texts, then
 * the base64 text is bounded, decoded and brought to PNG, on a pool thread if the caller wishes.
 * Malformed JSON raises an error, while an unreadable picture comes back as an empty result.
 * History entries take the other direction, back into controls or into display lines.
 */
#include "features/tools/cover_art_model.h"

#include "ui/components/picture_source.h"

#include "protocol/errors.h"
#include "protocol/json.h"

#include <QBuffer>
#include <QLocale>
#include <QPromise>
#include <QThreadPool>

namespace tessarine_studio::cover_art {

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");

// Treats a missing text and an empty one alike, so the history lines never end in a bare separator
// or " by ".
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// Without the abort flag Qt skips characters outside the alphabet and decodes the rest, which
// would turn a damaged text into different bytes. Here such a text gives an empty array.
QByteArray strictBase64(const QByteArray& text) {
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The lists below work the same way.
const QStringList& genres() {
    static const QStringList list{
        QStringLiteral("Fantasy"),  QStringLiteral("Dark Fantasy"),       QStringLiteral("Science Fiction"),
        QStringLiteral("Space Opera"), QStringLiteral("Romance"),         QStringLiteral("Thriller"),
        QStringLiteral("Mystery"),  QStringLiteral("Horror"),             QStringLiteral("Historical Fiction"),
        QStringLiteral("Western"),  QStringLiteral("Steampunk"),          QStringLiteral("Cyberpunk"),
        QStringLiteral("Literary Fiction"), QStringLiteral("Mythology")};
    return list;
}

const QStringList& moods() {
    static const QStringList list{QStringLiteral("Epic"),     QStringLiteral("Dark"),        QStringLiteral("Mysterious"),
                                  QStringLiteral("Romantic"), QStringLiteral("Whimsical"),   QStringLiteral("Tense"),
                                  QStringLiteral("Melancholic"), QStringLiteral("Hopeful"), QStringLiteral("Atmospheric"),
                                  QStringLiteral("Ominous")};
    return list;
}

const QStringList& artStyles() {
    static const QStringList list{QStringLiteral("Illustrated"), QStringLiteral("Photorealistic"),
                                  QStringLiteral("Watercolor"),  QStringLiteral("Oil Painting"),
                                  QStringLiteral("Digital Art"), QStringLiteral("Minimalist"),
                                  QStringLiteral("Vintage"),     QStringLiteral("Cinematic")};
    return list;
}

const QStringList& palettes() {
    static const QStringList list{QStringLiteral("Dark & Moody"), QStringLiteral("Warm & Golden"),
                                  QStringLiteral("Cool & Blue"),  QStringLiteral("Vibrant"),
                                  QStringLiteral("Monochrome"),   QStringLiteral("Earthy"),
                                  QStringLiteral("Pastel")};
    return list;
}

const QStringList& imageFormats() {
    static const QStringList list{QStringLiteral("Portrait"), QStringLiteral("Square"), QStringLiteral("Landscape")};
    return list;
}

// Width divided by height. The names must match the entries of imageFormats() exactly; "Square"
// and unknown names give 1.0.
double aspectRatio(const QString& imageFormat) {
    if (imageFormat == QLatin1String("Landscape")) return 1.5;
    if (imageFormat == QLatin1String("Portrait")) return 2.0 / 3.0;
    return 1.0;
}

// "Dark Fantasy" gives "cover_art_dark_fantasy.png". Only spaces are replaced, so a genre with
// other special characters would carry them into the file name.
QString downloadName(const QString& genre) {
    return QStringLiteral("cover_art_") + genre.toLower().replace(QLatin1Char(' '), QLatin1Char('_')) +
           QStringLiteral(".png");
}

// The time in milliseconds keeps the names of successive uploads apart, and the prefix tells front
// from back.
QString uploadName(bool backCover, qint64 millisecondsSinceEpoch) {
    return (backCover ? QStringLiteral("ai_back_cover_") : QStringLiteral("ai_cover_")) +
           QString::number(millisecondsSinceEpoch) + QStringLiteral(".png");
}

// Copies the entry's texts as they are, without checking that they still occur in the lists above.
Controls restoredControls(const CoverArtGeneratorHistory& entry, const std::vector<Book>& books) {
    Controls c;
    c.genre = QString::fromStdString(entry.genre);
    c.mood = QString::fromStdString(entry.mood);
    c.artStyle = QString::fromStdString(entry.artStyle);
    c.palette = QString::fromStdString(entry.colorPalette);
    c.imageFormat = QString::fromStdString(entry.imageSize);
    c.subject = QString::fromStdString(entry.mainSubject.value_or(std::string()));
    c.backCoverWanted = entry.isBackCover;
    // History holds the book's title, not its id, so the book is looked up by exact title. The
    // first match wins among equal titles; after a rename or deletion nothing matches and the book
    // keeps its default.
    if (entry.bookTitle)
        for (const Book& book : books)
            if (book.title == *entry.bookTitle) {
                c.book = book.id;
                break;
            }
    return c;
}

QString historyTitleLine(const CoverArtGeneratorHistory& entry) {
    QString line = QString::fromStdString(entry.artStyle) + kDot + QString::fromStdString(entry.genre) + kDot +
                   QString::fromStdString(entry.mood);
    if (present(entry.mainSubject)) line += kDot + QString::fromStdString(*entry.mainSubject);
    return line;
}

// The title decides: without one there is no line, even when a pen name is present.
std::optional<QString> historyBookLine(const CoverArtGeneratorHistory& entry) {
    if (!present(entry.bookTitle)) return std::nullopt;
    QString line = QString::fromStdString(*entry.bookTitle);
    if (present(entry.penName)) line += QStringLiteral(" by ") + QString::fromStdString(*entry.penName);
    return line;
}

QString historyDetailLine(const CoverArtGeneratorHistory& entry) {
    return QString::fromStdString(entry.colorPalette) + kDot + QString::fromStdString(entry.imageSize);
}

QString historyDate(const std::optional<tessarine_client::DateTime>& createdAt) {
    if (!createdAt) return QString();
    // Fixed to US English, so month names and AM/PM don't follow the system language; the time
    // itself is shown in the machine's time zone, 15:07 as "3:07 PM".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(createdAt->toQDateTime().toLocalTime(), QStringLiteral("MMM d, yyyy \u00b7 h:mm AP"));
}

Answer decodeAnswer(const std::string& text) {
    const tessarine_client::Json answer = tessarine_client::parseJson(text);
    if (!answer.is_object()) throw tessarine_client::TypeError("The cover answer is not an object.");
    Answer out;
    // Each key is paired with the field it fills, so both go through the same check. The error
    // names the first key that is missing or not a text, and no half-filled answer is returned.
    for (auto [key, into] : {std::pair{"imageBase64", &out.imageBase64}, std::pair{"prompt", &out.prompt}}) {
        const auto it = answer.find(key);
        if (it == answer.end() || !it->is_string())
            throw tessarine_client::TypeError(std::string("The cover answer's \"") + key + "\" is not a text.");
        *into = QString::fromStdString(it->get_ref<const std::string&>());
    }
    return out;
}

// Returns the picture along with PNG bytes for it, whatever format arrived; empty when it is too
// large, unreadable or cannot be re-encoded.
std::optional<CoverImage> readCoverImage(const QString& base64) {
    // Larger than any picture the studio takes: no need to decode it to know.
    if (base64.size() > kPictureMaxBytes / 3 * 4 + 4) return std::nullopt;
    // Characters outside Latin-1 become "?" here, which is not in the base64 alphabet, so the
    // strict decoding rejects them.
    const QByteArray bytes = strictBase64(base64.toLatin1());
    QImage image = decodePicture(bytes);
    if (image.isNull()) return std::nullopt;
    CoverImage cover{bytes, image};
    // Bytes that are already PNG are kept untouched. Others are encoded anew from the decoded
    // image, because the file names above promise ".png".
    if (sniffPictureFormat(bytes) != "png") {
        cover.png.clear();
        QBuffer buffer(&cover.png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return std::nullopt;
    }
    return cover;
}

QFuture<std::optional<CoverImage>> readCoverImageAsync(QString base64) {
    // QPromise can only be moved, so a shared pointer lets the task own it and keeps it alive
    // until the result is delivered, even after this function has returned.
    auto promise = std::make_shared<QPromise<std::optional<CoverImage>>>();
    QFuture<std::optional<CoverImage>> future = promise->future();
    // The promise is started before the task is queued, so the future already counts as running
    // when the caller receives it.
    promise->start();
    QThreadPool::globalInstance()->start([promise, base64 = std::move(base64)] {
        promise->addResult(readCoverImage(base64));
        promise->finish();
    });
    return future;
}

QImage readThumbnail(const QByteArray& base64, QSize bound) {
    // Base64 turns 3 bytes into 4 characters, and the extra 4 cover the last partial group that
    // the integer division drops: a limit of 10 bytes would allow 16 characters. The check comes
    // first so that an oversized text costs no decoding.
    if (base64.size() > kPictureMaxBytes / 3 * 4 + 4) return {};
    return decodePicture(strictBase64(base64), bound);
}

}  // namespace tessarine_studio::cover_art
