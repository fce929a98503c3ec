#pragma once

// The administrator's search for an author to view the studio as, and the dialog around it.

#include "protocol/definitions/author_profile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QWidget;

namespace tessarine_studio {

class ProviderContainer;

// The search behind the dialog: 300 ms after the last change of the text, the trimmed text is
// asked for (nothing for blanks); only the latest search started is applied.
class AuthorSearch : public QObject {
    Q_OBJECT
public:
    using Profiles = std::vector<tessarine_client::AuthorProfile>;
    using SearchFn = std::function<QCoro::Task<Profiles>(QString query)>;
    static constexpr std::chrono::milliseconds kDebounce{300};

    explicit AuthorSearch(SearchFn search, QObject* parent = nullptr);
    ~AuthorSearch() override;

    // Every change of the field's text.
    void queryChanged(const QString& text);
    // The search of `text` now (what the timer runs).
    void search(const QString& text);

    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const Profiles& results() const { return results_; }
    // The trimmed text of the latest search, empty before the first one.
    const QString& searched() const { return searched_; }
    int generation() const { return generation_; }
    int searchesSent() const { return sent_; }
    QTimer* debounceTimer() const { return debounce_; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> run(QString query, int generation);

    SearchFn search_;
    QTimer* debounce_;
    QString pending_;
    QString searched_;
    bool loading_ = false;
    std::optional<QString> error_;
    Profiles results_;
    int generation_ = 0;
    int sent_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "(no pen name)" for an author without one.
QString penNameOrPlaceholder(const tessarine_client::AuthorProfile& profile);

// Shows the dialog over the context's window; picking an author starts the impersonation and
// closes it. Completes when it closes.
QCoro::Task<void> showImpersonateAuthorDialog(QWidget* context, ProviderContainer& container);

}  // namespace tessarine_studio
