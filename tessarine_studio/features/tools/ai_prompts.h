#pragma once

// Prompts for a local model server that only this device reaches, and the readers of its replies.
// On every other platform the server builds its own prompts and none of this is used.

#include "protocol/records_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tessarine_studio {

// One message of an AI chat. The role "assistant" marks a reply of the model; any other role is
// a message of the author.
struct ChatMessage {
    QString role;
    QString content;
};

// A model reply that holds no JSON object. Shown to the author as "Exception: " + what().
class UnexpectedResponseFormat : public std::runtime_error {
public:
    UnexpectedResponseFormat() : std::runtime_error("Unexpected response format") {}
};

// Stateless. The builders never fail; empty inputs leave out their parts. Lengths and cuts count
// UTF-16 code units.
class AiPrompts {
public:
    // mode: "continue", "expand", "describe" or "brainstorm".
    static QString buildGeneratePrompt(const QString& mode, const QString& request, const QString& sceneText,
                                       const QString& bibleBlock, const QString& tone);

    // messages oldest first.
    static QString buildChatPrompt(const std::vector<ChatMessage>& messages, const QString& bibleBlock,
                                   const std::optional<QString>& characterName = std::nullopt,
                                   const std::optional<QString>& characterProfile = std::nullopt);

    // At most 12 nodes other than folders, characters first, then locations; empty without any.
    static QString buildBibleBlock(const std::vector<tessarine_client::WorldNode>& nodes);

    // nameType: "Character", "Place", "Organization" or "Title"; gender "Any" leaves it out.
    static QString buildNamePrompt(const QString& nameType, const QString& genre, const QString& setting,
                                   const QString& gender, int count);

    // The JSON array of texts between the reply's first "[" and last "]"; without them the whole
    // trimmed reply is the one name. Model output is untrusted: invalid JSON raises
    // tessarine_client::FormatError, a value that is not an array of texts TypeError, a last "]"
    // before the first "[" RangeError.
    static QStringList parseNames(const QString& reply);

    static QString buildEditorPrompt(const QString& excerpt, const QStringList& focusAreas,
                                     const QString& genreContext);

    // The text from the reply's first "{" through its last "}". Raises UnexpectedResponseFormat
    // without either, tessarine_client::RangeError when the last "}" stands before the first "{".
    static QString extractJsonObject(const QString& reply);
};

}  // namespace tessarine_studio
