#pragma once

// The outline: the plot as collapsible book, part, act and chapter sections with one row per
// scene (beat, POV, status, target). A tree view over its own model, painted by a delegate; a
// rebuild after a change keeps the sections the author collapsed (by key) and the scroll place.

#include "features/plot/plot_view_common.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QWidget>

#include <vector>

class QTreeView;

namespace tessarine_studio {

class PlotOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind { book, part, act, chapter, scene, note, ungrouped };
    struct Node {
        Kind kind = Kind::note;
        QString key;
        QString text;
        QString detail;
        QString right;
        int parent = -1;
        std::vector<int> children;
        std::optional<tessarine_client::PlotBook> book;
        std::optional<tessarine_client::PlotPart> part;
        std::optional<tessarine_client::PlotScene> scene;
    };
    enum Role { NodeRole = Qt::UserRole + 1 };

    using QAbstractItemModel::QAbstractItemModel;
    void rebuild(const PlotViewData& data);
    const Node* node(const QModelIndex& index) const;
    QModelIndex indexOfKey(const QString& key) const;
    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<int>& roots() const { return roots_; }
    const PlotViewData& data() const { return data_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int add(Node node, int parent);
    void addScope(const std::vector<tessarine_client::PlotChapter>& chapters,
                  const std::vector<tessarine_client::PlotPart>& parts, QString scopeKey, int parent);

    PlotViewData data_;
    std::vector<Node> nodes_;
    std::vector<int> roots_;
};

class PlotOutline : public QWidget {
    Q_OBJECT
public:
    explicit PlotOutline(QWidget* parent = nullptr);

    void setCommands(PlotViewCommands commands) { commands_ = std::move(commands); }
    void setData(const PlotViewData& data);

    QTreeView* tree() const { return tree_; }
    PlotOutlineModel* model() const { return model_; }
    // Every row's text in order, sections first: "Book 1: …", "PART Arrival", "ACT I", "1. …", scene titles.
    QStringList rowTexts() const;
    QRect sceneRowRect(const QString& sceneId) const;
    // The menu button of a book or part row ("book:<id>", "part:<id>"), in the tree's viewport.
    QRect rowMenuRect(const QString& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clicked(const QModelIndex& index, const QPoint& viewPos);
    void showMenu(const PlotOutlineModel::Node& node, const QPoint& globalPos);

    PlotOutlineModel* model_;
    QTreeView* tree_;
    PlotViewCommands commands_;
    QSet<QString> collapsed_;
    bool rebuilding_ = false;
    QPoint releasedAt_;  // where the last click ended, in the viewport
};

}  // namespace tessarine_studio
