#pragma once

// A project's open tabs and their arrangement, kept in the local preferences under
// "workspace_layout_<projectId>" as a JSON object: "layout" (the V1 string), then "tabs".

#include "features/workspace/workspace_tab.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

class PreferenceStore;
class Registries;

struct WorkspaceLayoutSnapshot {
    QString layout;
    std::vector<WorkspaceTab> tabs;  // in the order they were first registered
};

class WorkspaceLayoutStore {
public:
    // Null store: nothing is kept (a studio without preferences, some tests). kinds: the record
    // kinds a stored tab may name; none: no stored tab is read.
    explicit WorkspaceLayoutStore(PreferenceStore* store = nullptr, std::shared_ptr<const Registries> kinds = nullptr);

    const Registries& kinds() const { return *kinds_; }

    static QString keyFor(const QString& projectId);
    static QString damagedKeyFor(const QString& projectId);
    static QString encode(const WorkspaceLayoutSnapshot& snapshot);
    // None when the text is not the object above (one bad tab spoils the whole value).
    static std::optional<WorkspaceLayoutSnapshot> decode(const QString& text, const Registries& kinds);

    void save(const QString& projectId, const WorkspaceLayoutSnapshot& snapshot);
    void clear(const QString& projectId);
    // None when nothing is stored; an unreadable value is set aside first (markDamaged).
    std::optional<WorkspaceLayoutSnapshot> load(const QString& projectId);
    // Copies the stored value to "<key>.damaged" and says so on the console, so that the
    // next save, which replaces the value, cannot destroy what the author may still need.
    void markDamaged(const QString& projectId);

private:
    PreferenceStore* store_;
    std::shared_ptr<const Registries> kinds_;
};

}  // namespace tessarine_studio
