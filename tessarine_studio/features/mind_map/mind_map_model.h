#pragma once

// A mind map's whole drawing: nodes and the links between them, stored as one JSON text in the
// record's content. Plain mutable values; no widgets.

#include "protocol/json.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine_studio {

// Content that cannot be read as a mind map; nothing is ever partly read.
class MindMapFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The order is part of the format: legacy colours map to the first nearest value.
enum class MindMapNodeColor { primary, sage, gold, teal, red, grey };

inline constexpr std::array<MindMapNodeColor, 6> kMindMapNodeColors = {
    MindMapNodeColor::primary, MindMapNodeColor::sage, MindMapNodeColor::gold,
    MindMapNodeColor::teal,    MindMapNodeColor::red,  MindMapNodeColor::grey};

const char* mindMapNodeColorName(MindMapNodeColor color);
// primary and teal follow the author's palette; the other four are fixed.
QColor mindMapNodeColorValue(MindMapNodeColor color);
// The value named exactly so; primary for any other name.
MindMapNodeColor mindMapNodeColorFromName(std::string_view name);
// The nearest of the six to an older stored ARGB value (alpha ignored; ties to the earlier).
MindMapNodeColor mindMapNodeColorFromLegacyArgb(std::uint32_t argb);

inline constexpr QPointF kMindMapCentre{2500.0, 2500.0};

struct MindMapNode {
    QString id;
    QString text;
    QPointF position;
    MindMapNodeColor color = MindMapNodeColor::primary;
    bool collapsed = false;
    std::optional<QString> entityKind;
    std::optional<QString> entityId;
    std::optional<QString> entityTitle;
    std::optional<QString> worldNodeType;

    tessarine_client::Json toJson() const;
    static MindMapNode fromJson(const tessarine_client::Json& json);
    MindMapNode clone() const { return *this; }
};

struct MindMapLink {
    QString id;
    QString fromNodeId;
    QString toNodeId;

    tessarine_client::Json toJson() const;
    static MindMapLink fromJson(const tessarine_client::Json& json);
    MindMapLink clone() const { return *this; }
};

struct MindMapContent {
    std::vector<MindMapNode> nodes;
    std::vector<MindMapLink> links;

    tessarine_client::Json toJson() const;
    static MindMapContent fromJson(const tessarine_client::Json& json);
    // Compact JSON text, as stored in the record.
    std::string serialize() const;
    // The empty text is an empty map; anything unreadable raises MindMapFormatError.
    static MindMapContent deserialize(std::string_view text);
    MindMapContent clone() const { return *this; }

    const MindMapNode* node(const QString& id) const;
    MindMapNode* node(const QString& id);
};

}  // namespace tessarine_studio
