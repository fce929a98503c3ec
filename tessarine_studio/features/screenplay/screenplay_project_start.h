#pragma once

// The first tab of a screenplay project: start a stand-alone script or a season, or import a
// script; every way that makes a screenplay ends in that screenplay's own tab.

#include "features/screenplay/screenplay_imports.h"

#include "protocol/uuid_value.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tessarine_studio {

class ProviderContainer;

class ScreenplayProjectStart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 520;

    ScreenplayProjectStart(ProviderContainer& container, tessarine_client::UuidValue projectId,
                           QWidget* parent = nullptr);

    QPushButton* button(const QString& key) const;
    QString messageText() const;

    void newScreenplay();
    void newSeason();
    void import(ScreenplayImportKind kind);

private:
    void showMessage(const QString& text);

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    QLabel* message_ = nullptr;
};

}  // namespace tessarine_studio
