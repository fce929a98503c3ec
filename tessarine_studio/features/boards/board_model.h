#pragma once

// The research board's content: notes, pictures, shapes, groups and entity links joined by
// connections, kept in memory as plain mutable objects and stored as one JSON text. No widgets.

#include "protocol/json.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_studio {

// Stored as its index: the order is part of the file format.
enum class ElementType { text = 0, image = 1, shape = 2, group = 3, entityLink = 4 };

// A colour as 32-bit ARGB, exactly as stored.
using BoardColor = std::optional<std::uint32_t>;

// Board content that cannot be read: the text is not a board, or an entry has the wrong shape.
class BoardFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr double kBoardExtent = 40000.0;

struct CanvasElement {
    QString id;
    ElementType type = ElementType::text;
    QPointF position;
    QSizeF size;
    QString content;
    std::optional<QString> groupId;
    BoardColor color;
    tessarine_client::Json properties = tessarine_client::Json::object();

    CanvasElement() = default;
    CanvasElement(QString id, ElementType type, QPointF position, QSizeF size, QString content = {},
                  std::optional<QString> groupId = std::nullopt, BoardColor color = std::nullopt,
                  tessarine_client::Json properties = tessarine_client::Json::object());

    tessarine_client::Json toJson() const;
    static CanvasElement fromJson(const tessarine_client::Json& json);

    // A text property, or none when it is absent or not text.
    std::optional<QString> textProperty(const char* key) const;
    bool isGroup() const { return type == ElementType::group; }
    // Notes, pictures and entity links: the kinds drawn as cards.
    bool isCard() const {
        return type == ElementType::text || type == ElementType::image || type == ElementType::entityLink;
    }
};

struct CanvasConnection {
    QString id;
    QString fromId;
    QString toId;
    QString label;
    BoardColor color;

    tessarine_client::Json toJson() const;
    static CanvasConnection fromJson(const tessarine_client::Json& json);
};

struct ResearchBoardContent {
    std::vector<CanvasElement> elements;
    std::vector<CanvasConnection> connections;

    static ResearchBoardContent empty() { return {}; }
    // Compact JSON text: {"elements":[…],"connections":[…]}.
    std::string serialize() const;
    // Empty text is an empty board; anything unreadable raises BoardFormatError, never a
    // partial board.
    static ResearchBoardContent deserialize(std::string_view text);

    // The first element with the id, or null.
    CanvasElement* find(const QString& id);
    const CanvasElement* find(const QString& id) const;
};

// A new random version-4 UUID text.
QString newBoardId();

// Builders of the starter layouts: a note in the template grid, the line between the suspects,
// an empty picture slot and a connection.
CanvasElement boardTemplateNote(int column, int row, const QString& text);
CanvasElement boardTemplateLine();
CanvasElement boardTemplateImagePlaceholder();
CanvasConnection boardTemplateConnection(const QString& fromId, const QString& toId, const QString& label = {});

}  // namespace tessarine_studio
