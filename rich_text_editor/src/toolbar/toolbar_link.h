#pragma once

#include "controller/rich_controller.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace rich_text_editor::toolbar_link {

// Whether the editor can open the link as it stands, without adding a scheme: the link, not
// empty once trimmed, begins with a known prefix ("https://", "mailto:" …) or an extra one.
bool validate(const QString& link, const QStringList& extraPrefixes = {});
// The address a link opens: trimmed, with "https://" in front unless it has a known prefix. So a
// "file:" or custom scheme never reaches the system's handlers as itself.
QUrl addressToOpen(const QString& link, const QStringList& extraPrefixes = {});
// Opens the link through the rule above; false when it cannot be opened.
bool openLink(const QString& link);

// The link under the selection: the text to carry it and its target (none: no link).
struct LinkText {
    QString text;
    std::optional<QString> link;

    static LinkText prepare(const RichController& controller);
    static bool isSelected(const Style& selectionStyle);
    // Replaces the selection (or the whole link under it) with `text` carrying `link`; the
    // selection keeps its offsets.
    void submit(RichController& controller) const;
    bool operator==(const LinkText&) const = default;
};

}  // namespace rich_text_editor::toolbar_link
