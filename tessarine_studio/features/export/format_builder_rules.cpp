/*
 * Rounds slider values for storage, turns a format record into short display lines and renders a
 * fixed sample book as preview HTML. Apart from the sample, which is built on first use and then
 * shared, the functions keep no state and work from their arguments. The preview path runs from
 * the record through BookFormatSettings::fromBookFormat into EpubGenerator::previewHtml, with the
 * sample supplying the text. The sample's ids and dates are constants, so its data is the same on
 * each run.
 */
#include "features/export/format_builder_rules.h"

#include "epub/epub_generator.h"
#include "format/font_library.h"
#include "format/book_format_settings.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/json.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace tessarine_studio::export_screens {

using namespace tessarine_client;

namespace {

// The sample's fixed ids are not random UUIDs, so they are read without the version check.
UuidValue fixedId(const char* text) { return UuidValue::fromQUuid(QUuid::fromString(QLatin1String(text))); }

}  // namespace

// Rounds by way of decimal text, so the stored double is the one that parsing "1.46" gives. Both
// conversions use the C locale, so a decimal comma in the system settings has no effect.
double lineHeightFromSlider(double value) { return QString::number(value, 'f', 2).toDouble(); }

// Halves round away from zero, so 2.5 becomes 3.
std::int64_t wholeFromSlider(double value) { return static_cast<std::int64_t>(std::llround(value)); }

QString sliderLabel(const QString& label, double value) {
    // Infinity equals its own floor, so without the isfinite test it would reach the integer cast,
    // which is undefined for it.
    const QString shown = value == std::floor(value) && std::isfinite(value)
                              ? QString::number(static_cast<qint64>(value))
                              : QString::number(value, 'f', 2);
    return label + QStringLiteral(" (") + shown + QLatin1Char(')');
}

// std::clamp requires lower <= upper.
double sliderHandle(double value, double lower, double upper) { return std::clamp(value, lower, upper); }

// An empty list gives a null string, which a caller then finds at index -1 in that list.
QString shownOption(const QStringList& options, const QString& value) {
    if (options.contains(value)) return value;
    return options.isEmpty() ? QString() : options.front();
}

QString galleryAuthorLine(const BookFormat& format) {
    // Both the author and the pen name can be absent, so each is tested before it is read. An
    // empty pen name counts as absent.
    if (format.author && format.author->penName && !format.author->penName->empty())
        return QStringLiteral("by ") + QString::fromStdString(*format.author->penName);
    return QStringLiteral("by Anonymous");
}

QString gallerySummary(const BookFormat& format) {
    QStringList parts;
    const auto& font = tessarine_export::FontLibrary::byKey(format.bodyFontKey);
    parts << QString::fromUtf8(font.label.data(), static_cast<qsizetype>(font.label.size()));
    parts << QString::fromStdString(format.trimSize);
    if (format.dropCapEnabled) parts << QStringLiteral("drop cap");
    if (format.mirrorMargins) parts << QStringLiteral("gutter margins");
    return parts.join(QStringLiteral(" · "));
}

const FormatSample& formatSample() {
    // Built on the first call only; the language makes that first build thread-safe, and callers
    // share the one const object.
    static const FormatSample sample = [] {
        FormatSample s;
        const DateTime created = DateTime::utc(2026, 1, 1);
        s.book.id = fixedId("00000000-0000-0000-0000-0000000000aa");
        s.book.projectId = fixedId("00000000-0000-0000-0000-0000000000ab");
        s.book.title = "The Sample";
        s.book.subtitle = "A Formatting Preview";
        s.book.status = "draft";
        s.book.sortOrder = 0;
        s.book.createdAt = created;
        Chapter chapter;
        chapter.id = fixedId("00000000-0000-0000-0000-0000000000ae");
        chapter.draftId = fixedId("00000000-0000-0000-0000-0000000000af");
        chapter.title = "Chapter One";
        chapter.chapterNumber = 1;
        chapter.sortOrder = 1;
        chapter.wordCount = 0;
        chapter.createdAt = created;
        // Also files the scene's text in s.contents under the scene's id, which contentId repeats.
        // It reads chapter.id, so that id must be set before the first call.
        const auto scene = [&](const char* id, const char* title, int n, const char* text) {
            Scene sc;
            sc.id = fixedId(id);
            sc.contentId = sc.id;
            sc.chapterId = chapter.id;
            sc.title = title;
            sc.sceneNumber = n;
            sc.sortOrder = n;
            sc.status = "draft";
            sc.wordCount = 0;
            sc.createdAt = created;
            // For a text T this gives [{"insert":"T\n"}]: one insert operation whose closing
            // newline ends the paragraph.
            s.contents[sc.id] = dumpJson(Json::array({{{"insert", std::string(text) + "\n"}}}));
            return sc;
        };
        chapter.scenes = RecordList<Scene>{
            scene("00000000-0000-0000-0000-0000000000ac", "S1", 1,
                  "Morning came slowly over the quiet hills, and the whole valley lay hushed beneath a pale and "
                  "shifting light. Somewhere far off a bell was ringing, though no one could say from where."),
            scene("00000000-0000-0000-0000-0000000000ad", "S2", 2,
                  "Later, when the rain finally arrived, it came all at once \u2014 a sudden roar against the "
                  "rooftops that drowned every other sound and left the streets gleaming and empty."),
        };
        s.chapters.push_back(std::move(chapter));
        return s;
    }();
    return sample;
}

std::string formatPreviewHtml(const BookFormat& format) {
    const FormatSample& s = formatSample();
    return tessarine_export::EpubGenerator::previewHtml(
        s.book, s.chapters, tessarine_export::BookFormatSettings::fromBookFormat(format), s.contents);
}

}  // namespace tessarine_studio::export_screens
