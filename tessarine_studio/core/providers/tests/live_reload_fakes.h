/*
 * Lets tests drive live updates by hand, with fakes for time, streams and open tabs, and a fixture
 * that wires them into a container. The fixture's start() installs the fakes and counting builders
 * as overrides. startNotifier() then creates the notifier and collects its events, and push()
 * sends a change through the newest stream and lets the handling run. Test and container share the
 * same fake objects, so a test can change or inspect them at any time. start() has to come before
 * startNotifier(), and push() needs a stream that has already been opened.
 */
#pragma once

// Fakes for the live-update tests: a clock whose timers fire only when the test says so, a
// stream source whose streams the test feeds and ends, and a workspace of open tabs.

#include "core/providers/live_reload_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/state/provider.h"
#include "core/state/tests/test_async.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include "protocol/json.h"
#include "protocol/stream.h"

#include <QSet>
#include <QStringList>

#include "test_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarine_studio::testing {

using namespace std::chrono_literals;

// Tests spell texts as literals: "Scene"_q.
inline QString operator""_q(const char* text, std::size_t size) {
    // The size is in bytes, not characters, which is what fromUtf8 expects for text outside ASCII.
    return QString::fromUtf8(text, static_cast<qsizetype>(size));
}

class FakeLiveClock : public LiveUpdateClock {
public:
    // Shared by the clock's list and the handle given to the caller, so a test can still inspect a
    // timer after its handle is gone.
    struct Timer {
        std::chrono::milliseconds delay;
        bool repeating = false;
        std::function<void()> onTimeout;
        bool cancelled = false;
        bool fired = false;
        // A repeating timer stays active after firing until it is cancelled. A one-shot timer ends
        // when it either fires or is cancelled.
        bool active() const { return !cancelled && (repeating || !fired); }
    };

    // Schedules nothing: the timer is recorded and waits for fire(). The caller must keep the
    // returned handle, because destroying it cancels the timer.
    std::unique_ptr<LiveTimer> start(std::chrono::milliseconds delay, bool repeating,
                                     std::function<void()> onTimeout) override {
        auto timer = std::make_shared<Timer>(Timer{delay, repeating, std::move(onTimeout)});
        timers.push_back(timer);
        struct Handle : LiveTimer {
            std::shared_ptr<Timer> timer;
            ~Handle() override { timer->cancelled = true; }
        };
        auto handle = std::make_unique<Handle>();
        handle->timer = timer;
        return handle;
    }
    // Time stands still unless a test changes the now member; firing a timer does not move it
    // forward.
    std::int64_t nowMicros() const override { return now; }

    // Returns a new list, so callbacks that start timers while a caller loops over the result do
    // not disturb the loop.
    std::vector<std::shared_ptr<Timer>> active(bool repeating) const {
        std::vector<std::shared_ptr<Timer>> out;
        for (const auto& t : timers)
            if (t->active() && t->repeating == repeating) out.push_back(t);
        return out;
    }
    // The delay of the one pending reconnection, if exactly one is pending.
    std::optional<std::chrono::milliseconds> pendingReconnect() const {
        // One-shot timers are taken to be reconnections and repeating ones to be keep-alives. Two
        // pending one-shots give an empty result, just as none does.
        const auto pending = active(false);
        if (pending.size() != 1) return std::nullopt;
        return pending.front()->delay;
    }
    static void fire(const std::shared_ptr<Timer>& timer) {
        // Marked before the callback runs. If the callback schedules the next attempt, the old
        // timer no longer counts and exactly one is pending.
        if (!timer->repeating) timer->fired = true;
        auto callback = timer->onTimeout;  // the callback may cancel its own timer
        callback();
    }
    // Fires the pending reconnection; false when there is none.
    bool fireReconnect() {
        const auto pending = active(false);
        // Also returns false, and fires nothing, when more than one reconnection is pending.
        if (pending.size() != 1) return false;
        fire(pending.front());
        return true;
    }
    void tickKeepAlive() {
        for (const auto& t : active(true)) fire(t);
    }

    // Holds the timers in the order they were started, including finished and cancelled ones,
    // since the clock never removes an entry.
    std::vector<std::shared_ptr<Timer>> timers;
    std::int64_t now = 1'800'000'000'000'000;
};

// Streams opened through the fake source: the test pushes records, errors and ends.
template <typename T>
class FakeStreams {
public:
    // One opened stream as the test sees it: the controller feeds the client side, while sent and
    // sinkClosed record what came from it.
    struct Opened {
        std::optional<tessarine_client::UuidValue> projectId;
        std::shared_ptr<tessarine_client::StreamController> controller =
            std::make_shared<tessarine_client::StreamController>();
        std::vector<std::string> sent;  // texts received on the outgoing sink
        bool sinkClosed = false;

        void push(T record) { controller->add(std::any(std::move(record))); }
        // As the client does it: the failure, then the end of the stream.
        void fail(const std::string& message) {
            controller->addError(std::make_exception_ptr(tessarine_client::MethodStreamException(message)));
            controller->close();
        }
        // Ends the stream without an error, so a test can tell a normal end from the failure
        // above.
        void end() { controller->close(); }
        bool cancelled() const { return controller->isCancelled(); }
    };

    // Stands in for the connect call. It subscribes to the outgoing channel, records the stream
    // and returns its incoming side, which the test then feeds through the controller.
    tessarine_client::MethodStream<T> open(tessarine_client::OutgoingStream<std::string> outgoing,
                                           std::optional<tessarine_client::UuidValue> projectId) {
        auto opened = std::make_shared<Opened>();
        opened->projectId = projectId;
        // The channel's callbacks hold a weak pointer, so they do not keep the record alive. They
        // do nothing once it is gone; the streams list is what owns it.
        std::weak_ptr<Opened> weak = opened;
        outgoing.channel()->subscribe(
            [weak](const tessarine_client::Json& wrapped) {
                // Keeps just the text from the wrapper object and drops its class name, since this
                // sink carries plain strings.
                if (auto o = weak.lock()) o->sent.push_back(wrapped["data"].get<std::string>());
            },
            [weak] {
                if (auto o = weak.lock()) o->sinkClosed = true;
            },
            [weak](std::exception_ptr) {
                // An error on the outgoing side is recorded as a closed sink, the same as a normal
                // end.
                if (auto o = weak.lock()) o->sinkClosed = true;
            });
        streams.push_back(opened);
        return tessarine_client::MethodStream<T>(opened->controller);
    }
    // The most recently opened stream, which after a reconnection is the new one. Null before the
    // first open.
    std::shared_ptr<Opened> last() const { return streams.empty() ? nullptr : streams.back(); }

    std::vector<std::shared_ptr<Opened>> streams;
};

// Streams whose client side sends records of any type (presence, chat): what was sent is kept
// as the wrapped JSON; the test accepts a stream (as the server's answer would), feeds and ends it.
template <typename T>
class FakeDuplexStreams {
public:
    struct Opened {
        std::shared_ptr<tessarine_client::StreamController> controller =
            std::make_shared<tessarine_client::StreamController>();
        std::vector<tessarine_client::Json> sent;  // {"className", "data"} of each message
        bool sinkClosed = false;

        // Marks the stream as opened when the test chooses, so the time between asking for a
        // stream and the server's answer can be tested.
        void accept() { controller->markOpened(); }
        void push(T record) { controller->add(std::any(std::move(record))); }
        void fail(const std::string& message) {
            controller->addError(std::make_exception_ptr(tessarine_client::MethodStreamException(message)));
            controller->close();
        }
        void end() { controller->close(); }
        bool cancelled() const { return controller->isCancelled(); }
    };

    // The outgoing type is a parameter of the method, not of the class, because messages are kept
    // as wrapped JSON and need no common type.
    template <typename Out>
    tessarine_client::MethodStream<T> open(tessarine_client::OutgoingStream<Out> outgoing) {
        auto opened = std::make_shared<Opened>();
        std::weak_ptr<Opened> weak = opened;
        outgoing.channel()->subscribe(
            [weak](const tessarine_client::Json& wrapped) {
                // The whole wrapper is kept, so a test can check the class name of a message as
                // well as its data.
                if (auto o = weak.lock()) o->sent.push_back(wrapped);
            },
            [weak] {
                if (auto o = weak.lock()) o->sinkClosed = true;
            },
            [weak](std::exception_ptr) {
                if (auto o = weak.lock()) o->sinkClosed = true;
            });
        streams.push_back(opened);
        return tessarine_client::MethodStream<T>(opened->controller);
    }
    std::shared_ptr<Opened> last() const { return streams.empty() ? nullptr : streams.back(); }

    std::vector<std::shared_ptr<Opened>> streams;
};

// The three sets are independent: putting a tab in dirty does not open it, so a test for an open
// tab with unsaved text has to fill both.
class FakeWorkspace : public LiveReloadWorkspace {
public:
    bool isTabOpen(const QString& tabId) const override { return open.contains(tabId); }
    bool hasUnsavedChanges(const QString& tabId) const override { return dirty.contains(tabId); }
    // The answer depends on the tab alone; the type and id passed along are ignored.
    bool showsFreshData(const QString& tabId, const std::string&, const tessarine_client::UuidValue&) const override {
        return current.contains(tabId);
    }
    // A list rather than a set, so the order of reloads and repeated reloads of one tab stay
    // visible.
    void bumpReload(const QString& tabId) override { bumps.push_back(tabId); }

    QSet<QString> open;
    QSet<QString> dirty;
    QSet<QString> current;  // tabs whose editor shows the fresh data already
    QStringList bumps;
};

inline const tessarine_client::UuidValue kProjectA =
    tessarine_client::UuidValue::parse("6f1c2d3e-4b5a-4c6d-8e7f-8091a2b3c4d5");
inline const tessarine_client::UuidValue kProjectB =
    tessarine_client::UuidValue::parse("9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e");
inline const tessarine_client::UuidValue kChapter =
    tessarine_client::UuidValue::parse("c4a9e2b0-1111-4c6d-8e7f-000000000001");
inline const tessarine_client::UuidValue kScene =
    tessarine_client::UuidValue::parse("5ce7e000-2222-4c6d-8e7f-000000000002");
inline const tessarine_client::UuidValue kOther =
    tessarine_client::UuidValue::parse("0e1e0e1e-3333-4c6d-8e7f-000000000003");

// A project with one book, one draft, one chapter (kChapter) holding kScene.
inline tessarine_client::Project projectWithScene(const tessarine_client::UuidValue& projectId) {
    using namespace tessarine_client;
    Scene scene;
    scene.id = kScene;
    Chapter chapter;
    chapter.id = kChapter;
    chapter.scenes = RecordList<Scene>{scene};
    Draft draft;
    // An empty chapter comes first, so code that looks for the scene must get past a chapter
    // without scenes instead of stopping at the first.
    draft.chapters = RecordList<Chapter>{Chapter{}, chapter};
    Book book;
    book.drafts = RecordList<Draft>{draft};
    Project project;
    project.id = projectId;
    project.books = RecordList<Book>{book};
    return project;
}

// The update belongs to kProjectA whatever entity it names. A test for another project has to
// change projectId on the result.
inline tessarine_client::ProjectEntityUpdate updateOf(const std::string& type, const tessarine_client::UuidValue& id) {
    tessarine_client::ProjectEntityUpdate u;
    u.entityType = type;
    u.entityId = id;
    u.projectId = kProjectA;
    return u;
}

// Joins kind and id with a colon, so a kind of "scene" gives "scene:" followed by the UUID text.
inline QString tabOf(const char* kind, const tessarine_client::UuidValue& id) {
    return QString::fromLatin1(kind) + QLatin1Char(':') + QString::fromStdString(id.toString());
}

// A container in which every project provider counts its builds and the stream source, the clock
// and the workspace are fakes. initialLoadProvider yields `current`.
class LiveReloadFixture : public ::testing::Test {
protected:
    // Held by a shared pointer that the builders copy, so they can count and read the project
    // without referring to the fixture itself.
    struct Data {
        std::optional<tessarine_client::Project> current;
        std::map<std::string, int> builds;
        std::shared_ptr<Gate> sceneGate;  // holds sceneContentProvider's builds while closed
        // The key is the name alone without an id. Otherwise it ends in ":E" for kScene, ":O" for
        // kOther, or the full id: a build of sceneContent for kScene counts under
        // "sceneContent:E". A name that was never built reads as 0.
        void count(const std::string& name, const OptionalId& arg) {
            builds[arg ? name + ":" + (*arg == kScene ? "E" : *arg == kOther ? "O" : arg->toString()) : name]++;
        }
    };

    void start(std::vector<Override> extra = {}) {
        using namespace tessarine_client;
        auto d = data;
        // Makes a builder that counts under the given name and returns an empty list. It keeps the
        // pointer and not a copy of the text, so the name has to be a literal or otherwise outlive
        // the container.
        auto list = [d](const char* name) {
            return [d, name](Ref) -> QCoro::Task<std::vector<Project>> {
                d->builds[name]++;
                co_return std::vector<Project>{};
            };
        };
        std::vector<Override> overrides{
            liveUpdateClockProvider.overrideWithValue(clock),
            projectUpdatesConnectProvider.overrideWithValue(
                [s = streams](OutgoingStream<std::string> out, UuidValue id) { return s->open(std::move(out), id); }),
            liveReloadWorkspaceProvider.overrideWithValue(workspace),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            initialLoadProvider.overrideWith([d](Ref) -> QCoro::Task<std::optional<Project>> {
                d->builds["initialLoad"]++;
                std::optional<Project> copy = d->current;  // co_return would move from the member
                co_return copy;
            }),
            projectListProvider.overrideWith(list("projectList")),
            projectFullListProvider.overrideWith(list("projectFullList")),
            projectBooksProvider.overrideWith([d](Ref, OptionalId id) -> QCoro::Task<std::vector<Book>> {
                d->count("projectBooks", id);
                co_return std::vector<Book>{};
            }),
            bookDraftsProvider.overrideWith([d](Ref, OptionalId id) -> QCoro::Task<std::vector<Draft>> {
                d->count("bookDrafts", id);
                co_return std::vector<Draft>{};
            }),
            draftChaptersAndScenesProvider.overrideWith([d](Ref, OptionalId id) -> QCoro::Task<std::vector<Chapter>> {
                d->count("draftChapters", id);
                co_return std::vector<Chapter>{};
            }),
            sceneContentProvider.overrideWith([d](Ref, OptionalId id) -> QCoro::Task<std::optional<std::string>> {
                d->count("sceneContent", id);
                // The build has been counted before it waits here, so a held build is visible in
                // builds. The local copy of the pointer keeps the gate alive during the wait even
                // if the test resets sceneGate.
                if (auto gate = d->sceneGate; gate && !gate->isOpen) co_await Gate::Awaiter{*gate};
                co_return std::optional<std::string>("[]");
            }),
            sceneLastUpdatedProvider.overrideWith([d](Ref, OptionalId id) -> QCoro::Task<std::optional<std::string>> {
                d->count("sceneLastUpdated", id);
                co_return std::nullopt;
            }),
        };
        for (auto& o : extra) overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Starts the notifier and records every event it publishes.
    LiveReloadNotifier& startNotifier() {
        // Needs the container from start(). The reference belongs to that container, so it must
        // not be used after another start() replaces it.
        auto& notifier = container->read(liveReloadProvider.notifier());
        subscription =
            container->listen(liveReloadProvider, [this](const LiveReloadState*, const LiveReloadState& next) {
                // States without an event are passed over, so changes to other parts of the state
                // add nothing to the list.
                if (next.event) events.push_back(*next.event);
            });
        return notifier;
    }
    // Lets the launched update handling and the rebuilds run.
    void settle() {
        // A flush can start work that finishes in the event loop, and that work can make further
        // providers due for a rebuild. Alternating the two for ten rounds lets such chains run
        // out.
        for (int round = 0; round < 10; ++round) {
            container->flush();
            tessarine_testing::drainEvents(1);
        }
    }
    void push(const std::string& type, const tessarine_client::UuidValue& id) {
        // A stream must have been opened by now, since last() is null before that and is
        // dereferenced here.
        streams->last()->push(updateOf(type, id));
        settle();
    }

    // The fakes exist as soon as the fixture does, so a test can set the current project or the
    // open tabs before it calls start().
    std::shared_ptr<Data> data = std::make_shared<Data>();
    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::shared_ptr<FakeStreams<tessarine_client::ProjectEntityUpdate>> streams =
        std::make_shared<FakeStreams<tessarine_client::ProjectEntityUpdate>>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    // What the features registered: none unless a test adds a kind.
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so it is destroyed first and the listener ends while the
    // container still exists.
    ProviderSubscription subscription;
    std::vector<LiveReloadEvent> events;
};

}  // namespace tessarine_studio::testing
