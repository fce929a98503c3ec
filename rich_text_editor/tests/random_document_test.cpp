// Seeded random documents and edits: after every operation the tree keeps its invariants and
// agrees with the content Delta; every undo and redo lands exactly on the content of its step.
// The loader is fed random and mangled JSON and must fail cleanly or load a sound document.
// (Videos stay out of the edits: every compose forces newlines around them, so a step that
// joined text to a video does not undo to the very same operations.)
#include "delta/errors.h"
#include "document/document.h"
#include "tree_invariants.h"

#include <gmock/gmock.h>

#include <random>

using namespace rich_text_editor;

namespace {

// All draws of a test come from one generator. Adding, removing or reordering a single draw
// therefore changes everything generated after it, and a failing round can no longer be compared
// with an earlier run.
class Random {
public:
    explicit Random(unsigned seed) : rng_(seed) {}
    // Both ends are included. The distribution requires low <= high, so callers must rule out
    // empty ranges themselves.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // Draws from 1 to 100, so 0 never succeeds and 100 always does.
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        // The list must not be empty, because the upper bound would become -1. The result refers
        // into the list, which has to outlive its use; the callers' tables are static or outlast
        // the copy they take.
        return items[between(0, static_cast<int>(items.size()) - 1)];
    }

    // maxLength counts pieces, not characters, and must be at least 1. With a limit of 6 the text
    // can reach 24 characters, since "word" adds four at a time. The result is never empty.
    QString text(int maxLength, bool newlines) {
        // The emoji takes two UTF-16 units in a QString, so code that confuses characters with
        // code points would get its lengths wrong here.
        static const std::vector<QString> pieces = {u"a"_qs, u"b"_qs, u" "_qs, u"word"_qs, u"é"_qs, u"😀"_qs, u"\n"_qs};
        QString out;
        for (int i = between(1, maxLength); i > 0; --i) {
            QString piece = pick(pieces);
            // A newline is swapped for "z" after the draw, so the text has the same number of
            // pieces either way and a caller that ends its lines itself keeps control of where
            // they end.
            if (!newlines && piece == u"\n"_qs) piece = u"z"_qs;
            out += piece;
        }
        return out;
    }

private:
    std::mt19937 rng_;
};

Json inlineAttributes(Random& random) {
    // The empty object is listed twice so that two draws in seven leave the text plain. "footnote"
    // is not a registered key, which sends an unknown attribute through loading, editing and undo.
    static const std::vector<Json> choices = {Json::object(),
                                              Json::object(),
                                              Json{{"bold", true}},
                                              Json{{"italic", true}, {"bold", true}},
                                              Json{{"link", "https://a.example"}},
                                              Json{{"color", "#FF112233"}},
                                              Json{{"footnote", "note"}}};
    return random.pick(choices);
}

// These go on newlines, where they describe the whole line. Some choices set two keys at once,
// such as a list with an indent, so that lines are also built from combined formats. Two draws in
// ten give a plain line.
Json lineAttributes(Random& random) {
    static const std::vector<Json> choices = {Json::object(),
                                              Json::object(),
                                              Json{{"header", 1}},
                                              Json{{"list", "bullet"}},
                                              Json{{"list", "ordered"}},
                                              Json{{"list", "bullet"}, {"indent", 1}},
                                              Json{{"code-block", true}},
                                              Json{{"blockquote", true}},
                                              Json{{"align", "center"}},
                                              Json{{"header", 2}, {"align", "right"}}};
    return random.pick(choices);
}

// Builds 1 to 12 lines of 0 to 4 runs each. Every line is closed by its own newline operation, so
// the list is never empty and always ends in a newline. A line that draws no runs is an empty
// line, and neighbouring runs may carry equal attributes without being joined.
Json randomDocumentJson(Random& random) {
    Json ops = Json::array();
    auto add = [&ops](Json insert, const Json& attributes) {
        Json op = {{"insert", std::move(insert)}};
        // Plain text gets no "attributes" key at all, rather than an empty object.
        if (!attributes.empty()) op["attributes"] = attributes;
        ops.push_back(std::move(op));
    };
    for (int line = random.between(1, 12); line > 0; --line) {
        for (int run = random.between(0, 4); run > 0; --run) {
            if (random.chance(10)) {
                add(Json{{"image", "i.png"}}, Json::object());
            } else {
                // The text before its attributes, whichever order the compiler takes arguments in.
                std::string text = random.text(8, false).toStdString();
                add(std::move(text), inlineAttributes(random));
            }
        }
        add("\n", lineAttributes(random));
    }
    return ops;
}

// A null value asks for the format to be taken away, so these choices both add and remove. Bold
// needs the full constructor for that, because Attribute::bold() carries the value true.
Attribute randomAttribute(Random& random) {
    static const std::vector<Attribute> choices = {Attribute::bold(),
                                                   Attribute::italic(),
                                                   Attribute::link("https://b.example"),
                                                   Attribute::link(nullptr),
                                                   Attribute("bold", AttributeScope::Inline, nullptr),
                                                   Attribute::header(1),
                                                   Attribute::header(nullptr),
                                                   Attribute::list("bullet"),
                                                   Attribute::list("ordered"),
                                                   Attribute::list(nullptr),
                                                   Attribute::blockQuote(),
                                                   Attribute::codeBlock(),
                                                   Attribute::getIndentLevel(1),
                                                   Attribute::getIndentLevel(std::nullopt),
                                                   Attribute::align("center"),
                                                   Attribute::rtl()};
    return random.pick(choices);
}

TEST(RandomDocuments, EveryOperationKeepsTheTreeSound) {
    // The seed is fixed, so the same build repeats the same rounds and the round and step in a
    // failure message lead back to the same edit.
    Random random(20240611);
    for (int round = 0; round < 60; ++round) {
        auto document = Document::fromJson(randomDocumentJson(random));
        ASSERT_EQ(test_support::checkInvariants(*document), "") << "round " << round << " (load)";
        qint64 now = 1'000'000;
        // The clock reads the variable by reference, so advancing it in the loop is enough to move
        // the history's time forward without waiting.
        document->history().setClock([&now] { return now; });
        const Delta initial = document->toDelta();
        std::string trail;  // what happened, for the failure message
        // snapshots[d] is the content when d steps can be undone. Index 0 is the freshly loaded
        // document, where nothing can be undone yet.
        std::vector<Delta> snapshots{initial};
        for (int step = 0; step < 40; ++step) {
            now += 1000;  // every change is an undo step of its own
            const int length = document->length();
            // The final newline keeps the length at 1 or more, so this range is never empty. Both
            // index and span are drawn on each step, even for the operations that do not use them.
            const int index = random.between(0, length - 1);
            // index + span never passes the end, but it may reach it, so a span can include the
            // final newline. Each operation below decides whether it may do so.
            const int span = random.between(0, std::min(12, length - index));
            std::string what;
            // The number of labels sets how often each operation comes up: insert and format three
            // times in ten, delete twice, replace and undo/redo once each.
            switch (random.between(0, 9)) {
                case 0:
                case 1:
                case 2:
                    what = "insert";
                    if (random.chance(15)) {
                        document->insert(index, BlockEmbed::image(u"p.png"_qs));
                    } else {
                        // The text first, then the replaced length: one draw a statement, so
                        // every compiler makes the same run from the seed.
                        const QString text = random.text(6, true);
                        // One less than the rest of the document, so the final newline is not
                        // replaced. With length 10 and index 8 the span may be 2, but at most 1 is
                        // replaced.
                        const int replaced = random.chance(20) ? std::min(span, length - index - 1) : 0;
                        document->insert(index, text, replaced);
                    }
                    break;
                case 3:
                case 4:
                    what = "delete";
                    // Unlike a replacement, a deletion may cover the final newline here; the
                    // document has to keep it.
                    if (span > 0) document->remove(index, span);
                    break;
                case 5:
                case 6:
                case 7:
                    what = "format";
                    // A span of 0 is passed on purpose: it formats at a caret, which for a null
                    // link can still change the text around it.
                    document->format(index, span, randomAttribute(random));
                    break;
                case 8:
                    what = "replace";
                    // A span that reaches the final newline skips the replacement, and then no
                    // text is drawn either. The step still goes through all checks below.
                    if (index + span < length) document->replace(index, span, random.text(4, true));
                    break;
                case 9:
                    what = "undo/redo";
                    if (random.chance(60)) document->undo();
                    else document->redo();
                    break;
            }
            // The content at each depth of the undo list: undo and redo must land on it exactly.
            const std::size_t depth = document->history().undoSteps().size();
            // Undoing from depth 3 must give snapshots[2] back, and redoing must give snapshots[3]
            // again. This only works because the snapshots above the current depth are kept while
            // moving through the history.
            if (what == "undo/redo") {
                ASSERT_LT(depth, snapshots.size());
                ASSERT_TRUE(document->toDelta() == snapshots[depth]) << "round " << round << " step " << step << "\n"
                                                                     << document->toDelta().toString() << "\n"
                                                                     << snapshots[depth].toString() << "\n"
                                                                     << trail;
            } else {
                // An edit after undos starts a new branch, so the snapshots above its depth
                // describe content that redo must no longer reach. Example: from depth 5, two
                // undos lead to 3 and an edit to 4; the vector is cut to five entries and entry 4
                // is overwritten.
                snapshots.resize(depth + 1);
                snapshots[depth] = document->toDelta();
            }
            if (what == "undo/redo" && !document->history().undoSteps().empty())
                trail += "top " + document->history().undoSteps().back().toString() + "\n";
            // The trail is extended before the invariants are checked, so the message for a broken
            // tree already includes the step that broke it.
            trail += what + " " + std::to_string(index) + " " + std::to_string(span) + " -> " +
                     document->toDelta().toString() + "\n";
            ASSERT_EQ(test_support::checkInvariants(*document), "")
                << "round " << round << " step " << step << " (" << what << ")\n"
                << document->root().toString() << "\n"
                << trail;
        }
        // Walks back through the whole history. The depth only falls from a value that already had
        // a snapshot, so the index needs no check here.
        while (document->hasUndo()) {
            document->undo();
            const std::size_t depth = document->history().undoSteps().size();
            ASSERT_TRUE(document->toDelta() == snapshots[depth])
                << "round " << round << " undoing to depth " << depth << "\n"
                << document->toDelta().toString() << "\n"
                << snapshots[depth].toString();
        }
        // Reaching the first content also requires that the history still holds every step of the
        // round: if it dropped its oldest ones, the walk would stop at a later state.
        ASSERT_TRUE(document->toDelta() == initial) << "round " << round << "\n"
                                                    << document->toDelta().toString() << "\n"
                                                    << initial.toString() << "\n"
                                                    << trail;
        while (document->hasRedo()) {
            document->redo();
            const std::size_t depth = document->history().undoSteps().size();
            // Here the depth grows, so it is compared with the size before it is used as an index.
            // Redo may climb above the depth at which the steps ended, if the last of them were
            // undos.
            ASSERT_TRUE(depth < snapshots.size() && document->toDelta() == snapshots[depth]) << "round " << round;
        }
        ASSERT_EQ(test_support::checkInvariants(*document), "") << "round " << round;
    }
}

// Objects and lists are only drawn at depth 1 or less. The callers start at 1, so a container
// holds nothing but simple values and the recursion ends after one level.
Json randomJsonValue(Random& random, int depth) {
    switch (random.between(0, depth > 1 ? 5 : 7)) {
        case 0:
            return nullptr;
        case 1:
            return random.chance(50);
        case 2:
            // Zero and negative numbers are included, which can end up as the count of a "retain"
            // or "delete".
            return random.between(-3, 5);
        case 3:
            return 2.5;
        case 4:
            return random.text(3, true).toStdString();
        case 5:
            // A lone newline has its own case, since random text seldom consists of just that, and
            // it gives more inputs a chance of forming a complete document.
            return "\n";
        case 6: {
            Json object = Json::object();
            // Names of operations, embeds and attributes make objects that come close to valid
            // ones and so get further into the loader than arbitrary keys would. A key drawn twice
            // overwrites its earlier value, so the object can have fewer entries than the loop has
            // turns.
            static const std::vector<std::string> keys = {"insert", "retain", "delete", "attributes",
                                                          "image",  "video",  "bold",   "x"};
            for (int i = random.between(0, 3); i > 0; --i)
                object[random.pick(keys)] = randomJsonValue(random, depth + 1);
            return object;
        }
        default: {
            Json list = Json::array();
            for (int i = random.between(0, 3); i > 0; --i) list.push_back(randomJsonValue(random, depth + 1));
            return list;
        }
    }
}

// Even rounds build operation lists from scratch, odd rounds damage one operation of a well-formed
// document. Each input must either load into a sound tree or be refused with one of the three
// error types caught below; another exception type escapes the handlers and fails the test.
TEST(RandomDocuments, TheLoaderSurvivesAnyInput) {
    Random random(77);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        Json input;
        if (round % 2 == 0) {
            input = Json::array();
            for (int i = random.between(0, 6); i > 0; --i) {
                Json op = randomJsonValue(random, 1);
                // Most operations become inserts, because a list with many other values would
                // rarely load.
                if (random.chance(70)) op = Json{{"insert", randomJsonValue(random, 1)}};
                // Attributes are only set on an object: the random operation may be a number, a
                // string or a list, which cannot be indexed by key.
                if (random.chance(30) && op.is_object()) op["attributes"] = randomJsonValue(random, 1);
                input.push_back(op);
            }
        } else {
            // A sound document with one operation mangled.
            input = randomDocumentJson(random);
            // The generated list has at least one newline operation, so there is always an element
            // to replace. When the last one is hit, the document can also lose its closing
            // newline.
            input[random.between(0, static_cast<int>(input.size()) - 1)] = randomJsonValue(random, 1);
        }
        try {
            auto document = Document::fromJson(input);
            ++loaded;
            ASSERT_EQ(test_support::checkInvariants(*document), "") << dumpJson(input);
            // A loaded document must also accept edits. Inserting one character at the start and
            // removing it again works on any length, and the tree is checked once more afterwards.
            document->insert(0, u"x"_qs);
            document->remove(0, 1);
            ASSERT_EQ(test_support::checkInvariants(*document), "") << dumpJson(input);
        } catch (const InvalidArgumentError&) {
        } catch (const TypeError&) {
        } catch (const StateError&) {
        }
    }
    // Guards against a test that passes because nearly everything is refused: more than 30 of the
    // 3000 inputs have to load for the tree checks to mean something.
    EXPECT_GT(loaded, 30);
}

}  // namespace
