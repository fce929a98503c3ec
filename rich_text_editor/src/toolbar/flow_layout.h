#pragma once

// A layout that wraps its items into rows.

#include <QLayout>
#include <QList>

namespace rich_text_editor {

// Items in runs from left to right that wrap onto further rows where the width runs out; hidden
// items take no room. The one flow layout of the editor's toolbar and of the studio's cards and
// chips. A centred flow (the toolbar) centres each run along its row and its items down the run,
// and asks for the width of one run holding everything; a flow from the start puts each run at the
// left and its items at the top, and asks only for its widest item.
class FlowLayout : public QLayout {
public:
    enum class Runs { fromStart, centred };

    // A negative runSpacing keeps the rows as far apart as the items.
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 4, int runSpacing = -1, Runs runs = Runs::fromStart);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The number of rows the items take at that width.
    int rowsAt(int width) const;

private:
    int arrange(const QRect& rect, bool apply, int* rows = nullptr) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int runSpacing_;
    Runs runs_;
};

}  // namespace rich_text_editor
