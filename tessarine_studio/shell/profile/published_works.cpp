/*
 * Works out which server calls bring the stored works in line with an edited list, along with the
 * small text rules for showing and reading a work. ServerWorks starts from the ids the dialog
 * opened with; plan compares them with the edited list without changing anything, and done records
 * a call. Each step is to be reported to done only after it succeeded, so a new plan after a
 * failure covers just what is left, plus the updates.
 */
#include "shell/profile/published_works.h"

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::PublishedWork;
using tessarine_client::UuidValue;

const QStringList& publishedWorkGenres() {
    static const QStringList genres{
        QStringLiteral("Fantasy"),          QStringLiteral("Science Fiction"),      QStringLiteral("Mystery"),
        QStringLiteral("Thriller"),         QStringLiteral("Horror"),               QStringLiteral("Romance"),
        QStringLiteral("Historical Fiction"), QStringLiteral("Literary Fiction"),   QStringLiteral("Contemporary Fiction"),
        QStringLiteral("Young Adult"),      QStringLiteral("Middle Grade"),         QStringLiteral("Children's"),
        QStringLiteral("Biography / Memoir"), QStringLiteral("Non-Fiction"),        QStringLiteral("Self-Help"),
        QStringLiteral("Business"),         QStringLiteral("Science"),              QStringLiteral("History"),
        QStringLiteral("Poetry"),           QStringLiteral("Other"),
    };
    return genres;
}

std::optional<QString> shownGenre(const std::optional<QString>& genre) {
    if (genre && publishedWorkGenres().contains(*genre)) return genre;
    return std::nullopt;
}

// " 2019 " gives 2019, while "20x1" and a blank input give no year.
std::optional<std::int64_t> parseWorkYear(const QString& input) {
    bool ok = false;
    const qlonglong year = input.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return year;
}

QString workSecondLine(const PublishedWork& work) {
    QStringList parts;
    if (work.genre && !work.genre->empty()) parts << QString::fromStdString(*work.genre);
    if (work.year) parts << QString::number(*work.year);
    return parts.join(QStringLiteral(" · "));
}

ServerWorks::ServerWorks(const std::vector<PublishedWork>& opening) {
    for (const auto& w : opening) ids_.push_back(w.id);
}

bool ServerWorks::holds(const UuidValue& id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

// With ids A and B held and works B and C listed, the steps are remove A, add C, update B. C gets
// no update in the same plan, because holds looks at the ids from before any of these calls.
std::vector<WorksSaveStep> ServerWorks::plan(const std::vector<PublishedWork>& works) const {
    auto listed = [&](const UuidValue& id) {
        return std::any_of(works.begin(), works.end(), [&](const PublishedWork& w) { return w.id == id; });
    };
    std::vector<WorksSaveStep> steps;
    for (const auto& id : ids_) {
        if (listed(id)) continue;
        PublishedWork gone;
        gone.id = id;
        steps.push_back({WorksSaveStep::Kind::remove, std::move(gone)});
    }
    for (const auto& w : works)
        if (!holds(w.id)) steps.push_back({WorksSaveStep::Kind::add, w});
    for (const auto& w : works)
        if (holds(w.id)) steps.push_back({WorksSaveStep::Kind::update, w});
    return steps;
}

void ServerWorks::done(const WorksSaveStep& step) {
    switch (step.kind) {
        case WorksSaveStep::Kind::remove:
            std::erase(ids_, step.work.id);
            break;
        case WorksSaveStep::Kind::add:
            // Reporting the same addition twice must not list the id twice.
            if (!holds(step.work.id)) ids_.push_back(step.work.id);
            break;
        case WorksSaveStep::Kind::update:
            break;
    }
}

}  // namespace tessarine_studio
