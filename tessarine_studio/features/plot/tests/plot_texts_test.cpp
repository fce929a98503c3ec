// The rules of the plot dialogs as tables: word targets, the scene editor's save, names and
// titles, rename decisions, the copy wording and the structure templates.
#include "features/plot/plot_texts.h"
#include "features/plot/structure_template.h"

#include <gtest/gtest.h>

namespace plot_texts_test {

using namespace tessarine_studio;
using namespace tessarine_studio::plot_texts;
using tessarine_client::PlotScene;

// A target has to be an integer from its first character to its last, so parseWholeInteger returns
// nullopt when a space, separator, letter or decimal point is left over. A leading plus or minus
// sign is accepted, and "-3" comes back as -3, so the parser itself sets no lower limit.
TEST(PlotTextsTest, WordTargetsParseOverTheWholeText) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The edges of the rule: a sign with no digits is refused, twenty nines exceed the 64-bit
    // maximum of 9223372036854775807 and give nullopt instead of a wrapped number, and full-width
    // digits don't count as digits.
    const Case cases[] = {
        {"2500", 2500},
        {"0", 0},
        {"-3", -3},
        {"+7", 7},
        {"2,500", std::nullopt},
        {"25a", std::nullopt},
        {" 2500", std::nullopt},
        {"2500 ", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"2.5", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"２５", std::nullopt},
    };
    // The text goes through fromUtf8 because the full-width row holds multi-byte characters.
    // Streaming k.text names the failing row, since all rows share this one line.
    for (const Case& k : cases) EXPECT_EQ(parseWholeInteger(QString::fromUtf8(k.text)), k.value) << k.text;
}

// The base scene for the save table. The number, sort order, beat tag and id have no counterpart
// in SceneEdits, so they get values that differ from the defaults; a save that rebuilt the scene
// instead of copying it would lose them and fail the untouched row.
PlotScene storedScene() {
    PlotScene s;
    s.id = tessarine_client::UuidValue::parse("dd000000-0000-4000-8000-0000000003a1");
    s.title = "Vault";
    s.status = "draft";
    s.sceneNumber = 4;
    s.sortOrder = 3;
    s.beatTag = std::string("Midpoint");
    s.summary = std::string("Old summary");
    s.goal = std::string("Old goal");
    s.targetWordCount = 1000;
    s.povCharacter = std::string("Nobody in the world list");
    return s;
}

// Fills the edits with the scene's own values, so that a row of the table changes just what its
// edit function touches. A missing summary or goal becomes empty text and a missing target an
// empty field; 1000 becomes "1000", without a separator, because parsing would refuse one.
SceneEdits editsOf(const PlotScene& s) {
    SceneEdits e;
    e.title = QString::fromStdString(s.title);
    e.summary = QString::fromStdString(s.summary.value_or(""));
    // Unlike the summary and goal, the POV stays optional: nullopt means no character, and a
    // stored name passes through even if no list knows it.
    e.povCharacter = s.povCharacter ? std::optional<QString>(QString::fromStdString(*s.povCharacter)) : std::nullopt;
    e.status = QString::fromStdString(s.status);
    e.goal = QString::fromStdString(s.goal.value_or(""));
    e.targetWordCount = s.targetWordCount ? QString::number(*s.targetWordCount) : QString();
    return e;
}

// Each row changes a fresh copy of the edits and expects either an error text or a saved scene.
// Rows with an error leave check empty, and calling an empty std::function throws, so the loop
// must branch on error before it calls check.
TEST(PlotTextsTest, SceneEditorSave) {
    struct Case {
        const char* name;
        std::function<void(SceneEdits&)> edit;
        std::optional<QString> error;
        std::function<void(const PlotScene&)> check;
    };
    const Case cases[] = {
        {"blank title",
         [](SceneEdits& e) { e.title = QStringLiteral("   "); },
         QStringLiteral("Scene title is required"),
         {}},
        {"thousands separator",
         [](SceneEdits& e) { e.targetWordCount = QStringLiteral("2,500"); },
         QStringLiteral("Target word count must be a valid number"),
         {}},
        {"letters",
         [](SceneEdits& e) { e.targetWordCount = QStringLiteral("25a"); },
         QStringLiteral("Target word count must be a valid number"),
         {}},
        {"target, trimmed title, POV, goal",
         [](SceneEdits& e) {
             // Trimming removes the outer spaces only. The quotes and the line break inside the
             // title are part of it and must come through the save unchanged.
             e.title = QStringLiteral("  Vault \"B\"\nnight  ");
             e.targetWordCount = QStringLiteral("2500");
             e.povCharacter = QStringLiteral("Ada");
             e.goal = QStringLiteral("  Get in  ");
         },
         std::nullopt,
         [](const PlotScene& s) {
             EXPECT_EQ(s.title, "Vault \"B\"\nnight");
             EXPECT_EQ(s.targetWordCount, 2500);
             EXPECT_EQ(s.povCharacter, std::optional<std::string>("Ada"));
             EXPECT_EQ(s.goal, std::optional<std::string>("Get in"));
         }},
        {"empty target and blank texts clear",
         [](SceneEdits& e) {
             // Three ways to clear a field: an emptied target, a summary of spaces and an emptied
             // goal. All are stored as nullopt, not as 0 or an empty string, although the stored
             // scene had a value in each.
             e.targetWordCount.clear();
             e.summary = QStringLiteral("  ");
             e.goal.clear();
         },
         std::nullopt,
         [](const PlotScene& s) {
             EXPECT_FALSE(s.targetWordCount);
             EXPECT_FALSE(s.summary);
             EXPECT_FALSE(s.goal);
         }},
        {"untouched keeps status, unknown POV and the rest", [](SceneEdits&) {}, std::nullopt,
         [](const PlotScene& s) {
             // The dialogs show "draft" as "outlined", yet saving without touching the status must
             // write back the stored word and not the shown one.
             EXPECT_EQ(s.status, "draft");
             // A POV name outside the world list survives too; replacing it with nothing would
             // erase the author's text on an unrelated save.
             EXPECT_EQ(s.povCharacter, std::optional<std::string>("Nobody in the world list"));
             EXPECT_EQ(s.sceneNumber, 4);
             EXPECT_EQ(s.sortOrder, 3);
             EXPECT_EQ(s.beatTag, std::optional<std::string>("Midpoint"));
             EXPECT_EQ(s.id, storedScene().id);
         }},
    };
    const PlotScene scene = storedScene();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Built anew for each row, since the edit functions change it in place and one row's
        // changes would otherwise leak into the next.
        SceneEdits edits = editsOf(scene);
        k.edit(edits);
        // The result is a variant, either the error text or the complete new scene. The const
        // input scene serves all rows.
        const auto result = applySceneEdits(scene, edits);
        if (k.error) {
            ASSERT_TRUE(std::holds_alternative<QString>(result));
            EXPECT_EQ(std::get<QString>(result), *k.error);
        } else {
            // The streamed std::get<QString> is evaluated only when the assertion fails, and then
            // the variant holds the error text. Outside the failure message it would throw on a
            // successful save.
            ASSERT_TRUE(std::holds_alternative<PlotScene>(result)) << std::get<QString>(result).toStdString();
            k.check(std::get<PlotScene>(result));
        }
    }
}

// Two separate rules for one stored word: shownStatus picks the drop-down's entry and turns
// "draft" into "outlined", while statusColor matches without regard to case and gives "DRAFT" a
// colour of its own. A word it doesn't know, such as "idea", gets the fallback 0xFF9698B4.
TEST(PlotTextsTest, StatusesLabelsAndColours) {
    EXPECT_EQ(shownStatus(QStringLiteral("draft")), QStringLiteral("outlined"));
    EXPECT_EQ(shownStatus(QStringLiteral("revised")), QStringLiteral("revised"));
    EXPECT_EQ(statusLabel(QStringLiteral("planned")), QStringLiteral("Planned"));
    EXPECT_EQ(statusLabel(QString()), QStringLiteral("—"));
    struct Case {
        const char* status;
        QRgb color;
    };
    const Case cases[] = {{"Outline", 0xFF9CA0C0},  {"planned", 0xFF9CA0C0},   {"DRAFT", 0xFF3B82F6},
                          {"revising", 0xFFB88A3B}, {"completed", 0xFF5C8A64}, {"idea", 0xFF9698B4}};
    for (const Case& k : cases) EXPECT_EQ(statusColor(QString::fromLatin1(k.status)), k.color) << k.status;
}

// Names and titles count as blank when only whitespace is left, tabs included. newPlotResult then
// returns nothing, so the caller never gets a plot without a name.
TEST(PlotTextsTest, NamesTitlesAndRenames) {
    EXPECT_EQ(chapterTitleError(QStringLiteral("  ")), QStringLiteral("Please enter a title"));
    EXPECT_FALSE(chapterTitleError(QStringLiteral("x")));
    EXPECT_FALSE(newPlotResult(QStringLiteral(" \t"), {}, QStringLiteral("custom")));
    EXPECT_EQ(plotNameError(QString()), QStringLiteral("Please enter a name"));

    // The name is trimmed, and a description of spaces becomes no description rather than an empty
    // one.
    const auto made = newPlotResult(QStringLiteral("  Heist  "), QStringLiteral("   "), QStringLiteral("threeAct"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Heist"));
    EXPECT_FALSE(made->description);
    EXPECT_EQ(made->structureTemplate, QStringLiteral("threeAct"));
    // An unknown template id falls back to threeAct here, whereas structureTemplateFromId reports
    // it as nullopt.
    EXPECT_EQ(newPlotResult(QStringLiteral("A"), {}, QStringLiteral("bogus"))->structureTemplate,
              QStringLiteral("threeAct"));
    // The request carries the trimmed description and the template's id as text. The book and
    // colour stay unset because the dialog's result supplies neither.
    const auto request =
        toRequest(tessarine_client::UuidValue::random(),
                  *newPlotResult(QStringLiteral("A"), QStringLiteral(" d "), QStringLiteral("saveTheCat")));
    EXPECT_EQ(request.description, std::optional<std::string>("d"));
    EXPECT_EQ(request.structureTemplate, std::optional<std::string>("saveTheCat"));
    EXPECT_FALSE(request.bookId);
    EXPECT_FALSE(request.color);

    struct Case {
        const char* current;
        const char* typed;
        RenameDecision decision;
    };
    // The typed name is trimmed before it is compared, so added spaces are no change, but the
    // comparison respects case and "heist" is saved. Blank input is refused, which keeps it apart
    // from unchanged.
    const Case cases[] = {
        {"Heist", "  Heist  ", RenameDecision::unchanged}, {"Heist", "Heist", RenameDecision::unchanged},
        {"Heist", "heist", RenameDecision::save},          {"Heist", "  ", RenameDecision::refused},
        {"Heist", " Caper ", RenameDecision::save},
    };
    for (const Case& k : cases)
        EXPECT_EQ(renameDecision(QString::fromUtf8(k.current), QString::fromUtf8(k.typed)), k.decision) << k.typed;
}

TEST(PlotTextsTest, CommandAndCopyWording) {
    // With no chapters the warning about permanent deletion is left out altogether; with three it
    // names the count.
    EXPECT_EQ(deleteBookMessage(QStringLiteral("One"), 0), QStringLiteral("Delete \"One\"?"));
    EXPECT_EQ(deleteBookMessage(QStringLiteral("One"), 3),
              QStringLiteral("Delete \"One\"? This will permanently delete all 3 chapter(s) and their scenes."));
    EXPECT_EQ(
        deletePartMessage(QStringLiteral("P")),
        QStringLiteral("Delete \"P\"? Its chapters will be kept and moved back to ungrouped — no scenes are lost."));
    EXPECT_EQ(
        deleteChapterMessage(QStringLiteral("C")),
        QStringLiteral("Are you sure you want to delete \"C\"? All scenes within this chapter will also be deleted."));
    // This message has a real singular and plural, "1 chapter" and "3 chapters", while the delete
    // and copied messages use "chapter(s)" for any count.
    EXPECT_EQ(
        existingChaptersMessage(1, QStringLiteral("Draft 2")),
        QStringLiteral("\"Draft 2\" already contains 1 chapter. Remove them before copying, or add the plot chapters "
                       "alongside the existing ones?"));
    EXPECT_EQ(existingChaptersMessage(3, QStringLiteral("D")),
              QStringLiteral("\"D\" already contains 3 chapters. Remove them before copying, or add the plot chapters "
                             "alongside the existing ones?"));
    EXPECT_EQ(draftSubtitle(2, false), QStringLiteral("v2"));
    EXPECT_EQ(draftSubtitle(3, true), QStringLiteral("v3 · Active"));
    EXPECT_EQ(copiedMessage(0, QStringLiteral("D")), QStringLiteral("Copied 0 chapter(s) to \"D\"."));
    // The first flag decides which of the other two arguments counts. When it is true the text
    // must not be blank and the last flag is ignored; when it is false the last flag alone
    // decides, even with an empty text.
    EXPECT_FALSE(canConfirmCopy(true, QStringLiteral("  "), true));
    EXPECT_TRUE(canConfirmCopy(true, QStringLiteral(" x "), false));
    EXPECT_FALSE(canConfirmCopy(false, QStringLiteral("x"), false));
    EXPECT_TRUE(canConfirmCopy(false, QString(), true));
}

// The act labels are compared in order because chapters are dealt out to acts by position. The
// custom template has no labels, and an unknown id yields nullopt.
TEST(PlotTextsTest, StructureTemplates) {
    ASSERT_EQ(structureTemplates().size(), 4u);
    EXPECT_EQ(structureTemplateInfo(StructureTemplate::saveTheCat).actLabels,
              (QStringList{QStringLiteral("Act I"), QStringLiteral("Act IIA"), QStringLiteral("Act IIB"),
                           QStringLiteral("Act III")}));
    EXPECT_EQ(structureTemplateInfo(StructureTemplate::herosJourney).actLabels,
              (QStringList{QStringLiteral("Departure"), QStringLiteral("Initiation"), QStringLiteral("Return")}));
    EXPECT_TRUE(structureTemplateInfo(StructureTemplate::custom).actLabels.isEmpty());
    EXPECT_EQ(structureTemplateFromId("herosJourney"), StructureTemplate::herosJourney);
    EXPECT_EQ(structureTemplateFromId("threeAct"), StructureTemplate::threeAct);
    EXPECT_FALSE(structureTemplateFromId("fiveAct"));
    // The label is a C string, so EXPECT_STREQ compares the characters; EXPECT_EQ would compare
    // pointers.
    EXPECT_STREQ(structureTemplateInfo(StructureTemplate::herosJourney).label, "Hero's Journey");
}

}  // namespace plot_texts_test
