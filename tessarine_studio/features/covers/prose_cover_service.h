#pragma once

// Designs, previews, saves and removes a prose book's print cover. A preparation reads the book
// again, gathers what the cover wraps (the draft, its chapters and scene texts, the enabled
// matter pages, the format and the project's pictures), counts the interior's pages (or reuses
// the count stored with the design while nothing that shapes the interior changed) and makes a
// session; apply renders the front and back at 300 dpi and saves them with the design in one
// call. All outside work goes through the backend.

#include "cover/prose_print_export.h"
#include "features/covers/cover_pagination_status.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_studio {

namespace cover = tessarine_export::cover;

class ProseCoverBackend {
public:
    virtual ~ProseCoverBackend() = default;
    virtual QCoro::Task<std::vector<tessarine_client::Chapter>> loadChapters(tessarine_client::Draft draft) = 0;
    // Sorted by sortOrder.
    virtual QCoro::Task<std::vector<tessarine_client::FrontMatterPage>> loadFrontMatter(tessarine_client::Book book) = 0;
    virtual QCoro::Task<std::vector<tessarine_client::IllustrationAsset>> loadAssets(tessarine_client::Book book) = 0;
    virtual QCoro::Task<tessarine_export::SceneContents> loadSceneContent(
        std::vector<tessarine_client::Chapter> chapters) = 0;
    // The book as the server has it now, with its drafts.
    virtual QCoro::Task<tessarine_client::Book> reloadBook(tessarine_client::Book book) = 0;
    virtual tessarine_export::BookFormatSettings resolveFormat(const tessarine_client::Book& book) = 0;
    // None on any failure.
    virtual QCoro::Task<std::optional<QByteArray>> download(std::string path) = 0;
    virtual QCoro::Task<tessarine_client::IllustrationAsset> uploadLegacyCover(tessarine_client::Book book,
                                                                               QByteArray bytes,
                                                                               std::string fileName) = 0;
    virtual QCoro::Task<tessarine_export::ProsePdfResult> generateInterior(cover::ProseInteriorInput input) = 0;
    // One surface's single-page PDF; fails when the surface has blocking findings.
    virtual QCoro::Task<QByteArray> generateSurface(cover::CoverRenderDocument document,
                                                    cover::CoverSurface surface) = 0;
    virtual QCoro::Task<QByteArray> generateWrap(cover::CoverRenderDocument document) = 0;
    // The first page as PNG at 300 dpi.
    virtual QCoro::Task<QByteArray> rasterize(QByteArray pdf) = 0;
    virtual QCoro::Task<tessarine_client::Book> saveCover(tessarine_client::Book book,
                                                          std::optional<std::string> printCoverJson,
                                                          std::optional<QByteArray> frontPng,
                                                          std::optional<QByteArray> backPng, double trimWidthPt,
                                                          double trimHeightPt) = 0;
    virtual QCoro::Task<void> onSaved(tessarine_client::Book book) = 0;
    virtual std::optional<std::string> authorName() = 0;
};

// A cover picture the book had before it had a design: shown in the designer from where it is,
// and made a project picture only when a design that uses it is saved.
struct LegacyCoverPicture {
    std::string assetId;  // the stand-in id the design uses until then
    QByteArray bytes;
    std::string fileName;
};

struct ProseCoverSession {
    tessarine_client::Book book;
    tessarine_client::Draft draft;
    cover::CoverComposition composition;
    // The project's pictures, then the stand-ins of the legacy covers.
    std::vector<tessarine_client::IllustrationAsset> assets;
    tessarine_export::BookFormatSettings format;
    int automaticPageCount = 0;
    CoverPaginationStatus paginationStatus;
    std::string interiorFingerprint;
    std::vector<LegacyCoverPicture> legacy;

    double trimWidthPt() const;
    double trimHeightPt() const;
    // The count the spine is sized for: the manual count in manual mode.
    int coverPageCount() const;
};

// A newer preparation overtook this one.
class ProseCoverPreparationCancelled : public std::runtime_error {
public:
    ProseCoverPreparationCancelled() : std::runtime_error("The cover preparation was replaced by a newer one.") {}
};

class ProseCoverService {
public:
    explicit ProseCoverService(std::shared_ptr<ProseCoverBackend> backend) : backend_(std::move(backend)) {}

    QCoro::Task<ProseCoverSession> prepare(tessarine_client::Book book);
    // The one-page wrap PDF of the session's own design.
    QCoro::Task<QByteArray> generatePreview(ProseCoverSession session);
    // Uploads the legacy pictures the design uses (once per session), renders and saves.
    QCoro::Task<tessarine_client::Book> apply(ProseCoverSession session, cover::CoverComposition composition);
    QCoro::Task<tessarine_client::Book> remove(ProseCoverSession session);

    ProseCoverBackend& backend() { return *backend_; }

    static CoverPaginationStatus paginationStatusFor(const cover::CoverComposition& composition,
                                                     int automaticPageCount);
    // The draft of `preferredId`, else the first active one, else the first. Fails with
    // "Create a manuscript draft before designing its cover." for a book without drafts.
    static tessarine_client::Draft selectDraft(const tessarine_client::Book& book,
                                               const std::optional<std::string>& preferredId);
    // The lower-case SHA-256 of the canonical JSON of everything that shapes the interior.
    static std::string fingerprint(const cover::ProseInteriorInput& input);
    static cover::Json fingerprintJson(const cover::ProseInteriorInput& input);
    // The design with its pagination pointing at the session's draft and interior count.
    static cover::CoverComposition withFreshPagination(const ProseCoverSession& session,
                                                       cover::CoverComposition composition);
    // The last non-empty segment of the address, else (also for a name the server made) the fallback.
    static std::string legacyFileName(const std::string& path, const std::string& fallback);

private:
    void throwIfStale(int generation) const;
    // The backend's surface PDF; a refusal says which findings block it.
    QCoro::Task<QByteArray> generateSurface(cover::CoverRenderDocument document, cover::CoverSurface surface);
    QCoro::Task<cover::CoverRenderDocument> renderDocument(ProseCoverSession session,
                                                           cover::CoverComposition composition);

    std::shared_ptr<ProseCoverBackend> backend_;
    int generation_ = 0;
    // Legacy stand-in id -> the project picture it became, so that a retried save uploads nothing.
    std::map<std::string, tessarine_client::IllustrationAsset> uploaded_;
};

}  // namespace tessarine_studio
