#pragma once

// Creates or edits one front or back matter page: its type, optional title and rich text.
// `show` completes with the page the server saved, or none when the author left.

#include "features/structure/dialogs/structure_form.h"
#include "features/structure/front_matter.h"

#include <memory>

namespace rich_text_editor {
class RichController;
class RichEditor;
}  // namespace rich_text_editor

namespace tessarine_studio {

class ProviderContainer;

namespace structure {

// Reads stored page content: a Delta list, or plain text kept as a paragraph, so that nothing
// stored is shown empty and then overwritten.
std::unique_ptr<rich_text_editor::RichController> pageContentController(const std::optional<std::string>& content);

struct NewCustomPageDialog {
    TessarineDialog* dialog = nullptr;
    FormChoice* type = nullptr;
    FormField* title = nullptr;
    rich_text_editor::RichController* controller = nullptr;
    rich_text_editor::RichEditor* editor = nullptr;
    DialogActionButton* save = nullptr;
    DialogActionButton* cancel = nullptr;
    std::vector<tessarine_client::FrontMatterPageType> offered;
    // The page saved, once the save succeeded.
    std::shared_ptr<std::optional<tessarine_client::FrontMatterPage>> saved;

    static NewCustomPageDialog create(ProviderContainer& scope, tessarine_client::UuidValue bookId, QString bookTitle,
                                      std::vector<tessarine_client::FrontMatterPageType> existingTypes, bool backMatter,
                                      std::int64_t initialSortOrder = 0,
                                      std::optional<tessarine_client::FrontMatterPage> page = std::nullopt);
    static QCoro::Task<std::optional<tessarine_client::FrontMatterPage>> show(
        QWidget* context, ProviderContainer& scope, tessarine_client::UuidValue bookId, QString bookTitle,
        std::vector<tessarine_client::FrontMatterPageType> existingTypes, bool backMatter,
        std::int64_t initialSortOrder = 0, std::optional<tessarine_client::FrontMatterPage> page = std::nullopt);
};

}  // namespace structure
}  // namespace tessarine_studio
