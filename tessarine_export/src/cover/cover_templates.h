#pragma once

// The five starter covers. Each turns a book's title and creator into a whole composition (three
// surfaces and four texts, or none for Blank) while keeping the print settings of the cover it
// replaces.

#include "cover/cover_composition.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace tessarine_export::cover {

enum class CoverTemplateKey { classic, modern, boldColor, fullBleedArtwork, blank };

// "CoverTemplateKey." and the value's name.
std::string templateKeyText(CoverTemplateKey key);

// A new lower-case version-4 UUID, the ids the designer gives new elements.
std::string randomCoverElementId();

struct CoverTemplateInput {
    std::string title;
    std::optional<std::string> creator;
    // Read by Full-Bleed Artwork only.
    std::optional<std::string> artworkAssetId;
    // Called once per element made, in the order the elements are made; must return UUID texts.
    std::function<std::string()> newElementId = randomCoverElementId;
    // The cover being replaced: its paper, bleed, safe margin, barcode guide and pagination stay.
    CoverComposition base;

    // The trimmed title, or "BOOK TITLE" when nothing is left.
    std::string resolvedTitle() const;
    // The trimmed creator, or "AUTHOR NAME" when absent or blank.
    std::string resolvedCreator() const;
};

struct CoverTemplatePalette {
    std::string front;
    std::string back;
    std::string spine;
    std::string title;
    std::string secondary;
};

struct CoverTemplate {
    CoverTemplateKey key;
    std::string label;
    std::string description;
    bool requiresArtwork = false;
    bool blank = false;
    CoverTemplatePalette palette;
    std::string previewFontKey;
    CoverTextAlignment previewAlignment = CoverTextAlignment::center;
    CoverComposition (*builder)(const CoverTemplateInput&) = nullptr;

    // The builder's composition, validated. Fails with the builder's or the validation's
    // CoverArgumentError.
    CoverComposition buildComposition(const CoverTemplateInput& input) const;
};

struct CoverTemplates {
    // In the order the gallery shows them: classic, modern, boldColor, fullBleedArtwork, blank.
    static const std::array<CoverTemplate, 5>& all();
    static const CoverTemplate& byKey(CoverTemplateKey key);
    // No elements, no surface picture, and all three backgrounds white (in either letter case).
    static bool isVisuallyBlank(const CoverComposition& composition);
};

}  // namespace tessarine_export::cover
