#pragma once

// The studio's own user documentation: a fixed list of topics with illustrated sections,
// numbered steps and, for two topics, tables of keyboard shortcuts.

#include "core/navigation/tessarine_section.h"

#include <QString>
#include <QStringList>

#include <functional>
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
// The section of the studio a topic explains, for the topics that explain one.
std::optional<TessarineSection> helpTopicSection(const QString& topicId);
// Whether a section only holds a placeholder in this build.
using SectionPlaceholderTest = std::function<bool(TessarineSection)>;
// All topics with AI on; otherwise the topics and sections that need no AI. Topics of sections
// that only hold a placeholder are left out: they would describe screens the author cannot find.
std::vector<HelpTopic> visibleHelpTopics(bool aiEnabled, const SectionPlaceholderTest& isPlaceholder = {});
// The topic with exactly this id, else the first one.
const HelpTopic& topicById(const QString& id);

}  // namespace tessarine_studio
