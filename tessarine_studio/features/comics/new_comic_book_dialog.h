#pragma once

// "New Comic Book": a title, the trim size from a preset or typed in inches, bleed, safe margin
// and reading direction; the book is stored in points (72 to the inch) and has no spreads yet.

#include "protocol/definitions/comic_book_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

// A size as the fields show it: plain decimals with at least one fractional digit ("5.0").
QString comicInchesText(double inches);

class NewComicBookDialog {
public:
    static constexpr int kWidth = 480;
    using Write = std::function<QCoro::Task<tessarine_client::ComicBookDocument>(tessarine_client::ComicBookDocument)>;
    using Result = std::shared_ptr<std::optional<tessarine_client::ComicBookDocument>>;

    // The dialog; Create sends the book through `write` and closes with it in `result`.
    static TessarineDialog* create(tessarine_client::UuidValue projectId, Write write, Result result);
    // Shows it over the context's window; the created book, or none when cancelled.
    static QCoro::Task<std::optional<tessarine_client::ComicBookDocument>> show(QWidget* context,
                                                                                ProviderContainer& container,
                                                                                tessarine_client::UuidValue projectId);
};

}  // namespace tessarine_studio
