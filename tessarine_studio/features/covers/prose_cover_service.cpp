/*
 * Gathers what a prose book's cover needs, renders the cover and saves or removes it, with
 * loading, PDF work and storage left to a backend. Preparation yields a session holding the book,
 * draft, design, pictures and page count, and the rendering and saving calls work on their own
 * copies of it. The page count comes from laying out the interior, so it is kept in the design
 * beside a fingerprint of the inputs and reused while they match. Two things persist in the
 * service between calls: a generation number that cancels an overtaken preparation, and the record
 * of pictures already uploaded.
 */
#include "features/covers/prose_cover_service.h"

#include "cover/cover_errors.h"
#include "cover/cover_render.h"
#include "format/book_format_settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cctype>

namespace tessarine_studio {

using tessarine_client::Book;
using tessarine_client::Draft;
using tessarine_client::IllustrationAsset;
using tessarine_export::BookFormatSettings;
using cover::CoverComposition;
using cover::Json;

namespace {

// Absent text becomes null, so it gives a different fingerprint from text that is present but
// empty.
Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// The format's share of the page count fingerprint. A setting left out here can change without the
// interior being counted again, so a new setting that affects the layout has to be added. The key
// names are hashed too: renaming one makes the stored counts miss and be worked out afresh.
Json formatFingerprint(const BookFormatSettings& f) {
    using tessarine_export::name;
    Json j = Json::object();
    j["bodyFont"] = f.bodyFont->key;
    j["headingFont"] = f.headingFont->key;
    j["baseFontSizePt"] = f.baseFontSizePt;
    j["lineHeight"] = f.lineHeight;
    j["textAlign"] = std::string(name(f.textAlign));
    j["firstLineIndent"] = f.firstLineIndent;
    j["blockParagraphs"] = f.blockParagraphs;
    j["chapterHeadingStyle"] = std::string(name(f.chapterHeadingStyle));
    j["chapterHeadingAlign"] = std::string(name(f.chapterHeadingAlign));
    j["chapterNumberFormat"] = std::string(name(f.chapterNumberFormat));
    j["chapterStartsRecto"] = f.chapterStartsRecto;
    j["dropCapEnabled"] = f.dropCapEnabled;
    j["dropCapLines"] = f.dropCapLines;
    j["dropCapFont"] = f.dropCapFont ? Json(f.dropCapFont->key) : Json(nullptr);
    j["firstLineSmallCapsWords"] = f.firstLineSmallCapsWords;
    j["sceneBreakStyle"] = std::string(name(f.sceneBreakStyle));
    j["sceneBreakGlyph"] = f.sceneBreakGlyph;
    j["sceneBreakOrnamentKey"] = optionalText(f.sceneBreakOrnamentKey);
    // Pictures enter the fingerprint by path alone; their bytes are not part of it.
    j["sceneBreakCustomImagePath"] = optionalText(f.sceneBreakCustomImagePath);
    j["trimSize"] = std::string(tessarine_export::storedText(f.trimSize));
    j["marginTopPt"] = f.marginTopPt;
    j["marginBottomPt"] = f.marginBottomPt;
    j["marginInsidePt"] = f.marginInsidePt;
    j["marginOutsidePt"] = f.marginOutsidePt;
    j["mirrorMargins"] = f.mirrorMargins;
    j["runningHeaderEnabled"] = f.runningHeaderEnabled;
    j["runningHeaderContent"] = std::string(name(f.runningHeaderContent));
    j["pageNumbersEnabled"] = f.pageNumbersEnabled;
    j["pageNumberPosition"] = std::string(name(f.pageNumberPosition));
    j["frontMatterRomanNumerals"] = f.frontMatterRomanNumerals;
    j["backgroundImagePath"] = optionalText(f.backgroundImagePath);
    return j;
}

// Every asset id the design names, surfaces and elements, replaced through `ids`.
CoverComposition withAssetIds(CoverComposition c, const std::map<std::string, std::string>& ids) {
    // An id that is not in the map stays as it is, so ordinary project pictures pass through
    // untouched.
    const auto swap = [&](std::string& id) {
        if (const auto it = ids.find(id); it != ids.end()) id = it->second;
    };
    for (auto* s : {&c.front, &c.back, &c.spine})
        if (s->assetId) swap(*s->assetId);
    for (auto& e : c.elements)
        if (e.type == cover::CoverElementType::image) swap(e.assetId);
    return c;
}

// The writer's refusal names no finding; the author needs to know what to mend. `surface`: only
// the findings that refuse that surface (its own and the cover's).
std::string withBlockingFindings(const std::string& refusal, const cover::CoverRenderDocument& document,
                                 std::optional<cover::CoverSurface> surface) {
    std::string text = refusal;
    try {
        for (const auto& issue : cover::CoverCompositionPreflight::run(document)) {
            if (issue.severity != cover::PrintCoverIssueSeverity::error) continue;
            // A finding without a surface concerns the whole cover and passes any filter. With the
            // front asked for, an error on the spine is skipped, while one on the front or on no
            // particular surface is listed.
            if (surface && issue.surface && issue.surface != surface) continue;
            text += "\n• ";
            if (issue.surface) {
                std::string surface = cover::surfaceName(*issue.surface);
                // The cast to unsigned char is needed because toupper is undefined for negative
                // char values.
                surface[0] = char(std::toupper(static_cast<unsigned char>(surface[0])));
                text += surface + ": ";
            }
            text += issue.message;
        }
    } catch (const std::exception&) {
        // The checks could not run again (a face that cannot be loaded): the refusal alone.
    }
    return text;
}

}  // namespace

double ProseCoverSession::trimWidthPt() const { return tessarine_export::widthPt(format.trimSize); }
double ProseCoverSession::trimHeightPt() const { return tessarine_export::heightPt(format.trimSize); }

// The count the spine is reckoned with. A manual number wins only when the mode is manual and a
// number is present: with 312 pages counted and 320 entered it gives 320, and with manual mode but
// no number it gives 312.
int ProseCoverSession::coverPageCount() const {
    const auto& p = composition.prosePagination;
    if (p && p->mode == cover::CoverPageCountMode::manual && p->manualPageCount) return *p->manualPageCount;
    return automaticPageCount;
}

// Compares a manual count with the automatic one. Manual 320 against 312 gives mismatch with both
// numbers, and manual 312 gives manual. Manual mode without a number borrows the automatic count
// and so also gives manual. In automatic mode there is nothing to compare, and the last value
// stays empty.
CoverPaginationStatus ProseCoverService::paginationStatusFor(const CoverComposition& composition,
                                                             int automaticPageCount) {
    const auto& p = composition.prosePagination;
    if (p && p->mode == cover::CoverPageCountMode::manual) {
        const int manual = p->manualPageCount.value_or(automaticPageCount);
        return {manual == automaticPageCount ? CoverPaginationStatusKind::manual : CoverPaginationStatusKind::mismatch,
                manual, automaticPageCount};
    }
    return {CoverPaginationStatusKind::automatic, automaticPageCount, std::nullopt};
}

// Picks the draft the design was made for, then the active one, then the first. A preferred id
// that no longer matches a draft is not an error; the search simply moves on. A book without
// drafts is refused, because there would be no interior to count.
Draft ProseCoverService::selectDraft(const Book& book, const std::optional<std::string>& preferredId) {
    if (!book.drafts || book.drafts->empty())
        throw std::runtime_error("Create a manuscript draft before designing its cover.");
    if (preferredId)
        for (const Draft& d : *book.drafts)
            if (d.id.toString() == *preferredId) return d;
    for (const Draft& d : *book.drafts)
        if (d.isActive) return d;
    return *book.drafts->begin();
}

// Collects the inputs whose change calls for a new page count. Chapters, pages and parts go into
// arrays, so reordering them changes the fingerprint as well as editing them does.
Json ProseCoverService::fingerprintJson(const cover::ProseInteriorInput& input) {
    Json chapters = Json::array();
    for (const auto& c : input.chapters) chapters.push_back(c.toJson());
    Json scenes = Json::object();
    for (const auto& c : input.chapters) {
        if (!c.scenes) continue;
        for (const auto& s : *c.scenes) {
            const auto* content = tessarine_export::sceneContent(input.sceneContents, s.id);
            // The lookup can fail in two ways, no entry for the scene or an entry without text.
            // Both become null, so the scene still appears in the fingerprint.
            scenes[s.id.toString()] = content && *content ? Json(**content) : Json(nullptr);
        }
    }
    Json matter = Json::array();
    for (const auto& p : input.frontMatterPages) matter.push_back(p.toJson());
    Json parts = Json::array();
    for (const auto& p : input.parts) parts.push_back(p.toJson());
    Json j = Json::object();
    j["draft"] = input.draft.toJson();
    j["chapters"] = std::move(chapters);
    j["sceneContent"] = std::move(scenes);
    j["frontMatter"] = std::move(matter);
    j["parts"] = std::move(parts);
    j["format"] = formatFingerprint(input.format);
    j["authorName"] = optionalText(input.author);
    return j;
}

// The JSON is put in canonical form first, so that equal inputs give equal text and hence the same
// hash. The result is 64 hexadecimal digits, stored in the design and later compared as a plain
// string.
std::string ProseCoverService::fingerprint(const cover::ProseInteriorInput& input) {
    const std::string text = cover::canonicalJson(fingerprintJson(input));
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Takes the last part of the path as the picture's name. A path such as "covers/harbor.png" gives
// "harbor.png". An invalid or empty path, or a name whose part before the first dot is a UUID,
// gives the fallback.
std::string ProseCoverService::legacyFileName(const std::string& path, const std::string& fallback) {
    const QUrl url(QString::fromStdString(path));
    if (!url.isValid()) return fallback;
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty() || segments.last().trimmed().isEmpty()) return fallback;
    // A name the server made ("files/<uuid>") says nothing to the author, in lists or as the
    // project picture's name.
    if (!QUuid::fromString(segments.last().section(QLatin1Char('.'), 0, 0)).isNull()) return fallback;
    return segments.last().toStdString();
}

// Stamps the design with the session's draft, fingerprint and automatic count, leaving its mode
// and manual number alone. The automatic count is recorded in manual mode too, and as at least 1.
// Saving runs a design through here twice, once directly and once in renderDocument; the second
// pass changes no more than the time.
CoverComposition ProseCoverService::withFreshPagination(const ProseCoverSession& session, CoverComposition c) {
    cover::ProseCoverPagination p = c.prosePagination.value_or(cover::ProseCoverPagination{});
    p.draftId = session.draft.id.toString();
    p.lastCalculated = cover::CoverPaginationCache{session.interiorFingerprint, std::max(1, session.automaticPageCount),
                                                   QDateTime::currentDateTimeUtc()};
    c.prosePagination = p;
    return c.validated();
}

// Called after waits in prepare. If one preparation holds number 1 and a second raises the counter
// to 2, the first finds 1 against 2 when it resumes and throws, so its outdated session is not
// handed out.
void ProseCoverService::throwIfStale(int generation) const {
    if (generation != generation_) throw ProseCoverPreparationCancelled();
}

QCoro::Task<ProseCoverSession> ProseCoverService::prepare(Book book) {
    const int generation = ++generation_;
    // The screen's copy may be older than the server's (a live update still on its way): the
    // designer opens on the book as it is now, its trim and stored design included, and its save
    // is measured against that.
    {
        Book current = co_await backend_->reloadBook(book);
        throwIfStale(generation);
        // The reloaded book may come without its drafts. The screen's list is kept then, because
        // selectDraft refuses a book that has none.
        if (!current.drafts) current.drafts = book.drafts;
        book = std::move(current);
    }
    // The service of the same name in the cover namespace translates between the stored text and a
    // design; this one does the loading and saving.
    std::optional<CoverComposition> stored = cover::ProseCoverService::decodeComposition(book.printCoverJson);
    const std::optional<std::string> preferred =
        stored && stored->prosePagination ? stored->prosePagination->draftId : std::nullopt;
    const Draft draft = selectDraft(book, preferred);

    // The three loads run together.
    auto chaptersTask = backend_->loadChapters(draft);
    auto matterTask = backend_->loadFrontMatter(book);
    auto assetsTask = backend_->loadAssets(book);
    // QCoro tasks start when they are called, so all three loads are already under way and these
    // waits only collect the results. Awaiting each call where it is made would run them one after
    // another.
    std::vector<tessarine_client::Chapter> chapters = co_await std::move(chaptersTask);
    std::vector<tessarine_client::FrontMatterPage> matter = co_await std::move(matterTask);
    std::vector<IllustrationAsset> assets = co_await std::move(assetsTask);
    throwIfStale(generation);
    // Done before the fingerprint is taken, so editing a disabled page does not force a new count,
    // while enabling or disabling one does.
    std::erase_if(matter, [](const tessarine_client::FrontMatterPage& p) { return !p.isEnabled; });

    // Cannot join the loads above, since it needs the chapters they return.
    tessarine_export::SceneContents contents = co_await backend_->loadSceneContent(chapters);
    throwIfStale(generation);

    ProseCoverSession session;
    if (!stored) {
        // The book's plain cover pictures open on the new design; they become project pictures
        // only when a design that uses them is saved.
        CoverComposition fresh;
        const std::pair<const std::optional<std::string>*, const char*> legacyPaths[] = {
            {&book.frontCoverPath, "front-cover.png"}, {&book.backCoverPath, "back-cover.png"}};
        for (const auto& [path, fallback] : legacyPaths) {
            std::optional<std::string> id;
            // The path is a pointer to an optional: the first test asks whether a path exists, the
            // second whether it holds more than white space.
            if (*path && path->value().find_first_not_of(" \t\r\n") != std::string::npos) {
                std::optional<QByteArray> bytes = co_await backend_->download(**path);
                // A picture that cannot be fetched, or is empty, is left out. The surface then
                // opens plain white and the preparation goes on.
                if (bytes && !bytes->isEmpty()) {
                    IllustrationAsset standIn;
                    standIn.projectId = book.projectId;
                    standIn.storagePath = **path;
                    standIn.originalFileName = legacyFileName(**path, fallback);
                    standIn.byteSize = bytes->size();
                    id = standIn.id.toString();
                    // The same id now stands in the design's surface, in the legacy list and in
                    // the assets. The three must agree, because rendering finds the bytes by this
                    // id and apply later replaces it in all of them.
                    session.legacy.push_back({*id, *bytes, standIn.originalFileName});
                    assets.push_back(std::move(standIn));
                }
            }
            // The comparison is made through std::string because comparing two char pointers would
            // compare addresses and not text.
            cover::CoverSurfaceStyle& surface = fallback == std::string("front-cover.png") ? fresh.front : fresh.back;
            surface = cover::CoverSurfaceStyle{"#FFFFFF", id, {}};
        }
        cover::ProseCoverPagination p;
        p.draftId = draft.id.toString();
        fresh.prosePagination = p;
        stored = fresh;
    }

    BookFormatSettings format = backend_->resolveFormat(book);
    std::optional<QByteArray> ornament;
    // The ornament is fetched only when the format uses a custom picture for scene breaks. The
    // interior needs its bytes, but the fingerprint does not include them.
    if (format.sceneBreakStyle == tessarine_export::SceneBreakStyle::custom && format.sceneBreakCustomImagePath) {
        ornament = co_await backend_->download(*format.sceneBreakCustomImagePath);
        throwIfStale(generation);
    }

    // One input serves both the fingerprint and the interior, so the stored count belongs to
    // exactly the chapters, pages and format that were hashed.
    cover::ProseInteriorInput input;
    input.author = backend_->authorName();
    input.book = book;
    input.draft = draft;
    input.chapters = chapters;
    if (draft.parts) input.parts.assign(draft.parts->begin(), draft.parts->end());
    input.frontMatterPages = matter;
    input.sceneContents = std::move(contents);
    input.format = format;
    input.sceneBreakImage = ornament;
    const std::string print = fingerprint(input);

    cover::ProseCoverPagination pagination = stored->prosePagination.value_or(cover::ProseCoverPagination{});
    int count = 0;
    // On a hit the interior is not generated at all. A design stored with 312 pages and an equal
    // fingerprint gives 312 straight away; any difference in the hashed inputs leads to a full
    // count.
    const bool hit = pagination.lastCalculated && pagination.lastCalculated->inputFingerprint == print;
    if (hit) {
        count = pagination.lastCalculated->pageCount;
    } else {
        const tessarine_export::ProsePdfResult interior = co_await backend_->generateInterior(input);
        throwIfStale(generation);
        count = interior.pageCount;
    }
    pagination.draftId = draft.id.toString();
    // Written after a hit as well, which renews the time. The lower limit of 1 applies to the
    // stored value.
    pagination.lastCalculated = cover::CoverPaginationCache{print, std::max(1, count), QDateTime::currentDateTimeUtc()};
    CoverComposition composition = *stored;
    composition.prosePagination = pagination;
    composition = composition.validated();

    session.book = std::move(book);
    session.draft = draft;
    session.composition = composition;
    session.assets = std::move(assets);
    session.format = format;
    session.automaticPageCount = count;
    session.interiorFingerprint = print;
    // A reused count is reported as cached in automatic mode only. With a manual number the
    // ordinary comparison runs even after a hit, so a mismatch with the interior is still
    // reported.
    session.paginationStatus = hit && pagination.mode == cover::CoverPageCountMode::automatic
                                   ? CoverPaginationStatus{CoverPaginationStatusKind::cached, count, std::nullopt}
                                   : paginationStatusFor(composition, count);
    co_return session;
}

// Builds the complete input for the cover writer from a session and a design, which need not be
// the design held in the session. Both are taken by value because the coroutine is suspended
// during downloads.
QCoro::Task<cover::CoverRenderDocument> ProseCoverService::renderDocument(ProseCoverSession session,
                                                                          CoverComposition composition) {
    composition = withFreshPagination(session, std::move(composition));
    std::vector<cover::PrintCoverAsset> assets;
    const std::vector<std::string> used = composition.assetIds();
    for (const IllustrationAsset& asset : session.assets) {
        const std::string id = asset.id.toString();
        // Pictures the design does not use are skipped, which saves downloading the project's
        // whole library.
        if (std::find(used.begin(), used.end(), id) == used.end()) continue;
        std::optional<QByteArray> bytes;
        const auto legacy = std::find_if(session.legacy.begin(), session.legacy.end(),
                                         [&](const LegacyCoverPicture& l) { return l.assetId == id; });
        // Pictures from the plain covers are already in memory. Other pictures are downloaded, and
        // one that yields no bytes still goes into the document, without data.
        if (legacy != session.legacy.end()) bytes = legacy->bytes;
        else bytes = co_await backend_->download(asset.storagePath);
        assets.push_back({id, asset.altText, std::move(bytes)});
    }
    cover::CoverRenderDocument document;
    document.id = session.book.id.toString();
    document.title = session.book.title;
    document.creator = backend_->authorName();
    document.isbn = session.book.isbn;
    document.trimWidthPt = session.trimWidthPt();
    document.trimHeightPt = session.trimHeightPt();
    const auto& p = composition.prosePagination;
    // The same rule as coverPageCount, applied to the design passed in and not to the session's
    // own.
    document.pageCount = p && p->mode == cover::CoverPageCountMode::manual && p->manualPageCount
                             ? *p->manualPageCount
                             : session.automaticPageCount;
    document.readingDirection = cover::PrintCoverReadingDirection::leftToRight;
    document.composition = std::move(composition);
    document.assets = std::move(assets);
    co_return document;
}

QCoro::Task<QByteArray> ProseCoverService::generatePreview(ProseCoverSession session) {
    const CoverComposition composition = session.composition;
    cover::CoverRenderDocument document = co_await renderDocument(session, composition);
    std::optional<std::string> refused;
    QByteArray pdf;
    try {
        pdf = co_await backend_->generateWrap(document);
    } catch (const cover::CoverStateError& e) {
        refused = e.message();
    }
    // The refusal becomes an ordinary error with its findings listed, so the progress dialog can
    // show the author what to mend. No surface is given because the wrap covers them all, so
    // errors on any surface are included.
    if (refused) throw std::runtime_error(withBlockingFindings(*refused, document, std::nullopt));
    co_return pdf;
}

QCoro::Task<QByteArray> ProseCoverService::generateSurface(cover::CoverRenderDocument document,
                                                           cover::CoverSurface surface) {
    std::optional<std::string> refused;
    QByteArray pdf;
    try {
        pdf = co_await backend_->generateSurface(document, surface);
    } catch (const cover::CoverStateError& e) {
        refused = e.message();
    }
    // Only findings for this surface, or for the cover as a whole, are added. An error on the back
    // does not appear when the front is refused.
    if (refused) throw std::runtime_error(withBlockingFindings(*refused, document, surface));
    co_return pdf;
}

// Uploads the pictures, renders front and back, turns both into images and saves last. A refusal
// or failure on the way therefore leaves the stored cover as it was, though pictures uploaded by
// then remain uploaded and are remembered for the next attempt.
QCoro::Task<Book> ProseCoverService::apply(ProseCoverSession session, CoverComposition composition) {
    // The legacy pictures the design uses become project pictures, each once, also when a save
    // fails and is tried again.
    std::map<std::string, std::string> ids;
    const std::vector<std::string> used = composition.assetIds();
    for (const LegacyCoverPicture& legacy : session.legacy) {
        // A plain cover picture that the author took out of the design is not uploaded.
        if (std::find(used.begin(), used.end(), legacy.assetId) == used.end()) continue;
        // The record is keyed by the id the picture had before its upload. The session here is a
        // copy, so a retry arrives with that same old id, finds the entry and does not upload the
        // picture twice.
        auto it = uploaded_.find(legacy.assetId);
        if (it == uploaded_.end()) {
            IllustrationAsset asset = co_await backend_->uploadLegacyCover(session.book, legacy.bytes, legacy.fileName);
            it = uploaded_.emplace(legacy.assetId, std::move(asset)).first;
        }
        ids[legacy.assetId] = it->second.id.toString();
        // The session's asset takes the new id, otherwise renderDocument would not recognise it
        // among the ids the design uses.
        for (auto& asset : session.assets)
            if (asset.id.toString() == legacy.assetId) asset = it->second;
        // The legacy entry follows, so that rendering takes the bytes from memory and does not
        // download what was just uploaded. This changes legacy.assetId itself, so it has to come
        // after the steps that look up the old id.
        for (auto& l : session.legacy)
            if (l.assetId == legacy.assetId) l.assetId = it->second.id.toString();
    }
    composition = withAssetIds(std::move(composition), ids);

    // This version is both rendered and stored, so the saved design carries the current draft and
    // page count.
    const CoverComposition fresh = withFreshPagination(session, composition);
    cover::CoverRenderDocument document = co_await renderDocument(session, fresh);
    // Front and back are rendered one after the other, and a refusal of either ends the save
    // before any image is made.
    const QByteArray frontPdf = co_await generateSurface(document, cover::CoverSurface::front);
    const QByteArray backPdf = co_await generateSurface(document, cover::CoverSurface::back);
    // Both rasterisations run together.
    auto frontTask = backend_->rasterize(frontPdf);
    auto backTask = backend_->rasterize(backPdf);
    const QByteArray frontPng = co_await std::move(frontTask);
    const QByteArray backPng = co_await std::move(backTask);
    // The save is made against session.book. When the server refuses it as outdated, the calling
    // flow puts a reloaded book into the session and applies the same design again.
    Book saved = co_await backend_->saveCover(session.book, cover::ProseCoverService::encodeComposition(fresh),
                                              frontPng, backPng, session.trimWidthPt(), session.trimHeightPt());
    // Reached only after the server has accepted the save, so listeners are not told of a cover
    // that was refused.
    co_await backend_->onSaved(saved);
    co_return saved;
}

// Removal goes through the same save call with no design and no images. Nothing is rendered, so a
// design that the checks would refuse can still be removed.
QCoro::Task<Book> ProseCoverService::remove(ProseCoverSession session) {
    Book saved = co_await backend_->saveCover(session.book, std::nullopt, std::nullopt, std::nullopt,
                                              session.trimWidthPt(), session.trimHeightPt());
    co_await backend_->onSaved(saved);
    co_return saved;
}

}  // namespace tessarine_studio
