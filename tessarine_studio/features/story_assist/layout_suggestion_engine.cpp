/*
 * Turns parsed story beats into page proposals in two steps: beats are first grouped into pages,
 * then each group is laid out as elements with ids, frames and source references. For comics,
 * comicPageGroups cuts pages, panelGroups cuts panels, and comicPanel pairs each panel group with
 * a template frame. For picture books, beats are packed by estimated line count and stacked inside
 * the safe area. The groups hold pointers into the caller's beat vector, so that vector must stay
 * alive and unchanged until the call returns. Nothing is kept between calls.
 */
#include "features/story_assist/layout_suggestion_engine.h"

#include "features/fixed_layout/panel_template_frames.h"
#include "features/fixed_layout/reading_order.h"
#include "features/story_assist/story_beat_parser.h"

#include "protocol/json.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

namespace tessarine_studio {

using tessarine_client::Json;

namespace {

// The number 6 also stands in the warning text of suggestForComic and is the largest case
// templateFor plans for, so the three must change together.
constexpr std::size_t kMaxPanels = 6;
// Measured in the estimated lines that beatLines returns, not in beats.
constexpr std::int64_t kPictureBookPageLines = 5;

using Beats = std::vector<const StoryBeatInput*>;

QString trimmed(const QString& text) { return storyTrimmed(text).toString(); }

ProposalSourceRef sourceOf(const StoryBeatInput& beat) {
    return {beat.kind, beat.text, beat.span.page, beat.span.panel};
}

// Splits at scene beats and at changes of page number. Beats numbered 1, 1, 2 give two pages. A
// beat without a number joins the page being gathered.
std::vector<Beats> comicPageGroups(const std::vector<StoryBeatInput>& beats) {
    std::vector<Beats> pages;
    Beats current;
    for (const auto& beat : beats) {
        // A scene beat is only a divider and is dropped. Two in a row, or one at the start, make
        // no empty page because nothing has been gathered.
        if (beat.kind == u"scene_beat") {
            if (!current.empty()) pages.push_back(std::exchange(current, {}));
            continue;
        }
        // The comparison looks only at the beat directly before, and both beats must carry a page
        // number for a split.
        if (!current.empty() && beat.span.page && current.back()->span.page &&
            *beat.span.page != *current.back()->span.page)
            pages.push_back(std::exchange(current, {}));
        current.push_back(&beat);
    }
    if (!current.empty()) pages.push_back(std::move(current));
    return pages;
}

// Without panel numbers each beat becomes a panel of its own. With them, a group runs until the
// number changes: panels 1, 1, none, 2 give one group of three beats and one of a single beat.
std::vector<Beats> panelGroups(const Beats& page) {
    std::vector<Beats> groups;
    const bool numbered = std::any_of(page.begin(), page.end(), [](const auto* b) { return b->span.panel.has_value(); });
    if (!numbered) {
        // A panel beat gets a group here too. comicPanel makes no lettering from it, so such a
        // panel holds just its artwork.
        for (const auto* beat : page) groups.push_back({beat});
        return groups;
    }
    Beats current;
    std::optional<std::int64_t> last;
    for (const auto* beat : page) {
        // `last` starts empty, so the first number differs from it. Unnumbered beats ahead of that
        // number are therefore closed off as their own group.
        if (beat->span.panel && beat->span.panel != last) {
            if (!current.empty()) groups.push_back(std::exchange(current, {}));
            last = beat->span.panel;
        }
        // On a numbered page a panel beat only supplies its number. A panel with nothing but that
        // beat yields no group, and later panels move up.
        if (beat->kind != u"panel_beat") current.push_back(beat);
    }
    if (!current.empty()) groups.push_back(std::move(current));
    return groups;
}

// Five and six groups share the six grid; with five, the last frame stays unused. The caller
// merges extra groups first, so more than six does not arrive here.
ComicPanelTemplate templateFor(std::size_t groups) {
    switch (groups) {
        case 1: return ComicPanelTemplate::single;
        case 2: return ComicPanelTemplate::verticalHalves;
        case 3: return ComicPanelTemplate::horizontalThirds;
        case 4: return ComicPanelTemplate::fourGrid;
        default: return ComicPanelTemplate::sixGrid;
    }
}

// Places lettering k in one of three rows inside a 6% margin. For a panel covering the whole page,
// k = 1 gives h = 0.88 / 3 = 0.293 and y = 0.06 + 0.293 = 0.353. k = 3 wraps to the first row and
// gets the same frame as k = 0.
NormalizedRect elementFrame(const NormalizedRect& r, std::size_t k) {
    const double row = static_cast<double>(k % 3);
    const double h = 0.88 * r.height / 3;
    return NormalizedRect{r.x + 0.06 * r.width, r.y + 0.06 * r.height + row * h, 0.88 * r.width,
                          std::clamp(h, 0.01, 1.0)}
        .clamp();
}

// The reading order of one panel's lettering. Its elements share one left edge and stand in three
// rows far enough apart that the pairwise rule is a strict order: then a stable sort gives what
// the insertion of sortReadingOrder gives, without its quadratic cost on a panel that took in
// thousands of merged beats. Anything else goes through sortReadingOrder itself.
std::vector<ProposalElement> inReadingOrder(std::vector<ProposalElement> elements, ReadingDirection direction) {
    // items[i] describes elements[i] throughout, which lets the sorting work on indexes and move
    // each element just once at the end.
    std::vector<ReadingOrderItem> items;
    items.reserve(elements.size());
    for (const auto& e : elements) items.push_back({e.id.toStdString(), e.frame.x, e.frame.y});
    // Exact comparison of doubles works for finding equal rows, because elementFrame computes the
    // same value for the same row of the same panel.
    std::vector<double> rows;
    bool strict = true;
    for (const auto& item : items) {
        if (item.x != items.front().x) strict = false;
        if (std::find(rows.begin(), rows.end(), item.y) == rows.end()) rows.push_back(item.y);
        if (rows.size() > 3) strict = false;
        if (!strict) break;
    }
    // Rows 0.02 or less apart rule out the quick path. A panel 0.05 high has rows 0.88 * 0.05 / 3
    // = 0.0147 apart and takes the fallback; one a third of the page high has them 0.098 apart and
    // does not. std::stable_sort needs a consistent order, so this check has to come before it.
    for (std::size_t a = 0; strict && a < rows.size(); ++a)
        for (std::size_t b = a + 1; b < rows.size(); ++b)
            if (std::abs(rows[a] - rows[b]) <= 0.02) strict = false;
    std::vector<std::size_t> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (strict) {
        // Stability matters when more than three elements share the rows: where readsBefore
        // prefers neither of two, they keep the order of their beats.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return readsBefore(items[a], items[b], direction); });
    } else {
        // sortReadingOrder hands back items rather than positions, so the ids lead back to the
        // elements. This needs ids that are unique within the panel, which comicPanel ensures with
        // its running number.
        std::unordered_map<std::string, std::size_t> indexById;
        for (std::size_t i = 0; i < items.size(); ++i) indexById.emplace(items[i].id, i);
        std::size_t at = 0;
        for (const auto& item : sortReadingOrder(items, direction)) order[at++] = indexById.at(item.id);
    }
    std::vector<ProposalElement> out;
    out.reserve(elements.size());
    for (std::size_t i : order) out.push_back(std::move(elements[i]));
    return out;
}

// Builds one panel: an artwork placeholder filling the frame, then the lettering in reading order.
// The artwork comes first, so fillComicPage, which numbers elements by position, gives it the
// lowest order in the panel.
ProposalPanel comicPanel(std::int64_t pageNumber, std::size_t index, const NormalizedRect& frame, const Beats& beats,
                         ReadingDirection direction) {
    // Page 2, first panel gives "-2-0", hence ids such as "panel-2-0", "art-2-0" and
    // "balloon-2-0-1".
    const QString prefix = QStringLiteral("-%1-%2").arg(pageNumber).arg(index);
    std::vector<ProposalElement> lettering;
    lettering.reserve(beats.size());
    QStringList notes;
    for (const auto* beat : beats) {
        if (beat->kind == u"illustration_note") {
            // Illustration notes make no element of their own; they are joined with spaces into
            // the artwork's "note".
            notes << trimmed(beat->text);
            continue;
        }
        if (beat->kind == u"panel_beat") continue;
        const bool dialogue = beat->kind == u"dialogue";
        ProposalElement e;
        // The size of the list before the push is the running number for both the id and the row.
        // Balloons and captions share it, so a caption after the first balloon ends in 1. The id
        // is fixed before sorting and need not match the final position.
        e.id = (dialogue ? QStringLiteral("balloon") : QStringLiteral("caption")) + prefix + u'-' +
               QString::number(lettering.size());
        e.kind = dialogue ? QStringLiteral("balloon") : QStringLiteral("caption");
        e.frame = elementFrame(frame, lettering.size());
        e.text = trimmed(beat->text);
        if (dialogue && beat->speaker) e.metadata["speaker"] = beat->speaker->toStdString();
        e.source = sourceOf(*beat);
        lettering.push_back(std::move(e));
    }
    ProposalElement art;
    art.id = QStringLiteral("art") + prefix;
    art.kind = QStringLiteral("artwork");
    art.frame = frame;
    art.isPlaceholder = true;
    art.assetId = QString();
    if (!notes.isEmpty()) art.metadata["note"] = notes.join(u' ').toStdString();
    ProposalPanel panel;
    panel.id = QStringLiteral("panel") + prefix;
    panel.index = static_cast<std::int64_t>(index);
    panel.frame = frame;
    panel.elements.reserve(lettering.size() + 1);
    panel.elements.push_back(std::move(art));
    for (auto& e : inReadingOrder(std::move(lettering), direction)) panel.elements.push_back(std::move(e));
    return panel;
}

// Estimates lines at 42 UTF-16 units each, rounded up: 42 units give 1 line, 43 give 2, and an
// empty text still counts as 1. A note counts as 1 whatever its length.
std::int64_t beatLines(const StoryBeatInput& beat) {
    if (beat.kind == u"illustration_note") return 1;
    const std::int64_t length = beat.text.size();
    return std::clamp<std::int64_t>((length + 41) / 42, 1, std::int64_t{1} << 30);
}

// Up to 24 units are shown whole. A longer text is cut to 21 units, or 20 to spare a surrogate
// pair, before the ellipsis is added.
QString preview(const QString& text) {
    QString t = trimmed(text);
    if (t.size() <= 24) return t;
    // A pair of surrogates stays whole: cut before it rather than through it.
    const qsizetype cut = t.at(20).isHighSurrogate() ? 20 : 21;
    return t.left(cut) + QChar(0x2026);
}

// Writes the beat as Delta operations ending in a newline. The text goes in untrimmed, unlike
// comic lettering. For dialogue the newline is a separate insert, so the speaker attribute covers
// the spoken text alone.
QString deltaFor(const StoryBeatInput& beat) {
    Json ops = Json::array();
    if (beat.kind == u"dialogue") {
        Json first = Json::object();
        first["insert"] = beat.text.toStdString();
        if (beat.speaker) first["attributes"] = Json{{"speaker", beat.speaker->toStdString()}};
        ops.push_back(std::move(first));
        ops.push_back(Json{{"insert", "\n"}});
    } else {
        ops.push_back(Json{{"insert", beat.text.toStdString() + "\n"}});
    }
    return QString::fromStdString(tessarine_client::dumpJson(ops));
}

}  // namespace

LayoutProposal LayoutSuggestionEngine::suggestForComic(const std::vector<StoryBeatInput>& beats,
                                                       const PageSizeMetrics&, const QString& readingDirection) {
    const ReadingDirection direction = readingDirectionFromText(readingDirection.toStdString());
    LayoutProposal proposal;
    std::int64_t number = 0;
    for (const Beats& page : comicPageGroups(beats)) {
        // Pages are numbered from 1 in order of output. The script's own page number survives only
        // in each element's source.
        ++number;
        std::vector<Beats> groups = panelGroups(page);
        // With eight groups, those at index 6 and 7 are appended to index 5 and the list is then
        // cut to six. The warning is made first, so it still reports eight, and the beats are
        // copied before resize drops their groups.
        if (groups.size() > kMaxPanels) {
            proposal.warnings.push_back(QStringLiteral("Page %1 has %2 panels; only 6 fit on a comic page. Extra panels "
                                                       "were merged into the last panel.")
                                            .arg(number)
                                            .arg(groups.size()));
            for (std::size_t g = kMaxPanels; g < groups.size(); ++g)
                groups[kMaxPanels - 1].insert(groups[kMaxPanels - 1].end(), groups[g].begin(), groups[g].end());
            groups.resize(kMaxPanels);
        }
        // The template is chosen after the merge, so that frames[i] below has a frame for each
        // remaining group.
        const auto frames = panelTemplateFramesInReadingOrder(templateFor(groups.size()), direction);
        ProposalPage out;
        out.number = number;
        out.kind = QStringLiteral("comic");
        for (std::size_t i = 0; i < groups.size(); ++i)
            out.panels.push_back(comicPanel(number, i, frames[i], groups[i], direction));
        proposal.pages.push_back(std::move(out));
    }
    return proposal;
}

// Packs greedily in beat order: weights 2, 2, 3 put the first two on one page, since 4 + 3 exceeds
// 5, and the third on the next.
LayoutProposal LayoutSuggestionEngine::suggestForPictureBook(const std::vector<StoryBeatInput>& beats,
                                                             const PageSizeMetrics& pageSize) {
    LayoutProposal proposal;
    std::vector<Beats> pages;
    Beats current;
    std::int64_t total = 0;
    for (const auto& beat : beats) {
        const std::int64_t weight = beatLines(beat);
        // The check for an empty page lets an oversized beat open one. The next beat then exceeds
        // the limit at once, so the oversized beat stays alone.
        if (!current.empty() && total + weight > kPictureBookPageLines) {
            pages.push_back(std::exchange(current, {}));
            total = 0;
        }
        current.push_back(&beat);
        total += weight;
        if (beat.kind != u"illustration_note" && weight > kPictureBookPageLines)
            proposal.warnings.push_back(QStringLiteral("Beat \"") + preview(beat.text) +
                                        QStringLiteral("\" is oversized for a picture-book page."));
    }
    if (!current.empty()) pages.push_back(std::move(current));

    const NormalizedRect safe = pageSize.safeArea();
    std::int64_t number = 0;
    for (const Beats& page : pages) {
        ++number;
        ProposalPage out;
        out.number = number;
        out.kind = QStringLiteral("picture-book");
        // Groups are pushed only when they hold a beat, so the division is never by zero. Three
        // beats in a safe height of 0.9 get 0.3 each.
        const double h = std::clamp(safe.height / static_cast<double>(page.size()), 0.01, 1.0);
        // Images and texts are counted apart, so a page can hold both "img-1-0" and "txt-1-0".
        int images = 0;
        int texts = 0;
        for (std::size_t i = 0; i < page.size(); ++i) {
            const StoryBeatInput& beat = *page[i];
            ProposalElement e;
            e.frame = NormalizedRect{safe.x, safe.y + static_cast<double>(i) * h, safe.width, h}.clamp();
            e.source = sourceOf(beat);
            if (beat.kind == u"illustration_note") {
                e.id = QStringLiteral("img-%1-%2").arg(number).arg(images++);
                e.kind = QStringLiteral("image");
                e.isPlaceholder = true;
                e.metadata["note"] = trimmed(beat.text).toStdString();
            } else {
                e.id = QStringLiteral("txt-%1-%2").arg(number).arg(texts++);
                e.kind = QStringLiteral("text");
                e.delta = deltaFor(beat);
            }
            // This warning belongs to the page and appears on its tile, while the oversize warning
            // above belongs to the whole proposal.
            if (beat.kind == u"dialogue")
                out.warnings.push_back(QStringLiteral("Dialogue by \"") + beat.speaker.value_or(QString()) +
                                       QStringLiteral("\" on a picture-book page."));
            out.elements.push_back(std::move(e));
        }
        proposal.pages.push_back(std::move(out));
    }
    return proposal;
}

}  // namespace tessarine_studio
