#pragma once

// The offline patches of the cached plot copies: the project's list ("plots_<projectId>") and
// the one plot ("plot_<plotId>"). They work on the stored JSON itself, so fields this studio
// does not know survive. The cache store is synchronous and a patch reads, changes and writes
// its key with nothing awaited in between, so two patches can never lose each other's change.
// A copy that is absent or cannot be read stays as it is.

#include "core/local/cache_keys.h"

#include "protocol/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tessarine_studio {

class CacheStore;

namespace CK {
// One plot with its books, parts, chapters and scenes.
inline constexpr Key plot{"plot_"};
}  // namespace CK

namespace plot_cache {

using tessarine_client::Json;

// One change of a list of records: append, replace the first with the same id, or remove every
// element with the id.
struct ListChange {
    enum class Kind { add, update, removeId };
    Kind kind = Kind::add;
    Json record;     // add and update
    std::string id;  // removeId

    static ListChange add(Json record) { return {Kind::add, std::move(record), {}}; }
    static ListChange update(Json record) { return {Kind::update, std::move(record), {}}; }
    static ListChange remove(std::string id) { return {Kind::removeId, Json(), std::move(id)}; }
};

// Applies the change; an absent (null) list counts as empty. Gives whether the list held the
// id (always true for add).
bool applyListChange(Json& list, const ListChange& change);

// The plot list of a project: an absent list starts empty and is written back in every case.
void patchPlotList(CacheStore& store, const std::string& projectId, const ListChange& change);

using PlotChange = std::function<void(Json& plot)>;

// Applies the change to both cached copies of the plot, each on its own: the plot in the
// project's list when the list holds it, and the plot's own copy when there is one.
void mutatePlot(CacheStore& store, const std::string& projectId, const std::string& plotId, const PlotChange& change);

// A chapter list change. With a book id the change goes to that book's chapters; without one
// an add goes to the plot's own chapters, and an update or removal to the list that holds the
// chapter, the plot's own chapters first, then the books' in order.
PlotChange chapterChange(ListChange change, std::optional<std::string> plotBookId = std::nullopt);
// A scene list change in the chapter with this id, wherever it sits.
PlotChange sceneChange(std::string chapterId, ListChange change);
PlotChange bookListChange(ListChange change);
PlotChange partListChange(ListChange change);
// Every chapter (own or in a book) grouped under the part loses its part.
PlotChange clearPartFromChapters(std::string partId);
// The chapter's part becomes the given one; none removes it.
PlotChange setChapterPart(std::string chapterId, std::optional<std::string> partId);
// A save of the plot itself: its own fields become the record's, while its books, parts and
// chapters stay as cached. They have writes of their own, and a record built on an older copy
// (a save queued behind them) must not take back what they wrote.
PlotChange plotFieldsChange(Json record);
// A book's deletion: the book with its chapters, and the parts that belong to it.
PlotChange removeBook(std::string bookId);

// Where a chapter, scene or book sits in a plot: the chapter's or scene's title ("" when absent).
std::string chapterTitle(const Json& plot, const std::string& chapterId);
std::string sceneTitle(const Json& plot, const std::string& sceneId);
// How many chapters a book holds (none: the plot's own chapters), and how many scenes a chapter
// holds wherever it sits; 0 for what the plot does not have.
std::int64_t chapterCount(const Json& plot, const std::optional<std::string>& plotBookId);
std::int64_t sceneCount(const Json& plot, const std::string& chapterId);
// The chapter that holds the scene: own chapters first, then the books' in order.
std::optional<std::string> chapterOfScene(const Json& plot, const std::string& sceneId);

}  // namespace plot_cache
}  // namespace tessarine_studio
