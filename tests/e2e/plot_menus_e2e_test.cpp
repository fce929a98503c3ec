// The plot editor's sixteen structure commands, driven in the whole studio as an author would:
// signed up through the form, the plot opened as a workspace tab, every command reached through
// the editor's own buttons, menus and panels (header buttons, the corkboard's book, part and
// chapter menus and add tiles, the outline's book and part menus, the scene inspector) and
// answered in its dialog. After each write the server holds the change, and the echoes of the
// author's own writes never build the tab again; with the inspector open the header shows the
// plot's whole name. Every menu draws its Delete entry, and only that one, in the danger colour.
// The same menus offline queue their writes under temporary ids, which the replay replaces.
// Screenshots of the menus, the dialogs and the board land in the build's screenshot folder.

#include "signed_up_author.h"
#include "test_wait.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/session/app_session.h"
#include "features/plot/edit_scene_dialog.h"
#include "features/plot/plot_corkboard.h"
#include "features/plot/plot_editor_state.h"
#include "features/plot/plot_inspector.h"
#include "features/plot/plot_menu.h"
#include "features/plot/plot_outline.h"
#include "features/plot/plot_screen.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/date_time.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace plot_menus_e2e {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::buttonLabelled;
using tessarine_testing::click;
using tessarine_testing::openDialogTitled;
using tessarine_testing::saveShot;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString idOf(const UuidValue& id) { return qs(id.toString()); }

// A pointer at `at`: moved there, pressed and released, as a hand on the mouse does.
void tap(QWidget* w, const QPoint& at) {
    const QPointF local(at);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

class PlotMenusE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // A project with a plot in it, made the author's current one.
    PlotMenusE2E()
        : SignedUpAuthorWithProject(
              {.email = "plotter@example.com", .size = QSize(1600, 1000), .seed = [this](Client& c, const Project& p) {
                   plot = await(
                       c.plot.createPlotFromRequest(NewPlotRequest{.projectId = p.id, .name = "The Long Voyage"}));
               }}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        ASSERT_NO_FATAL_FAILURE(openPlotTab());
    }

    // The workspace from the rail, then the plot's tab as the project tree opens it.
    void openPlotTab() {
        MainScreen* main = tessarine_testing::mainScreenOf(*studio);
        ASSERT_TRUE(main);
        RailItem* entry = main->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer([&] {
            for (auto* s : studio->findChildren<WorkspaceSection*>())
                if (s->isVisible() && s->controller().projectId() == idOf(project.id)) section = s;
            return section != nullptr;
        }));
        const auto* open = registries(container()).command(commands::openWorkspaceTab);
        ASSERT_TRUE(open);
        (*open)(container(), QStringLiteral("plot"), idOf(plot.id), qs(plot.name));
        ASSERT_TRUE(waitForServer([&] { return current() != nullptr; }));
    }

    // The plot's editor on screen now.
    PlottingEditor* current() {
        for (auto* e : studio->findChildren<PlottingEditor*>())
            if (e->isVisible() && e->state().plot().id == plot.id) return e;
        return nullptr;
    }
    PlottingEditor* ed() {
        PlottingEditor* found = nullptr;
        waitUntil([&] {
            found = current();
            return found != nullptr;
        });
        EXPECT_TRUE(found) << "no plot editor on screen";
        return found;
    }

    Plot stored() { return *await(client().plot.getPlot(plot.id)); }
    // Waits until the stored plot passes the check, and then until the editor shows that copy.
    bool serverHas(const std::function<bool(const Plot&)>& check) {
        Plot last;
        const bool ok = waitForServer([&] {
            last = stored();
            return check(last);
        });
        return ok && waitForServer([&] {
                   PlottingEditor* e = current();
                   return e && check(e->state().plot());
               });
    }

    static std::vector<PlotChapter> allChapters(const Plot& p) {
        std::vector<PlotChapter> out;
        if (p.chapters) out.insert(out.end(), p.chapters->begin(), p.chapters->end());
        if (p.books)
            for (const auto& b : *p.books)
                if (b.chapters) out.insert(out.end(), b.chapters->begin(), b.chapters->end());
        return out;
    }
    static std::optional<PlotChapter> chapterTitled(const Plot& p, const std::string& title) {
        for (const auto& c : allChapters(p))
            if (c.title == title) return c;
        return std::nullopt;
    }
    static std::optional<PlotBook> bookTitled(const Plot& p, const std::string& title) {
        if (p.books)
            for (const auto& b : *p.books)
                if (b.title == title) return b;
        return std::nullopt;
    }
    static std::optional<PlotPart> partTitled(const Plot& p, const std::string& title) {
        if (p.parts)
            for (const auto& x : *p.parts)
                if (x.title == title) return x;
        return std::nullopt;
    }
    static std::optional<PlotScene> sceneTitled(const Plot& p, const std::string& title) {
        for (const auto& c : allChapters(p))
            if (c.scenes)
                for (const auto& s : *c.scenes)
                    if (s.title == title) return s;
        return std::nullopt;
    }

    // A header button of the editor.
    void header(const QString& label) { click(ed()->headerButton(label)); }

    PlotCorkboard* board() { return ed()->corkboard(); }
    // Taps a place on the corkboard after scrolling it into view.
    void tapBoard(const QRect& r) {
        ASSERT_FALSE(r.isEmpty());
        auto* scroll = qobject_cast<QScrollArea*>(board()->parentWidget()->parentWidget());
        ASSERT_TRUE(scroll);
        scroll->ensureVisible(r.center().x(), r.center().y(), 200, 100);
        tap(board(), r.center());
    }
    QRect waitForBoardRect(const std::function<QRect()>& find) {
        QRect r;
        waitUntil([&] {
            r = find();
            return !r.isEmpty();
        });
        return r;
    }

    // The menu that opened, its entries checked (only Delete in the danger colour), shot.
    PlotMenu* openedMenu(const QStringList& entries, const char* shot = nullptr) {
        PlotMenu* menu = nullptr;
        waitUntil([&] {
            menu = qobject_cast<PlotMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        });
        if (!menu) {
            ADD_FAILURE() << "no menu opened";
            return nullptr;
        }
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            texts << a->text();
            EXPECT_EQ(PlotMenu::isDanger(a), a->text() == QStringLiteral("Delete")) << a->text().toStdString();
        }
        EXPECT_EQ(texts, entries);
        if (shot) saveShot(*menu, QString::fromLatin1(shot));
        return menu;
    }
    void choose(PlotMenu* menu, const QString& entry) {
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == entry) {
                tap(menu, menu->actionGeometry(a).center());
                ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }

    TessarineDialog* dialog(const QString& title) {
        TessarineDialog* d = nullptr;
        waitUntil([&] {
            d = openDialogTitled(studio.get(), title);
            return d != nullptr;
        });
        EXPECT_TRUE(d) << "no dialog " << title.toStdString();
        return d;
    }
    // The dialog's only line field, given the text (replacing what it held), then the button.
    void answer(const QString& title, const QString& text, const QString& button, const char* shot = nullptr) {
        TessarineDialog* d = dialog(title);
        ASSERT_TRUE(d);
        QLineEdit* field = d->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        field->selectAll();
        typeInto(field, text);
        if (shot) saveShot(*d, QString::fromLatin1(shot));
        click(buttonLabelled(d, button));
    }
    void confirm(const QString& title, const char* shot = nullptr) {
        TessarineDialog* d = dialog(title);
        ASSERT_TRUE(d);
        if (shot) saveShot(*d, QString::fromLatin1(shot));
        click(buttonLabelled(d, QStringLiteral("Delete")));
    }

    Plot plot;
    WorkspaceSection* section = nullptr;
};

// The echoes of the author's own writes rebuild nothing: one editor serves the whole walk, and no
// live reload is published.
TEST_F(PlotMenusE2E, EveryStructureCommandThroughTheEditorsMenus) {
    ASSERT_TRUE(waitUntil([&] { return ed()->emptyState()->isVisible(); }));
    const QPointer<PlottingEditor> first = ed();
    std::vector<LiveReloadEvent> reloads;
    auto reloadWatch =
        container().listen(liveReloadProvider, [&reloads](const LiveReloadState*, const LiveReloadState& next) {
            if (next.event) reloads.push_back(*next.event);
        });

    // 1. New Book (header).
    header(QStringLiteral("New Book"));
    answer(QStringLiteral("New Book"), QStringLiteral("The Harbour"), QStringLiteral("Create"), "prompt_new_book");
    ASSERT_TRUE(serverHas([](const Plot& p) { return bookTitled(p, "The Harbour").has_value(); }));

    // 2. New Chapter (header) with the act label "Act II": created, then labelled.
    header(QStringLiteral("New Chapter"));
    {
        TessarineDialog* d = dialog(QStringLiteral("New Chapter"));
        ASSERT_TRUE(d);
        typeInto(d->findChild<QLineEdit*>(), QStringLiteral("Prologue"));
        auto* acts = d->findChild<QComboBox*>();
        ASSERT_TRUE(acts);
        acts->setCurrentIndex(acts->findText(QStringLiteral("Act II")));
        saveShot(*d, QStringLiteral("dialog_new_chapter"));
        click(buttonLabelled(d, QStringLiteral("Create")));
    }
    ASSERT_TRUE(serverHas([](const Plot& p) {
        const auto c = chapterTitled(p, "Prologue");
        return c && c->actLabel == std::optional<std::string>("Act II") && !c->plotBookId;
    }));
    ASSERT_TRUE(waitUntil([&] { return board()->isVisible(); }));

    // 3. New Part in the book (the corkboard's book menu).
    tapBoard(waitForBoardRect([&] { return board()->dividerMenuRect(QStringLiteral("BOOK 1: The Harbour")); }));
    choose(openedMenu({QStringLiteral("New Chapter"), QStringLiteral("New Part"), QStringLiteral("Rename"),
                       QStringLiteral("Delete")},
                      "menu_book"),
           QStringLiteral("New Part"));
    answer(QStringLiteral("New Part"), QStringLiteral("Departure Day"), QStringLiteral("Create"));
    ASSERT_TRUE(serverHas([](const Plot& p) {
        const auto part = partTitled(p, "Departure Day");
        const auto book = bookTitled(p, "The Harbour");
        return part && book && part->plotBookId == book->id;
    }));

    // 4. New Chapter in the book (the book menu), no act label.
    tapBoard(waitForBoardRect([&] { return board()->dividerMenuRect(QStringLiteral("BOOK 1: The Harbour")); }));
    choose(openedMenu({QStringLiteral("New Chapter"), QStringLiteral("New Part"), QStringLiteral("Rename"),
                       QStringLiteral("Delete")}),
           QStringLiteral("New Chapter"));
    {
        TessarineDialog* d = dialog(QStringLiteral("New Chapter"));
        ASSERT_TRUE(d);
        typeInto(d->findChild<QLineEdit*>(), QStringLiteral("Cast off"));
        click(buttonLabelled(d, QStringLiteral("Create")));
    }
    ASSERT_TRUE(serverHas([](const Plot& p) {
        const auto c = chapterTitled(p, "Cast off");
        const auto book = bookTitled(p, "The Harbour");
        return c && book && c->plotBookId == book->id && !c->plotPartId && !c->actLabel.value_or("").size();
    }));

    // 5. Add a chapter to the part (the outline's part menu).
    ed()->viewButton(PlottingView::outline)->click();
    ASSERT_TRUE(waitUntil([&] { return ed()->outline()->isVisible(); }));
    const PlotPart part = *partTitled(stored(), "Departure Day");
    const QString partKey = QStringLiteral("part:") + idOf(part.id);
    QRect partMenu;
    ASSERT_TRUE(waitUntil([&] {
        partMenu = ed()->outline()->rowMenuRect(partKey);
        return !partMenu.isEmpty();
    }));
    tap(ed()->outline()->tree()->viewport(), partMenu.center());
    choose(openedMenu({QStringLiteral("New Chapter"), QStringLiteral("Rename"), QStringLiteral("Delete")}, "menu_part"),
           QStringLiteral("New Chapter"));
    {
        TessarineDialog* d = dialog(QStringLiteral("New Chapter"));
        ASSERT_TRUE(d);
        typeInto(d->findChild<QLineEdit*>(), QStringLiteral("On the quay"));
        click(buttonLabelled(d, QStringLiteral("Create")));
    }
    ASSERT_TRUE(serverHas([&](const Plot& p) {
        const auto c = chapterTitled(p, "On the quay");
        return c && c->plotPartId == part.id && c->plotBookId == part.plotBookId;
    }));
    saveShot(*studio, QStringLiteral("outline_with_part"));

    // 6. Rename the part (the outline's part menu).
    ASSERT_TRUE(waitUntil([&] {
        partMenu = ed()->outline()->rowMenuRect(partKey);
        return !partMenu.isEmpty();
    }));
    tap(ed()->outline()->tree()->viewport(), partMenu.center());
    choose(openedMenu({QStringLiteral("New Chapter"), QStringLiteral("Rename"), QStringLiteral("Delete")}),
           QStringLiteral("Rename"));
    answer(QStringLiteral("Rename Part"), QStringLiteral("Departure at Dawn"), QStringLiteral("Rename"),
           "prompt_rename_part");
    ASSERT_TRUE(serverHas([](const Plot& p) { return partTitled(p, "Departure at Dawn").has_value(); }));

    // 7. Rename the book (the corkboard's book menu).
    ed()->viewButton(PlottingView::corkboard)->click();
    tapBoard(waitForBoardRect([&] { return board()->dividerMenuRect(QStringLiteral("BOOK 1: The Harbour")); }));
    choose(openedMenu({QStringLiteral("New Chapter"), QStringLiteral("New Part"), QStringLiteral("Rename"),
                       QStringLiteral("Delete")}),
           QStringLiteral("Rename"));
    answer(QStringLiteral("Rename Book"), QStringLiteral("The Harbour Town"), QStringLiteral("Rename"));
    ASSERT_TRUE(serverHas([](const Plot& p) { return bookTitled(p, "The Harbour Town").has_value(); }));

    // 8. A scene in the prologue (its column's add tile).
    const QString prologueId = idOf(chapterTitled(stored(), "Prologue")->id);
    tapBoard(waitForBoardRect([&] { return board()->addSceneRect(prologueId); }));
    answer(QStringLiteral("New Scene"), QStringLiteral("A letter arrives"), QStringLiteral("Create"));
    ASSERT_TRUE(serverHas([](const Plot& p) { return sceneTitled(p, "A letter arrives").has_value(); }));

    // 9. Rename the chapter (its menu on the corkboard).
    tapBoard(waitForBoardRect([&] { return board()->chapterMenuRect(prologueId); }));
    const QStringList chapterEntries{QStringLiteral("Rename"), QStringLiteral("Change act label"),
                                     QStringLiteral("Move to part\u2026"), QStringLiteral("Delete")};
    choose(openedMenu(chapterEntries, "menu_chapter"), QStringLiteral("Rename"));
    answer(QStringLiteral("Rename Chapter"), QStringLiteral("The Letter"), QStringLiteral("Rename"));
    ASSERT_TRUE(serverHas([](const Plot& p) { return chapterTitled(p, "The Letter").has_value(); }));

    // 10. Its act label through the picker.
    tapBoard(waitForBoardRect([&] { return board()->chapterMenuRect(prologueId); }));
    choose(openedMenu(chapterEntries), QStringLiteral("Change act label"));
    {
        TessarineDialog* d = dialog(QStringLiteral("Set Act Label"));
        ASSERT_TRUE(d);
        click(buttonLabelled(d, QStringLiteral("Act III")));
        saveShot(*d, QStringLiteral("dialog_act_label"));
        click(buttonLabelled(d, QStringLiteral("Save")));
    }
    ASSERT_TRUE(serverHas([](const Plot& p) {
        return chapterTitled(p, "The Letter")->actLabel == std::optional<std::string>("Act III");
    }));

    // 11. Move "Cast off" into the part (its chapter menu).
    const QString castOffId = idOf(chapterTitled(stored(), "Cast off")->id);
    tapBoard(waitForBoardRect([&] { return board()->chapterMenuRect(castOffId); }));
    choose(openedMenu({QStringLiteral("Rename"), QStringLiteral("Set act label"), QStringLiteral("Move to part\u2026"),
                       QStringLiteral("Delete")}),
           QStringLiteral("Move to part\u2026"));
    {
        TessarineDialog* d = dialog(QStringLiteral("Move to Part"));
        ASSERT_TRUE(d);
        saveShot(*d, QStringLiteral("dialog_move_to_part"));
        click(buttonLabelled(d, QStringLiteral("Departure at Dawn")));
    }
    ASSERT_TRUE(serverHas([&](const Plot& p) { return chapterTitled(p, "Cast off")->plotPartId == part.id; }));

    // 12. Edit the scene from the inspector: POV (a character of the project's world), target and goal.
    {
        WorldNode ann;
        ann.projectId = project.id;
        ann.name = "Ann";
        ann.type = WorldNodeType::character;
        ann.createdAt = DateTime::now();
        await(client().world.createNode(ann));
    }
    const PlotScene letter = *sceneTitled(stored(), "A letter arrives");
    tapBoard(waitForBoardRect([&] { return board()->sceneCardRect(idOf(letter.id)); }));
    ASSERT_TRUE(waitUntil([&] { return ed()->inspector()->isVisible(); }));
    click(buttonLabelled(ed()->inspector(), QStringLiteral("Edit scene")));
    {
        const QString title = QStringLiteral("Edit Scene %1").arg(letter.sceneNumber);
        TessarineDialog* d = dialog(title);
        ASSERT_TRUE(d);
        WorldNodePicker* pov = nullptr;
        for (auto* w : d->findChildren<QWidget*>())
            if (auto* picker = dynamic_cast<WorldNodePicker*>(w); picker && !pov) pov = picker;  // the first: POV
        ASSERT_TRUE(pov);
        pov->toggle();
        QListWidgetItem* annItem = nullptr;
        ASSERT_TRUE(waitForServer([&] {
            const auto found = pov->list()->findItems(QStringLiteral("Ann"), Qt::MatchExactly);
            annItem = found.isEmpty() ? nullptr : found.front();
            return annItem && pov->list()->isVisible();
        }));
        pov->list()->scrollToItem(annItem);
        tap(pov->list()->viewport(), pov->list()->visualItemRect(annItem).center());
        ASSERT_TRUE(waitUntil([&] { return pov->value() == std::optional<QString>(QStringLiteral("Ann")); }));
        QLineEdit* target = nullptr;
        for (auto* f : d->findChildren<QLineEdit*>())
            if (f->accessibleName() == QStringLiteral("Target Word Count")) target = f;
        ASSERT_TRUE(target);
        typeInto(target, QStringLiteral("2500"));
        QPlainTextEdit* goal = nullptr;
        for (auto* f : d->findChildren<QPlainTextEdit*>())
            if (f->placeholderText() == QStringLiteral("What does the character want?")) goal = f;
        ASSERT_TRUE(goal);
        goal->setPlainText(QStringLiteral("To leave home"));
        saveShot(*d, QStringLiteral("dialog_edit_scene"));
        click(buttonLabelled(d, QStringLiteral("Save")));
    }
    ASSERT_TRUE(serverHas([&](const Plot& p) {
        const auto s = sceneTitled(p, "A letter arrives");
        return s && s->targetWordCount == std::optional<std::int64_t>(2500) &&
               s->goal == std::optional<std::string>("To leave home") &&
               s->povCharacter == std::optional<std::string>("Ann");
    }));

    // 13. Its status from the inspector's drop-down.
    ASSERT_TRUE(waitUntil([&] { return ed()->inspector()->isVisible(); }));
    QComboBox* status = ed()->inspector()->statusChooser();
    const int revised = status->findData(QStringLiteral("revised"));
    ASSERT_GE(revised, 0);
    status->setCurrentIndex(revised);
    Q_EMIT status->activated(revised);
    ASSERT_TRUE(serverHas([](const Plot& p) { return sceneTitled(p, "A letter arrives")->status == "revised"; }));
    saveShot(*studio, QStringLiteral("corkboard_with_inspector"));
    // With the inspector open in a 1600-pixel studio the header still shows the whole name.
    EXPECT_EQ(ed()->shownTitleText(), QStringLiteral("The Long Voyage"));

    // 14. Delete the scene from the inspector: asked first.
    click(buttonLabelled(ed()->inspector(), QStringLiteral("Delete scene")));
    confirm(QStringLiteral("Delete Scene"), "confirm_delete_scene");
    ASSERT_TRUE(serverHas([](const Plot& p) { return !sceneTitled(p, "A letter arrives"); }));
    EXPECT_TRUE(ed()->selectedSceneId().isEmpty());

    // 15. Delete the part (the outline's part menu): its chapters stay, without a part.
    ed()->viewButton(PlottingView::outline)->click();
    ASSERT_TRUE(waitUntil([&] {
        partMenu = ed()->outline()->rowMenuRect(partKey);
        return ed()->outline()->isVisible() && !partMenu.isEmpty();
    }));
    tap(ed()->outline()->tree()->viewport(), partMenu.center());
    choose(openedMenu({QStringLiteral("New Chapter"), QStringLiteral("Rename"), QStringLiteral("Delete")}),
           QStringLiteral("Delete"));
    confirm(QStringLiteral("Delete Part"), "confirm_delete_part");
    ASSERT_TRUE(serverHas([](const Plot& p) {
        return !partTitled(p, "Departure at Dawn") && chapterTitled(p, "Cast off") &&
               !chapterTitled(p, "Cast off")->plotPartId && chapterTitled(p, "On the quay");
    }));

    // 16. Delete a chapter (its corkboard menu).
    ed()->viewButton(PlottingView::corkboard)->click();
    tapBoard(waitForBoardRect([&] { return board()->chapterMenuRect(prologueId); }));
    choose(openedMenu(chapterEntries), QStringLiteral("Delete"));
    confirm(QStringLiteral("Delete Chapter"), "confirm_delete_chapter");
    ASSERT_TRUE(serverHas([](const Plot& p) { return !chapterTitled(p, "The Letter"); }));

    // 17. Delete the book (the outline's book menu), which takes its two chapters.
    ed()->viewButton(PlottingView::outline)->click();
    const QString bookKey = QStringLiteral("book:") + idOf(bookTitled(stored(), "The Harbour Town")->id);
    QRect bookMenu;
    ASSERT_TRUE(waitUntil([&] {
        bookMenu = ed()->outline()->rowMenuRect(bookKey);
        return ed()->outline()->isVisible() && !bookMenu.isEmpty();
    }));
    tap(ed()->outline()->tree()->viewport(), bookMenu.center());
    choose(openedMenu({QStringLiteral("New Chapter"), QStringLiteral("New Part"), QStringLiteral("Rename"),
                       QStringLiteral("Delete")},
                      "menu_book_outline"),
           QStringLiteral("Delete"));
    {
        TessarineDialog* d = dialog(QStringLiteral("Delete Book"));
        ASSERT_TRUE(d);
        QStringList texts;
        for (auto* l : d->findChildren<QLabel*>()) texts << l->text();
        EXPECT_TRUE(texts.contains(QStringLiteral(
            "Delete \"The Harbour Town\"? This will permanently delete all 2 chapter(s) and their scenes.")))
            << texts.join(QLatin1Char('|')).toStdString();
        saveShot(*d, QStringLiteral("confirm_delete_book"));
        click(buttonLabelled(d, QStringLiteral("Delete")));
    }
    ASSERT_TRUE(serverHas([](const Plot& p) { return (!p.books || p.books->empty()) && allChapters(p).empty(); }));
    // Nothing left: the empty state again.
    ASSERT_TRUE(waitUntil([&] { return ed()->emptyState()->isVisible(); }));

    // The plot menu: Rename (the plot dialog) and Delete in the danger colour.
    // The button's menu runs its own event loop: the choice is made from inside it.
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        choose(openedMenu({QStringLiteral("Rename"), QStringLiteral("Delete")}, "menu_plot"), QStringLiteral("Rename"));
        chosen = true;
    });
    click(ed()->plotMenuButton());
    ASSERT_TRUE(waitUntil([&] { return chosen; }));
    {
        TessarineDialog* d = dialog(QStringLiteral("Rename Plot"));
        ASSERT_TRUE(d);
        QLineEdit* name = d->findChild<QLineEdit*>();
        ASSERT_TRUE(name);
        name->selectAll();
        typeInto(name, QStringLiteral("The Short Voyage"));
        click(buttonLabelled(d, QStringLiteral("Rename")));
    }
    ASSERT_TRUE(serverHas([](const Plot& p) { return p.name == "The Short Voyage"; }));
    EXPECT_EQ(current(), first.data()) << "the plot tab was built again";
    EXPECT_TRUE(reloads.empty()) << "a reload after this client's own write: " << reloads.front().label.toStdString();
}

// Offline (the network reports none, the server stays up and must hear nothing) the author makes
// a part in a book, a chapter in that book moved into the part, a scene in it and its act label,
// deletes another of the book's chapters and makes a second book, all through the editor's menus;
// the editor shows each write at once and keeps the ones before it. Back online the queue replays: the
// server has that tree with real ids, and neither it, the editor nor any cache file keeps a
// temporary id.
TEST_F(PlotMenusE2E, OfflineStructureWritesThroughTheMenusReplayWithRealIds) {
    ASSERT_TRUE(waitUntil([&] { return ed()->emptyState()->isVisible(); }));
    const QStringList bookEntries{QStringLiteral("New Chapter"), QStringLiteral("New Part"), QStringLiteral("Rename"),
                                  QStringLiteral("Delete")};
    const QString bookDivider = QStringLiteral("BOOK 1: The Harbour");
    auto newChapterInBook = [&](const QString& title) {
        tapBoard(waitForBoardRect([&] { return board()->dividerMenuRect(bookDivider); }));
        choose(openedMenu(bookEntries), QStringLiteral("New Chapter"));
        TessarineDialog* d = dialog(QStringLiteral("New Chapter"));
        ASSERT_TRUE(d);
        typeInto(d->findChild<QLineEdit*>(), title);
        click(buttonLabelled(d, QStringLiteral("Create")));
    };

    // Online: a book with the chapter that will be deleted offline.
    header(QStringLiteral("New Book"));
    answer(QStringLiteral("New Book"), QStringLiteral("The Harbour"), QStringLiteral("Create"));
    ASSERT_TRUE(serverHas([](const Plot& p) { return bookTitled(p, "The Harbour").has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return board()->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(newChapterInBook(QStringLiteral("Doomed")));
    ASSERT_TRUE(serverHas([](const Plot& p) { return chapterTitled(p, "Doomed").has_value(); }));
    const PlotChapter doomed = *chapterTitled(stored(), "Doomed");

    // The cable pulled.
    machine.network->report(QStringLiteral("none"));
    ASSERT_TRUE(waitUntil([&] { return !isOnline(container()); }));
    auto editorHas = [&](const std::function<bool(const Plot&)>& check) {
        return waitUntil([&] {
            PlottingEditor* e = current();
            return e && check(e->state().plot());
        });
    };

    // 1. A part in the book (its corkboard menu).
    tapBoard(waitForBoardRect([&] { return board()->dividerMenuRect(bookDivider); }));
    choose(openedMenu(bookEntries), QStringLiteral("New Part"));
    answer(QStringLiteral("New Part"), QStringLiteral("Night Watch"), QStringLiteral("Create"));
    ASSERT_TRUE(editorHas([](const Plot& p) { return partTitled(p, "Night Watch").has_value(); }));

    // 2. A chapter in the book.
    ASSERT_NO_FATAL_FAILURE(newChapterInBook(QStringLiteral("Storm")));
    ASSERT_TRUE(editorHas([](const Plot& p) { return chapterTitled(p, "Storm").has_value(); }));
    const QString stormId = idOf(chapterTitled(ed()->state().plot(), "Storm")->id);

    // 3. The chapter moved into the part made offline (its menu, then the part's button).
    tapBoard(waitForBoardRect([&] { return board()->chapterMenuRect(stormId); }));
    choose(openedMenu({QStringLiteral("Rename"), QStringLiteral("Set act label"), QStringLiteral("Move to part\u2026"),
                       QStringLiteral("Delete")}),
           QStringLiteral("Move to part\u2026"));
    {
        TessarineDialog* d = dialog(QStringLiteral("Move to Part"));
        ASSERT_TRUE(d);
        saveShot(*d, QStringLiteral("offline_dialog_move_to_part"));
        click(buttonLabelled(d, QStringLiteral("Night Watch")));
    }
    ASSERT_TRUE(editorHas([](const Plot& p) {
        const auto c = chapterTitled(p, "Storm");
        const auto part = partTitled(p, "Night Watch");
        return c && part && c->plotPartId == part->id;
    }));

    // 4. A scene in it (its column's add tile).
    tapBoard(waitForBoardRect([&] { return board()->addSceneRect(stormId); }));
    answer(QStringLiteral("New Scene"), QStringLiteral("Lightning"), QStringLiteral("Create"));
    ASSERT_TRUE(editorHas([](const Plot& p) { return sceneTitled(p, "Lightning").has_value(); }));

    // 5. Its act label through the picker.
    tapBoard(waitForBoardRect([&] { return board()->chapterMenuRect(stormId); }));
    choose(openedMenu({QStringLiteral("Rename"), QStringLiteral("Set act label"), QStringLiteral("Move to part\u2026"),
                       QStringLiteral("Delete")}),
           QStringLiteral("Set act label"));
    {
        TessarineDialog* d = dialog(QStringLiteral("Set Act Label"));
        ASSERT_TRUE(d);
        click(buttonLabelled(d, QStringLiteral("Act II")));
        click(buttonLabelled(d, QStringLiteral("Save")));
    }
    ASSERT_TRUE(editorHas([](const Plot& p) {
        const auto c = chapterTitled(p, "Storm");
        return c && c->actLabel == std::optional<std::string>("Act II") && c->scenes && c->scenes->size() == 1;
    }));

    // 6. The book's other chapter deleted (its menu), asked first.
    tapBoard(waitForBoardRect([&] { return board()->chapterMenuRect(idOf(doomed.id)); }));
    choose(openedMenu({QStringLiteral("Rename"), QStringLiteral("Set act label"), QStringLiteral("Move to part\u2026"),
                       QStringLiteral("Delete")}),
           QStringLiteral("Delete"));
    confirm(QStringLiteral("Delete Chapter"));
    ASSERT_TRUE(editorHas([](const Plot& p) { return !chapterTitled(p, "Doomed"); }));

    // 7. A second book (the header).
    header(QStringLiteral("New Book"));
    answer(QStringLiteral("New Book"), QStringLiteral("The Lighthouse"), QStringLiteral("Create"));
    ASSERT_TRUE(editorHas([](const Plot& p) { return bookTitled(p, "The Lighthouse").has_value(); }));
    ASSERT_TRUE(editorHas([](const Plot& p) {
        // Everything before it still shown.
        return partTitled(p, "Night Watch") && sceneTitled(p, "Lightning") && chapterTitled(p, "Storm") &&
               chapterTitled(p, "Storm")->actLabel == std::optional<std::string>("Act II");
    }));
    ASSERT_TRUE(
        waitUntil([&] { return !board()->dividerMenuRect(QStringLiteral("BOOK 2: The Lighthouse")).isEmpty(); }));
    saveShot(*studio, QStringLiteral("offline_corkboard"));

    // All of it waits in the queue, four records under temporary ids; the server heard nothing.
    std::vector<std::string> temporaryIds;
    const auto pending = container().read(writeQueueProvider).pending;
    EXPECT_EQ(pending.size(), 7u);
    for (const auto& entry : pending)
        if (entry->payload.contains("tempId")) temporaryIds.push_back(entry->payload["tempId"].get<std::string>());
    ASSERT_EQ(temporaryIds.size(), 4u);
    {
        const Plot before = stored();
        EXPECT_TRUE(chapterTitled(before, "Doomed"));
        EXPECT_FALSE(chapterTitled(before, "Storm"));
        EXPECT_FALSE(partTitled(before, "Night Watch"));
        EXPECT_FALSE(bookTitled(before, "The Lighthouse"));
    }

    // Back online: the queue replays.
    machine.network->report(QStringLiteral("wifi"));
    ASSERT_TRUE(waitForServer(
        [&] {
            const auto& s = container().read(writeQueueProvider);
            return s.count() == 0 && !s.syncing;
        },
        std::chrono::seconds(60)));
    EXPECT_FALSE(container().read(writeQueueProvider).lastError);
    auto hasTree = [](const Plot& p) {
        const auto book = bookTitled(p, "The Harbour");
        const auto part = partTitled(p, "Night Watch");
        const auto storm = chapterTitled(p, "Storm");
        const auto lightning = sceneTitled(p, "Lightning");
        return book && part && storm && lightning && part->plotBookId == book->id && storm->plotBookId == book->id &&
               storm->plotPartId == part->id && storm->actLabel == std::optional<std::string>("Act II") &&
               storm->scenes && storm->scenes->size() == 1 && (*storm->scenes)[0].id == lightning->id &&
               !chapterTitled(p, "Doomed") && bookTitled(p, "The Lighthouse") &&
               // Numbered as the server numbers them; the replayed act label keeps the numbers.
               storm->chapterNumber == 2 && storm->sortOrder == 1 && lightning->sceneNumber == 1 &&
               bookTitled(p, "The Lighthouse")->bookNumber == 2;
    };
    ASSERT_TRUE(serverHas(hasTree));
    const Plot after = stored();
    // The server's records are its own, and the editor shows the same ones.
    const std::string serverText = tessarine_client::dumpJson(after.toJson());
    for (const std::string& temp : temporaryIds)
        EXPECT_EQ(serverText.find(temp), std::string::npos) << "server has " << temp;
    ASSERT_TRUE(waitForServer([&] {
        PlottingEditor* e = current();
        if (!e || !hasTree(e->state().plot())) return false;
        const Plot& shown = e->state().plot();
        return partTitled(shown, "Night Watch")->id == partTitled(after, "Night Watch")->id &&
               chapterTitled(shown, "Storm")->id == chapterTitled(after, "Storm")->id &&
               sceneTitled(shown, "Lightning")->id == sceneTitled(after, "Lightning")->id;
    }));
    // No cached text keeps a temporary id; the queue's own files are its history, not cached data.
    QDirIterator files(machine.dir.filePath(QStringLiteral("cache")), QDir::Files, QDirIterator::Subdirectories);
    int cached = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        if (QFileInfo(file).fileName().startsWith(QStringLiteral("op_queue"))) continue;
        if (!file.open(QIODevice::ReadOnly)) {
            // A scene's journal goes once its save has landed, which can happen while this walks.
            EXPECT_FALSE(file.exists()) << file.fileName().toStdString();
            continue;
        }
        const QByteArray text = file.readAll();
        ++cached;
        for (const std::string& temp : temporaryIds)
            EXPECT_FALSE(text.contains(temp.c_str())) << temp << " left in " << file.fileName().toStdString();
    }
    EXPECT_GT(cached, 0);
    saveShot(*studio, QStringLiteral("offline_after_replay"));
}

}  // namespace plot_menus_e2e
