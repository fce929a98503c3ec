#pragma once

// Between the server's screenplay records and the script the editor works on.

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include "screenplay/script_document.h"

#include <optional>
#include <string>

namespace tessarine_studio {

// The server's blocks in list order; an element type this studio does not know reads as action,
// metadata that is not a JSON object as none.
tessarine_export::ScriptDocument scriptOfServerDocument(const tessarine_client::ScreenplayDocument& document);

// The script's elements as server blocks: the element's id (a new one when it is not a UUID),
// its position as sort order, metadata only when there is any.
tessarine_client::RecordList<tessarine_client::ScreenplayBlock> serverBlocksOfScript(
    const tessarine_export::ScriptDocument& script, const tessarine_client::UuidValue& documentId,
    const tessarine_client::DateTime& now);

// The fingerprint of the blocks' types, texts and metadata the server checks a save against.
std::string screenplayRevisionTokenOf(const tessarine_client::RecordList<tessarine_client::ScreenplayBlock>& blocks);

}  // namespace tessarine_studio
