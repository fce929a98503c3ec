#pragma once

// The comic studio's working copy of one book and everything that changes it: selection, the
// structural and element operations, undo and redo, the autosave with its conflict pause, and
// what a close keeps. No widgets: dialogs, the server and the timer come in as services, so the
// whole of it runs in unit tests.

#include "features/comics/comic_book_provider.h"
#include "features/comics/comic_book_spreads.h"
#include "features/comics/comic_layout.h"
#include "features/comics/comic_panel_templates.h"
#include "features/fixed_layout/layout_autosave.h"
#include "features/fixed_layout/layout_editor_close.h"
#include "features/fixed_layout/layout_history.h"
#include "features/fixed_layout/layout_recovery_store.h"

#include "protocol/definitions/comic_book_records.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessarine_studio {

// What the autosave holds: the book record, the edit revision it was made at, and the spreads.
struct ComicSnapshot {
    tessarine_client::ComicBookDocument document;
    std::int64_t revision = 0;
    ComicBookSpreads spreads;
};
using ComicAutosave = LayoutAutosave<ComicSnapshot>;

enum class ComicConflictChoice { reload, overwrite };
enum class ComicPageAction { duplicate, moveEarlier, moveLater, remove };

struct ComicStudioServices {
    std::function<QCoro::Task<tessarine_client::ComicBookDocument>(
        tessarine_client::ComicBookDocument, tessarine_client::RecordList<tessarine_client::ComicBookSpread>)>
        saveLayout;
    std::function<QCoro::Task<ComicBookLatest>(tessarine_client::UuidValue)> fetchLatest;
    // A confirmation with "Cancel" and "Delete"; true for "Delete".
    std::function<QCoro::Task<bool>(QString title, QString message)> confirm;
    // "Resolve editing conflict": none for "Cancel" or a dismissed dialog. `recovered` tells that
    // the local layout is one kept on disk when the studio last closed.
    std::function<QCoro::Task<std::optional<ComicConflictChoice>>(bool recovered)> chooseConflict;
    std::function<std::unique_ptr<AutosaveTimer>()> makeTimer = makeQtAutosaveTimer;
    std::shared_ptr<const LayoutRecoveryStore> recovery;  // none: nothing kept on disk
};

// The services of the running studio: the server through ComicBookActions, the recovery store
// under the application data directory; the two dialogs are the screen's.
ComicStudioServices comicStudioServices(ProviderContainer& container);

class ComicStudioState : public QObject, public LayoutEditorClosing {
    Q_OBJECT
public:
    static constexpr const char* kRecoveryKind = "comicBook";
    static const QString kConflictMessage;  // "This comic changed elsewhere. Reload or overwrite before saving."

    ComicStudioState(tessarine_client::ComicBookDocument document,
                     tessarine_client::RecordList<tessarine_client::ComicBookSpread> spreads,
                     ComicStudioServices services, QObject* parent = nullptr);
    ~ComicStudioState() override;

    // ---- the working copy and its selection -----------------------------------------------------
    const tessarine_client::ComicBookDocument& document() const { return document_; }
    const ComicBookSpreads& spreads() const { return spreads_; }
    const std::optional<tessarine_client::UuidValue>& selectedSpreadId() const { return selectedSpreadId_; }
    const std::optional<tessarine_client::UuidValue>& selectedPageId() const { return selectedPageId_; }
    const std::optional<tessarine_client::UuidValue>& selectedPanelId() const { return selectedPanelId_; }
    const std::optional<tessarine_client::UuidValue>& selectedElementId() const { return selectedElementId_; }
    bool drawingMode() const { return drawingMode_; }
    bool showGuides() const { return showGuides_; }
    bool isDirty() const { return dirty_; }
    bool isSaving() const { return saving_; }
    const std::optional<QString>& statusMessage() const { return statusMessage_; }
    std::int64_t editRevision() const { return editRevision_; }
    const ComicAutosave& autosave() const { return *autosave_; }
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    bool isPausedByConflict() const { return autosave_->isPaused(); }
    // Whether the banner's Retry, a save, answers its message: a failed save of changes still unsaved.
    // An upload, alt text or delete that failed is not retried by saving.
    bool offersRetry() const;

    // The current spread (the selected one, else the first) and page (the selected one of it,
    // else its first), by index; none when absent.
    std::optional<std::size_t> spreadIndex() const;
    std::optional<std::size_t> pageIndex() const;
    const tessarine_client::ComicBookPage* page() const;
    // The layout view of the selected page (no fallback); none also for a page that cannot be read.
    std::optional<ComicPageData> pageData() const;
    std::optional<ComicPanelData> panelData() const;
    const tessarine_client::ComicElement* element() const;
    // The selected panel's record on the current page.
    const tessarine_client::ComicPanel* panel() const;

    void selectSpread(const tessarine_client::UuidValue& id);
    void selectPage(const tessarine_client::UuidValue& id);
    void selectPanel(const tessarine_client::UuidValue& id);
    void selectElement(const tessarine_client::UuidValue& id);
    void setDrawingMode(bool on);
    void setShowGuides(bool on);

    // ---- history and saving ---------------------------------------------------------------------
    void checkpoint();
    void changed();
    void scheduleAutosave();
    QCoro::Task<void> save();
    QCoro::Task<void> resolveConflict();
    void undo();
    void redo();
    // The conflict dialog for a layout kept on disk when the studio last closed; nothing without
    // one.
    QCoro::Task<void> offerRecovered();

    bool hasUnsavedChanges() const override { return dirty_; }
    QCoro::Task<void> flushForClose() override;
    void keepUnsaved() override;

    // ---- spreads and pages ----------------------------------------------------------------------
    void addSpread();
    void addPage();
    QCoro::Task<void> deleteSelectedSpread();
    QCoro::Task<void> handlePageAction(ComicPageAction action);
    void duplicateSelectedPage();
    void moveSelectedPage(int step);
    QCoro::Task<void> deleteSelectedPage();
    void moveSpread(std::size_t from, std::size_t to);
    void applyTemplate(ComicPanelTemplate which);
    // New spreads after the book's own, renumbered to follow them, in one undo step; the last one
    // and its first page selected. Nothing for an empty list.
    void appendSpreads(tessarine_client::RecordList<tessarine_client::ComicBookSpread> spreads);
    // The book's own fields (publication identity, print cover) replaced: unsaved, saved by the
    // autosave; the undo history holds spreads only.
    void replaceDocument(tessarine_client::ComicBookDocument document);
    // A failure of a tool run on the book, in the status banner.
    void reportFailure(const QString& message) { setStatus(message); }

    // ---- panels and elements --------------------------------------------------------------------
    // ---- illustrations ---------------------------------------------------------------------------
    // Every artwork of the illustration shows the replacement, or is removed without one; one
    // undo step. Fails with "payload must be a JSON object." before any change.
    void replaceAssetReferences(const tessarine_client::UuidValue& assetId,
                                const std::optional<tessarine_client::UuidValue>& replacement);
    // The illustration is gone for good: every undo and redo step gets the same change.
    void forgetAsset(const tessarine_client::UuidValue& assetId,
                     const std::optional<tessarine_client::UuidValue>& replacement);
    void showStatus(std::optional<QString> message) { setStatus(std::move(message)); }

    void insertElement(ComicElementType kind, const std::optional<tessarine_client::UuidValue>& assetId = std::nullopt,
                       const std::optional<QString>& scriptText = std::nullopt);
    void updateElement(const ComicElementData& data);
    void changeElementOwner(const std::optional<std::string>& panelId);
    void moveSelectedElementLayer(int step);
    QCoro::Task<void> removeElement();
    void updateReadingOrder(const ComicPageData& wanted);
    void createPanel(const tessarine_client::UuidValue& pageId, tessarine_client::ComicPanel panel);
    void updatePanel(const tessarine_client::ComicPanel& panel);
    void updatePanelData(const ComicPanelData& data);
    QCoro::Task<void> deletePanel(tessarine_client::ComicPanel panel);

Q_SIGNALS:
    // After every change of the state: the screen renders again.
    void stateChanged();

private:
    // Parameters by value: the save outlives the call that started it.
    static QCoro::Task<void> runSave(QPointer<ComicStudioState> self, ComicSnapshot snapshot);
    QCoro::Task<void> saveSnapshot(ComicSnapshot snapshot);
    ComicSnapshot snapshot() const;
    void setStatus(std::optional<QString> message);
    // Replaces the current page by what `change` makes of a copy of it.
    void changeCurrentPage(const std::function<void(tessarine_client::ComicBookPage&)>& change);
    void takeLatest(const ComicBookLatest& latest);
    std::string recoveryText() const;

    ComicStudioServices services_;
    tessarine_client::ComicBookDocument document_;
    ComicBookSpreads spreads_;
    LayoutHistory<ComicBookSpreads> history_;
    std::unique_ptr<ComicAutosave> autosave_;
    std::optional<tessarine_client::UuidValue> selectedSpreadId_;
    std::optional<tessarine_client::UuidValue> selectedPageId_;
    std::optional<tessarine_client::UuidValue> selectedPanelId_;
    std::optional<tessarine_client::UuidValue> selectedElementId_;
    bool drawingMode_ = false;
    bool showGuides_ = true;
    bool dirty_ = false;
    bool saving_ = false;
    std::optional<QString> statusMessage_;
    std::int64_t editRevision_ = 0;
};

// The spread layout for a number of pages: "facing" for two, "custom" otherwise.
std::string comicSpreadLayoutFor(std::size_t pages);

}  // namespace tessarine_studio
