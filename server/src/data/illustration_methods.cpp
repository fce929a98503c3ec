// Illustrations: drafts drawn here (this server calls no image service), variants of them, the
// delete that refuses while another book still places the picture, and the project's character
// sheets (with their traits) and style bibles.

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSaveFile>

#include <cstdint>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

constexpr const char* kAsset = "IllustrationAsset";
constexpr const char* kProvenance = "IllustrationProvenance";
constexpr const char* kSheet = "CharacterSheet";
constexpr const char* kTrait = "VisualTrait";
constexpr const char* kBible = "StyleBible";
// The amount for one picture: it is stored with each draft's provenance and multiplied by the
// number of assets in the answer.
constexpr double kDraftCostUsd = 0.04;

// A stable colour for one draft: FNV-1a over the prompt and the draft's index.
std::uint32_t draftColour(const std::string& prompt, int index) {
    // The result must not change between runs, because the same prompt and index should draw the
    // same colour again. The unsigned multiplication wraps around by design.
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (unsigned char ch : prompt) mix(ch);
    // The zero byte marks where the prompt ends, so its last characters and the index are not
    // mixed as one run.
    mix(0);
    // The index goes in as four bytes, lowest first, which gives the same colour whatever the
    // machine's byte order.
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>((index >> shift) & 0xff));
    // Only the low 24 bits are kept, eight each for red, green and blue; drawDraft adds the opaque
    // alpha.
    return hash & 0xffffffu;
}

QByteArray drawDraft(const std::string& aspectRatio, const std::string& prompt, int index) {
    // Portrait is 48 by 64, landscape 64 by 48, and anything else 64 by 64. The `draft` lambda
    // below works out the same sizes for the stored record, so a change here has to be made there
    // too.
    const int width = aspectRatio == "portrait" ? 48 : 64;
    const int height = aspectRatio == "landscape" ? 48 : 64;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(static_cast<QRgb>(0xff000000u | draftColour(prompt, index))));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The ids of a list argument, each the caller's (403 otherwise); ids of no record are dropped.
std::vector<std::string> ownIds(const DataServiceImpl& service, const Call& call, const std::string& name,
                                const char* className) {
    // Order and repeats are kept as sent. An argument that is not a list gives no ids, and entries
    // that are not text are skipped, but text that is no UUID fails the whole call with 400.
    std::vector<std::string> ids;
    const Json& list = call.arg(name);
    if (!list.is_array()) return ids;
    for (const Json& entry : list) {
        if (!entry.is_string()) continue;
        std::string id;
        try {
            id = UuidValue::parse(entry.get_ref<const std::string&>()).toString();
        } catch (const std::exception&) {
            throw ApiError(400, "An id of " + name + " is not valid");
        }
        const auto record = service.find(id, call.session);
        // The class is tested before the project, so an id of the wrong class is dropped quietly,
        // while a record of the right class from another project is refused.
        if (!record || record->className != className) continue;
        if (record->projectId != call.text("projectId")) throw ApiError(403, "Forbidden");
        ids.push_back(id);
    }
    return ids;
}

// Whether one stored element's payload names the asset.
bool placesAsset(const StoredRecord& element, const std::string& assetId) {
    // The last argument turns parse errors into a discarded value, which is no object. An element
    // with an unreadable payload therefore does not count as a placement, and the deletion check
    // goes on.
    const Json payload = Json::parse(element.body.value("payloadJson", std::string()), nullptr, false);
    return payload.is_object() && payload.value("assetId", Json()) == assetId;
}

}  // namespace

// The handlers run after this function has returned, so they hold copies of the shared lambdas;
// capturing those by reference would leave them dangling. They also hold `this`, so the service
// must outlive them.
void DataServiceImpl::registerIllustrations() {
    // One draft per call of `draft`: the picture stored like an upload, the asset a "draft" with
    // how it was made beside it.
    auto draft = [this](Call& c, const std::string& prompt, const std::string& aspectRatio, int index,
                        const std::string& references, const std::optional<std::string>& parentId) {
        const QByteArray png = drawDraft(aspectRatio, prompt, index);
        // Checked for each draft, since every one stored adds to the author's total: a call for
        // four pictures tests the quota four times.
        if (store_.fileBytesOf(c.author()) + png.size() > storageQuotaBytes) throw ApiError(413, kStorageFull);
        const std::string fileId = UuidValue::random().toString();
        QDir dir(dataDir_);
        dir.mkpath(QStringLiteral("files"));
        const QString relative = QStringLiteral("files/") + QString::fromStdString(fileId);
        QSaveFile file(dir.filePath(relative));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
            throw ApiError(500, "Internal server error");
        // The row is added only after the commit, so the quota counts no file whose write failed.
        store_.putFile(fileId, c.author(), png.size());
        const int width = aspectRatio == "portrait" ? 48 : 64;
        const int height = aspectRatio == "landscape" ? 48 : 64;
        // File names count from one: index 0 is stored as "draft-1.png", and a first variant,
        // index 4, as "draft-5.png".
        Json body = {{"projectId", c.text("projectId")},
                     {"storagePath", relative.toStdString()},
                     {"originalFileName", "draft-" + std::to_string(index + 1) + ".png"},
                     {"mimeType", "image/png"},
                     {"byteSize", static_cast<std::int64_t>(png.size())},
                     {"pixelWidth", width},
                     {"pixelHeight", height},
                     {"status", "draft"}};
        // The asset has to exist first, because its id goes into the provenance record that
        // follows.
        const StoredRecord asset = create(kAsset, std::move(body), c.session);
        Json provenance = {{"assetId", asset.id},
                           {"provider", "tessarine-server"},
                           {"model", "drawn-draft"},
                           {"prompt", prompt},
                           {"sizeKind", aspectRatio},
                           {"costEstimateUsd", kDraftCostUsd},
                           {"moderationVerdict", "allowed"},
                           {"referenceAssetIds", references}};
        // Set for variants only. The variant handler counts the records with this field to choose
        // its next index, so leaving it out would give every variant of a picture the same one.
        if (parentId) provenance["parentAssetId"] = *parentId;
        create(kProvenance, std::move(provenance), c.session);
        return present(asset);
    };
    auto result = [](Json assets) {
        // Taken before `assets` is moved into the answer, after which its size could not be relied
        // on. Three drafts come to about 0.12.
        const double cost = kDraftCostUsd * static_cast<double>(assets.size());
        return Json{{"generationId", UuidValue::random().toString()},
                    {"assets", std::move(assets)},
                    {"totalCostEstimateUsd", cost},
                    {"basesCredited", false}};
    };

    add("illustration", "generate", [this, draft, result](Call& c) {
        // The record returned is not used; the call is there for the check on the project before
        // anything is drawn.
        load(c.text("projectId"), "Project", c.session);
        const std::int64_t count = c.isNull("count") ? 1 : c.integer("count");
        if (count < 1 || count > 4) throw ApiError(400, "count must be 1 to 4");
        std::string aspect = c.text("aspectRatio");
        // Any other value, an empty one included, becomes "square", so provenance only ever gets
        // one of three kinds from here.
        if (aspect != "portrait" && aspect != "landscape") aspect = "square";
        const std::string prompt = c.text("prompt");
        // Every reference the drafts were made with, in the order sent: sheets, bibles, images.
        Json references = Json::array();
        // The three lists are joined into one text, and every draft of the call stores that same
        // text. Each list is checked against its own class, so a sheet's id sent among the images
        // is dropped.
        for (const auto& [name, className] :
             {std::pair{"characterSheetIds", kSheet}, {"styleBibleIds", kBible}, {"referenceAssetIds", kAsset}})
            for (const auto& id : ownIds(*this, c, name, className)) references.push_back(id);
        const std::string referencesText = tessarine_client::dumpJson(references);
        Json assets = Json::array();
        // The index runs from 0 to count - 1 and feeds the colour, which is what sets apart drafts
        // of one prompt.
        for (int i = 0; i < static_cast<int>(count); ++i)
            assets.push_back(draft(c, prompt, aspect, i, referencesText, std::nullopt));
        return result(std::move(assets));
    });

    add("illustration", "variant", [this, draft, result](Call& c) {
        load(c.text("projectId"), "Project", c.session);
        const auto parent = load(c.text("assetId"), kAsset, c.session);
        if (parent.projectId != c.text("projectId")) throw ApiError(403, "Forbidden");
        // These are fallbacks for a picture without provenance, such as an uploaded one: the file
        // name serves as the prompt, with no references and a square shape. A provenance record
        // replaces each value it holds.
        std::string prompt = parent.body.value("originalFileName", std::string());
        std::string references = "[]";
        std::string aspect = "square";
        if (const auto made = store_.listBy(kProvenance, "assetId", parent.id); !made.empty()) {
            prompt = made.front().body.value("prompt", prompt);
            references = made.front().body.value("referenceAssetIds", references);
            aspect = made.front().body.value("sizeKind", aspect);
        }
        // A variant differs from its parent: its index continues after the parent's siblings.
        const int index = static_cast<int>(store_.listBy(kProvenance, "parentAssetId", parent.id).size()) + 4;
        // With no variants yet the index is 4, with one it is 5, and so on. Starting at 4 stays
        // clear of the indexes 0 to 3 that "generate" can use.
        return result(Json::array({draft(c, prompt, aspect, index, references, parent.id)}));
    });

    // A picture still placed by a book of the project stays: the studio first saves its own book
    // without it, so what remains are other books' pages.
    add("pictureBook", "deleteAsset", [this](Call& c) -> Json {
        const auto asset = find(c.text("assetId"), c.session);
        // A picture that is already gone, or an id of another class, answers false rather than an
        // error, so repeating a delete does no harm.
        if (!asset || asset->className != kAsset) return false;
        requireWrite(*asset, c.session, true);
        // The walk goes from document to spread to page to element and counts placements, not
        // books: a picture used twice on one page adds two. Comics need a second walk because
        // their records have classes of their own.
        std::size_t placements = 0;
        for (const auto& book : store_.listBy("PictureBookDocument", "projectId", asset->projectId))
            for (const auto& spread : store_.listBy("PictureBookSpread", "documentId", book.id))
                for (const auto& page : store_.listBy("PictureBookPage", "spreadId", spread.id))
                    for (const auto& element : store_.listBy("PictureBookPageElement", "pageId", page.id))
                        placements += placesAsset(element, asset->id) ? 1 : 0;
        for (const auto& book : store_.listBy("ComicBookDocument", "projectId", asset->projectId))
            for (const auto& spread : store_.listBy("ComicBookSpread", "documentId", book.id))
                for (const auto& page : store_.listBy("ComicBookPage", "spreadId", spread.id))
                    for (const auto& element : store_.listBy("ComicElement", "pageId", page.id))
                        placements += placesAsset(element, asset->id) ? 1 : 0;
        if (placements > 0)
            throw ApiError(409, "The picture is still used by another book (" + std::to_string(placements) +
                                    (placements == 1 ? " placement)." : " placements)."));
        // Reached only with no placements left, so no page of the project's books is left pointing
        // at a missing picture.
        removeTree(*asset, c.session);
        return true;
    });

    // ---- character sheets and style bibles -----------------------------------------------------
    auto inProject = [this](Call& c, const Json& record, const char* className, const char* what) {
        const std::string id = recordId(record, what);
        // The project in the record must equal the project of the call. A record without a
        // projectId compares as null and is refused as well, unless the call's own value is null.
        if (record.value("projectId", Json()) != c.arg("projectId"))
            throw ApiError(400, std::string(what) + " belongs to another project");
        // An existing record of the same class is fine, since saving then updates it. One of
        // another class would be overwritten by the upsert, hence the 409.
        if (const auto existing = find(id, c.session); existing && existing->className != className)
            throw ApiError(409, "A record with this id already exists");
        return id;
    };
    auto sheetWithTraits = [this](const StoredRecord& sheet) {
        Json body = present(sheet);
        // Traits are records of their own, so they are joined to the sheet only in the answer.
        body["traits"] = presentAll(store_.listBy(kTrait, "characterSheetId", sheet.id));
        return body;
    };

    add("illustration", "listCharacterSheets", [this, sheetWithTraits](Call& c) {
        load(c.text("projectId"), "Project", c.session);
        Json out = Json::array();
        for (const auto& sheet : accessible(store_.listBy(kSheet, "projectId", c.text("projectId")), c.session))
            out.push_back(sheetWithTraits(sheet));
        return out;
    });
    // The traits sent replace the sheet's stored ones.
    add("illustration", "saveCharacterSheet", [this, inProject, sheetWithTraits](Call& c) {
        Json sheet = c.arg("sheet");
        const std::string id = inProject(c, sheet, kSheet, "The character sheet");
        // The traits are stored separately below, so a copy inside the sheet would go stale.
        sheet.erase("traits");
        const StoredRecord saved = upsert(kSheet, std::move(sheet), c.session);
        // The old traits must go before the new ones are checked. Otherwise a trait sent back with
        // its own id would find its old record in the store and be given a new id on each save.
        for (const auto& old : store_.listBy(kTrait, "characterSheetId", saved.id)) removeTree(old, c.session);
        const Json& traits = c.arg("traits");
        // Anything other than a list counts as no traits, which leaves the sheet without any.
        if (traits.is_array()) {
            for (Json trait : traits) {
                if (!trait.is_object()) throw ApiError(400, "A trait is not a record");
                // Set for each trait whatever the client sent, so a trait cannot be attached to
                // another sheet through this call.
                trait["characterSheetId"] = saved.id;
                // A trait id taken by another record gets a new one.
                if (const auto taken = trait.value("id", Json()); taken.is_string() && store_.get(taken.get<std::string>()))
                    trait["id"] = UuidValue::random().toString();
                // Earlier traits of the same call are already stored when the next one is checked,
                // so if two are sent with one id, the second gets a new one.
                create(kTrait, std::move(trait), c.session);
            }
        }
        (void)id;
        return sheetWithTraits(*store_.get(saved.id));
    });
    add("illustration", "deleteCharacterSheet", [this](Call& c) {
        const auto sheet = find(c.text("sheetId"), c.session);
        // The class and project must both match, or nothing is removed. The answer is null in
        // either case.
        if (sheet && sheet->className == kSheet && sheet->projectId == c.text("projectId")) removeTree(*sheet, c.session);
        return Json();
    });

    add("illustration", "listStyleBibles", [this](Call& c) {
        load(c.text("projectId"), "Project", c.session);
        return presentAll(accessible(store_.listBy(kBible, "projectId", c.text("projectId")), c.session));
    });
    add("illustration", "saveStyleBible", [this, inProject](Call& c) {
        Json bible = c.arg("bible");
        // Called for its checks alone; the id it returns is not needed, and the upsert reads the
        // record itself.
        inProject(c, bible, kBible, "The style bible");
        return present(upsert(kBible, std::move(bible), c.session));
    });
    add("illustration", "deleteStyleBible", [this](Call& c) {
        const auto bible = find(c.text("bibleId"), c.session);
        if (bible && bible->className == kBible && bible->projectId == c.text("projectId")) removeTree(*bible, c.session);
        return Json();
    });
}

}  // namespace tessarine_server::data
