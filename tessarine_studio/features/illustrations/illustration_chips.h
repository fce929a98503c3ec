#pragma once

// The chips with which the illustration dialogs choose character sheets, style bibles and
// reference images: checkable buttons in a wrapping row, one per record, whose tap toggles the
// dialog's ordered selection.

#include "features/illustrations/illustration_texts.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace tessarine_studio {

struct SelectorChipData {
    QString label;
    bool selected = false;
    std::function<void()> onTap;
    QImage thumbnail;  // shown when not null
    bool thumbnailWanted = false;
};

// A wrapping row of chips; a tap calls the chip's action, whatever its state.
QWidget* chipRow(const std::vector<SelectorChipData>& chips);
// A titled section: a gap, the title in bold, a smaller gap, the chips.
void addSelectorSection(QVBoxLayout* column, const QString& title, const std::vector<SelectorChipData>& chips);

}  // namespace tessarine_studio
