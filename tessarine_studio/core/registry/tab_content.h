#pragma once

// What a tab shows, built by the feature that owns the tab's kind. The workspace looks the
// builder up by the kind's stored name (KindSpec::tab), so features fill their tabs without
// including the workspace, and the workspace without including them.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessarine_client {
class UuidValue;
}

namespace tessarine_studio {

class ProviderContainer;

// An editor inside a tab that may hold work not yet saved.
class TabEditorHandle {
public:
    virtual ~TabEditorHandle() = default;
    virtual bool hasUnsavedChanges() const = 0;
    // Saves at once what the editor holds and completes when those saves have ended (a save
    // that cannot reach the server ends in the offline queue). The workspace keeps the editor
    // and its widget alive until this completes.
    virtual QCoro::Task<void> flush() = 0;
    // An editor of several scenes (a chapter) names the scene the author works in (lower-case
    // id); none for other editors or before any scene was focused.
    virtual std::optional<QString> focusedSceneId() const { return std::nullopt; }
    // Calls onChange, within context, whenever that scene changes; an empty connection for
    // editors that have no such scene.
    virtual QMetaObject::Connection watchFocusedScene(QObject* context, std::function<void()> onChange) {
        (void)context;
        (void)onChange;
        return {};
    }
};

struct TabContentRequest {
    QString tabId;     // "scene:<id>"
    QString kind;      // "scene"
    QString targetId;  // lower case
    QString title;
};

struct TabContent {
    QWidget* widget = nullptr;                // owned by the workspace from here on
    std::shared_ptr<TabEditorHandle> editor;  // null for contents that hold nothing to save
};

using TabContentBuilder = std::function<TabContent(ProviderContainer&, const TabContentRequest&)>;

// What a builder gives for a tab that cannot show its record: the text, centred and wrapped.
TabContent tabMessage(const QString& text);

// The record a tab names; none when its target is not an id.
std::optional<tessarine_client::UuidValue> tabTargetId(const TabContentRequest& request);

}  // namespace tessarine_studio
