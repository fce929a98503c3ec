// The AI tools' methods. This server has no language model: each answer follows fixed local
// rules from what the call carries, shaped as the studio reads a model's answer, so that every
// path of the tools can be driven against it.

#include "data/data_service_impl.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <QString>

namespace tessarine_server::data {

namespace {

// Keeps a suggestion beside its offset in the text, so that edits found by separate searches can
// be put in reading order before the offset is dropped.
struct Edit {
    qsizetype at = 0;
    Json suggestion;
};

Json suggestionOf(const QString& type, const QString& original, const QString& suggested, const char* explanation,
                  const char* severity) {
    return Json{{"type", type.toStdString()},
                {"original", original.toStdString()},
                {"suggested", suggested.toStdString()},
                {"explanation", explanation},
                {"severity", severity}};
}

// The first intensifier before a word ("very cold" → "cold") and the first doubled word
// ("the the" → "the"), in the order they stand in the text.
Json editorAnalysis(const QString& text) {
    // The leading \b keeps "every cold" from matching, since no word boundary stands inside
    // "every". Just one plain space may follow the intensifier. Straight and curly apostrophes
    // count as part of the word. Being static, the pattern is built once and then reused.
    static const QRegularExpression intensifier(QStringLiteral("\\b(very|really) ([A-Za-z][A-Za-z'\u2019]*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // \s+ lets the pair span a line break, and the closing \b stops "the theme" from counting as a
    // doubled "the". The back reference ignores case as well, so "The the" matches.
    static const QRegularExpression doubled(QStringLiteral("\\b([A-Za-z][A-Za-z'\u2019]*)\\s+\\1\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<Edit> edits;
    // One match is taken from each pattern, so an answer holds two suggestions at most, however
    // long the text is. The whole match goes into "original", which lets the reader find the
    // passage by its exact words.
    if (const auto m = intensifier.match(text); m.hasMatch()) {
        QString word = m.captured(2);
        // "Very cold" opens its sentence: "Cold" does then.
        if (m.captured(1).front().isUpper()) word[0] = word[0].toUpper();
        edits.push_back({m.capturedStart(), suggestionOf(QStringLiteral("style"), m.captured(0), word,
                                                         "Cut the intensifier.", "minor")});
    }
    // The first of the two words is the one kept, so "The the" becomes "The" and a sentence keeps
    // its capital.
    if (const auto m = doubled.match(text); m.hasMatch())
        edits.push_back({m.capturedStart(), suggestionOf(QStringLiteral("grammar"), m.captured(0), m.captured(1),
                                                         "The word is repeated.", "moderate")});
    // Both patterns can match at the same offset: "very very cold" gives "very very" twice, at 0.
    // The stable sort then leaves the style edit ahead of the grammar edit, so the answer is the
    // same every time.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    Json suggestions = Json::array();
    for (auto& e : edits) suggestions.push_back(std::move(e.suggestion));
    // Counted before the array is moved into the answer below. One suggestion reads "Found 1
    // edit.", none reads "Found 0 edits."
    const std::size_t n = suggestions.size();
    const std::string summary = "Found " + std::to_string(n) + (n == 1 ? " edit." : " edits.");
    return Json{{"summary", summary}, {"suggestions", std::move(suggestions)}};
}

// One colour per palette, so that a test can tell the pictures apart.
QColor paletteColour(const std::string& palette) {
    // Values are 0xAARRGGBB with a full alpha byte. Keys must match the palette's name exactly,
    // including case and the ampersand; any other name falls through to the mid grey below.
    static const std::map<std::string, QRgb> kColours = {
        {"Dark & Moody", 0xFF2B2D42}, {"Warm & Golden", 0xFFC8963E}, {"Cool & Blue", 0xFF3A6EA5},
        {"Vibrant", 0xFFE4572E},      {"Monochrome", 0xFF6B6B6B},    {"Earthy", 0xFF7A5C3E},
        {"Pastel", 0xFFF4B6C2},
    };
    const auto it = kColours.find(palette);
    return QColor::fromRgba(it == kColours.end() ? 0xFF888888 : it->second);
}

// Width, then height, in pixels. A name other than the two tested, an empty one included, gives
// the upright 2:3 page.
QSize coverSize(const std::string& imageSize) {
    if (imageSize == "Square") return {320, 320};
    if (imageSize == "Landscape") return {384, 256};
    return {256, 384};
}

// Fills one flat colour and encodes it in memory. A back cover uses the same palette at 100/160 of
// its brightness, so front and back of one palette still differ. Base64 lets the bytes travel
// inside a JSON string.
std::string coverPng(const std::string& imageSize, const std::string& palette, bool back) {
    QImage image(coverSize(imageSize), QImage::Format_RGB32);
    const QColor colour = paletteColour(palette);
    image.fill(back ? colour.darker(160) : colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

// Shared by generateNames and recordHistory, so a run made here and one made elsewhere meet the
// same ceiling. The wording of both errors repeats the number and has to change with it.
constexpr std::int64_t kMaxNames = 50;
// Measured on a QString, so the unit is UTF-16 code units: a character outside the basic plane,
// such as an emoji, counts as two.
constexpr qsizetype kMaxNameLength = 200;

// "<Name> (<note>)", as a model is asked to answer; the same list every time, numbered past its end.
Json namesFor(const std::string& nameType, const std::string& gender, std::int64_t count) {
    using List = std::vector<std::pair<const char*, const char*>>;
    static const List kFemale = {{"Brielle Thorne", "quiet lighthouse keeper"}, {"Fiora Vale", "sharp-tongued smuggler"},
                                 {"Helena Marsh", "weary field surgeon"},       {"Juniper Quill", "restless cartographer"},
                                 {"Dalia Frost", "exiled court poet"}};
    static const List kMale = {{"Alden Crow", "soft-spoken blacksmith"}, {"Corin Ash", "reckless heir"},
                               {"Evander Pike", "loyal old soldier"},    {"Gareth Stone", "grim ferryman"},
                               {"Ivo Wren", "cheerful thief"}};
    static const List kPlaces = {{"Saltmere", "fog-bound harbour town"}, {"Greywater Reach", "drowned river valley"},
                                 {"Emberfall", "city of ash and glass"}, {"Thornwick", "walled market village"},
                                 {"Hollowmere", "silent lake ruins"}};
    static const List kGroups = {{"The Lantern Guild", "keepers of old roads"}, {"Order of the Tide", "sea-bound knights"},
                                 {"Ashen Court", "exiled nobles"},              {"The Quiet Hand", "guild of spies"},
                                 {"Ironbound Company", "mercenary traders"}};
    static const List kTitles = {{"The Salt and the Stars", "a voyage of exile"}, {"Embers of the North", "a frozen war"},
                                 {"A Crown of Tides", "drowned royalty"},         {"The Lantern Road", "a long pilgrimage"},
                                 {"Glass and Ashes", "a city's fall"}};
    List list;
    // The name type decides first, and gender matters only when the type is none of these three.
    // With neither gender matched, the two lists are interleaved: Brielle Thorne, Alden Crow,
    // Fiora Vale, Corin Ash and so on. That loop indexes kMale by the size of kFemale, so the two
    // must stay equally long.
    if (nameType == "Place") list = kPlaces;
    else if (nameType == "Organization") list = kGroups;
    else if (nameType == "Title") list = kTitles;
    else if (gender == "Female") list = kFemale;
    else if (gender == "Male") list = kMale;
    else for (std::size_t i = 0; i < kFemale.size(); ++i) list.insert(list.end(), {kFemale[i], kMale[i]});
    Json names = Json::array();
    for (std::int64_t i = 0; i < count; ++i) {
        const auto& [name, note] = list[std::size_t(i) % list.size()];
        // The first pass through the list has round 0 and adds no number. With the five female
        // names, i = 5 gives index 0 and round 1, so the sixth answer is "Brielle Thorne 2 (quiet
        // lighthouse keeper)". The interleaved list has ten entries, so numbering starts there at
        // the eleventh.
        const std::int64_t round = i / std::int64_t(list.size());
        names.push_back(std::string(name) + (round ? " " + std::to_string(round + 1) : "") + " (" + note + ")");
    }
    return names;
}

}  // namespace

// Called at the top of each handler that makes an answer, before any work or history entry. The
// history reads and recordHistory do not call it, so past runs stay readable while AI is off. An
// author without a profile record passes.
void DataServiceImpl::requireAiEnabled(const Call& call) const {
    if (auto profile = store_.get(call.author()); profile && !flagOf(profile->body, "aiEnabled", true)) {
        // The exception's name stands both in the outer object and inside its data, next to the
        // endpoint that was refused.
        Json data = {{"__className__", "AiDisabledException"}, {"feature", call.method.endpoint}};
        throw ApiError(403, "AI is turned off for this author",
                       Json{{"className", "AiDisabledException"}, {"data", data}});
    }
}

void DataServiceImpl::registerAiTools() {
    // The analysis is returned as a string of JSON text, not as an object, because a model's
    // answer also arrives as text that the caller has to parse.
    add("aiEditor", "analyzeText", [this](Call& c) -> Json {
        requireAiEnabled(c);
        return tessarine_client::dumpJson(editorAnalysis(QString::fromStdString(c.text("text"))));
    });

    // A read of the whole book as a model gives it: prose around one object whose summary holds
    // a raw line break, which strict JSON does not allow and the studio must still read.
    add("manuscriptAnalysis", "analyzeBook", [this](Call& c) -> Json {
        requireAiEnabled(c);
        const StoredRecord book = load(c.text("bookId"), "Book", c.session);
        const std::string title = book.body.value("title", std::string());
        auto drafts = store_.listBy("Draft", "bookId", book.id);
        // The last draft listed is the fallback, and a draft flagged active replaces it. If
        // several carry the flag, the last of them wins. The pointer looks into drafts, so that
        // list must outlive the counting below.
        const StoredRecord* active = drafts.empty() ? nullptr : &drafts.back();
        for (const auto& d : drafts)
            if (flagOf(d.body, "isActive")) active = &d;
        // Both stay at zero for a book without drafts, and the assessment then reads "0 chapters,
        // 0 scenes".
        std::size_t chapters = 0, scenes = 0;
        if (active) {
            for (const auto& chapter : store_.listBy("Chapter", "draftId", active->id)) {
                ++chapters;
                scenes += store_.listBy("Scene", "chapterId", chapter.id).size();
            }
        }
        const auto counted = [](std::size_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        // Each sentence is serialised by itself, so quotes and backslashes in the title are
        // escaped properly. The two strings are joined afterwards by hand, because a serialiser
        // would have escaped the line break between them.
        const std::string firstLine = tessarine_client::dumpJson(Json("\"" + title + "\" has a clear premise."));
        const std::string secondLine = tessarine_client::dumpJson(Json("Its opening sets the tone."));
        Json rest = {
            {"strengths", {"A distinct narrative voice.", "Scenes end on a question."}},
            {"concerns", {"The middle chapters slow down."}},
            {"sections",
             {{{"title", "Structure"},
               {"assessment", counted(chapters, "chapter", "chapters") + ", " + counted(scenes, "scene", "scenes")}}}},
            {"nextSteps", {"Tighten the middle.", "Read the dialogue aloud."}}};
        std::string members = tessarine_client::dumpJson(rest);
        members.erase(0, 1);  // its opening brace: the summary comes first
        // Drops the closing quote of the first sentence and the opening quote of the second,
        // leaving one string with a raw line break in it. The comma is right only because rest
        // always has members after its brace.
        const std::string object = "{\"summary\":" + firstLine.substr(0, firstLine.size() - 1) + "\n" +
                                   secondLine.substr(1) + "," + members;
        return "Here is my read.\n" + object + "\nGood luck!";
    });

    // A picture in the palette's colour, kept in the author's history with what asked for it.
    add("coverArtGenerator", "generateCoverArt", [this](Call& c) -> Json {
        requireAiEnabled(c);
        const bool back = c.flag("isBackCover");
        // Mood "Tense", style "Painted", genre "Fantasy" and palette "Earthy" on a back cover give
        // "Back cover: Tense Painted Fantasy cover, Earthy". A main subject is added after another
        // comma, and an empty one leaves no trailing comma.
        std::string prompt = std::string(back ? "Back cover: " : "") + c.text("mood") + " " + c.text("artStyle") + " " +
                             c.text("genre") + " cover, " + c.text("colorPalette");
        if (!c.text("mainSubject").empty()) prompt += ", " + c.text("mainSubject");
        const std::string image = coverPng(c.text("imageSize"), c.text("colorPalette"), back);
        Json entry = {{"authorId", c.author()},
                      {"genre", c.text("genre")},
                      {"mood", c.text("mood")},
                      {"artStyle", c.text("artStyle")},
                      {"colorPalette", c.text("colorPalette")},
                      {"imageSize", c.text("imageSize")},
                      {"mainSubject", c.text("mainSubject")},
                      {"isBackCover", back},
                      {"prompt", prompt},
                      {"imageBase64", image}};
        // Absent values leave the key out of the entry altogether, so no null is stored.
        for (const char* optional : {"bookTitle", "penName"})
            if (!c.isNull(optional)) entry[optional] = c.text(optional);
        // Stored before the answer is built: if this throws, the caller gets the error and no
        // picture that the history lacks.
        create("CoverArtGeneratorHistory", std::move(entry), c.session);
        return tessarine_client::dumpJson(Json{{"imageBase64", image}, {"prompt", prompt}});
    });
    add("coverArtGenerator", "getHistory", [this](Call& c) -> Json {
        return presentAll(newestFirst(store_.listByOwner("CoverArtGeneratorHistory", c.author())));
    });

    add("nameGenerator", "generateNames", [this](Call& c) -> Json {
        requireAiEnabled(c);
        const std::int64_t count = c.integer("count");
        // Checked before namesFor runs, so neither a zero or negative count nor an oversized one
        // reaches the loop or the history.
        if (count < 1 || count > kMaxNames) throw ApiError(400, "Ask for 1 to 50 names.");
        Json names = namesFor(c.text("nameType"), c.text("gender"), count);
        // The history keeps the names as JSON text in one field, while the caller receives the
        // array itself. recordHistory stores its results in the same form, so getHistory can
        // return both kinds alike.
        Json entry = {{"authorId", c.author()},         {"nameType", c.text("nameType")}, {"genre", c.text("genre")},
                      {"gender", c.text("gender")},      {"setting", c.text("setting")},   {"numRequested", count},
                      {"results", tessarine_client::dumpJson(names)}};
        create("NameGeneratorHistory", std::move(entry), c.session);
        return names;
    });
    // A run made on the author's own machine, as it came back from their model.
    add("nameGenerator", "recordHistory", [this](Call& c) -> Json {
        const Json& results = c.arg("results");
        if (results.size() > std::size_t(kMaxNames)) throw ApiError(400, "A run holds at most 50 names.");
        // All names are checked before anything is stored, so one bad name rejects the whole run.
        // An entry that is not a string makes get throw here.
        for (const Json& name : results)
            if (QString::fromStdString(name.get<std::string>()).size() > kMaxNameLength)
                throw ApiError(400, "A name holds at most 200 characters.");
        Json entry = {{"authorId", c.author()},    {"nameType", c.text("nameType")}, {"genre", c.text("genre")},
                      {"gender", c.text("gender")}, {"setting", c.text("setting")},   {"numRequested", c.integer("count")},
                      {"results", tessarine_client::dumpJson(results)}};
        create("NameGeneratorHistory", std::move(entry), c.session);
        return nullptr;
    });
    add("nameGenerator", "getHistory", [this](Call& c) -> Json {
        return presentAll(newestFirst(store_.listByOwner("NameGeneratorHistory", c.author())));
    });
}

}  // namespace tessarine_server::data
