/*
 * Supplies the texts and enum values behind the drop-downs. The three base lists are built on the
 * first call and shared by reference for the rest of the program, while the labels are derived
 * from projectTypes() on each call, which keeps both in the same order.
 */
#include "features/structure/dialogs/structure_choices.h"

namespace tessarine_studio::structure {

using tessarine_client::ProjectType;

// Genres are stored as their text, so rewording an entry leaves books saved with the old wording
// without a match in this list.
const QStringList& bookGenres() {
    static const QStringList genres{QStringLiteral("Action & Adventure"),
                                    QStringLiteral("Biography & Memoir"),
                                    QStringLiteral("Children's Fiction"),
                                    QStringLiteral("Classic Literature"),
                                    QStringLiteral("Crime & Mystery"),
                                    QStringLiteral("Dystopian"),
                                    QStringLiteral("Fantasy"),
                                    QStringLiteral("Graphic Novel"),
                                    QStringLiteral("Historical Fiction"),
                                    QStringLiteral("Horror"),
                                    QStringLiteral("Humor & Satire"),
                                    QStringLiteral("Literary Fiction"),
                                    QStringLiteral("Magical Realism"),
                                    QStringLiteral("Paranormal & Supernatural"),
                                    QStringLiteral("Romance"),
                                    QStringLiteral("Science Fiction"),
                                    QStringLiteral("Short Stories"),
                                    QStringLiteral("Suspense & Thriller"),
                                    QStringLiteral("True Crime"),
                                    QStringLiteral("Western"),
                                    QStringLiteral("Young Adult")};
    return genres;
}

const QStringList& bookStatuses() {
    static const QStringList statuses{QStringLiteral("Draft"), QStringLiteral("Editing"), QStringLiteral("Published"),
                                      QStringLiteral("Archived")};
    return statuses;
}

// The order matters beyond display: a position in projectTypeLabels() is also the position of its
// type here.
const QList<ProjectType>& projectTypes() {
    static const QList<ProjectType> types{ProjectType::fiction, ProjectType::nonFiction, ProjectType::screenplay,
                                          ProjectType::poetry, ProjectType::other};
    return types;
}

// The switch has no default, so a compiler can warn when a new enumerator lacks a label.
QString projectTypeLabel(ProjectType type) {
    switch (type) {
        case ProjectType::fiction:
            return QStringLiteral("Fiction");
        case ProjectType::nonFiction:
            return QStringLiteral("Non-Fiction");
        case ProjectType::screenplay:
            return QStringLiteral("Screenplay");
        case ProjectType::poetry:
            return QStringLiteral("Poetry");
        case ProjectType::other:
            return QStringLiteral("Other");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("Other");
}

// Index 1, for example, is "Non-Fiction" here and `ProjectType::nonFiction` in projectTypes().
QStringList projectTypeLabels() {
    QStringList labels;
    for (ProjectType type : projectTypes()) labels << projectTypeLabel(type);
    return labels;
}

}  // namespace tessarine_studio::structure
