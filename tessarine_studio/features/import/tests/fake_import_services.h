/*
 * Builds an ImportServices whose functions all work on one FakeImport: a test sets the failure
 * switches, runs an import and then reads back what was asked for. The creating and saving calls
 * write their log line before they throw, so a refused call shows up in the log too. Titles and
 * names are remembered by id, which lets later lines name a scene's chapter or a save's scene. The
 * functions hold a pointer to the FakeImport, so it must stay where it is and outlive them.
 */
#pragma once

// Recording stand-ins for the import runs' services: every call lands in `log` as one line, and
// the sets name the calls that fail or answer nothing.

#include "features/import/import_services.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace import_testing {

using namespace tessarine_client;
using tessarine_studio::TextBoard;

struct FakeImport {
    QStringList log;
    std::vector<tessarine_studio::AppEventPtr> events;
    std::optional<Project> project;
    bool online = true;
    // The sets are matched by title or name, not by id, so two chapters with the same title fail
    // together.
    QSet<QString> failingChapters;
    QSet<QString> failingScenes;
    QSet<QString> nullScenes;
    QSet<QString> failingSaves;
    QSet<QString> failingPages;
    bool failBook = false;
    bool failDraft = false;
    bool failBoard = false;
    // Called after every call is logged: tests flip `online` or close the dialog there.
    std::function<void(const QString&)> afterCall;
    // Filled only when a chapter is really made; an id that is not in here is logged as an empty
    // title.
    std::map<QString, QString> chapterTitles;  // chapter id → title
    std::map<QString, QString> sceneNames;     // scene id → name
    std::vector<FrontMatterPage> pages;
    std::vector<TextBoard> boards;
    std::vector<NewSceneRequest> sceneRequests;
    std::vector<NewBookRequest> bookRequests;
    std::vector<NewDraftRequest> draftRequests;
    // The one trace of contentSaved, which writes no log line.
    int savesReported = 0;  // calls of contentSaved

    // A project is there from the start, so a test without one has to reset it.
    FakeImport() {
        Project p;
        p.name = "Shelf";
        project = p;
    }

    // The line is appended before the hook runs, and the creating and saving calls check their
    // failure switches after this. A hook can therefore change how the very call it was told about
    // ends.
    void note(const QString& line) {
        log.append(line);
        if (afterCall) afterCall(line);
    }

    tessarine_studio::ImportServices services() {
        tessarine_studio::ImportServices s;
        // Read when called, so a project or connection changed after services() still counts.
        s.currentProject = [this] { return project; };
        s.isOnline = [this] { return online; };
        s.createBook = [this](NewBookRequest request, UuidValue) -> QCoro::Task<Book> {
            bookRequests.push_back(request);
            note(QStringLiteral("book ") + QString::fromStdString(request.title));
            // The body is a coroutine, so the exception is kept in the task and reaches the caller
            // where it awaits.
            if (failBook) throw std::runtime_error("book refused");
            Book book;
            book.title = request.title;
            co_return book;
        };
        s.createDraft = [this](NewDraftRequest request) -> QCoro::Task<Draft> {
            draftRequests.push_back(request);
            note(QStringLiteral("draft ") + QString::fromStdString(request.name));
            if (failDraft) throw std::runtime_error("draft refused");
            Draft draft;
            draft.name = request.name;
            draft.bookId = request.bookId;
            co_return draft;
        };
        s.createChapter = [this](NewChapterRequest request) -> QCoro::Task<Chapter> {
            const QString title = QString::fromStdString(request.title);
            note(QStringLiteral("chapter ") + title);
            if (failingChapters.contains(title)) throw std::runtime_error("chapter refused");
            Chapter chapter;
            chapter.title = request.title;
            chapter.draftId = request.draftId;
            chapterTitles[QString::fromStdString(chapter.id.toString())] = title;
            co_return chapter;
        };
        s.createScene = [this](NewSceneRequest request) -> QCoro::Task<std::optional<Scene>> {
            const QString name = QString::fromStdString(request.name);
            sceneRequests.push_back(request);
            note(QStringLiteral("scene %1 in %2")
                     .arg(name, chapterTitles[QString::fromStdString(request.chapterId.toString())]));
            if (failingScenes.contains(name)) throw std::runtime_error("scene refused");
            // Tested after failingScenes: a name in both sets throws.
            if (nullScenes.contains(name)) co_return std::nullopt;
            Scene scene;
            scene.title = request.name;
            sceneNames[QString::fromStdString(scene.id.toString())] = name;
            co_return scene;
        };
        s.saveSceneContent = [this](UuidValue id, std::string content, std::int64_t words, std::int64_t diff,
                                    std::int64_t chars) -> QCoro::Task<void> {
            const QString name = sceneNames[QString::fromStdString(id.toString())];
            // Saving 5 words and 20 characters for One gives "One 5w 20c diff 0: …". One arg call
            // fills in all the values, so a "%1" inside the content is not taken for a place
            // marker.
            note(QStringLiteral("save %1 %2w %3c diff %4: %5")
                     .arg(name, QString::number(words), QString::number(chars), QString::number(diff),
                          QString::fromStdString(content)));
            if (failingSaves.contains(name)) throw std::runtime_error("save refused");
            co_return;
        };
        s.createFrontMatterPage = [this](FrontMatterPage page, QString bookTitle) -> QCoro::Task<FrontMatterPage> {
            const QString title = QString::fromStdString(page.title.value_or(""));
            note(QStringLiteral("page %1 for %2").arg(title, bookTitle));
            if (failingPages.contains(title)) throw std::runtime_error("page refused");
            // Kept only on success, unlike the book, draft and scene requests, which are kept even
            // when refused.
            pages.push_back(page);
            co_return page;
        };
        s.createTextBoard = [this](TextBoard board) -> QCoro::Task<void> {
            note(QStringLiteral("board ") + board.name);
            if (failBoard) throw std::runtime_error("board refused");
            boards.push_back(std::move(board));
            co_return;
        };
        s.fireEvent = [this](tessarine_studio::AppEventPtr event) {
            events.push_back(event);
            note(QStringLiteral("event ") + event->toString());
        };
        s.contentSaved = [this] { ++savesReported; };
        return s;
    }

    // The calls of one kind ("scene", "chapter", …), in order, without the prefix.
    QStringList calls(const QString& kind) const {
        QStringList out;
        // The space after the kind keeps it from matching a longer word; "scene Rain in One" comes
        // back as "Rain in One".
        for (const QString& line : log)
            if (line.startsWith(kind + u' ')) out.append(line.mid(kind.size() + 1));
        return out;
    }
};

}  // namespace import_testing
