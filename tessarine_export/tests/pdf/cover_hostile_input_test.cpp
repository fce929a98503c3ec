// Bad covers and bad artwork: each gets a clear error or a PDF a reader opens, and stored cover
// text mangled at random is refused or read into a cover that writes back and prints.
#include "cover/cover_templates.h"
#include "cover/prose_print_export.h"
#include "cover_test_support.h"
#include "pdf/font_bytes_loader.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace cover_testing;

namespace {

// The two kinds of error are kept apart: blocked is a CoverStateError, raised when checks before
// export find the cover unfit, and invalid is a CoverArgumentError, raised for values that cannot
// be used at all, such as a frame that is not a number.
enum class Outcome { pdf, blocked, invalid };

// Names are compared in place of enum values so that a failure prints "blocked" and not a bare
// number.
const char* outcomeName(Outcome o) { return o == Outcome::pdf ? "pdf" : o == Outcome::blocked ? "blocked" : "invalid"; }

// What the wrap writer makes of a document: a PDF libqpdf reads, or which kind of clear error.
Outcome wrapOutcome(const CoverRenderDocument& d, std::string& message) {
    // An exception of another type is not caught here and fails the test, as a hostile cover may
    // end in these two errors only.
    const RootBundleFontLoader fonts;
    try {
        const QByteArray pdf = CoverCompositionPdfGenerator::generateWrap(d, fonts);
        // Bytes that do not read as one page still count as pdf. The fault travels in the message,
        // so a caller that expects a PDF must also check that the message is empty.
        message = isOnePagePdf(pdf) ? "" : "not a PDF libqpdf reads";
        return Outcome::pdf;
    } catch (const CoverStateError& e) {
        message = e.what();
        return Outcome::blocked;
    } catch (const CoverArgumentError& e) {
        message = e.what();
        return Outcome::invalid;
    }
}

CoverComposition classicCover() {
    int n = 0;
    CoverTemplateInput in;
    in.title = "The Lighthouse Keeper's Atlas";
    in.creator = "Mara Quill";
    // Counted ids make the same cover on each call. The prefix leaves room for one digit, so the
    // ids keep their 36 characters up to the ninth element. The counter is captured by reference
    // and lives only as long as this function.
    in.newElementId = [&n] { return "00000000-0000-4000-8000-00000000000" + std::to_string(++n); };
    return CoverTemplates::byKey(CoverTemplateKey::classic).buildComposition(in);
}

// Copies the element so that place, font and id stay as the template made them and the text is the
// one thing that changes. The index is not checked, so it must be below the number of elements.
CoverElement textOf(const CoverComposition& c, int index, const std::string& text) {
    CoverElement e = c.elements[size_t(index)];
    e.text = text;
    return e;
}

}  // namespace

TEST(CoverHostileInput, EveryBadCoverGetsAClearErrorOrAValidPdf) {
    const CoverComposition classic = classicCover();
    // Each case starts from a fresh document of 200 pages and makes its own change, so no case can
    // affect the next.
    const auto with = [&](std::function<void(CoverRenderDocument&)> change) {
        CoverRenderDocument d = documentOf(classic, 200);
        change(d);
        return d;
    };
    // Returns a change to hand to with. The bytes are captured by value because the inner function
    // outlives the argument. The front cover and the asset must use the same id, or the picture
    // would not be found.
    const auto picture = [](QByteArray bytes) {
        return [bytes](CoverRenderDocument& d) {
            d.composition.front.assetId = kFront;
            d.assets = {{kFront, "Art", bytes}};
        };
    };
    QImage deep(300, 450, QImage::Format_RGBA64);
    deep.fill(QColor(20, 90, 160));
    const QByteArray sixteenBit = encoded(deep, "PNG");
    // Four channels of 16 bits make 64. Without this check a picture saved with 8 bits a channel
    // would pass, and the 16-bit case would test nothing new.
    ASSERT_EQ(QImage::fromData(sixteenBit).depth(), 64);
    QFile cmykFile(QStringLiteral(TESSARINE_TEST_DATA "/cover_cmyk_60x90.jpg"));
    // A file that does not open would give empty bytes, and the CMYK case would then be about
    // missing artwork.
    ASSERT_TRUE(cmykFile.open(QIODevice::ReadOnly));
    const QByteArray cmyk = cmykFile.readAll();
    const QByteArray png = pngOf(600, 900);

    // For the two errors, message is a part of the text to be found in what was thrown. For a PDF
    // it plays no part, since the message must then be empty.
    const struct {
        const char* name;
        CoverRenderDocument document;
        Outcome outcome;
        const char* message;
    } cases[] = {
        {"a frame that is not a number",
         with([](CoverRenderDocument& d) { d.composition.elements[0].x = std::nan(""); }), Outcome::invalid,
         "Geometry must be finite."},
        {"a 1e308 pt title", with([](CoverRenderDocument& d) { d.composition.elements[0].fontSizePt = 1e308; }),
         Outcome::blocked, "Cover export has blocking preflight issues."},
        {"1e308 pt of letter spacing",
         with([](CoverRenderDocument& d) { d.composition.elements[0].letterSpacingPt = -1e308; }), Outcome::blocked,
         "Cover export has blocking preflight issues."},
        {"a picture 1e308 surfaces wide", with([&](CoverRenderDocument& d) {
             // A width of 1e308 is still a finite number, so it gets past the check that stops a
             // frame that is not a number, and the writer has to cope with it.
             CoverElement e;
             e.id = kPicture;
             e.type = CoverElementType::image;
             e.surface = CoverSurface::back;
             e.sortOrder = 1;
             e.x = 0.1;
             e.width = 1e308;
             e.assetId = kFront;
             e.altTextOverride = "Art";
             d.composition.elements.push_back(e);
             d.assets = {{kFront, "Art", png}};
         }),
         Outcome::pdf, ""},
        {"a 1e308 pt bleed", with([](CoverRenderDocument& d) { d.composition.bleedPt = 1e308; }), Outcome::blocked,
         "Cover export has blocking preflight issues."},
        {"10,000 elements", with([](CoverRenderDocument& d) {
             // The fourth element of the template is the pattern for the copies, so the classic
             // cover must have at least four.
             CoverElement e = d.composition.elements[3];
             for (int i = 1; i <= 10000; ++i) {
                 // 24 characters of prefix, 12 digits and the closing null make 37.
                 char id[37];
                 std::snprintf(id, sizeof id, "10000000-0000-4000-8000-%012d", i);
                 e.id = id;
                 e.sortOrder = i;
                 e.text = "x";
                 // Spreads the copies over a grid inside the surface. The largest x is 99 / 110 =
                 // 0.9 and the largest y is 100 / 110 = 0.909 (i / 100 is a whole-number
                 // division); with the size of 0.05 added, both stay below 1.
                 e.x = (i % 100) / 110.0;
                 e.y = (i / 100) / 110.0;
                 e.width = e.height = 0.05;
                 d.composition.elements.push_back(e);
             }
         }),
         Outcome::pdf, ""},
        {"control characters", with([](CoverRenderDocument& d) {
             d.composition.elements[0] = textOf(d.composition, 0, "A\x01\x07\tB\rC\x7f");
         }),
         Outcome::pdf, ""},
        {"a right-to-left override", with([](CoverRenderDocument& d) {
             d.composition.elements[0] = textOf(d.composition, 0, "Atlas \u202Ereversed\u202C end");
         }),
         Outcome::pdf, ""},
        // The book fonts have no CJK glyphs: they print as empty boxes, the file stays sound.
        {"CJK text", with([](CoverRenderDocument& d) {
             d.composition.elements[0] = textOf(d.composition, 0, "\u706F\u53F0\u5B88\u306E\u5730\u56F3");
         }),
         Outcome::pdf, ""},
        {"corrupt artwork", with(picture(png.left(png.size() / 3))), Outcome::blocked,
         "Cover export has blocking preflight issues."},
        {"artwork that is a web page", with(picture("<html>404</html>")), Outcome::blocked,
         "Cover export has blocking preflight issues."},
        {"16-bit artwork", with(picture(sixteenBit)), Outcome::pdf, ""},
        {"CMYK artwork", with(picture(cmyk)), Outcome::pdf, ""},
        {"20000 x 30000 artwork", with(picture(hugeGreyPng(20000, 30000))), Outcome::pdf, ""},
        {"no pages", with([](CoverRenderDocument& d) { d.pageCount = 0; }), Outcome::blocked,
         "Cover export has blocking preflight issues."},
        // A spine of 16,214 pt: wider than some printers take, but a sound file.
        {"100,000 pages", with([](CoverRenderDocument& d) { d.pageCount = 100000; }), Outcome::pdf, ""},
    };
    for (const auto& c : cases) {
        std::string message;
        const Outcome got = wrapOutcome(c.document, message);
        EXPECT_EQ(outcomeName(got), std::string(outcomeName(c.outcome))) << c.name << ": " << message;
        // Looks for a part of the text because the error puts words of its own in front, such as
        // "Bad state: ".
        if (c.outcome == Outcome::pdf) EXPECT_EQ(message, "") << c.name;
        else EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
}

TEST(CoverHostileInput, MangledStoredCoversAreRefusedOrReadWhole) {
    // The base cover is filled well beyond the template, with front artwork, a cropped picture and
    // page counts, so that the edits below have many kinds of stored value to hit.
    CoverComposition base = classicCover();
    base.front.assetId = kFront;
    CoverElement picture;
    picture.id = kPicture;
    picture.type = CoverElementType::image;
    picture.surface = CoverSurface::back;
    picture.sortOrder = 1;
    picture.x = 0.2;
    picture.y = 0.75;
    picture.width = 0.3;
    picture.height = 0.2;
    picture.assetId = kSpine;
    picture.crop = {0.1, 0.1, 0.8, 0.8};
    base.elements.push_back(picture);
    base.prosePagination = ProseCoverPagination{
        CoverPageCountMode::manual, std::string(kBlurb), 180,
        CoverPaginationCache{std::string(64, 'c'), 176,
                             QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate)}};
    const std::string stored = base.validated().toJson().dump();
    // The untouched text must read back as the same cover first. Otherwise a refusal further down
    // could come from the base and not from the edit.
    ASSERT_EQ(*ProseCoverService::decodeComposition(stored), base.validated());

    // A mix of wrong kinds, extreme sizes and values that are right in one place and wrong in
    // another, such as "spine" or 0.5. 4294967296 is one more than 32 bits can hold.
    const std::vector<std::string> tokens = {
        "null", "true",        "-1",          "0",    "1e308", "-0.0", "4294967296", "0.5",       "\"#ZZZZZZ\"", "{}",
        "[]",   "\"\\u202e\"", "\"\\u0000\"", "\"\"", "[[[[",  "}",    "\"custom\"", "\"spine\"", "\"image\"",   "2"};
    const std::string bytes = "{}[]\":,0123456789-.eE tfnul\\#";
    std::mt19937 random(20261218);
    // Gives 0 to n - 1, so n must not be 0: the subtraction would wrap round. The seed fixes the
    // raw numbers, but the standard leaves the distribution to the library, so another library may
    // make other edits.
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Edits of the text: most break the JSON itself.
    const auto mangleText = [&](std::string text) {
        // One to three edits. Each erases at most 8 characters, so the text never gets near empty
        // and below(text.size()) stays valid.
        for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
            const std::size_t at = below(text.size());
            switch (below(4)) {
                case 0:
                    text[at] = bytes[below(bytes.size())];
                    break;
                case 1:
                    text.erase(at, 1 + below(8));
                    break;
                case 2:
                    // substr makes a copy, so the text can be put into itself, and it stops at the
                    // end when the length asked for runs over.
                    text.insert(below(text.size()), text.substr(at, 1 + below(32)));
                    break;
                default:
                    text.insert(at, tokens[below(tokens.size())]);
            }
        }
        return text;
    };
    // Edits of one value anywhere in the cover: replaced by another kind or size of value, removed,
    // or (in a list) repeated.
    const Json storedJson = Json::parse(stored);
    // Collects the path of each value in the cover with a stack in place of recursion. The
    // pointers on the stack stay good because storedJson is const.
    std::vector<Json::json_pointer> paths;
    {
        std::vector<std::pair<const Json*, Json::json_pointer>> stack{{&storedJson, Json::json_pointer()}};
        while (!stack.empty()) {
            // Copied out, not bound by reference, since the next line removes the entry.
            auto [v, at] = stack.back();
            stack.pop_back();
            // The root is left out: mangleValue needs a parent to remove from or add to.
            if (!at.empty()) paths.push_back(at);
            if (v->is_object())
                for (const auto& [k, child] : v->items()) stack.emplace_back(&child, at / k);
            if (v->is_array())
                for (std::size_t i = 0; i < v->size(); ++i) stack.emplace_back(&(*v)[i], at / i);
        }
    }
    const auto mangleValue = [&] {
        // Starts from the stored cover each time. The paths were taken from it, and earlier edits
        // would make some of them point nowhere.
        Json j = storedJson;
        const Json::json_pointer at = paths[below(paths.size())];
        Json& parent = j[at.parent_pointer()];
        switch (below(3)) {
            case 0: {
                // The two tokens that are no JSON on their own stand for a nested list.
                const std::string& token = tokens[below(tokens.size())];
                // Parsing either of those two tokens would throw, and this function is called
                // outside the try block of the loop.
                j[at] = Json::parse(token == "[[[[" || token == "}" ? std::string("[[[]]]") : token);
                break;
            }
            case 1:
                // The last step of a path is text. In a list it has to become a number, because
                // erasing by key works on objects only.
                if (parent.is_object()) parent.erase(at.back());
                else parent.erase(std::stoul(at.back()));
                break;
            default:
                // The copy is made before push_back, which may move the list the value lives in.
                // In an object a value cannot be repeated, so it is wrapped in a list instead,
                // giving it the wrong kind.
                if (parent.is_array()) parent.push_back(Json(j[at]));
                else j[at] = Json::array({j[at]});
        }
        return j.dump();
    };
    const QByteArray art = pngOf(120, 120);
    const RootBundleFontLoader fonts;
    int refused = 0, printed = 0, blocked = 0;
    for (int round = 0; round < 400; ++round) {
        // Odd rounds edit the text and even rounds edit one value, 200 of each. Broken JSON mostly
        // tests the refusal, while the single values are more likely to get through to the writer.
        const std::string text = round % 2 ? mangleText(stored) : mangleValue();
        std::optional<CoverComposition> read;
        try {
            // A refusal has to be a std::invalid_argument. Any other standard exception, such as
            // one from the JSON parser let through as it is, lands in the second handler and fails
            // the test with the text that caused it.
            read = ProseCoverService::decodeComposition(text);
        } catch (const std::invalid_argument&) {
            ++refused;
            continue;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not an argument error: " << e.what() << "\n" << text;
            continue;
        }
        // Text may also read as no cover at all, for which there is nothing to print. Such rounds
        // are in none of the three counts, so these need not add up to 400.
        if (!read) continue;
        // Written back and read again, the same cover (a spine keeps no crop on paper).
        CoverComposition again = CoverComposition::fromJson(read->toJson());
        // The spine's crop is not in the JSON, so it is copied over before the comparison; a
        // difference there is no loss.
        again.spine.crop = read->spine.crop;
        EXPECT_EQ(again, *read) << text;
        CoverRenderDocument d = documentOf(*read, 200);
        // Whatever asset ids the mangled cover names get the same sound picture, so missing
        // artwork is never the reason for a block.
        for (const std::string& id : read->assetIds()) d.assets.push_back({id, "Art", art});
        // Only the state error is accepted here. An argument error would leave the test as a
        // failure: a cover that decoding let through may be unfit for print, but its values must
        // be usable.
        try {
            EXPECT_TRUE(isOnePagePdf(CoverCompositionPdfGenerator::generateWrap(d, fonts))) << text;
            ++printed;
        } catch (const CoverStateError& e) {
            EXPECT_STREQ(e.what(), "Bad state: Cover export has blocking preflight issues.") << text;
            ++blocked;
        }
    }
    // Both roads are taken often enough to mean something.
    EXPECT_GT(refused, 30);
    EXPECT_GT(printed, 30);
    std::cout << "mangled covers: " << refused << " refused, " << printed << " printed, " << blocked << " blocked\n";
}
