#pragma once

// "AI platform": the author's active platforms for one tool, the chosen one selected. Shows
// nothing until the statuses and preferences have loaded, or when no platform is active. A choice
// is saved on the server as the tool's preference.

#include "features/tools/ai_platforms.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;

class ToolPlatformDropdown final : public QWidget {
    Q_OBJECT
public:
    ToolPlatformDropdown(ProviderContainer& container, QString toolKey, bool imagePlatformsOnly,
                         QWidget* parent = nullptr);
    QComboBox* comboBox() const { return combo_; }

private:
    void choose(int index);

    ProviderContainer& container_;
    QString toolKey_;
    bool imagePlatformsOnly_;
    QComboBox* combo_;
    QLabel* error_;
    std::vector<AiPlatform> shown_;
    bool rendering_ = false;
    WidgetBinding* binding_;
};

}  // namespace tessarine_studio
