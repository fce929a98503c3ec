/*
 * Turns mind maps, research boards and timelines into Mermaid text. Map and board content is JSON,
 * decoded leniently into id and text records; the nodes are then renamed n0, n1 and so on, and
 * links are written through a table from stored id to new name. Timelines come from typed records
 * instead: events are sorted, grouped under a coordinate label and written one group to a line.
 * Box and event text is flattened to a single line first, because Mermaid reads its statements
 * line by line.
 */
#include "book/planning_graph.h"

#include "book/delta_walk.h"
#include "common/xml_text.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/world_building_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace tessarine_export {

namespace {

using Json = nlohmann::ordered_json;

// Missing and null both give empty text, and other values that are not strings give their JSON
// form. A node id stored as the number 7 becomes "7" and so still matches a link that stores it as
// text.
std::string textForm(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Blank text, malformed JSON and a root that is not an object all give none, so callers have one
// failure to handle.
std::optional<Json> tryDecodeMap(std::string_view text) {
    if (delta::isBlank(text)) return std::nullopt;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Entries that are not objects are dropped, which moves later ones up. Callers number nodes by
// position in this result, not in the JSON.
template <typename T, typename F>
std::vector<T> mapList(const Json& o, const char* key, F convert) {
    std::vector<T> out;
    const auto it = o.find(key);
    if (it == o.end() || !it->is_array()) return out;
    for (const Json& e : *it) {
        if (e.is_object()) out.push_back(convert(e));
    }
    return out;
}

// Used as the box text of a board element with blank content, so an empty image still reads
// "image".
std::string_view typeName(ElementType t) {
    switch (t) {
        case ElementType::image:
            return "image";
        case ElementType::shape:
            return "shape";
        case ElementType::group:
            return "group";
        default:
            return "text";
    }
}

// The quotes let the text hold brackets and other flowchart syntax; label takes out inner double
// quotes, which would end the string early.
std::string boxed(std::string_view id, std::string_view text) {
    return "  " + std::string(id) + "[\"" + mermaid::label(text) + "\"]\n";
}

// Mermaid reads these as syntax inside a timeline.
std::string timelineSafe(std::string s) {
    // "10:30" becomes "10-30", as a colon left in would start a new entry. Working byte by byte
    // leaves UTF-8 sequences intact because all three characters are ASCII.
    for (char& c : s) {
        if (c == ':' || c == '#' || c == ';') c = '-';
    }
    return s;
}

// Keeps what stands before the T of the UTC form, so the day shown is the UTC day.
std::string ymd(const tessarine_client::DateTime& t) {
    const std::string iso = t.toUtc().toIso8601Utc();
    return iso.substr(0, iso.find('T'));
}

// Sorting and labelling both go through here, so an event is placed by the same moment that it
// shows.
std::optional<tessarine_client::DateTime> startTime(const tessarine_client::TimelineEvent& e) {
    return e.startTimestamp ? e.startTimestamp : e.date;
}

bool numericMode(const tessarine_client::Timeline& t) {
    return t.coordinateMode == tessarine_client::TimelineCoordinateMode::numeric;
}

// Events with equal labels later share one line, so in date mode those of one UTC day fall
// together. Each mode looks only at its own fields: an event with just a date is "Unscheduled" on
// a numeric timeline.
std::string coordinateLabel(const tessarine_client::Timeline& t, const tessarine_client::TimelineEvent& e) {
    if (numericMode(t)) {
        if (e.startValue)
            return mermaid::lineText(t.valuePrefix.value_or("")) + mermaid::numericLabel(*e.startValue) +
                   t.valueSuffix.value_or("");
    } else if (const auto s = startTime(e)) {
        return ymd(*s);
    }
    return "Unscheduled";
}

// Puts the details in brackets after the title: an event titled Siege with no other fields gives
// "Siege [lane=Main]".
std::string eventText(const tessarine_client::Timeline& t, const tessarine_client::TimelineEvent& e) {
    std::string text = e.title;
    if (!delta::isBlank(e.description)) text += " (" + e.description + ")";
    std::vector<std::string> attrs;
    if (numericMode(t) && e.endValue) {
        attrs.push_back("end=" + t.valuePrefix.value_or("") + mermaid::numericLabel(*e.endValue) +
                        t.valueSuffix.value_or(""));
    } else if (!numericMode(t) && e.endTimestamp) {
        attrs.push_back("end=" + ymd(*e.endTimestamp));
    }
    std::string lane = "Main";
    if (e.laneId) {
        // The id stands in for the name when the lane list is absent or does not hold it.
        lane = e.laneId->toString();
        if (t.lanes) {
            for (const auto& l : *t.lanes) {
                if (l.id == *e.laneId) {
                    lane = l.name;
                    break;
                }
            }
        }
    }
    attrs.push_back("lane=" + lane);
    // Sorting the names keeps the output the same whatever order the links are stored in.
    auto joined = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        std::string s;
        for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
        return s;
    };
    if (e.sceneLinks && !e.sceneLinks->empty()) {
        std::vector<std::string> v;
        for (const auto& l : *e.sceneLinks) v.push_back(l.scene ? l.scene->title : l.sceneId.toString());
        attrs.push_back("scenes=" + joined(v));
    }
    if (e.worldNodeLinks && !e.worldNodeLinks->empty()) {
        std::vector<std::string> v;
        for (const auto& l : *e.worldNodeLinks) v.push_back(l.worldNode ? l.worldNode->name : l.worldNodeId.toString());
        attrs.push_back("worldNodes=" + joined(v));
    }
    text += " [";
    for (std::size_t i = 0; i < attrs.size(); ++i) text += (i ? "; " : "") + attrs[i];
    text += "]";
    // Runs on the finished string, so names taken from lanes, scenes and world nodes are covered
    // as well as the title.
    return mermaid::lineText(timelineSafe(text));
}

// Present values come before missing ones. Two missing values tie, which leaves the decision to
// the caller's next key.
template <typename T, typename C>
int compareNullable(const std::optional<T>& a, const std::optional<T>& b, C compare) {
    if (a && b) return compare(*a, *b);
    if (a) return -1;
    if (b) return 1;
    return 0;
}

}  // namespace

// Unreadable content gives empty lists instead of an error.
MindMapContent MindMapContent::deserialize(std::string_view text) {
    MindMapContent c;
    const auto j = tryDecodeMap(text);
    if (!j) return c;
    c.nodes = mapList<MindMapNode>(*j, "nodes", [](const Json& o) {
        return MindMapNode{textForm(o, "id"), textForm(o, "text")};
    });
    c.links = mapList<MindMapLink>(*j, "links", [](const Json& o) {
        return MindMapLink{textForm(o, "fromNodeId"), textForm(o, "toNodeId")};
    });
    return c;
}

ResearchBoardContent ResearchBoardContent::deserialize(std::string_view text) {
    ResearchBoardContent c;
    const auto j = tryDecodeMap(text);
    if (!j) return c;
    c.elements = mapList<CanvasElement>(*j, "elements", [](const Json& o) {
        CanvasElement e{textForm(o, "id"), textForm(o, "content"), ElementType::text};
        const auto t = o.find("type");
        if (t != o.end() && t->is_number_integer()) {
            const auto v = t->get<std::int64_t>();
            // The range is checked before the cast, so the result is always a named enumerator;
            // other numbers leave the type as text.
            if (v >= 0 && v <= 3) e.type = static_cast<ElementType>(v);
        }
        return e;
    });
    c.connections = mapList<CanvasConnection>(*j, "connections", [](const Json& o) {
        return CanvasConnection{textForm(o, "fromId"), textForm(o, "toId"), textForm(o, "label")};
    });
    return c;
}

namespace mermaid {

// White space is only remembered, then written as one blank when another character follows. That
// merges runs and trims both ends in one pass: " a \n b " gives "a b".
std::string lineText(std::string_view text) {
    std::string out;
    bool space = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t c = xml::decodeUtf8(text, i);
        if (delta::isSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out.append(text.data() + start, i - start);
    }
    return out;
}

// Quotes become apostrophes because the result is placed between double quotes. Blank text gives
// one space, so the quoted part is never empty.
std::string label(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), '"', '\'');
    s = lineText(s);
    return s.empty() ? " " : s;
}

// Whole values print without a decimal part: 3.0 gives "3" and 2.5 gives "2.5".
std::string numericLabel(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    // The bound keeps the value inside the range of long long, as casting a larger double is
    // undefined.
    if (v == std::floor(v) && std::fabs(v) < 9.2e18) return std::to_string(static_cast<long long>(v));
    char buf[64];
    // Writes the shortest digits that read back as the same double, whatever the locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string mindMap(const tessarine_client::MindMap& map) {
    std::string s = "%% " + lineText(map.name) + "\nflowchart TD\n";
    const MindMapContent c = MindMapContent::deserialize(map.content.value_or(""));
    // With no usable nodes the diagram is still valid: a single box with the map's name.
    if (c.nodes.empty()) return s + boxed("n0", map.name);
    std::unordered_map<std::string, std::string> ids;
    // If an id occurs twice, both boxes are drawn and links go to the later one, since its entry
    // overwrites the first.
    for (std::size_t i = 0; i < c.nodes.size(); ++i) ids[c.nodes[i].id] = "n" + std::to_string(i);
    for (std::size_t i = 0; i < c.nodes.size(); ++i) s += boxed("n" + std::to_string(i), c.nodes[i].text);
    for (const MindMapLink& l : c.links) {
        const auto a = ids.find(l.fromNodeId), b = ids.find(l.toNodeId);
        if (a != ids.end() && b != ids.end()) s += "  " + a->second + " --> " + b->second + "\n";
    }
    return s;
}

// Works as mindMap does, except that connections may carry a label, as in n0 -->|"owes money"| n1.
std::string researchBoard(const tessarine_client::ResearchBoard& board) {
    std::string s = "%% " + lineText(board.name) + "\nflowchart TD\n";
    const ResearchBoardContent c = ResearchBoardContent::deserialize(board.content.value_or(""));
    if (c.elements.empty()) return s + boxed("n0", board.name);
    std::unordered_map<std::string, std::string> ids;
    for (std::size_t i = 0; i < c.elements.size(); ++i) ids[c.elements[i].id] = "n" + std::to_string(i);
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
        const CanvasElement& e = c.elements[i];
        s += boxed("n" + std::to_string(i), delta::isBlank(e.content) ? typeName(e.type) : std::string_view(e.content));
    }
    for (const CanvasConnection& k : c.connections) {
        const auto a = ids.find(k.fromId), b = ids.find(k.toId);
        // A connection to an element that was not read is left out; writing it would need a node
        // name that does not exist.
        if (a == ids.end() || b == ids.end()) continue;
        if (!delta::isBlank(k.label)) s += "  " + a->second + " -->|\"" + label(k.label) + "\"| " + b->second + "\n";
        else s += "  " + a->second + " --> " + b->second + "\n";
    }
    return s;
}

std::string timeline(const tessarine_client::Timeline& t) {
    std::string s = "timeline\n    title " + timelineSafe(lineText(t.name)) + "\n";
    if (!t.events || t.events->empty()) return s;
    std::vector<const tessarine_client::TimelineEvent*> events;
    for (const auto& e : *t.events) events.push_back(&e);
    const bool numeric = numericMode(t);
    std::stable_sort(events.begin(), events.end(), [&](auto* a, auto* b) {
        const int c = numeric ? compareNullable(a->startValue, b->startValue,
                                                [](double x, double y) { return x < y   ? -1
                                                                                : x > y ? 1
                                                                                        : 0; })
                              : compareNullable(startTime(*a), startTime(*b), [](const auto& x, const auto& y) {
                                    return x < y ? -1 : y < x ? 1 : 0;
                                });
        if (c != 0) return c < 0;
        // Ties are settled by id, so the result does not depend on the order in which events
        // arrive.
        return a->id.toString() < b->id.toString();
    });
    // The vector keeps groups in sorted order while the map finds a label's slot. For events
    // labelled 2020-03-01, 2020-03-01 and Unscheduled, emplace succeeds on the first and third,
    // giving two groups that hold two events and one.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    std::unordered_map<std::string, std::size_t> index;
    for (const auto* e : events) {
        const std::string key = timelineSafe(coordinateLabel(t, *e));
        auto [it, fresh] = index.emplace(key, groups.size());
        if (fresh) groups.push_back({key, {}});
        groups[it->second].second.push_back(eventText(t, *e));
    }
    for (const auto& [key, texts] : groups) {
        // The label comes once and each event follows after a colon, Mermaid's form for several
        // events in one period.
        s += "    " + key;
        for (const std::string& text : texts) s += " : " + text;
        s += "\n";
    }
    return s;
}

}  // namespace mermaid

}  // namespace tessarine_export
