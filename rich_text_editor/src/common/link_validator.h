#pragma once

// Which links open as written, and the address a tapped link opens.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace rich_text_editor {

// Whether a link can be opened as written, without a scheme put in front.
struct LinkValidator {
    static const QStringList& linkPrefixes();
    // False for an empty (or blank) link; else whether it starts with a known or extra prefix
    // (case-sensitive).
    static bool validate(const QString& link, const QStringList& legacyAddationalLinkPrefixes = {});
};

struct UriExt {
    static bool isHttpBasedUrl(const QUrl& uri);
};

// The address a tapped link opens: trimmed, with "https://" in front unless it starts with a
// known prefix; so a scheme outside the list ("file:", "javascript:") is never opened as such.
// Empty for an empty link.
QUrl linkTargetToOpen(const QString& link, const QStringList& extraPrefixes = {});

}  // namespace rich_text_editor
