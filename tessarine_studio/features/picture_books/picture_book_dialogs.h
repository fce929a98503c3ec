#pragma once

// The picture book's own dialogs: "New Picture Book" (creates the book on the server at once)
// and "Picture book settings" (title, trim, bleed, safe margin and default background).

#include "protocol/definitions/picture_book_records.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;

// The created book, or none when the dialog was cancelled.
QCoro::Task<std::optional<tessarine_client::PictureBookDocument>> showNewPictureBookDialog(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId);

// The document with the settings applied, or none when cancelled.
QCoro::Task<std::optional<tessarine_client::PictureBookDocument>> showPictureBookSettingsDialog(
    QWidget* context, tessarine_client::PictureBookDocument document);

}  // namespace tessarine_studio
