#pragma once

// The starter layouts, one card each, and for Full-Bleed Artwork the picture to put on the
// front. It changes nothing itself: "Apply template" hands the choice to the designer.

#include "cover/cover_templates.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace tessarine_studio {

struct CoverTemplateSelection {
    const tessarine_export::cover::CoverTemplate* coverTemplate = nullptr;
    std::optional<std::string> artworkAssetId;  // Full-Bleed Artwork only
};

class CoverTemplateGallery : public QWidget {
    Q_OBJECT
public:
    CoverTemplateGallery(std::vector<tessarine_client::IllustrationAsset> assets,
                         std::function<void(const CoverTemplateSelection&)> onApply, std::function<void()> onClose,
                         QWidget* parent = nullptr);

    tessarine_export::cover::CoverTemplateKey selectedKey() const { return key_; }
    void select(tessarine_export::cover::CoverTemplateKey key);
    QPushButton* applyButton() const { return apply_; }

private:
    void rebuild();

    std::vector<tessarine_client::IllustrationAsset> assets_;
    std::function<void(const CoverTemplateSelection&)> onApply_;
    std::function<void()> onClose_;
    tessarine_export::cover::CoverTemplateKey key_ = tessarine_export::cover::CoverTemplateKey::classic;
    std::optional<std::string> artwork_;
    QWidget* cards_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace tessarine_studio
