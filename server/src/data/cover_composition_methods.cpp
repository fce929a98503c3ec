// A prose book's print cover: the design's JSON text and the front and back pictures rendered
// from it, saved together so that the book never shows pictures of one design beside another.

#include "data/data_service_impl.h"

#include "cover/cover_composition.h"
#include "cover/cover_errors.h"
#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include <cmath>

namespace tessarine_server::data {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

std::optional<std::int64_t> coverInstantOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    try {
        return DateTime::parse(value.get_ref<const std::string&>()).microsecondsSinceEpoch();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The picture the call carries under `name`, or none when it is null.
std::optional<QByteArray> coverPicture(const Call& call, const std::string& name) {
    if (call.byteLists && call.byteLists->contains(name)) return call.byteLists->at(name);
    const Json& list = call.arg(name);
    if (list.is_null()) return std::nullopt;
    if (!list.is_array()) throw ApiError(400, "Invalid argument: " + name);
    if (static_cast<qint64>(list.size()) > kMaxUploadFileBytes) throw ApiError(413, kUploadTooLarge);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(list.size()));
    for (const auto& b : list) {
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
            throw ApiError(400, "Invalid argument: " + name);
        bytes.append(static_cast<char>(b.get<std::int64_t>()));
    }
    return bytes;
}

// Only a PNG whose header reads as one with a size: the book shows these as its cover pictures.
void requirePng(const QByteArray& bytes, const char* what) {
    if (bytes.size() > kMaxUploadFileBytes) throw ApiError(413, kUploadTooLarge);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n") || !reader.canRead() || !size.isValid() || size.isEmpty())
        throw ApiError(400, std::string("The ") + what + " cover is not a PNG image.");
}

// Files written before the record: removed again unless the save goes through.
struct CoverFiles {
    QDir dir;
    RecordStore& store;
    std::vector<std::string> ids;
    bool kept = false;
    ~CoverFiles() {
        if (kept) return;
        for (const auto& id : ids) {
            QFile::remove(dir.filePath(QStringLiteral("files/") + QString::fromStdString(id)));
            store.removeFile(id);
        }
    }
};

}  // namespace

void DataServiceImpl::registerCoverComposition() {
    // The design is read as the studio reads it, so a stored design always opens again. A book
    // saved elsewhere since the caller read it is refused with nothing written; a call without
    // design and pictures removes the design and leaves the pictures the book had.
    add("coverComposition", "saveProseCover", [this](Call& c) {
        auto book = load(c.text("bookId"), "Book", c.session);
        const Role role = roleOn(book.id, c.session);
        if (role != Role::Owner && role != Role::CoAuthor) throw ApiError(403, "Forbidden");
        const auto stored = coverInstantOf(book.body.value("updatedAt", Json()));
        if (!c.isNull("expectedUpdatedAt") && coverInstantOf(c.arg("expectedUpdatedAt")) != stored)
            throw ApiError(409, "This book was changed elsewhere.");
        for (const char* trim : {"trimWidthPt", "trimHeightPt"}) {
            const Json& v = c.arg(trim);
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0)
                throw ApiError(400, std::string("Invalid argument: ") + trim);
        }

        std::optional<std::string> design;
        if (const Json& text = c.arg("printCoverJson"); text.is_string()) {
            const std::string& value = text.get_ref<const std::string&>();
            if (value.find_first_not_of(" \t\r\n\f\v") != std::string::npos) design = value;
        }
        if (design) {
            const Json parsed = Json::parse(*design, nullptr, false);
            if (!parsed.is_object()) throw ApiError(400, "The print cover is not a JSON object.");
            try {
                tessarine_export::cover::CoverComposition::fromJson(parsed);
            } catch (const std::exception& e) {
                throw ApiError(400, std::string("The print cover is not valid: ") + e.what());
            }
        }
        const std::optional<QByteArray> front = coverPicture(c, "frontPng");
        const std::optional<QByteArray> back = coverPicture(c, "backPng");
        if (front) requirePng(*front, "front");
        if (back) requirePng(*back, "back");
        const qint64 adding = (front ? front->size() : 0) + (back ? back->size() : 0);
        if (adding > 0 && store_.fileBytesOf(c.author()) + adding > storageQuotaBytes)
            throw ApiError(413, kStorageFull);

        Json body = book.body;
        CoverFiles files{QDir(dataDir_), store_, {}};
        auto keep = [&](const QByteArray& bytes, const char* field) {
            // Stored under a name of our own, never one the caller chose.
            const std::string id = UuidValue::random().toString();
            files.dir.mkpath(QStringLiteral("files"));
            QSaveFile file(files.dir.filePath(QStringLiteral("files/") + QString::fromStdString(id)));
            files.ids.push_back(id);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw ApiError(500, "Internal server error");
            store_.putFile(id, c.author(), bytes.size());
            body[field] = "files/" + id;
        };
        if (front) keep(*front, "frontCoverPath");
        if (back) keep(*back, "backCoverPath");
        if (design) body["printCoverJson"] = *design;
        else if (!front && !back) body.erase("printCoverJson");

        // Always later than the time the call was measured against, even within one tick.
        std::string updatedAt = now();
        if (stored && coverInstantOf(Json(updatedAt)) <= stored)
            updatedAt = DateTime::fromMicrosecondsSinceEpoch(*stored + 1000).toIso8601Utc();
        body["updatedAt"] = updatedAt;
        book.body = std::move(body);
        store_.put(book);
        files.kept = true;
        emitUpdate(book);  // one update for the design and both pictures
        return present(book);
    });
}

}  // namespace tessarine_server::data
