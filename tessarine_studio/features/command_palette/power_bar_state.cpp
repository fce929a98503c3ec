/*
 * Each edit of the query filters the commands at once and, after a pause, may send a server search
 * whose hits go below them. onQueryChanged rebuilds the list and arms the timer; the timeout
 * launches runSearch, which applies an answer only while the query is still the text it was sent
 * for. State and model share one immutable hit vector, so a new hits_ shows only after setResults.
 * A rebuild puts the selection back on row 0.
 */
#include "features/command_palette/power_bar_state.h"

#include "core/state/guarded.h"

#include <QPointer>

#include <algorithm>

namespace tessarine_studio::command_palette {

// ---- model ----

void PowerBarResultsModel::setResults(std::vector<PowerBarResult> commands, Hits hits) {
    beginResetModel();
    commands_ = std::move(commands);
    hits_ = std::move(hits);
    endResetModel();
}

int PowerBarResultsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(commands_.size() + (hits_ ? hits_->size() : 0));
}

const PowerBarResult& PowerBarResultsModel::at(int row) const {
    const auto i = std::size_t(row);
    // Rows past the commands index into the hits: with 3 commands, row 4 is (*hits_)[1]. Nothing
    // is checked here, so data() tests the range first.
    return i < commands_.size() ? commands_[i] : (*hits_)[i - commands_.size()];
}

QVariant PowerBarResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PowerBarResult& r = at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return r.title;
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) return r.subtitle;
    return {};
}

// ---- state ----

PowerBarState::PowerBarState(std::function<Availability()> availability, Search search, const Registries& registries,
                             QObject* parent)
    : QObject(parent),
      availability_(std::move(availability)),
      search_(std::move(search)),
      registries_(registries),
      model_(this) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(kSearchDelayMs);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        launch(QStringLiteral("PowerBarState"), runSearch(pendingText_));
    });
    model_.setResults(availableCommands(availability_()), hits_);
}

PowerBarState::~PowerBarState() { closed_ = true; }

void PowerBarState::close() {
    closed_ = true;
    debounce_.stop();
}

const PowerBarResult* PowerBarState::selectedResult() const {
    const int rows = model_.rowCount();
    if (rows == 0) return nullptr;
    // While resultsChanged is being emitted, selected_ can still hold a row of the longer,
    // previous list; the clamp keeps the lookup inside the new one.
    return &model_.at(std::clamp(selected_, 0, rows - 1));
}

void PowerBarState::select(int index) {
    selected_ = index;
    Q_EMIT selectionChanged(index);
}

bool PowerBarState::moveSelection(int delta) {
    const int rows = model_.rowCount();
    if (rows == 0) return false;
    const int next = std::clamp(selected_ + delta, 0, rows - 1);
    if (next == selected_) return false;
    select(next);
    return true;
}

void PowerBarState::rebuild(const QString& text) {
    model_.setResults(availableCommands(availability_(), text.toLower()), hits_);
    Q_EMIT resultsChanged();
    select(0);
}

void PowerBarState::onQueryChanged(const QString& text) {
    if (text == query_) return;
    // Cancels the search pending for the previous text, even when the new text is too short to
    // start another.
    debounce_.stop();
    query_ = text;
    if (text.isEmpty()) {
        hits_ = std::make_shared<const std::vector<PowerBarResult>>();
        model_.setResults(availableCommands(availability_()), hits_);
        Q_EMIT resultsChanged();
        select(0);
        return;
    }
    // The last hits stay below the commands, unfiltered, until a new search replaces them.
    rebuild(text);
    // Trimming counts only for the length: "  a " has one character left and sends nothing, while
    // "ab " is sent with its space.
    if (text.trimmed().size() >= 2) {
        pendingText_ = text;
        debounce_.start();
    }
}

QCoro::Task<void> PowerBarState::runSearch(QString text) {
    if (closed_ || !search_) co_return;
    auto call = search_(text);
    if (!call) co_return;  // nobody signed in
    // The state can be destroyed while the search is suspended; after co_await no member may be
    // touched until this pointer is checked.
    QPointer<PowerBarState> self(this);
    const int ticket = ++sent_;
    if (++inFlight_ == 1) Q_EMIT searchingChanged(true);
    std::vector<tessarine_client::SearchResult> answer;
    bool answered = false;
    try {
        answer = co_await std::move(*call);
        answered = true;
    } catch (...) {
        // Swallowed: the list keeps what it showed.
    }
    if (!self) co_return;
    // Counted down before the answer is judged, so failed and outdated searches also end the
    // searching state.
    if (--inFlight_ == 0 && !closed_) Q_EMIT searchingChanged(false);
    // If "ab" goes out as 1 and again as 3, and 3 is applied first, 1 is dropped because 1 < 3.
    if (!answered || closed_ || query_ != text || ticket < lastApplied_) co_return;
    lastApplied_ = ticket;
    auto hits = std::make_shared<std::vector<PowerBarResult>>();
    hits->reserve(answer.size());
    for (const auto& hit : answer) hits->push_back(contentResult(registries_, hit));
    hits_ = std::move(hits);
    rebuild(text);
}

}  // namespace tessarine_studio::command_palette
