// The five starter covers: what each builds from a title and creator, what they keep of the cover
// they replace, and the test for a cover with nothing on it.
#include "cover/cover_templates.h"
#include "cover_test_support.h"

#include <gtest/gtest.h>

using namespace cover_testing;

namespace {

// Sequential UUIDs, as a test can predict them.
std::function<std::string()> sequentialIds(int* counter) {
    // The counter is held by pointer, so it must outlive the returned function. The tests read it
    // after a build to see how many ids the template asked for.
    return [counter] {
        // The fixed part has 24 characters and the padded number 12, which makes 36, plus one for
        // the terminating null.
        char id[37];
        // Counts up before printing, so a counter that starts at 0 gives a first id ending in
        // 000000000001 and then holds exactly the number of ids handed out.
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", ++*counter);
        return std::string(id);
    };
}

// Supplies an artwork id for every template, including those that have no use for one, so a test
// can also show that Classic, Modern and Bold Color leave it off the front. A creator of nullopt
// means that none is given, which is a different input from a string of spaces.
CoverTemplateInput inputFor(const std::string& title, std::optional<std::string> creator, int* counter) {
    CoverTemplateInput in;
    in.title = title;
    in.creator = std::move(creator);
    in.artworkAssetId = kFront;
    in.newElementId = sequentialIds(counter);
    return in;
}

}  // namespace

// Pins the order, keys, labels, colors and preview settings of the list. The table is compared by
// position, so reordering the starters fails here even if each one is otherwise unchanged.
TEST(CoverTemplates, DescribeFiveStartersInGalleryOrder) {
    const struct {
        CoverTemplateKey key;
        const char* text;
        const char* label;
        bool artwork, blank;
        CoverTemplatePalette palette;
        const char* font;
        CoverTextAlignment alignment;
    } expected[] = {
        {CoverTemplateKey::classic,
         "CoverTemplateKey.classic",
         "Classic",
         false,
         false,
         {"#FAF8F5", "#FAF8F5", "#FAF8F5", "#1A1A1A", "#4B5563"},
         "liberationSerif",
         CoverTextAlignment::center},
        {CoverTemplateKey::modern,
         "CoverTemplateKey.modern",
         "Modern",
         false,
         false,
         {"#0F172A", "#0F172A", "#0F172A", "#F8FAFC", "#94A3B8"},
         "liberationSans",
         CoverTextAlignment::left},
        {CoverTemplateKey::boldColor,
         "CoverTemplateKey.boldColor",
         "Bold Color",
         false,
         false,
         {"#BE123C", "#18181B", "#18181B", "#FFFFFF", "#FDE047"},
         "liberationSans",
         CoverTextAlignment::left},
        {CoverTemplateKey::fullBleedArtwork,
         "CoverTemplateKey.fullBleedArtwork",
         "Full-Bleed Artwork",
         true,
         false,
         {"#18181B", "#18181B", "#18181B", "#FFFFFF", "#F1F5F9"},
         "liberationSans",
         CoverTextAlignment::center},
        {CoverTemplateKey::blank,
         "CoverTemplateKey.blank",
         "Blank",
         false,
         true,
         {"#FFFFFF", "#FFFFFF", "#FFFFFF", "#000000", "#6B7280"},
         "liberationSerif",
         CoverTextAlignment::center},
    };
    // Stops the test when the count is off, because the loop below indexes five entries and would
    // read past the end of a shorter list.
    ASSERT_EQ(CoverTemplates::all().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& e = expected[i];
        const CoverTemplate& t = CoverTemplates::all()[i];
        EXPECT_EQ(t.key, e.key) << e.label;
        // Compares addresses, not contents: byKey must hand back the very entry that all() holds,
        // so a reference from either names the same object.
        EXPECT_EQ(&CoverTemplates::byKey(e.key), &t) << e.label;
        // The text form carries the type name before the dot. The PDF file test cuts it at that
        // dot and uses the second part, such as "classic", in its file names.
        EXPECT_EQ(templateKeyText(t.key), e.text);
        EXPECT_EQ(t.label, e.label);
        EXPECT_FALSE(t.description.empty());
        EXPECT_EQ(t.requiresArtwork, e.artwork) << e.label;
        EXPECT_EQ(t.blank, e.blank) << e.label;
        EXPECT_EQ(t.palette.front, e.palette.front) << e.label;
        EXPECT_EQ(t.palette.back, e.palette.back) << e.label;
        EXPECT_EQ(t.palette.spine, e.palette.spine) << e.label;
        EXPECT_EQ(t.palette.title, e.palette.title) << e.label;
        EXPECT_EQ(t.palette.secondary, e.palette.secondary) << e.label;
        EXPECT_EQ(t.previewFontKey, e.font) << e.label;
        EXPECT_EQ(t.previewAlignment, e.alignment) << e.label;
    }
    EXPECT_EQ(CoverTemplates::byKey(CoverTemplateKey::classic).description,
              "Restrained serif typography with centered title and back description.");
}

// Builds the four starters that place text and checks each element field by field against a table.
// Blank has no row since it makes no elements; the print settings test below covers it. A
// deliberate change to a template's layout, font or color has to be made in this table too.
TEST(CoverTemplates, BuildFourTextsFromTitleAndCreator) {
    // One expected text element. Position and size are fractions of the surface: Classic's title
    // at 0.1, 0.22 with 0.8 by 0.26 starts 43.2 pt from the left and 142.56 pt from the top of a
    // 432 x 648 pt front, and measures 345.6 by 168.48 pt. The rotation is in degrees, 90 on the
    // spine lines.
    struct Text {
        CoverSurface surface;
        int order;
        double x, y, w, h, rotation;
        const char* font;
        double size, lineHeight, spacing;
        bool bold;
        const char* color;
        CoverTextAlignment alignment;
        std::string text;
    };
    const auto F = CoverSurface::front, B = CoverSurface::back, S = CoverSurface::spine;
    const auto L = CoverTextAlignment::left, C = CoverTextAlignment::center;
    // The title and creator as they must come out, without the spaces that the input below has
    // around them. The blurb is the template's own text, as the input carries no description.
    const std::string title = "Salt Roads", creator = "Ana Example", blurb = "Add your book description";
    // One row per template: the three surface colors, the picture on the front if there is one,
    // and the texts in the order in which they are built.
    const struct {
        CoverTemplateKey key;
        const char* front;
        const char* back;
        const char* spine;
        std::optional<std::string> frontAsset;
        std::vector<Text> texts;
    } cases[] = {
        {CoverTemplateKey::classic,
         "#FAF8F5",
         "#FAF8F5",
         "#FAF8F5",
         std::nullopt,
         {{F, 0, 0.1, 0.22, 0.8, 0.26, 0, "liberationSerif", 32, 1.2, 0, true, "#1A1A1A", C, title},
          {F, 1, 0.1, 0.68, 0.8, 0.14, 0, "liberationSerif", 18, 1.2, 0, false, "#333333", C, creator},
          {S, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSerif", 13, 1.2, 0, false, "#1A1A1A", C,
           "Salt Roads  \u2022  Ana Example"},
          {B, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSerif", 13, 1.4, 0, false, "#2C2C2C", L, blurb}}},
        {CoverTemplateKey::modern,
         "#0F172A",
         "#0F172A",
         "#0F172A",
         std::nullopt,
         {{F, 0, 0.1, 0.14, 0.8, 0.36, 0, "liberationSans", 36, 1.2, 1, true, "#F8FAFC", L, title},
          {F, 1, 0.1, 0.76, 0.8, 0.12, 0, "liberationSans", 15, 1.2, 1.5, false, "#94A3B8", L, creator},
          {S, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSans", 12, 1.2, 0, false, "#E2E8F0", C,
           "Salt Roads  |  Ana Example"},
          {B, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSans", 13, 1.4, 0, false, "#CBD5E1", L, blurb}}},
        {CoverTemplateKey::boldColor,
         "#BE123C",
         "#18181B",
         "#18181B",
         std::nullopt,
         {{F, 0, 0.08, 0.15, 0.84, 0.45, 0, "liberationSans", 44, 1.2, 0, true, "#FFFFFF", L, title},
          {F, 1, 0.08, 0.74, 0.84, 0.14, 0, "liberationSans", 18, 1.2, 0, true, "#FDE047", L, creator},
          // The spine shows the title alone.
          {S, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSans", 13, 1.2, 0, true, "#FFFFFF", C, title},
          {B, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSans", 13, 1.4, 0, false, "#E4E4E7", L, blurb}}},
        {CoverTemplateKey::fullBleedArtwork,
         "#18181B",
         "#18181B",
         "#18181B",
         std::string(kFront),
         {{F, 0, 0.1, 0.12, 0.8, 0.28, 0, "liberationSans", 32, 1.2, 0, true, "#FFFFFF", C, title},
          {F, 1, 0.1, 0.78, 0.8, 0.12, 0, "liberationSans", 16, 1.2, 0, true, "#F1F5F9", C, creator},
          {S, 0, 0.05, 0.1, 0.9, 0.8, 90, "liberationSans", 12, 1.2, 0, false, "#FFFFFF", C,
           "Salt Roads  \u2022  Ana Example"},
          {B, 0, 0.12, 0.18, 0.76, 0.55, 0, "liberationSans", 13, 1.4, 0, false, "#E2E8F0", L, blurb}}},
    };
    for (const auto& c : cases) {
        // Starts again at 0 for each template, so the ids of every case end in 1 to 4.
        int counter = 0;
        // Both texts are padded on purpose. The trimmed forms must appear in the title and creator
        // elements and also inside the joined spine line, where a stray space would change the
        // separator.
        const CoverComposition built =
            CoverTemplates::byKey(c.key).buildComposition(inputFor("  Salt Roads ", " Ana Example", &counter));
        const std::string name = templateKeyText(c.key);
        // Compares whole styles, so the last member has to equal an empty value too. Only the
        // front may carry a picture.
        EXPECT_EQ(built.front, (CoverSurfaceStyle{c.front, c.frontAsset, {}})) << name;
        EXPECT_EQ(built.back, (CoverSurfaceStyle{c.back, std::nullopt, {}})) << name;
        EXPECT_EQ(built.spine, (CoverSurfaceStyle{c.spine, std::nullopt, {}})) << name;
        // Has to hold before the loop, which reads elements 0 to 3.
        ASSERT_EQ(built.elements.size(), 4u) << name;
        // One id per element: none is drawn and then thrown away.
        EXPECT_EQ(counter, 4) << name;
        for (std::size_t i = 0; i < 4; ++i) {
            const Text& t = c.texts[i];
            const CoverElement& e = built.elements[i];
            const std::string at = name + " #" + std::to_string(i);
            // Ids in element order: title, creator, spine line, description.
            EXPECT_EQ(e.id, "00000000-0000-4000-8000-00000000000" + std::to_string(i + 1)) << at;
            EXPECT_EQ(e.type, CoverElementType::text) << at;
            EXPECT_EQ(e.surface, t.surface) << at;
            // The order counts within a surface, not through the list. The title and creator are 0
            // and 1 on the front, while the spine line, third in the list, is 0 again, and so is
            // the description on the back.
            EXPECT_EQ(e.sortOrder, t.order) << at;
            // Compared exactly, without a tolerance, since the values should be the template's
            // plain constants and not results of arithmetic. Putting them in one vector prints all
            // five together on a failure.
            EXPECT_EQ((std::vector<double>{e.x, e.y, e.width, e.height, e.rotationDegrees}),
                      (std::vector<double>{t.x, t.y, t.w, t.h, t.rotation}))
                << at;
            EXPECT_EQ(e.fontKey, t.font) << at;
            EXPECT_EQ((std::vector<double>{e.fontSizePt, e.lineHeight, e.letterSpacingPt}),
                      (std::vector<double>{t.size, t.lineHeight, t.spacing}))
                << at;
            EXPECT_EQ(e.bold, t.bold) << at;
            // Italic, opacity and the lock are the same for all sixteen texts, so they are checked
            // here and not listed in the table.
            EXPECT_FALSE(e.italic) << at;
            EXPECT_EQ(e.color, t.color) << at;
            EXPECT_EQ(e.alignment, t.alignment) << at;
            EXPECT_EQ(e.text, t.text) << at;
            EXPECT_DOUBLE_EQ(e.opacity, 1) << at;
            EXPECT_FALSE(e.locked) << at;
        }
    }
}

// A missing text and one of white space alone both give the placeholder, in the spine line as
// well. The expected spine literal is split before AUTHOR because A is a hex digit and would
// otherwise be read as part of the \x20 escape.
TEST(CoverTemplates, FillInPlaceholdersAndKeepSeparatorsExact) {
    // Shared by both builds, so the second one's ids run on from the first's. Nothing here depends
    // on their values.
    int counter = 0;
    const auto classic =
        CoverTemplates::byKey(CoverTemplateKey::classic).buildComposition(inputFor("   ", std::nullopt, &counter));
    EXPECT_EQ(classic.elements[0].text, "BOOK TITLE");
    EXPECT_EQ(classic.elements[1].text, "AUTHOR NAME");
    // Two spaces, U+2022, two spaces.
    EXPECT_EQ(classic.elements[2].text,
              "BOOK TITLE\x20\x20\xE2\x80\xA2\x20\x20"
              "AUTHOR NAME");
    // A real title beside a creator of spaces and a tab: each text is replaced on its own, so T
    // stays and only the name is filled in.
    const auto modern =
        CoverTemplates::byKey(CoverTemplateKey::modern).buildComposition(inputFor("T", std::string(" \t "), &counter));
    EXPECT_EQ(modern.elements[2].text, "T  |  AUTHOR NAME");
}

// Replacing a cover keeps what concerns the printed book, such as paper, bleed, margin, barcode
// guide and page count, and drops what concerns the look. The old cover therefore has both kinds,
// and each starter is built on top of it.
TEST(CoverTemplates, KeepThePrintSettingsOfTheCoverTheyReplace) {
    Json j = composition(Json::array(
        {textElement(kTitle, "front", 0, "Old"), imageElement(kPicture, "back", 0, kFront, 0.1, 0.1, 0.5, 0.5)}));
    j["paperPreset"] = "kdpCream";
    j["customCaliperPtPerPage"] = 0.2;
    // Differs from the 9 pt that a starter built without a base has in the PDF file test, so a
    // lost setting would show.
    j["bleedPt"] = 12;
    j["safeMarginPt"] = 24;
    j["showBarcodeGuide"] = false;
    // Gives the old front a picture of its own, which must not survive into a starter that takes
    // no artwork.
    j["surfaces"]["front"]["assetId"] = kFront;
    j["prosePagination"] = {{"mode", "manual"}, {"manualPageCount", 180}};
    const CoverComposition base = CoverComposition::fromJson(j);
    for (const CoverTemplate& t : CoverTemplates::all()) {
        int counter = 0;
        CoverTemplateInput in = inputFor("Salt Roads", "Ana", &counter);
        in.base = base;
        const CoverComposition built = t.buildComposition(in);
        EXPECT_EQ(built.paperPreset, PrintCoverPaperPreset::kdpCream) << t.label;
        EXPECT_EQ(built.customCaliperPtPerPage, std::optional<double>(0.2)) << t.label;
        EXPECT_DOUBLE_EQ(built.bleedPt, 12) << t.label;
        EXPECT_DOUBLE_EQ(built.safeMarginPt, 24) << t.label;
        EXPECT_FALSE(built.showBarcodeGuide) << t.label;
        EXPECT_EQ(built.prosePagination, base.prosePagination) << t.label;
        // Nothing else of the old cover: its picture, elements and backgrounds are gone.
        EXPECT_EQ(built.elements.size(), t.blank ? 0u : 4u) << t.label;
        for (const auto& e : built.elements) EXPECT_EQ(e.type, CoverElementType::text) << t.label;
        // Only the artwork starter has a front picture, and it comes from the input's artwork id.
        EXPECT_EQ(built.front.assetId, t.requiresArtwork ? std::optional<std::string>(kFront) : std::nullopt)
            << t.label;
        EXPECT_EQ(built.front.background, t.palette.front) << t.label;
        EXPECT_EQ(built.back.background, t.palette.back) << t.label;
        // Blank asks for no ids; the others one per element.
        EXPECT_EQ(counter, t.blank ? 0 : 4) << t.label;
        // Blank still counts as blank with the kept bleed, paper and page count, so print settings
        // play no part in the answer.
        EXPECT_EQ(CoverTemplates::isVisuallyBlank(built), t.blank) << t.label;
    }
}

// Without a usable picture the build must fail with this exact message, and an id of spaces alone
// is as good as none.
TEST(CoverTemplates, FullBleedArtworkNeedsAnIllustration) {
    const CoverTemplate& t = CoverTemplates::byKey(CoverTemplateKey::fullBleedArtwork);
    const std::string message = "Invalid argument: Full-Bleed Artwork requires a selected illustration asset.";
    for (const std::optional<std::string>& asset : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
        int counter = 0;
        CoverTemplateInput in = inputFor("T", "A", &counter);
        in.artworkAssetId = asset;
        EXPECT_EQ(failureText([&] { t.buildComposition(in); }), message);
        // The picture is checked before the first element is made, so a refused build uses up no
        // ids.
        EXPECT_EQ(counter, 0);
    }
    int counter = 0;
    CoverTemplateInput in = inputFor("T", "A", &counter);
    in.artworkAssetId = "  55555555-5555-4555-8555-55555555555A ";
    // The id is trimmed and put in lower case: the final 5A of the input comes out as 5a.
    EXPECT_EQ(t.buildComposition(in).front.assetId, std::optional<std::string>("55555555-5555-4555-8555-55555555555a"));
}

// A bad id from the caller's generator must surface as the argument error named "id", not be
// swallowed or replaced by the template.
TEST(CoverTemplates, PassValidationErrorsThrough) {
    CoverTemplateInput in;
    in.title = "T";
    in.newElementId = [] { return std::string("title"); };
    EXPECT_EQ(failureName([&] { CoverTemplates::byKey(CoverTemplateKey::classic).buildComposition(in); }), "id");
    // The designer's ids: random lower-case version-4 UUIDs, a new one each time.
    const std::string a = randomCoverElementId(), b = randomCoverElementId();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 36u);
    // Eight digits, a dash, four digits and a dash come before index 14, which makes it the
    // version digit of a UUID.
    EXPECT_EQ(a[14], '4');
    EXPECT_EQ(a, QString::fromStdString(a).toLower().toStdString());
    // No id generator and no creator are set here, and the build still has to give four valid
    // elements.
    CoverTemplateInput random;
    random.title = "T";
    EXPECT_EQ(CoverTemplates::byKey(CoverTemplateKey::modern).buildComposition(random).elements.size(), 4u);
}

// A cover is blank only if it has no elements, no surface pictures and three white backgrounds.
// Each negative case breaks a single one of these conditions.
TEST(CoverTemplates, TellAVisuallyBlankCover) {
    // A default-constructed cover is itself blank.
    const CoverComposition white;
    CoverComposition lowerCase;
    lowerCase.front.background = lowerCase.back.background = lowerCase.spine.background = "#ffffff";
    CoverComposition withElement =
        CoverComposition::fromJson(composition(Json::array({textElement(kTitle, "back", 0, "T")})));
    // The helper's cover has a dark front and spine. Both are made white so that the text element
    // is the only thing that can make the answer false.
    withElement.front.background = withElement.spine.background = "#FFFFFF";
    CoverComposition withPicture;
    withPicture.back.assetId = kPicture;
    CoverComposition cream;
    cream.back.background = "#FAF8F5";
    const struct {
        const char* name;
        // A reference, so the table copies no covers and the ones above must stay alive while it
        // is used.
        const CoverComposition& c;
        bool blank;
    } cases[] = {{"white", white, true},
                 {"lower-case white", lowerCase, true},
                 {"one element", withElement, false},
                 {"a surface picture", withPicture, false},
                 {"a cream back", cream, false}};
    for (const auto& c : cases) EXPECT_EQ(CoverTemplates::isVisuallyBlank(c.c), c.blank) << c.name;
}
