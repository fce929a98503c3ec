/*
 * Assembles plain-text prompts for a language model and cuts the useful JSON out of its replies.
 * World nodes are first ranked, shortened and joined into a bible block, which the caller passes
 * on to the generate or chat builder; an empty block simply drops out of the prompt. The name and
 * editor prompts ask for a fixed JSON shape, and the two readers further down rely on that shape
 * when they look for the outermost brackets. Nothing is kept between calls, so every builder
 * depends on its arguments alone.
 */
#include "features/tools/ai_prompts.h"

#include "protocol/definitions/world_building_records.h"
#include "protocol/errors.h"
#include "protocol/json.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tessarine_studio {

using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

namespace {

// Applied after sorting, so the cut drops the entries that rank last, not those that happen to
// come last in the input.
constexpr int kBibleLimit = 12;
// Counts for a node's notes and for its joined extra fields separately, so one line can carry two
// texts of this length; the closing "…" comes on top.
constexpr qsizetype kNoteLimit = 400;

// The size is passed along, so a zero byte inside the text does not end it early.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// "historicalEvent" gives "Historical Event".
QString typeLabel(WorldNodeType type) {
    // The label is derived from the type's JSON name, so a changed spelling there also changes
    // what the model reads.
    const std::string_view name = tessarine_client::enumToJson(type);
    QString label;
    label.reserve(qsizetype(name.size()) + 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        label += QLatin1Char(i == 0 && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        // A space goes in only where a lower-case letter meets an upper-case one, so a run of
        // capitals stays together. The bound check comes first because the test reads one
        // character ahead.
        if (i + 1 < name.size() && c >= 'a' && c <= 'z' && name[i + 1] >= 'A' && name[i + 1] <= 'Z')
            label += QLatin1Char(' ');
    }
    return label;
}

// White space folded to single spaces; past 400 units cut (never inside a surrogate pair) and
// closed with "…".
QString shortened(const QString& text) {
    // Folding comes before measuring, so line breaks and indentation don't use up the limit, and
    // the result always fits on the single line of its bible entry.
    QString result = text.simplified();
    if (result.size() <= kNoteLimit) return result;
    qsizetype end = kNoteLimit;
    // With 401 units or more, the last one kept is at index 399. If that is the first half of a
    // pair, the cut moves to 399 units, since half a pair is not valid text. Spaces before the cut
    // go next, so that "…" follows a word directly.
    if (result.at(end - 1).isHighSurrogate()) --end;
    while (end > 0 && result.at(end - 1).isSpace()) --end;
    result.truncate(end);
    result += QChar(0x2026);
    return result;
}

// Sort key of the bible block, lower first. Types without a case of their own share rank 2 and are
// ordered among themselves by name; a type added later lands there too.
int rankOf(WorldNodeType type) {
    switch (type) {
        case WorldNodeType::character:
            return 0;
        case WorldNodeType::location:
            return 1;
        default:
            return 2;
    }
}

// Gives one line such as "- Character — Mara: Tall and wary [Age: 30, Home: Harbour]". Notes and
// extra fields that are missing or only white space leave out their part along with its
// punctuation.
QString bibleLine(const WorldNode& node, const QString& name) {
    QString line = QStringLiteral("- ") + typeLabel(node.type) + QStringLiteral(" — ") + name;
    if (node.notes) {
        const QString notes = fromUtf8(*node.notes).trimmed();
        if (!notes.isEmpty()) line += QStringLiteral(": ") + shortened(notes);
    }
    if (node.extraFields && !node.extraFields->empty()) {
        QStringList fields;
        for (const auto& [key, value] : *node.extraFields) {
            const QString trimmed = fromUtf8(value).trimmed();
            if (!trimmed.isEmpty()) fields << fromUtf8(key) + QStringLiteral(": ") + trimmed;
        }
        // The fields are joined before they are shortened, so the limit holds for the whole list:
        // one long value can push the later fields out. When every value was blank the joined text
        // is empty and no brackets appear.
        const QString joined = fields.join(QStringLiteral(", "));
        if (!joined.isEmpty()) line += QStringLiteral(" [") + shortened(joined) + QLatin1Char(']');
    }
    return line;
}

// The reply's text from its first `open` through its last `close`; false when either is missing.
bool bracketed(const QString& trimmed, QChar open, QChar close, QString* out) {
    // For the reply 'Sure: ["A"] ok' the first "[" is at 6 and the last "]" at 10, so 5 units are
    // taken: '["A"]'. Searching from both ends keeps nested brackets inside, but also takes in any
    // stray bracket in the surrounding chatter.
    const qsizetype first = trimmed.indexOf(open);
    const qsizetype last = trimmed.lastIndexOf(close);
    if (first < 0 || last < 0) return false;
    if (last < first)
        throw tessarine_client::RangeError(std::string("Unexpected response format: the last \"") +
                                           char(close.unicode()) + "\" stands before the first \"" +
                                           char(open.unicode()) + "\"");
    *out = trimmed.sliced(first, last - first + 1);
    return true;
}

}  // namespace

// Filters, sorts, cuts and then formats, in that order. Each step needs the one before: folders
// must not use up places, and the cut must see the final order.
QString AiPrompts::buildBibleBlock(const std::vector<WorldNode>& nodes) {
    struct Ranked {
        int rank;
        QString name;
        // Points into the caller's vector, which stays unchanged during the call; the name is
        // converted once here so that the comparisons needn't do it again.
        const WorldNode* node;
    };
    std::vector<Ranked> ranked;
    for (const WorldNode& node : nodes)
        if (node.type != WorldNodeType::folder) ranked.push_back({rankOf(node.type), fromUtf8(node.name), &node});
    if (ranked.empty()) return {};
    // QString compares UTF-16 code units: upper-case letters before lower-case ones.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        // Rank decides before name, and the stable sort leaves nodes with equal rank and name in
        // input order, so the same input gives the same prompt. With 3 characters, 10 locations
        // and 5 others, the cut to 12 keeps all characters and the first 9 locations.
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.name < b.name;
    });
    if (ranked.size() > std::size_t(kBibleLimit)) ranked.resize(kBibleLimit);
    QString block = QStringLiteral("Story Bible (keep the writing consistent with these canon details):\n");
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        if (i > 0) block += QLatin1Char('\n');
        block += bibleLine(*ranked[i].node, ranked[i].name);
    }
    // The closing line break is part of the block's contract: the builders below add their own
    // breaks on the assumption that it is there.
    block += QLatin1Char('\n');
    return block;
}

// The parts run from general to specific: canon, scene, tone, then the task, with the output rule
// last. The "continue" mode and an unknown mode make no use of the request.
QString AiPrompts::buildGeneratePrompt(const QString& mode, const QString& request, const QString& sceneText,
                                       const QString& bibleBlock, const QString& tone) {
    QString prompt = QStringLiteral("You are a skilled fiction-writing collaborator. Write in the author's voice.\n\n");
    // The block already ends in a line break, so one more makes the blank line that separates it
    // from the scene.
    if (!bibleBlock.isEmpty()) prompt += bibleBlock + QLatin1Char('\n');
    if (!sceneText.trimmed().isEmpty())
        prompt += QStringLiteral("Scene so far:\n") + sceneText + QStringLiteral("\n\n");
    // "Neutral" means no wish about tone. It is compared exactly, so "neutral" would be written
    // into the prompt.
    if (!tone.trimmed().isEmpty() && tone != QStringLiteral("Neutral"))
        prompt += QStringLiteral("Match this tone: ") + tone + QStringLiteral(".\n");
    const QString req = request.trimmed();
    if (mode == QStringLiteral("continue")) {
        prompt += QStringLiteral(
            "Continue the scene naturally from where it leaves off. Write 2–4 sentences of new prose that flow "
            "seamlessly from the existing text. Do not repeat the existing text.");
    } else if (mode == QStringLiteral("expand")) {
        prompt += QStringLiteral(
                      "Expand and enrich the selected passage below with more sensory detail, interiority, and "
                      "texture, while preserving its meaning and voice. Return only the rewritten, expanded "
                      "passage.\n\nSelected passage:\n") +
                  req;
    } else if (mode == QStringLiteral("describe")) {
        prompt += QStringLiteral(
                      "Write a vivid, specific description for the following subject, grounded in the scene and "
                      "story canon. Return only the description (2–4 sentences).\n\nSubject:\n") +
                  req;
    } else if (mode == QStringLiteral("brainstorm")) {
        prompt += QStringLiteral(
                      "Brainstorm a short, varied list of ideas for the following request. Return 5–8 concise "
                      "bullet points, one idea per line starting with \"- \".\n\nRequest:\n") +
                  req;
    } else {
        prompt += QStringLiteral("Continue the scene naturally.");
    }
    // Follows every mode, because the reply is meant to be used as prose and an introduction or
    // label would end up in it.
    prompt += QStringLiteral("\n\nOutput only the requested prose with no preamble, labels, or commentary.");
    return prompt;
}

// Flattens the whole conversation into one text with a labelled line per message, then asks for
// the next line of the same speaker.
QString AiPrompts::buildChatPrompt(const std::vector<ChatMessage>& messages, const QString& bibleBlock,
                                   const std::optional<QString>& characterName,
                                   const std::optional<QString>& characterProfile) {
    // An empty name counts as no character; the profile is then ignored as well, since it is read
    // only in the roleplay branch.
    const bool inCharacter = characterName && !characterName->isEmpty();
    const QString speaker = inCharacter ? *characterName : QStringLiteral("Assistant");
    QString opening;
    if (inCharacter) {
        opening = QStringLiteral("You are roleplaying as ") + speaker +
                  QStringLiteral(
                      ", a character in the author's story. Stay fully in character — speak in first person, "
                      "reflect their voice, knowledge, and personality, and never break character or mention "
                      "being an AI.");
        if (characterProfile && !characterProfile->isEmpty())
            opening += QStringLiteral("\n\nCharacter profile:\n") + *characterProfile;
    } else {
        opening = QStringLiteral(
            "You are a sharp, encouraging writing collaborator helping the author develop their story. Be "
            "concrete and reference the story bible when relevant.");
    }
    QString transcript;
    for (const ChatMessage& message : messages) {
        // Earlier replies carry the same name as the one asked for at the end, so the model sees
        // them as its own: "Mara: …" in roleplay, "Assistant: …" otherwise.
        transcript += message.role == QStringLiteral("assistant") ? speaker : QStringLiteral("Author");
        transcript += QStringLiteral(": ") + message.content.trimmed() + QLatin1Char('\n');
    }
    QString prompt = opening + QLatin1Char('\n');
    if (!bibleBlock.isEmpty()) prompt += QLatin1Char('\n') + bibleBlock;
    // Trimming removes the line break after the last message, so exactly one blank line precedes
    // the closing instruction. Without messages the heading stands alone.
    prompt += QStringLiteral("\nConversation so far:\n") + transcript.trimmed() + QStringLiteral("\n\nReply as ") +
              speaker +
              QStringLiteral(
                  " with a single message. Output only the reply text — no name prefix, no quotation marks "
                  "around the whole reply.");
    return prompt;
}

QString AiPrompts::buildNamePrompt(const QString& nameType, const QString& genre, const QString& setting,
                                   const QString& gender, int count) {
    // "Female" becomes " (female names)". Only the "Character" kind below uses it; for places,
    // organizations and titles the gender has no effect.
    const QString genderPart = !gender.isEmpty() && gender != QStringLiteral("Any")
                                   ? QStringLiteral(" (") + gender.toLower() + QStringLiteral(" names)")
                                   : QString();
    const QString settingPart =
        setting.isEmpty() ? QString() : QStringLiteral(" in a ") + setting + QStringLiteral(" setting");
    QString kind;
    if (nameType == QStringLiteral("Character")) kind = QStringLiteral("character names") + genderPart;
    else if (nameType == QStringLiteral("Place"))
        kind = QStringLiteral("place/location names (cities, towns, regions, landmarks)");
    else if (nameType == QStringLiteral("Organization"))
        kind = QStringLiteral("organization or faction names (guilds, orders, companies, groups)");
    else if (nameType == QStringLiteral("Title")) kind = QStringLiteral("book titles or story titles");
    else kind = QStringLiteral("names");
    // The count appears both at the start and at the very end of the prompt. It is written as
    // given, without a range check, and the reader of the reply does not compare it with the
    // number of names received.
    const QString number = QString::number(count);
    return QStringLiteral("Generate exactly ") + number + QStringLiteral(" unique and evocative ") + kind +
           QStringLiteral(" for a ") + genre + QStringLiteral(" story") + settingPart +
           QStringLiteral(
               ".\n\nReturn ONLY a JSON array of strings. Each entry should be a name followed by a short "
               "parenthetical note (2-6 words) that hints at its character or feel. No numbering, no extra text, "
               "just the JSON array.\n\nExample format:\n[\"Tarvel Norrow (brooding elven wanderer)\", \"Lissa "
               "Vantrey (warm but secretive herbalist)\"]\n\n") +
           QStringLiteral("Generate ") + number + QStringLiteral(" names now:");
}

QStringList AiPrompts::parseNames(const QString& reply) {
    const QString trimmed = reply.trimmed();
    QString array;
    // A reply without brackets is taken as a plain answer and not as an error, so the author still
    // sees what the model wrote.
    if (!bracketed(trimmed, QLatin1Char('['), QLatin1Char(']'), &array)) return {trimmed};
    const QByteArray utf8 = array.toUtf8();
    const tessarine_client::Json value =
        tessarine_client::parseJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!value.is_array())
        throw tessarine_client::TypeError("Expected a list of names, got " +
                                          std::string(tessarine_client::jsonKindName(value)));
    QStringList names;
    names.reserve(qsizetype(value.size()));
    for (const auto& element : value) {
        // One element of another kind rejects the whole reply; no partial list is returned.
        if (!element.is_string())
            throw tessarine_client::TypeError("Expected a name as text, got " +
                                              std::string(tessarine_client::jsonKindName(element)));
        names << fromUtf8(element.get_ref<const std::string&>());
    }
    return names;
}

QString AiPrompts::buildEditorPrompt(const QString& excerpt, const QStringList& focusAreas,
                                     const QString& genreContext) {
    // An empty list widens the request to everything and so never leaves the "Focus areas" line
    // blank.
    const QString focus =
        focusAreas.isEmpty() ? QStringLiteral("all aspects of the writing") : focusAreas.join(QStringLiteral(", "));
    QString prompt = QStringLiteral(
        "You are an expert fiction editor. Analyze the excerpt below and return structured feedback as valid "
        "JSON.\n\n");
    if (!genreContext.isEmpty()) prompt += QStringLiteral("Genre/style context: ") + genreContext + QLatin1Char('\n');
    prompt += QStringLiteral("Focus areas: ") + focus;
    prompt += QStringLiteral(
        "\n\nReturn ONLY this JSON shape — no markdown, no explanation, just the JSON:\n"
        "{\n"
        "  \"summary\": \"2–3 sentence overall assessment of the writing\",\n"
        "  \"suggestions\": [\n"
        "    {\n"
        "      \"type\": \"clarity|pacing|dialogue|style|grammar|show_vs_tell\",\n"
        "      \"original\": \"exact verbatim text from the excerpt\",\n"
        "      \"suggested\": \"improved version of that text\",\n"
        "      \"explanation\": \"one-sentence reason for the change\",\n"
        "      \"severity\": \"minor|moderate|significant\"\n"
        "    }\n"
        "  ]\n"
        "}\n"
        "\n"
        "Rules:\n"
        "- \"original\" must be an exact quote from the text (used for find-and-replace)\n"
        "- Provide 5–12 of the most impactful suggestions\n"
        "- Do not invent text that is not in the excerpt\n"
        "- Keep \"suggested\" close in length to \"original\" unless a structural change is warranted\n"
        "\n"
        "Excerpt:\n");
    // Goes in last and unaltered: the model must quote it verbatim for find-and-replace, so
    // trimming or folding white space here could make a quote miss the author's text.
    prompt += excerpt;
    return prompt;
}

// Only cuts the text out and does not parse it, so what comes back may still be invalid JSON.
// 'Here: {"a":1} done' gives '{"a":1}'.
QString AiPrompts::extractJsonObject(const QString& reply) {
    QString object;
    if (!bracketed(reply.trimmed(), QLatin1Char('{'), QLatin1Char('}'), &object)) throw UnexpectedResponseFormat();
    return object;
}

}  // namespace tessarine_studio
