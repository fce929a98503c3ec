/*
 * Supplies the palette's rows: a command table built once, filters over it, and rows made from
 * search hits. Commands come from three constant arrays whose joined order is the numbering of
 * CommandId, so a row moved on its own would run another command. Hits are described through
 * typeInfo, which asks the registries first and a small table here second. The icon, category and
 * tab kind lookups go through it too, so a hit's row and the tab it opens agree.
 */
#include "features/command_palette/power_bar_commands.h"

#include "core/registry/registries.h"
#include "ui/theme/tessarine_colors.h"

#include <array>
#include <map>

namespace tessarine_studio::command_palette {

namespace {

// The three flags come last and default to false, so ordinary rows leave them out. They are given
// by position: false, true marks a row that needs quests, and false, false, true one that needs a
// moderator.
struct Row {
    const char* title;
    const char* subtitle;
    Badge badge;
    const char* icon;
    bool ai = false;
    bool quests = false;
    bool moderator = false;
};

// storedName is the text that enumFromJson later turns into a world node type, while label goes
// into the row's title and subtitle; the two can change independently.
struct WorldType {
    const char* storedName;
    const char* label;
    const char* icon;
};

// Rows 17 to 22.
constexpr std::array<WorldType, 6> kWorldNodeTypes{{
    {"character", "Character", "person"},
    {"location", "Location", "location_on"},
    {"species", "Species", "category"},
    {"culture", "Culture", "theater_comedy"},
    {"religion", "Religion", "church"},
    {"government", "Government", "account_balance"},
}};

constexpr Badge C = Badge::create;
constexpr Badge O = Badge::open;
constexpr Badge G = Badge::goTo;

// Rows 1 to 16; the world-node rows follow them.
const Row kCreateRows[] = {
    {"New Project", "Create a new writing project", C, "create_new_folder_outlined"},
    {"New Task", "Create a task for the current project", C, "add_task_outlined"},
    {"New Picture Book", "Create an illustrated picture book", C, "auto_stories_outlined"},
    {"New Comic Book", "Create a comic book document", C, "view_quilt_outlined"},
    {"New Screenplay", "Create a screenplay document", C, "theaters_outlined"},
    {"New Book", "Create a new book in the current project", C, "menu_book_rounded"},
    {"New Draft", "Add a draft to the current book", C, "layers_outlined"},
    {"New Chapter", "Add a chapter to the current draft", C, "menu_book_outlined"},
    {"New Part", "Add a part/volume to the current draft", C, "bookmarks_outlined"},
    {"New Scene", "Add a scene to the current chapter", C, "description_outlined"},
    {"New Mind Map", "Create a new mind map for brainstorming", C, "account_tree_outlined"},
    {"New Timeline", "Create a new story timeline", C, "history_edu_outlined"},
    {"New Research Board", "Create a new research board", C, "dashboard_customize_outlined"},
    {"New Plot", "Create a new plot structure", C, "timeline_outlined"},
    {"New Note", "Create a new planning note", C, "sticky_note_2_outlined"},
    {"New World Builder Node", "Create a new world builder node of any type", C, "public_rounded"},
};

// Rows 23 to 45.
const Row kOtherRows[] = {
    {"Import Markdown", "Import Markdown files into a project", O, "description_outlined"},
    {"Import DOCX", "Import a Microsoft Word document", O, "article_outlined"},
    {"Import Scrivener", "Import a Scrivener project", O, "folder_zip_outlined"},
    {"Export EPUB", "Export a manuscript for e-readers", O, "menu_book_outlined"},
    {"Export PDF", "Export a print-ready PDF", O, "picture_as_pdf_outlined"},
    {"Export DOCX", "Export a Microsoft Word document", O, "article_outlined"},
    {"Export Project", "Export the current project as a ZIP", O, "folder_zip_outlined"},
    {"Go to Dashboard", "Navigate to the Dashboard", G, "home_outlined"},
    {"Go to Projects", "Navigate to the Projects section", G, "eco_outlined"},
    {"Go to Workspace", "Navigate to the Workspace", G, "workspaces_outline"},
    {"Go to Tasks", "Navigate to the Tasks section", G, "checklist_outlined"},
    {"Go to Collaboration", "Navigate to the Collaboration section", G, "handshake_outlined"},
    {"Go to Social", "Navigate to the Social section", G, "hub_outlined"},
    {"Go to Authors", "Browse authors in the Social section", G, "people_outline"},
    {"Go to Discussions", "Open community discussions", G, "forum_outlined"},
    {"Go to My Blog", "Open your Social blog", G, "rss_feed_outlined"},
    {"Go to Activity Log", "Review recent writing activity", G, "history_outlined"},
    {"Go to Quests", "See your quests and how far you have come", G, "emoji_events_outlined", false, true},
    {"Go to Moderator Queue", "Review social moderation items", G, "admin_panel_settings_outlined", false, false,
     true},
    {"Go to Settings", "Navigate to Settings", G, "settings_outlined"},
    {"Go to Tools", "Navigate to the Tools section", G, "handyman_outlined", true},
    {"Go to Import / Export", "Navigate to Import / Export", G, "import_export_rounded"},
    {"Open Help", "Open Tessarine documentation", O, "help_outline"},
};

// An empty tabKind means that a hit of this type opens no workspace tab.
struct TypeInfo {
    QString category;
    QString icon;
    std::optional<QString> tabKind;
};

struct OwnType {
    const char* category;
    const char* icon;
    const char* tabKind;  // null: none
};

// The types whose kind gives no palette category.
const std::map<QString, OwnType>& ownTypes() {
    // Built on the first call and then shared. The project entry has a null tabKind, which lets
    // openHit send a project hit to the Projects section.
    static const std::map<QString, OwnType> table = {
        {QStringLiteral("book"), {"Book", "menu_book_rounded", "book"}},
        {QStringLiteral("chapter"), {"Chapter", "menu_book_outlined", "chapter"}},
        {QStringLiteral("scene"), {"Scene", "description_outlined", "scene"}},
        {QStringLiteral("pictureBook"), {"Picture Book", "auto_stories_outlined", "pictureBook"}},
        {QStringLiteral("comicBook"), {"Comic Book", "view_quilt_outlined", "comicBook"}},
        {QStringLiteral("project"), {"Project", "eco_outlined", nullptr}},
    };
    return table;
}

// A registered kind with a palette category wins, and its stored name becomes the tab kind. One
// without a category falls through to ownTypes, where pictureBook still yields Picture Book and a
// tab. A type found in neither way gets Content, the search icon and no tab.
TypeInfo typeInfo(const Registries& registries, const QString& resultType) {
    if (const KindSpec* kind = registries.kind(resultType); kind && !kind->paletteCategory.isEmpty())
        return {kind->paletteCategory, kind->icon, kind->storedName};
    const auto found = ownTypes().find(resultType);
    if (found == ownTypes().end()) return {QStringLiteral("Content"), QStringLiteral("search_rounded"), std::nullopt};
    const OwnType& own = found->second;
    return {QString::fromLatin1(own.category), QString::fromLatin1(own.icon),
            own.tabKind ? std::optional<QString>(QString::fromLatin1(own.tabKind)) : std::nullopt};
}

}  // namespace

QString badgeText(Badge badge) {
    switch (badge) {
        case Badge::create: return QStringLiteral("CREATE");
        case Badge::open: return QStringLiteral("OPEN");
        case Badge::goTo: return QStringLiteral("GO TO");
    }
    // Reached just for a value outside the enumerators. With no default in the switch, a compiler
    // can warn when a new badge lacks a case.
    return {};
}

QColor badgeColor(Badge badge) {
    switch (badge) {
        case Badge::create: return QColor(0x34, 0xC7, 0x59);
        case Badge::open: return QColor(0x6C, 0x73, 0xE8);
        case Badge::goTo: return TessarineColors::info;
    }
    return {};
}

// The query must already be lower case, since the comparison is case sensitive and it is not
// lowered here.
bool PowerBarResult::matches(const QString& lowerQuery) const {
    // The commands keep their lower-case texts; a hit lowers its own when asked.
    if (command) return lowerTitle_.contains(lowerQuery) || lowerSubtitle_.contains(lowerQuery);
    return title.toLower().contains(lowerQuery) || subtitle.toLower().contains(lowerQuery);
}

// The order is that of the world-node rows, because runCommand indexes this list by a command's
// distance from newCharacter.
const std::vector<QString>& worldNodeCommandTypes() {
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        for (const WorldType& t : kWorldNodeTypes) out.push_back(QString::fromLatin1(t.storedName));
        return out;
    }();
    return names;
}

// Rows are appended in the order of CommandId: 16, then 6, then 23, which makes 45. The table is
// built once, and callers share it by reference.
const std::vector<PowerBarResult>& commandTable() {
    static const std::vector<PowerBarResult> table = [] {
        std::vector<PowerBarResult> out;
        out.reserve(kCommandCount);
        auto add = [&out](QString title, QString subtitle, Badge badge, const char* icon, bool ai, bool quests,
                          bool moderator) {
            PowerBarResult r;
            // The lowered copies are made before the moves below, after which the parameters'
            // contents can no longer be relied on.
            r.lowerTitle_ = title.toLower();
            r.lowerSubtitle_ = subtitle.toLower();
            r.title = std::move(title);
            r.subtitle = std::move(subtitle);
            r.icon = QString::fromLatin1(icon);
            r.badge = badge;
            // The size before the push is the row's index, and that becomes its id. New Character
            // follows 16 rows, so it gets 16. Inserting a row shifts those after it, and CommandId
            // has to shift with them.
            r.command = static_cast<CommandId>(out.size());
            r.requiresAi = ai;
            r.requiresQuests = quests;
            r.requiresModerator = moderator;
            out.push_back(std::move(r));
        };
        auto addRow = [&add](const Row& row) {
            add(QString::fromUtf8(row.title), QString::fromUtf8(row.subtitle), row.badge, row.icon, row.ai,
                row.quests, row.moderator);
        };
        for (const Row& row : kCreateRows) addRow(row);
        for (const WorldType& t : kWorldNodeTypes) {
            const QString label = QString::fromLatin1(t.label);
            // Species gives the title "New Species" and the subtitle "Create a new species in the
            // world builder". These rows carry no requirement.
            add(QStringLiteral("New ") + label,
                QStringLiteral("Create a new ") + label.toLower() + QStringLiteral(" in the world builder"),
                Badge::create, t.icon, false, false, false);
        }
        for (const Row& row : kOtherRows) addRow(row);
        return out;
    }();
    return table;
}

// A requirement counts only if the row sets it, so Go to Tools depends on aiEnabled alone and a
// row without flags passes.
bool isAvailable(const PowerBarResult& command, const Availability& availability) {
    if (command.requiresAi && !availability.aiEnabled) return false;
    if (command.requiresQuests && !availability.questsEnabled) return false;
    if (command.requiresModerator && !availability.moderator) return false;
    return true;
}

// Keeps the table's order and returns copies, so the caller may change them freely. Without a
// query the text test is skipped; a given query has to be lower case, as matches expects.
std::vector<PowerBarResult> availableCommands(const Availability& availability,
                                              const std::optional<QString>& lowerQuery) {
    std::vector<PowerBarResult> out;
    for (const PowerBarResult& command : commandTable())
        if (isAvailable(command, availability) && (!lowerQuery || command.matches(*lowerQuery)))
            out.push_back(command);
    return out;
}

PowerBarResult contentResult(const Registries& registries, const tessarine_client::SearchResult& hit) {
    PowerBarResult r;
    const TypeInfo info = typeInfo(registries, QString::fromStdString(hit.resultType));
    r.title = QString::fromStdString(hit.title);
    // A missing breadcrumb and an empty one both fall back to the category, so a hit of an unknown
    // type then reads Content.
    r.subtitle = hit.breadcrumb && !hit.breadcrumb->empty() ? QString::fromStdString(*hit.breadcrumb) : info.category;
    r.icon = info.icon;
    r.badge = Badge::open;
    // The hit is copied into shared ownership, so the row stays usable after the caller's search
    // results are gone. The command is left unset, which makes matches lower the texts itself.
    r.result = std::make_shared<const tessarine_client::SearchResult>(hit);
    return r;
}

QString iconForType(const Registries& registries, const QString& resultType) {
    return typeInfo(registries, resultType).icon;
}

QString categoryForType(const Registries& registries, const QString& resultType) {
    return typeInfo(registries, resultType).category;
}

// openHit relies on an empty answer here to tell hits without a tab from the rest.
std::optional<QString> tabKindForType(const Registries& registries, const QString& resultType) {
    return typeInfo(registries, resultType).tabKind;
}

// canRun and runCommand both use this mapping, so the kind checked is the kind created. The
// screenplay's kind is screenplayDocument, which differs from its command's name. Other commands
// have no kind and get a null string.
QString createdKind(CommandId command) {
    switch (command) {
        case CommandId::newScreenplay: return QStringLiteral("screenplayDocument");
        case CommandId::newPictureBook: return QStringLiteral("pictureBook");
        case CommandId::newComicBook: return QStringLiteral("comicBook");
        default: return {};
    }
}

}  // namespace tessarine_studio::command_palette
