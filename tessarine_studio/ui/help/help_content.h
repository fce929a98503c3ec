#pragma once

// The studio's own user documentation: a fixed list of topics with illustrated sections,
// numbered steps and, for two topics, tables of keyboard shortcuts.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessarine_studio {

enum class HelpIcon {
    dashboard,
    projects,
    storybook,
    comic,
    screenplay,
    workspace,
    tasks,
    planning,
    collaboration,
    social,
    quests,
    tools,
    importExport,
    profile,
    settings,
    activityLog
};

struct HelpShortcut {
    QString keys;
    QString description;
};

struct HelpSection {
    bool requiresAi = false;
    QString heading;
    QString body;
    QStringList steps;
    std::optional<QString> screenshot;  // a file under assets/images/help/
};

struct HelpTopic {
    bool requiresAi = false;
    QString id;
    HelpIcon icon;
    QString title;
    QString summary;
    std::vector<HelpSection> sections;
    std::vector<HelpShortcut> shortcuts;
};

// The 16 topics in order; the first ("dashboard") is also the fallback.
const std::vector<HelpTopic>& helpTopics();
// All topics with AI on; otherwise the topics and sections that need no AI.
std::vector<HelpTopic> visibleHelpTopics(bool aiEnabled);
// The topic with exactly this id, else the first one.
const HelpTopic& topicById(const QString& id);

}  // namespace tessarine_studio
