// Stored print covers: any text is refused with an argument error or read into a cover that
// writes back and reads again as the same cover.
#include "cover/cover_composition.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace tessarine_export::cover;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json value;
    try {
        value = Json::parse(text);
    } catch (const Json::exception&) {
        return 0;
    }
    if (!value.is_object()) return 0;
    try {
        CoverComposition c = CoverComposition::fromJson(value);
        CoverComposition again = CoverComposition::fromJson(c.toJson());
        // A spine keeps no crop when written.
        again.spine.crop = c.spine.crop;
        if (!(again == c)) std::abort();
        (void)canonicalJson(value);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
