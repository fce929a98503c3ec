#pragma once

// Copy a plot to a book: the plot's own chapters and scenes become empty manuscript chapters and
// scenes (titles, scene notes, order) in a draft the author picks or creates.

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

// What the copy needs of the manuscript side. The standard set creates drafts and deletes chapters
// through the manuscript's write facade (its events and cached tree follow), and lists, creates
// chapters and creates scenes with direct server calls, one after the other.
struct CopyToBookServices {
    std::function<QCoro::Task<std::vector<tessarine_client::Chapter>>(tessarine_client::UuidValue draftId)>
        listChapters;
    std::function<QCoro::Task<tessarine_client::Chapter>(tessarine_client::NewChapterRequest)> createChapter;
    std::function<QCoro::Task<void>(tessarine_client::NewSceneRequest)> createScene;
    std::function<QCoro::Task<void>(tessarine_client::UuidValue chapterId, QString title)> deleteChapter;
    std::function<QCoro::Task<tessarine_client::Draft>(tessarine_client::NewDraftRequest)> createDraft;
    std::function<void()> refreshTree;

    static CopyToBookServices standard(ProviderContainer& container);
};

// Writes the copy: every new chapter and scene first, then (replacing) the draft's old chapters,
// so a failure part-way loses nothing the draft had. A plot without own chapters writes nothing.
// Gives the number of chapters copied; a failure reaches the caller.
QCoro::Task<int> writePlotCopy(const CopyToBookServices& services, std::vector<tessarine_client::PlotChapter> chapters,
                               tessarine_client::UuidValue draftId, std::vector<tessarine_client::Chapter> replaced);

// The book and draft choice. Its state is public for tests and screenshots.
class CopyPlotToBookDialog {
public:
    static constexpr int kWidth = 480;
    // Opens the dialog; the draft chosen or created, or none when cancelled.
    static QCoro::Task<std::optional<tessarine_client::Draft>> show(
        QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
        std::function<QCoro::Task<tessarine_client::Draft>(tessarine_client::NewDraftRequest)> createDraft);
    static TessarineDialog* create(
        ProviderContainer& container, tessarine_client::UuidValue projectId,
        std::function<QCoro::Task<tessarine_client::Draft>(tessarine_client::NewDraftRequest)> createDraft,
        std::shared_ptr<std::optional<tessarine_client::Draft>> result);
};

// "Draft Has Existing Chapters": true replace, false append, none cancel.
class ExistingChaptersDialog {
public:
    static constexpr int kWidth = 480;
    static TessarineDialog* create(int count, const QString& draftName, std::shared_ptr<std::optional<bool>> result);
    static QCoro::Task<std::optional<bool>> show(QWidget* context, int count, QString draftName);
};

}  // namespace tessarine_studio
