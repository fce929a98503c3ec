#pragma once

// Illustrates a whole picture book: one row per page with its scene, one run drafting a candidate
// for every described page in page order, and per page approve, reject or draft again. "Done"
// hands back the approved picture of each page.

#include "features/illustrations/illustration_asset_browser.h"
#include "features/illustrations/illustration_texts.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tessarine_studio {

class DialogActionButton;
class PictureLoader;
class ProviderConsumer;
class ProviderContainer;

// Page id and its approved picture, in the order of approval.
using BatchApprovals = std::vector<std::pair<tessarine_client::UuidValue, tessarine_client::IllustrationAsset>>;

class BatchIllustrationView : public QWidget {
    Q_OBJECT
public:
    BatchIllustrationView(ProviderContainer& container, tessarine_client::UuidValue projectId,
                          std::vector<BatchIllustrationPage> pages,
                          std::vector<tessarine_client::IllustrationAsset> referenceAssets, IllustrationImageLookup lookup);
    ~BatchIllustrationView() override;

    DialogActionButton* doneButton() const { return done_; }
    DialogActionButton* generateAllButton() const { return generateAll_; }
    QPlainTextEdit* description(int pageIndex) const;
    QWidget* row(int pageIndex) const;
    QLabel* costLabel() const { return cost_; }
    const BatchApprovals& approvals() const { return approved_; }
    bool generatingAll() const { return generatingAll_; }
    void imagesChanged() { render(); }

    QCoro::Task<void> generateAll();

private:
    struct Row;
    bool pending(const tessarine_client::UuidValue& pageId) const;
    bool approvedPage(const tessarine_client::UuidValue& pageId) const;
    void render();
    void renderRow(Row& row);
    void rebuildChips();
    QCoro::Task<void> generatePage(BatchIllustrationPage page);
    QCoro::Task<void> approve(BatchIllustrationPage page);
    QCoro::Task<void> reject(BatchIllustrationPage page);

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    std::vector<BatchIllustrationPage> pages_;
    std::vector<tessarine_client::IllustrationAsset> referenceAssets_;
    IllustrationImageLookup lookup_;
    std::unique_ptr<ProviderConsumer> consumer_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::map<tessarine_client::UuidValue, tessarine_client::IllustrationAsset> candidates_;
    BatchApprovals approved_;
    std::set<tessarine_client::UuidValue> generating_;
    std::set<tessarine_client::UuidValue> rejected_;
    std::map<tessarine_client::UuidValue, QString> pageErrors_;
    OrderedIdSelection sheets_, bibles_, references_;
    bool generatingAll_ = false;
    std::optional<QString> error_;
    std::optional<double> costUsd_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    QLabel* cost_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* chips_ = nullptr;
    QVBoxLayout* chipsColumn_ = nullptr;
    DialogActionButton* done_ = nullptr;
    DialogActionButton* generateAll_ = nullptr;
};

// Opens the dialog; on "Done" the approvals (empty when none), none when dismissed otherwise.
QCoro::Task<std::optional<BatchApprovals>> showBatchIllustrationDialog(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
    std::vector<BatchIllustrationPage> pages, std::vector<tessarine_client::IllustrationAsset> referenceAssets,
    IllustrationImageLookup lookup, PictureLoader* pictures = nullptr);

}  // namespace tessarine_studio
