#pragma once

// What the screenplay import reaches of the import feature, which depends on the screenplay
// feature and so cannot be included by it.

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

}  // namespace tessarine_studio::commands
