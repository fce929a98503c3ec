#pragma once

// The screenplay model: element types, blocks with their metadata, and the document.

#include <QList>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>

namespace tessarine_export {

// The order is the index; code switching on the type relies on it.
enum class ScriptElementType {
    sceneHeading,
    action,
    character,
    dialogue,
    parenthetical,
    transition,
    shot,
    centeredText,
    act,
    scene,
    stageDirection,
    songLyric,
};
inline constexpr int kScriptElementTypeCount = 12;

enum class ScriptFormatProfile { screen, stage };
enum class ScriptTextAlign { left, center, right };

QString scriptElementTypeName(ScriptElementType type);
std::optional<ScriptElementType> scriptElementTypeFromName(QStringView name);
QString scriptFormatProfileName(ScriptFormatProfile profile);
std::optional<ScriptFormatProfile> scriptFormatProfileFromName(QStringView name);
QString scriptTextAlignName(ScriptTextAlign align);

// sceneHeading, scene and act open a scene.
constexpr bool isSceneOpening(ScriptElementType type) {
    return type == ScriptElementType::sceneHeading || type == ScriptElementType::scene ||
           type == ScriptElementType::act;
}

// Per-element metadata: a JSON object, shared between copies and never changed in place.
using ScriptMetadata = std::shared_ptr<const nlohmann::ordered_json>;

// The one shared empty object given to elements made from nothing.
const ScriptMetadata& emptyScriptMetadata();
ScriptMetadata makeScriptMetadata(nlohmann::ordered_json object);

// Equality and hash of JSON values in which the order of object members plays no part.
bool metadataEquals(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
std::size_t metadataHash(const nlohmann::ordered_json& value);

struct ScriptBlockChanges {
    std::optional<QString> id;
    std::optional<ScriptElementType> type;
    std::optional<QString> text;
    ScriptMetadata metadata;  // null keeps the old map
};

// One element of a script. Immutable; copies share one body, so document lists and undo
// snapshots copy pointers, never elements.
class ScriptBlock {
public:
    ScriptBlock(QString id, ScriptElementType type, QString text, ScriptMetadata metadata = emptyScriptMetadata());

    const QString& id() const { return d_->id; }
    ScriptElementType type() const { return d_->type; }
    const QString& text() const { return d_->text; }
    const nlohmann::ordered_json& metadata() const { return *d_->metadata; }
    const ScriptMetadata& metadataPtr() const { return d_->metadata; }

    ScriptBlock copyWith(const ScriptBlockChanges& changes = {}) const;

    friend bool operator==(const ScriptBlock& a, const ScriptBlock& b);
    std::size_t hash() const;
    QString toString() const;

private:
    struct Data {
        QString id;
        ScriptElementType type;
        QString text;
        ScriptMetadata metadata;
    };
    std::shared_ptr<const Data> d_;
};

using ScriptBlocks = QList<ScriptBlock>;

// A whole script: its profile and its elements in script order. Every change builds a new one.
class ScriptDocument {
public:
    ScriptDocument(ScriptFormatProfile profile = ScriptFormatProfile::screen, ScriptBlocks blocks = {})
        : profile_(profile), blocks_(std::move(blocks)) {}

    ScriptFormatProfile profile() const { return profile_; }
    const ScriptBlocks& blocks() const { return blocks_; }

    ScriptDocument copyWithBlocks(ScriptBlocks blocks) const { return ScriptDocument(profile_, std::move(blocks)); }

    friend bool operator==(const ScriptDocument& a, const ScriptDocument& b);
    std::size_t hash() const;
    QString toString() const;

private:
    ScriptFormatProfile profile_;
    ScriptBlocks blocks_;
};

}  // namespace tessarine_export

template <>
struct std::hash<tessarine_export::ScriptBlock> {
    std::size_t operator()(const tessarine_export::ScriptBlock& b) const { return b.hash(); }
};
template <>
struct std::hash<tessarine_export::ScriptDocument> {
    std::size_t operator()(const tessarine_export::ScriptDocument& d) const { return d.hash(); }
};
