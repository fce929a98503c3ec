#pragma once

// The whole-project dialogs: Edit Project (name and type) and Project Details (books, progress,
// counts; it adds a book, edits a book or goes on to edit the project).

#include "features/structure/dialogs/structure_form.h"

#include "protocol/definitions/project_record.h"

#include <cstdint>

class QLabel;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
struct ProjectDetailsArgs;

namespace structure {

struct EditProjectDialog {
    static NameDialog create(ProviderContainer& scope, tessarine_client::Project project);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::Project project);
};

// "42.5% complete": the progress as a percentage clamped to 0..100, one decimal.
QString progressText(double progress);
// "80k words target": the target in thousands, halves rounded up.
QString wordsTargetText(std::int64_t target);
// "Book" for exactly one, else "Books" (and so on).
QString countLabel(std::int64_t count, const QString& singular, const QString& plural);
// "May 20, 2025".
QString lastEditedText(const tessarine_client::Project& project);

struct ProjectDetailsDialog {
    TessarineDialog* dialog = nullptr;
    QWidget* booksColumn = nullptr;
    QLabel* progressLabel = nullptr;
    QLabel* booksCount = nullptr;
    QLabel* chaptersCount = nullptr;
    QLabel* scenesCount = nullptr;
    DialogActionButton* editProject = nullptr;

    static ProjectDetailsDialog create(ProviderContainer& scope, tessarine_client::Project project,
                                       const ProjectDetailsArgs& args, int windowWidth = 1200);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& scope, tessarine_client::Project project,
                                  ProjectDetailsArgs args);
};

}  // namespace structure
}  // namespace tessarine_studio
