/*
 * Tests the FDX codec by decoding hand-written paragraphs, by comparing encoded XML with exact
 * text and by sending scripts through both. Decoding gives a review: the script, the title page
 * and a list of paragraphs whose type was not recognised. Encoding gives the XML and the warnings
 * about what it could not express. Block ids tie the two sides together, since they are written as
 * TessarineId, read back as ids and used as keys in the unresolved list. The Fountain codec
 * supplies a script with styles and dual dialogue for the repeated round trip.
 */
#include "screenplay/fdx_codec.h"
#include "screenplay/fountain_codec.h"

#include "script_test_support.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

// The paragraphs are inserted without escaping, so a caller can place any markup between the
// Content tags, including none.
QString fdxText(const QString& paragraphs) {
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FinalDraft DocumentType=\"Script\"><Content>"_s + paragraphs +
           u"</Content></FinalDraft>"_s;
}

// A refusal fails the test with the codec's message and yields an empty review. Callers that index
// into the blocks therefore check the count first.
FdxImportReview fdxRead(const QString& xml) {
    QString error;
    auto review = FdxCodec::decodeWithReview(xml, &error);
    EXPECT_TRUE(review.has_value()) << error.toStdString();
    return review.value_or(FdxImportReview{});
}

// Ids are part of the string, so a renumbered block fails a test even when its type and text are
// right.
QString fdxShape(const ScriptDocument& doc) {
    QStringList parts;
    for (const auto& b : doc.blocks()) parts << b.id() + u' ' + scriptElementTypeName(b.type()) + u':' + b.text();
    return parts.join(u'|');
}

}  // namespace

// Type names must match exactly, so "scene heading" in lower case is as unknown as "Cast List". An
// unknown type is read as action and reported, whereas a paragraph without a Type is plain action
// and nothing is reported.
TEST(FdxDecode, ParagraphTypes) {
    struct Case {
        QString type;  // empty: no Type attribute
        T read;
        bool unresolved;
    } cases[] = {
        {u"Scene Heading"_s, T::sceneHeading, false},
        {u"Action"_s, T::action, false},
        {u"Character"_s, T::character, false},
        {u"Dialogue"_s, T::dialogue, false},
        {u"Parenthetical"_s, T::parenthetical, false},
        {u"Transition"_s, T::transition, false},
        {u"Shot"_s, T::shot, false},
        {u"Centered"_s, T::centeredText, false},
        {u"Act"_s, T::act, false},
        {u"Stage Direction"_s, T::stageDirection, false},
        {u"Song"_s, T::songLyric, false},
        {u""_s, T::action, false},
        {u"General"_s, T::action, true},
        {u"Title"_s, T::action, true},
        {u"scene heading"_s, T::action, true},
        {u"Cast List"_s, T::action, true},
    };
    for (const auto& c : cases) {
        // The attribute is left out entirely for the empty case, because Type="" would be a
        // different input.
        const QString attr = c.type.isEmpty() ? QString() : u" Type=\""_s + c.type + u'"';
        const auto review = fdxRead(fdxText(u"<Paragraph"_s + attr + u"><Text>Words</Text></Paragraph>"_s));
        ASSERT_EQ(review.document.blocks().size(), 1) << c.type.toStdString();
        const ScriptBlock& b = review.document.blocks()[0];
        EXPECT_EQ(b.type(), c.read) << c.type.toStdString();
        EXPECT_EQ(b.text(), u"Words"_s);
        if (c.unresolved) {
            ASSERT_EQ(review.unresolved.size(), 1);
            // The entry holds the type as the file spelled it, the text and the block id. The id
            // is "1" because the paragraph has no Number and is the first to get a generated one.
            EXPECT_EQ(review.unresolved[0], (FdxUnresolvedParagraph{c.type, u"Words"_s, u"1"_s}));
            // The unknown type name is kept on the block, so it is not lost when the paragraph
            // becomes action.
            EXPECT_EQ(b.metadata(), nlohmann::ordered_json({{"fdxStyle", c.type.toStdString()}}));
        } else {
            EXPECT_TRUE(review.unresolved.isEmpty()) << c.type.toStdString();
            // Recognised types leave no trace in the metadata, so a plain script stays free of FDX
            // keys.
            EXPECT_TRUE(b.metadata().empty());
        }
    }
}

TEST(FdxDecode, StageParagraphsMakeAStagePlay) {
    // The stage paragraph comes second here, so the profile must be decided from the whole script
    // and not from its first paragraph.
    const auto stage =
        fdxRead(fdxText(u"<Paragraph Type=\"Scene Heading\"><Text>INT. A</Text></Paragraph>"
                        u"<Paragraph Type=\"Stage Direction\"><Text>Enter.</Text></Paragraph>"_s));
    EXPECT_EQ(stage.document.profile(), ScriptFormatProfile::stage);
    EXPECT_EQ(stage.document.blocks()[0].type(), T::sceneHeading);
    // One Song or Act is enough to make a stage play, even without text. A Shot is not.
    EXPECT_EQ(fdxRead(fdxText(u"<Paragraph Type=\"Song\"/>"_s)).document.profile(), ScriptFormatProfile::stage);
    EXPECT_EQ(fdxRead(fdxText(u"<Paragraph Type=\"Act\"/>"_s)).document.profile(), ScriptFormatProfile::stage);
    EXPECT_EQ(fdxRead(fdxText(u"<Paragraph Type=\"Shot\"/>"_s)).document.profile(), ScriptFormatProfile::screen);
    EXPECT_EQ(fdxRead(fdxText(u""_s)).document, ScriptDocument());
}

// The import dialog keys the author's choices by block id, so no two blocks may share one.
TEST(FdxDecode, BlockIdsAreUnique) {
    // Numbers given in the file are set aside before new ids are made, even when they come later.
    // With none, 1, none, 3 the first paragraph therefore gets 2 and the third gets 4. For 7, 7,
    // 7-2 the second paragraph cannot become 7-2, which the third one owns, so it becomes 7-3.
    struct Case {
        const char* name;
        QStringList numbers;  // "-" for a paragraph without Number
        QStringList ids;
    } cases[] = {
        {"generated", {u"-"_s, u"-"_s}, {u"1"_s, u"2"_s}},
        {"generated skip given ids", {u"-"_s, u"1"_s, u"-"_s, u"3"_s}, {u"2"_s, u"1"_s, u"4"_s, u"3"_s}},
        {"repeated numbers", {u"7"_s, u"7"_s, u"7"_s}, {u"7"_s, u"7-2"_s, u"7-3"_s}},
        {"suffix skips a given id", {u"7"_s, u"7"_s, u"7-2"_s}, {u"7"_s, u"7-3"_s, u"7-2"_s}},
        {"empty number is none", {u""_s, u"-"_s}, {u"1"_s, u"2"_s}},
    };
    for (const auto& c : cases) {
        QString body;
        for (const QString& n : c.numbers) {
            // The dash leaves the attribute out, while an empty entry writes Number="". Both must
            // lead to a generated id.
            body += n == u"-" ? u"<Paragraph>"_s : u"<Paragraph Number=\""_s + n + u"\">"_s;
            body += u"<Text>x</Text></Paragraph>"_s;
        }
        QStringList ids;
        const auto review = fdxRead(fdxText(body));
        for (const auto& b : review.document.blocks()) ids << b.id();
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    const auto review =
        fdxRead(fdxText(u"<Paragraph Number=\"4\" Type=\"General\"/><Paragraph Number=\"4\" Type=\"General\"/>"_s));
    ASSERT_EQ(review.unresolved.size(), 2);
    // The unresolved entry carries the id after it was made unique, 4-2, and not the Number 4 from
    // the file. With the raw number, a choice made for the second paragraph would land on the
    // first.
    EXPECT_EQ(review.unresolved[1].blockId, u"4-2"_s);
}

TEST(FdxDecode, Texts) {
    // The pieces of a paragraph join without separators and the Tab adds nothing, so the first one
    // reads "Rain.". A paragraph without text still makes a block. A character reference to a line
    // feed becomes a line break, and a Text inside another element such as DynamicLabel is found
    // too.
    EXPECT_EQ(
        fdxShape(
            fdxRead(
                fdxText(u"<Paragraph Number=\"a\"><Text>Rai</Text><Text Style=\"Bold\">n</Text>"
                        u"<Tab/><Text>.</Text></Paragraph>"
                        u"<Paragraph Number=\"b\"/>"
                        u"<Paragraph Number=\"c\"><Text>Line one&#10;line two &amp; &lt;three&gt;</Text></Paragraph>"
                        u"<Paragraph Number=\"d\"><DynamicLabel><Text>deep</Text></DynamicLabel></Paragraph>"_s))
                .document),
        u"a action:Rain.|b action:|c action:Line one\nline two & <three>|d action:deep"_s);
}

// Dual dialogue nests paragraphs in another; each speech is read once, as its own block.
TEST(FdxDecode, NestedParagraphsAreNotRepeatedInTheOuterText) {
    const auto review =
        fdxRead(fdxText(u"<Paragraph Type=\"Action\" Number=\"o\"><Text>Both speak.</Text><DualDialogue>"
                        u"<Paragraph Type=\"Character\" Number=\"c1\"><Text>MARA</Text></Paragraph>"
                        u"<Paragraph Type=\"Dialogue\" Number=\"d1\"><Text>Now.</Text></Paragraph>"
                        u"<Paragraph Type=\"Character\" Number=\"c2\"><Text>JO</Text></Paragraph>"
                        u"</DualDialogue><Text> Still.</Text></Paragraph>"_s));
    // The outer text is put together from both sides of the nested group, "Both speak." and "
    // Still.", and its block comes before the nested ones.
    EXPECT_EQ(fdxShape(review.document),
              u"o action:Both speak. Still.|c1 character:MARA|d1 dialogue:Now.|c2 character:JO"_s);
    // The mark goes on the second character of the pair, the same key the Fountain codec uses. The
    // first character must not have it.
    EXPECT_EQ(review.document.blocks()[3].metadata().value(FountainCodec::kDualDialogueKey, false), true);
    EXPECT_FALSE(review.document.blocks()[1].metadata().contains(FountainCodec::kDualDialogueKey));
}

TEST(FdxDecode, ExtraAttributesAreKeptInOrder) {
    const auto review =
        fdxRead(fdxText(u"<Paragraph Alignment=\"Center\" Type=\"Action\" Number=\"9\" StartsNewPage=\"Yes\">"
                        u"<Text>x</Text></Paragraph>"
                        u"<Paragraph Type=\"General\" Alignment=\"Left\"/>"_s));
    const auto& blocks = review.document.blocks();
    // Type and Number are left out because the block's type and id already hold them. The other
    // attributes keep the order of the file, which is why the JSON text is compared as a whole.
    EXPECT_EQ(blocks[0].metadata().dump(), R"({"fdxAttributes":{"Alignment":"Center","StartsNewPage":"Yes"}})");
    EXPECT_EQ(blocks[1].metadata().dump(), R"({"fdxStyle":"General","fdxAttributes":{"Alignment":"Left"}})");

    // Writing turns the metadata back into attributes after Type and the id. The Number 9 of the
    // source comes out as TessarineId.
    const QString written = FdxCodec::encodeWithWarnings(review.document).xml;
    EXPECT_TRUE(
        written.contains(u"<Paragraph Type=\"Action\" TessarineId=\"9\" Alignment=\"Center\" StartsNewPage=\"Yes\">"_s))
        << written.toStdString();
}

TEST(FdxDecode, RefusedInput) {
    // The third field is a piece of the expected message, not all of it, so the wording around it
    // can change without breaking the test.
    struct Case {
        const char* name;
        QString xml;
        const char* error;
    } cases[] = {
        {"not xml", u"Rain."_s, "line 1"},
        {"unclosed", u"<FinalDraft><Content><Paragraph>"_s, "line 1"},
        {"empty", u""_s, "line"},
        {"document type", u"<!DOCTYPE x [<!ENTITY e \"boom\">]><FinalDraft><Text>&e;</Text></FinalDraft>"_s,
         "document type"},
        {"undeclared entity", u"<FinalDraft><Paragraph><Text>&e;</Text></Paragraph></FinalDraft>"_s, "line 1"},
        {"too deep", QString(u"<a>"_s).repeated(600) + QString(u"</a>"_s).repeated(600), "nested"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(FdxCodec::decodeWithReview(c.xml, &error).has_value()) << c.name;
        // The message must name the right cause: input nested 600 levels deep has to be refused
        // for its nesting and not for some other fault.
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.name << ": " << error.toStdString();
    }
}

TEST(FdxEncode, Layout) {
    const ScriptDocument doc(ScriptFormatProfile::screen, {block(u"h1"_s, T::sceneHeading, u"INT. A"_s),
                                                           block(u"a2"_s, T::action, u"Rain\nfalls & \"sighs\""_s)});
    // A plain string as title is written as a title page with one paragraph, marked with the field
    // it stands for so that the reader can recognise it.
    const FdxExportResult result = FdxCodec::encodeWithWarnings(doc, u"Pilot <1>"_s);
    EXPECT_TRUE(result.warnings.isEmpty());
    // The whole output is compared, so indentation and attribute order count as well. The line
    // break inside the action text is written as it is, without indentation, because added spaces
    // would become part of the text on reading.
    EXPECT_EQ(result.xml.toStdString(),
              u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              u"<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"1.0\">\n"
              u"  <TitlePage>\n"
              u"    <Content>\n"
              u"      <Paragraph Alignment=\"Center\" TessarineTitleField=\"Title\">\n"
              u"        <Text>Pilot &lt;1&gt;</Text>\n"
              u"      </Paragraph>\n"
              u"    </Content>\n"
              u"  </TitlePage>\n"
              u"  <Content>\n"
              u"    <Paragraph Type=\"Scene Heading\" TessarineId=\"h1\">\n"
              u"      <Text>INT. A</Text>\n"
              u"    </Paragraph>\n"
              u"    <Paragraph Type=\"Action\" TessarineId=\"a2\">\n"
              u"      <Text>Rain\nfalls &amp; &quot;sighs&quot;</Text>\n"
              u"    </Paragraph>\n"
              u"  </Content>\n"
              u"</FinalDraft>\n"_s.toStdString());
}

TEST(FdxEncode, ParagraphTypesAndWarnings) {
    // The warning is put together from the type name, this middle part and the profile, for
    // example "act has no direct Final Draft paragraph in the screen profile and is exported as
    // General text."
    const QString general = u" has no direct Final Draft paragraph in the "_s;
    const QString song =
        u"song/lyric formatting cannot be represented losslessly in Final Draft; the text is retained as a Song paragraph."_s;
    // The profile decides along with the type: a song is General on screen but Song on stage, and
    // action is known on screen but General on stage. A type can also have its own paragraph and
    // still give a warning, as the stage song does. A stage scene is written as Scene Heading with
    // no warning.
    struct Case {
        ScriptFormatProfile profile;
        T type;
        QString written;
        QString warning;
    } cases[] = {
        {ScriptFormatProfile::screen, T::sceneHeading, u"Scene Heading"_s, {}},
        {ScriptFormatProfile::screen, T::centeredText, u"Centered"_s, {}},
        {ScriptFormatProfile::screen, T::act, u"General"_s,
         u"act"_s + general + u"screen profile and is exported as General text."_s},
        {ScriptFormatProfile::screen, T::scene, u"General"_s,
         u"scene"_s + general + u"screen profile and is exported as General text."_s},
        {ScriptFormatProfile::screen, T::songLyric, u"General"_s,
         u"songLyric"_s + general + u"screen profile and is exported as General text."_s},
        {ScriptFormatProfile::stage, T::scene, u"Scene Heading"_s, {}},
        {ScriptFormatProfile::stage, T::songLyric, u"Song"_s, song},
        {ScriptFormatProfile::stage, T::action, u"General"_s,
         u"action"_s + general + u"stage profile and is exported as General text."_s},
        {ScriptFormatProfile::stage, T::parenthetical, u"General"_s,
         u"parenthetical"_s + general + u"stage profile and is exported as General text."_s},
        {ScriptFormatProfile::stage, T::transition, u"Transition"_s, {}},
    };
    for (const auto& c : cases) {
        const auto result = FdxCodec::encodeWithWarnings(ScriptDocument(c.profile, {block(u"x"_s, c.type, u"t"_s)}));
        EXPECT_TRUE(result.xml.contains(u"<Paragraph Type=\""_s + c.written + u"\" TessarineId=\"x\">"_s))
            << scriptElementTypeName(c.type).toStdString();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(result.warnings.isEmpty());
        } else {
            // The inner braces build one FdxExportWarning and the outer ones the list, so an
            // additional warning would fail the check.
            EXPECT_EQ(result.warnings, QList<FdxExportWarning>{{c.warning}});
        }
    }
    // One warning per block, in block order.
    const ScriptDocument stage(
        ScriptFormatProfile::stage,
        {block(u"1"_s, T::songLyric, u"la"_s), block(u"2"_s, T::action, u"a"_s), block(u"3"_s, T::songLyric, u"la"_s)});
    // The two songs give the same message twice: equal warnings are not merged.
    const auto warnings = FdxCodec::encodeWithWarnings(stage).warnings;
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0].message, song);
    EXPECT_TRUE(warnings[1].message.startsWith(u"action has"_s));
    EXPECT_EQ(warnings[2].message, song);
}

TEST(FdxEncode, AttributesFromMetadata) {
    // Type and Number must not override what the block itself supplies. The empty name and "bad
    // name" cannot be XML attribute names, and a null has no value to write. The number 3 and the
    // boolean become "3" and "true".
    nlohmann::ordered_json attrs = {{"Type", "Dialogue"}, {"Number", "99"}, {"Alignment", "Right"}, {"", "x"},
                                    {"Gone", nullptr},    {"Count", 3},     {"bad name", "y"},      {"Flag", true}};
    const ScriptBlock b(u"7"_s, T::action, u"x"_s, makeScriptMetadata({{"fdxAttributes", attrs}, {"synopsis", "s"}}));
    const QString xml = FdxCodec::encodeWithWarnings(ScriptDocument(ScriptFormatProfile::screen, {b})).xml;
    // The closing bracket belongs to the match, so it also proves that the synopsis and the
    // dropped entries are not written after Flag.
    EXPECT_TRUE(
        xml.contains(u"<Paragraph Type=\"Action\" TessarineId=\"7\" Alignment=\"Right\" Count=\"3\" Flag=\"true\">"_s))
        << xml.toStdString();
    // Not a map: nothing extra.
    const ScriptBlock odd(u"8"_s, T::action, u"x"_s, makeScriptMetadata({{"fdxAttributes", "Alignment"}}));
    EXPECT_TRUE(FdxCodec::encodeWithWarnings(ScriptDocument(ScriptFormatProfile::screen, {odd}))
                    .xml.contains(u"<Paragraph Type=\"Action\" TessarineId=\"8\">"_s));
}

// Characters XML 1.0 cannot hold are left out, so the file always reads back.
TEST(FdxEncode, ForbiddenCharactersAreDropped) {
    // U+0001, U+000B, a high surrogate without its partner and U+FFFE must go. The tab, the
    // accented letter and the clapper board, a complete surrogate pair, must stay.
    const QString nasty = u"a\u0001b\u000bc"_s + QChar(char16_t(0xd800)) + u"d\tē🎬\uFFFE"_s;
    // The id holds a control character as well, because ids are written as attribute values and
    // need the same filter as the text.
    const ScriptDocument doc(ScriptFormatProfile::screen, {block(u"i\u0002d"_s, T::action, nasty)});
    // The _s literal keeps its full length, so the NUL in the title does reach the encoder instead
    // of ending the string there.
    const auto back = fdxRead(FdxCodec::encodeWithWarnings(doc, u"T\u0000itle"_s).xml);
    EXPECT_EQ(fdxShape(back.document), u"id action:abcd\tē🎬"_s);
    EXPECT_EQ(back.titlePage, (ScriptTitleFields{{u"Title"_s, u"Title"_s}}));
}

TEST(FdxRoundTrip, WhatTheWriterWroteReadsBack) {
    // Not all of this survives. A scene comes back as a scene heading, and the stage profile has
    // no paragraph for a parenthetical, so that one goes out as General and returns as action.
    const ScriptDocument doc(
        ScriptFormatProfile::stage,
        {block(u"1"_s, T::act, u"ACT ONE"_s), block(u"s"_s, T::scene, u"SCENE 1"_s),
         block(u"c"_s, T::character, u"MARA"_s), block(u"d"_s, T::dialogue, u"Hi.\nThere."_s),
         block(u"p"_s, T::parenthetical, u"(beat)"_s),
         ScriptBlock(u"g"_s, T::stageDirection, u"Exit."_s, makeScriptMetadata({{"synopsis", "x"}}))});
    const auto review = fdxRead(FdxCodec::encodeWithWarnings(doc, u"Pilot"_s).xml);
    // The title page is read as the title page, never as a script element.
    EXPECT_EQ(
        fdxShape(review.document),
        u"1 act:ACT ONE|s sceneHeading:SCENE 1|c character:MARA|d dialogue:Hi.\nThere.|p action:(beat)|"
        u"g stageDirection:Exit."_s);
    EXPECT_EQ(review.titlePage, (ScriptTitleFields{{u"Title"_s, u"Pilot"_s}}));
    EXPECT_EQ(review.document.profile(), ScriptFormatProfile::stage);
    ASSERT_EQ(review.unresolved.size(), 1);
    // The parenthetical is reported under its own id p, so the block can still be found in the
    // script that was read.
    EXPECT_EQ(review.unresolved[0], (FdxUnresolvedParagraph{u"General"_s, u"(beat)"_s, u"p"_s}));
    // The synopsis is not part of the FDX output, so the block returns without metadata.
    EXPECT_TRUE(review.document.blocks()[5].metadata().empty());
}

// A script through Final Draft and back any number of times stays the same script: no title
// element added per pass, ids out of Number, styles and dual dialogue in Final Draft's markup.
TEST(FdxRoundTrip, StableAcrossPassesWithTitlePageStylesAndDualDialogue) {
    // The source covers a title field of several lines, both emphasis marks, an underlined line
    // and a speech marked with ^ as the second half of a dual dialogue.
    const FountainScript source = FountainCodec::decodeWithTitlePage(
        u"Title: Gull Rock\nAuthor: Ana\nContact:\n    Harbour Road 1\n    Porto\n\nINT. LAB - DAY\n\n"
        "The *door* **slams**.\n\nBRICK\nLeft.\n\nSTEEL ^\n_Right._\n\nCUT TO:\n"_s);
    const FdxExportResult first = FdxCodec::encodeWithWarnings(source.document, source.titlePage);
    EXPECT_FALSE(first.xml.contains(u"Number="_s)) << first.xml.toStdString();
    EXPECT_TRUE(first.xml.contains(u"<Text Style=\"Italic\">door</Text>"_s)) << first.xml.toStdString();
    EXPECT_TRUE(first.xml.contains(u"<Text Style=\"Bold\">slams</Text>"_s));
    EXPECT_TRUE(first.xml.contains(u"<DualDialogue>"_s));
    // Fountain's asterisks have become styles by now. One left in the XML would be read back as
    // part of the text.
    EXPECT_FALSE(first.xml.contains(u"*"_s));
    const FdxImportReview once = fdxRead(first.xml);
    // Whole documents are compared here, which works because each element used in this script has
    // a counterpart in the screen profile.
    EXPECT_EQ(once.document, source.document);
    EXPECT_EQ(once.titlePage, source.titlePage);
    EXPECT_TRUE(once.unresolved.isEmpty());
    const QString second = FdxCodec::encodeWithWarnings(once.document, once.titlePage).xml;
    // Output equal to the first pass shows that nothing was added or moved, so a further pass
    // starts from the same text again.
    EXPECT_EQ(second, first.xml);
    const FdxImportReview twice = fdxRead(second);
    EXPECT_EQ(twice.document.blocks().size(), source.document.blocks().size());
    // And back to Fountain as it was written the first time.
    EXPECT_EQ(FountainCodec::encode(twice.document, twice.titlePage),
              FountainCodec::encode(source.document, source.titlePage));
}

// Another program's title page (no field marks): the first line is the title, nothing is action.
TEST(FdxDecode, ForeignTitlePage) {
    const auto review = fdxRead(
        u"<FinalDraft><TitlePage><Content><Paragraph Alignment=\"Center\"><Text>GULL ROCK</Text></Paragraph>"
        "<Paragraph><Text>by Ana</Text></Paragraph><Paragraph><Text></Text></Paragraph></Content></TitlePage>"
        "<Content><Paragraph Type=\"Action\"><Text>Rain.</Text></Paragraph></Content></FinalDraft>"_s);
    // The paragraphs of the title page use up no generated ids, so the only action is block 1.
    EXPECT_EQ(fdxShape(review.document), u"1 action:Rain."_s);
    // The second line goes into Notes, since nothing marks it as an author, and the empty third
    // paragraph makes no field.
    EXPECT_EQ(review.titlePage, (ScriptTitleFields{{u"Title"_s, u"GULL ROCK"_s}, {u"Notes"_s, u"by Ana"_s}}));
}
