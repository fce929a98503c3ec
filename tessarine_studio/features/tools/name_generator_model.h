#pragma once

// What the name generator knows without widgets: its options, the parts of an entry, the world
// building node a name becomes and the folder it goes into, and the lines and restoring of a
// history entry.

#include "protocol/definitions/ai_keys_preferences_and_usage_records.h"
#include "protocol/definitions/world_building_records.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessarine_studio::name_generator {

using tessarine_client::NameGeneratorHistory;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

const QStringList& nameTypes();
const QStringList& genres();
const QStringList& genders();
const std::vector<int>& counts();

// The text before the first "(", trimmed (the whole entry, trimmed, without one).
QString bareName(const QString& entry);
// The text strictly between the first "(" and the first ")" when "(" comes first; else none.
std::optional<QString> note(const QString& entry);
// The bare names, one a line.
QString copyAllText(const QStringList& entries);

// "Character" → character, "Place" → location, "Organization" → business; none for others.
std::optional<WorldNodeType> worldNodeType(const QString& nameType);
// The names, in lower case, a folder for the type may have.
QStringList folderNamesForType(WorldNodeType type);
// The first folder of the nodes, in their order, whose lower-case name is one of the type's.
std::optional<WorldNode> targetFolder(const std::vector<WorldNode>& nodes, WorldNodeType type);
// A new node for the name, under the folder (or at the top level), after the nodes already there.
WorldNode newNode(const QString& name, WorldNodeType type, const tessarine_client::UuidValue& projectId,
                  const std::optional<WorldNode>& folder, const std::vector<WorldNode>& nodes,
                  const tessarine_client::DateTime& now);
// The message after the node is made.
QString addedMessage(const QString& name, const std::optional<WorldNode>& folder);

// The entry's stored results; none when they are not a JSON list of texts.
std::optional<QStringList> decodeResults(const NameGeneratorHistory& entry);
// "<type> · <genre>[ · <setting>][ · <gender>]": the gender of a character other than "Any".
QString historyTitleLine(const NameGeneratorHistory& entry);
// "<k> names · <date>".
QString historyCountLine(const NameGeneratorHistory& entry);

// The controls and results of the screen, as an entry restores them.
struct Run {
    QString nameType = QStringLiteral("Character");
    QString genre = QStringLiteral("Fantasy");
    QString gender = QStringLiteral("Any");
    QString setting;
    int count = 10;
    QStringList results;
    // The kind of name the results are: it, not the chip chosen now, decides what they become.
    QString resultsNameType = QStringLiteral("Character");

    bool operator==(const Run&) const = default;
};
// None when the entry's results cannot be read.
std::optional<Run> restoredRun(const NameGeneratorHistory& entry);

}  // namespace tessarine_studio::name_generator
