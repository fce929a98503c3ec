/*
 * Builds one checkable button per segment and keeps their checked states equal to selected_. A
 * click is first undone and then reported through onChosen, so only a call to setSelectedIndex
 * moves the selection.
 */
#include "ui/components/controls/segmented_control.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tessarine_studio {

SegmentedControl::SegmentedControl(std::vector<Segment> segments, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("segmentedControl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("segment"));
        button->setText(segments[i].label);
        button->setToolTip(segments[i].tooltip);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // The style can round the outer corners by this property. A lone segment counts as
        // "first".
        button->setProperty("position", QString::fromLatin1(i == 0 ? "first" : i + 1 == segments.size() ? "last" : "middle"));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        const int index = int(i);
        connect(button, &QToolButton::clicked, this, [this, index] {
            // The owner decides what is selected; until then the old selection stays.
            setSelectedIndex(selected_);
            if (onChosen) onChosen(index);
        });
        row->addWidget(button);
        buttons_.push_back(button);
    }
}

// An index outside 0 to count() - 1 clears the selection. setChecked() does not emit clicked, so
// onChosen is not called from here.
void SegmentedControl::setSelectedIndex(std::optional<int> index) {
    if (index && (*index < 0 || *index >= count())) index.reset();
    selected_ = index;
    for (int i = 0; i < count(); ++i) buttons_[std::size_t(i)]->setChecked(index && *index == i);
}

}  // namespace tessarine_studio
