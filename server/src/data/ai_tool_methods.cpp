// The AI tools' methods. This server has no language model: each answer follows fixed local
// rules from what the call carries, shaped as the studio reads a model's answer, so that every
// path of the tools can be driven against it.

#include "data/data_service_impl.h"

#include <QRegularExpression>
#include <QString>

namespace tessarine_server::data {

namespace {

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
    static const QRegularExpression intensifier(QStringLiteral("\\b(very|really) ([A-Za-z][A-Za-z'\u2019]*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression doubled(QStringLiteral("\\b([A-Za-z][A-Za-z'\u2019]*)\\s+\\1\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<Edit> edits;
    if (const auto m = intensifier.match(text); m.hasMatch()) {
        QString word = m.captured(2);
        // "Very cold" opens its sentence: "Cold" does then.
        if (m.captured(1).front().isUpper()) word[0] = word[0].toUpper();
        edits.push_back({m.capturedStart(), suggestionOf(QStringLiteral("style"), m.captured(0), word,
                                                         "Cut the intensifier.", "minor")});
    }
    if (const auto m = doubled.match(text); m.hasMatch())
        edits.push_back({m.capturedStart(), suggestionOf(QStringLiteral("grammar"), m.captured(0), m.captured(1),
                                                         "The word is repeated.", "moderate")});
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    Json suggestions = Json::array();
    for (auto& e : edits) suggestions.push_back(std::move(e.suggestion));
    const std::size_t n = suggestions.size();
    const std::string summary = "Found " + std::to_string(n) + (n == 1 ? " edit." : " edits.");
    return Json{{"summary", summary}, {"suggestions", std::move(suggestions)}};
}

}  // namespace

void DataServiceImpl::requireAiEnabled(const Call& call) const {
    if (auto profile = store_.get(call.author()); profile && !flagOf(profile->body, "aiEnabled", true)) {
        Json data = {{"__className__", "AiDisabledException"}, {"feature", call.method.endpoint}};
        throw ApiError(403, "AI is turned off for this author",
                       Json{{"className", "AiDisabledException"}, {"data", data}});
    }
}

void DataServiceImpl::registerAiTools() {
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
        const StoredRecord* active = drafts.empty() ? nullptr : &drafts.back();
        for (const auto& d : drafts)
            if (flagOf(d.body, "isActive")) active = &d;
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
        const std::string object = "{\"summary\":" + firstLine.substr(0, firstLine.size() - 1) + "\n" +
                                   secondLine.substr(1) + "," + members;
        return "Here is my read.\n" + object + "\nGood luck!";
    });
}

}  // namespace tessarine_server::data
