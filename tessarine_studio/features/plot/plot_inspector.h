#pragma once

// A selected scene's details: the light inspector beside the plot editor's views, and the dark
// floating panel on the canvas. Both show the scene read-only except its status, which changes
// in place; "Edit scene" opens the scene editor. Qt Widgets has no backdrop blur, so the panel
// is a translucent dark fill instead.

#include "protocol/definitions/plot_records.h"

#include <QColor>
#include <QFrame>

#include <functional>

class QComboBox;
class QScrollArea;
class QVBoxLayout;

namespace tessarine_studio {

class PlotSceneDetails : public QFrame {
    Q_OBJECT
public:
    enum class Look { inspector, overlay };
    static constexpr int kInspectorWidth = 380;

    explicit PlotSceneDetails(Look look, QWidget* parent = nullptr);

    void setScene(const tessarine_client::PlotScene& scene, const QColor& accent);
    const tessarine_client::PlotScene& scene() const { return scene_; }
    Look look() const { return look_; }

    std::function<void()> onClose;
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    std::function<void(QString status)> onStatus;

    QComboBox* statusChooser() const { return status_; }
    // The texts the panel shows, top to bottom (labels and values), for tests.
    QStringList shownTexts() const;

private:
    void rebuild();

    Look look_;
    tessarine_client::PlotScene scene_;
    QColor accent_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QComboBox* status_ = nullptr;
};

}  // namespace tessarine_studio
