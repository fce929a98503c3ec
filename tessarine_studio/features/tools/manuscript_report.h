#pragma once

// The report of a manuscript analysis, read leniently from the server's reply: a model's JSON
// object often comes wrapped in prose and with raw line breaks inside its strings. Whatever
// cannot be read as such an object is still shown, whole, as the summary.

#include "protocol/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tessarine_studio::manuscript_analysis {

struct Section {
    QString title;
    QString assessment;

    // "title" defaults to "Notes"; raises tessarine_client::TypeError for a value that is no text.
    static Section fromJson(const tessarine_client::Json& object);
    bool operator==(const Section&) const = default;
};

struct Report {
    QString summary;
    QStringList strengths;
    QStringList concerns;
    std::vector<Section> sections;
    QStringList nextSteps;

    bool isEmpty() const {
        return summary.isEmpty() && strengths.isEmpty() && concerns.isEmpty() && sections.empty() && nextSteps.isEmpty();
    }

    // Never fails: the object between the reply's first "{" and last "}", else the trimmed reply
    // as the summary.
    static Report parse(const QString& reply);
    // Raises tessarine_client::TypeError when a key holds a value of another kind.
    static Report fromJson(const tessarine_client::Json& object);
    bool operator==(const Report&) const = default;
};

// The text with the raw control characters inside its string literals escaped; everything else,
// valid JSON included, passes unchanged.
QString escapeJsonStringControlChars(const QString& text);

}  // namespace tessarine_studio::manuscript_analysis
