#pragma once

// The card a world-node mention shows while the pointer rests on it: the node's kind, name,
// filled-in fields, notes and tags, and "Open in World Builder"; a mention of several nodes steps
// through them. The card lives in the editor's overlay and goes a second after the pointer left
// the mention and the card.

#include "features/manuscript/review/review_models.h"

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace rich_text_editor {
class RichEditor;
}

namespace tessarine_studio {

class DocumentEditor;

struct HoverNode {
    QString id;
    QString name;
    int type = 0;   // the world node kind's index
    QString notes;  // plain text
    QStringList tags;
    std::optional<QString> templateId;
    std::vector<std::pair<QString, QString>> extraFields;
};

// Label, Material icon and colour of a world node kind.
struct WorldNodeKindLook {
    const char* label;
    const char* icon;
    unsigned colour;
};
const WorldNodeKindLook& worldNodeKindLook(int type);

class WorldNodeHoverPanel : public QWidget {
    Q_OBJECT
public:
    WorldNodeHoverPanel(std::vector<HoverNode> nodes, std::vector<NodeTemplate> templates,
                        std::function<void(const QString& id)> open, QWidget* parent = nullptr);
    void step(int by);
    int index() const { return index_; }
    QLabel* counter() const { return counter_; }

private:
    void rebuild();

    std::vector<HoverNode> nodes_;
    std::vector<NodeTemplate> templates_;
    std::function<void(const QString&)> open_;
    int index_ = 0;
    QLabel* counter_ = nullptr;
    QWidget* stepper_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

// What the hover needs of the studio.
struct WorldNodeHoverServices {
    std::function<bool()> linksVisible;
    // The nodes of the current project with these ids, in the ids' order; unknown ids left out.
    std::function<std::vector<HoverNode>(const QStringList& ids)> nodes;
    std::function<std::vector<NodeTemplate>()> templates;
    std::function<void(const QString& id)> openNode;
};

// Watches the pointer over the editor's scenes and shows, keeps or hides the card.
class WorldNodeHover : public QObject {
    Q_OBJECT
public:
    static constexpr int kDismissMs = 1000;

    WorldNodeHover(DocumentEditor& editor, WorldNodeHoverServices services);

    // The pointer at a point of a scene editor's viewport.
    void hoverAt(rich_text_editor::RichEditor* view, QPoint viewportPos);
    void hide();
    void scheduleHide();
    QWidget* card() const { return card_; }
    const std::optional<QString>& hoveredValue() const { return value_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachViews();
    void show(const QString& value, QRect anchorInEditor);

    DocumentEditor& editor_;
    WorldNodeHoverServices services_;
    QPointer<QWidget> card_;
    std::optional<QString> value_;
    QTimer dismissal_;
    bool controlPressed_ = false;
};

}  // namespace tessarine_studio
