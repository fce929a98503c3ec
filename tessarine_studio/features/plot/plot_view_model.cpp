/*
 * Turns one stored plot into plain values for drawing: sorted lists, counts, act groups, board
 * entries, colours and canvas coordinates. PlotLists::of sorts copies of the plot's lists, and the
 * board functions build entries that point into those copies, so the lists have to stay alive and
 * unchanged meanwhile. The outline and the boards both treat a chapter whose part is outside the
 * scope as one without a part. On the canvas, layoutAll or insertNewNodes has to place a node
 * before applyStoredPositions can move it, because stored ids that are not placed are skipped.
 * Nothing here keeps state between calls.
 */
#include "features/plot/plot_view_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tessarine_studio::plot_views {

using tessarine_client::UuidValue;

namespace {

// A missing list gives an empty one. The sort is stable, so records with equal sortOrder keep
// their stored order and do not swap places between two calls.
template <typename R>
std::vector<R> sortedList(const std::optional<tessarine_client::RecordList<R>>& list) {
    std::vector<R> out;
    if (list) out.assign(list->begin(), list->end());
    std::stable_sort(out.begin(), out.end(), [](const R& a, const R& b) { return a.sortOrder < b.sortOrder; });
    return out;
}

// Halves go up; the product is taken in double precision (0.33 × 50 = 16.5 → 17).
int cut(double fraction, int n) { return int(std::floor(fraction * double(n) + 0.5)); }

// False for a chapter without a part and also for one whose part id is not in the list; callers
// treat both as loose.
bool partInScope(const std::optional<UuidValue>& partId, const std::vector<PlotPart>& parts) {
    if (!partId) return false;
    return std::any_of(parts.begin(), parts.end(), [&](const PlotPart& p) { return p.id == *partId; });
}

}  // namespace

QString idText(const UuidValue& id) { return QString::fromStdString(id.toString()); }
QString text(const std::optional<std::string>& value) { return value ? QString::fromStdString(*value) : QString(); }

PlotLists PlotLists::of(const Plot& plot) {
    PlotLists lists;
    lists.chapters = sortedList(plot.chapters);
    lists.books = sortedList(plot.books);
    lists.parts = sortedList(plot.parts);
    // Built after the sorts above, so that all repeats the display order: own chapters first, then
    // each book's.
    lists.all = lists.chapters;
    for (const PlotBook& book : lists.books) {
        // bookChapters grows in step with the sorted books: index i in one belongs to index i in
        // the other. chaptersForBook relies on this, so reordering books alone would hand out
        // another book's chapters.
        lists.bookChapters.push_back(sortedList(book.chapters));
        lists.all.insert(lists.all.end(), lists.bookChapters.back().begin(), lists.bookChapters.back().end());
    }
    return lists;
}

const std::vector<PlotChapter>& PlotLists::chaptersForBook(const UuidValue& bookId) const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<PlotChapter> none;
    for (std::size_t i = 0; i < books.size() && i < bookChapters.size(); ++i)
        if (books[i].id == bookId) return bookChapters[i];
    return none;
}

// An unset plotBookId equals no id, so ungrouped parts stay out. The result keeps the sortOrder of
// parts.
std::vector<PlotPart> PlotLists::partsForBook(const UuidValue& bookId) const {
    std::vector<PlotPart> out;
    for (const PlotPart& part : parts)
        if (part.plotBookId == bookId) out.push_back(part);
    return out;
}

std::vector<PlotPart> PlotLists::ungroupedParts() const {
    std::vector<PlotPart> out;
    for (const PlotPart& part : parts)
        if (!part.plotBookId) out.push_back(part);
    return out;
}

std::vector<PlotScene> scenesInOrder(const PlotChapter& chapter) { return sortedList(chapter.scenes); }

// The pointers lead into the chapter's own scene list, so the chapter must outlive the result;
// passing a temporary chapter would leave them dangling.
std::vector<const PlotScene*> sceneOrder(const PlotChapter& chapter) {
    std::vector<const PlotScene*> out;
    if (chapter.scenes)
        for (const PlotScene& s : *chapter.scenes) out.push_back(&s);
    std::stable_sort(out.begin(), out.end(),
                     [](const PlotScene* a, const PlotScene* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// Compares ids in their text form and returns a copy, which stays valid when the chapters go away.
// A chapter without a scene list is passed over.
std::optional<PlotScene> findScene(const std::vector<PlotChapter>& allChapters, const QString& sceneId) {
    if (sceneId.isEmpty()) return std::nullopt;
    for (const PlotChapter& chapter : allChapters)
        if (chapter.scenes)
            for (const PlotScene& scene : *chapter.scenes)
                if (idText(scene.id) == sceneId) return scene;
    return std::nullopt;
}

// The number of decimals is chosen by n before rounding: 9999 is below 10000 and reads 10.0k,
// while 10000 reads 10k. There is no larger unit, so a million reads 1000k.
QString formatWords(std::int64_t n) {
    if (n < 1000) return QString::number(n);
    const double k = double(n) / 1000.0;
    if (n < 10000) return QString::number(k, 'f', 1) + QLatin1Char('k');
    return QString::number(k, 'f', 0) + QLatin1Char('k');
}

// A scene without a target adds 0 words but still counts as a scene and under its status.
Statistics statistics(const std::vector<PlotChapter>& allChapters) {
    Statistics s;
    s.chapters = int(allChapters.size());
    for (const PlotChapter& chapter : allChapters) {
        if (!chapter.scenes) continue;
        for (const PlotScene& scene : *chapter.scenes) {
            ++s.scenes;
            s.targetWords += scene.targetWordCount.value_or(0);
            // A missing status becomes a null QString, which compares equal to an empty one, so
            // scenes with no status and with an empty status share one entry.
            const QString status = text(scene.status);
            auto it =
                std::find_if(s.statuses.begin(), s.statuses.end(), [&](const auto& e) { return e.first == status; });
            if (it == s.statuses.end()) s.statuses.emplace_back(status, 1);
            else ++it->second;
        }
    }
    return s;
}

std::optional<QString> statusChange(const QString& sceneStatus, const QString& chosen) {
    if (chosen == sceneStatus) return std::nullopt;
    return chosen;
}

// Groups by the chapters' own labels if at least one is set, otherwise cuts the list into runs by
// the template's fractions. No chapters give no groups, whereas a template act that receives no
// chapter is still returned, empty.
std::vector<ActGroup> groupIntoActs(const std::vector<PlotChapter>& chapters, StructureTemplate structure) {
    const int n = int(chapters.size());
    if (n == 0) return {};
    const bool labelled = std::any_of(chapters.begin(), chapters.end(),
                                      [](const PlotChapter& c) { return c.actLabel && !c.actLabel->empty(); });
    // One non-empty label is enough to set the template aside for the whole list. Groups appear in
    // the order their label is first met and need not be adjacent runs: labels A, B, A give A with
    // two chapters and B with one.
    if (labelled) {
        std::vector<ActGroup> groups;
        for (const PlotChapter& chapter : chapters) {
            const QString label =
                chapter.actLabel && !chapter.actLabel->empty() ? text(chapter.actLabel) : QStringLiteral("Unassigned");
            auto it = std::find_if(groups.begin(), groups.end(), [&](const ActGroup& g) { return g.label == label; });
            // insert may move the vector's storage, so its returned iterator replaces the old one
            // before the chapter is added.
            if (it == groups.end()) it = groups.insert(groups.end(), ActGroup{label, QString(), {}});
            it->chapters.push_back(chapter);
        }
        return groups;
    }
    struct Act {
        const char* label;
        const char* description;
    };
    // Each fraction is the end of an act as a share of the chapters. There is one fraction fewer
    // than acts, since the last act takes the rest; a new template has to keep that relation.
    std::vector<double> fractions;
    std::vector<Act> acts;
    switch (structure) {
        case StructureTemplate::threeAct:
            fractions = {0.25, 0.75};
            acts = {{"Act I", "Setup \u2014 the world before the change"},
                    {"Act II", "Confrontation \u2014 rising stakes and complications"},
                    {"Act III", "Resolution \u2014 climax and aftermath"}};
            break;
        case StructureTemplate::saveTheCat:
            fractions = {0.25, 0.5, 0.75};
            acts = {{"Act I", "Opening Image \u2192 Break Into Two"},
                    {"Act IIA", "Fun and Games \u2192 Midpoint"},
                    {"Act IIB", "Bad Guys Close In \u2192 All Is Lost"},
                    {"Act III", "Finale \u2192 Final Image"}};
            break;
        case StructureTemplate::herosJourney:
            fractions = {0.33, 0.66};
            acts = {{"Departure", "Ordinary World \u2192 Crossing the Threshold"},
                    {"Initiation", "Tests, Allies, Enemies \u2192 Supreme Ordeal"},
                    {"Return", "Reward \u2192 Return with the Elixir"}};
            break;
        case StructureTemplate::custom:
            return {ActGroup{QStringLiteral("All Chapters"), QString(), chapters}};
    }
    std::vector<ActGroup> groups;
    int from = 0;
    for (std::size_t i = 0; i < acts.size(); ++i) {
        // Five chapters in three acts: cut(0.25, 5) = 1 and cut(0.75, 5) = 4, so the acts hold 1,
        // 3 and 1. With a single chapter the cuts are 0 and 1, which puts it in Act II. The lower
        // bound from keeps an act from ending before it starts, and the final n ensures that no
        // chapter is left over.
        const int to = i < fractions.size() ? std::clamp(cut(fractions[i], n), from, n) : n;
        ActGroup group{QString::fromUtf8(acts[i].label), QString::fromUtf8(acts[i].description), {}};
        group.chapters.assign(chapters.begin() + from, chapters.begin() + to);
        groups.push_back(std::move(group));
        from = to;
    }
    return groups;
}

// Parts come first, each split into acts by itself, then the loose chapters with one section per
// act. Because groupIntoActs sees one list at a time, one part may be grouped by labels while
// another follows the template.
std::vector<ScopeSection> outlineScopeSections(const std::vector<PlotChapter>& chapters,
                                               const std::vector<PlotPart>& parts, StructureTemplate structure) {
    std::vector<ScopeSection> out;
    auto acts = [&](const std::vector<PlotChapter>& list) {
        for (ActGroup& group : groupIntoActs(list, structure)) {
            ScopeSection section;
            // Counted before the move below, which empties the group.
            section.chapterCount = int(group.chapters.size());
            section.acts.push_back(std::move(group));
            out.push_back(std::move(section));
        }
    };
    if (parts.empty()) {
        acts(chapters);
        return out;
    }
    for (const PlotPart& part : parts) {
        std::vector<PlotChapter> own;
        for (const PlotChapter& chapter : chapters)
            if (chapter.plotPartId == part.id) own.push_back(chapter);
        // A part without chapters still gets its section, with count 0 and no act groups.
        ScopeSection section;
        section.part = part;
        section.chapterCount = int(own.size());
        section.acts = groupIntoActs(own, structure);
        out.push_back(std::move(section));
    }
    std::vector<PlotChapter> loose;
    for (const PlotChapter& chapter : chapters)
        if (!partInScope(chapter.plotPartId, parts)) loose.push_back(chapter);
    // With no loose chapters this adds nothing, as groupIntoActs returns no groups for an empty
    // list.
    acts(loose);
    return out;
}

// Exactly one of part and chapter is set in an entry. The loops take chapters by reference because
// the address stored must be that of the list's element, not of a loop copy.
std::vector<ScopeEntry> scopeEntries(const std::vector<PlotChapter>& chapters, const std::vector<PlotPart>& parts) {
    std::vector<ScopeEntry> out;
    if (parts.empty()) {
        for (const PlotChapter& chapter : chapters) out.push_back({std::nullopt, &chapter});
        return out;
    }
    for (const PlotPart& part : parts) {
        out.push_back({part, nullptr});
        for (const PlotChapter& chapter : chapters)
            if (chapter.plotPartId == part.id) out.push_back({std::nullopt, &chapter});
    }
    for (const PlotChapter& chapter : chapters)
        if (!partInScope(chapter.plotPartId, parts)) out.push_back({std::nullopt, &chapter});
    return out;
}

namespace {

// Parts are moved into the entries by value, so the parts argument may be a temporary; chapters
// may not, since the entries keep pointers to them.
void appendScope(std::vector<BoardEntry>& out, const std::vector<PlotChapter>& chapters,
                 const std::vector<PlotPart>& parts) {
    for (ScopeEntry& entry : scopeEntries(chapters, parts)) {
        BoardEntry e;
        e.kind = entry.part ? BoardEntry::Kind::part : BoardEntry::Kind::chapter;
        e.part = std::move(entry.part);
        e.chapter = entry.chapter;
        out.push_back(std::move(e));
    }
}

}  // namespace

std::vector<BoardEntry> beatGridRows(const PlotLists& lists) {
    std::vector<BoardEntry> out;
    for (const PlotBook& book : lists.books) {
        BoardEntry divider;
        divider.kind = BoardEntry::Kind::book;
        divider.book = &book;
        out.push_back(std::move(divider));
        // chaptersForBook returns a reference into lists, which keeps the chapter pointers valid
        // after this call. A book without chapters or parts still shows its divider.
        appendScope(out, lists.chaptersForBook(book.id), lists.partsForBook(book.id));
    }
    // Only ungrouped parts belong to this scope, so an own chapter assigned to a book's part is
    // listed among the loose ones.
    appendScope(out, lists.chapters, lists.ungroupedParts());
    return out;
}

std::vector<BoardEntry> corkboardEntries(const PlotLists& lists) {
    std::vector<BoardEntry> out = beatGridRows(lists);
    BoardEntry tile;
    tile.kind = BoardEntry::Kind::addChapter;
    out.push_back(std::move(tile));
    return out;
}

// Goes through scenes as stored, not by sortOrder, so reordering scenes by sortOrder alone does
// not move the columns. A POV that is present but empty gets a column; a missing one does not.
QStringList povColumns(const std::vector<PlotChapter>& allChapters) {
    QStringList out;
    for (const PlotChapter& chapter : allChapters)
        if (chapter.scenes)
            for (const PlotScene& scene : *chapter.scenes)
                if (scene.povCharacter) {
                    const QString pov = text(scene.povCharacter);
                    if (!out.contains(pov)) out.push_back(pov);
                }
    return out;
}

// Each code unit is fed in as two bytes, low byte first. For ASCII text the high byte is 0 and its
// XOR changes nothing, but its multiplication still counts, so dropping that step would change the
// hash and with it the colours. The unsigned product wraps around by design.
std::uint32_t stableHash(const QString& value) {
    std::uint32_t hash = 2166136261u;
    for (const QChar c : value) {
        const char16_t unit = c.unicode();
        hash ^= std::uint32_t(unit & 0xff);
        hash *= 16777619u;
        hash ^= std::uint32_t(unit >> 8);
        hash *= 16777619u;
    }
    return hash;
}

QColor povColor(const QString& name, const QColor& accent) {
    static const QRgb palette[] = {0xFF6D8EAD, 0xFFAD6D6D, 0xFF6DAD8E, 0xFFADA06D, 0xFF8E6DAD};
    // Six slots: 0 to 4 pick from the palette and 5 is the accent. The divisor must stay one more
    // than the palette's size, and changing it gives existing names other colours. Different names
    // can share a slot.
    const std::uint32_t i = stableHash(name) % 6;
    return i == 5 ? accent : QColor::fromRgba(palette[i]);
}

// ---- canvas ----

std::optional<QPointF> PositionMap::at(const QString& id) const {
    const auto it = index_.constFind(id);
    if (it == index_.constEnd()) return std::nullopt;
    return order_[std::size_t(*it)].second;
}

// A known id is overwritten in place and keeps its rank in the stored order; a new one goes to the
// end. Entries are never removed singly, so the indexes in index_ stay right.
void PositionMap::set(const QString& id, const QPointF& point) {
    const auto it = index_.constFind(id);
    if (it != index_.constEnd()) {
        order_[std::size_t(*it)].second = point;
        return;
    }
    // Taken before the append, when the size is still the new entry's index.
    index_.insert(id, int(order_.size()));
    order_.emplace_back(id, point);
}

// The steps are card size plus gap: 440 = 320 + 120 across, 172 = 140 + 32 down, and 304 = 80 +
// 180 + 44 for the first scene. insertNewNodes uses the same gaps, so change both together. The
// third chapter lands at x = 80 + 880 = 960.
CanvasLayout layoutAll(const std::vector<PlotChapter>& allChapters) {
    CanvasLayout layout;
    for (std::size_t i = 0; i < allChapters.size(); ++i) {
        const PlotChapter& chapter = allChapters[i];
        const double x = 80 + 440 * double(i);
        layout.positions.set(idText(chapter.id), QPointF(x, 80));
        layout.placed.insert(idText(chapter.id));
        int j = 0;
        for (const PlotScene& scene : scenesInOrder(chapter)) {
            layout.positions.set(idText(scene.id), QPointF(x + 12, 304 + 172 * j++));
            layout.placed.insert(idText(scene.id));
        }
    }
    return layout;
}

void insertNewNodes(const std::vector<PlotChapter>& allChapters, CanvasLayout& layout) {
    for (const PlotChapter& chapter : allChapters) {
        const QString chapterId = idText(chapter.id);
        if (!layout.placed.contains(chapterId)) {
            double x = 80;
            if (!layout.positions.empty()) {
                double largest = -1e300;
                // Scene cards count too: with a chapter at 80 and its scenes at 92, the next
                // chapter goes to 92 + 440 = 532.
                for (const auto& [id, p] : layout.positions.entries()) largest = std::max(largest, p.x());
                x = largest + 320 + 120;
            }
            layout.positions.set(chapterId, QPointF(x, 80));
            layout.placed.insert(chapterId);
        }
        const std::vector<PlotScene> scenes = scenesInOrder(chapter);
        for (const PlotScene& scene : scenes) {
            const QString sceneId = idText(scene.id);
            if (layout.placed.contains(sceneId)) continue;
            // The chapter was placed above if it was new, so its current position, dragged or not,
            // decides the scene's column.
            const QPointF c = layout.positions.at(chapterId).value_or(QPointF(80, 80));
            std::optional<double> lowest;
            // Finds the lowest placed card of this chapter, which is the largest y. Scenes added
            // earlier in this loop count as placed, so several new ones stack: below cards at 304
            // and 476 they go to 648 and 820. A new scene goes underneath even if its sortOrder
            // puts it between others.
            for (const PlotScene& other : scenes) {
                const QString otherId = idText(other.id);
                if (!layout.placed.contains(otherId)) continue;
                if (const auto p = layout.positions.at(otherId)) lowest = std::max(lowest.value_or(p->y()), p->y());
            }
            const double y = lowest ? *lowest + 140 + 32 : c.y() + 180 + 44;
            layout.positions.set(sceneId, QPointF(c.x() + 12, y));
            layout.placed.insert(sceneId);
        }
    }
}

bool applyStoredPositions(const QString& stored, CanvasLayout& layout) {
    // The last argument turns exceptions off; bad text gives a discarded value instead, tested
    // next.
    const auto json = nlohmann::ordered_json::parse(stored.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    for (const auto& [key, value] : json.items()) {
        const QString id = QString::fromStdString(key);
        // Checked before the value's shape, so an entry for a node that no longer exists is
        // skipped even when malformed and does not stop the rest.
        if (!layout.placed.contains(id)) continue;
        if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return false;
        layout.positions.set(id, QPointF(value[0].get<double>(), value[1].get<double>()));
    }
    return true;
}

QString storedPositions(const PositionMap& positions) {
    // ordered_json keeps keys as inserted; the plain json type would sort them by id and lose the
    // map's order.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [id, p] : positions.entries())
        json[id.toStdString()] = nlohmann::ordered_json::array({double(p.x()), double(p.y())});
    return QString::fromStdString(json.dump());
}

QString positionsKey(const QString& plotId) { return QStringLiteral("canvas_pos_") + plotId; }

// A screen delta of 50 at scale 0.5 is 100 on the canvas. The scale must not be 0. A card without
// a position starts from the origin.
QPointF dragged(const std::optional<QPointF>& position, const QPointF& screenDelta, double scale) {
    return position.value_or(QPointF(0, 0)) + screenDelta / scale;
}

ViewTransform zoomStep(const ViewTransform& current, bool zoomIn) {
    const double s = current.scale;
    const double s2 = std::clamp(s * (zoomIn ? 1.25 : 0.8), kMinScale, kMaxScale);
    // The canvas point at the corner is -translation / scale, so translation has to grow by the
    // same ratio as the scale. From scale 1 and x = -100, a step in gives 1.25 and -125, and
    // canvas x 100 stays at the edge. The ratio uses the clamped scale, so nothing shifts at a
    // limit.
    return ViewTransform{s2, current.translation * (s2 / s)};
}

std::optional<ViewTransform> fitToScreen(const PositionMap& positions, const QSizeF& viewport) {
    if (positions.empty() || viewport.width() <= 0 || viewport.height() <= 0) return std::nullopt;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& [id, p] : positions.entries()) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    const double cw = maxX + kChapterWidth - minX, ch = maxY + kChapterHeight - minY;
    // A single card at (80, 80) in a 1000 × 800 viewport allows min(920 / 320, 720 / 180) = 2.875,
    // capped at 1.5. Its x translation is (1000 - 480) / 2 - 120 = 140, which leaves 260 free on
    // both sides. A viewport under 80 makes the quotient negative, and the clamp raises it to
    // kMinScale.
    const double s =
        std::clamp(std::min((viewport.width() - 80) / cw, (viewport.height() - 80) / ch), kMinScale, kMaxFitScale);
    return ViewTransform{
        s, QPointF((viewport.width() - cw * s) / 2 - minX * s, (viewport.height() - ch * s) / 2 - minY * s)};
}

std::optional<QRectF> overlayPlacement(const std::optional<QPointF>& scenePosition, const ViewTransform& t,
                                       const QSizeF& viewport) {
    if (!scenePosition) return std::nullopt;
    // p is the card's top-left and r its top-right corner on the screen. The gap of 14 is added
    // after scaling, so it looks the same at every zoom.
    const QPointF p = *scenePosition * t.scale + t.translation;
    const QPointF r = (*scenePosition + QPointF(kSceneWidth, 0)) * t.scale + t.translation;
    const double vw = viewport.width(), vh = viewport.height();
    double width = kPanelWidth, height = kPanelMaxHeight, x, y;
    if (vw < kPanelWidth + 2 * kPanelMargin) {
        // No room beside the card: pinned to the edges, narrower.
        x = kPanelMargin;
        width = std::max(0.0, vw - 2 * kPanelMargin);
    } else {
        x = r.x() + 14;
        // Right of the card if it fits, else left. In a viewport 1000 wide at scale 1 without
        // translation, a card at 92 puts the panel at 366; a card at 600 would need 874 + 306 =
        // 1180, so the panel moves to 280. The clamp then covers the case where neither side has
        // room, and the panel may overlap the card.
        if (x + kPanelWidth > vw - kPanelMargin) x = p.x() - 14 - kPanelWidth;
        x = std::clamp(x, kPanelMargin, vw - kPanelWidth - kPanelMargin);
    }
    if (vh < kPanelMaxHeight + 2 * kPanelMargin) {
        y = kPanelMargin;
        height = std::max(0.0, vh - 2 * kPanelMargin);
    } else {
        // The branch above guarantees at least 476 of height here, so the upper bound is not below
        // the lower one, as std::clamp requires.
        y = std::clamp(p.y(), kPanelMargin, vh - kPanelMaxHeight - kPanelMargin);
    }
    return QRectF(x, y, width, height);
}

}  // namespace tessarine_studio::plot_views
