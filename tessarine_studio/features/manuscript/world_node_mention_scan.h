#pragma once

// Marks the project's world nodes where a scene names them: 800 ms after the author's last edit
// of a scene (and when it loads, or the nodes change) the whole scene is re-marked with silent
// "worldNode" attributes, and its mentions are reported. One matcher per node list: terms are
// hashed once, the text's words are looked up in one pass.

#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/world_node_mentions.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace rich_text_editor {
class Delta;
class Document;
}  // namespace rich_text_editor

namespace tessarine_studio {

enum class MentionLinksMode { off, always, whileControlPressed };

struct MentionScanServices {
    std::function<MentionLinksMode()> linksMode;
    // The current project's id; none without a signed-in author or a current project.
    std::function<std::optional<QString>()> projectId;
    // The project's world nodes, folders left out; none while they are not loaded.
    std::function<std::optional<std::vector<MentionNode>>(const QString& projectId)> nodes;
    // A scan's complete mention list; `changed` when its set of node ids differs from the last.
    std::function<void(const SceneId&, const QString& projectId, const std::vector<WorldNodeMentionMatch>&,
                       bool changed)>
        report;
    // Scenes of another author's book are not matched against this author's nodes.
    std::function<bool(const SceneId&)> inCurrentProject;
};

// The change that marks every mention and unmarks the rest of the text (line breaks untouched),
// over a text of `limit` characters before its final newline.
rich_text_editor::Delta mentionAnnotationDelta(const QString& text, int limit,
                                               const std::vector<WorldNodeMentionMatch>& matches);

class WorldNodeMentionScanner : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 800;

    WorldNodeMentionScanner(DocumentEditorState& state, MentionScanServices services, QObject* parent = nullptr);
    ~WorldNodeMentionScanner() override;

    // Restarts the scene's pending scan (none while links are off).
    void schedule(const SceneId& id);
    // One scan now; true when it got to the report.
    bool scan(const SceneId& id);
    // The nodes changed: every loaded scene is scanned again after the delay.
    void nodesChanged();
    // The links mode changed: pending scans go; unless off, every loaded scene is marked at once.
    void modeChanged();
    bool isPending(const SceneId& id) const;

private:
    void watch(const SceneId& id);
    void rewatchMoved();
    void unwatch(const SceneId& id);

    DocumentEditorState& state_;
    MentionScanServices services_;
    struct Watch {
        const rich_text_editor::Document* document = nullptr;
        int subscription = 0;
    };
    std::map<SceneId, Watch> watches_;
    std::map<SceneId, std::unique_ptr<QTimer>> timers_;
    std::map<SceneId, std::set<QString>> lastIds_;
};

}  // namespace tessarine_studio
