#pragma once

// The editing model behind the Cover Designer: the composition being edited, the selected
// element and an undo history of whole compositions. Every view of the designer changes the
// cover only through it and redraws when it says `changed`. A continuous change (a drag, typing
// in a field) is made without a checkpoint and becomes one undo step when the gesture is
// committed, or when the next discrete change, an undo or the apply step arrives.

#include "cover/cover_composition.h"
#include "features/fixed_layout/layout_history.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_client {
struct IllustrationAsset;
}

namespace tessarine_studio {

class CoverComposerController : public QObject {
    Q_OBJECT
public:
    using Composition = tessarine_export::cover::CoverComposition;
    using Element = tessarine_export::cover::CoverElement;
    using Surface = tessarine_export::cover::CoverSurface;
    using IdGenerator = std::function<std::string()>;

    // Fails with the validation's CoverArgumentError when `initial` breaks a rule.
    CoverComposerController(const Composition& initial, bool starterTemplate, IdGenerator newElementId,
                            QObject* parent = nullptr);

    const Composition& composition() const { return composition_; }
    const std::optional<std::string>& selectedId() const { return selectedId_; }
    const Element* selectedElement() const { return element(selectedId_); }
    bool canUndo() const { return history_.canUndo() || baseline_.has_value(); }
    bool canRedo() const { return history_.canRedo(); }
    // True only while the Classic starter that the designer put on a blank cover is untouched.
    bool starterTemplate() const { return starterTemplate_; }
    bool gestureOpen() const { return baseline_.has_value(); }

    const Element* element(const std::optional<std::string>& id) const;
    // The surface's elements, bottom of the stack first.
    std::vector<Element> elementsFor(Surface surface) const;

    void selectElement(const std::optional<std::string>& id);
    // Validates first; its CoverArgumentError reaches the caller and nothing changes.
    void updateComposition(const Composition& next, bool checkpoint = true);
    void updateElement(const Element& element, bool checkpoint = true);
    void addText(Surface surface);
    // Fails with CoverArgumentError ("surface") on the spine, before anything changes.
    void addImage(Surface surface, const tessarine_client::IllustrationAsset& asset);
    void duplicateSelected();
    void removeSelected();
    void moveElement(const std::string& id, int delta);
    void toggleLock(const std::string& id);
    // One undo step, even when the template's result equals the cover.
    void applyTemplate(const Composition& composition);
    void commitGesture();
    void undo();
    void redo();

    std::size_t undoDepth() const { return history_.undoDepth(); }

Q_SIGNALS:
    void changed();

private:
    void mutate(Composition next, bool checkpoint);
    void replaceOrderedSurface(Surface surface, std::vector<Element> ordered);
    void clearSelectionIfGone();

    Composition composition_;
    LayoutHistory<Composition> history_;
    std::optional<Composition> baseline_;
    std::optional<std::string> selectedId_;
    bool starterTemplate_ = false;
    IdGenerator newElementId_;
};

// Renumbers one surface's elements 0, 1, 2 … by their stacking order; the list keeps its order.
std::vector<tessarine_export::cover::CoverElement> normalizedSurface(
    std::vector<tessarine_export::cover::CoverElement> elements, tessarine_export::cover::CoverSurface surface);

}  // namespace tessarine_studio
