#pragma once

// What the project tree remembers per project in the local preferences: the expanded nodes and
// the collapsed sections ("tree_expansion_<scope>_<projectId>", JSON lists of texts) and the
// shares of the three sections ("workspace_section_sizes_<projectId>", a JSON list of numbers).
// A value that cannot be read counts as absent, so a damaged preference never blocks the tree.

#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tessarine_studio {

class PreferenceStore;

class TreeExpansionService {
public:
    static inline const QString kWorkspaceScope = QStringLiteral("workspace");
    static inline const QString kSectionsScope = QStringLiteral("workspace_sections");

    // Null: nothing is kept.
    explicit TreeExpansionService(PreferenceStore* store = nullptr) : store_(store) {}

    static QString keyFor(const QString& scope, const QString& projectId);
    // Empty when absent or unreadable (not a JSON list, or an element that is no text).
    QSet<QString> load(const QString& scope, const QString& projectId) const;
    // The keys in a stable order, so that equal sets store equal texts.
    void save(const QString& scope, const QString& projectId, const QSet<QString>& keys);

private:
    PreferenceStore* store_;
};

class WorkspaceSectionSizes {
public:
    explicit WorkspaceSectionSizes(PreferenceStore* store = nullptr) : store_(store) {}

    static QString keyFor(const QString& projectId);
    // None when absent or unreadable (not a JSON list of numbers).
    std::optional<std::vector<double>> load(const QString& projectId) const;
    void save(const QString& projectId, const std::vector<double>& shares);

    // The flex weights from stored shares: exactly three values, each times 1000, rounded and
    // clamped to 1..100000; none for any other count.
    static std::optional<std::array<int, 3>> flexFromShares(const std::vector<double>& shares);
    // True when all three shares are finite, above 0 and at most 1.
    static bool sharesSavable(const std::vector<double>& shares);

private:
    PreferenceStore* store_;
};

}  // namespace tessarine_studio
