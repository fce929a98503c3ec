#pragma once

// The studios' right rail: the studio hands it a list of panels (id, label, icon, view) and it
// shows one at a time beside a column of buttons, with a collapse toggle. Nothing is stored.

#include "features/writing_rail/editor_right_toolbar_model.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

struct EditorRightToolbarPanel {
    QString id;
    QString label;
    QIcon icon;
    QWidget* child = nullptr;  // taken over by the rail
};

class EditorRightToolbar : public QWidget {
    Q_OBJECT
public:
    explicit EditorRightToolbar(std::vector<EditorRightToolbarPanel> panels, QWidget* parent = nullptr);

    // A rebuild: the active id stays, the views are the new ones.
    void setPanels(std::vector<EditorRightToolbarPanel> panels);
    const EditorRightToolbarModel& model() const { return model_; }
    QToolButton* button(const QString& id) const;
    QWidget* shownView() const;
    QString title() const;
    void tap(const QString& id);
    void closePanel();
    void toggleCollapsed();

private:
    void apply();

    EditorRightToolbarModel model_;
    std::vector<EditorRightToolbarPanel> panels_;
    QToolButton* toggle_;
    QWidget* panel_;
    QLabel* title_;
    QStackedWidget* stack_;
    QWidget* rail_;
    QVBoxLayout* buttons_;
};

}  // namespace tessarine_studio
