#pragma once

// The dialogs behind the library's tiles that both studios share: the alt text of a picture, the
// choice when a picture to delete is still placed, and the replacement to point its placements at.

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace tessarine_studio {

// A multi-line field that looks like the studio's other fields (fill, border, focus ring, text
// size): `label` as its name, `hint` shown while it is empty, `lines` to `maxLines` lines high.
void decorateMultiLineField(QPlainTextEdit* field, const QString& label, const QString& hint, int lines, int maxLines);

// The text exactly as typed (an empty text too), or none for "Cancel".
QCoro::Task<std::optional<QString>> showIllustrationAltTextDialog(QWidget* context, QString current);

enum class AssetDeleteResolution { remove, replace };

struct AssetInUseChoice {
    QString text;
    QString removeLabel;
    QString replaceLabel;
    bool replaceShown = true;
    bool replaceEnabled = true;
};
// "Illustration is in use": remove, replace, or none for "Cancel".
QCoro::Task<std::optional<AssetDeleteResolution>> showAssetInUseDialog(QWidget* context, AssetInUseChoice choice);

// "Choose replacement": one option per candidate in list order; none when dismissed.
QCoro::Task<std::optional<tessarine_client::IllustrationAsset>> showChooseReplacementDialog(
    QWidget* context, std::vector<tessarine_client::IllustrationAsset> candidates, bool withSizes);

}  // namespace tessarine_studio
