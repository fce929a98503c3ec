#pragma once

// The content of a tab that edits one record of a project's list (a mind map, a research
// board): a loading text until the list has a value, the "not found" text when the list does
// not hold the record, otherwise the editor, which is handed every reloaded copy. An editor
// with unsaved work is never dropped, not even when its record leaves the list. When the editor
// says its record was deleted, the tab closes.
//
// While the offline queue holds writes of the record, a copy read from the server predates them
// (the list is often read again before the replay, when the connection returns): the editor keeps
// what it shows. Once the replay has sent them, the list is read again.
//
// An editor that can tell its own copies of the record (the one it opened with, the ones it sent)
// keeps its tab when live reload announces one of them, however late the notice comes.

#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/registry/workspace_commands.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/provider_container.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessarine_studio {

// Editor: a QWidget with hasUnsavedChanges() and flushPendingSaves(); Record: with an id.
template <typename Record, typename Editor>
struct RecordTabEditor {
    QString notFound;  // "Mind map not found"
    // A new editor of the record; onDeleted is to be called once the record is deleted.
    std::function<Editor*(const Record&, std::function<void()> onDeleted, QWidget* parent)> make;
    // Hands a reloaded copy of the record to the editor.
    std::function<void(Editor&, const Record&)> reload;
    // The kind live reload names the record by ("mindMap") and whether a copy of the record is the
    // editor's own; without them every notice of the record rebuilds a clean tab.
    std::string entityType;
    std::function<bool(const Editor&, const Record&)> isOwnCopy;
};

// Answers whether the offline queue holds writes of one record, and runs `onSent` when the
// replay has sent the last of them.
class QueuedWritesWatch {
public:
    QueuedWritesWatch(ProviderContainer& container, tessarine_client::UuidValue recordId, std::function<void()> onSent)
        : container_(container), recordId_(std::move(recordId)), onSent_(std::move(onSent)) {
        held_ = holdsWritesOf(container_.read(writeQueueProvider), recordId_);
        subscription_ = container_.listen(writeQueueProvider, [this](const auto*, const WriteQueueState& next) {
            const bool held = holdsWritesOf(next, recordId_);
            const bool sent = held_ && !held;
            held_ = held;
            if (sent && onSent_) onSent_();
        });
    }
    bool held() const { return holdsWritesOf(container_.read(writeQueueProvider), recordId_); }

private:
    ProviderContainer& container_;
    tessarine_client::UuidValue recordId_;
    std::function<void()> onSent_;
    bool held_ = false;
    ProviderSubscription subscription_;
};

namespace record_tab_detail {

template <typename Record, typename Editor, typename ListProvider>
class Content final : public QWidget {
public:
    Content(ProviderContainer& container, ListProvider provider, decltype(std::declval<Record>().id) recordId,
            QString tabId, RecordTabEditor<Record, Editor> editorKind)
        : container_(container),
          recordId_(std::move(recordId)),
          tabId_(std::move(tabId)),
          editorKind_(std::move(editorKind)),
          column_(new QVBoxLayout(this)),
          queued_(container_, recordId_, [this, provider] { container_.invalidate(provider); }) {
        column_->setContentsMargins(0, 0, 0, 0);
        show(container_.read(provider));
        subscription_ = container_.listen(provider, [this](const auto*, const auto& v) { this->show(v); });
    }
    Editor* editor() const { return editor_; }

private:
    template <typename Value>
    void show(const Value& value) {
        const auto* list = value.valueOrNull();
        if (!list) {
            if (!editor_) setMessage(QStringLiteral("Loading\u2026"));
            return;
        }
        // A list being read again still carries its previous value, which the editor has had.
        if (editor_ && value.isLoading()) return;
        if (editor_ && queued_.held()) return;  // older than what the editor shows
        const auto it = std::find_if(list->begin(), list->end(), [&](const Record& r) { return r.id == recordId_; });
        if (it == list->end()) {
            if (editor_ && editor_->hasUnsavedChanges()) return;  // never drop unsaved work
            delete editor_;
            setMessage(editorKind_.notFound);
            return;
        }
        if (message_) message_->hide();
        if (editor_) return editorKind_.reload(*editor_, *it);
        QPointer<Content> self(this);
        editor_ = editorKind_.make(
            *it,
            [self] {
                if (self) self->closeTab();
            },
            this);
        column_->addWidget(editor_);
    }
    void closeTab() {
        if (editor_) editor_->hide();
        // Once the editor's own call has returned: closing the tab deletes the editor.
        QPointer<Content> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self) return;
                if (const auto* close = registries(self->container_).command(commands::closeWorkspaceTab))
                    (*close)(self->container_, self->tabId_);
                else if (self->editor_) self->editor_->deleteLater();
            },
            Qt::QueuedConnection);
    }
    void setMessage(const QString& text) {
        if (!message_) {
            message_ = new QLabel(this);
            message_->setAlignment(Qt::AlignCenter);
            column_->addWidget(message_);
        }
        message_->setText(text);
        message_->show();
    }

    ProviderContainer& container_;
    decltype(std::declval<Record>().id) recordId_;
    QString tabId_;
    RecordTabEditor<Record, Editor> editorKind_;
    QVBoxLayout* column_;
    QPointer<Editor> editor_;
    QLabel* message_ = nullptr;
    QueuedWritesWatch queued_;
    ProviderSubscription subscription_;
};

template <typename Editor>
class Handle final : public TabEditorHandle, public LiveReloadAware {
public:
    using ShowsFresh = std::function<bool(const std::string&, const tessarine_client::UuidValue&)>;
    Handle(std::function<Editor*()> editor, ShowsFresh showsFresh)
        : editor_(std::move(editor)), showsFresh_(std::move(showsFresh)) {}
    bool hasUnsavedChanges() const override {
        const Editor* e = editor_();
        return e && e->hasUnsavedChanges();
    }
    QCoro::Task<void> flush() override {
        if (Editor* e = editor_()) co_await e->flushPendingSaves();
    }
    bool showsFreshData(const std::string& entityType, const tessarine_client::UuidValue& entityId) const override {
        return showsFresh_ && showsFresh_(entityType, entityId);
    }

private:
    std::function<Editor*()> editor_;
    ShowsFresh showsFresh_;
};

}  // namespace record_tab_detail

// The tab's content and its handle for the workspace; `provider` is the project's list.
template <typename Record, typename Editor, typename ListProvider>
TabContent makeRecordTabContent(ProviderContainer& container, ListProvider provider,
                                decltype(std::declval<Record>().id) recordId, QString tabId,
                                RecordTabEditor<Record, Editor> editorKind) {
    using Content = record_tab_detail::Content<Record, Editor, ListProvider>;
    using Handle = record_tab_detail::Handle<Editor>;
    std::string entityType = editorKind.entityType;
    auto isOwnCopy = editorKind.isOwnCopy;
    auto* content = new Content(container, provider, recordId, std::move(tabId), std::move(editorKind));
    QPointer<Content> guard(content);
    auto editor = std::function<Editor*()>([guard]() -> Editor* { return guard ? guard->editor() : nullptr; });
    typename Handle::ShowsFresh showsFresh;
    if (isOwnCopy && !entityType.empty())
        showsFresh = [&container, provider, recordId, entityType, isOwnCopy, editor](
                         const std::string& type, const tessarine_client::UuidValue& id) {
            const Editor* e = editor();
            if (type != entityType || id != recordId || !e) return false;
            // Asked once the list read for the notice has arrived; a list being read again since
            // (after a save of this editor) still holds that copy.
            const auto fresh = container.read(provider);
            const auto* list = fresh.valueOrNull();
            if (fresh.hasError() || !list) return false;
            for (const Record& record : *list)
                if (record.id == recordId) return isOwnCopy(*e, record);
            return false;
        };
    return TabContent{content, std::make_shared<Handle>(std::move(editor), std::move(showsFresh))};
}

}  // namespace tessarine_studio
