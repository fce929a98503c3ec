#pragma once

// The dialog in which the server drafts candidate pictures for one scene: the setup form (prompt,
// aspect, count, references) while no candidates are on show, then the candidates to approve,
// vary or reject. Approving closes it with the approved picture.

#include "features/illustrations/illustration_asset_browser.h"
#include "features/illustrations/illustration_texts.h"

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace tessarine_studio {

class DialogActionButton;
class PictureLoader;
class ProviderConsumer;
class ProviderContainer;
class TessarineDialog;

class IllustrationGenerationView : public QWidget {
    Q_OBJECT
public:
    IllustrationGenerationView(ProviderContainer& container, tessarine_client::UuidValue projectId,
                               std::vector<tessarine_client::IllustrationAsset> referenceAssets,
                               const std::string& initialAspectRatio, IllustrationImageLookup lookup);
    ~IllustrationGenerationView() override;

    // The frame's buttons, made here so that the view drives their state.
    DialogActionButton* closeButton() const { return close_; }
    DialogActionButton* generateButton() const { return generate_; }
    QPlainTextEdit* prompt() const { return prompt_; }
    QComboBox* aspect() const { return aspect_; }
    QComboBox* count() const { return count_; }
    QLabel* costLabel() const { return cost_; }
    QLabel* errorLabel() const { return error_; }
    const std::vector<tessarine_client::IllustrationAsset>& candidates() const { return candidates_; }
    QWidget* candidateTile(int index) const;
    bool busy() const { return busy_; }

Q_SIGNALS:
    void approved(const tessarine_client::IllustrationAsset& asset);

public:
    void imagesChanged();

private:
    void render();
    void rebuildChips();
    void rebuildGrid();
    QCoro::Task<void> generate();
    QCoro::Task<void> variant(tessarine_client::IllustrationAsset candidate);
    QCoro::Task<void> approve(tessarine_client::IllustrationAsset candidate);
    QCoro::Task<void> reject(tessarine_client::IllustrationAsset candidate);

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    std::vector<tessarine_client::IllustrationAsset> referenceAssets_;
    IllustrationImageLookup lookup_;
    std::unique_ptr<ProviderConsumer> consumer_;
    OrderedIdSelection sheets_, bibles_, references_;
    std::vector<tessarine_client::IllustrationAsset> candidates_;
    std::optional<double> costUsd_;
    std::optional<QString> errorText_;
    bool busy_ = false;

    QLabel* cost_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* form_ = nullptr;
    QPlainTextEdit* prompt_ = nullptr;
    QLabel* error_ = nullptr;
    QComboBox* aspect_ = nullptr;
    QComboBox* count_ = nullptr;
    QWidget* chips_ = nullptr;
    QVBoxLayout* chipsColumn_ = nullptr;
    QWidget* gridPage_ = nullptr;
    QWidget* grid_ = nullptr;
    QLabel* gridBusy_ = nullptr;
    DialogActionButton* close_ = nullptr;
    DialogActionButton* generate_ = nullptr;
};

// Opens the dialog; the approved picture, or none when it was closed without one.
QCoro::Task<std::optional<tessarine_client::IllustrationAsset>> showIllustrationGenerationDialog(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
    std::vector<tessarine_client::IllustrationAsset> referenceAssets, std::string initialAspectRatio,
    IllustrationImageLookup lookup, PictureLoader* pictures = nullptr);

}  // namespace tessarine_studio
