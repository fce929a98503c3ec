#include "fixed_layout/comic_book_models.h"

#include "protocol/errors.h"
#include "protocol/json.h"

namespace tessarine_export::fixed_layout {

Json decodeElementPayload(std::string_view payloadJson) {
    Json payload;
    try {
        payload = tessarine_client::parseJson(payloadJson);
    } catch (const tessarine_client::FormatError&) {
        return Json::object();
    }
    if (!payload.is_object()) return Json::object();
    // The working link of story assist never reaches an exported book.
    payload.erase("sourceRef");
    return payload;
}

}  // namespace tessarine_export::fixed_layout
