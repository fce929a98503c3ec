#pragma once

// The plot grid tab: the project's plot threads as rows against the scenes of one draft as
// columns, with a short note in each cell. Every write goes straight to the server; a failed one
// is shown and what the author typed comes back in its dialog.

#include "features/plot/plot_grid_model.h"

#include "protocol/definitions/plot_threads.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;
class WidgetBinding;

class PlotGridView : public QWidget {
public:
    PlotGridView(ProviderContainer& container, tessarine_client::UuidValue draftId, QWidget* parent = nullptr);

    QCoro::Task<void> addThread();
    QCoro::Task<void> editThread(tessarine_client::PlotThread thread);
    QCoro::Task<void> editCell(tessarine_client::PlotThread thread, SceneCol column, QString note);

    QPushButton* addButton() const { return add_; }
    // The centred message in place of the grid; empty while the grid (or progress) shows.
    QString message() const;
    bool isBusy() const;
    // The grid's cells by row and column (row 0 the header, column 0 the threads); null outside.
    QWidget* cellAt(int row, int column) const;
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }

private:
    void render(const ConsumerRef& ref);
    void setBody(QWidget* body);
    QWidget* grid(const std::vector<SceneCol>& columns, const std::vector<tessarine_client::PlotThread>& threads,
                  const std::vector<tessarine_client::PlotThreadCell>& cells);

    ProviderContainer& container_;
    tessarine_client::UuidValue draftId_;
    std::optional<tessarine_client::UuidValue> projectId_;
    std::vector<tessarine_client::PlotThread> threads_;
    QVBoxLayout* layout_;
    QWidget* toolbar_;
    QPushButton* add_;
    QPointer<QWidget> body_;
    QPointer<QLabel> message_;
    QPointer<QWidget> gridWidget_;
    int rows_ = 0;
    int columns_ = 0;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
