#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fdx_codec.h"
#include "screenplay/fountain_codec.h"
#include "screenplay/markdown_screenplay_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_validation.h"

#include "script_test_support.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

// Pieces that sit on the decoders' edges: marks, line ends, odd white space, lone surrogates.
const QStringList kPieces = {u"\n"_s,
                             u"\r"_s,
                             u"\r\n"_s,
                             u"("_s,
                             u")"_s,
                             u"."_s,
                             u">"_s,
                             u"<"_s,
                             u":"_s,
                             u" TO:"_s,
                             u"/* @tessarine:"_s,
                             u" */"_s,
                             u"# "_s,
                             u"## "_s,
                             u"> "_s,
                             u"@ "_s,
                             u"---"_s,
                             u"```"_s,
                             u"INT"_s,
                             u"Title:"_s,
                             u"    "_s,
                             u"~"_s,
                             u"!"_s,
                             u"@"_s,
                             u" ^"_s,
                             u"[["_s,
                             u"]]"_s,
                             u"/*"_s,
                             u"*/"_s,
                             u"*"_s,
                             u"**"_s,
                             u"_"_s,
                             u"\\"_s,
                             u"===="_s,
                             u"\uFEFF"_s,
                             u"\u2028"_s,
                             u"\t"_s,
                             QString(QChar(char16_t(0xd800))),
                             QString(QChar(char16_t(0xdc00))),
                             u"ß"_s,
                             QString(70, u'x')};

QString mutate(QRandomGenerator& rng, QString text) {
    const int edits = 1 + rng.bounded(12);
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = text.isEmpty() ? 0 : rng.bounded(static_cast<int>(text.size()) + 1);
        switch (rng.bounded(3)) {
            case 0:
                text.insert(at, kPieces[rng.bounded(static_cast<int>(kPieces.size()))]);
                break;
            case 1:
                text.remove(at, rng.bounded(20));
                break;
            default:
                if (at < text.size()) text[at] = QChar(char16_t(rng.bounded(0x10000)));
                break;
        }
    }
    return text;
}

// Line-based formats give line breaks to action paragraphs only; Word keeps any paragraph's.
void exercise(const ScriptDocument& doc, bool lineBased = true) {
    EXPECT_EQ(doc.profile(), ScriptFormatProfile::screen);
    for (const auto& b : doc.blocks()) {
        EXPECT_FALSE(b.id().isEmpty());
        if (lineBased && b.type() != ScriptElementType::action) {
            EXPECT_FALSE(b.text().contains(u'\n'));
        }
    }
    EXPECT_GE(ScreenplayPaginator::paginate(doc).size(), 1u);
    validateScriptDocument(doc);
    // What was read writes and reads again without failing.
    EXPECT_EQ(FountainCodec::decode(FountainCodec::encode(doc)).profile(), ScriptFormatProfile::screen);
    EXPECT_TRUE(MarkdownScreenplayCodec::encode(doc).endsWith(u'\n'));
}

}  // namespace

TEST(ScriptDecoderMutation, SeededMutationsNeverBreakTheDecoders) {
    QRandomGenerator rng(41041);
    for (int round = 0; round < 400; ++round) {
        const ScriptDocument seed = randomScript(rng, 1 + rng.bounded(4));
        const QString fountain = mutate(rng, FountainCodec::encode(seed, u"Pilot"_s));
        exercise(FountainCodec::decode(fountain));
        const QString markdown = mutate(rng, MarkdownScreenplayCodec::encode(seed));
        exercise(MarkdownScreenplayCodec::decode(markdown));
        if (::testing::Test::HasFailure()) {
            FAIL() << "round " << round << "\n" << fountain.toStdString() << "\n---\n" << markdown.toStdString();
        }
    }
}

namespace {

QString kinds(const ScriptBlocks& blocks) {
    QString out;
    for (const auto& b : blocks) out += scriptElementTypeName(b.type()) + u" ["_s + b.text() + u"]\n"_s;
    return out;
}

}  // namespace

// Random scripts of the six carried types keep their types, texts and ids through Final Draft;
// the title page comes back as the title page, never as a script element.
TEST(ScriptRoundTrip, RandomScriptsThroughFdx) {
    QRandomGenerator rng(41105);
    for (int round = 0; round < 60; ++round) {
        const ScriptDocument doc = randomScript(rng, 1 + rng.bounded(6));
        const FdxExportResult written = FdxCodec::encodeWithWarnings(doc, u"Pilot"_s);
        EXPECT_TRUE(written.warnings.isEmpty());
        QString error;
        const auto review = FdxCodec::decodeWithReview(written.xml, &error);
        ASSERT_TRUE(review.has_value()) << error.toStdString();
        EXPECT_TRUE(review->unresolved.isEmpty());
        EXPECT_EQ(review->titlePage, (ScriptTitleFields{{u"Title"_s, u"Pilot"_s}}));
        EXPECT_EQ(review->document, doc) << describe(review->document).toStdString();
        if (::testing::Test::HasFailure()) FAIL() << "round " << round;
    }
}

TEST(ScriptRoundTrip, RandomScriptsThroughDocx) {
    QRandomGenerator rng(41106);
    for (int round = 0; round < 60; ++round) {
        const ScriptDocument doc = randomScript(rng, 1 + rng.bounded(6));
        QString error;
        const auto back = DocxScreenplayCodec::decode(DocxScreenplayCodec::encode(doc, u"Pilot"_s), &error);
        ASSERT_TRUE(back.has_value()) << error.toStdString();
        EXPECT_EQ(kinds(back->blocks()), kinds(doc.blocks()));
        if (::testing::Test::HasFailure()) FAIL() << "round " << round;
    }
}

TEST(ScriptDecoderMutation, SeededMutationsNeverBreakTheXmlDecoders) {
    QRandomGenerator rng(41107);
    for (int round = 0; round < 300; ++round) {
        const ScriptDocument seed = randomScript(rng, 1 + rng.bounded(3));
        const QString fdx = mutate(rng, FdxCodec::encodeWithWarnings(seed, u"Pilot"_s).xml);
        if (const auto review = FdxCodec::decodeWithReview(fdx)) {
            QSet<QString> ids;
            for (const auto& b : review->document.blocks()) ids.insert(b.id());
            EXPECT_EQ(ids.size(), review->document.blocks().size()) << "ids repeat";
            EXPECT_GE(ScreenplayPaginator::paginate(review->document).size(), 1u);
            // What was read writes again as a file that reads.
            EXPECT_TRUE(FdxCodec::decodeWithReview(FdxCodec::encodeWithWarnings(review->document).xml).has_value());
        }
        const auto parts = DocxScreenplayCodec::packageParts(seed, QString());
        const QString main = mutate(rng, QString::fromUtf8(parts[3].second));
        if (const auto doc = DocxScreenplayCodec::decodeXml(main)) exercise(*doc, false);
        QByteArray archive = DocxScreenplayCodec::encode(seed);
        for (int e = 0; e < 1 + rng.bounded(8); ++e) {
            archive[rng.bounded(static_cast<int>(archive.size()))] = static_cast<char>(rng.bounded(256));
        }
        if (const auto doc = DocxScreenplayCodec::decode(archive)) exercise(*doc, false);
        if (::testing::Test::HasFailure()) FAIL() << "round " << round << "\n" << fdx.toStdString();
    }
}

// The same scripts as stage plays: every block whose type has no stage paragraph is warned
// about once, in block order, and comes back as an unresolved General paragraph.
TEST(ScriptRoundTrip, RandomStagePlaysThroughFdxWithWarnings) {
    QRandomGenerator rng(41108);
    for (int round = 0; round < 30; ++round) {
        const ScriptDocument screen = randomScript(rng, 1 + rng.bounded(5));
        const ScriptDocument stage(ScriptFormatProfile::stage, screen.blocks());
        const FdxExportResult written = FdxCodec::encodeWithWarnings(stage, QString());
        QStringList expected;
        QStringList general;
        for (const auto& b : stage.blocks()) {
            if (!FdxCodec::paragraphTypeFor(b.type(), ScriptFormatProfile::stage).isEmpty()) continue;
            expected
                << scriptElementTypeName(b.type()) +
                       u" has no direct Final Draft paragraph in the stage profile and is exported as General text."_s;
            general << b.id();
        }
        QStringList warnings;
        for (const auto& w : written.warnings) warnings << w.message;
        EXPECT_EQ(warnings, expected);
        const auto review = FdxCodec::decodeWithReview(written.xml);
        ASSERT_TRUE(review.has_value());
        QStringList unresolved;
        for (const auto& u : review->unresolved) {
            EXPECT_EQ(u.style, u"General"_s);
            unresolved << u.blockId;
        }
        EXPECT_EQ(unresolved, general);
        const ScriptBlocks back = review->document.blocks();
        ASSERT_EQ(back.size(), stage.blocks().size());
        for (qsizetype i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].id(), stage.blocks()[i].id());
            EXPECT_EQ(back[i].text(), stage.blocks()[i].text());
        }
        if (::testing::Test::HasFailure()) FAIL() << "round " << round;
    }
}
