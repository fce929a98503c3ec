#pragma once

// A screenplay's title page and its stored JSON.

#include <QList>
#include <QString>
#include <QStringList>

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

// One field of a script file's title page ("Title", "Author", "Draft date", …) as Fountain,
// Final Draft and Word files carry it; multi-line values hold "\n".
struct ScriptTitleField {
    QString key;
    QString value;
    friend bool operator==(const ScriptTitleField&, const ScriptTitleField&) = default;
};
using ScriptTitleFields = QList<ScriptTitleField>;

// The fields with the title set (or replaced) when it is not blank.
ScriptTitleFields titleFieldsWithTitle(ScriptTitleFields fields, const QString& title);
// The standard keys, in the order a title page lists them.
const QStringList& standardTitleKeys();

}  // namespace tessarine_export
