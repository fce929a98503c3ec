// Picture books: the books of a project, one book with its spreads, pages and elements, and the
// save of a whole layout in one go.

#include "data/data_service_impl.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <cctype>
#include <set>

namespace tessarine_server::data {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

// These names serve both as the class to list or load by and as the className written to a record,
// so a changed spelling would no longer match books already stored.
constexpr const char* kPictureBookDocument = "PictureBookDocument";
constexpr const char* kPictureBookSpread = "PictureBookSpread";
constexpr const char* kPictureBookPage = "PictureBookPage";
constexpr const char* kPictureBookElement = "PictureBookPageElement";

// Gives nothing for a value that is not a string or does not parse, so callers can compare two
// times without handling exceptions. Two empty results compare equal.
std::optional<std::int64_t> pictureBookInstantOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    try {
        return DateTime::parse(value.get_ref<const std::string&>()).microsecondsSinceEpoch();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The id a child of the sent tree carries; 400 when it has none.
std::string pictureBookChildId(const Json& child, const char* what) {
    // The object check comes first because value() throws on any other JSON type. A child that is
    // a number or null thus falls through to the 400 below.
    const Json& id = child.is_object() ? child.value("id", Json()) : Json();
    try {
        // The id goes on in the form UuidValue writes, not as it was sent, so the duplicate check,
        // the store lookup and the parent fields all use one spelling.
        if (id.is_string()) return UuidValue::parse(id.get_ref<const std::string&>()).toString();
    } catch (const std::exception&) {
    }
    throw ApiError(400, std::string(what) + " has no valid id");
}

// The words of a text block's story text; an unreadable payload has none.
std::int64_t pictureBookWordsOf(const std::string& payloadJson) {
    // With exceptions turned off, a failed parse yields a discarded value, which is neither object
    // nor array and so ends in a count of 0. The delta is itself JSON held in a string, hence the
    // second parse.
    const Json payload = Json::parse(payloadJson, nullptr, false);
    if (!payload.is_object() || !payload.value("delta", Json()).is_string()) return 0;
    const Json delta = Json::parse(payload["delta"].get<std::string>(), nullptr, false);
    if (!delta.is_array()) return 0;
    std::int64_t words = 0;
    // Kept across inserts, because a change of formatting can split a word between two of them:
    // "Hel" followed by "lo you" counts 2 words, not 3.
    bool inWord = false;
    for (const Json& op : delta) {
        if (!op.is_object() || !op.value("insert", Json()).is_string()) continue;
        // The unsigned type matters: std::isspace is undefined for negative values, which bytes of
        // non-ASCII text could otherwise give.
        for (unsigned char ch : op["insert"].get<std::string>()) {
            const bool blank = std::isspace(ch) != 0;
            if (!blank && !inWord) ++words;
            inWord = !blank;
        }
    }
    return words;
}

}  // namespace

// Builds the tree from separately stored records, following the parent id down from spread to page
// to element and sorting each level by itself. Without withElements the pages carry no "elements"
// key at all, rather than an empty list.
Json DataServiceImpl::presentPictureBookSpreads(const std::string& documentId, bool withElements) const {
    auto sorted = [this](const char* className, const char* field, const std::string& id) {
        auto records = store_.listBy(className, field, id);
        sortBySortOrder(records);
        return records;
    };
    Json spreads = Json::array();
    for (const auto& spread : sorted(kPictureBookSpread, "documentId", documentId)) {
        Json spreadJson = spread.body;
        Json pages = Json::array();
        for (const auto& page : sorted(kPictureBookPage, "spreadId", spread.id)) {
            Json pageJson = page.body;
            if (withElements) pageJson["elements"] = presentAll(sorted(kPictureBookElement, "pageId", page.id));
            pages.push_back(std::move(pageJson));
        }
        spreadJson["pages"] = std::move(pages);
        spreads.push_back(std::move(spreadJson));
    }
    return spreads;
}

void DataServiceImpl::registerPictureBooks() {
    // Progress: the words of the text blocks and the pages, counted on the loop (a book's
    // elements are short texts).
    progressCounters_["pictureBook"] = {
        [this](Call& c) { return load(c.text("documentId"), kPictureBookDocument, c.session); },
        [this](const StoredRecord& document) -> LongPart {
            std::int64_t words = 0;
            std::int64_t pages = 0;
            for (const auto& spread : store_.listBy(kPictureBookSpread, "documentId", document.id)) {
                for (const auto& page : store_.listBy(kPictureBookPage, "spreadId", spread.id)) {
                    ++pages;
                    for (const auto& element : store_.listBy(kPictureBookElement, "pageId", page.id))
                        if (element.body.value("type", std::string()) == "text")
                            words += pictureBookWordsOf(element.body.value("payloadJson", std::string()));
                }
            }
            // The counting is finished by now. The returned function only hands back the captured
            // result and does not touch the store when it runs.
            return [counted = Json{{"wordCount", words}, {"unitCount", pages}}] { return counted; };
        }};
    add("pictureBook", "getDocumentsForProject", [this](Call& c) {
        // Called for its check on the project alone; the record it returns is not used.
        load(c.text("projectId"), "Project", c.session);
        auto books = accessible(store_.listBy(kPictureBookDocument, "projectId", c.text("projectId")), c.session);
        return presentAll(books);
    });
    add("pictureBook", "getDocument", [this](Call& c) -> Json {
        // An id that finds nothing, or a record of another class, answers null here, whereas
        // getSpreads goes through load.
        const auto book = find(c.text("documentId"), c.session);
        if (!book || book->className != kPictureBookDocument) return nullptr;
        return present(*book);
    });
    add("pictureBook", "getSpreads", [this](Call& c) {
        const auto book = load(c.text("documentId"), kPictureBookDocument, c.session);
        return presentPictureBookSpreads(book.id);
    });
    add("pictureBook", "createDocument", [this](Call& c) {
        Json body = c.arg("document");
        // Spreads live as records of their own, so a nested copy must not end up in the document's
        // body.
        body.erase("spreads");
        return present(create(kPictureBookDocument, std::move(body), c.session));
    });

    // The whole layout as sent, in the call's one transaction: the document, its spreads, their
    // pages and elements; what the book held and the call leaves out is deleted. A document
    // whose time is not the stored one was saved elsewhere since it was read.
    add("pictureBook", "saveDocumentLayout", [this](Call& c) {
        const Json& sent = c.arg("document");
        auto book = load(recordId(sent, "The picture book"), kPictureBookDocument, c.session);
        requireWrite(book, c.session);
        if (sent.value("projectId", Json()) != book.body.value("projectId", Json()))
            throw ApiError(400, "The picture book belongs to another project");
        const auto stored = pictureBookInstantOf(book.body.value("updatedAt", Json()));
        // Compared as instants, not as text, so two spellings of the same moment still match.
        if (pictureBookInstantOf(sent.value("updatedAt", Json())) != stored)
            throw ApiError(409, "This book was changed elsewhere.");

        // A child id must be new or already this book's, of the same kind.
        std::set<std::string> seen;
        // Must run before the put of the same id, or it would find the record just written. The
        // parent checked is the stored one, not the sent one, which lets a page move to another
        // spread of this book and an element to another of its pages.
        auto claim = [&](const std::string& id, const char* className, const char* parentField,
                         const std::set<std::string>& ownParents) {
            // One set covers spreads, pages and elements, so an id may not be shared between kinds
            // either. It later also tells which old records to keep.
            if (!seen.insert(id).second) throw ApiError(400, "The layout names one record twice");
            const auto existing = store_.get(id);
            if (!existing) return;
            if (existing->className != className ||
                !ownParents.count(existing->body.value(parentField, std::string())) || existing->owner != book.owner)
                throw ApiError(409, "A record with this id already exists");
        };
        // What the book holds now, so that the sent tree can be checked against it.
        std::set<std::string> oldSpreads, oldPages;
        // Gathered before the first put, since afterwards the lists would mix old and new records.
        // Children are added before their parent, so the removal below runs from elements up to
        // spreads.
        std::vector<StoredRecord> oldRecords;
        for (auto& spread : store_.listBy(kPictureBookSpread, "documentId", book.id)) {
            oldSpreads.insert(spread.id);
            for (auto& page : store_.listBy(kPictureBookPage, "spreadId", spread.id)) {
                oldPages.insert(page.id);
                for (auto& element : store_.listBy(kPictureBookElement, "pageId", page.id)) oldRecords.push_back(std::move(element));
                oldRecords.push_back(std::move(page));
            }
            oldRecords.push_back(std::move(spread));
        }
        const std::string stamp = now();
        auto put = [&](const char* className, Json body) {
            body.erase("__className__");
            // A child that brings its own createdAt keeps it; a missing or null one gets the stamp
            // shared by the whole save.
            if (body.value("createdAt", Json()).is_null()) body["createdAt"] = stamp;
            StoredRecord record;
            record.className = className;
            record.id = body.at("id").get<std::string>();
            // The owner is the book's, not the caller's, and claim relies on this when the same
            // child is sent again.
            record.owner = book.owner;
            record.projectId = book.projectId;
            record.body = std::move(body);
            store_.put(record);
        };
        const Json& spreads = c.arg("spreads");
        for (const Json& spread : spreads.is_array() ? spreads : Json::array()) {
            const std::string spreadId = pictureBookChildId(spread, "A spread");
            claim(spreadId, kPictureBookSpread, "documentId", {book.id});
            Json spreadBody = spread;
            spreadBody["id"] = spreadId;
            // The parent id is taken from the nesting, overriding whatever the child says. Pages
            // and elements are treated alike.
            spreadBody["documentId"] = book.id;
            for (const char* derived : {"document", "pages"}) spreadBody.erase(derived);
            put(kPictureBookSpread, std::move(spreadBody));
            const Json& pages = spread.value("pages", Json::array());
            for (const Json& page : pages.is_array() ? pages : Json::array()) {
                const std::string pageId = pictureBookChildId(page, "A page");
                claim(pageId, kPictureBookPage, "spreadId", oldSpreads);
                Json pageBody = page;
                pageBody["id"] = pageId;
                pageBody["spreadId"] = spreadId;
                for (const char* derived : {"spread", "elements"}) pageBody.erase(derived);
                put(kPictureBookPage, std::move(pageBody));
                const Json& elements = page.value("elements", Json::array());
                for (const Json& element : elements.is_array() ? elements : Json::array()) {
                    const std::string elementId = pictureBookChildId(element, "An element");
                    claim(elementId, kPictureBookElement, "pageId", oldPages);
                    Json elementBody = element;
                    elementBody["id"] = elementId;
                    elementBody["pageId"] = pageId;
                    elementBody.erase("page");
                    put(kPictureBookElement, std::move(elementBody));
                }
            }
        }
        for (const auto& record : oldRecords)
            if (!seen.count(record.id)) store_.remove(record.id);

        // Always later than the time the call was measured against, even within one tick.
        std::string updatedAt = stamp;
        // If the book was stored at 5,000,000 microseconds and the clock still reads that or less,
        // the new time becomes 5,001,000. Otherwise the next save could not tell the two versions
        // apart.
        if (stored && pictureBookInstantOf(Json(stamp)) <= stored)
            updatedAt = DateTime::fromMicrosecondsSinceEpoch(*stored + 1000).toIso8601Utc();
        // The sent document replaces the stored body, except that the id, the first createdAt and
        // the new updatedAt are set here and cannot be changed by the caller.
        Json body = sent;
        body.erase("spreads");
        body.erase("__className__");
        body["id"] = book.id;
        if (const auto created = book.body.find("createdAt"); created != book.body.end()) body["createdAt"] = *created;
        body["updatedAt"] = updatedAt;
        book.body = stripDerived(kPictureBookDocument, std::move(body));
        store_.put(book);
        emitUpdate(book);  // one update for the whole save
        return present(book);
    });
}

}  // namespace tessarine_server::data
