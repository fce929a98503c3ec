#pragma once

// Small shared state through which distant parts of the interface ask each other for something
// (open a record, show a social sub-section, show a shared book) or agree on a view mode.
// None of it talks to the server; the two view flags survive a restart in the preference store.

#include "core/state/provider.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/uuid_value.h"

#include <functional>
#include <optional>

namespace tessarine_studio {

namespace preference_keys {
inline constexpr const char* kTreeCollapsed = "tree_collapsed";
inline constexpr const char* kShowSceneNames = "show_scene_names";
}  // namespace preference_keys

class DistractionFreeModeNotifier : public Notifier<bool> {
public:
    bool build() override { return false; }
    bool toggle();
    bool disable();
};
extern const NotifierProvider<DistractionFreeModeNotifier> distractionFreeModeProvider;

// A bool kept in the preference store under one key. The stored value is read when the
// provider is built (the default when nothing is stored); a toggle flips it at once and then
// stores it. Store failures leave the value as it is.
class StoredFlagNotifier : public Notifier<bool> {
public:
    bool build() override;
    bool toggle();
    void set(bool value);

protected:
    StoredFlagNotifier(const char* key, bool fallback) : key_(key), fallback_(fallback) {}

private:
    const char* key_;
    bool fallback_;
};

// Whether the workspace project tree is collapsed; false until set.
class TreeCollapsedNotifier : public StoredFlagNotifier {
public:
    TreeCollapsedNotifier() : StoredFlagNotifier(preference_keys::kTreeCollapsed, false) {}
};
extern const NotifierProvider<TreeCollapsedNotifier> treeCollapsedProvider;

// Whether the manuscript editor shows scene names; true until set.
class ShowSceneNamesNotifier : public StoredFlagNotifier {
public:
    ShowSceneNamesNotifier() : StoredFlagNotifier(preference_keys::kShowSceneNames, true) {}
};
extern const NotifierProvider<ShowSceneNamesNotifier> showSceneNamesProvider;

// A record the workspace is asked to open: its kind's stored name and its id.
struct RequestedRecord {
    QString kind;
    tessarine_client::UuidValue id;
    bool operator==(const RequestedRecord&) const = default;
};

// The record the workspace is asked to open; its kind opens it. The workspace clears the request
// before it opens the record, so asking for the same record twice opens it twice.
class RequestedRecordNotifier : public Notifier<std::optional<RequestedRecord>> {
public:
    std::optional<RequestedRecord> build() override { return std::nullopt; }
    void request(QString kind, const tessarine_client::UuidValue& id) { setState(RequestedRecord{std::move(kind), id}); }
    void clear() { setState(std::nullopt); }
};
extern const NotifierProvider<RequestedRecordNotifier> requestedRecordProvider;

enum class SocialSubSection { authors, discussions, myBlog, moderation };

class SocialSubSectionNotifier : public Notifier<SocialSubSection> {
public:
    SocialSubSection build() override { return SocialSubSection::authors; }
    void set(SocialSubSection subSection) { setState(subSection); }
};
extern const NotifierProvider<SocialSubSectionNotifier> socialSubSectionProvider;

// The shared book the workspace shows instead of the author's own workspace. Invalidating the
// provider returns the workspace to the author's own.
class ActiveSharedCollaborationNotifier : public Notifier<std::optional<tessarine_client::BookCollaborator>> {
public:
    std::optional<tessarine_client::BookCollaborator> build() override { return std::nullopt; }
    void set(tessarine_client::BookCollaborator collaborator) { setState(std::move(collaborator)); }
};
extern const NotifierProvider<ActiveSharedCollaborationNotifier> activeSharedCollaborationProvider;

// Whether the open world-node editor has unsaved changes, with that editor's save.
class WorldBuildingGuardNotifier : public Notifier<bool> {
public:
    using SaveHook = std::function<QCoro::Task<void>()>;
    bool build() override;
    void markDirty(SaveHook save);
    void markClean();
    // Saves through the stored hook, waits for it and marks clean. A failed save keeps the
    // editor dirty and reaches the caller, so its changes are not given up.
    QCoro::Task<void> saveAndClear();

private:
    SaveHook save_;
};
extern const NotifierProvider<WorldBuildingGuardNotifier> worldBuildingGuardProvider;

}  // namespace tessarine_studio
