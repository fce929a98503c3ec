#pragma once

// The project tree on a narrow window: a bottom sheet over a transparent surround that opens at
// 85 % of the window's height and is dragged between 40 % and 95 %. The tree widget is lent to
// the sheet while it is open and handed back on close, so its rows, selection and expansion stay
// as they were.

#include "ui/components/bottom_sheet.h"

#include <QPointer>

#include <functional>

namespace tessarine_studio {

class TreeBottomSheet : public BottomSheet {
public:
    static constexpr double kMinFraction = 0.40;
    static constexpr double kMaxFraction = 0.95;
    static constexpr double kOpenFraction = 0.85;
    static constexpr int kCornerRadius = 16;

    // Shows `tree` in a sheet over `window`; `onClosed` gets the tree back (already unparented
    // from the sheet) once the sheet closes.
    TreeBottomSheet(QWidget* window, QWidget* tree, std::function<void(QWidget* tree)> onClosed);
    ~TreeBottomSheet() override { notifyClosed(); }

protected:
    void closing() override;

private:
    QPointer<QWidget> tree_;
    std::function<void(QWidget*)> giveBack_;
};

}  // namespace tessarine_studio
