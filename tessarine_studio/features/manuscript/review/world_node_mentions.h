#pragma once

// Finding the project's world nodes in a scene's text, and the text form of the node ids a
// mention stands for. No widgets here.

#include <QString>
#include <QStringList>

#include <vector>

namespace tessarine_studio {

// A world node as the matcher reads it (folders already left out).
struct MentionNode {
    QString id;
    QString name;
    QStringList tags;
};

struct WorldNodeMentionMatch {
    int offset = 0;
    int length = 0;
    QStringList nodeIds;  // in the order the nodes matched; never empty
    QString text;
    friend bool operator==(const WorldNodeMentionMatch&, const WorldNodeMentionMatch&) = default;
};

// A node's search terms: its whole name and its tags (the aliases an author declares); no "the",
// no repeats.
QStringList mentionTerms(const MentionNode& node);

// Every mention, by offset. Longer names claim text first; names that cover exactly the same
// text share one mention. All terms are looked up in one pass over the text's words.
std::vector<WorldNodeMentionMatch> findWorldNodeMentionMatches(const QString& text,
                                                               const std::vector<MentionNode>& nodes);

// One id gives its text; more give a JSON array of the texts.
QString encodeWorldNodeIds(const QStringList& ids);
// The ids of a stored value, lower case; what cannot be read gives none.
QStringList decodeWorldNodeIds(const QString& value);

}  // namespace tessarine_studio
