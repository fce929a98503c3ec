/*
 * Checks link handling in the editor, from the text of an address up to the Ctrl+K and Ctrl+F
 * shortcuts. The first test compares LinkValidator with linkTargetToOpen on the same inputs. The
 * shortcut tests build an EditorFixture from delta JSON, replace the dialog hooks with lambdas,
 * send the key and compare what the hook did, how often the signal fired and, for Ctrl+K, the
 * resulting delta and selection. Another test asks getLinkRange for the extent of a link that is
 * split over differently styled leaves.
 */
#include "editor_fixture.h"

#include "common/link_validator.h"
#include "document/nodes/leaf.h"
#include "editor/rich_text_link.h"

#include <gtest/gtest.h>

using namespace rich_text_editor;
using namespace rich_text_editor::testing;

// The two functions may disagree: validation judges the text as typed, while the opener trims it
// and puts https in front of what has no known prefix. So a row can be invalid and still open, as
// the first one does.
TEST(Links, ValidatorAndTheAddressATapOpens) {
    struct Case {
        const char* link;
        bool valid;
        const char* scheme;  // of the address opened; empty: nothing opens
    };
    const Case cases[] = {
        {"example.org/a", false, "https"},
        {"  mailto:a@example.org ", false, "mailto"},  // untrimmed it starts with blanks; trimmed it is known
        {"mailto:a@example.org", true, "mailto"},
        {"HTTPS://example.org", false, "https"},  // prefixes are case-sensitive: one is put in front
        {"ftp://example.org/f", false, "https"},
        {"file:///etc/passwd", false, "https"},
        {"javascript:alert(1)", false, "https"},
        {"   ", false, ""},
        {"https://example.org", true, "https"},
    };
    for (const Case& c : cases) {
        const QString link = QString::fromUtf8(c.link);
        EXPECT_EQ(LinkValidator::validate(link), c.valid) << c.link;
        const QUrl url = linkTargetToOpen(link);
        // An empty expected scheme needs its own check, because a URL that has a path but no
        // scheme would also compare equal to it.
        if (!*c.scheme) EXPECT_TRUE(url.isEmpty()) << c.link;
        else EXPECT_EQ(url.scheme(), QString::fromUtf8(c.scheme)) << c.link;
    }
    EXPECT_EQ(linkTargetToOpen(QStringLiteral(" example.org/a ")), QUrl(QStringLiteral("https://example.org/a")));
    // The same ftp address fails in the table above; a prefix passed as second argument makes it
    // valid.
    EXPECT_TRUE(LinkValidator::validate(QStringLiteral("ftp://example.org/f"), {QStringLiteral("ftp://")}));
    // QUrl lowercases the scheme while parsing, so capitals pass here although the validator's
    // prefix match rejects them.
    EXPECT_TRUE(UriExt::isHttpBasedUrl(QUrl(QStringLiteral("HTTPS://example.org"))));
    EXPECT_FALSE(UriExt::isHttpBasedUrl(QUrl(QStringLiteral("mailto:a@example.org"))));
}

TEST(Links, CtrlKCases) {
    // The link covers offsets 3 to 7, so a caret at 5 sits in the middle of it, and range(3, 7)
    // selects the same word in the unlinked text.
    const std::string linked =
        R"([{"insert":"go "},{"insert":"here","attributes":{"link":"https://a.org"}},{"insert":" now\n"}])";
    struct Case {
        const char* name;
        std::string before;
        TextSelection selection;
        RichTextLink offered;
        // No value means the dialog was dismissed; a RichTextLink whose link has no value asks for
        // the link to be removed and the text kept.
        std::optional<RichTextLink> answer;
        std::string after;
    };
    const Case cases[] = {
        {"inside a link: the whole link is replaced",
         linked,
         TextSelection::collapsed(5),
         {QStringLiteral("here"), QStringLiteral("https://a.org")},
         RichTextLink{QStringLiteral("there"), QStringLiteral("https://b.org")},
         R"([{"insert":"go "},{"insert":"there","attributes":{"link":"https://b.org"}},{"insert":" now\n"}])"},
        {"a selection becomes a link",
         R"([{"insert":"go here now\n"}])",
         TextSelection::range(3, 7),
         {QStringLiteral("here"), std::nullopt},
         RichTextLink{QStringLiteral("here"), QStringLiteral("https://a.org")},
         linked},
        {"a caret outside links inserts the text as a link",
         R"([{"insert":"go  now\n"}])",
         TextSelection::collapsed(3),
         {QString(), std::nullopt},
         RichTextLink{QStringLiteral("here"), QStringLiteral("https://a.org")},
         linked},
        {"removing keeps the text",
         linked,
         TextSelection::collapsed(5),
         {QStringLiteral("here"), QStringLiteral("https://a.org")},
         RichTextLink{QStringLiteral("here"), std::nullopt},
         R"([{"insert":"go here now\n"}])"},
        {"an empty text deletes the link",
         linked,
         TextSelection::collapsed(5),
         {QStringLiteral("here"), QStringLiteral("https://a.org")},
         RichTextLink{QString(), QStringLiteral("https://a.org")},
         R"([{"insert":"go  now\n"}])"},
        {"dismissing changes nothing",
         linked,
         TextSelection::collapsed(5),
         {QStringLiteral("here"), QStringLiteral("https://a.org")},
         std::nullopt,
         linked},
        {"adjacent links are two ranges",
         R"([{"insert":"ab","attributes":{"link":"https://a.org"}},{"insert":"cd","attributes":{"link":"https://c.org"}},{"insert":"\n"}])",
         TextSelection::collapsed(1),
         {QStringLiteral("ab"), QStringLiteral("https://a.org")},
         RichTextLink{QStringLiteral("xy"), QStringLiteral("https://x.org")},
         R"([{"insert":"xy","attributes":{"link":"https://x.org"}},{"insert":"cd","attributes":{"link":"https://c.org"}},{"insert":"\n"}])"},
    };
    for (const Case& c : cases) {
        EditorFixture f(c.before, c.selection);
        std::optional<RichTextLink> offered;
        f.editor->linkDialog = [&](const RichTextLink& link) {
            offered = link;
            return c.answer;
        };
        int signalled = 0;
        QObject::connect(f.editor.get(), &RichEditor::linkShortcutRequested, [&] { ++signalled; });
        f.key(Qt::Key_K, Qt::ControlModifier);
        f.settle();
        // Stops the test when the hook never ran, since the next line dereferences the optional.
        ASSERT_TRUE(offered) << c.name;
        EXPECT_EQ(*offered, c.offered) << c.name << ": offered " << offered->text.toStdString();
        EXPECT_EQ(signalled, 1) << c.name;
        EXPECT_EQ(f.delta(), deltaOf(c.after)) << c.name;
        // Offsets stay even when the text changes length: with the link deleted, the caret at 5
        // stands inside "now".
        EXPECT_EQ(f.selection(), c.selection) << c.name << ": the selection keeps its offsets";
    }
}

TEST(Links, LinkRangeStopsAtAnotherTarget) {
    auto doc = docOf(
        R"([{"insert":"x"},{"insert":"a","attributes":{"link":"https://a.org"}},{"insert":"b","attributes":{"link":"https://a.org","bold":true}},)"
        R"({"insert":"c","attributes":{"link":"https://c.org"}},{"insert":"\n"}])");
    // Offset 2 is the border between "a" and the bold "b". Both leaves carry the same address, so
    // either one must give 1 to 3, ending before "c".
    const SegmentLeafNode found = doc->querySegmentLeafNode(2);
    ASSERT_TRUE(found.leaf);
    EXPECT_EQ(getLinkRange(*found.leaf), (TextRange{1, 3}));
}

TEST(Links, CtrlFOpensTheSearchHook) {
    EditorFixture f(R"([{"insert":"ab\n"}])");
    int searches = 0;
    int signalled = 0;
    f.editor->searchDialog = [&] { ++searches; };
    QObject::connect(f.editor.get(), &RichEditor::searchShortcutRequested, [&] { ++signalled; });
    f.key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(signalled, 1);
}
