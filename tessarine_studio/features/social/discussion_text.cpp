/*
 * Plain conversions for the discussion screens, from stored values to shown text and from typed
 * text to what is sent. The functions share no state and do not call one another; missing input
 * gives an empty result, none or a fallback name.
 */
#include "features/social/discussion_text.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/discussion_and_favourite_records.h"

#include <QRegularExpression>

namespace tessarine_studio {

using tessarine_client::DateTime;

// The divisions drop remainders and the first limit that fits wins, so the order of the tests
// matters: 13 days give "1w ago", 29 give "4w ago", 364 give "12mo ago". A time later than now
// gives negative seconds and so "just now".
QString timeAgo(const std::optional<DateTime>& time, const DateTime& now) {
    if (!time) return QString();
    const std::int64_t seconds = (now.microsecondsSinceEpoch() - time->microsecondsSinceEpoch()) / 1'000'000;
    const std::int64_t minutes = seconds / 60;
    const std::int64_t hours = minutes / 60;
    const std::int64_t days = hours / 24;
    if (seconds < 60) return QStringLiteral("just now");
    if (minutes < 60) return QString::number(minutes) + QStringLiteral("m ago");
    if (hours < 24) return QString::number(hours) + QStringLiteral("h ago");
    if (days < 7) return QString::number(days) + QStringLiteral("d ago");
    if (days < 30) return QString::number(days / 7) + QStringLiteral("w ago");
    if (days < 365) return QString::number(days / 30) + QStringLiteral("mo ago");
    return QString::number(days / 365) + QStringLiteral("y ago");
}

std::vector<std::string> parsePostTags(const QString& text) {
    std::vector<std::string> tags;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return tags;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    // A leading separator or a lone "#" leaves an empty piece: ",#Magic, #" gives only "magic".
    for (QString piece : trimmed.split(separators)) {
        piece = piece.remove(QLatin1Char('#')).toLower().trimmed();
        if (!piece.isEmpty()) tags.push_back(piece.toStdString());
    }
    return tags;
}

std::optional<std::int64_t> voteFor(const std::vector<tessarine_client::DiscussionVote>& votes,
                                    const tessarine_client::UuidValue& targetId) {
    for (const auto& v : votes)
        if (v.targetId == targetId) return v.value;
    return std::nullopt;
}

QString writerName(const tessarine_client::AuthorProfile* author) {
    const QString name = author && author->penName ? QString::fromStdString(*author->penName) : QString();
    // Trimming is only for the test: a name with blanks around it is returned as stored.
    return name.trimmed().isEmpty() ? QStringLiteral("Anonymous") : name;
}

QString cutText(const QString& text, int limit) {
    const QList<uint> points = text.toUcs4();
    if (points.size() <= limit) return text;
    // The ellipsis comes on top of the limit: "abcdef" cut at 4 gives "abcd…", five characters.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), limit) + QChar(0x2026);
}

DiscussionFilter discussionFilter(const QString& search, const std::optional<QString>& tag) {
    DiscussionFilter f;
    if (tag && !tag->isEmpty()) f.tag = tag->toStdString();
    if (!search.isEmpty()) f.search = search.toStdString();
    return f;
}

}  // namespace tessarine_studio
