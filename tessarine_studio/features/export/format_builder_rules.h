#pragma once

// What the format builder and the shared gallery show and store, as pure rules: the slider
// values and labels, the dropdowns' shown option, the gallery card's lines and the small sample
// book the builder's preview sets in the format being built.

#include "book/book_input.h"

#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine_studio::export_screens {

// "Line height" keeps two decimals (1.4567 → 1.46).
double lineHeightFromSlider(double value);
// "Lines" and "Small-caps run-in words" keep the nearest whole number (3.4 → 3, 5.6 → 6).
std::int64_t wholeFromSlider(double value);
// "Base size (12)", "Base size (11.37)", "Line height (1.50)": a whole value without decimals.
QString sliderLabel(const QString& label, double value);
// Where the handle stands: the value limited to the slider's range.
double sliderHandle(double value, double lower, double upper);

// The option a dropdown shows for the field's value: the value when offered, else the first.
QString shownOption(const QStringList& options, const QString& value);

// The gallery card's author line: "by <pen name>", or "by Anonymous".
QString galleryAuthorLine(const tessarine_client::BookFormat& format);
// Body font label, trim size, "drop cap", "gutter margins", joined with " · ".
QString gallerySummary(const tessarine_client::BookFormat& format);

// The builder's sample: "The Sample", one chapter of two one-paragraph scenes.
struct FormatSample {
    tessarine_client::Book book;
    std::vector<tessarine_client::Chapter> chapters;
    tessarine_export::SceneContents contents;
};
const FormatSample& formatSample();
// The sample set in the format, as the preview shows it.
std::string formatPreviewHtml(const tessarine_client::BookFormat& format);

}  // namespace tessarine_studio::export_screens
