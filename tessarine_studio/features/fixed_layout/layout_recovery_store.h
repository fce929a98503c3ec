#pragma once

// What a fixed-layout studio could not save when it closed (no server, a conflict left open),
// kept on disk until the book is opened again and the author chooses. One file per book, written
// whole and atomically; a file that cannot be read is left where it is.

#include <QString>

#include <optional>
#include <string>

namespace tessarine_studio {

class LayoutRecoveryStore {
public:
    // The studio's own: a folder under the application data directory.
    LayoutRecoveryStore();
    explicit LayoutRecoveryStore(QString directory);

    const QString& directory() const { return directory_; }

    // `kind` names the book kind ("comicBook"), `documentId` the book (a UUID). Answers whether
    // the text is on disk; a name that is not a plain kind and a UUID is refused.
    bool keep(const QString& kind, const QString& documentId, const std::string& text) const;
    std::optional<std::string> load(const QString& kind, const QString& documentId) const;
    void discard(const QString& kind, const QString& documentId) const;

private:
    std::optional<QString> pathOf(const QString& kind, const QString& documentId) const;

    QString directory_;
};

}  // namespace tessarine_studio
