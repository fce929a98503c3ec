#pragma once

// A project's card on the Projects home (feature): painted from a plain ProjectCardData; it asks
// for what the author clicks through signals and does nothing by itself.

#include "features/projects_home/projects_home_model.h"

#include <QWidget>

#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QToolButton;

namespace tessarine_studio {

class BookCoverImage;
class ShellIconView;

// Which of the card's actions some feature provides; the others show "Not available yet.".
struct ProjectCardActions {
    bool open = true;
    bool pin = true;
    bool edit = true;
    bool exportProject = true;
    bool remove = true;
};

class ProjectCard : public QWidget {
    Q_OBJECT

public:
    ProjectCard(ProjectCardData data, bool narrow, ProjectCardActions actions, QWidget* parent = nullptr);

    const ProjectCardData& data() const { return data_; }
    QAbstractButton* starButton() const;
    QAction* editAction() const { return edit_; }
    QAction* exportAction() const { return export_; }
    QAction* deleteAction() const { return delete_; }

Q_SIGNALS:
    void openRequested();
    void pinRequested();
    void editRequested();
    void exportRequested();
    void deleteRequested();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProjectCardData data_;
    bool narrow_;
    bool openable_;
    ShellIconView* star_ = nullptr;
    QToolButton* menu_ = nullptr;
    QAction* edit_ = nullptr;
    QAction* export_ = nullptr;
    QAction* delete_ = nullptr;
    std::vector<BookCoverImage*> covers_;
};

}  // namespace tessarine_studio
