/*
 * Searches for authors as the user types and starts an impersonation of the one that is clicked.
 * Text from the field goes through a debounce timer into a numbered request, and the outcome is
 * stored in the search object before `changed` is emitted. The content widget answers that signal
 * by choosing one page: spinner, message or list. A click on a row starts the impersonation in a
 * coroutine, which either puts its error on the message page or calls `onStarted`, and that closes
 * the dialog. Both kinds of request can outlast the widgets, so each checks a liveness guard after
 * its await.
 */
#include "shell/profile/impersonate_author_dialog.h"

#include "core/providers/client_provider.h"
#include "core/providers/impersonation_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/client.h"
#include "protocol/endpoints/endpoint_admin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::AuthorProfile;

AuthorSearch::AuthorSearch(SearchFn searchFn, QObject* parent)
    : QObject(parent), search_(std::move(searchFn)), debounce_(new QTimer(this)) {
    debounce_->setSingleShot(true);
    debounce_->setInterval(kDebounce);
    // Reads `pending_` when the timer fires, not when it was started, so the search uses the
    // latest text.
    connect(debounce_, &QTimer::timeout, this, [this] { search(pending_); });
}

// A request in flight holds its own reference to this flag, so it can still read it after the
// object is gone.
AuthorSearch::~AuthorSearch() { *alive_ = false; }

void AuthorSearch::queryChanged(const QString& text) {
    pending_ = text;
    // Starting a running timer restarts it, so a burst such as "a", "an", "ann" leads to one
    // search, for "ann", once typing pauses.
    debounce_->start();
}

// Supersedes whatever search came before. The old results stay stored while the new request runs,
// but the spinner covers them because `loading_` is tested before the results.
void AuthorSearch::search(const QString& text) {
    const QString query = text.trimmed();
    // Raised even for an empty query: if "ann" went out as generation 1 and the field is then
    // cleared, the counter becomes 2 and the late answer for "ann" can't refill the list.
    const int generation = ++generation_;
    searched_ = query;
    error_.reset();
    if (query.isEmpty()) {
        results_.clear();
        loading_ = false;
        Q_EMIT changed();
        return;
    }
    loading_ = true;
    Q_EMIT changed();
    launch(QStringLiteral("ImpersonateAuthorDialog"), run(query, generation));
}

// Takes the query by value because the coroutine outlives the caller's local string. Failures
// become text for the message page instead of leaving the coroutine.
QCoro::Task<void> AuthorSearch::run(QString query, int generation) {
    // Must be copied before the first suspension; afterwards `this` may already be destroyed, and
    // only the local copy can be read.
    const auto alive = alive_;
    ++sent_;
    Profiles found;
    std::optional<QString> failure;
    try {
        found = co_await search_(query);
    } catch (...) {
        failure = QStringLiteral("Search failed: ") + errorText(std::current_exception());
    }
    // A closed dialog, or a newer search, drops the answer.
    if (!*alive || generation != generation_) co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;
    } else {
        results_ = std::move(found);
    }
    Q_EMIT changed();
}

// A missing and an empty pen name both give the placeholder, so a row always has some text to
// show.
QString penNameOrPlaceholder(const AuthorProfile& profile) {
    if (!profile.penName || profile.penName->empty()) return QStringLiteral("(no pen name)");
    return QString::fromStdString(*profile.penName);
}

namespace {

constexpr int kImpersonateWidth = 500;
constexpr int kImpersonateResultsHeight = 320;

// One author found: the whole row is the button.
class AuthorRow : public QFrame {
public:
    AuthorRow(const AuthorProfile& profile, std::function<void()> onClick, QWidget* parent)
        : QFrame(parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("impersonateAuthorRow"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        if (profile.avatarUrl) {
            row->addWidget(new AvatarCircle(std::nullopt, QString::fromStdString(*profile.avatarUrl), 32, this));
        } else {
            auto* glyph = new QLabel(this);
            glyph->setPixmap(materialIcon(QStringLiteral("person"), 24, TessarineColors::softInk).pixmap(24, 24));
            glyph->setFixedSize(32, 32);
            glyph->setAlignment(Qt::AlignCenter);
            row->addWidget(glyph);
        }
        auto* name = new QLabel(penNameOrPlaceholder(profile), this);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        row->addWidget(name, 1);
        auto* enter = new QLabel(this);
        enter->setPixmap(materialIcon(QStringLiteral("login"), 20, TessarineColors::softInk).pixmap(20, 20));
        row->addWidget(enter);
    }

protected:
    // Acts on release, and only inside the row, so pressing and then dragging off the row cancels
    // the click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
};

class ImpersonateContent : public QWidget {
public:
    ImpersonateContent(ProviderContainer& container, QWidget* parent = nullptr) : QWidget(parent), container_(container) {
        const auto client = container.read(clientProvider);
        search_ = new AuthorSearch(
            [client](QString query) -> QCoro::Task<AuthorSearch::Profiles> {
                auto found = co_await client->admin.searchAuthors(query.toStdString(), 25);
                co_return AuthorSearch::Profiles(found.begin(), found.end());
            },
            this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* intro = new QLabel(QStringLiteral("View the app as another author to diagnose issues. Any changes you "
                                                "make are saved to their account."),
                                 this);
        intro->setWordWrap(true);
        column->addWidget(intro);
        field_ = new QLineEdit(this);
        field_->setObjectName(QStringLiteral("impersonateSearchField"));
        TessarineDialog::inputDecoration(QStringLiteral("Search by pen name or email"), {},
                                         materialIcon(QStringLiteral("search"), 18, TessarineColors::softInk))
            .applyTo(field_);
        column->addWidget(field_);
        QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
            // Typing dismisses a failed start. Without this the old error would keep hiding the
            // results, as it takes precedence over the search state.
            startError_.reset();
            search_->queryChanged(text);
        });

        auto* area = new QWidget(this);
        // The fixed height keeps the dialog from changing size as the pages are swapped.
        area->setFixedHeight(kImpersonateResultsHeight);
        pages_ = new QStackedLayout(area);
        spinnerPage_ = new QWidget(area);
        auto* spinnerBox = new QVBoxLayout(spinnerPage_);
        spinnerBox->addWidget(new ProgressCircle(28, spinnerPage_), 0, Qt::AlignCenter);
        pages_->addWidget(spinnerPage_);
        message_ = new QLabel(area);
        message_->setObjectName(QStringLiteral("impersonateMessage"));
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        pages_->addWidget(message_);
        auto* scroll = new QScrollArea(area);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        list_ = new QWidget(scroll);
        listLayout_ = new QVBoxLayout(list_);
        listLayout_->setContentsMargins(0, 0, 0, 0);
        listLayout_->setSpacing(0);
        scroll->setWidget(list_);
        listPage_ = scroll;
        pages_->addWidget(scroll);
        column->addWidget(area);
        QObject::connect(search_, &AuthorSearch::changed, this, [this] { showResults(); });
        // Nothing has been searched yet, so this first call selects the "Start typing" hint.
        showResults();
        // Focus is requested from the event loop, after the constructor has returned and the
        // widget can be placed in its dialog.
        QTimer::singleShot(0, field_, [f = QPointer<QLineEdit>(field_)] {
            if (f) f->setFocus();
        });
    }

    std::function<void()> onStarted;

    void showFailure(const QString& text) {
        startError_ = text;
        showResults();
    }

private:
    void showMessage(const QString& text, bool error) {
        message_->setText(text);
        message_->setStyleSheet(error ? QStringLiteral("color: #E5484D;") : QString());
        pages_->setCurrentWidget(message_);
    }

    // Picks the page from the current state; the order of the tests is the rule. A start error
    // wins over everything, then loading, then a search error. The blank query is tested before
    // the empty results, so "No authors found." appears only after a real search.
    void showResults() {
        if (startError_) return showMessage(*startError_, true);
        if (search_->loading()) return pages_->setCurrentWidget(spinnerPage_);
        if (search_->error()) return showMessage(*search_->error(), true);
        if (search_->searched().isEmpty()) return showMessage(QStringLiteral("Start typing to find an author."), false);
        if (search_->results().empty()) return showMessage(QStringLiteral("No authors found."), false);
        // `takeAt` hands over the layout item but not its widget, so both are deleted. The
        // trailing stretch has no widget, and deleting null does nothing. Three authors leave six
        // items to clear: three rows, two lines and the stretch.
        while (QLayoutItem* item = listLayout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        bool first = true;
        for (const auto& profile : search_->results()) {
            if (!first) {
                auto* line = new QFrame(list_);
                line->setFrameShape(QFrame::HLine);
                line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
                listLayout_->addWidget(line);
            }
            first = false;
            // The profile is captured by copy, so the row doesn't depend on `results_`, which the
            // next search replaces.
            listLayout_->addWidget(new AuthorRow(profile, [this, profile] { impersonate(profile); }, list_));
        }
        listLayout_->addStretch(1);
        pages_->setCurrentWidget(listPage_);
    }

    void impersonate(const AuthorProfile& profile) {
        // One start at a time: further clicks are ignored until the running one has succeeded or
        // failed.
        if (starting_) return;
        starting_ = true;
        startError_.reset();
        QPointer<ImpersonateContent> self(this);
        ProviderContainer& container = container_;
        // The lambda captures nothing and gets its state as parameters, which are copied into the
        // coroutine frame; captures would die with the temporary lambda. The profile is copied
        // too, as its row may be deleted meanwhile. `container` stays a reference and must outlive
        // the start.
        launch(QStringLiteral("ImpersonateAuthorDialog"), [](QPointer<ImpersonateContent> self, ProviderContainer& container,
                                                              AuthorProfile profile) -> QCoro::Task<void> {
            std::optional<QString> failure;
            try {
                co_await container.read(impersonatedProfileProvider.notifier()).start(std::move(profile));
            } catch (...) {
                failure = QStringLiteral("Could not start: ") + errorText(std::current_exception());
            }
            // The dialog may have been closed during the await; the start itself has still run,
            // but there is no widget left to update.
            if (!self) co_return;
            self->starting_ = false;
            if (failure) co_return self->showFailure(*failure);
            if (self->onStarted) self->onStarted();
        }(self, container, profile));
    }

    ProviderContainer& container_;
    AuthorSearch* search_ = nullptr;
    QLineEdit* field_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* listPage_ = nullptr;
    // Kept apart from the search's own error, so that a finished search doesn't erase it; only
    // typing or a new start does.
    std::optional<QString> startError_;
    bool starting_ = false;
};

}  // namespace

QCoro::Task<void> showImpersonateAuthorDialog(QWidget* context, ProviderContainer& container) {
    auto* content = new ImpersonateContent(container);
    auto* dialog = new TessarineDialog(QStringLiteral("Impersonate Author"), content, std::nullopt, kImpersonateWidth);
    dialog->setObjectName(QStringLiteral("impersonateAuthorDialog"));
    QPointer<TessarineDialog> guard(dialog);
    // The content knows nothing of the dialog around it and reports success through this callback.
    // The guard covers a dialog already destroyed, and `isClosed` one that is closed but still
    // exists.
    content->onStarted = [guard] {
        if (guard && !guard->isClosed()) guard->closeWith(1);
    };
    co_await showTessarineDialog(context, dialog);
}

}  // namespace tessarine_studio
