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
const QStringList kPieces = {u"\n"_s, u"\r"_s, u"\r\n"_s, u"("_s, u")"_s, u"."_s, u">"_s, u"<"_s, u":"_s,
                             u" TO:"_s, u"/* @tessarine:"_s, u" */"_s, u"# "_s, u"## "_s, u"> "_s, u"@ "_s,
                             u"---"_s, u"```"_s, u"INT"_s, u"Title:"_s, u"\uFEFF"_s, u"\u2028"_s, u"\t"_s,
                             QString(QChar(char16_t(0xd800))), QString(QChar(char16_t(0xdc00))), u"ß"_s,
                             QString(70, u'x')};

QString mutate(QRandomGenerator& rng, QString text) {
  const int edits = 1 + rng.bounded(12);
  for (int e = 0; e < edits; ++e) {
    const qsizetype at = text.isEmpty() ? 0 : rng.bounded(static_cast<int>(text.size()) + 1);
    switch (rng.bounded(3)) {
      case 0: text.insert(at, kPieces[rng.bounded(static_cast<int>(kPieces.size()))]); break;
      case 1: text.remove(at, rng.bounded(20)); break;
      default:
        if (at < text.size()) text[at] = QChar(char16_t(rng.bounded(0x10000)));
        break;
    }
  }
  return text;
}

void exercise(const ScriptDocument& doc) {
  EXPECT_EQ(doc.profile(), ScriptFormatProfile::screen);
  for (const auto& b : doc.blocks()) {
    EXPECT_FALSE(b.id().isEmpty());
    if (b.type() != ScriptElementType::action) {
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
