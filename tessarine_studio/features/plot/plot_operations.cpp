/*
 * Builds the table that turns a queued plot write back into a call on the client. Each entry joins
 * a stored name from PlotOp with a coroutine that unpacks the JSON payload and awaits one method
 * of the plot endpoint. Creates hand back the id of the record they made, while the other writes
 * return no value.
 */
#include "features/plot/plot_operations.h"

#include "core/local/operation_payload.h"

#include "protocol/client.h"
#include "protocol/definitions/plot_records.h"

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

// A new kind of write needs both a name in PlotOp and an entry here. The payload keys used below
// must match those the queueing code writes, and changing one would leave entries already queued
// on disk unreadable.
std::vector<OperationType> plotOperationTypes() {
    using namespace PlotOp;
    std::vector<OperationType> types;
    // The coroutines take the client and the payload by reference, so whoever runs one must keep
    // both alive until it has finished. They capture nothing, so the lambda object itself does not
    // have to outlive the call.
    types.push_back(createType(createPlot, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.plot.createPlotFromRequest(record<NewPlotRequest>(p, "requestJson")));
    }));
    // Updates carry the whole record under a key of its own, here plotJson, and not just the
    // changed fields.
    types.push_back(writeType(updatePlot, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.updatePlot(record<Plot>(p, "plotJson"));
    }));
    // Archiving and deleting need no more than the id, so their payload holds no record.
    types.push_back(
        writeType(archivePlot, {}, [](Client& c, const Json& p) -> Write { co_await c.plot.archivePlot(id(p, "id")); }));
    types.push_back(
        writeType(deletePlot, {}, [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlot(id(p, "id")); }));
    types.push_back(createType(createPlotBook, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.plot.createPlotBookFromRequest(record<NewPlotBookRequest>(p, "requestJson")));
    }));
    types.push_back(writeType(updatePlotBook, {}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.updatePlotBook(record<PlotBook>(p, "bookJson"));
    }));
    types.push_back(writeType(deletePlotBook, {},
                              [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlotBook(id(p, "id")); }));
    types.push_back(createType(createPlotChapter, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.plot.createPlotChapterFromRequest(record<NewPlotChapterRequest>(p, "requestJson")));
    }));
    // The key differs from type to type: bookJson, chapterJson, sceneJson and partJson, while all
    // the creates share requestJson.
    types.push_back(writeType(updatePlotChapter, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.updatePlotChapter(record<PlotChapter>(p, "chapterJson"));
    }));
    types.push_back(writeType(deletePlotChapter, {}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.deletePlotChapter(id(p, "id"));
    }));
    types.push_back(createType(createPlotScene, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.plot.createPlotSceneFromRequest(record<NewPlotSceneRequest>(p, "requestJson")));
    }));
    types.push_back(writeType(updatePlotScene, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.updatePlotScene(record<PlotScene>(p, "sceneJson"));
    }));
    types.push_back(writeType(deletePlotScene, {}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.deletePlotScene(id(p, "id"));
    }));
    types.push_back(createType(createPlotPart, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.plot.createPlotPartFromRequest(record<NewPlotPartRequest>(p, "requestJson")));
    }));
    types.push_back(writeType(updatePlotPart, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.updatePlotPart(record<PlotPart>(p, "partJson"));
    }));
    types.push_back(writeType(deletePlotPart, {},
                              [](Client& c, const Json& p) -> Write { co_await c.plot.deletePlotPart(id(p, "id")); }));
    // The one write that names two records. The chapter is read as a plain id, but the part goes
    // through optionalId, so a payload may name no part.
    types.push_back(writeType(assignPlotChapterToPart, {}, [](Client& c, const Json& p) -> Write {
        co_await c.plot.assignChapterToPart(id(p, "chapterId"), optionalId(p, "partId"));
    }));
    return types;
}

}  // namespace tessarine_studio
