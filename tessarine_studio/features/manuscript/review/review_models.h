#pragma once

// Small pure pieces of the review views: the hover card's placement and filled-in fields, the
// age of a comment, the book's counts and chips, snapshot labels. No widgets here.

#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tessarine_client {
struct Book;
}

namespace tessarine_studio {

// Where the hover card goes in the overlay: its left edge and either its top or its bottom
// (distance of its lower edge from the overlay's bottom).
struct WorldNodeHoverPlacement {
    double left = 0;
    std::optional<double> top;
    std::optional<double> bottom;
    friend bool operator==(const WorldNodeHoverPlacement&, const WorldNodeHoverPlacement&) = default;
};

WorldNodeHoverPlacement positionWorldNodeHoverCard(QSizeF overlay, QRectF anchor, double cardHeight, double cardWidth);
// The card's width and maximum height in an overlay.
double hoverCardWidth(QSizeF overlay);
double hoverCardMaxHeight(QSizeF overlay);

struct TemplateField {
    QString name;
    QString label;
    QString fieldType;
};
struct NodeTemplate {
    QString id;
    std::vector<TemplateField> fields;
};

// (label, value) lines of a node's extra fields: its template's fields in order, then the rest
// under their own names. `extraFields` keeps the node's own order.
std::vector<std::pair<QString, QString>> populatedFields(const std::vector<std::pair<QString, QString>>& extraFields,
                                                         const std::optional<QString>& templateId,
                                                         const std::vector<NodeTemplate>& templates);

// "just now", "5m ago", "3h ago", "2d ago".
QString formatAge(const QDateTime& time, const QDateTime& now);

struct BookCounts {
    int drafts = 0;
    int chapters = 0;
    int scenes = 0;
    friend bool operator==(const BookCounts&, const BookCounts&) = default;
};
BookCounts bookCounts(const tessarine_client::Book& book);

struct DetailChip {
    QString icon;  // Material icon name
    QString text;
    friend bool operator==(const DetailChip&, const DetailChip&) = default;
};
std::vector<DetailChip> bookDetailChips(const tessarine_client::Book& book);

QString snapshotCountLabel(int count);
// "Mar 5, 2026 · 3:07 PM"
QString snapshotTime(const QDateTime& time);
// Words of a plain text: non-empty pieces between runs of whitespace.
int snapshotWordCount(const std::optional<QString>& plainText);

}  // namespace tessarine_studio
