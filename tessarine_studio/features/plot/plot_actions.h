#pragma once

// The plot write facades. Online a write calls the server's plot endpoint, fires its event on
// success (plots, chapters and scenes only) and invalidates the plot providers whatever
// happened. Offline (the connectivity provider says false; no value yet counts as online) it
// patches the two cached copies of the plot and queues the write for the replay.
//
// The writes of one plot run one after the other, in the order they were asked for.

#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tessarine_studio {

class ProviderContainer;
struct OperationEntry;

class PlotActions {
public:
    // This client's writes of one plot: how many have begun and whether one runs now.
    struct OwnWrites {
        std::uint64_t begun = 0;
        bool running = false;
    };
    static OwnWrites ownWritesOf(const tessarine_client::UuidValue& plotId);

    static QCoro::Task<tessarine_client::Plot> createPlot(ProviderContainer& scope,
                                                          tessarine_client::NewPlotRequest request);
    // Saves the whole plot as given.
    static QCoro::Task<tessarine_client::Plot> updatePlot(ProviderContainer& scope,
                                                          tessarine_client::UuidValue projectId,
                                                          tessarine_client::Plot plot);
    // A save built when its turn comes, from the plot as last saved (or as the providers hold it),
    // so that a save queued behind a rename keeps the new name. Nothing happens when the plot is
    // not known at all; the answer is then none.
    static QCoro::Task<std::optional<tessarine_client::Plot>> updatePlotWith(
        ProviderContainer& scope, tessarine_client::UuidValue projectId, tessarine_client::UuidValue plotId,
        std::function<tessarine_client::Plot(tessarine_client::Plot)> change);
    static QCoro::Task<void> deletePlot(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                        tessarine_client::UuidValue plotId);

    static QCoro::Task<tessarine_client::PlotChapter> createChapter(ProviderContainer& scope,
                                                                    tessarine_client::UuidValue projectId,
                                                                    tessarine_client::NewPlotChapterRequest request);
    static QCoro::Task<tessarine_client::PlotChapter> updateChapter(ProviderContainer& scope,
                                                                    tessarine_client::UuidValue projectId,
                                                                    tessarine_client::UuidValue plotId,
                                                                    tessarine_client::PlotChapter chapter);
    static QCoro::Task<void> deleteChapter(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                           tessarine_client::UuidValue plotId, tessarine_client::UuidValue chapterId);

    static QCoro::Task<tessarine_client::PlotScene> createScene(ProviderContainer& scope,
                                                                tessarine_client::UuidValue projectId,
                                                                tessarine_client::UuidValue plotId,
                                                                tessarine_client::NewPlotSceneRequest request);
    static QCoro::Task<tessarine_client::PlotScene> updateScene(ProviderContainer& scope,
                                                                tessarine_client::UuidValue projectId,
                                                                tessarine_client::UuidValue plotId,
                                                                tessarine_client::PlotScene scene);
    static QCoro::Task<void> deleteScene(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                         tessarine_client::UuidValue plotId, tessarine_client::UuidValue sceneId);
};

class PlotBookActions {
public:
    static QCoro::Task<tessarine_client::PlotBook> createBook(ProviderContainer& scope,
                                                              tessarine_client::UuidValue projectId,
                                                              tessarine_client::NewPlotBookRequest request);
    static QCoro::Task<tessarine_client::PlotBook> updateBook(ProviderContainer& scope,
                                                              tessarine_client::UuidValue projectId,
                                                              tessarine_client::UuidValue plotId,
                                                              tessarine_client::PlotBook book);
    // Offline the book leaves the cache with its chapters and the parts that belong to it, as on
    // the server.
    static QCoro::Task<void> deleteBook(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                        tessarine_client::UuidValue plotId, tessarine_client::UuidValue bookId);
};

class PlotPartActions {
public:
    static QCoro::Task<tessarine_client::PlotPart> createPart(ProviderContainer& scope,
                                                              tessarine_client::UuidValue projectId,
                                                              tessarine_client::NewPlotPartRequest request);
    static QCoro::Task<tessarine_client::PlotPart> updatePart(ProviderContainer& scope,
                                                              tessarine_client::UuidValue projectId,
                                                              tessarine_client::UuidValue plotId,
                                                              tessarine_client::PlotPart part);
    static QCoro::Task<void> deletePart(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                        tessarine_client::UuidValue plotId, tessarine_client::UuidValue partId);
    // partId none takes the chapter out of its part.
    static QCoro::Task<void> assignChapterToPart(ProviderContainer& scope, tessarine_client::UuidValue projectId,
                                                 tessarine_client::UuidValue plotId,
                                                 tessarine_client::UuidValue chapterId,
                                                 std::optional<tessarine_client::UuidValue> partId);
};

namespace plot_queue {

// "<microseconds since the epoch>_<suffix>"; the microseconds never repeat within a run, so two
// entries made in the same microsecond keep apart (the queue removes entries by id).
std::string entryId(std::string_view suffix);
// An entry of the given type, with the payload and the current time in milliseconds.
OperationEntry entry(std::string_view type, std::string_view suffix, tessarine_client::Json payload);
// A new temporary id: a random version-4 UUID in lower case.
std::string temporaryId();

}  // namespace plot_queue

}  // namespace tessarine_studio
