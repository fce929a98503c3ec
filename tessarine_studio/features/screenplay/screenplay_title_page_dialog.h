#pragma once

// The title page dialog: five optional single-line fields, "Cancel" and "Save".

#include "screenplay/screenplay_title_page.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace tessarine_studio {

class TessarineDialog;

class ScreenplayTitlePageDialog {
public:
    static constexpr int kWidth = 440;
    static constexpr int kSaved = 1;

    // The dialog, prefilled; `result` receives the edited title page when "Save" closes it.
    static TessarineDialog* create(const tessarine_export::ScreenplayTitlePageData& page,
                                   std::shared_ptr<tessarine_export::ScreenplayTitlePageData> result);
    // Shows it over the context's window; none when the author cancels.
    static QCoro::Task<std::optional<tessarine_export::ScreenplayTitlePageData>> show(
        QWidget* context, tessarine_export::ScreenplayTitlePageData page);
};

}  // namespace tessarine_studio
