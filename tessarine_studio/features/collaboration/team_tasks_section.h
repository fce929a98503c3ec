#pragma once

// The TEAM TASKS block of the collaboration section: for each of the author's teams (owned first,
// then joined), its tasks and those of them assigned to the author. It only reads; a task opens
// in the task details dialog.

#include "protocol/definitions/task_record.h"
#include "protocol/uuid_value.h"

#include <QFrame>
#include <QWidget>

#include <optional>
#include <string>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;

class TeamTaskRow : public QFrame {
public:
    TeamTaskRow(ProviderContainer& container, tessarine_client::Task task, QWidget* parent = nullptr);
    const tessarine_client::Task& task() const { return task_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool on);

    ProviderContainer& container_;
    tessarine_client::Task task_;
    QLabel* chevron_;
};

class TeamTasksCard : public QFrame {
public:
    TeamTasksCard(ProviderContainer& container, tessarine_client::UuidValue teamId, QString teamName,
                  QWidget* parent = nullptr);
    const tessarine_client::UuidValue& teamId() const { return teamId_; }
    QList<TeamTaskRow*> rows(const QString& column) const;  // "all" or "mine"

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    tessarine_client::UuidValue teamId_;
    QBoxLayout* columns_;
    QWidget* all_;
    QWidget* mine_;
    std::optional<std::string> shown_;  // the tasks the columns show
};

class TeamTasksSection : public QWidget {
public:
    explicit TeamTasksSection(ProviderContainer& container, QWidget* parent = nullptr);
    QList<TeamTasksCard*> cards() const;

private:
    QVBoxLayout* column_;
    std::optional<std::string> shown_;  // the teams that have a card
};

}  // namespace tessarine_studio
