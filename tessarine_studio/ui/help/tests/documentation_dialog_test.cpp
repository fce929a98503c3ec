/*
 * Checks the documentation dialog through its accessors and the widgets it builds: which topics it
 * lists with AI on and off, which headings the selected topic shows, and what stands in for an
 * absent picture. The expected counts are written out, so adding or removing a help topic or
 * section means updating them here as well.
 */
#include "ui/help/documentation_dialog.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

namespace tessarine_studio {
namespace {

// Walks all descendants at any depth and tests each with dynamic_cast, which needs no Q_OBJECT in
// HelpSectionView. The root itself is not counted.
int sectionViews(QWidget* root) {
    int n = 0;
    for (QObject* o : root->findChildren<QObject*>())
        if (dynamic_cast<HelpSectionView*>(o)) ++n;
    return n;
}

// Gives -1 when the dialog does not list the id, which the tests use to show that a topic is
// absent.
int indexOf(const DocumentationDialog& d, const char* id) {
    for (std::size_t i = 0; i < d.topics().size(); ++i)
        if (d.topics()[i].id == QLatin1String(id)) return static_cast<int>(i);
    return -1;
}

TEST(DocumentationDialogTest, ListsFifteenOrFourteenTopicsWithoutTheActivityLog) {
    DocumentationDialog withAi(true);
    DocumentationDialog withoutAi(false);
    // Of the 16 topics, activity_log is gone in both dialogs, leaving 15; without AI, tools goes
    // too, leaving 14.
    EXPECT_EQ(withAi.topics().size(), 15u);
    EXPECT_EQ(withoutAi.topics().size(), 14u);
    EXPECT_EQ(indexOf(withAi, "activity_log"), -1);
    EXPECT_EQ(indexOf(withoutAi, "tools"), -1);
    EXPECT_EQ(withAi.selectedIndex(), 0);
    EXPECT_EQ(withAi.detailHeadings().first(), QStringLiteral("What the Dashboard shows"));

    // Each dialog looks up its own index, because the two lists differ in length.
    withAi.selectTopic(indexOf(withAi, "workspace"));
    withoutAi.selectTopic(indexOf(withoutAi, "workspace"));
    EXPECT_EQ(withAi.detailHeadings().size(), 7);
    EXPECT_EQ(withoutAi.detailHeadings().size(), 6);
    EXPECT_FALSE(withoutAi.detailHeadings().contains(QStringLiteral("AI panels")));
}

TEST(DocumentationDialogTest, MissingIllustrationsShowTheirPlaceholder) {
    HelpScreenshot shot(QStringLiteral("no_such_picture.png"));
    EXPECT_TRUE(shot.isPlaceholder());
    EXPECT_EQ(shot.placeholderText(), QStringLiteral("Screenshot: no_such_picture.png"));
}

TEST(DocumentationDialogTest, TopicContentFollowsTheAiSettingButKeepsAiTopics) {
    // topicById searches the unfiltered topics, so an AI topic can be fetched and built even with
    // AI off.
    std::unique_ptr<QWidget> tools(helpTopicContent(topicById(QStringLiteral("tools")), false));
    EXPECT_EQ(sectionViews(tools.get()), 4);
    std::unique_ptr<QWidget> settingsOff(helpTopicContent(topicById(QStringLiteral("settings")), false));
    std::unique_ptr<QWidget> settingsOn(helpTopicContent(topicById(QStringLiteral("settings")), true));
    EXPECT_EQ(sectionViews(settingsOff.get()), 5);
    EXPECT_EQ(sectionViews(settingsOn.get()), 6);
}

}  // namespace
}  // namespace tessarine_studio
