/*
 * Keeps one text per book kind and book id as a file in a single folder, and reads or deletes it
 * again. Keeping, loading and discarding go through the same name check, so a refused kind or id
 * touches no file. The object holds just the folder path; the folder is created when a text is
 * kept.
 */
#include "features/fixed_layout/layout_recovery_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace tessarine_studio {

namespace {

constexpr qint64 kMaxRecoveryBytes = 64LL * 1024 * 1024;

}  // namespace

LayoutRecoveryStore::LayoutRecoveryStore()
    : LayoutRecoveryStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                          QStringLiteral("/layout-recovery")) {}

LayoutRecoveryStore::LayoutRecoveryStore(QString directory) : directory_(std::move(directory)) {}

std::optional<QString> LayoutRecoveryStore::pathOf(const QString& kind, const QString& documentId) const {
    // Both parts become a file name: nothing in them may reach another folder.
    static const QRegularExpression plainKind(QStringLiteral("^[A-Za-z][A-Za-z0-9]{0,63}$"));
    // The file name is built from the parsed id, so different spellings of one UUID, with or
    // without braces, lead to the same file. Text that does not parse gives a null id and is
    // refused.
    const QUuid id = QUuid::fromString(documentId);
    if (!plainKind.match(kind).hasMatch() || id.isNull()) return std::nullopt;
    return directory_ + QLatin1Char('/') + kind + QLatin1Char('-') + id.toString(QUuid::WithoutBraces) +
           QStringLiteral(".json");
}

bool LayoutRecoveryStore::keep(const QString& kind, const QString& documentId, const std::string& text) const {
    const auto path = pathOf(kind, documentId);
    if (!path || !QDir().mkpath(directory_)) return false;
    // QSaveFile writes beside the target and replaces it only in commit, so a failure on the way
    // leaves a text kept earlier as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<std::string> LayoutRecoveryStore::load(const QString& kind, const QString& documentId) const {
    const auto path = pathOf(kind, documentId);
    if (!path) return std::nullopt;
    QFile file(*path);
    // The size is checked before reading, so an oversized file never reaches memory; exactly 64
    // MiB still loads.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecoveryBytes) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // An empty file, or a read that yields nothing, counts as nothing kept.
    if (bytes.isEmpty()) return std::nullopt;
    return bytes.toStdString();
}

void LayoutRecoveryStore::discard(const QString& kind, const QString& documentId) const {
    if (const auto path = pathOf(kind, documentId)) QFile::remove(*path);
}

}  // namespace tessarine_studio
