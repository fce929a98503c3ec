#pragma once

// The published works of the edit-profile dialog without its widgets: the genres offered, how a
// year is read and a work's second line shown, and which server calls a save makes.

#include "protocol/definitions/books_and_book_matter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tessarine_studio {

// The 20 genres of the drop-down, in order.
const QStringList& publishedWorkGenres();
// The genre the drop-down shows: the work's own when it is one of the 20, else none (the stored
// genre stays unless another is chosen).
std::optional<QString> shownGenre(const std::optional<QString>& genre);

// The year input trimmed and read as a whole number; anything else gives no year.
std::optional<std::int64_t> parseWorkYear(const QString& input);
// The genre and the year, those present, joined by " · "; empty with neither.
QString workSecondLine(const tessarine_client::PublishedWork& work);

// One call of a save, in the order they are made: deletions, additions, then an update of every
// work the server holds.
struct WorksSaveStep {
    enum class Kind { remove, add, update };
    Kind kind;
    tessarine_client::PublishedWork work;  // for a removal only its id counts
};

// The ids the server holds, in the order it gave them, kept up to date after each call that
// succeeds: a save that failed part-way and is made again adds and deletes each work once.
class ServerWorks {
public:
    explicit ServerWorks(const std::vector<tessarine_client::PublishedWork>& opening);
    std::vector<WorksSaveStep> plan(const std::vector<tessarine_client::PublishedWork>& works) const;
    void done(const WorksSaveStep& step);
    bool holds(const tessarine_client::UuidValue& id) const;

private:
    std::vector<tessarine_client::UuidValue> ids_;
};

}  // namespace tessarine_studio
