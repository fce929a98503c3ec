// Every screen an author meets in the first hour, in the whole studio against a real local server,
// at the default 1280 x 800 and at full HD: each section, each kind of tab, and the dialogs that
// make things with their template pickers. The pictures land in the build's screenshots folder to
// be looked at; the checks catch what shows without eyes: an editor squeezed narrow and text cut
// short in a dialog.

#include "signed_up_author.h"

#include "features/export/import_export_section.h"
#include "features/manuscript/document_editor.h"
#include "features/projects_home/project_card.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_tab.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"

#include "editor/rich_editor.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/timeline_records.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using namespace tessarine_testing;

// The widths also steer a check: EveryKindOfTabAtBothSizes asks for a wider editor from 1920 on,
// so a size added here with a smaller width is held to the lower limit of 500.
const QSize kSizes[] = {QSize(1280, 800), QSize(1920, 1080)};

// Gives "1280x800" for QSize(1280, 800). It ends the picture names, which keeps the pictures of
// one size from overwriting those of the other.
QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// Visible texts of the widget that are drawn narrower than they are: labels that do not wrap,
// check boxes, radio and push buttons, a closed drop-down's choice and the rows of item views.
QStringList cutTexts(QWidget* root) {
    // Holds one entry for each cut text, with its kind in front, so a failed comparison with an
    // empty list prints what was cut.
    QStringList cut;
    // isVisible() stays true for a widget that is scrolled out of its parent's area or covered, so
    // the visible region must hold something too.
    auto visible = [](QWidget* w) { return w->isVisible() && !w->visibleRegion().isEmpty(); };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // A wrapping label grows in height instead of losing text, and a label with a picture has
        // no text to measure.
        if (!visible(label) || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        // Rich text is left out, and so is a text that ends in an ellipsis character, which means
        // a label showing an already shortened text is not reported.
        if (Qt::mightBeRichText(label->text()) || label->text().endsWith(QChar(0x2026))) continue;
        // One pixel of difference is allowed for rounding: with a hint of 101 a label 100 wide
        // passes, with a hint of 102 it is named.
        if (label->width() + 1 < label->sizeHint().width()) cut << QStringLiteral("label \"%1\"").arg(label->text());
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!visible(button) || button->text().isEmpty()) continue;
        // Other kinds of button, such as tool buttons, are skipped. inherits() goes by class name
        // and accepts subclasses of QPushButton as well.
        if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button) &&
            !button->inherits("QPushButton"))
            continue;
        // The "&" that marks a shortcut letter is not drawn, so it must not count towards the
        // width. The text alone is set against the whole button, without padding or indicator.
        const int text = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
        if (button->width() < text) cut << QStringLiteral("button \"%1\"").arg(button->text());
    }
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (!visible(box) || box->currentText().isEmpty()) continue;
        // The style knows how much of the box is left for text beside the arrow. initFrom() fills
        // only the general part of the option, so whether the box is editable has to be set by
        // hand.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        int room = field.width();
        // An icon takes its width and a gap of 4 from the text: a field of 200 with a 16 pixel
        // icon leaves 180 for the words.
        if (!box->itemIcon(box->currentIndex()).isNull()) room -= box->iconSize().width() + 4;
        if (box->fontMetrics().horizontalAdvance(box->currentText()) > room)
            cut << QStringLiteral("choice \"%1\"").arg(box->currentText());
    }
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        // QComboBoxListView is the list inside a drop-down; the choice that the closed box shows
        // was measured in the loop before.
        if (!visible(view) || !view->model() || view->inherits("QComboBoxListView")) continue;
        const QRect area = view->viewport()->rect();
        // Walks the rows directly under the view's root, first column only; rows nested below them
        // in a tree are not visited.
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            const QString text = index.data().toString();
            const QRect rect = view->visualRect(index);
            // Rows scrolled out of the viewport are not drawn at all, and a text of several lines
            // would be measured as if it were one long line.
            if (text.isEmpty() || !area.intersects(rect) || text.contains(QLatin1Char('\n'))) continue;
            const int needed = view->fontMetrics().horizontalAdvance(text);
            // A row is cut in two ways: its own rectangle is too narrow, or it runs past the
            // viewport's right edge. A row from 0 to 299 in a viewport ending at 199 has room for
            // 199, so a text of 250 is named although the row is 300 wide.
            if (rect.width() < needed || std::min(rect.right(), area.right()) - rect.left() < needed)
                cut << QStringLiteral("row \"%1\"").arg(text);
        }
    }
    return cut;
}

// The check itself: a label, a button and a choice drawn narrower than their text are named, the
// same widgets with room are not.
TEST(CutTexts, NameWhatIsDrawnNarrowerThanItsText) {
    QWidget window;
    // The widgets are made before the window is shown, so they appear with it; a child added to a
    // visible window would need its own show(), and cutTexts skips hidden widgets. The window owns
    // all three.
    auto* label = new QLabel(QStringLiteral("Three-Act Structure with its beats"), &window);
    auto* button = new QPushButton(QStringLiteral("Create Research Board"), &window);
    auto* box = new QComboBox(&window);
    box->addItem(QStringLiteral("Hero's Journey (twelve stages)"));
    window.resize(900, 200);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    // All three start at the same place and are then moved apart by 50 pixels. Left on top of one
    // another, a covered widget could have an empty visible region and drop out of the check.
    for (QWidget* w : std::initializer_list<QWidget*>{label, button, box}) w->setGeometry(0, 0, 500, 40);
    button->move(0, 50);
    box->move(0, 100);
    drainEvents();
    EXPECT_EQ(cutTexts(&window), QStringList());
    // Only the size changes, so the second result differs from the first because of the width
    // alone: 60 pixels are too few for any of the three texts.
    for (QWidget* w : std::initializer_list<QWidget*>{label, button, box}) w->resize(60, 40);
    drainEvents();
    // Three means one entry from each of the label, button and drop-down loops; the joined names
    // tell which one is absent when the count is wrong.
    EXPECT_EQ(cutTexts(&window).size(), 3) << cutTexts(&window).join(QStringLiteral(", ")).toStdString();
}

class ScreensE2E : public SignedUpAuthorWithProject {
protected:
    // The callback captures this while the base class is being built, before this class's own
    // members exist. It fills bookId, sceneIds and planning, so it may run only after construction
    // has finished.
    ScreensE2E()
        : SignedUpAuthorWithProject({.email = "screens@example.org", .projectName = "Salt & Iron",
                                     .seed = [this](Client& c, const Project& p) { seed(c, p); }}) {}

    // A book with a chapter of two written scenes, and one of each planning record.
    void seed(Client& c, const Project& p) {
        const Book book = await(c.projects.createBook(NewBookRequest{.project = p, .title = "Salt & Iron"}));
        bookId = book.id;
        // Relies on a new book already having a draft, since front() of an empty list is
        // undefined.
        draftId = await(c.projects.getDraftsForBook(book.id)).front().id;
        // Chapters that come with the draft are removed, because the project card is later
        // expected to say exactly "1 Chapter" and "2 Scenes".
        for (const Chapter& old : await(c.projects.getChaptersAndScenesForDraft(draftId)))
            await(c.projects.deleteChapter(old.id));
        chapterId = await(c.projects.createChapter(
                              {.draftId = draftId, .title = "Landfall & After", .skipInitialScene = true}))
                        .id;
        // The sentence has 10 words, so 60 repeats make the 600 passed with each save; change the
        // sentence or the repeats and those numbers must follow. The length also gives the editor
        // enough text to fill its lines in the pictures.
        const std::string words = [] {
            std::string text;
            for (int i = 0; i < 60; ++i) text += "The keeper climbed the stair and trimmed the wick again. ";
            return text;
        }();
        // The order matters: the tests open sceneIds[0] under the title "Harbour".
        for (const char* name : {"Harbour", "Market"}) {
            const auto scene = await(c.projects.createScene({.chapterId = chapterId, .name = name}));
            sceneIds.push_back(scene->id);
            // Naming array() keeps the outer level a JSON list whatever the braces hold, giving
            // [{"insert": "..."}] with a line break at the end of the text.
            await(c.projects.saveSceneContent(scene->id, nlohmann::ordered_json::array({{{"insert", words + "\n"}}}).dump(),
                                              600, 600, std::int64_t(words.size())));
        }
        const Plot plot = await(c.plot.createPlotFromRequest(NewPlotRequest{.projectId = p.id, .name = "Voyage"}));
        // The kind does three jobs later: it is the tab's kind, part of the picture's name, and
        // the key by which the last test finds the timeline.
        planning.push_back({QStringLiteral("plot"), plot.id, QStringLiteral("Voyage")});
        Timeline timeline;
        timeline.projectId = p.id;
        timeline.name = "Seasons";
        timeline.coordinateMode = TimelineCoordinateMode::timestamp;
        timeline.startTimestamp = DateTime::local(2024, 1, 1);
        timeline.endTimestamp = DateTime::local(2024, 12, 31);
        timeline.createdAt = DateTime::now();
        planning.push_back({QStringLiteral("timeline"), await(c.timeline.createTimeline(timeline)).id,
                            QStringLiteral("Seasons")});
        MindMap map;
        map.projectId = p.id;
        map.name = "Crew";
        map.content = std::string("{}");
        map.createdAt = DateTime::now().toUtc();
        planning.push_back({QStringLiteral("mindMap"), await(c.mindMap.createMindMap(map)).id, QStringLiteral("Crew")});
        ResearchBoard board;
        board.projectId = p.id;
        board.name = "Ports";
        board.createdAt = DateTime::now().toUtc();
        planning.push_back({QStringLiteral("researchBoard"), await(c.researchBoard.createResearchBoard(board)).id,
                            QStringLiteral("Ports")});
    }

    WorkspaceController& controller() { return *container().read(workspaceControllerProvider); }
    // May be null before the workspace has been built, which is why the tests wait for tree()
    // together with isReady() before they use it.
    WorkspaceTree* tree() { return projectTreeOf(*studio); }

    // A failed ASSERT leaves only this helper, so callers wrap it, like show(), in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void resizeTo(QSize size) {
        studio->resize(size);
        // The window may take its new size late or not at all, so the size is waited for; the
        // pending events are then handled before anything is measured or pictured.
        ASSERT_TRUE(waitUntil([&] { return studio->size() == size; }));
        drainEvents();
    }

    // Opens the tab and waits until it is the one shown.
    void show(const WorkspaceTab& tab) {
        controller().openTab(tab);
        // Being the active tab is not enough: its content must also exist and be visible. The
        // condition holds just as well for a tab that is already open, as on the second pass
        // through the sizes.
        ASSERT_TRUE(waitForServer([&] {
            QWidget* content = controller().contentFor(tab.id());
            return controller().activeTabId() == tab.id() && content && content->isVisible();
        })) << tab.id().toStdString();
        drainEvents();
    }

    // Runs a tree entry by its label, on a row or on a section's header, and returns the dialog
    // with the title it opens.
    TessarineDialog* dialogFrom(const TreeNode* row, WSSection section, const QString& label, const QString& title) {
        // A lambda cannot call itself by name, hence the std::function. The search goes depth
        // first and returns a pointer into the list it was given.
        std::function<const TreeMenuItem*(const std::vector<TreeMenuItem>&)> find =
            [&](const std::vector<TreeMenuItem>& entries) -> const TreeMenuItem* {
            for (const TreeMenuItem& e : entries) {
                // An entry with the right label but nothing to run, such as the heading of a
                // submenu, is passed over and its children are searched.
                if (e.label == label && e.run) return &e;
                if (const TreeMenuItem* inner = find(e.children)) return inner;
            }
            return nullptr;
        };
        // Kept in a variable because the entry found below points into it and is still used by
        // runAction(). Without a row, the entries come from the section's header.
        const auto entries = row ? tree()->menuEntries(*row) : tree()->sectionEntries(section);
        const TreeMenuItem* entry = find(entries);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // null returned; the caller asserts on the dialog.
        if (!entry) {
            ADD_FAILURE() << "no entry " << label.toStdString();
            return nullptr;
        }
        tree()->runAction(*entry, row, section);
        TessarineDialog* dialog = nullptr;
        // The condition stores what it finds, so after a timeout dialog is null and that is what
        // the caller gets.
        EXPECT_TRUE(waitForServer([&] { return (dialog = openDialogTitled(studio.get(), title)) != nullptr; }))
            << title.toStdString();
        if (dialog) drainEvents();
        return dialog;
    }

    // Filled by seed(); the tests only read them.
    UuidValue bookId, draftId, chapterId;
    std::vector<UuidValue> sceneIds;
    struct Record {
        QString kind;
        UuidValue id;
        QString title;
    };
    // In the order seeded: plot, timeline, mind map, research board.
    std::vector<Record> planning;
};

TEST_F(ScreensE2E, EverySectionAtBothSizes) {
    // The size is the outer loop so that the window is resized once for each size and not for each
    // section.
    for (const QSize size : kSizes) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        for (const TessarineSection section : kTessarineSections) {
            if (sectionLabel(section).isEmpty()) continue;  // the activity log has no rail entry
            ASSERT_NO_FATAL_FAILURE(goToSection(*studio, section));
            // Takes what follows the first dot of the section's text, so "a.b" gives "b", and the
            // picture's name carries no prefix.
            const QString name = sectionText(section).section(QLatin1Char('.'), 1);
            saveShot(*studio, QStringLiteral("section_%1_%2").arg(name, sizeText(size)));
        }
    }
}

// Each kind of tab at both sizes. The scene's text keeps a comfortable measure beside the project
// tree and the writing rail.
TEST_F(ScreensE2E, EveryKindOfTabAtBothSizes) {
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    // The seeded chapter in the tree is the sign that the manuscript has been loaded, not just
    // that an empty tree is ready.
    ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady() && tree()->findNode(idTextOf(chapterId)); }));
    // The first text names the picture and the second part is the tab to open. The corkboard and
    // the plot grid are both opened by the draft's id. With the four planning records this makes 9
    // tabs, or 18 pictures over both sizes.
    std::vector<std::pair<QString, WorkspaceTab>> tabs = {
        {QStringLiteral("scene"), WorkspaceTab(QStringLiteral("scene"), idTextOf(sceneIds[0]), QStringLiteral("Harbour"))},
        {QStringLiteral("chapter"),
         WorkspaceTab(QStringLiteral("chapter"), idTextOf(chapterId), QStringLiteral("Landfall & After"))},
        {QStringLiteral("book"), WorkspaceTab(QStringLiteral("book"), idTextOf(bookId), QStringLiteral("Salt & Iron"))},
        {QStringLiteral("corkboard"), WorkspaceTab(QStringLiteral("corkboard"), idTextOf(draftId), QStringLiteral("Corkboard"))},
        {QStringLiteral("plot_grid"), WorkspaceTab(QStringLiteral("plotGrid"), idTextOf(draftId), QStringLiteral("Plot Grid"))},
    };
    for (const Record& r : planning) tabs.push_back({r.kind, WorkspaceTab(r.kind, idTextOf(r.id), r.title)});
    for (const QSize size : kSizes) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        for (const auto& [name, tab] : tabs) {
            ASSERT_NO_FATAL_FAILURE(show(tab));
            saveShot(*studio, QStringLiteral("tab_%1_%2").arg(name, sizeText(size)));
            // The measurements below are for the scene alone; the other tabs are only opened and
            // pictured.
            if (name != QStringLiteral("scene")) continue;
            rich_text_editor::RichEditor* editor = nullptr;
            ASSERT_TRUE(waitForServer([&] {
                // Hidden tabs can keep their editors as children of the studio, so the editor must
                // belong to this scene and be visible.
                for (auto* doc : studio->findChildren<DocumentEditor*>())
                    if (auto* e = doc->sceneEditor(sceneIds[0]); e && e->isVisible()) editor = e;
                return editor != nullptr;
            }));
            // About 60 characters a line at the default size, more room at full HD.
            const int least = size.width() >= 1920 ? 800 : 500;
            // An EXPECT, so a narrow editor at one size still lets the remaining checks and
            // pictures run.
            EXPECT_GE(editor->width(), least) << "the scene's text is " << editor->width() << " pixels wide at "
                                              << sizeText(size).toStdString();

            // The rail's settings, clicked open: the unchecked box shows on the dark panel.
            QAbstractButton* settingsTools = nullptr;
            for (auto* b : studio->findChildren<QAbstractButton*>(QStringLiteral("railButton_settings")))
                if (b->isVisible()) settingsTools = b;
            ASSERT_TRUE(settingsTools);
            // The box can exist inside a closed or clipped panel, so it counts only when some part
            // of it can be seen.
            auto shownBox = [&]() -> QCheckBox* {
                for (auto* b : studio->findChildren<QCheckBox*>(QStringLiteral("showSceneNamesSwitch")))
                    if (b->isVisible() && !b->visibleRegion().isEmpty()) return b;
                return nullptr;
            };
            // Clicked only when the box is not showing, so a panel still open from the first size
            // is not clicked a second time.
            if (!shownBox()) QTest::mouseClick(settingsTools, Qt::LeftButton);
            QCheckBox* box = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (box = shownBox()) != nullptr; }));
            // The check is about the unchecked look. A box that is already unchecked is left
            // alone, since a click would check it.
            if (box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !box->isChecked(); }));
            drainEvents();
            saveShot(*studio, QStringLiteral("rail_settings_%1").arg(sizeText(size)));
            // The style gives the indicator's place in the box's own coordinates, and grab() draws
            // from the same corner, so the rectangle can index the image's pixels directly.
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QImage drawn = box->grab().toImage();
            // Each starts at the opposite end of the grey scale, so the first pixel sets both.
            int darkest = 255, lightest = 0;
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                for (int x = indicator.left(); x <= indicator.right(); ++x) {
                    const int light = qGray(drawn.pixel(x, y));
                    darkest = std::min(darkest, light);
                    lightest = std::max(lightest, light);
                }
            // The box is told from its panel by contrast: a frame of grey 120 on a ground of 40
            // differs by 80 and passes, one of 90 differs by 50 and fails.
            EXPECT_GT(lightest - darkest, 60) << "the unchecked box barely shows: grey " << darkest << " to " << lightest;
        }
    }
}

// The dialogs that make things, opened from the tree's menus as an author opens them: their
// fields, template lists and buttons show their whole text at both sizes.
TEST_F(ScreensE2E, MakingDialogsShowTheirWholeTextAtBothSizes) {
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady() && tree()->findNode(idTextOf(chapterId)); }));
    // The row decides whose menu is read, and entry and title are kept apart because they can
    // differ: "Add Character" opens "New Node".
    struct Opening {
        QString row;  // a record's id, a category's key ("cat:plots"), or empty for the header
        WSSection section;
        QString entry;
        QString title;
    };
    // Titles must stay distinct, since they also name the pictures. Each dialog is dismissed
    // without making anything, so the entries do not depend on one another.
    const std::vector<Opening> openings = {
        {{}, WSSection::books, QStringLiteral("New Book"), QStringLiteral("New Book")},
        {{}, WSSection::books, QStringLiteral("New Picture Book"), QStringLiteral("New Picture Book")},
        {{}, WSSection::books, QStringLiteral("New Comic Book"), QStringLiteral("New Comic Book")},
        {{}, WSSection::books, QStringLiteral("New Screenplay"), QStringLiteral("New Screenplay")},
        {idTextOf(draftId), WSSection::books, QStringLiteral("New Chapter"), QStringLiteral("New Chapter")},
        {idTextOf(chapterId), WSSection::books, QStringLiteral("New Scene"), QStringLiteral("New Scene")},
        {idTextOf(sceneIds[0]), WSSection::books, QStringLiteral("Rename"), QStringLiteral("Rename Scene")},
        {{}, WSSection::world, QStringLiteral("Add Character"), QStringLiteral("New Node")},
        {{}, WSSection::world, QStringLiteral("Manage Templates"), QStringLiteral("World Node Templates")},
        {QStringLiteral("cat:plots"), WSSection::planning, QStringLiteral("New Plot"), QStringLiteral("New Plot")},
        {QStringLiteral("cat:timelines"), WSSection::planning, QStringLiteral("New Timeline"),
         QStringLiteral("New Timeline")},
        {QStringLiteral("cat:mindMaps"), WSSection::planning, QStringLiteral("New Mind Map"),
         QStringLiteral("New Mind Map")},
        {QStringLiteral("cat:researchBoards"), WSSection::planning, QStringLiteral("New Research Board"),
         QStringLiteral("New Research Board")},
        {QStringLiteral("cat:notes"), WSSection::planning, QStringLiteral("New Note"), QStringLiteral("New Note")},
    };
    for (const QSize size : kSizes) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        for (const Opening& o : openings) {
            // Looked up again for each opening, so no pointer into the tree is kept while dialogs
            // open and close.
            const TreeNode* row = nullptr;
            if (!o.row.isEmpty()) row = o.row.startsWith(QStringLiteral("cat:")) ? tree()->findKey(o.row) : tree()->findNode(o.row);
            // dialogFrom() takes a null row to mean the section's header, so a row that was not
            // found has to stop the test here or the wrong menu would be searched.
            ASSERT_TRUE(o.row.isEmpty() || row) << o.row.toStdString();
            TessarineDialog* dialog = dialogFrom(row, o.section, o.entry, o.title);
            ASSERT_TRUE(dialog);
            // "New Picture Book" becomes "new_picture_book".
            QString name = o.title.toLower();
            name.replace(QLatin1Char(' '), QLatin1Char('_'));
            saveShot(*studio, QStringLiteral("dialog_%1_%2").arg(name, sizeText(size)));
            // Comes after the picture, so a cut text can be looked at, and as an EXPECT it lets
            // the remaining dialogs be checked.
            EXPECT_EQ(cutTexts(dialog), QStringList()) << o.title.toStdString() << " at " << sizeText(size).toStdString();
            // The dialog may be deleted as it closes. The QPointer then turns null, which counts
            // as closed, where the plain pointer would dangle.
            const QPointer<TessarineDialog> open(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
            // The next round must not begin with this dialog still up.
            ASSERT_TRUE(waitUntil([&] { return !open || open->isClosed(); })) << o.title.toStdString();
        }
    }
}

// What an author reads: a name with "&" shows it in its tab, the project's counts agree with their
// numbers, and file dialogs, to save and to open, start in the documents folder rather than the
// folder the studio was started from.
TEST_F(ScreensE2E, AmpersandsCountsAndWhereFileDialogsStart) {
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::projects));
    // The card paints its counts: they are read from what it paints.
    QStringList counts;
    ASSERT_TRUE(waitForServer([&] {
        // Cleared on each try, or the texts of earlier tries would pile up and the comparison
        // could not succeed.
        counts.clear();
        for (ProjectCard* card : studio->findChildren<ProjectCard*>())
            if (card->isVisible())
                counts << card->data().booksText << card->data().chaptersText << card->data().scenesText;
        // Comparing the whole list also requires exactly one visible card, and checks singular
        // against plural: "1 Book" but "2 Scenes".
        return counts == QStringList{QStringLiteral("1 Book"), QStringLiteral("1 Chapter"), QStringLiteral("2 Scenes")};
    })) << counts.join(QStringLiteral(" | ")).toStdString();

    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady() && tree()->findNode(idTextOf(chapterId)); }));
    const WorkspaceTab chapter(QStringLiteral("chapter"), idTextOf(chapterId), QStringLiteral("Landfall & After"));
    ASSERT_NO_FATAL_FAILURE(show(chapter));
    QTabBar* bar = studio->findChild<DockArea*>()->tabBarFor(chapter.id());
    ASSERT_TRUE(bar);
    // A tab bar reads "&&" as one "&" and a single one as the mark of a shortcut letter.
    EXPECT_EQ(bar->tabText(bar->currentIndex()), QStringLiteral("Landfall && After"));

    const QString start = QFileInfo(dialogStartPath()).absoluteFilePath();
    // If the documents folder were also the working folder, the two comparisons with start could
    // not tell them apart.
    ASSERT_NE(start, QDir::currentPath());
    // Dereferenced without a check because seed() adds a timeline to planning.
    const Record& timeline = *std::find_if(planning.begin(), planning.end(),
                                           [](const Record& r) { return r.kind == QStringLiteral("timeline"); });
    ASSERT_NO_FATAL_FAILURE(show(WorkspaceTab(timeline.kind, idTextOf(timeline.id), timeline.title)));
    QAbstractButton* exportImage = nullptr;
    // The tab is built again only for its id, with an empty title, which relies on the title not
    // being part of the id.
    for (QAbstractButton* b : controller().contentFor(WorkspaceTab(timeline.kind, idTextOf(timeline.id), {}).id())
                                  ->findChildren<QAbstractButton*>())
        if (b->toolTip() == QStringLiteral("Export as image") && b->isVisible()) exportImage = b;
    ASSERT_TRUE(exportImage);
    QTest::mouseClick(exportImage, Qt::LeftButton);
    QFileDialog* save = nullptr;
    // This click returns while the dialog is still open, so the test can wait for it and read it
    // in the ordinary way.
    ASSERT_TRUE(waitUntil([&] {
        for (QFileDialog* d : studio->window()->findChildren<QFileDialog*>())
            if (d->isVisible()) save = d;
        return save != nullptr;
    }));
    saveShot(*save, QStringLiteral("save_dialog_timeline_1280x800"));
    EXPECT_EQ(save->directory().absolutePath(), start);
    // Closes the dialog without choosing a file, before the test moves to another section.
    save->reject();

    // The Word import's dialog runs its own loop: it is read and closed from a timer meanwhile.
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::importExport));
    export_screens::ImportExportSection* section = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* s : studio->findChildren<export_screens::ImportExportSection*>())
            if (s->isVisible()) section = s;
        return section != nullptr;
    }));
    section->card(QStringLiteral("Word (DOCX)"))->click();
    QAbstractButton* pick = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractButton* b : studio->findChildren<QAbstractButton*>(QStringLiteral("importPickButton")))
            if (b->isVisible()) pick = b;
        return pick != nullptr;
    }));
    // Empty means that no dialog has been read yet. It is declared before the timer, so it
    // outlives the timer whose callback writes to it.
    QString opened;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        // The timer can fire before the dialog is up; the cast then gives null and the next tick
        // tries again.
        if (auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            opened = open->directory().absolutePath();
            // Ends the dialog's own loop, which is what lets the mouse click below return.
            open->reject();
        }
    });
    // Has to run before the click: the click does not return until the dialog closes, and only
    // this timer closes it.
    reader.start(20);
    QTest::mouseClick(pick, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, start);
}

}  // namespace
