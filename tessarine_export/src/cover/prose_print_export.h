#pragma once

// The print files of a prose book: the interior PDF, the cover wrap sized to it, and the package
// that zips both with a report of the cover checks.

#include "book/book_input.h"
#include "cover/cover_render.h"
#include "prose_pdf/pdf_generator.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_export::cover {

// The book, its draft and everything the interior PDF is set from.
struct ProseInteriorInput : BookExportInput {
    tessarine_client::Draft draft;
};

enum class ProsePrintTarget { interiorPdf, coverPdf, completePackage };

struct ProsePrintOutput {
    ProsePdfResult interior;
    QByteArray coverPdf;
    std::optional<QByteArray> package;
};

// The cover has blocking findings; what() is every finding's message, one per line.
class ProsePrintPreflightException : public std::runtime_error {
public:
    explicit ProsePrintPreflightException(std::vector<CoverCompositionIssue> issues);
    const std::vector<CoverCompositionIssue>& issues() const { return issues_; }

private:
    std::vector<CoverCompositionIssue> issues_;
};

struct ProseCoverService {
    // None for missing or blank text; else the stored cover read back. Fails with
    // std::invalid_argument for text that is no JSON object, and with CoverArgumentError for a
    // cover that breaks its rules.
    static std::optional<CoverComposition> decodeComposition(const std::optional<std::string>& text);
    // The same reader, failing with `notAnObject` for JSON that is no object.
    static std::optional<CoverComposition> decodeComposition(const std::optional<std::string>& text,
                                                             const char* notAnObject);
    // The text a book stores: the validated cover as compact JSON. Fails with the validation's
    // CoverArgumentError.
    static std::string encodeComposition(const CoverComposition& composition);
};

class ProsePrintExportService {
public:
    using InteriorGenerator = std::function<ProsePdfResult(const ProseInteriorInput&)>;
    using CoverGenerator = std::function<QByteArray(const CoverRenderDocument&)>;

    // The cover checks measure text with `fonts` (the packaged fonts when none); it must outlive
    // the service.
    ProsePrintExportService(InteriorGenerator interior, CoverGenerator cover, const FontBytesLoader* fonts = nullptr);
    // The generators the export dialog uses: the prose PDF and the wrap, fonts from `fonts`.
    static ProsePrintExportService standard(const FontBytesLoader& fonts);

    // Both PDFs for every target; the package only for completePackage. Pure work: callers run it
    // off the user-interface thread.
    ProsePrintOutput generate(const std::vector<PrintCoverAsset>& assets, const CoverComposition& composition,
                              const ProseInteriorInput& input, ProsePrintTarget target) const;

private:
    InteriorGenerator interior_;
    CoverGenerator cover_;
    const FontBytesLoader* fonts_;
};

}  // namespace tessarine_export::cover
