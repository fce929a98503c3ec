/*
 * Converts the model's enums to and from their stored names, and gives metadata, blocks and
 * documents their equality and hash. The two are built as pairs: metadataHash follows the same
 * rules as metadataEquals, ScriptBlock's versions rest on both, and ScriptDocument's rest on the
 * block's. Values that compare equal therefore hash alike, so a change to one side of a pair needs
 * the matching change to the other. Blocks share immutable bodies, which lets comparison try
 * pointers before contents.
 */
#include "screenplay/script_document.h"

#include <QHash>

#include <array>

namespace tessarine_export {

namespace {

// Indexed by the enum's numeric value, so the order here must match ScriptElementType exactly. A
// new enumerator needs its name at the same position and a higher kScriptElementTypeCount.
constexpr std::array<const char16_t*, kScriptElementTypeCount> kTypeNames = {
    u"sceneHeading", u"action",       u"character", u"dialogue", u"parenthetical",  u"transition",
    u"shot",         u"centeredText", u"act",       u"scene",    u"stageDirection", u"songLyric"};

// Order matters: the seed is shifted into the result, so folding a then b generally differs from b
// then a. Arrays and block lists rely on that.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Final mix so that a commutative sum of entry hashes still spreads well.
std::size_t mix(std::size_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
}

}  // namespace

QString scriptElementTypeName(ScriptElementType type) { return QString::fromUtf16(kTypeNames[static_cast<int>(type)]); }

// Exact, case-sensitive match: "action" gives the type, while "Action" gives nullopt.
std::optional<ScriptElementType> scriptElementTypeFromName(QStringView name) {
    for (int i = 0; i < kScriptElementTypeCount; ++i) {
        if (name == QStringView(kTypeNames[i])) return static_cast<ScriptElementType>(i);
    }
    return std::nullopt;
}

QString scriptFormatProfileName(ScriptFormatProfile profile) {
    return profile == ScriptFormatProfile::screen ? QStringLiteral("screen") : QStringLiteral("stage");
}

std::optional<ScriptFormatProfile> scriptFormatProfileFromName(QStringView name) {
    if (name == u"screen") return ScriptFormatProfile::screen;
    if (name == u"stage") return ScriptFormatProfile::stage;
    return std::nullopt;
}

QString scriptTextAlignName(ScriptTextAlign align) {
    switch (align) {
        case ScriptTextAlign::left:
            return QStringLiteral("left");
        case ScriptTextAlign::center:
            return QStringLiteral("center");
        case ScriptTextAlign::right:
            return QStringLiteral("right");
    }
    // Reached only by a value outside the enum; the result is then a null string.
    return {};
}

const ScriptMetadata& emptyScriptMetadata() {
    // Built once on first use. Blocks without metadata of their own hold this same pointer, so
    // comparing their metadata stops at the pointer check.
    static const ScriptMetadata empty =
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::object());
    return empty;
}

ScriptMetadata makeScriptMetadata(nlohmann::ordered_json object) {
    return std::make_shared<const nlohmann::ordered_json>(std::move(object));
}

bool metadataEquals(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    if (a.is_object() && b.is_object()) {
        // Keys are unique within an object, so equal sizes plus every key of a found in b means
        // the key sets are the same. {"x":1,"y":2} thus equals {"y":2,"x":1}, which ordered_json's
        // own comparison would reject.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto found = b.find(it.key());
            if (found == b.end() || !metadataEquals(it.value(), *found)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        // Unlike object members, array items must match position by position.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!metadataEquals(a[i], b[i])) return false;
        }
        return true;
    }
    // Scalars: the library's own equality (3 equals 3.0, as numbers do).
    return a == b;
}

std::size_t metadataHash(const nlohmann::ordered_json& value) {
    using json = nlohmann::ordered_json;
    switch (value.type()) {
        case json::value_t::object: {
            std::size_t sum = 0x6f626a;  // commutative over entries: order plays no part
            for (auto it = value.begin(); it != value.end(); ++it) {
                // Key and value are hashed together, so swapping the values of two keys changes
                // the entry hashes being summed.
                sum += mix(combine(std::hash<std::string>{}(it.key()), metadataHash(it.value())));
            }
            return sum;
        }
        case json::value_t::array: {
            std::size_t seed = 0x617272;
            for (const auto& item : value) seed = combine(seed, metadataHash(item));
            return seed;
        }
        case json::value_t::string:
            return std::hash<std::string>{}(value.get_ref<const std::string&>());
        case json::value_t::boolean:
            return value.get<bool>() ? 1231 : 1237;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            // Equal numbers of different kinds must hash alike.
            return std::hash<double>{}(value.get<double>());
        case json::value_t::null:
        case json::value_t::discarded:
        case json::value_t::binary:
            return 0;
    }
    return 0;
}

// Null metadata is replaced by the shared empty object, because metadata(), equality and hash
// dereference the pointer without a check.
ScriptBlock::ScriptBlock(QString id, ScriptElementType type, QString text, ScriptMetadata metadata)
    : d_(std::make_shared<const Data>(
          Data{std::move(id), type, std::move(text), metadata ? std::move(metadata) : emptyScriptMetadata()})) {}

ScriptBlock ScriptBlock::copyWith(const ScriptBlockChanges& changes) const {
    // With nothing to change, the result shares this block's body, and a later comparison of the
    // two ends at the pointer test.
    if (!changes.id && !changes.type && !changes.text && !changes.metadata) return *this;
    return ScriptBlock(changes.id ? *changes.id : d_->id, changes.type ? *changes.type : d_->type,
                       changes.text ? *changes.text : d_->text, changes.metadata ? changes.metadata : d_->metadata);
}

bool operator==(const ScriptBlock& a, const ScriptBlock& b) {
    if (a.d_ == b.d_) return true;
    return a.d_->id == b.d_->id && a.d_->type == b.d_->type && a.d_->text == b.d_->text &&
           (a.d_->metadata == b.d_->metadata || metadataEquals(*a.d_->metadata, *b.d_->metadata));
}

std::size_t ScriptBlock::hash() const {
    std::size_t seed = qHash(d_->id);
    seed = combine(seed, static_cast<std::size_t>(d_->type));
    seed = combine(seed, qHash(d_->text));
    return combine(seed, metadataHash(*d_->metadata));
}

QString ScriptBlock::toString() const {
    // The three-argument arg() fills all places in one pass, so a "%3" inside the id or text is
    // kept as it is and not substituted.
    return QStringLiteral("ScriptBlock(%1, %2, \"%3\")").arg(d_->id, scriptElementTypeName(d_->type), d_->text);
}

bool operator==(const ScriptDocument& a, const ScriptDocument& b) {
    return a.profile_ == b.profile_ && a.blocks_ == b.blocks_;
}

std::size_t ScriptDocument::hash() const {
    std::size_t seed = static_cast<std::size_t>(profile_);
    // Folded in script order, so moving a block normally changes the document's hash.
    for (const auto& block : blocks_) seed = combine(seed, block.hash());
    return seed;
}

QString ScriptDocument::toString() const {
    return QStringLiteral("ScriptDocument(%1, %2 blocks)").arg(scriptFormatProfileName(profile_)).arg(blocks_.size());
}

}  // namespace tessarine_export
