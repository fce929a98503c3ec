// Golden prompts compare bytes: dashes and the ellipsis are written as escapes here so that a
// hyphen typed in their place in the builders cannot pass.
#include "features/tools/ai_prompts.h"

#include "protocol/definitions/world_building_records.h"
#include "protocol/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tessarine_studio;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

namespace {

// Begins every block that is not empty. It ends in a newline, so the entry lines can be appended
// straight after it.
const QString kHeading = QStringLiteral("Story Bible (keep the writing consistent with these canon details):\n");

// Builds a node with only the fields a test cares about. Notes that are not given stay unset, and
// with an empty `extra` the extra fields stay unset as well, so a bare node covers the case of
// missing data and not that of empty data.
WorldNode node(WorldNodeType type, const std::string& name, std::optional<std::string> notes = std::nullopt,
               const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    WorldNode n;
    n.type = type;
    n.name = name;
    n.notes = std::move(notes);
    if (!extra.empty()) {
        // Built in place: the ordered map cannot be assigned.
        auto& fields = n.extraFields.emplace();
        for (const auto& [key, value] : extra) fields[key] = value;
    }
    return n;
}

// ---- story-bible block ------------------------------------------------------------------------

TEST(AiPromptsBible, EmptyOrFoldersOnlyGiveNothing) {
    // A null and an empty QString compare equal, so this asks for no text at all, in particular no
    // lone heading. Folders add nothing even when they have notes.
    EXPECT_EQ(AiPrompts::buildBibleBlock({}), QString());
    EXPECT_EQ(AiPrompts::buildBibleBlock(
                  {node(WorldNodeType::folder, "People", "notes"), node(WorldNodeType::folder, "Places")}),
              QString());
}

// The nodes are given out of order. Characters come first, then locations, each group sorted by
// name, so Aster precedes Vell. The rest is sorted by the name of the node and not by its type
// label: Barge, Elf, The Fall, although "Historical Event" would come before "Species" and
// "Transportation".
TEST(AiPromptsBible, CharactersThenLocationsThenTheRestByName) {
    const QString block = AiPrompts::buildBibleBlock({
        node(WorldNodeType::folder, "Places"),
        node(WorldNodeType::species, "Elf"),
        node(WorldNodeType::location, "Vell", "Port city"),
        node(WorldNodeType::historicalEvent, "The Fall"),
        node(WorldNodeType::character, "Mara"),
        node(WorldNodeType::location, "Aster"),
        node(WorldNodeType::transportation, "Barge"),
    });
    // A node without notes ends after its name; the colon appears only when there is text to
    // follow, as for Vell.
    EXPECT_EQ(block, kHeading + QStringLiteral("- Character \u2014 Mara\n"
                                               "- Location \u2014 Aster\n"
                                               "- Location \u2014 Vell: Port city\n"
                                               "- Transportation \u2014 Barge\n"
                                               "- Species \u2014 Elf\n"
                                               "- Historical Event \u2014 The Fall\n"));
}

// Fifteen characters, three locations and two species compete for twelve lines, and the characters
// take them all. The names are given roughly from Z to A, so a limit applied before sorting would
// keep Zed and Yara and fail here.
TEST(AiPromptsBible, KeepsTheTwelveFirstCharacters) {
    std::vector<WorldNode> nodes;
    for (const char* name :
         {"Zed", "Yara", "Xan", "Wren", "adam", "Vic", "Uma", "Tom", "Sam", "Rae", "Quin", "Pip", "Otto", "Nia", "Bea"})
        nodes.push_back(node(WorldNodeType::character, name));
    for (const char* name : {"Aster", "Bight", "Cove"}) nodes.push_back(node(WorldNodeType::location, name));
    for (const char* name : {"Elf", "Orc"}) nodes.push_back(node(WorldNodeType::species, name));
    // Character codes: every upper-case name before "adam".
    QString expected = kHeading;
    // Yara, Zed and adam are the three characters left out. If the sort ignored case, adam would
    // come first and push out Xan.
    for (const char* name : {"Bea", "Nia", "Otto", "Pip", "Quin", "Rae", "Sam", "Tom", "Uma", "Vic", "Wren", "Xan"})
        expected += QStringLiteral("- Character \u2014 ") + QLatin1String(name) + QLatin1Char('\n');
    EXPECT_EQ(AiPrompts::buildBibleBlock(nodes), expected);
}

// Tabs, newlines and repeated spaces become single spaces, and the ends are trimmed, in notes as
// well as in field values. Eyes holds only blanks, so the field is dropped together with its key
// and leaves no stray comma between Age and Home.
TEST(AiPromptsBible, NodeNotesAndExtraFieldsAreShortened) {
    const QString block =
        AiPrompts::buildBibleBlock({node(WorldNodeType::character, "Mara", "  A\tthief\nwith   a past  ",
                                         {{"Age", " 31 "}, {"Eyes", "  "}, {"Home", "Vell\n docks"}})});
    EXPECT_EQ(block,
              kHeading + QStringLiteral("- Character \u2014 Mara: A thief with a past [Age: 31, Home: Vell docks]\n"));

    // Blank notes and all-blank extra fields add nothing.
    EXPECT_EQ(AiPrompts::buildBibleBlock({node(WorldNodeType::magic, "Rune", " \n ", {{"Cost", " "}, {"Source", ""}})}),
              kHeading + QStringLiteral("- Magic \u2014 Rune\n"));
}

// The limit counts UTF-16 units after white space has been collapsed. The ellipsis comes on top of
// it, so a shortened text can be 401 units long.
TEST(AiPromptsBible, NodeNotesCutAtFourHundredUnits) {
    const QString a399(399, QLatin1Char('a'));
    const QString a400(400, QLatin1Char('a'));
    const QString ellipsis(QChar(0x2026));
    // In the fourth row the run of tabs and newlines first becomes one space, which then falls on
    // unit 400 and is dropped from the cut. In the last row "a\n" becomes "a ", two units, which
    // leaves room for 398 more letters.
    struct Case {
        QString notes;
        QString shown;
    } cases[] = {
        {a400, a400},                                     // exactly 400 stays whole
        {a400 + QLatin1Char('b'), a400 + ellipsis},       // 401 is cut
        {a399 + QStringLiteral(" bb"), a399 + ellipsis},  // trailing white space of the cut dropped
        {a399 + QStringLiteral("\t\n\t\nbb"), a399 + ellipsis},
        // A character outside the BMP on units 400 and 401: the cut falls one unit earlier.
        {a399 + QStringLiteral("\U0001F600x"), a399 + ellipsis},
        {QStringLiteral("a\n") + a400, QStringLiteral("a ") + QString(398, QLatin1Char('a')) + ellipsis},
    };
    for (const Case& c : cases) {
        // The notes are stored as UTF-8, so the builder has to convert them back before it counts.
        // The emoji takes four bytes there but two units in a QString, and a limit in bytes would
        // give other cuts.
        const QString block = AiPrompts::buildBibleBlock({node(WorldNodeType::character, "M", c.notes.toStdString())});
        EXPECT_EQ(block, kHeading + QStringLiteral("- Character \u2014 M: ") + c.shown + QLatin1Char('\n'));
    }
}

// The 400 units apply to the joined text of the fields, keys included, and not to each value. The
// square brackets are outside the count: the closing one follows the ellipsis and is not cut off.
TEST(AiPromptsBible, JoinedExtraFieldsShortenedAsOne) {
    const std::string longValue(420, 'v');
    const QString block =
        AiPrompts::buildBibleBlock({node(WorldNodeType::weapon, "Edge", std::nullopt, {{"Lore", longValue}})});
    // "Lore: " and 394 units of the value make 400.
    EXPECT_EQ(block, kHeading + QStringLiteral("- Weapon \u2014 Edge [Lore: ") + QString(394, QLatin1Char('v')) +
                         QChar(0x2026) + QStringLiteral("]\n"));
}

// ---- writing assist ---------------------------------------------------------------------------

const QString kGenerateHead =
    QStringLiteral("You are a skilled fiction-writing collaborator. Write in the author's voice.\n\n");
// The head ends with a blank line and the tail starts with one, so the expected prompts below only
// need to spell out what lies between them.
const QString kGenerateTail =
    QStringLiteral("\n\nOutput only the requested prose with no preamble, labels, or commentary.");

// The order is bible, scene, tone, instruction. The request is trimmed to "the door", but the
// scene is inserted as it is: its leading spaces stay, and its own final newline plus the two
// added after it give three in a row.
TEST(AiPromptsGenerate, EveryPartInOrder) {
    const QString bible = kHeading + QStringLiteral("- Character \u2014 Mara\n");
    EXPECT_EQ(AiPrompts::buildGeneratePrompt(QStringLiteral("expand"), QStringLiteral("  the door  "),
                                             QStringLiteral("  She waited.\n"), bible, QStringLiteral("Tense")),
              kGenerateHead + bible + QStringLiteral("\n") + QStringLiteral("Scene so far:\n  She waited.\n\n\n") +
                  QStringLiteral("Match this tone: Tense.\n") +
                  QStringLiteral("Expand and enrich the selected passage below with more sensory detail, "
                                 "interiority, and texture, while preserving its meaning and voice. Return only the "
                                 "rewritten, expanded passage.\n\nSelected passage:\nthe door") +
                  kGenerateTail);
}

// Modes are matched with regard to case, so "Continue" gets the short fallback sentence and not
// the long instruction of "continue", as does an empty mode. "continue" leaves the request out,
// while "expand" keeps its "Selected passage" label even when the request is empty.
TEST(AiPromptsGenerate, EveryMode) {
    const QString continueText = QStringLiteral(
        "Continue the scene naturally from where it leaves off. Write 2\u20134 sentences of new prose that flow "
        "seamlessly from the existing text. Do not repeat the existing text.");
    struct Case {
        QString mode;
        QString request;
        QString instruction;
    } cases[] = {
        {QStringLiteral("continue"), QStringLiteral("ignored request"), continueText},
        {QStringLiteral("describe"), QStringLiteral(" a lighthouse\n"),
         QStringLiteral("Write a vivid, specific description for the following subject, grounded in the scene and "
                        "story canon. Return only the description (2\u20134 sentences).\n\nSubject:\na lighthouse")},
        {QStringLiteral("brainstorm"), QStringLiteral("plot twists"),
         QStringLiteral("Brainstorm a short, varied list of ideas for the following request. Return 5\u20138 concise "
                        "bullet points, one idea per line starting with \"- \".\n\nRequest:\nplot twists")},
        {QStringLiteral("expand"), QString(),
         QStringLiteral("Expand and enrich the selected passage below with more sensory detail, interiority, and "
                        "texture, while preserving its meaning and voice. Return only the rewritten, expanded "
                        "passage.\n\nSelected passage:\n")},
        {QStringLiteral("Continue"), QStringLiteral("x"), QStringLiteral("Continue the scene naturally.")},
        {QString(), QString(), QStringLiteral("Continue the scene naturally.")},
    };
    // The scene consists of white space only and must count as missing, so no "Scene so far" label
    // appears. Bible and tone are empty too, which leaves the instruction alone between head and
    // tail.
    for (const Case& c : cases)
        EXPECT_EQ(AiPrompts::buildGeneratePrompt(c.mode, c.request, QStringLiteral(" \n "), QString(), QString()),
                  kGenerateHead + c.instruction + kGenerateTail)
            << c.mode.toStdString();
}

// Only the exact text "Neutral" means no tone; the lower-case form is written out like any other.
// Blank tones are left out, but a tone with text is not trimmed, so " Dark " gives two spaces
// after the colon and one before the full stop.
TEST(AiPromptsGenerate, ToneLine) {
    struct Case {
        QString tone;
        QString line;
    } cases[] = {
        {QStringLiteral("Neutral"), QString()},
        {QStringLiteral("neutral"), QStringLiteral("Match this tone: neutral.\n")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
        {QStringLiteral(" Dark "), QStringLiteral("Match this tone:  Dark .\n")},
    };
    // The unknown mode "other" selects the short fallback sentence, so the rows differ in the tone
    // line alone.
    for (const Case& c : cases)
        EXPECT_EQ(AiPrompts::buildGeneratePrompt(QStringLiteral("other"), QString(), QString(), QString(), c.tone),
                  kGenerateHead + c.line + QStringLiteral("Continue the scene naturally.") + kGenerateTail)
            << c.tone.toStdString();
}

// The head already ends in a blank line, so a missing bible must not add another one in front of
// the scene.
TEST(AiPromptsGenerate, WithoutBibleTheSceneOpensTheSecondParagraph) {
    EXPECT_EQ(AiPrompts::buildGeneratePrompt(QStringLiteral("x"), QString(), QStringLiteral("Rain."), QString(),
                                             QStringLiteral("Neutral")),
              kGenerateHead + QStringLiteral("Scene so far:\nRain.\n\nContinue the scene naturally.") + kGenerateTail);
}

// ---- chat ---------------------------------------------------------------------------------------

const QString kChatTail = QStringLiteral(
    " with a single message. Output only the reply text \u2014 no name prefix, no quotation marks around the whole "
    "reply.");

// Only the role "assistant" is labelled with the name of the replying side. Every other role in
// these messages, "system" included, is shown as "Author". The messages are trimmed, and the last
// one has no newline of its own: the blank line before "Reply as" belongs to the closing sentence.
TEST(AiPromptsChat, AssistantWithoutCharacter) {
    const std::vector<ChatMessage> messages{{QStringLiteral("user"), QStringLiteral(" Hi there ")},
                                            {QStringLiteral("assistant"), QStringLiteral("Hello!\n")},
                                            {QStringLiteral("system"), QStringLiteral("Be brief")}};
    const QString expected =
        QStringLiteral(
            "You are a sharp, encouraging writing collaborator helping the author develop their story. "
            "Be concrete and reference the story bible when relevant.\n"
            "\nConversation so far:\n"
            "Author: Hi there\nAssistant: Hello!\nAuthor: Be brief"
            "\n\nReply as Assistant") +
        kChatTail;
    EXPECT_EQ(AiPrompts::buildChatPrompt(messages, QString()), expected);
    // An empty name is no character: its profile is not used either.
    EXPECT_EQ(AiPrompts::buildChatPrompt(messages, QString(), QString(), QStringLiteral("Name: X")), expected);
}

// The character's name takes the place of "Assistant" both in front of its earlier messages and in
// the closing sentence. The bible ends in a newline and one more is added, so a single blank line
// separates it from the conversation.
TEST(AiPromptsChat, CharacterWithProfileAndBible) {
    const QString bible = kHeading + QStringLiteral("- Character \u2014 Mara\n");
    const std::vector<ChatMessage> messages{{QStringLiteral("user"), QStringLiteral("Hi")},
                                            {QStringLiteral("assistant"), QStringLiteral("Who asks?")}};
    EXPECT_EQ(
        AiPrompts::buildChatPrompt(messages, bible, QStringLiteral("Mara"), QStringLiteral("Name: Mara\nA thief")),
        QStringLiteral("You are roleplaying as Mara, a character in the author's story. Stay fully in character "
                       "\u2014 speak in first person, reflect their voice, knowledge, and personality, and never "
                       "break character or mention being an AI.\n\nCharacter profile:\nName: Mara\nA thief\n\n") +
            bible + QStringLiteral("\nConversation so far:\nAuthor: Hi\nMara: Who asks?\n\nReply as Mara") + kChatTail);
}

// An empty profile leaves out the "Character profile" label as well. Without messages the
// conversation label stays, and its own newline followed by the two of the closing sentence gives
// three in a row.
TEST(AiPromptsChat, CharacterWithoutProfileAndNoMessages) {
    EXPECT_EQ(AiPrompts::buildChatPrompt({}, QString(), QStringLiteral("Ivo"), QString()),
              QStringLiteral("You are roleplaying as Ivo, a character in the author's story. Stay fully in character "
                             "\u2014 speak in first person, reflect their voice, knowledge, and personality, and never "
                             "break character or mention being an AI.\n\nConversation so far:\n\n\nReply as Ivo") +
                  kChatTail);
}

// ---- names --------------------------------------------------------------------------------------

TEST(AiPromptsNames, WholePrompt) {
    // Covers the optional parts that the table below leaves out or checks in part: the setting
    // phrase and the fixed text in the middle. The requested count must appear twice, in the
    // opening sentence and in the last line.
    EXPECT_EQ(AiPrompts::buildNamePrompt(QStringLiteral("Character"), QStringLiteral("fantasy"),
                                         QStringLiteral("misty harbor"), QStringLiteral("Female"), 5),
              QStringLiteral(
                  "Generate exactly 5 unique and evocative character names (female names) for a fantasy story in a "
                  "misty harbor setting.\n\nReturn ONLY a JSON array of strings. Each entry should be a name "
                  "followed by a short parenthetical note (2-6 words) that hints at its character or feel. No "
                  "numbering, no extra text, just the JSON array.\n\nExample format:\n[\"Tarvel Norrow (brooding "
                  "elven wanderer)\", \"Lissa Vantrey (warm but secretive herbalist)\"]\n\nGenerate 5 names now:"));
}

// Gender counts for the type "Character" only: "Female" leaves the wording for a place unchanged.
// It is put in lower case, so "Neutral" gives "(neutral names)", while "Any" and an empty gender
// add nothing. A type outside the known ones, such as "Creature", falls back to plain "names".
TEST(AiPromptsNames, KindByTypeAndGender) {
    struct Case {
        QString type;
        QString gender;
        QString kind;
    } cases[] = {
        {QStringLiteral("Character"), QStringLiteral("Male"), QStringLiteral("character names (male names)")},
        {QStringLiteral("Character"), QStringLiteral("Female"), QStringLiteral("character names (female names)")},
        {QStringLiteral("Character"), QStringLiteral("Neutral"), QStringLiteral("character names (neutral names)")},
        {QStringLiteral("Character"), QStringLiteral("Any"), QStringLiteral("character names")},
        {QStringLiteral("Character"), QString(), QStringLiteral("character names")},
        {QStringLiteral("Place"), QStringLiteral("Female"),
         QStringLiteral("place/location names (cities, towns, regions, landmarks)")},
        {QStringLiteral("Organization"), QStringLiteral("Male"),
         QStringLiteral("organization or faction names (guilds, orders, companies, groups)")},
        {QStringLiteral("Title"), QStringLiteral("Any"), QStringLiteral("book titles or story titles")},
        {QStringLiteral("Creature"), QStringLiteral("Female"), QStringLiteral("names")},
    };
    for (const Case& c : cases) {
        // The setting is empty, so the sentence must end directly after "story" without an "in a
        // ... setting" phrase.
        const QString prompt = AiPrompts::buildNamePrompt(c.type, QStringLiteral("noir"), QString(), c.gender, 20);
        // The prefix reaches as far as "Return ONLY" so that extra words after the kind or after
        // the genre would be noticed. The middle of the prompt is left to the test above.
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Generate exactly 20 unique and evocative ") + c.kind +
                                      QStringLiteral(" for a noir story.\n\nReturn ONLY")))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.endsWith(QStringLiteral("]\n\nGenerate 20 names now:")));
    }
}

// ---- editor -------------------------------------------------------------------------------------

const QString kEditorShape = QStringLiteral(
    "\n\nReturn ONLY this JSON shape \u2014 no markdown, no explanation, just the JSON:\n"
    "{\n"
    "  \"summary\": \"2\u20133 sentence overall assessment of the writing\",\n"
    "  \"suggestions\": [\n"
    "    {\n"
    "      \"type\": \"clarity|pacing|dialogue|style|grammar|show_vs_tell\",\n"
    "      \"original\": \"exact verbatim text from the excerpt\",\n"
    "      \"suggested\": \"improved version of that text\",\n"
    "      \"explanation\": \"one-sentence reason for the change\",\n"
    "      \"severity\": \"minor|moderate|significant\"\n"
    "    }\n"
    "  ]\n"
    "}\n"
    "\n"
    "Rules:\n"
    "- \"original\" must be an exact quote from the text (used for find-and-replace)\n"
    "- Provide 5\u201312 of the most impactful suggestions\n"
    "- Do not invent text that is not in the excerpt\n"
    "- Keep \"suggested\" close in length to \"original\" unless a structural change is warranted\n"
    "\n"
    "Excerpt:\n");
// Text in front of the genre and focus lines. The shape above starts with its own blank line and
// ends right after the "Excerpt:" label, so the excerpt is simply the last thing appended.
const QString kEditorHead = QStringLiteral(
    "You are an expert fiction editor. Analyze the excerpt below and return structured feedback as valid JSON.\n\n");

// The genre gets a line of its own before the focus areas, which are joined with a comma and a
// space in the order given.
TEST(AiPromptsEditor, FocusAreasAndGenre) {
    EXPECT_EQ(AiPrompts::buildEditorPrompt(QStringLiteral("It was late."),
                                           {QStringLiteral("pacing"), QStringLiteral("dialogue")},
                                           QStringLiteral("Noir thriller")),
              kEditorHead + QStringLiteral("Genre/style context: Noir thriller\nFocus areas: pacing, dialogue") +
                  kEditorShape + QStringLiteral("It was late."));
}

// An empty genre removes its whole line, label included. An empty list of areas keeps its label
// and asks for all aspects, so the model never sees an empty "Focus areas:".
TEST(AiPromptsEditor, NoFocusAreasAndNoGenre) {
    EXPECT_EQ(AiPrompts::buildEditorPrompt(QStringLiteral("Text"), {}, QString()),
              kEditorHead + QStringLiteral("Focus areas: all aspects of the writing") + kEditorShape +
                  QStringLiteral("Text"));
}

// ---- model replies -----------------------------------------------------------------------------

TEST(AiPromptsReplies, ParseNames) {
    // The reader takes the text from the first "[" to the last "]" and decodes it as JSON, which
    // drops code fences and polite words around it. Without such a pair the whole trimmed reply
    // becomes one name: "Ann, Bo, Cy" is not split at its commas, and an empty reply gives a list
    // with one empty name, unlike "[]", which gives no names.
    struct Case {
        QString reply;
        QStringList names;
    } cases[] = {
        {QStringLiteral("```json\n[\"Ann Vey (quiet smith)\", \"Bo (loud)\"]\n```"),
         {QStringLiteral("Ann Vey (quiet smith)"), QStringLiteral("Bo (loud)")}},
        {QStringLiteral("Here you go:\n[\"Ann\",\"Bo\"]\nEnjoy!"), {QStringLiteral("Ann"), QStringLiteral("Bo")}},
        {QStringLiteral("  Ann, Bo, Cy  \n"), {QStringLiteral("Ann, Bo, Cy")}},
        {QStringLiteral("[ \"Zo\u00eb \U0001F600\", \"\\u00c9mile\" ]"),
         {QStringLiteral("Zo\u00eb \U0001F600"), QStringLiteral("\u00c9mile")}},
        {QStringLiteral("[]"), {}},
        {QString(), {QString()}},
        {QStringLiteral("Only an opening [ bracket"), {QStringLiteral("Only an opening [ bracket")}},
    };
    for (const Case& c : cases) EXPECT_EQ(AiPrompts::parseNames(c.reply), c.names) << c.reply.toStdString();
}

// Three kinds of failure are kept apart: text between the brackets that is not JSON, JSON whose
// entries are not all strings, and brackets in the wrong order.
TEST(AiPromptsReplies, ParseNamesFailures) {
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("[Ann, Bo]")), tessarine_client::FormatError);
    // The last "]" belongs to the closing words.
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("Two: [\"Ann\", \"Bo\"] Hope they help [really].")),
                 tessarine_client::FormatError);
    // An entry of another type fails the whole reply. The 3 is not turned into text, and the valid
    // "Ann" before it is not returned on its own.
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("[\"Ann\", 3]")), tessarine_client::TypeError);
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("[\"Ann\", null]")), tessarine_client::TypeError);
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("[[\"Ann\"]]")), tessarine_client::TypeError);
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("[{\"name\": \"Ann\"}]")), tessarine_client::TypeError);
    // Reversed brackets are a documented failure, not an out-of-range read.
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("] names [")), tessarine_client::RangeError);
    // The smallest reversed case: the first "[" is at index 1 and the last "]" at index 0, so the
    // end lies before the start.
    EXPECT_THROW(AiPrompts::parseNames(QStringLiteral("][")), tessarine_client::RangeError);
    // Nested beyond what the reader accepts.
    EXPECT_THROW(AiPrompts::parseNames(QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'))),
                 tessarine_client::FormatError);
}

// Puts replies of about ten million characters through both readers: 10000 names of 1000 letters,
// each with two quotes and a separating comma, come to roughly 10.03 million. The words around the
// array make sure that the search for brackets is part of the work.
TEST(AiPromptsReplies, TenMegabyteReplies) {
    // Ten thousand names of about a thousand characters each.
    QString reply = QStringLiteral("Here they are: [");
    const QString name = QString(1000, QLatin1Char('n'));
    for (int i = 0; i < 10000; ++i)
        reply += (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + name + QLatin1Char('"');
    reply += QStringLiteral("] done");
    const QStringList names = AiPrompts::parseNames(reply);
    // Fatal, because `last()` on the next line must not be called on an empty list.
    ASSERT_EQ(names.size(), 10000);
    EXPECT_EQ(names.last(), name);

    const QString prose(10'000'000, QLatin1Char('x'));
    // Without any bracket the two readers part ways: the names reader returns all the prose as one
    // name, while the object reader has no such fallback and throws.
    EXPECT_EQ(AiPrompts::parseNames(prose), QStringList{prose});
    EXPECT_THROW(AiPrompts::extractJsonObject(prose), UnexpectedResponseFormat);
    QString wrapped;
    // Room for the prose and its two brackets, so that the large text is not copied again while it
    // is being put together.
    wrapped.reserve(prose.size() + 2);
    wrapped += QLatin1Char('[');
    wrapped += prose;
    wrapped += QLatin1Char(']');
    EXPECT_THROW(AiPrompts::parseNames(wrapped), tessarine_client::FormatError);
    // Only the first and the last character change, from square brackets to braces. The same
    // content that was refused as an array is now returned untouched, because the object reader
    // cuts the text out and does not decode it.
    wrapped.front() = QLatin1Char('{');
    wrapped.back() = QLatin1Char('}');
    EXPECT_EQ(AiPrompts::extractJsonObject(wrapped), wrapped);
}

TEST(AiPromptsReplies, ExtractJsonObject) {
    // The result runs from the first "{" to the last "}", with no counting of nested braces. In
    // the fourth row the second "{" comes after the last "}", so the cut ends at the first object;
    // in the fifth the cut starts at the outer brace and keeps both.
    struct Case {
        QString reply;
        QString object;
    } cases[] = {
        {QStringLiteral("```json\n{\"summary\": \"Good\", \"suggestions\": []}\n```"),
         QStringLiteral("{\"summary\": \"Good\", \"suggestions\": []}")},
        {QStringLiteral("Sure! Here is my analysis:\n{\"a\": {\"b\": 1}}\nLet me know if you need more."),
         QStringLiteral("{\"a\": {\"b\": 1}}")},
        {QStringLiteral("  {}  "), QStringLiteral("{}")},
        // Not balanced, not JSON: the caller's decoder refuses it.
        {QStringLiteral("{ \"a\": 1 } and { \"b\""), QStringLiteral("{ \"a\": 1 }")},
        {QStringLiteral("{{ x }"), QStringLiteral("{{ x }")},
    };
    for (const Case& c : cases) EXPECT_EQ(AiPrompts::extractJsonObject(c.reply), c.object) << c.reply.toStdString();
}

TEST(AiPromptsReplies, ExtractJsonObjectFailures) {
    // Each of these lacks at least one of the two braces. The last one is valid JSON, but an array
    // has no braces to cut at and is refused like prose.
    for (const QString& reply : {QString(), QStringLiteral("I cannot help with that."), QStringLiteral("{ unclosed"),
                                 QStringLiteral("closed only }"), QStringLiteral("[\"an\", \"array\"]")}) {
        // Written out by hand and not with EXPECT_THROW because the text of the exception is
        // checked too.
        try {
            AiPrompts::extractJsonObject(reply);
            // Reached only when nothing was thrown. It does not end the test, so the remaining
            // replies are still tried.
            ADD_FAILURE() << "no failure for " << reply.toStdString();
        } catch (const UnexpectedResponseFormat& e) {
            EXPECT_STREQ(e.what(), "Unexpected response format");
        }
    }
    // Both braces are present but the closing one comes first. That is a different error from a
    // missing brace, so a caller that catches only `UnexpectedResponseFormat` does not necessarily
    // catch this one.
    EXPECT_THROW(AiPrompts::extractJsonObject(QStringLiteral("} reversed {")), tessarine_client::RangeError);
    EXPECT_THROW(AiPrompts::extractJsonObject(QStringLiteral("}{")), tessarine_client::RangeError);
}

}  // namespace
