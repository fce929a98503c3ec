/*
 * Checks how local edits become tracked-insert and tracked-delete marks, how marked text is listed
 * as changes, and how accepting or rejecting a change alters the document. TrackedDocument plays
 * the editor: edit() changes the document at once and queues an event with the content from
 * before, then settle() feeds the events to PendingTracking and composes the delta it gives back.
 * The remaining tests call the functions directly: trackedChangesOf lists the marked runs,
 * reviewDelta turns one of them into a delta, and stillTracked tells whether a listed change still
 * fits the content.
 */
#include "features/manuscript/review/tracked_changes.h"

#include "delta/json.h"
#include "document/document.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;
namespace rte = rich_text_editor;

// Documents are compared as this text, so the split into ops and the order of attributes must
// match an expectation, not just the visible text.
std::string json(const rte::Delta& d) { return rte::dumpJson(d.toJson()); }

rte::Delta fromJson(const char* text) { return rte::Delta::fromJson(rte::Json::parse(text)); }

// A document whose edits are tracked as the editor tracks them: each change event is handled in
// order, and tracking waits until no later edit stands in the document.
struct TrackedDocument {
    std::unique_ptr<rte::Document> doc;
    QString author;
    // Carries the tracking across several events, because a delta worked out for one event no
    // longer fits once a later edit has moved the text.
    PendingTracking pending;
    // Events wait here until settle(), so a case can compose several edits before the first one is
    // handled.
    std::vector<rte::DocChange> events;

    TrackedDocument(const char* content, QString who)
        : doc(rte::Document::fromDelta(fromJson(content))), author(std::move(who)) {}

    void edit(const rte::Delta& change) {
        // Taken before the compose: a deletion says only how many characters go, and their text
        // can be read back only from the earlier content.
        const rte::Delta before = doc->toDelta();
        doc->compose(change, rte::ChangeSource::Local);
        events.push_back({before, change, rte::ChangeSource::Local});
    }
    // Delivers the queued events.
    void settle() {
        // Each event is paired with its own earlier content, not with the document as it now
        // stands. With "ab", an x typed at 1 and then one character deleted at 2, the first
        // tracking delta is written for "axb" while the document already holds "ax"; onChange gets
        // both the change and its tracking so that the two can be brought together.
        for (const rte::DocChange& e : events) pending.onChange(e.change, toTrackingDelta(e.change, e.before, author));
        events.clear();
        // An empty result means there is nothing to mark, and the document stays as it is. The
        // marks are composed here and not through edit(), so they queue no event and are not
        // tracked in turn.
        if (auto t = pending.take()) doc->compose(*t, rte::ChangeSource::Silent);
    }
    std::string content() const { return json(doc->toDelta()); }
};

TEST(TrackedChanges, TrackingCases) {
    struct Case {
        const char* name;
        const char* content;
        std::vector<const char*> edits;  // composed one after another before the events arrive
        const char* expected;
    };
    // A deletion is undone by putting the text back with a tracked-delete mark. The restored text
    // carries that mark alone: "new" loses both its bold and the other author's tracked-insert.
    // When typing over "abc" in "abcdefg", k goes in at 3, the first three characters go, and the
    // marks bring "abc" back in front of k. Text typed inside another author's insertion arrives
    // with that author's mark and must end up with Pen's.
    const std::vector<Case> cases = {
        {"typed letters",
         R"([{"insert":"x\n"}])",
         {R"([{"retain":1},{"insert":"abc"}])"},
         R"([{"insert":"x"},{"insert":"abc","attributes":{"tracked-insert":"Pen"}},{"insert":"\n"}])"},
        {"backspace keeps the letter",
         R"([{"insert":"abc\n"}])",
         {R"([{"retain":2},{"delete":1}])"},
         R"([{"insert":"ab"},{"insert":"c","attributes":{"tracked-delete":"Pen"}},{"insert":"\n"}])"},
        {"a deleted image comes back as a character",
         R"([{"insert":"a"},{"insert":{"image":"p.png"}},{"insert":"\n"}])",
         {R"([{"retain":1},{"delete":1}])"},
         R"([{"insert":"a"},{"insert":"￼","attributes":{"tracked-delete":"Pen"}},{"insert":"\n"}])"},
        {"formatting is not tracked",
         R"([{"insert":"word\n"}])",
         {R"([{"retain":4,"attributes":{"bold":true}}])"},
         R"([{"insert":"word","attributes":{"bold":true}},{"insert":"\n"}])"},
        {"deleting another's insertion marks it deleted",
         R"([{"insert":"a"},{"insert":"new","attributes":{"tracked-insert":"Other","bold":true}},{"insert":"\n"}])",
         {R"([{"retain":1},{"delete":3}])"},
         R"([{"insert":"a"},{"insert":"new","attributes":{"tracked-delete":"Pen"}},{"insert":"\n"}])"},
        {"typing inside another's insertion",
         R"([{"insert":"ab","attributes":{"tracked-insert":"Other"}},{"insert":"\n"}])",
         {R"([{"retain":1},{"insert":"k","attributes":{"tracked-insert":"Other"}}])"},
         R"([{"insert":"a","attributes":{"tracked-insert":"Other"}},{"insert":"k","attributes":{"tracked-insert":"Pen"}},{"insert":"b","attributes":{"tracked-insert":"Other"}},{"insert":"\n"}])"},
        {"enter",
         R"([{"insert":"ab\n"}])",
         {R"([{"retain":1},{"insert":"\n"}])"},
         R"([{"insert":"a"},{"insert":"\n","attributes":{"tracked-insert":"Pen"}},{"insert":"b\n"}])"},
        // Typing over a selection inserts behind the range, then deletes the range.
        {"typing over a selection",
         R"([{"insert":"abcdefg\n"}])",
         {R"([{"retain":3},{"insert":"k"}])", R"([{"delete":3}])"},
         R"([{"insert":"abc","attributes":{"tracked-delete":"Pen"}},{"insert":"k","attributes":{"tracked-insert":"Pen"}},{"insert":"defg\n"}])"},
        {"two keystrokes before the events arrive",
         R"([{"insert":"ab\n"}])",
         {R"([{"retain":1},{"insert":"x"}])", R"([{"retain":2},{"delete":1}])"},
         R"([{"insert":"a"},{"insert":"x","attributes":{"tracked-insert":"Pen"}},{"insert":"b","attributes":{"tracked-delete":"Pen"}},{"insert":"\n"}])"},
    };
    for (const Case& c : cases) {
        TrackedDocument d(c.content, u"Pen"_s);
        // All edits of a case are composed before settle() runs, which is what makes the cases
        // with two edits meet a document that has already moved on.
        for (const char* e : c.edits) d.edit(fromJson(e));
        d.settle();
        EXPECT_EQ(d.content(), c.expected) << c.name;
    }
}

TEST(TrackedChanges, NothingTrackedGivesNoChange) {
    // A change that only formats gives an empty optional and not an empty delta, so a caller can
    // skip the compose altogether.
    EXPECT_FALSE(toTrackingDelta(fromJson(R"([{"retain":2,"attributes":{"bold":true}}])"),
                                 fromJson(R"([{"insert":"ab\n"}])"), u"Pen"_s));
    // The numbers are an offset and a length. In "ab", image, "cd" the image takes one position,
    // so three positions from 1 are b, the image and c, with U+FFFC standing for the image.
    EXPECT_EQ(extractText(fromJson(R"([{"insert":"ab"},{"insert":{"image":"x"}},{"insert":"cd\n"}])"), 1, 3),
              u"b\uFFFCc"_s);
}

TEST(TrackedChanges, RunsMergeByKindAndAuthor) {
    struct Case {
        const char* name;
        const char* content;
        // The values are, in order, offset, length, true for an insertion or false for a deletion,
        // author and text.
        std::vector<TrackedChange> expected;
    };
    // Neighbouring ops join into one change when kind and author agree, whatever other formatting
    // they carry: a bold "ab" and a plain "cd" by A give one change of length 4. A mark whose
    // author is null is no change, yet the embed under it still takes a position, so the "a"
    // behind it starts at 1. Where both marks stand on one text, the insertion and its author win.
    const std::vector<Case> cases = {
        {"two authors side by side",
         R"([{"insert":"ab","attributes":{"tracked-insert":"A"}},{"insert":"cd","attributes":{"tracked-insert":"B"}},{"insert":"\n"}])",
         {{0, 2, true, u"A"_s, u"ab"_s}, {2, 2, true, u"B"_s, u"cd"_s}}},
        {"an insertion then a deletion",
         R"([{"insert":"x "},{"insert":"ab","attributes":{"tracked-insert":"A"}},{"insert":"cd","attributes":{"tracked-delete":"A"}},{"insert":"\n"}])",
         {{2, 2, true, u"A"_s, u"ab"_s}, {4, 2, false, u"A"_s, u"cd"_s}}},
        {"halves differing in boldness",
         R"([{"insert":"ab","attributes":{"tracked-insert":"A","bold":true}},{"insert":"cd","attributes":{"tracked-insert":"A"}},{"insert":"\n"}])",
         {{0, 4, true, u"A"_s, u"abcd"_s}}},
        {"both marks count as an insertion",
         R"([{"insert":"ab","attributes":{"tracked-delete":"B","tracked-insert":"A"}},{"insert":"\n"}])",
         {{0, 2, true, u"A"_s, u"ab"_s}}},
        {"an embed and a null author",
         R"([{"insert":{"image":"p"},"attributes":{"tracked-delete":null}},{"insert":"a","attributes":{"tracked-delete":"C"}},{"insert":"\n"}])",
         {{1, 1, false, u"C"_s, u"a"_s}}},
        {"plain text", R"([{"insert":"nothing\n"}])", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(trackedChangesOf(fromJson(c.content)), c.expected) << c.name;
}

TEST(TrackedChanges, AcceptAndReject) {
    const char* content =
        R"([{"insert":"a"},{"insert":"new","attributes":{"tracked-insert":"A"}},{"insert":"b"},{"insert":"old","attributes":{"tracked-delete":"A"}},{"insert":"c\n"}])";
    struct Case {
        // Index 0 is the insertion "new" at offsets 1 to 3, index 1 the deletion "old" at offsets
        // 5 to 7, in the order trackedChangesOf lists them.
        int index;
        bool accept;
        const char* expected;
    };
    // Accepting an insertion and rejecting a deletion both keep the text and take the mark off,
    // after which the text joins its plain neighbours ("anewb", "boldc"). The other two choices
    // remove the text. The change that was not reviewed keeps its mark in each case.
    const std::vector<Case> cases = {
        {0, true, R"([{"insert":"anewb"},{"insert":"old","attributes":{"tracked-delete":"A"}},{"insert":"c\n"}])"},
        {0, false, R"([{"insert":"ab"},{"insert":"old","attributes":{"tracked-delete":"A"}},{"insert":"c\n"}])"},
        {1, true, R"([{"insert":"a"},{"insert":"new","attributes":{"tracked-insert":"A"}},{"insert":"bc\n"}])"},
        {1, false, R"([{"insert":"a"},{"insert":"new","attributes":{"tracked-insert":"A"}},{"insert":"boldc\n"}])"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh document, because reviewing one change alters the content
        // the other cases expect.
        auto doc = rte::Document::fromDelta(fromJson(content));
        const auto changes = trackedChangesOf(doc->toDelta());
        doc->compose(reviewDelta(changes[c.index], c.accept), rte::ChangeSource::Silent);
        EXPECT_EQ(json(doc->toDelta()), c.expected) << c.index << c.accept;
    }
    // All of them from the last to the first equals one by one from the end.
    auto all = rte::Document::fromDelta(fromJson(content));
    const auto changes = trackedChangesOf(all->toDelta());
    // The list was read once, so its offsets hold only while nothing in front of them changes
    // length. Going backwards keeps them valid: removing "old" at 5 leaves "new" at 1, whereas
    // removing text from the front would shift every later change.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        all->compose(reviewDelta(*it, true), rte::ChangeSource::Silent);
    EXPECT_EQ(json(all->toDelta()), R"([{"insert":"anewbc\n"}])");
}

TEST(TrackedChanges, AStaleChangeNoLongerMatches) {
    const rte::Delta content =
        fromJson(R"([{"insert":"ab"},{"insert":"new","attributes":{"tracked-insert":"A"}},{"insert":"\n"}])");
    // The change as a list would have captured it: three characters at offset 2, inserted by A.
    const TrackedChange listed{2, 3, true, u"A"_s, u"new"_s};
    EXPECT_TRUE(stillTracked(content, listed));
    // The text moved on, the author or the kind changed: act on nothing.
    const rte::Delta moved = content.compose(fromJson(R"([{"insert":"x"}])"));
    // With an x in front, offsets 2 to 4 now hold "bne" and the insertion starts at 3, so the old
    // position must not be acted on.
    EXPECT_FALSE(stillTracked(moved, listed));
    EXPECT_FALSE(stillTracked(content, {2, 3, true, u"B"_s, u"new"_s}));
    EXPECT_FALSE(stillTracked(content, {2, 3, false, u"A"_s, u"new"_s}));
    // Part of a run does not match either: "ne" is marked text by the right author, but the run is
    // three characters long.
    EXPECT_FALSE(stillTracked(content, {2, 2, true, u"A"_s, u"ne"_s}));
}

TEST(TrackedChanges, AuthorColours) {
    // Fixed values pin the colour to the name, so an author keeps the same one between runs. An
    // empty name has a colour too.
    const std::vector<std::pair<QString, QRgb>> cases = {
        {u"Author"_s, 0xFF1565C0}, {u"abc"_s, 0xFFBF360C}, {QString(), 0xFF2E7D32}};
    for (const auto& [name, colour] : cases) EXPECT_EQ(authorColor(name), colour) << name.toStdString();
    EXPECT_EQ(authorColor(u"Mara"_s), authorColor(u"Mara"_s));
}

TEST(TrackedChanges, PanelTexts) {
    EXPECT_EQ(pendingChangesLabel(0), u"0 pending changes"_s);
    EXPECT_EQ(pendingChangesLabel(1), u"1 pending change"_s);
    EXPECT_EQ(pendingChangesLabel(2), u"2 pending changes"_s);
    // The preview is trimmed, and text with nothing but whitespace gets a placeholder so that it
    // doesn't show as blank.
    EXPECT_EQ(changePreview(u" \n\t "_s), u"(whitespace)"_s);
    EXPECT_EQ(changePreview(u"  word \n"_s), u"word"_s);
    // The limit is 80 characters: 81 are cut to 80 plus an ellipsis, while exactly 80 stay whole.
    EXPECT_EQ(changePreview(QString(81, u'a')), QString(80, u'a') + u"…"_s);
    EXPECT_EQ(changePreview(QString(80, u'a')), QString(80, u'a'));
}

}  // namespace
}  // namespace tessarine_studio
