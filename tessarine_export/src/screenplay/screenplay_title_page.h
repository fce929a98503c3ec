#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tessarine_export {

// The title page of a screenplay document, stored as compact JSON in its titlePageJson.
struct ScreenplayTitlePageData {
    std::optional<QString> title;
    std::optional<QString> credit;
    std::optional<QString> contact;
    std::optional<QString> draftDate;
    std::optional<QString> revisionLabel;

    static const ScreenplayTitlePageData& empty();

    // Never fails: anything that is not a well-formed title page reads as the empty one.
    static ScreenplayTitlePageData fromJson(const std::optional<QString>& text);
    // Members in a fixed order, trimmed, blank ones left out; may be empty.
    nlohmann::ordered_json toJson() const;
    // The text to store: absent when no field has a value (the stored title page is cleared).
    std::optional<QString> toStoredText() const;

    // Trimmed, or absent when absent or blank.
    static std::optional<QString> value(const std::optional<QString>& text);

    friend bool operator==(const ScreenplayTitlePageData&, const ScreenplayTitlePageData&) = default;
};

}  // namespace tessarine_export
