/*
 * Holds the name generator's rules as functions without stored state. Generated entries look like
 * "Name (note)" and are split by bareName() and note(). To put a name into the world,
 * worldNodeType() picks the node type, targetFolder() looks for a fitting folder, newNode() fills
 * in the record and addedMessage() words the result. The history functions rest on
 * decodeResults(), which reads the stored JSON list.
 */
#include "features/tools/name_generator_model.h"

#include "features/tools/cover_art_model.h"

#include "protocol/json.h"

namespace tessarine_studio::name_generator {

// The list is built on the first call and lives until the program ends, so the reference stays
// valid; the other option lists work the same way. worldNodeType() and historyTitleLine() compare
// against these exact words, so a change here must be made there too.
const QStringList& nameTypes() {
    static const QStringList list{QStringLiteral("Character"), QStringLiteral("Place"), QStringLiteral("Organization"),
                                  QStringLiteral("Title")};
    return list;
}

const QStringList& genres() {
    static const QStringList list{
        QStringLiteral("Fantasy"),   QStringLiteral("Dark Fantasy"),       QStringLiteral("Epic Fantasy"),
        QStringLiteral("Science Fiction"), QStringLiteral("Space Opera"),  QStringLiteral("Horror"),
        QStringLiteral("Historical Fiction"), QStringLiteral("Mystery"),   QStringLiteral("Romance"),
        QStringLiteral("Thriller"),  QStringLiteral("Steampunk"),          QStringLiteral("Cyberpunk"),
        QStringLiteral("Western"),   QStringLiteral("Mythology")};
    return list;
}

const QStringList& genders() {
    static const QStringList list{QStringLiteral("Any"), QStringLiteral("Male"), QStringLiteral("Female"),
                                  QStringLiteral("Neutral")};
    return list;
}

// The default count of Run, 10, is one of these.
const std::vector<int>& counts() {
    static const std::vector<int> list{5, 10, 15, 20};
    return list;
}

QString bareName(const QString& entry) {
    const qsizetype open = entry.indexOf(QLatin1Char('('));
    // An entry that starts with "(" gives an empty name.
    return (open < 0 ? entry : entry.left(open)).trimmed();
}

std::optional<QString> note(const QString& entry) {
    const qsizetype open = entry.indexOf(QLatin1Char('('));
    const qsizetype close = entry.indexOf(QLatin1Char(')'));
    // The first ")" counts even when it stands before the "(": "A) B (c)" has no note. An empty
    // pair "()" gives an empty note, which is not the same as none.
    if (open < 0 || close < 0 || close < open) return std::nullopt;
    // For "Arin (of the North)" the brackets are at 5 and 18, so 18 - 5 - 1 = 12 characters are
    // taken from position 6.
    return entry.mid(open + 1, close - open - 1);
}

QString copyAllText(const QStringList& entries) {
    QStringList names;
    for (const QString& e : entries) names << bareName(e);
    return names.join(QLatin1Char('\n'));
}

std::optional<WorldNodeType> worldNodeType(const QString& nameType) {
    if (nameType == QLatin1String("Character")) return WorldNodeType::character;
    if (nameType == QLatin1String("Place")) return WorldNodeType::location;
    if (nameType == QLatin1String("Organization")) return WorldNodeType::business;
    // "Title" ends here, as do words in another letter case, because the comparison is exact.
    return std::nullopt;
}

QStringList folderNamesForType(WorldNodeType type) {
    switch (type) {
        case WorldNodeType::character:
            return {QStringLiteral("characters"), QStringLiteral("character")};
        case WorldNodeType::location:
            return {QStringLiteral("locations"), QStringLiteral("location"), QStringLiteral("places"),
                    QStringLiteral("place")};
        case WorldNodeType::business:
            return {QStringLiteral("organizations"), QStringLiteral("organization"), QStringLiteral("businesses"),
                    QStringLiteral("business")};
        // With no names to match, targetFolder() finds no folder for such a type.
        default:
            return {};
    }
}

std::optional<WorldNode> targetFolder(const std::vector<WorldNode>& nodes, WorldNodeType type) {
    const QStringList names = folderNamesForType(type);
    // The whole name must match after lowering: "Characters" fits, "Main Characters" does not. The
    // order of the nodes decides between two fitting folders, and the caller gets a copy.
    for (const WorldNode& node : nodes)
        if (node.type == WorldNodeType::folder && names.contains(QString::fromStdString(node.name).toLower()))
            return node;
    return std::nullopt;
}

WorldNode newNode(const QString& name, WorldNodeType type, const tessarine_client::UuidValue& projectId,
                  const std::optional<WorldNode>& folder, const std::vector<WorldNode>& nodes,
                  const tessarine_client::DateTime& now) {
    WorldNode node;
    node.name = name.toStdString();
    node.type = type;
    node.projectId = projectId;
    if (folder) node.parentId = folder->id;
    // The position is the number of siblings: with three nodes in the folder the new one gets 3.
    // Without a folder the nodes that have no parent are counted. A caller adding several names
    // must put each new node into nodes before the next call, or they get the same position.
    node.sortOrder = std::int64_t(std::count_if(nodes.begin(), nodes.end(), [&](const WorldNode& n) {
        return folder ? n.parentId == folder->id : !n.parentId.has_value();
    }));
    node.createdAt = now;
    return node;
}

// Reads "Arin" added under "Characters", with the folder's name in its own spelling.
QString addedMessage(const QString& name, const std::optional<WorldNode>& folder) {
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    if (!folder) return quoted + QStringLiteral(" added in World Builder");
    return quoted + QStringLiteral(" added under \"") + QString::fromStdString(folder->name) + QLatin1Char('"');
}

std::optional<QStringList> decodeResults(const NameGeneratorHistory& entry) {
    try {
        const tessarine_client::Json list = tessarine_client::parseJson(entry.results);
        if (!list.is_array()) return std::nullopt;
        QStringList out;
        for (const auto& item : list) {
            // One element that is no text rejects the whole list instead of being skipped. An
            // empty list is a valid result and differs from none.
            if (!item.is_string()) return std::nullopt;
            out << QString::fromStdString(item.get_ref<const std::string&>());
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString historyTitleLine(const NameGeneratorHistory& entry) {
    QStringList parts{QString::fromStdString(entry.nameType), QString::fromStdString(entry.genre)};
    if (entry.setting && !entry.setting->empty()) parts << QString::fromStdString(*entry.setting);
    // The gender is left out for a place even when one is stored. A female fantasy character
    // without a setting reads "Character · Fantasy · Female".
    if (entry.nameType == "Character" && entry.gender != "Any") parts << QString::fromStdString(entry.gender);
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString historyCountLine(const NameGeneratorHistory& entry) {
    const auto results = decodeResults(entry);
    // Counts the names actually stored, not numRequested, and shows 0 when they cannot be read.
    return QString::number(results ? results->size() : 0) + QStringLiteral(" names \u00b7 ") +
           cover_art::historyDate(entry.createdAt);
}

std::optional<Run> restoredRun(const NameGeneratorHistory& entry) {
    auto results = decodeResults(entry);
    // Gives up before filling a Run, so the caller does not get restored controls without their
    // results.
    if (!results) return std::nullopt;
    Run run;
    run.nameType = QString::fromStdString(entry.nameType);
    run.genre = QString::fromStdString(entry.genre);
    run.gender = QString::fromStdString(entry.gender);
    // An absent setting becomes an empty text, as Run has no separate state for it.
    run.setting = QString::fromStdString(entry.setting.value_or(std::string()));
    run.count = int(entry.numRequested);
    run.results = std::move(*results);
    // Both start out equal. The results keep this kind when nameType is later changed for the next
    // run.
    run.resultsNameType = run.nameType;
    return run;
}

}  // namespace tessarine_studio::name_generator
