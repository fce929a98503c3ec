#pragma once

// The cover's elements by surface (front, back, spine), each surface's stack from the top down,
// with actions for the selected layer: move backward or forward, lock, duplicate, delete.

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace tessarine_studio {

class CoverComposerController;

class CoverLayersPanel : public QWidget {
    Q_OBJECT
public:
    CoverLayersPanel(CoverComposerController& controller, std::vector<tessarine_client::IllustrationAsset> assets,
                     QWidget* parent = nullptr);
    // Rebuilds the rows when what they show changed.
    void rebuild();

private:
    QString shownKey() const;

    CoverComposerController& controller_;
    std::vector<tessarine_client::IllustrationAsset> assets_;
    QWidget* body_ = nullptr;
    QString shownKey_;
};

}  // namespace tessarine_studio
