// Comic books: a document and its tree of spreads, pages, panels and elements, read and saved
// whole. Every part is stored as its own record (its parent by id), so a save can tell the parts
// of this book from those of any other, and drop what the studio no longer holds.

#include "data/data_service_impl.h"
#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace tessarine_server::data {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

struct ComicPart {
    const char* className;
    const char* parentField;  // the id of the part above
    const char* childList;    // what the part holds below, in the sent tree
};

constexpr ComicPart kSpread{"ComicBookSpread", "documentId", "pages"};
constexpr ComicPart kPage{"ComicBookPage", "spreadId", nullptr};
constexpr ComicPart kPanel{"ComicPanel", "pageId", nullptr};
constexpr ComicPart kElement{"ComicElement", "pageId", nullptr};

std::string idOf(const Json& part, const char* what) {
    const Json& id = part.is_object() ? part.value("id", Json()) : Json();
    try {
        if (id.is_string()) return UuidValue::parse(id.get_ref<const std::string&>()).toString();
    } catch (const std::exception&) {
    }
    throw ApiError(400, std::string("A ") + what + " of the layout has no valid id.");
}

std::optional<DateTime> timeOf(const Json& body) {
    const Json& value = body.is_object() ? body.value("updatedAt", Json()) : Json();
    if (!value.is_string()) return std::nullopt;
    try {
        return DateTime::parse(value.get_ref<const std::string&>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const Json& listIn(const Json& body, const char* key) {
    static const Json empty = Json::array();
    const auto it = body.find(key);
    return it != body.end() && it->is_array() ? *it : empty;
}

// A part as stored: its own fields only; the parts below and the back references are kept apart.
Json partBody(Json body, std::initializer_list<const char*> drop) {
    for (const char* key : drop) body.erase(key);
    return body;
}

// Lettering words: the texts of balloons, captions, sound effects and page text.
std::int64_t letteringWords(const std::string& payloadJson) {
    Json payload;
    try {
        payload = tessarine_client::parseJson(payloadJson);
    } catch (const std::exception&) {
        return 0;
    }
    if (!payload.is_object()) return 0;
    QString text;
    if (const auto it = payload.find("text"); it != payload.end() && it->is_string()) {
        text = QString::fromStdString(it->get<std::string>());
    } else if (const auto delta = payload.find("delta"); delta != payload.end() && delta->is_string()) {
        try {
            const Json ops = tessarine_client::parseJson(delta->get<std::string>());
            for (const auto& op : ops.is_array() ? ops : Json::array())
                if (op.is_object() && op.value("insert", Json()).is_string())
                    text += QString::fromStdString(op.at("insert").get<std::string>()) + QLatin1Char(' ');
        } catch (const std::exception&) {
        }
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts).size();
}

}  // namespace

void DataServiceImpl::registerComicBook() {
    // Every part of a document's stored tree, parents first.
    auto storedTree = [this](const std::string& documentId) {
        std::vector<StoredRecord> parts;
        for (auto& spread : store_.listBy(kSpread.className, kSpread.parentField, documentId)) {
            auto pages = store_.listBy(kPage.className, kPage.parentField, spread.id);
            parts.push_back(std::move(spread));
            for (auto& page : pages) {
                const std::string pageId = page.id;
                parts.push_back(std::move(page));
                for (auto& panel : store_.listBy(kPanel.className, kPanel.parentField, pageId))
                    parts.push_back(std::move(panel));
                for (auto& element : store_.listBy(kElement.className, kElement.parentField, pageId))
                    parts.push_back(std::move(element));
            }
        }
        return parts;
    };
    auto sorted = [](std::vector<StoredRecord> records) {
        sortBySortOrder(records);
        return records;
    };
    // The tree as the studio reads it: spreads, their pages, and each page's panels and elements,
    // each list by sort order.
    auto spreadsOf = [this, sorted](const std::string& documentId) {
        Json spreads = Json::array();
        for (const auto& spread : sorted(store_.listBy(kSpread.className, kSpread.parentField, documentId))) {
            Json s = spread.body;
            Json pages = Json::array();
            for (const auto& page : sorted(store_.listBy(kPage.className, kPage.parentField, spread.id))) {
                Json p = page.body;
                p["panels"] = presentAll(sorted(store_.listBy(kPanel.className, kPanel.parentField, page.id)));
                p["elements"] = presentAll(sorted(store_.listBy(kElement.className, kElement.parentField, page.id)));
                pages.push_back(std::move(p));
            }
            s["pages"] = std::move(pages);
            spreads.push_back(std::move(s));
        }
        return spreads;
    };

    add("comicBook", "getDocument", [this](Call& c) -> Json {
        const auto document = find(c.text("documentId"), c.session);
        if (!document || document->className != "ComicBookDocument") return nullptr;
        return present(*document);
    });
    add("comicBook", "getSpreads", [this, spreadsOf](Call& c) {
        const auto document = load(c.text("documentId"), "ComicBookDocument", c.session);
        return spreadsOf(document.id);
    });
    add("comicBook", "saveDocumentLayout", [this, storedTree](Call& c) {
        const Json& sent = c.arg("document");
        const auto existing = load(idOf(sent, "document"), "ComicBookDocument", c.session);
        requireWrite(existing, c.session);
        // Saved over only from the copy last read: a save from an older copy would drop what
        // another editor stored since.
        if (timeOf(sent) != timeOf(existing.body)) throw ApiError(409, "This book was changed elsewhere.");

        std::set<std::string> stored;
        for (const auto& part : storedTree(existing.id)) stored.insert(part.id);
        // The sent tree, flattened; each id once, and never one that another record has.
        std::vector<StoredRecord> parts;
        std::set<std::string> sentIds;
        const auto take = [&](const ComicPart& level, const char* what, const Json& body, const std::string& parentId,
                              std::initializer_list<const char*> drop) {
            StoredRecord part;
            part.id = idOf(body, what);
            if (!sentIds.insert(part.id).second)
                throw ApiError(400, std::string("A ") + what + " appears twice in the layout.");
            if (!stored.count(part.id) && store_.get(part.id))
                throw ApiError(403, std::string("A ") + what + " of the layout belongs to another book.");
            part.className = level.className;
            part.owner = existing.owner;
            part.projectId = existing.projectId;
            part.body = partBody(body, drop);
            part.body["id"] = part.id;
            part.body[level.parentField] = parentId;
            schema_.completeRecord(level.className, part.body);
            parts.push_back(std::move(part));
            return parts.back().id;
        };
        const Json& sentSpreads = c.arg("spreads");
        if (!sentSpreads.is_array()) throw ApiError(400, "The layout has no list of spreads.");
        for (const Json& spread : sentSpreads) {
            const std::string spreadId = take(kSpread, "spread", spread, existing.id, {"pages", "document"});
            for (const Json& page : listIn(spread, kSpread.childList)) {
                const std::string pageId = take(kPage, "page", page, spreadId, {"panels", "elements", "spread"});
                std::set<std::string> panels;
                for (const Json& panel : listIn(page, "panels"))
                    panels.insert(take(kPanel, "panel", panel, pageId, {"elements", "page"}));
                for (const Json& element : listIn(page, "elements")) {
                    take(kElement, "element", element, pageId, {"page", "panel"});
                    const Json& panelId = parts.back().body.value("panelId", Json());
                    if (panelId.is_null()) continue;
                    std::string panel;
                    try {
                        panel = UuidValue::parse(panelId.is_string() ? panelId.get<std::string>() : "").toString();
                    } catch (const std::exception&) {
                    }
                    if (!panels.count(panel)) throw ApiError(400, "An element names a panel that is not on its page.");
                    parts.back().body["panelId"] = panel;
                }
            }
        }

        for (const auto& id : stored)
            if (!sentIds.count(id)) store_.remove(id);
        for (const auto& part : parts) store_.put(part);
        Json body = partBody(sent, {"spreads", "project", "coverAsset"});
        body["projectId"] = existing.projectId;
        body["revision"] = intOf(existing.body, "revision") + 1;
        // The one update announced for the whole save.
        StoredRecord saved = update(existing, std::move(body), c.session);
        if (const auto before = timeOf(existing.body); before && timeOf(saved.body) <= before) {
            // Never the same time twice: the next save must tell this copy from the last.
            saved.body["updatedAt"] =
                DateTime::fromMicrosecondsSinceEpoch(before->microsecondsSinceEpoch() + 1).toIso8601Utc();
            store_.put(saved);
        }
        return present(saved);
    });

    progressCounters_["comicBook"] = {
        [this](Call& c) { return load(c.text("documentId"), "ComicBookDocument", c.session); },
        // Pages, panels and lettering words, read here and counted on a worker.
        [storedTree](const StoredRecord& document) -> LongPart {
            std::int64_t pages = 0;
            std::int64_t panels = 0;
            std::vector<std::string> payloads;
            for (const auto& part : storedTree(document.id)) {
                if (part.className == kPage.className) ++pages;
                else if (part.className == kPanel.className) ++panels;
                else if (part.className == kElement.className && part.body.value("type", Json()) != "artwork")
                    payloads.push_back(part.body.value("payloadJson", std::string()));
            }
            return [pages, panels, payloads = std::move(payloads)] {
                std::int64_t words = 0;
                for (const auto& payload : payloads) words += letteringWords(payload);
                return Json{{"wordCount", words}, {"pages", pages}, {"panels", panels}};
            };
        }};
}

}  // namespace tessarine_server::data
