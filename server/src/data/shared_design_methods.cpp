// Designs an author keeps and may share (book formats, colour schemes): the caller's own to list,
// write and delete; public ones are found by name by anyone and copied into one's own.

#include "data/data_service_impl.h"

#include <QString>

namespace tessarine_server::data {

// Registers one set of handlers per design class, with the names taken from m. The handlers hold
// their own string copies because m is a temporary in registerSharedDesigns and they run after it
// is gone.
void DataServiceImpl::addSharedDesign(const SharedDesignMethods& m) {
    const std::string className = m.className;
    auto requireCaller = [](Call& c) {
        if (c.text("authorId") != c.author()) throw ApiError(403, "Forbidden");
    };
    add(m.endpoint, m.listMine, [this, requireCaller, className](Call& c) {
        requireCaller(c);
        return presentAll(store_.listByOwner(className, c.author()));
    });
    // Needs no authorId match, unlike the other handlers here. The query matches part of a name in
    // any case, so "noir" finds "Film Noir", and a blank one lists all public designs.
    add(m.endpoint, m.listPublic, [this, className](Call& c) {
        const QString query = QString::fromStdString(c.text("query")).trimmed();
        Json out = Json::array();
        for (const auto& r : store_.listByClass(className)) {
            if (!flagOf(r.body, "isPublic")) continue;
            const QString name = QString::fromStdString(r.body.value("name", std::string()));
            if (!query.isEmpty() && !name.contains(query, Qt::CaseInsensitive)) continue;
            Json body = present(r);
            // A design whose authorId leads to no AuthorProfile is still listed, just without an
            // author entry.
            if (auto profile = store_.get(r.body.value("authorId", std::string()));
                profile && profile->className == "AuthorProfile")
                body["author"] = publicProfile(profile->body, c.session);
            out.push_back(std::move(body));
        }
        return out;
    });
    add(m.endpoint, m.save, [this, requireCaller, className, param = std::string(m.recordParam)](Call& c) {
        requireCaller(c);
        Json body = c.arg(param);
        if (!body.is_object()) throw ApiError(400, "Bad request");
        // The owner comes from the session, whatever the client sent. The author entry is display
        // data that listPublic adds, so it is dropped here rather than stored.
        body["authorId"] = c.author();
        body.erase("author");
        const std::string id = body.value("id", std::string());
        if (auto existing = store_.get(id); existing && existing->className == className) {
            // Ownership is judged by the stored record, since body already carries the caller's id
            // by now.
            if (existing->owner != c.author()) throw ApiError(403, "Forbidden");
            return present(update(*existing, std::move(body), c.session));
        }
        return present(create(className, std::move(body), c.session));
    });
    // Public designs and one's own may be copied; another's private one may not.
    add(m.endpoint, "saveCopy", [this, requireCaller, className, param = std::string(m.sourceParam)](Call& c) {
        requireCaller(c);
        auto source = store_.get(c.text(param));
        if (!source || source->className != className) throw ApiError(404, "Not found");
        if (source->owner != c.author() && !flagOf(source->body, "isPublic")) throw ApiError(403, "Forbidden");
        Json body = source->body;
        // The copy sheds the source's identity and usage count and starts private, so it stays out
        // of listPublic until its new owner saves it as public.
        body.erase("id");
        body.erase("author");
        body.erase("usageCount");
        body["authorId"] = c.author();
        body["isPublic"] = false;
        return present(create(className, std::move(body), c.session));
    });
    add(m.endpoint, m.remove, [this, requireCaller, className, param = std::string(m.idParam)](Call& c) -> Json {
        requireCaller(c);
        auto existing = store_.get(c.text(param));
        // A record of another class counts as missing, so a colour scheme cannot be deleted
        // through the format endpoint.
        if (!existing || existing->className != className) throw ApiError(404, "Not found");
        if (existing->owner != c.author()) throw ApiError(403, "Forbidden");
        removeTree(*existing, c.session);
        return nullptr;
    });
}

void DataServiceImpl::registerSharedDesigns() {
    // The strings are matched by position: endpoint, class, the two list methods, save, delete,
    // then the parameter names for save, saveCopy and delete. A swapped pair would still compile.
    addSharedDesign({"bookFormat", "BookFormat", "listMyFormats", "getPublicFormats", "saveFormat", "deleteFormat",
                     "format", "sourceFormatId", "formatId"});
    addSharedDesign({"colorScheme", "CustomColorScheme", "listMySchemes", "getPublicSchemes", "saveScheme",
                     "deleteScheme", "scheme", "sourceSchemeId", "schemeId"});
}

}  // namespace tessarine_server::data
