#pragma once

// A row of joined segments of which at most one is selected: the one equal to the current value,
// or none when the value is not among them. Choosing a segment reports its index; the control
// shows the new selection only when told (setSelectedIndex), so it always shows what the owner
// holds. Styled by object name ("segment"), so a page can re-theme it.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;

namespace tessarine_studio {

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        QString tooltip;
    };
    explicit SegmentedControl(std::vector<Segment> segments, QWidget* parent = nullptr);

    void setSelectedIndex(std::optional<int> index);
    std::optional<int> selectedIndex() const { return selected_; }
    QToolButton* segment(int index) const { return buttons_.at(std::size_t(index)); }
    int count() const { return int(buttons_.size()); }

    std::function<void(int)> onChosen;

private:
    std::vector<QToolButton*> buttons_;
    std::optional<int> selected_;
};


}  // namespace tessarine_studio
