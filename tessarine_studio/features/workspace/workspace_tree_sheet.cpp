/*
 * Borrows a tree widget while a bottom sheet is open: the constructor moves it into the sheet's
 * panel, and closing() takes it out again and passes it to the callback.
 */
#include "features/workspace/workspace_tree_sheet.h"

#include "ui/theme/tessarine_colors.h"

#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

BottomSheetStyle treeSheetStyle() {
    BottomSheetStyle style;
    style.initialFraction = TreeBottomSheet::kOpenFraction;
    style.minFraction = TreeBottomSheet::kMinFraction;
    style.maxFraction = TreeBottomSheet::kMaxFraction;
    style.cornerRadius = TreeBottomSheet::kCornerRadius;
    style.background = TessarineColors::interfaceBlue;
    style.grip = QColor(255, 255, 255, 60);
    style.dimmed = false;
    return style;
}

}  // namespace

TreeBottomSheet::TreeBottomSheet(QWidget* window, QWidget* tree, std::function<void(QWidget*)> onClosed)
    : BottomSheet(window, treeSheetStyle()), tree_(tree), giveBack_(std::move(onClosed)) {
    setObjectName(QStringLiteral("treeBottomSheet"));
    if (tree_) {
        tree_->setParent(panel());
        body()->addWidget(tree_, 1);
        tree_->show();
    }
}

void TreeBottomSheet::closing() {
    // Qt deletes child widgets with their parent, so the tree must leave the panel before the
    // sheet goes. If the tree was destroyed meanwhile, the callback gets null.
    if (tree_) tree_->setParent(nullptr);
    if (giveBack_) giveBack_(tree_);
}

}  // namespace tessarine_studio
