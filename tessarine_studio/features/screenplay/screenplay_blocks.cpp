/*
 * Translates script content between the server's block records and the ScriptDocument that the
 * editor holds, and fingerprints a list of such records. Loading is lenient: a block with an
 * unreadable part falls back to a default for that part and keeps the rest. Writing numbers the
 * blocks afresh from their place in the script.
 */
#include "features/screenplay/screenplay_blocks.h"

#include "protocol/json.h"

#include "screenplay/screenplay_revision_token.h"

#include <vector>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::UuidValue;
using namespace tessarine_export;

ScriptDocument scriptOfServerDocument(const tessarine_client::ScreenplayDocument& document) {
    ScriptBlocks blocks;
    if (document.blocks) {
        blocks.reserve(static_cast<qsizetype>(document.blocks->size()));
        for (const ScreenplayBlock& b : *document.blocks) {
            const auto type = scriptElementTypeFromName(QString::fromStdString(b.elementType));
            ScriptMetadata metadata = emptyScriptMetadata();
            if (b.metadataJson) {
                // A parse error leaves the empty metadata from above in place, so the block still
                // loads with its id, type and text. Valid JSON such as [1] or null parses but
                // fails the object test, with the same result.
                try {
                    auto parsed = nlohmann::ordered_json::parse(*b.metadataJson);
                    if (parsed.is_object() && !parsed.empty()) metadata = makeScriptMetadata(std::move(parsed));
                } catch (const std::exception&) {
                }
            }
            blocks.append(ScriptBlock(QString::fromStdString(b.id.toString()), type.value_or(ScriptElementType::action),
                                      QString::fromStdString(b.text), std::move(metadata)));
        }
    }
    // Any profile text other than "stage" opens as a screen script.
    return ScriptDocument(document.profile == "stage" ? ScriptFormatProfile::stage : ScriptFormatProfile::screen,
                          std::move(blocks));
}

RecordList<ScreenplayBlock> serverBlocksOfScript(const ScriptDocument& script, const UuidValue& documentId,
                                                 const DateTime& now) {
    RecordList<ScreenplayBlock> out;
    out.reserve(static_cast<std::size_t>(script.blocks().size()));
    std::int64_t order = 0;
    for (const ScriptBlock& b : script.blocks()) {
        ScreenplayBlock block;
        // The replacement id is random, so converting the same script twice gives such an element
        // two different ids.
        try {
            block.id = UuidValue::parse(b.id().toStdString());
        } catch (const std::exception&) {
            block.id = UuidValue::random();
        }
        block.documentId = documentId;
        block.sortOrder = order++;
        block.elementType = scriptElementTypeName(b.type()).toStdString();
        block.text = b.text().toStdString();
        // Metadata stored as {} loads as empty and therefore goes back as absent.
        if (!b.metadata().empty()) block.metadataJson = tessarine_client::dumpJson(b.metadata());
        block.createdAt = now;
        out.push_back(std::move(block));
    }
    return out;
}

// Ids and sort order are left out of the fields, so the order of the list passed in stands for the
// order of the script.
std::string screenplayRevisionTokenOf(const RecordList<ScreenplayBlock>& blocks) {
    std::vector<ScreenplayRevisionBlock> fields;
    fields.reserve(blocks.size());
    for (const ScreenplayBlock& b : blocks) {
        std::optional<QString> metadata;
        if (b.metadataJson) metadata = QString::fromStdString(*b.metadataJson);
        fields.push_back({QString::fromStdString(b.elementType), QString::fromStdString(b.text), std::move(metadata)});
    }
    return screenplayRevisionToken(fields).toStdString();
}

}  // namespace tessarine_studio
