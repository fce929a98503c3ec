/*
 * Computes what the review views display, from plain values in to plain values out. The functions
 * keep no state between calls and do not depend on one another, so they can be called in any
 * order. Absent input gives an empty or zero result rather than an error. The current time is
 * passed in where an age is needed, which makes that result repeatable.
 */
#include "features/manuscript/review/review_models.h"

#include "ui/utils/number_format.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace tessarine_studio {

namespace {
constexpr double kMargin = 12;
constexpr double kOverlap = 4;
}  // namespace

// Prefers the place under the anchor and falls back to the place above it. In an 800 x 600 overlay
// with a 300 x 200 card and an anchor at left 700, top 480, bottom 500, left becomes 488. The card
// would start at 496 and end at 696, past the limit of 588, so bottom is set to 600 - 480 - 4 =
// 116.
WorldNodeHoverPlacement positionWorldNodeHoverCard(QSizeF overlay, QRectF anchor, double cardHeight, double cardWidth) {
    WorldNodeHoverPlacement placement;
    // The outer max keeps the upper bound from falling below kMargin, because std::clamp is
    // undefined when its bounds cross. An overlay of 250 with a card of 300 would give -62 and
    // gets 12.
    const double maxLeft = std::max(kMargin, overlay.width() - cardWidth - kMargin);
    placement.left = std::clamp(anchor.left(), kMargin, maxLeft);
    // The card reaches 4 units into the anchor, so no gap lies between the two.
    const double below = anchor.bottom() - kOverlap;
    if (below + cardHeight <= overlay.height() - kMargin) placement.top = below;
    else placement.bottom = std::max(kMargin, overlay.height() - anchor.top() - kOverlap);
    return placement;
}

// The 24 is kMargin on both sides: an overlay 280 wide gives 256, and from 324 up the width stays
// at 300.
double hoverCardWidth(QSizeF overlay) { return std::min(300.0, overlay.width() - 24); }

double hoverCardMaxHeight(QSizeF overlay) { return std::clamp(overlay.height() - 24, 180.0, 520.0); }

// Works in two passes: template fields under their labels, then whatever was not shown. With
// "alive" = "true" and "age" = " 40 ", and a template that has just a checkbox "alive" labelled
// "Alive", the result is ("Alive", "Yes"), ("age", "40").
std::vector<std::pair<QString, QString>> populatedFields(const std::vector<std::pair<QString, QString>>& extraFields,
                                                         const std::optional<QString>& templateId,
                                                         const std::vector<NodeTemplate>& templates) {
    std::vector<std::pair<QString, QString>> out;
    if (extraFields.empty()) return out;
    // The first entry wins when a name occurs twice.
    auto valueOf = [&](const QString& name) -> std::optional<QString> {
        for (const auto& [key, value] : extraFields)
            if (key == name) return value;
        return std::nullopt;
    };
    // Stays null for a missing or unknown template id; the fields then all go through the second
    // pass under their own names.
    const NodeTemplate* chosen = nullptr;
    if (templateId)
        for (const NodeTemplate& t : templates)
            if (t.id == *templateId) chosen = &t;  // the last of equal ids
    std::set<QString> shown;
    if (chosen) {
        for (const TemplateField& field : chosen->fields) {
            const auto raw = valueOf(field.name);
            const QString value = raw ? raw->trimmed() : QString();
            if (value.isEmpty()) continue;
            if (field.fieldType == QStringLiteral("checkbox")) {
                // An unticked box is not listed under its label; its raw value shows below.
                if (value.toLower() != QStringLiteral("true")) continue;
                out.emplace_back(field.label, QStringLiteral("Yes"));
            } else {
                out.emplace_back(field.label, value);
            }
            // Recorded by name, not label, since the second pass looks names up. Fields skipped
            // above never get here and so stay open to that pass.
            shown.insert(field.name);
        }
    }
    for (const auto& [name, raw] : extraFields) {
        if (shown.count(name)) continue;
        const QString value = raw.trimmed();
        if (!value.isEmpty()) out.emplace_back(name, value);
    }
    return out;
}

// Division drops the remainder, so 5400 seconds read "1h ago" and 3599 read "59m ago". A time
// later than now gives a negative difference and falls under "just now".
QString formatAge(const QDateTime& time, const QDateTime& now) {
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60) return QStringLiteral("just now");
    if (seconds < 3600) return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds < 86400) return QString::number(seconds / 3600) + QStringLiteral("h ago");
    return QString::number(seconds / 86400) + QStringLiteral("d ago");
}

// Chapters and scenes are summed over all drafts: two drafts of three chapters count as six. A
// draft whose chapter list is absent still counts as a draft.
BookCounts bookCounts(const tessarine_client::Book& book) {
    BookCounts counts;
    if (!book.drafts) return counts;
    for (const auto& draft : *book.drafts) {
        ++counts.drafts;
        if (!draft.chapters) continue;
        for (const auto& chapter : *draft.chapters) {
            ++counts.chapters;
            if (chapter.scenes) counts.scenes += int(chapter.scenes->size());
        }
    }
    return counts;
}

std::vector<DetailChip> bookDetailChips(const tessarine_client::Book& book) {
    std::vector<DetailChip> chips;
    auto text = [](const std::optional<std::string>& v) {
        return v ? QString::fromStdString(*v).trimmed() : QString();
    };
    if (const QString genre = text(book.genre); !genre.isEmpty())
        chips.push_back({QStringLiteral("category"), QString::fromStdString(*book.genre)});
    // Added without a condition, so the list has at least this chip.
    chips.push_back({QStringLiteral("flag"), QString::fromStdString(book.status)});
    if (book.yearPublished) chips.push_back({QStringLiteral("calendar_today"), QString::number(*book.yearPublished)});
    if (const QString isbn = text(book.isbn); !isbn.isEmpty())
        chips.push_back({QStringLiteral("qr_code"), QStringLiteral("ISBN ") + isbn});
    if (book.targetWordCount)
        chips.push_back({QStringLiteral("text_fields"),
                         QStringLiteral("Target ") + fmt(*book.targetWordCount) + QStringLiteral(" words")});
    return chips;
}

QString snapshotCountLabel(int count) {
    return QString::number(count) + QStringLiteral(" snapshot") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString snapshotTime(const QDateTime& time) {
    // The fixed locale keeps month names and AM/PM in English whatever the system language; the
    // time itself is shown in the local zone.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy · h:mm AP"));
}

int snapshotWordCount(const std::optional<QString>& plainText) {
    if (!plainText) return 0;
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    // Skipping empty parts matters for whitespace at either end: "  two words " splits into four
    // parts but counts as 2, and blank text counts as 0.
    return int(plainText->split(kSpaces, Qt::SkipEmptyParts).size());
}

}  // namespace tessarine_studio
