#pragma once

// Lays its items out in rows, left to right, starting a new row where the width runs out.

#include <QLayout>
#include <QList>

namespace tessarine_studio::export_screens {

class FlowLayout : public QLayout {
public:
    FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // The number of rows the items take at that width.
    int rowsAt(int width) const;

private:
    QList<QLayoutItem*> items_;
    int gap_;
    int arrange(const QRect& rect, bool apply, int* rows = nullptr) const;
};

}  // namespace tessarine_studio::export_screens
