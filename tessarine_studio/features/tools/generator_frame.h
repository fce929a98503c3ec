#pragma once

// The frame the two generators share: their controls in a scrolling panel (300 wide beside the
// results on a wide window; alone, or the results alone, on a narrow one), a divider, and the
// right side, which shows one of its pages (the results or the history).

#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace tessarine_studio::tools {

class GeneratorFrame {
public:
    // The header of the controls: the back arrow, the title and the button that shows the
    // results on a narrow window.
    GeneratorFrame(QWidget* screen, const QString& title, const QString& viewLabel, std::function<void()> back,
                   std::function<void()> view);

    // A group's label over what follows it in the controls (or in `into`).
    void addSection(const QString& title, QVBoxLayout* into = nullptr);
    // A labelled row of option chips; each is tagged with its group and added to `chips`.
    QWidget* addChips(const QString& group, const QStringList& options, QList<QPushButton*>& chips,
                      std::function<void(QString)> choose, QVBoxLayout* into = nullptr);
    void addRightPage(QWidget* page);
    // Which panels show, for the window's width and the narrow window's choice.
    void arrange(bool wide, bool controlsShown, QWidget* rightPage);

    QWidget* controls() const { return controls_; }
    QVBoxLayout* column() const { return column_; }
    QWidget* controlsPanel() const { return panel_; }
    QWidget* right() const { return right_; }
    QToolButton* backButton() const { return back_; }
    QPushButton* viewButton() const { return view_; }

private:
    QWidget* panel_;
    QWidget* controls_;
    QVBoxLayout* column_;
    QToolButton* back_;
    QPushButton* view_;
    QWidget* divider_;
    QWidget* right_;
    QStackedLayout* pages_;
};

}  // namespace tessarine_studio::tools
