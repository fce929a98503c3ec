#pragma once

// The plot facades' events: a plot created, updated or deleted, and the writes of its chapters
// and scenes. A deletion carries only the name or title, looked up before the record went.

#include "core/events/app_events.h"

namespace tessarine_studio {

class PlotCreatedEvent final : public RecordTextEvent {
public:
    explicit PlotCreatedEvent(EventRecord plot)
        : RecordTextEvent(EventComponent::plot, std::move(plot), "Created plot ", "name") {}
    const EventRecord& plot() const { return record(); }
};

class PlotUpdatedEvent final : public RecordTextEvent {
public:
    explicit PlotUpdatedEvent(EventRecord plot)
        : RecordTextEvent(EventComponent::plot, std::move(plot), "Updated plot ", "name") {}
    const EventRecord& plot() const { return record(); }
};

// A chapter or scene written on the server: prefix + its quoted title.
class PlotRecordEvent : public RecordTextEvent {
protected:
    PlotRecordEvent(EventRecord record, const char* prefix)
        : RecordTextEvent(EventComponent::plot, std::move(record), prefix, "title") {}
};

// A plot, chapter or scene deleted: prefix + the quoted name.
class PlotNameEvent : public NameTextEvent {
protected:
    PlotNameEvent(QString name, const char* prefix) : NameTextEvent(EventComponent::plot, std::move(name), prefix) {}
};

class PlotDeletedEvent final : public PlotNameEvent {
public:
    explicit PlotDeletedEvent(QString name) : PlotNameEvent(std::move(name), "Deleted plot ") {}
};

class PlotChapterCreatedEvent final : public PlotRecordEvent {
public:
    explicit PlotChapterCreatedEvent(EventRecord chapter)
        : PlotRecordEvent(std::move(chapter), "Created plot chapter ") {}
    const EventRecord& chapter() const { return record(); }
};

class PlotChapterUpdatedEvent final : public PlotRecordEvent {
public:
    explicit PlotChapterUpdatedEvent(EventRecord chapter)
        : PlotRecordEvent(std::move(chapter), "Updated plot chapter ") {}
    const EventRecord& chapter() const { return record(); }
};

class PlotChapterDeletedEvent final : public PlotNameEvent {
public:
    explicit PlotChapterDeletedEvent(QString title) : PlotNameEvent(std::move(title), "Deleted plot chapter ") {}
};

class PlotSceneCreatedEvent final : public PlotRecordEvent {
public:
    explicit PlotSceneCreatedEvent(EventRecord scene) : PlotRecordEvent(std::move(scene), "Created plot scene ") {}
    const EventRecord& scene() const { return record(); }
};

class PlotSceneUpdatedEvent final : public PlotRecordEvent {
public:
    explicit PlotSceneUpdatedEvent(EventRecord scene) : PlotRecordEvent(std::move(scene), "Updated plot scene ") {}
    const EventRecord& scene() const { return record(); }
};

class PlotSceneDeletedEvent final : public PlotNameEvent {
public:
    explicit PlotSceneDeletedEvent(QString title) : PlotNameEvent(std::move(title), "Deleted plot scene ") {}
};

}  // namespace tessarine_studio
