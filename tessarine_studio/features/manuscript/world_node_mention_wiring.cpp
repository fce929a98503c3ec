/*
 * Ties one manuscript editor to the world nodes of the current project. attachWorldNodeMentions
 * fills two sets of callbacks, one for the mention scanner and one for the hover card; both look
 * up the links option, the current project and the node list through the container at the moment
 * they are called. Scan results come back through the report callback, which turns matches into
 * records, sends them to the server and drops the scene's linked-node list when its nodes changed.
 * Subscriptions to the option and the node list pass changes on to the scanner, and they live in a
 * child object of the editor.
 */
#include "features/manuscript/world_node_mention_wiring.h"

#include "features/manuscript/document_editor.h"
#include "features/structure/parse_rich_document.h"
#include "features/manuscript/world_node_hover_card.h"
#include "features/manuscript/world_node_mention_scan.h"

#include "core/preferences/display_option.h"
#include "core/providers/client_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/session/auth_invalidation.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "document/document.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QPointer>

#include <set>

namespace tessarine_studio {

namespace tc = tessarine_client;

// A missing project id gives an empty list without a server call. The coroutine takes its
// arguments by value, so they are still there after the wait.
const FutureProviderFamily<std::vector<tc::WorldNode>, OptionalId> mentionWorldNodesProvider{
    "mentionWorldNodesProvider",
    [](Ref ref, OptionalId projectId) -> QCoro::Task<std::vector<tc::WorldNode>> {
        if (!projectId) co_return {};
        const auto client = ref.read(clientProvider);
        const auto id = *projectId;
        auto list = co_await client->world.getAllNodes(id);
        co_return std::vector<tc::WorldNode>(list.begin(), list.end());
    },
    {kUserDataTag}};

// Keyed by scene. The report callback below drops a scene's list only once syncMentions has
// finished, so the next read asks a server that already has the new mentions.
const FutureProviderFamily<std::vector<tc::WorldNode>, OptionalId> linkedWorldNodesProvider{
    "linkedWorldNodesProvider",
    [](Ref ref, OptionalId sceneId) -> QCoro::Task<std::vector<tc::WorldNode>> {
        if (!sceneId) co_return {};
        const auto client = ref.read(clientProvider);
        const auto id = *sceneId;
        auto list = co_await client->worldNodeMention.getMentionedWorldNodes(id);
        co_return std::vector<tc::WorldNode>(list.begin(), list.end());
    },
    {kUserDataTag}};

namespace {

void flattenMentionInto(const std::vector<tc::WorldNode>& nodes, std::vector<const tc::WorldNode*>& out,
                        std::set<tc::UuidValue>& seen) {
    for (const tc::WorldNode& n : nodes) {
        if (!seen.insert(n.id).second) continue;
        out.push_back(&n);
        if (n.children)
            flattenMentionInto(std::vector<tc::WorldNode>(n.children->begin(), n.children->end()), out, seen);
    }
}

// Walks the tree depth first, each node before its children, and keeps folders. It returns copies,
// because each child list is walked as a temporary vector that is gone when its call returns. The
// walk is a std::function because a plain lambda cannot call itself by name.
std::vector<tc::WorldNode> allMentionNodes(const std::vector<tc::WorldNode>& nodes) {
    std::vector<tc::WorldNode> out;
    std::set<tc::UuidValue> seen;
    std::function<void(const std::vector<tc::WorldNode>&)> walk = [&](const std::vector<tc::WorldNode>& list) {
        for (const tc::WorldNode& n : list) {
            // An id met before is skipped together with everything below it, so a repeated node
            // appears once and a loop in the data comes to an end.
            if (!seen.insert(n.id).second) continue;
            out.push_back(n);
            if (n.children) walk(std::vector<tc::WorldNode>(n.children->begin(), n.children->end()));
        }
    };
    walk(nodes);
    return out;
}

// Lower case matters: the hover card's node lookup compares these texts with a case-sensitive ==,
// so ids handed to it have to be spelled this way.
QString mentionIdText(const tc::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

std::optional<QString> mentionCurrentProject() {
    const auto* author = currentAuthor();
    if (!author || !author->currentProjectId) return std::nullopt;
    return QString::fromStdString(author->currentProjectId->toString());
}

QString mentionLinksKey() { return QString::fromLatin1(kMentionLinksKey); }

HoverNode hoverNodeOfWorldNode(const tc::WorldNode& n) {
    HoverNode h;
    h.id = mentionIdText(n.id);
    h.name = QString::fromStdString(n.name);
    h.type = int(n.type);
    // Notes that are absent or only white space leave h.notes at its default; others are parsed
    // and reduced to trimmed plain text.
    if (n.notes && !QString::fromStdString(*n.notes).trimmed().isEmpty())
        h.notes = parseRichDocument(QString::fromStdString(*n.notes))->toPlainText().trimmed();
    if (n.tags)
        for (const auto& t : *n.tags) h.tags << QString::fromStdString(t);
    // Written as toString gives it, not lowered, the same form in which loadedTemplates writes
    // template ids; change both together.
    if (n.templateId) h.templateId = QString::fromStdString(n.templateId->toString());
    if (n.extraFields)
        for (const auto& [k, v] : *n.extraFields)
            h.extraFields.emplace_back(QString::fromStdString(k), QString::fromStdString(v));
    return h;
}

// Keeps the subscriptions for as long as its parent lives: Qt deletes a QObject's children with
// it, and the vector goes with this child.
class MentionSubscriptionKeeper : public QObject {
public:
    MentionSubscriptionKeeper(QObject* parent, std::vector<ProviderSubscription> subs)
        : QObject(parent), subs_(std::move(subs)) {}

private:
    std::vector<ProviderSubscription> subs_;
};

}  // namespace

// The comparison is exact. Any text other than the two tested, an empty one included, means
// always, so "Off" with a capital does too.
MentionLinksMode mentionLinksModeOf(const QString& value) {
    if (value == u"off") return MentionLinksMode::off;
    if (value == u"whileControlPressed") return MentionLinksMode::whileControlPressed;
    return MentionLinksMode::always;
}

std::vector<MentionNode> flattenMentionNodes(const std::vector<tc::WorldNode>& nodes) {
    std::vector<const tc::WorldNode*> all;
    std::set<tc::UuidValue> seen;
    flattenMentionInto(nodes, all, seen);
    std::vector<MentionNode> out;
    for (const tc::WorldNode* n : all) {
        if (n->type == tc::WorldNodeType::folder) continue;
        MentionNode m;
        m.id = mentionIdText(n->id);
        m.name = QString::fromStdString(n->name);
        if (n->tags)
            for (const auto& t : *n->tags) m.tags << QString::fromStdString(t);
        out.push_back(std::move(m));
    }
    return out;
}

// The callbacks keep a raw pointer to the container, so it has to outlive the editor. The node
// list listened to is that of the project current during this call; without one, only the links
// option is listened to.
void attachWorldNodeMentions(DocumentEditor& editor, ProviderContainer& container,
                             std::function<void(const QString&)> openNode, bool scanScenes) {
    ProviderContainer* c = &container;
    auto nodesOf = [c](const QString& projectId) -> const std::vector<tc::WorldNode>* {
        const auto value =
            c->read(mentionWorldNodesProvider(OptionalId(tc::UuidValue::parse(projectId.toStdString()))));
        return value.valueOrNull();
    };
    MentionScanServices s;
    s.linksMode = [c] { return mentionLinksModeOf(c->read(displayOptionProvider(mentionLinksKey()))); };
    s.projectId = mentionCurrentProject;
    s.nodes = [nodesOf](const QString& projectId) -> std::optional<std::vector<MentionNode>> {
        const auto* nodes = nodesOf(projectId);
        if (!nodes) return std::nullopt;
        return flattenMentionNodes(*nodes);
    };
    // One answer for the whole editor: the scene id is ignored, as its scenes either all belong to
    // the current project or none do.
    s.inCurrentProject = [scanScenes](const SceneId&) { return scanScenes; };
    // Makes one record per node id, not per match: a name found at offset 12 with length 5 that
    // fits two nodes gives two records with the same offset and length. A scan without matches
    // still sends its empty list.
    s.report = [c](const SceneId& sceneId, const QString& projectId, const std::vector<WorldNodeMentionMatch>& matches,
                   bool changed) {
        tc::RecordList<tc::WorldNodeMention> list;
        // Taken once, so all records of one scan carry the same time.
        const auto now = tc::DateTime::now().toUtc();
        const auto project = tc::UuidValue::parse(projectId.toStdString());
        for (const auto& m : matches)
            for (const QString& id : m.nodeIds) {
                tc::WorldNodeMention mention;
                mention.worldNodeId = tc::UuidValue::parse(id.toStdString());
                mention.sceneId = sceneId;
                mention.projectId = project;
                mention.charOffset = m.offset;
                mention.charLength = m.length;
                mention.matchedText = m.text.toStdString();
                mention.updatedAt = now;
                list.push_back(mention);
            }
        // A failed report is dropped: the next scan sends the whole list again.
        launch(QStringLiteral("WorldNodeMentions"),
               [](ProviderContainer* c, SceneId sceneId, tc::RecordList<tc::WorldNodeMention> list,
                  bool changed) -> QCoro::Task<void> {
                   // Everything used here came in as a by-value parameter, which the coroutine
                   // keeps in its own frame. Captures would sit in the lambda object, which can be
                   // gone by the time the call is answered.
                   const auto client = c->read(clientProvider);
                   co_await client->worldNodeMention.syncMentions(sceneId, list);
                   // Skipped when the sync throws, and when the same nodes are still mentioned: a
                   // mention that only moved leaves the list of linked nodes as it was.
                   if (changed) c->invalidate(linkedWorldNodesProvider(OptionalId(sceneId)));
               }(c, sceneId, list, changed));
    };
    // The editor is the parent and deletes the scanner with itself.
    auto* scanner = new WorldNodeMentionScanner(editor.state(), std::move(s), &editor);

    WorldNodeHoverServices h;
    // whileControlPressed counts as visible here; only off hides the links from the card.
    h.linksVisible = [c] {
        return mentionLinksModeOf(c->read(displayOptionProvider(mentionLinksKey()))) != MentionLinksMode::off;
    };
    // Answers in the order of the ids asked for. Ids that are no longer in the project are left
    // out, so the result can be shorter than the request.
    h.nodes = [nodesOf](const QStringList& ids) {
        std::vector<HoverNode> out;
        const auto project = mentionCurrentProject();
        const auto* nodes = project ? nodesOf(*project) : nullptr;
        if (!nodes) return out;
        const auto all = allMentionNodes(*nodes);
        for (const QString& id : ids)
            for (const tc::WorldNode& n : all)
                if (mentionIdText(n.id) == id) {
                    out.push_back(hoverNodeOfWorldNode(n));
                    break;
                }
        return out;
    };
    // The templates belong to world building, which builds on this editor: they come through
    // its registered command, and none while it is missing or they load.
    const auto loadedTemplates = [c] {
        std::vector<NodeTemplate> out;
        const auto project = mentionCurrentProject();
        const auto registries = c->read(registriesProvider);
        const auto* registered = registries ? registries->command(commands::loadedWorldNodeTemplates) : nullptr;
        if (!project || !registered) return out;
        for (const tc::WorldNodeTemplate& t : (*registered)(*c, tc::UuidValue::parse(project->toStdString()))) {
            // Nodes refer to a template by its id, so one without an id could not be looked up.
            if (!t.id) continue;
            NodeTemplate n;
            n.id = QString::fromStdString(t.id->toString());
            for (const tc::WorldNodeTemplateField& f : t.fields)
                n.fields.push_back(TemplateField{QString::fromStdString(f.name), QString::fromStdString(f.label),
                                                 QString::fromStdString(f.fieldType)});
            out.push_back(std::move(n));
        }
        return out;
    };
    loadedTemplates();  // starts the load, so the first card has them
    h.templates = loadedTemplates;
    h.openNode = std::move(openNode);
    auto* hover = new WorldNodeHover(editor, std::move(h));

    std::vector<ProviderSubscription> subs;
    // The editor deletes its children one after another, so the subscriptions can outlast the
    // scanner for a moment. A QPointer turns null when its object is deleted, and the callbacks
    // test it.
    QPointer<WorldNodeMentionScanner> scannerRef(scanner);
    QPointer<WorldNodeHover> hoverRef(hover);
    subs.push_back(
        container.listen(displayOptionProvider(mentionLinksKey()), [scannerRef, hoverRef](const QString*, const QString& mode) {
            if (scannerRef) scannerRef->modeChanged();
            if (hoverRef && mentionLinksModeOf(mode) == MentionLinksMode::off) hoverRef->hide();
        }));
    if (const auto project = mentionCurrentProject())
        subs.push_back(container.listen(
            mentionWorldNodesProvider(OptionalId(tc::UuidValue::parse(project->toStdString()))),
            [scannerRef](const auto*, const auto&) {
                if (scannerRef) scannerRef->nodesChanged();
            },
            true));
    new MentionSubscriptionKeeper(&editor, std::move(subs));
}

}  // namespace tessarine_studio
