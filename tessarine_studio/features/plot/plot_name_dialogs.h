#pragma once

// The new plot dialog (name, description, template; it writes nothing) and the rename plot
// dialog (which saves the new name itself).

#include "features/plot/plot_texts.h"

#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

class NewPlotDialog {
public:
    static constexpr int kWidth = 450;
    static QCoro::Task<std::optional<plot_texts::NewPlotDialogResult>> show(QWidget* context);
    static TessarineDialog* create(std::shared_ptr<std::optional<plot_texts::NewPlotDialogResult>> result);
    static tessarine_client::NewPlotRequest toRequest(const tessarine_client::UuidValue& projectId,
                                                      const plot_texts::NewPlotDialogResult& result) {
        return plot_texts::toRequest(projectId, result);
    }
};

class RenamePlotDialog {
public:
    static constexpr int kWidth = 450;
    // true: renamed; false: cancelled or the name unchanged; none: dismissed otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& container,
                                                 tessarine_client::Plot plot, tessarine_client::UuidValue projectId);
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::Plot plot,
                                   tessarine_client::UuidValue projectId, std::shared_ptr<std::optional<bool>> result);
};

}  // namespace tessarine_studio
