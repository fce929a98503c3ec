#pragma once

// The picture book studio's working copy without its widgets: the book and its spreads, the
// selection of spread, page and element, the operations that change the layout, undo and redo,
// and the save state that the title bar shows. The screen drives the timer and the server calls.

#include "features/fixed_layout/layout_history.h"
#include "features/picture_books/picture_book_layout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessarine_studio {

class PictureBookStudioModel {
public:
    using UuidValue = tessarine_client::UuidValue;
    using Document = tessarine_client::PictureBookDocument;
    using Spread = tessarine_client::PictureBookSpread;
    using Page = tessarine_client::PictureBookPage;
    using Element = tessarine_client::PictureBookPageElement;

    PictureBookStudioModel(Document document, PictureBookSpreads spreads);

    const Document& document() const { return document_; }
    const PictureBookSpreads& spreads() const { return spreads_; }

    // ---- selection ----
    const std::optional<UuidValue>& selectedSpreadId() const { return spreadId_; }
    const std::optional<UuidValue>& selectedPageId() const { return pageId_; }
    const std::optional<UuidValue>& selectedElementId() const { return elementId_; }
    // The spread with the selected id, else the first; none for a book without spreads.
    const Spread* selectedSpread() const;
    // The page with the selected id in that spread, else its first page.
    const Page* selectedPage() const;
    // The element with the selected id on that page; no fallback.
    const Element* selectedElement() const;
    // Selects the spread, its first page and no element; the page to publish to the shared
    // selection (none for a spread without pages).
    std::optional<UuidValue> selectSpread(const UuidValue& spreadId);
    // Selects the spread holding the page, the page and no element; false when none holds it.
    bool selectPageById(const UuidValue& pageId);
    void selectElement(const std::optional<UuidValue>& elementId) { elementId_ = elementId; }
    // Keeps what still exists, else the first spread and its first page; the element only when
    // the selected page still holds it.
    void repairSelection();

    // ---- layout changes (each one undo step unless inside a gesture) ----
    void addSpread(int pages, const tessarine_client::DateTime& now);
    // Spreads made elsewhere (story assist) after the book's own, in one undo step; the last one is
    // selected on its first page. Nothing happens for an empty list.
    void appendSpreads(PictureBookSpreads added);
    bool addPage(const tessarine_client::DateTime& now);
    bool deleteSelectedPage();
    bool addText(const tessarine_client::DateTime& now);
    // Replaces the element of that id on the selected page and selects it.
    bool changeElement(const Element& element);
    bool updateText(const std::string& text);
    bool moveLayer(int delta);
    bool deleteSelectedElement();
    // A pointer drag, slider gesture or typing burst: its changes are one undo step, taken
    // before the first change.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return gesture_; }

    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    bool undo();
    bool redo();
    std::size_t undoDepth() const { return history_.undoDepth(); }

    // The book settings: no undo step.
    void replaceDocument(Document document);
    // A layout kept on disk when the book last closed unsaved, taken over as one undo step.
    void restoreKept(Document document, PictureBookSpreads spreads);

    // ---- illustrations ----
    // A new whole-page image of the asset on the selected page, selected; false without a page.
    bool insertIllustration(const UuidValue& assetId, const tessarine_client::DateTime& now);
    // Every placement of the asset shows the replacement, or is removed without one; one undo step.
    void replaceAssetReferences(const UuidValue& assetId, const std::optional<UuidValue>& replacement);
    // The asset is gone for good: the undo and redo steps get the same change, so none brings back
    // a page showing it.
    void forgetAsset(const UuidValue& assetId, const std::optional<UuidValue>& replacement);
    // Places each (page id, asset id) on its page as one undo step, skipping pages that no longer
    // exist; the number placed. The selected page's last element becomes the selection.
    int placeIllustrations(const std::vector<std::pair<UuidValue, UuidValue>>& placements,
                           const tessarine_client::DateTime& now);
    const Page* findPage(const UuidValue& pageId) const;

    // ---- saving ----
    bool dirty() const { return dirty_; }
    bool saving() const { return saving_; }
    bool conflict() const { return conflict_; }
    const std::optional<std::string>& statusMessage() const { return status_; }
    std::int64_t editRevision() const { return revision_; }
    // "Saving…", "Unsaved changes", "Saved", or the status message.
    std::string statusLine() const;
    // Called after every change: whether an autosave is to be scheduled.
    bool markDirty();

    struct SaveRequest {
        Document document;
        PictureBookSpreads spreads;
        std::int64_t revision = 0;
    };
    // The copies to send, or none when nothing is to be saved or a save runs.
    std::optional<SaveRequest> beginSave();
    // Whether another save is to be scheduled (changes made meanwhile).
    bool saveSucceeded(const SaveRequest& request, const Document& saved);
    bool saveFailed(const std::string& error);
    // Conflict resolution: `saving` while the latest copy is fetched and the author chooses.
    void beginResolve() { saving_ = true; }
    void endResolve() { saving_ = false; }
    void resolveFailed(const std::string& error);
    void reloadLatest(Document document, PictureBookSpreads spreads);
    void keepMine(const Document& latest);

    // A book reloaded from the server: taken over only when nothing is unsaved and it differs
    // from the working copy (so the echo of an own save keeps the history). True when taken.
    bool adoptLoaded(const Document& document, const PictureBookSpreads& spreads);

private:
    Spread* mutableSelectedSpread();
    Page* mutablePageOf(Spread& spread);
    void checkpoint();

    Document document_;
    PictureBookSpreads spreads_;
    LayoutHistory<PictureBookSpreads> history_{copyPictureBookSpreads};
    std::optional<UuidValue> spreadId_;
    std::optional<UuidValue> pageId_;
    std::optional<UuidValue> elementId_;
    bool gesture_ = false;
    bool gestureCheckpointTaken_ = false;
    bool dirty_ = false;
    bool saving_ = false;
    bool conflict_ = false;
    std::optional<std::string> status_;
    std::int64_t revision_ = 0;
};

// Whether two layouts hold the same spreads, pages and elements (ids, orders, labels, colours,
// geometry and payload texts), whatever their list order and record times.
bool samePictureBookLayout(const PictureBookSpreads& a, const PictureBookSpreads& b);

}  // namespace tessarine_studio
