/*
 * Events about world nodes, node templates and generated names, each able to describe itself as
 * text. Created, updated and saved events pass their record to RecordTextEvent and read it back
 * through record(), while deleted events pass just a name to NameTextEvent. The event for
 * generated names words its own text from a count, a kind and a context.
 */
#pragma once
// What the world builder's facades announce: nodes and node templates written or deleted.

#include "core/events/app_events.h"

namespace tessarine_studio {

class WorldNodeCreatedEvent final : public RecordTextEvent {
public:
    explicit WorldNodeCreatedEvent(EventRecord node)
        : RecordTextEvent(EventComponent::worldNode, std::move(node), "Created world node ", "name") {}
    // A reference into the event itself, so copy the record if it has to outlive the event.
    const EventRecord& node() const { return record(); }
};

class WorldNodeUpdatedEvent final : public RecordTextEvent {
public:
    explicit WorldNodeUpdatedEvent(EventRecord node)
        : RecordTextEvent(EventComponent::worldNode, std::move(node), "Updated world node ", "name") {}
    const EventRecord& node() const { return record(); }
};

// Names the name generator made: titles are filed with books, every other kind of name (characters,
// places …) with world building.
class NamesGeneratedEvent final : public AppEvent {
public:
    // The kind must be exactly "Title" to be filed with books; the comparison is case-sensitive.
    NamesGeneratedEvent(QString kind, int count, QString context);
    const QString& kind() const { return kind_; }
    int count() const { return count_; }
    const QString& context() const { return context_; }
    QString toString() const override;

private:
    QString kind_;
    int count_;
    QString context_;
};

class WorldNodeDeletedEvent final : public NameTextEvent {
public:
    // Takes a name instead of a record, so listeners get no other node data from this event.
    explicit WorldNodeDeletedEvent(QString name)
        : NameTextEvent(EventComponent::worldNode, std::move(name), "Deleted world node ") {}
};

class WorldNodeTemplateSavedEvent final : public RecordTextEvent {
public:
    explicit WorldNodeTemplateSavedEvent(EventRecord nodeTemplate)
        : RecordTextEvent(EventComponent::worldNode, std::move(nodeTemplate), "Saved world node template ", "name") {}
    const EventRecord& nodeTemplate() const { return record(); }
};

class WorldNodeTemplateDeletedEvent final : public NameTextEvent {
public:
    explicit WorldNodeTemplateDeletedEvent(QString name)
        : NameTextEvent(EventComponent::worldNode, std::move(name), "Deleted world node template ") {}
};

}  // namespace tessarine_studio
