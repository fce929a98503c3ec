#pragma once

// Edits one book's details and covers, and deletes the book. `show` completes with true after a
// save or a delete, none when the author left. A genre or status outside the offered lists is
// kept as an extra entry, so that saving other changes does not lose it.

#include "features/structure/dialogs/structure_form.h"
#include "features/structure/project_actions.h"

#include "protocol/definitions/books_and_book_matter.h"

#include <functional>

class QLabel;

namespace tessarine_studio {

class BookCoverImage;
class ProviderContainer;

namespace structure {

// Asks the author for one image file; none when cancelled.
using CoverPicker = std::function<std::optional<PickedFile>(QWidget* parent)>;
CoverPicker platformCoverPicker();

// One cover side: its picture, "Upload" or "Change", and a spinner text while it uploads.
class CoverTile : public QWidget {
public:
    CoverTile(const QString& label, std::optional<QString> path, QWidget* parent = nullptr);
    void setPath(std::optional<QString> path);
    const std::optional<QString>& path() const { return path_; }
    void setUploading(bool uploading);
    bool uploading() const { return uploading_; }
    std::function<void()> onClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    BookCoverImage* picture_;
    QLabel* overlay_;
    std::optional<QString> path_;
    bool uploading_ = false;
};

struct EditBookDialog {
    TessarineDialog* dialog = nullptr;
    FormField* title = nullptr;
    FormField* subtitle = nullptr;
    FormChoice* genre = nullptr;
    FormChoice* status = nullptr;
    FormField* targetWords = nullptr;
    FormField* year = nullptr;
    FormField* isbn = nullptr;
    FormField* description = nullptr;
    CoverTile* front = nullptr;  // none when the cover designer holds the covers
    CoverTile* back = nullptr;
    DialogActionButton* save = nullptr;
    DialogActionButton* cancel = nullptr;
    DialogActionButton* remove = nullptr;

    static EditBookDialog create(ProviderContainer& scope, tessarine_client::Book book, bool narrow = false,
                                 CoverPicker picker = platformCoverPicker());
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& scope,
                                                 tessarine_client::Book book);
};

// The book as the dialog would save it (title trimmed, numbers read as whole decimals or none).
std::optional<std::int64_t> wholeNumber(const QString& text);

}  // namespace structure
}  // namespace tessarine_studio
