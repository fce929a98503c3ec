/*
 * Provides the starter layouts and scales a board down to preview rectangles. The list holds a
 * build function for each layout rather than finished content, so ids are made when a board is
 * built and two boards from one template do not share them. Four layouts go through hub, which
 * differs only in its texts; the investigation layout is assembled by hand, and the blank one is
 * an empty board. Connections are made from positions in the element list, so the order in which
 * elements are added matters.
 */
#include "features/boards/board_templates.h"

#include <algorithm>
#include <array>

namespace tessarine_studio {

namespace {

// Puts a centre note above two rows of three and links it to each of the six. Callers should give
// all six texts: a shorter list still compiles, and the null pointers left over become empty
// notes.
ResearchBoardContent hub(const QString& center, const std::array<const char*, 6>& texts) {
    ResearchBoardContent c;
    c.elements.push_back(boardTemplateNote(1, 0, center));
    // Pairs of column and row; cell i belongs to text i.
    const int cells[6][2] = {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int i = 0; i < 6; ++i)
        c.elements.push_back(boardTemplateNote(cells[i][0], cells[i][1], QString::fromUtf8(texts[i])));
    c.elements.push_back(boardTemplateImagePlaceholder());
    // Element 0 is the centre and 1 to 6 are the notes around it. The picture slot has index 7 and
    // stays unconnected, so it has to be added after the notes.
    for (int i = 1; i <= 6; ++i) c.connections.push_back(boardTemplateConnection(c.elements[0].id, c.elements[i].id));
    return c;
}

ResearchBoardContent investigation() {
    ResearchBoardContent c;
    c.elements.push_back(boardTemplateNote(1, 0, QStringLiteral("The Case")));
    c.elements.push_back(boardTemplateNote(0, 1, QStringLiteral("Suspect 1")));
    c.elements.push_back(boardTemplateNote(2, 1, QStringLiteral("Suspect 2")));
    c.elements.push_back(boardTemplateNote(0, 2, QStringLiteral("Clue")));
    c.elements.push_back(boardTemplateNote(2, 2, QStringLiteral("Clue")));
    // Added after the five notes so that indices 0 to 4 below still name them. It falls in column
    // 1, between the suspects in columns 0 and 2.
    c.elements.push_back(boardTemplateLine());
    // The reference and the ids read through it stay valid because only the connections grow from
    // here on.
    const auto& e = c.elements;
    c.connections.push_back(boardTemplateConnection(e[0].id, e[1].id, QStringLiteral("lead")));
    c.connections.push_back(boardTemplateConnection(e[0].id, e[2].id, QStringLiteral("lead")));
    c.connections.push_back(boardTemplateConnection(e[1].id, e[3].id, QStringLiteral("evidence")));
    c.connections.push_back(boardTemplateConnection(e[2].id, e[4].id, QStringLiteral("evidence")));
    return c;
}

}  // namespace

const std::vector<ResearchBoardTemplate>& ResearchBoardTemplate::all() {
    // Built once, on the first call, and not changed afterwards, so pointers handed out by byId
    // stay usable while the program runs.
    static const std::vector<ResearchBoardTemplate> list{
        {QStringLiteral("blank"), QStringLiteral("Blank"), QStringLiteral("Empty board"),
         [] { return ResearchBoardContent::empty(); }},
        {QStringLiteral("character"), QStringLiteral("Character Profile"), QStringLiteral("Appearance, backstory, arc"),
         [] {
             return hub(QStringLiteral("Character"), {"Physical Appearance", "Personality & Voice", "Backstory",
                                                      "Goals & Motivation", "Relationships", "Character Arc"});
         }},
        {QStringLiteral("worldbuilding"), QStringLiteral("World Building"), QStringLiteral("Setting, culture, history"),
         [] {
             return hub(QStringLiteral("World"), {"Geography & Setting", "Culture & Society", "History & Lore",
                                                  "Magic / Technology", "Politics & Factions", "Economy & Trade"});
         }},
        {QStringLiteral("scene"), QStringLiteral("Scene Research"), QStringLiteral("Location, period, sensory"),
         [] {
             return hub(QStringLiteral("Scene"), {"Location Details", "Time Period", "Weather & Atmosphere",
                                                  "Sensory Details", "Technical Accuracy", "Cultural Context"});
         }},
        {QStringLiteral("mood"), QStringLiteral("Mood Board"), QStringLiteral("Tone, themes, atmosphere"),
         [] {
             return hub(QStringLiteral("Mood"), {"Visual Tone", "Themes", "Atmosphere", "Character Voice",
                                                 "Story Symbols", "Reader Experience"});
         }},
        {QStringLiteral("investigation"), QStringLiteral("Investigation"),
         QStringLiteral("Suspects, clues, red-string connections"), investigation},
    };
    return list;
}

const ResearchBoardTemplate* ResearchBoardTemplate::byId(const QString& id) {
    for (const auto& t : all())
        if (t.id == id) return &t;
    return nullptr;
}

// Fits the whole board into the preview at one scale and centres it. Results follow the element
// order, so rectangle i belongs to element i. The size must exceed 12 in both directions for the
// scale to be positive.
std::vector<QRectF> boardTemplatePreviewRects(const ResearchBoardContent& content, QSizeF size) {
    std::vector<QRectF> out;
    if (content.elements.empty()) return out;
    const auto& first = content.elements.front();
    double minX = first.position.x(), minY = first.position.y();
    double maxX = minX + first.size.width(), maxY = minY + first.size.height();
    for (const auto& e : content.elements) {
        minX = std::min(minX, e.position.x());
        minY = std::min(minY, e.position.y());
        maxX = std::max(maxX, e.position.x() + e.size.width());
        maxY = std::max(maxY, e.position.y() + e.size.height());
    }
    const double bw = maxX - minX, bh = maxY - minY;
    // The 12 leaves a margin of at least 6 on each side. A board without width or height takes
    // scale 1 on that axis instead of dividing by zero.
    const double sx = bw > 0 ? (size.width() - 12) / bw : 1;
    const double sy = bh > 0 ? (size.height() - 12) / bh : 1;
    // The smaller scale keeps proportions and fits both axes. For one 200x100 element at (100, 50)
    // in a 112x112 preview, the scales are 0.5 and 1; 0.5 wins and the rectangle is 100x50 at (6,
    // 31).
    const double s = std::min(sx, sy);
    // Subtracting the scaled minimum moves the board's own corner to the centred position, so
    // boards far from the origin, or at negative coordinates, still land inside.
    const double left = (size.width() - bw * s) / 2 - minX * s;
    const double top = (size.height() - bh * s) / 2 - minY * s;
    for (const auto& e : content.elements)
        out.emplace_back(left + e.position.x() * s, top + e.position.y() * s, e.size.width() * s, e.size.height() * s);
    return out;
}

}  // namespace tessarine_studio
