#pragma once

// What other screens reach of the screenplay studio, and what it reaches of the import feature
// (which depends on it), without including either.

#include "core/registry/registries.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QWidget;

namespace tessarine_client {
struct ScreenplayDocument;
class UuidValue;
}  // namespace tessarine_client

namespace tessarine_studio::commands {

// The Final Draft review dialog over a file's text: the author settles the unknown styles, then
// the function makes the document (block id -> element type name). The document made, or none
// when cancelled. The import feature provides it.
using FdxImportFunction = std::function<QCoro::Task<tessarine_client::ScreenplayDocument>(
    QString xml, std::map<std::string, std::string> resolutions)>;
inline constexpr Command<QCoro::Task<std::optional<tessarine_client::ScreenplayDocument>>(
    QWidget* context, FdxImportFunction onImport, QString xml)>
    showFdxImportDialog{"import.showFdxImportDialog"};

// The command palette's "New Screenplay": the new screenplay dialog for the project; the palette
// does nothing with the result. The screenplay feature provides it.
inline constexpr Command<QCoro::Task<void>(QWidget* context, ProviderContainer&, tessarine_client::UuidValue projectId)>
    showNewScreenplay{"screenplay.showNewScreenplay"};

}  // namespace tessarine_studio::commands
