/*
 * Builds scene and chapter tabs through the registered tab builders and checks which scene
 * editors, or which message, the resulting pages hold. The fixture replaces the project, the cache
 * store and the scene text with fixed values, registers the manuscript feature and waits for the
 * project to arrive. Each test then calls build() for a kind and a target id, and reads the page
 * back by widget name and property. Ids are derived from names, so the project and the
 * expectations agree without sharing constants.
 */
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "features/manuscript/register_manuscript.h"

#include "editor/rich_editor.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <test_wait.h>

#include <memory>

namespace tessarine_studio {
namespace {

namespace tc = tessarine_client;

// A version 5 UUID is a hash of its input, so one name gives the same id on each call:
// idOf("Rain") in a test equals the id stored in the project.
tc::UuidValue idOf(const char* name) {
    return tc::UuidValue::parse(
        QUuid::createUuidV5(QUuid(), QString::fromLatin1(name)).toString(QUuid::WithoutBraces).toStdString());
}

// Filled from the scenes outward, so each record is complete before it goes into the list above
// it. The chapter test expects Wake before Rain, the order used here.
tc::Project projectWithAChapter() {
    tc::Chapter chapter;
    chapter.id = idOf("Storm");
    chapter.title = "Storm";
    chapter.chapterNumber = 1;
    tc::RecordList<tc::Scene> scenes;
    for (const char* name : {"Wake", "Rain"}) {
        tc::Scene s;
        s.id = idOf(name);
        s.title = name;
        scenes.push_back(s);
    }
    chapter.scenes = scenes;
    tc::Draft draft;
    draft.id = idOf("Draft");
    draft.name = "Draft";
    tc::RecordList<tc::Chapter> chapters;
    chapters.push_back(chapter);
    draft.chapters = chapters;
    tc::Book book;
    book.id = idOf("Saga");
    book.title = "Saga";
    tc::RecordList<tc::Draft> drafts;
    drafts.push_back(draft);
    book.drafts = drafts;
    tc::Project project;
    project.id = idOf("Novel");
    project.name = "Novel";
    tc::RecordList<tc::Book> books;
    books.push_back(book);
    project.books = books;
    return project;
}

class DocumentTabTest : public ::testing::Test {
protected:
    DocumentTabTest()
        : container({initialLoadProvider.overrideWithValue(std::optional<tc::Project>(projectWithAChapter())),
                     cacheStoreProvider.overrideWithValue(std::make_shared<CacheStore>(dir.path())),
                     sceneContentProvider.overrideWith([](Ref, OptionalId) -> QCoro::Task<std::optional<std::string>> {
                         // The same text answers for whatever scene is asked, so tests tell
                         // editors apart by sceneId and not by content.
                         co_return std::string(R"([{"insert":"Once.\n"}])");
                     })}) {
        registerManuscript(registries);
        (void)container.read(initialLoadProvider);
        // The load is asynchronous. Without this wait a tab could be built while there is still no
        // project to find its scene in.
        tessarine_testing::waitUntil([&] { return container.read(initialLoadProvider).valueOrNull() != nullptr; });
    }

    // The scene editors a tab's page shows, by the scene each edits.
    QStringList editedScenes(const TabContent& content) {
        // findChildren searches below the widget and does not count the widget itself, so a page
        // must contain its editors as descendants.
        QStringList out;
        for (auto* editor : content.widget->findChildren<QWidget*>(QStringLiteral("sceneEditor")))
            out << editor->property("sceneId").toString();
        return out;
    }
    TabContent build(const char* kind, const tc::UuidValue& target) {
        const KindSpec* registered = registries.kind(QString::fromLatin1(kind));
        EXPECT_TRUE(registered && registered->tab);
        return registered->tab(container,
                          TabContentRequest{QStringLiteral("tab-1"), QString::fromLatin1(kind),
                                            QString::fromStdString(target.toString()), QStringLiteral("Title")});
    }

    // Declared before the container because members are built in this order: dir.path() must exist
    // when the cache store is made, and the directory is removed last.
    QTemporaryDir dir;
    ProviderContainer container;
    Registries registries;
};

TEST_F(DocumentTabTest, ASceneTabShowsItsSceneAndAChapterTabAllOfItsScenes) {
    const TabContent scene = build("scene", idOf("Rain"));
    ASSERT_NE(scene.widget, nullptr);
    EXPECT_NE(scene.editor, nullptr);
    EXPECT_EQ(editedScenes(scene), QStringList{QString::fromStdString(idOf("Rain").toString())});

    const TabContent chapter = build("chapter", idOf("Storm"));
    ASSERT_NE(chapter.widget, nullptr);
    EXPECT_EQ(editedScenes(chapter), (QStringList{QString::fromStdString(idOf("Wake").toString()),
                                                  QString::fromStdString(idOf("Rain").toString())}));
    // The pages have no parent here, so the test deletes them.
    delete scene.widget;
    delete chapter.widget;
}

TEST_F(DocumentTabTest, ASceneOutsideTheProjectSaysSo) {
    const TabContent content = build("scene", idOf("Elsewhere"));
    ASSERT_NE(content.widget, nullptr);
    EXPECT_EQ(content.editor, nullptr);
    // The cast gives null for another widget type, so the message label must be the page itself
    // and not a child of it.
    auto* label = qobject_cast<QLabel*>(content.widget);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("This scene is not in the current project."));
    delete content.widget;
}

}  // namespace
}  // namespace tessarine_studio
