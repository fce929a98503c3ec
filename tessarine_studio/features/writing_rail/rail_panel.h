#pragma once

// What every panel of the writing rail is given, and the base the panels share: a panel is
// designed for a width of 320 units and follows the rail's scene when its tool keeps its state
// across scenes.

#include "features/writing_rail/document_editor_ref.h"
#include "features/writing_rail/writing_tool.h"

#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessarine_studio {

class PreferenceStore;
class ProviderContainer;

// The chapter's figures the goals panel shows.
struct RailChapter {
    qint64 wordCount = 0;
    qint64 characterCount = 0;
};

// What the rail and its panels ask of the studio; tests give fakes.
struct RailServices {
    std::function<QDate()> today;                   // default: the local date
    std::function<QDateTime()> now;                 // default: the local time
    std::function<PreferenceStore*()> preferences;  // default: the studio's preferences
    // The number of tracked changes in a scene (default: what the editor lists).
    std::function<int(DocumentEditorState&, const tessarine_client::UuidValue&)> trackedChangeCount;
    // Asks for a date (initial, first, last); none when cancelled. Default: the calendar dialog.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget*, QDate, QDate, QDate)> pickDate;
    // Asks for a target word count; none when cancelled or not a whole number.
    std::function<QCoro::Task<std::optional<qint64>>(QWidget*, QString prefill)> askTarget;
    // Puts plain text on the clipboard.
    std::function<void(const QString&)> copyText;
    // Shows a short message for the given milliseconds.
    std::function<void(QWidget*, const QString&, int ms)> showMessage;

    // Every empty entry filled with the studio's own.
    RailServices withDefaults() const;
};

struct RailPanelContext {
    ProviderContainer* container = nullptr;
    DocumentEditorRef editor;
    std::optional<tessarine_client::UuidValue> sceneId;
    std::optional<RailChapter> chapter;
    std::optional<QString> worldNode;
    RailServices services;
};

class RailPanel : public QWidget {
    Q_OBJECT
public:
    explicit RailPanel(QWidget* parent = nullptr);
    // The rail moved to another scene (panels that keep their state across scenes).
    virtual void setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                          const std::optional<RailChapter>& chapter) {
        (void)sceneId;
        (void)chapter;
    }
    virtual void setWorldNode(const std::optional<QString>& worldNodeId) { (void)worldNodeId; }
};

// The panel view of a tool.
RailPanel* makeRailPanel(WritingTool tool, const RailPanelContext& context, QWidget* parent = nullptr);

}  // namespace tessarine_studio
