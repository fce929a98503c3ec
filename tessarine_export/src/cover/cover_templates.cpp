/*
 * Turns a book's title and creator into a ready cover composition. byKey() finds an entry in the
 * table held by all(), and the entry's buildComposition() calls its builder and validates the
 * result. Four builders pass a fixed Layout to build(), which makes the title, creator, spine and
 * description elements; Blank makes none. Both routes end in preserveTechnical(), which carries
 * the print settings over from the cover being replaced. The only state kept between calls is
 * constant tables made on first use.
 */
#include "cover/cover_templates.h"

#include "cover/cover_errors.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace tessarine_export::cover {

namespace {

// Goes through QString so that Unicode white space at the ends, such as a no-break space, is
// removed too. White space inside the text stays.
std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold for bytes above 0x7F.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// One of a template's four texts; the text itself depends on the input.
struct TextPlacement {
    // The layouts below fill these members by position, so moving or inserting one changes the
    // meaning of every row.
    CoverSurface surface;
    // Starts again at 0 on each surface: title 0 and creator 1 on the front, then 0 for the spine
    // line and 0 for the description.
    int sortOrder;
    // The rows leave equal room on both sides of a width of 1: the description's 0.12 + 0.76
    // leaves 0.12, and Bold Color's 0.08 + 0.84 leaves 0.08.
    double x, y, width, height;
    double rotationDegrees;
    // Must be a key of FontLibrary, since coverFace() throws CoverArgumentError for any other.
    const char* fontKey;
    double fontSizePt;
    double lineHeight;
    double letterSpacingPt;
    bool bold;
    const char* color;
    CoverTextAlignment alignment;
};

enum class SpineText { titleAndCreator, titleAlone };

struct Layout {
    const char* front;
    const char* back;
    const char* spine;
    TextPlacement title;
    TextPlacement creator;
    TextPlacement spineLine;
    TextPlacement description;
    SpineText spineText;
    // Read only with SpineText::titleAndCreator, so a titleAlone layout can leave it empty.
    const char* separator;
};

constexpr const char* kBullet = "  \u2022  ";
constexpr const char* kBar = "  |  ";
constexpr const char* kDescription = "Add your book description";
constexpr auto kFront = CoverSurface::front;
constexpr auto kBack = CoverSurface::back;
constexpr auto kSpine = CoverSurface::spine;
constexpr auto kLeft = CoverTextAlignment::left;
constexpr auto kCenter = CoverTextAlignment::center;

// The base's print settings with the template's surfaces and elements; nothing else of the base.
CoverComposition preserveTechnical(const CoverComposition& base, CoverSurfaceStyle front, CoverSurfaceStyle back,
                                   CoverSurfaceStyle spine, std::vector<CoverElement> elements) {
    // Starts from a default composition instead of a copy of the base, so a print setting added to
    // CoverComposition later is lost when a template is applied unless it gets its own line here.
    CoverComposition c;
    c.paperPreset = base.paperPreset;
    c.customCaliperPtPerPage = base.customCaliperPtPerPage;
    c.bleedPt = base.bleedPt;
    c.safeMarginPt = base.safeMarginPt;
    c.showBarcodeGuide = base.showBarcodeGuide;
    c.prosePagination = base.prosePagination;
    c.front = std::move(front);
    c.back = std::move(back);
    c.spine = std::move(spine);
    c.elements = std::move(elements);
    return c;
}

CoverElement textElement(const CoverTemplateInput& input, const TextPlacement& place, std::string text) {
    CoverElement e;
    // Uses up one id per call. newElementId must hold a function, as calling an empty
    // std::function throws std::bad_function_call.
    e.id = input.newElementId();
    e.type = CoverElementType::text;
    e.surface = place.surface;
    e.sortOrder = place.sortOrder;
    e.x = place.x;
    e.y = place.y;
    e.width = place.width;
    e.height = place.height;
    e.rotationDegrees = place.rotationDegrees;
    e.opacity = 1;
    e.locked = false;
    e.text = std::move(text);
    e.fontKey = place.fontKey;
    e.fontSizePt = place.fontSizePt;
    e.lineHeight = place.lineHeight;
    e.letterSpacingPt = place.letterSpacingPt;
    e.bold = place.bold;
    e.italic = false;
    e.color = place.color;
    e.alignment = place.alignment;
    return e;
}

// Shared by the four templates that have text. They differ only in their Layout and, for
// Full-Bleed Artwork, in the picture put on the front; the back and spine get a plain background.
CoverComposition build(const CoverTemplateInput& input, const Layout& l,
                       std::optional<std::string> frontAsset = std::nullopt) {
    // Resolved once and used for both the front and the spine, so placeholders show up in both
    // places: title "My Book" without a creator gives the Classic spine "My Book  •  AUTHOR NAME".
    const std::string title = input.resolvedTitle();
    const std::string creator = input.resolvedCreator();
    std::vector<CoverElement> elements;
    // Ids are asked for in element order, each just before its element is made.
    elements.push_back(textElement(input, l.title, title));
    elements.push_back(textElement(input, l.creator, creator));
    elements.push_back(
        textElement(input, l.spineLine, l.spineText == SpineText::titleAlone ? title : title + l.separator + creator));
    elements.push_back(textElement(input, l.description, kDescription));
    return preserveTechnical(input.base, CoverSurfaceStyle{l.front, std::move(frontAsset), {}},
                             CoverSurfaceStyle{l.back, std::nullopt, {}}, CoverSurfaceStyle{l.spine, std::nullopt, {}},
                             std::move(elements));
}

CoverComposition buildClassic(const CoverTemplateInput& input) {
    static const Layout layout{
        "#FAF8F5",
        "#FAF8F5",
        "#FAF8F5",
        {kFront, 0, 0.1, 0.22, 0.8, 0.26, 0, "liberationSerif", 32, 1.2, 0, true, "#1A1A1A", kCenter},
        {kFront, 1, 0.1, 0.68, 0.8, 0.14, 0, "liberationSerif", 18, 1.2, 0, false, "#333333", kCenter},
        {kSpine, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSerif", 13, 1.2, 0, false, "#1A1A1A", kCenter},
        {kBack, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSerif", 13, 1.4, 0, false, "#2C2C2C", kLeft},
        SpineText::titleAndCreator,
        kBullet};
    return build(input, layout);
}

CoverComposition buildModern(const CoverTemplateInput& input) {
    static const Layout layout{
        "#0F172A",
        "#0F172A",
        "#0F172A",
        {kFront, 0, 0.1, 0.14, 0.8, 0.36, 0, "liberationSans", 36, 1.2, 1, true, "#F8FAFC", kLeft},
        {kFront, 1, 0.1, 0.76, 0.8, 0.12, 0, "liberationSans", 15, 1.2, 1.5, false, "#94A3B8", kLeft},
        {kSpine, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSans", 12, 1.2, 0, false, "#E2E8F0", kCenter},
        {kBack, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSans", 13, 1.4, 0, false, "#CBD5E1", kLeft},
        SpineText::titleAndCreator,
        kBar};
    return build(input, layout);
}

CoverComposition buildBoldColor(const CoverTemplateInput& input) {
    static const Layout layout{
        "#BE123C",
        "#18181B",
        "#18181B",
        {kFront, 0, 0.08, 0.15, 0.84, 0.45, 0, "liberationSans", 44, 1.2, 0, true, "#FFFFFF", kLeft},
        {kFront, 1, 0.08, 0.74, 0.84, 0.14, 0, "liberationSans", 18, 1.2, 0, true, "#FDE047", kLeft},
        {kSpine, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSans", 13, 1.2, 0, true, "#FFFFFF", kCenter},
        {kBack, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSans", 13, 1.4, 0, false, "#E4E4E7", kLeft},
        SpineText::titleAlone,
        ""};
    return build(input, layout);
}

CoverComposition buildFullBleedArtwork(const CoverTemplateInput& input) {
    // An id made only of white space counts as no selection, and the trimmed id is the one stored
    // in the front surface.
    const std::string asset = trimmed(input.artworkAssetId.value_or(std::string()));
    // Thrown before build() runs, so a refused input uses up no element ids.
    if (asset.empty()) throw CoverArgumentError("", "Full-Bleed Artwork requires a selected illustration asset.", "");
    static const Layout layout{
        "#18181B",
        "#18181B",
        "#18181B",
        {kFront, 0, 0.1, 0.12, 0.8, 0.28, 0, "liberationSans", 32, 1.2, 0, true, "#FFFFFF", kCenter},
        {kFront, 1, 0.1, 0.78, 0.8, 0.12, 0, "liberationSans", 16, 1.2, 0, true, "#F1F5F9", kCenter},
        {kSpine, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSans", 12, 1.2, 0, false, "#FFFFFF", kCenter},
        {kBack, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSans", 13, 1.4, 0, false, "#E2E8F0", kLeft},
        SpineText::titleAndCreator,
        kBullet};
    return build(input, layout, asset);
}

CoverComposition buildBlank(const CoverTemplateInput& input) {
    // Title, creator and artwork id are not read here, and newElementId is not called.
    const CoverSurfaceStyle white{"#FFFFFF", std::nullopt, {}};
    return preserveTechnical(input.base, white, white, white, {});
}

}  // namespace

std::string templateKeyText(CoverTemplateKey key) {
    switch (key) {
        case CoverTemplateKey::classic:
            return "CoverTemplateKey.classic";
        case CoverTemplateKey::modern:
            return "CoverTemplateKey.modern";
        case CoverTemplateKey::boldColor:
            return "CoverTemplateKey.boldColor";
        case CoverTemplateKey::fullBleedArtwork:
            return "CoverTemplateKey.fullBleedArtwork";
        case CoverTemplateKey::blank:
            return "CoverTemplateKey.blank";
    }
    // Reached only by a value outside the enum. The switch has no default case, so compilers that
    // check enum switches can point out a key added without a text.
    return "CoverTemplateKey.classic";
}

std::string randomCoverElementId() {
    // WithoutBraces drops the braces of Qt's default form and leaves 36 characters, hyphens
    // included.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

std::string CoverTemplateInput::resolvedTitle() const {
    const std::string t = trimmed(title);
    return t.empty() ? "BOOK TITLE" : t;
}

std::string CoverTemplateInput::resolvedCreator() const {
    const std::string c = trimmed(creator.value_or(std::string()));
    return c.empty() ? "AUTHOR NAME" : c;
}

CoverComposition CoverTemplate::buildComposition(const CoverTemplateInput& input) const {
    // Needs a builder, which is null in a default-made CoverTemplate; each entry of all() sets
    // one.
    return builder(input).validated();
}

const std::array<CoverTemplate, 5>& CoverTemplates::all() {
    // Made once, on the first call, and kept until the program ends, so references from all() and
    // byKey() stay valid. Entries are filled by position in the order of CoverTemplate's members.
    // The palette is separate from the builder's Layout: a colour changed in one does not follow
    // in the other.
    static const std::array<CoverTemplate, 5> templates{{
        {CoverTemplateKey::classic,
         "Classic",
         "Restrained serif typography with centered title and back description.",
         false,
         false,
         {"#FAF8F5", "#FAF8F5", "#FAF8F5", "#1A1A1A", "#4B5563"},
         "liberationSerif",
         CoverTextAlignment::center,
         buildClassic},
        {CoverTemplateKey::modern,
         "Modern",
         "Asymmetric sans-serif typography with high contrast and dark surfaces.",
         false,
         false,
         {"#0F172A", "#0F172A", "#0F172A", "#F8FAFC", "#94A3B8"},
         "liberationSans",
         CoverTextAlignment::left,
         buildModern},
        {CoverTemplateKey::boldColor,
         "Bold Color",
         "Saturated crimson front cover with oversized high-contrast title text.",
         false,
         false,
         {"#BE123C", "#18181B", "#18181B", "#FFFFFF", "#FDE047"},
         "liberationSans",
         CoverTextAlignment::left,
         buildBoldColor},
        {CoverTemplateKey::fullBleedArtwork,
         "Full-Bleed Artwork",
         "Uses selected illustration for the front cover with overlaid text.",
         true,
         false,
         {"#18181B", "#18181B", "#18181B", "#FFFFFF", "#F1F5F9"},
         "liberationSans",
         CoverTextAlignment::center,
         buildFullBleedArtwork},
        {CoverTemplateKey::blank,
         "Blank",
         "Empty visual canvas preserving paper and print settings.",
         false,
         true,
         {"#FFFFFF", "#FFFFFF", "#FFFFFF", "#000000", "#6B7280"},
         "liberationSerif",
         CoverTextAlignment::center,
         buildBlank},
    }};
    return templates;
}

const CoverTemplate& CoverTemplates::byKey(CoverTemplateKey key) {
    for (const CoverTemplate& t : all())
        if (t.key == key) return t;
    // A key not in the table falls back to the first entry, so Classic has to stay first to remain
    // the fallback.
    return all().front();
}

bool CoverTemplates::isVisuallyBlank(const CoverComposition& c) {
    // One element is enough to count as not blank, whatever its text, opacity or surface.
    if (!c.elements.empty()) return false;
    // Backgrounds are compared as text after upper-casing: "#ffffff" counts as white, while
    // another spelling such as "#FFF" does not.
    for (const CoverSurfaceStyle* s : {&c.front, &c.back, &c.spine})
        if (s->assetId || upper(s->background) != "#FFFFFF") return false;
    return true;
}

}  // namespace tessarine_export::cover
