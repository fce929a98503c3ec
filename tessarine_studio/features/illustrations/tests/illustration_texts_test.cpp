/*
 * Checks the widget-free half of the illustration views: texts, list conversions, upload checks,
 * page numbering and the ordered selection. Most tests run a table of inputs against the exact
 * wording a user reads, so changing a sentence in the code means changing it here too. The failure
 * tests turn exceptions into reasons and feed one reason back into the still-used check, as a
 * delete dialog would need. The upload tests build real PNG bytes in memory, first passing them
 * straight to the check and then through files in a temporary folder.
 */
#include "features/illustrations/illustration_texts.h"

#include "core/state/call_failure_text.h"
#include "core/state/guarded.h"
#include "protocol/endpoint_call_exception.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::PictureBookPage;
using tessarine_client::PictureBookSpread;
using tessarine_client::UuidValue;

// Absent and empty texts both show as "". An object such as {"a":1} is valid JSON but no list, so
// it comes back character for character, just like plain prose. The comma in "blue boots, muddy"
// stays inside its item, because the items are joined with a line break there.
TEST(IllustrationLists, AStoredListIsShownJoinedAndAnythingElseAsStored) {
    const struct {
        std::optional<std::string> stored;
        QString separator;
        QString shown;
    } cases[] = {
        {std::nullopt, QStringLiteral(", "), QString()},
        {std::string(), QStringLiteral(", "), QString()},
        {R"(["#7FB6C4","#F4E9CD"])", QStringLiteral(", "), QStringLiteral("#7FB6C4, #F4E9CD")},
        {R"(["red scarf","blue boots, muddy"])", QStringLiteral("\n"), QStringLiteral("red scarf\nblue boots, muddy")},
        {"#7FB6C4 and teal", QStringLiteral(", "), QStringLiteral("#7FB6C4 and teal")},
        {R"({"a":1})", QStringLiteral(", "), QStringLiteral(R"({"a":1})")},
    };
    for (const auto& c : cases) EXPECT_EQ(joinJsonList(c.stored, c.separator), c.shown) << c.shown.toStdString();
}

// In the first case the comma and the line break after it have nothing between them, and the last
// comma has nothing behind it; neither gap may become an empty item, so two colours remain. A text
// made of separators and blanks gives no list at all rather than "[]".
TEST(IllustrationLists, AFieldIsStoredAsTrimmedItemsFragmentsSplitOnlyAtLines) {
    const struct {
        QString text;
        ListSplit split;
        std::optional<std::string> stored;
    } cases[] = {
        {QStringLiteral("#7FB6C4,\n #F4E9CD ,"), ListSplit::commasAndLines, R"(["#7FB6C4","#F4E9CD"])"},
        {QStringLiteral(""), ListSplit::commasAndLines, std::nullopt},
        {QStringLiteral(" ,\n , "), ListSplit::commasAndLines, std::nullopt},
        // A fragment keeps its comma: two lines are two fragments.
        {QStringLiteral("red scarf\nblue boots, muddy"), ListSplit::lines, R"(["red scarf","blue boots, muddy"])"},
        {QStringLiteral("thick brushwork, muted greens"), ListSplit::lines, R"(["thick brushwork, muted greens"])"},
        {QStringLiteral("\n  \n"), ListSplit::lines, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(toJsonList(c.text, c.split), c.stored) << c.text.toStdString();
    // What a field shows is stored back unchanged.
    const std::string fragments = R"(["red scarf","blue boots, muddy"])";
    // The separator has to fit the split. Joined with ", " and split at commas, these two
    // fragments would come back as three: "red scarf", "blue boots" and "muddy".
    EXPECT_EQ(toJsonList(joinJsonList(fragments, QStringLiteral("\n")), ListSplit::lines), fragments);
}

TEST(IllustrationTexts, CostsShowFourDecimalsAndNothingWithoutACost) {
    // 0.01234 is cut to four decimals, while 0.08 is padded to four.
    EXPECT_EQ(estimatedCostText(0.01234), QStringLiteral("Estimated cost: $0.0123"));
    EXPECT_EQ(estimatedCostText(0.08), QStringLiteral("Estimated cost: $0.0800"));
    EXPECT_EQ(estimatedCostText(0.04), QStringLiteral("Estimated cost: $0.0400"));
    EXPECT_TRUE(estimatedCostText(0.0).isEmpty());
    EXPECT_TRUE(estimatedCostText(std::nullopt).isEmpty());
    EXPECT_TRUE(estimatedCostText(-1.0).isEmpty());
}

TEST(IllustrationTexts, InUseTextsCountPlacementsInBothStudios) {
    // The singular is for exactly 1; the comic's text switches between "time" and "times" at the
    // same count.
    EXPECT_EQ(placementsText(1), QStringLiteral("1 placement"));
    EXPECT_EQ(placementsText(3), QStringLiteral("3 placements"));
    EXPECT_EQ(pictureBookInUseText(3, QStringLiteral("moon.png")),
              QStringLiteral("3 placements in this book reference moon.png. Replace or remove those placements before "
                             "deleting it."));
    EXPECT_EQ(comicInUseText(1), QStringLiteral("This illustration appears 1 time in this comic."));
    EXPECT_EQ(comicInUseText(3), QStringLiteral("This illustration appears 3 times in this comic."));
    EXPECT_TRUE(isStillUsedError(QStringLiteral("The picture is still used by another book (2 placements).")));
    EXPECT_FALSE(isStillUsedError(QStringLiteral("Connection refused")));
}

// The comic's refusal names the picture's use once, with what the server adds to it.
TEST(IllustrationTexts, TheComicsRefusalSaysStillUsedOnce) {
    // What stands in the server's parentheses becomes the ending after the colon. The last reason
    // has no parentheses, so the sentence must close with a full stop and no dangling colon.
    const struct {
        const char* reason;
        const char* shown;
    } cases[] = {
        {"The picture is still used by another book (1 placement).",
         "The illustration is still used by another book: 1 placement."},
        {"The picture is still used by another book (3 placements).",
         "The illustration is still used by another book: 3 placements."},
        {"still used by another book", "The illustration is still used by another book."},
    };
    for (const auto& c : cases) {
        const QString shown = comicStillUsedText(QString::fromUtf8(c.reason));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.reason;
        // Guards against appending the server's whole sentence, which would say "still used" a
        // second time.
        EXPECT_EQ(shown.count(QStringLiteral("still used")), 1) << shown.toStdString();
    }
}

// A failed call reads as the server's sentence or a plain one, never as the call's own wording,
// and in the same words as the studio's other screens.
TEST(IllustrationTexts, AFailureReadsWithoutTheCallsTechnicalWording) {
    using tessarine_client::EndpointCallException;
    // Readable server sentences pass through for 409 and 400. An empty body, the stock 500 and 403
    // messages, an HTML page and a serialized object are each replaced by a plain sentence, so
    // markup and JSON stay off the screen. Status -1 stands for a call that got no answer from a
    // server. An IllustrationProblem keeps its own text, while another standard exception's what()
    // is hidden.
    const struct {
        std::exception_ptr error;
        QString reason;
    } cases[] = {
        {std::make_exception_ptr(EndpointCallException::forStatus(
             409, "The picture is still used by another book (2 placements).")),
         QStringLiteral("The picture is still used by another book (2 placements).")},
        {std::make_exception_ptr(EndpointCallException::forStatus(400, "characterSheet belongs to another project")),
         QStringLiteral("characterSheet belongs to another project")},
        {std::make_exception_ptr(EndpointCallException::forStatus(404, "")), QStringLiteral("Not found on the server.")},
        {std::make_exception_ptr(EndpointCallException::forStatus(500, "Internal server error")),
         QStringLiteral("The server ran into a problem. Try again later.")},
        {std::make_exception_ptr(EndpointCallException::forStatus(403, "Forbidden")),
         QStringLiteral("You are not allowed to do this.")},
        {std::make_exception_ptr(EndpointCallException::forStatus(502, "<html><body>Bad gateway</body></html>")),
         QStringLiteral("The server refused the request.")},
        {std::make_exception_ptr(EndpointCallException::forStatus(409, R"({"className":"X","data":{}})")),
         QStringLiteral("The server refused the request.")},
        {std::make_exception_ptr(EndpointCallException("Connection refused", -1)),
         QStringLiteral("Could not reach the server.")},
        {std::make_exception_ptr(tessarine_client::TransportException("SSL handshake failed")),
         QStringLiteral("The connection to the server failed.")},
        {std::make_exception_ptr(tessarine_client::CallTimeoutException(20)),
         QStringLiteral("The server did not answer in time.")},
        {std::make_exception_ptr(IllustrationProblem(QStringLiteral("\"notes.png\" cannot be read."))),
         QStringLiteral("\"notes.png\" cannot be read.")},
        {std::make_exception_ptr(std::out_of_range("vector::_M_range_check: __n (which is 3) >= this->size()")),
         QStringLiteral("Something unexpected went wrong.")},
    };
    for (const auto& c : cases) {
        const QString reason = illustrationFailureReason(c.error);
        EXPECT_EQ(reason, c.reason);
        // The comparison with errorText applies where callFailureText recognises the failure; for
        // the others the table's wording alone decides.
        if (callFailureText(c.error)) {
            EXPECT_EQ(reason, errorText(c.error));
        }
        EXPECT_FALSE(reason.contains(QStringLiteral("Exception"))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QStringLiteral("statusCode"))) << reason.toStdString();
    }
    // The conversion has to leave the server's phrase intact, because isStillUsedError looks for
    // it in the converted reason.
    EXPECT_TRUE(isStillUsedError(illustrationFailureReason(cases[0].error)));
}

// Encodes a filled image as real PNG bytes. The fill matters, since a new QImage starts with
// undefined pixels, and the buffer writes straight into `bytes`.
QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(IllustrationUploads, OnlyReadableImagesUpToEightMegabytesGo) {
    EXPECT_EQ(illustrationUploadProblem(png(3, 2)), std::nullopt);
    EXPECT_EQ(illustrationUploadProblem(QByteArray("%PDF-1.7 not a picture")),
              QStringLiteral("This file is not an image the studio can read."));
    // Empty bytes count as unreadable here, yet readIllustrationUpload returns an empty file's
    // bytes without a problem, as the next test shows.
    EXPECT_EQ(illustrationUploadProblem(QByteArray()), QStringLiteral("This file is not an image the studio can read."));
    // Size is checked first: a big file is refused before anything reads it.
    QByteArray big = png(3, 2);
    // The zeros alone make up the full 8,388,608 bytes, so the PNG in front pushes the total over
    // the limit. As the data still begins like a good image, the message tells which check came
    // first.
    big.append(QByteArray(kIllustrationUploadMaxBytes, '\0'));
    EXPECT_EQ(illustrationUploadProblem(big), QStringLiteral("The image is too large to upload (at most 8 MB)."));
}

// A file chosen for upload: read and checked before anything is sent.
TEST(IllustrationUploads, AChosenFileIsReadAndCheckedOrRefusedInTheAuthorsWords) {
    // The folder and its files are deleted when this object goes, so it has to outlive every read
    // below.
    QTemporaryDir dir;
    // Returns the full path. The QFile closes as the lambda returns, which flushes the bytes
    // before the code under test opens the same file.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray big = png(3, 2);
    big.append(QByteArray(kIllustrationUploadMaxBytes, '\0'));
    // Building the table writes the files; "gone.png" gets a path but is never written, which is
    // the unreadable case.
    const struct {
        QString path;
        QString problem;  // empty: read
    } cases[] = {
        {write(QStringLiteral("moon.png"), png(3, 2)), QString()},
        {write(QStringLiteral("empty.png"), QByteArray()), QString()},
        {write(QStringLiteral("notes.png"), "Mira's boat is green."), QStringLiteral("This file is not an image the studio can read.")},
        {write(QStringLiteral("big.png"), big), QStringLiteral("The image is too large to upload (at most 8 MB).")},
        {dir.filePath(QStringLiteral("gone.png")), QStringLiteral("\"gone.png\" cannot be read.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString problem;
        QByteArray bytes;
        // Another exception type would escape this handler and fail the test, so the refusal's
        // type is checked along with its words. The reason has to be taken inside the handler,
        // while there is a current exception.
        try {
            bytes = readIllustrationUpload(c.path);
        } catch (const IllustrationProblem&) {
            problem = illustrationFailureReason(std::current_exception());
        }
        EXPECT_EQ(problem, c.problem);
        // An accepted file must come back byte for byte; for empty.png both sides are empty.
        if (c.problem.isEmpty()) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(bytes, file.readAll());
        }
    }
}

// Sets nothing but the id, which is what the batch result is compared by.
PictureBookPage page(const UuidValue& id) {
    PictureBookPage p;
    p.id = id;
    return p;
}

// The spread without pages sits between the other two to show that it neither adds an entry nor
// leaves a gap: the page after it is number 3, not 4. The aspect ratio passed in is copied to each
// page.
TEST(BatchPages, EveryPageInBookOrderNumberedFromOneWithTheBooksShape) {
    EXPECT_EQ(pageAspectRatio(792, 576), "landscape");
    EXPECT_EQ(pageAspectRatio(576, 720), "portrait");
    EXPECT_EQ(pageAspectRatio(576, 576), "square");
    const UuidValue a = UuidValue::random(), b = UuidValue::random(), c = UuidValue::random();
    PictureBookSpread first, empty, second;
    first.pages = tessarine_client::RecordList<PictureBookPage>{page(a), page(b)};
    second.pages = tessarine_client::RecordList<PictureBookPage>{page(c)};
    const auto pages = batchIllustrationPages(tessarine_client::RecordList<PictureBookSpread>{first, empty, second}, "landscape");
    ASSERT_EQ(pages.size(), 3u);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(pages[0], (BatchIllustrationPage{a, 1, "landscape"}));
    EXPECT_EQ(pages[1], (BatchIllustrationPage{b, 2, "landscape"}));
    EXPECT_EQ(pages[2], (BatchIllustrationPage{c, 3, "landscape"}));
    EXPECT_TRUE(batchIllustrationPages(tessarine_client::RecordList<PictureBookSpread>{empty}, "square").empty());
}

// Traces a, b, c: toggling a leaves b, c, and toggling it once more gives b, c, a. The former
// place is not remembered, so the list shows the latest order of choosing.
TEST(OrderedIdSelection, ChoosingAgainUnselectsAndAThirdChoiceGoesLast) {
    const UuidValue a = UuidValue::random(), b = UuidValue::random(), c = UuidValue::random();
    OrderedIdSelection selection;
    for (const auto& id : {a, b, c}) selection.toggle(id);
    EXPECT_EQ(selection.ids(), (std::vector{a, b, c}));
    selection.toggle(a);
    EXPECT_FALSE(selection.contains(a));
    EXPECT_EQ(selection.ids(), (std::vector{b, c}));
    selection.toggle(a);
    EXPECT_EQ(selection.ids(), (std::vector{b, c, a}));
}

}  // namespace
}  // namespace tessarine_studio
