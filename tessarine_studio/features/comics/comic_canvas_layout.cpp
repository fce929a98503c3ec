/*
 * Turns stored fractions of a page or panel into boxes in points, and pointer positions back into
 * fractions. build() places pages, then their panels, then elements, since each box is scaled by
 * its parent's size and chained to its parent's transform. hitTest() and the frame functions run
 * those transforms backwards. The layout borrows its records by pointer, so the document's pages
 * must outlive it and stay where they are in memory.
 */
#include "features/comics/comic_canvas_layout.h"

#include "protocol/json.h"

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::Json;

namespace {

// Text that doesn't parse, or that holds a list or bare number, gives an empty object, so one bad
// record can't stop the whole spread from being laid out.
Json objectOf(const std::string& text) {
    try {
        Json json = tessarine_client::parseJson(text);
        return json.is_object() ? json : Json::object();
    } catch (const std::exception&) {
        return Json::object();
    }
}

ComicCanvasElement placeElement(const ComicElement& record, const QSizeF& parent, const QTransform& parentToScene) {
    ComicCanvasElement e;
    e.record = &record;
    e.parentSize = parent;
    e.parentToScene = parentToScene;
    NormalizedRect frame;
    try {
        // If fromRecord throws, nothing has been assigned yet, so data stays empty and marks the
        // element as unreadable.
        e.data = ComicElementData::fromRecord(record);
        frame = e.data->frame;
    } catch (const std::exception&) {
        // Unreadable: shown where its geometry says, if anywhere, so it can be deleted.
        frame = NormalizedRect::fromJson(objectOf(record.geometryJson));
    }
    e.size = QSizeF(frame.width * parent.width(), frame.height * parent.height());
    // The left transform applies first: the offset is taken in the parent's unrotated box, then
    // turned and moved with it. In a 200 x 150 panel, x = 0.5 puts the element 100 points along
    // the panel's own top edge, however the panel is turned.
    e.toScene = QTransform::fromTranslate(frame.x * parent.width(), frame.y * parent.height()) * parentToScene;
    return e;
}

}  // namespace

// For example, 700 gives 652, 200 gives 180 and 1000 gives 900.
double comicPageHeight(double availableHeight) { return std::clamp(availableHeight - 48, 180.0, 900.0); }

QPointF mapIntoBox(const QTransform& toScene, const QPointF& scene) { return toScene.inverted().map(scene); }

bool boxContains(const QTransform& toScene, const QSizeF& size, const QPointF& scene) {
    const QPointF p = mapIntoBox(toScene, scene);
    // All four edges count as inside.
    return p.x() >= 0 && p.y() >= 0 && p.x() <= size.width() && p.y() <= size.height();
}

NormalizedRect movedFrame(const NormalizedRect& frame, const QTransform& parentToScene, const QSizeF& parentSize,
                          const QPointF& from, const QPointF& to) {
    // Both points are mapped before subtracting, so the parent's offset cancels and only its turn
    // remains. In a panel turned by 90 degrees, a drag 20 points down the scene becomes 20 points
    // along the panel's x axis; at a panel width of 200 that adds 0.1 to x.
    const QPointF d = mapIntoBox(parentToScene, to) - mapIntoBox(parentToScene, from);
    NormalizedRect moved = frame;
    moved.x += d.x() / parentSize.width();
    moved.y += d.y() / parentSize.height();
    return moved.clamp();
}

NormalizedRect resizedFrame(const NormalizedRect& frame, const QTransform& parentToScene, const QSizeF& parentSize,
                            const QPointF& from, const QPointF& to) {
    const QPointF d = mapIntoBox(parentToScene, to) - mapIntoBox(parentToScene, from);
    NormalizedRect resized = frame;
    resized.width += d.x() / parentSize.width();
    resized.height += d.y() / parentSize.height();
    return resized.clamp();
}

std::optional<std::string> drawnPanelGeometry(const QPointF& a, const QPointF& b, const QSizeF& page,
                                              double minimumSide) {
    const QRectF drawn = QRectF(a, b).normalized();
    // A side of exactly minimumSide is accepted.
    if (drawn.width() < minimumSide || drawn.height() < minimumSide) return std::nullopt;
    const double left = std::clamp(drawn.left(), 0.0, page.width());
    const double right = std::clamp(drawn.right(), 0.0, page.width());
    const double top = std::clamp(drawn.top(), 0.0, page.height());
    const double bottom = std::clamp(drawn.bottom(), 0.0, page.height());
    Json geometry = Json::object();
    // Stored as fractions of the page: a drag from (300, 200) to (100, 50) on a 400 x 600 page
    // gives x 0.25, width 0.5 and height 0.25.
    geometry["x"] = left / page.width();
    geometry["y"] = top / page.height();
    geometry["width"] = (right - left) / page.width();
    geometry["height"] = (bottom - top) / page.height();
    geometry["rotationDegrees"] = 0;
    return tessarine_client::dumpJson(geometry);
}

ComicCanvasLayout ComicCanvasLayout::build(const ComicBookDocument& document,
                                           const std::vector<const ComicBookPage*>& input, double gap) {
    ComicCanvasLayout layout;
    layout.gap = gap;
    std::vector<const ComicBookPage*> pages = input;
    // Stable, so pages with equal sortOrder keep their input order; a right-to-left spread then
    // reverses the entire row, ties included.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const ComicBookPage* a, const ComicBookPage* b) { return a->sortOrder < b->sortOrder; });
    if (document.readingDirection == "rightToLeft") std::reverse(pages.begin(), pages.end());
    const double w = std::max(1.0, document.trimWidthPt);
    const double h = std::max(1.0, document.trimHeightPt);
    const QSizeF pageSize(w, h);
    double x = 0;
    for (const ComicBookPage* record : pages) {
        ComicCanvasPage page;
        page.record = record;
        page.rect = QRectF(QPointF(x, 0), pageSize);
        const QTransform pageToScene = QTransform::fromTranslate(x, 0);
        std::vector<const ComicPanel*> panels;
        if (record->panels)
            for (const auto& p : *record->panels) panels.push_back(&p);
        std::stable_sort(panels.begin(), panels.end(),
                         [](const ComicPanel* a, const ComicPanel* b) { return a->sortOrder < b->sortOrder; });
        for (const ComicPanel* p : panels) {
            ComicCanvasPanel panel;
            panel.record = p;
            const Json geometry = objectOf(p->geometryJson);
            panel.frame = NormalizedRect::fromJson(geometry);
            panel.rotationDegrees = fixed_layout_readers::number(fixed_layout_readers::member(geometry, "rotationDegrees"));
            panel.style = objectOf(p->styleJson);
            const auto clip = panel.style.find("clipContent");
            // Clipping is on unless the style holds an explicit boolean false; a missing or
            // non-boolean value leaves it on.
            panel.clipContent = clip == panel.style.end() || !clip->is_boolean() || clip->get<bool>();
            panel.size = QSizeF(panel.frame.width * w, panel.frame.height * h);
            const QPointF centre(panel.frame.x * w + panel.size.width() / 2, panel.frame.y * h + panel.size.height() / 2);
            // The box's centre goes to the origin, is turned there, then moves to its place on the
            // page. On a 400 x 600 page, a frame of x 0.25, y 0.5, width 0.5, height 0.25 is 200 x
            // 150 points and turns about (200, 375).
            panel.toScene = QTransform::fromTranslate(-panel.size.width() / 2, -panel.size.height() / 2) *
                            QTransform().rotate(panel.rotationDegrees) *
                            QTransform::fromTranslate(centre.x(), centre.y()) * pageToScene;
            page.panels.push_back(std::move(panel));
        }
        if (record->elements) {
            // Runs after the last panel is added, because owner points into page.panels and
            // growing that vector would invalidate it. Elements keep their stored order, which
            // hitTest() reads as bottom to top.
            for (const auto& e : *record->elements) {
                ComicCanvasPanel* owner = nullptr;
                if (e.panelId)
                    for (auto& panel : page.panels)
                        if (panel.record->id == *e.panelId) owner = &panel;
                if (owner) owner->elements.push_back(placeElement(e, owner->size, owner->toScene));
                else if (!e.panelId) page.elements.push_back(placeElement(e, pageSize, pageToScene));
            }
        }
        layout.pages.push_back(std::move(page));
        x += w + gap;
    }
    // x includes the gap after the last page: two 400-point pages with a gap of 20 give 840. With
    // no pages, the scene is still one page in size.
    layout.sceneSize = QSizeF(std::max(x, w), h);
    return layout;
}

// The returned pointers lead into this layout's vectors, so they are good only until the layout is
// replaced or changed.
ComicCanvasLayout::Hit ComicCanvasLayout::hitTest(const QPointF& scene) const {
    for (const auto& page : pages) {
        // Walks backwards because later entries lie above earlier ones.
        for (auto e = page.elements.rbegin(); e != page.elements.rend(); ++e)
            if (boxContains(e->toScene, e->size, scene)) return Hit{&page, nullptr, &*e};
        for (auto p = page.panels.rbegin(); p != page.panels.rend(); ++p) {
            // A panel's elements are tried only when the point is within the panel's own turned
            // box.
            if (!boxContains(p->toScene, p->size, scene)) continue;
            for (auto e = p->elements.rbegin(); e != p->elements.rend(); ++e)
                if (boxContains(e->toScene, e->size, scene)) return Hit{&page, &*p, &*e};
            return Hit{&page, &*p, nullptr};
        }
        if (page.rect.contains(scene)) return Hit{&page, nullptr, nullptr};
    }
    return {};
}

const ComicCanvasPage* ComicCanvasLayout::page(const tessarine_client::UuidValue& id) const {
    for (const auto& p : pages)
        if (p.record->id == id) return &p;
    return nullptr;
}

}  // namespace tessarine_studio
