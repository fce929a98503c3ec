#pragma once

// The palette's state without its widgets: the typed text, the list it shows (as a list model
// the view paints), the selected row and the server search that follows a pause in typing.

#include "features/command_palette/power_bar_commands.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace tessarine_studio::command_palette {

// The rows: the matching commands, then the hits of the last search applied. The hits are kept
// once and shared, so typing rebuilds only the commands' part.
class PowerBarResultsModel : public QAbstractListModel {
public:
    using Hits = std::shared_ptr<const std::vector<PowerBarResult>>;
    using QAbstractListModel::QAbstractListModel;

    void setResults(std::vector<PowerBarResult> commands, Hits hits);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row's result; the row must exist.
    const PowerBarResult& at(int row) const;
    int commandCount() const { return int(commands_.size()); }

private:
    std::vector<PowerBarResult> commands_;
    Hits hits_;
};

class PowerBarState : public QObject {
    Q_OBJECT

public:
    static constexpr int kSearchDelayMs = 300;
    // Asks the server for a text; none when nobody is signed in (no search is made).
    using Search = std::function<std::optional<QCoro::Task<std::vector<tessarine_client::SearchResult>>>(QString text)>;

    // registries: what words the server's hits; they outlive the state.
    PowerBarState(std::function<Availability()> availability, Search search, const Registries& registries,
                  QObject* parent = nullptr);
    ~PowerBarState() override;

    // The search field's change handler.
    void onQueryChanged(const QString& text);
    const QString& query() const { return query_; }
    PowerBarResultsModel* model() { return &model_; }
    const PowerBarResultsModel* model() const { return &model_; }
    int selectedIndex() const { return selected_; }
    // The selected row, clamped to the list; null for an empty list.
    const PowerBarResult* selectedResult() const;
    // Clamped, no wrap-around; true when the selection moved.
    bool moveSelection(int delta);
    bool isSearching() const { return inFlight_ > 0; }
    // Searches sent so far.
    int searchesSent() const { return sent_; }
    bool isSearchPending() const { return debounce_.isActive(); }
    // After this no answer changes anything.
    void close();

Q_SIGNALS:
    // The list or the selection changed.
    void resultsChanged();
    void selectionChanged(int index);
    void searchingChanged(bool searching);

private:
    QCoro::Task<void> runSearch(QString text);
    void rebuild(const QString& text);
    void select(int index);

    std::function<Availability()> availability_;
    Search search_;
    const Registries& registries_;
    PowerBarResultsModel model_;
    PowerBarResultsModel::Hits hits_ = std::make_shared<const std::vector<PowerBarResult>>();
    QString query_;
    QString pendingText_;
    QTimer debounce_;
    int selected_ = 0;
    int inFlight_ = 0;
    int sent_ = 0;
    // Each search is numbered; an answer older than the one last applied is dropped even when
    // it was made for the same text (it arrived late).
    int lastApplied_ = 0;
    bool closed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tessarine_studio::command_palette
