#pragma once

// The prose cover service's way to the server, the network and the renderers of the running
// studio. The renderers run on the thread pool.

#include "features/covers/prose_cover_service.h"

#include <memory>

namespace tessarine_studio {

class ProviderContainer;

class DefaultProseCoverBackend final : public ProseCoverBackend {
public:
    // A flow may outlive the studio that started it (a save answered after the window closed):
    // every call reads the container only while it lives and fails once it is gone.
    explicit DefaultProseCoverBackend(ProviderContainer& container);

    QCoro::Task<std::vector<tessarine_client::Chapter>> loadChapters(tessarine_client::Draft draft) override;
    QCoro::Task<std::vector<tessarine_client::FrontMatterPage>> loadFrontMatter(tessarine_client::Book book) override;
    QCoro::Task<std::vector<tessarine_client::IllustrationAsset>> loadAssets(tessarine_client::Book book) override;
    // Scene texts are asked eight at a time.
    QCoro::Task<tessarine_export::SceneContents> loadSceneContent(std::vector<tessarine_client::Chapter> chapters) override;
    QCoro::Task<tessarine_client::Book> reloadBook(tessarine_client::Book book) override;
    tessarine_export::BookFormatSettings resolveFormat(const tessarine_client::Book& book) override;
    QCoro::Task<std::optional<QByteArray>> download(std::string path) override;
    QCoro::Task<tessarine_client::IllustrationAsset> uploadLegacyCover(tessarine_client::Book book, QByteArray bytes,
                                                                       std::string fileName) override;
    QCoro::Task<tessarine_export::ProsePdfResult> generateInterior(cover::ProseInteriorInput input) override;
    QCoro::Task<QByteArray> generateSurface(cover::CoverRenderDocument document, cover::CoverSurface surface) override;
    QCoro::Task<QByteArray> generateWrap(cover::CoverRenderDocument document) override;
    QCoro::Task<QByteArray> rasterize(QByteArray pdf) override;
    QCoro::Task<tessarine_client::Book> saveCover(tessarine_client::Book book, std::optional<std::string> printCoverJson,
                                                  std::optional<QByteArray> frontPng, std::optional<QByteArray> backPng,
                                                  double trimWidthPt, double trimHeightPt) override;
    // Every view that shows the book reloads it.
    QCoro::Task<void> onSaved(tessarine_client::Book book) override;
    std::optional<std::string> authorName() override;

private:
    ProviderContainer& container() const;

    ProviderContainer& container_;
    std::weak_ptr<const void> alive_;
};

}  // namespace tessarine_studio
