/*
 * Builds the display texts of the application events: toString() gives the main line and
 * subDescription() the second one. Events that hold a record look their words up in it when the
 * text is asked for, while the others join strings handed over at construction. Prefixes, verbs
 * and joiners mostly come from the constructors in the header, so wording is split between the two
 * files.
 */
#include "core/events/app_events.h"

namespace tessarine_studio {

namespace {

// A missing key gives a null QString, which joins like empty text, so an incomplete record
// shortens a line instead of failing.
QString field(const EventRecord& record, std::string_view key) { return record.text(key).value_or(QString()); }

// "in <project name>" for a book; nothing when the server left the nested project out.
QString inProjectOf(const EventRecord& book) {
    const auto project = book.nested("project");
    // The result has to be non-null even when there is nothing to say, because the event tests
    // check isNull() on the second line.
    if (project.isEmpty()) return QStringLiteral("");
    return QStringLiteral("in ") + field(project, "name");
}

}  // namespace

QString RecordTextEvent::toString() const { return QString::fromLatin1(prefix_) + quoted(field(record_, key_)); }

QString NameTextEvent::toString() const { return QString::fromLatin1(prefix_) + quoted(name_); }

QString TwoNameEvent::toString() const {
    return QString::fromLatin1(prefix_) + quoted(first_) + QString::fromLatin1(joiner_) + quoted(second_);
}

QString CurrentProjectChangedEvent::toString() const {
    return QStringLiteral("Changed current project to ") + quoted(field(project_, "name"));
}

QString BookCreatedEvent::subDescription() const { return inProjectOf(book()); }

QString BookEditedEvent::subDescription() const { return inProjectOf(book()); }

QString BookDeletedEvent::subDescription() const { return QStringLiteral("in ") + projectName_; }

QString CoverUploadedEvent::toString() const {
    // The title is deliberately not quoted here, unlike every other event text.
    return QStringLiteral("Uploaded new cover for book ") + field(book_, "title");
}

QString FrontMatterPageEvent::toString() const {
    // A page without a title is named by its page type.
    const auto title = page_.text("title");
    // The choice hangs on the optional, not on the text's length: a title that is returned but
    // empty is still used.
    const QString label = title ? *title : field(page_, "pageType");
    return QString::fromLatin1(verb_) + QStringLiteral(" front matter page ") + quoted(label) + QStringLiteral(" in ") +
           quoted(bookTitle_);
}

QString FrontMatterPageDeletedEvent::toString() const {
    return NameTextEvent::toString() + QStringLiteral(" from ") + quoted(bookTitle_);
}

QString CoverArtGeneratedEvent::toString() const {
    const QString kind = bothCovers_ ? QStringLiteral("front & back covers") : QStringLiteral("cover art");
    // An unset title and an empty one both lead to the fallback below, where style and genre stand
    // in for the book.
    if (bookTitle_ && !bookTitle_->isEmpty())
        return QStringLiteral("Generated ") + kind + QStringLiteral(" for \"") + *bookTitle_ + QLatin1Char('"');
    return QStringLiteral("Generated ") + kind + QStringLiteral(" (") + subDescription() + QLatin1Char(')');
}

// Style comes first here, although the constructor takes the genre first.
QString CoverArtGeneratedEvent::subDescription() const { return artStyle_ + QStringLiteral(" \u00b7 ") + genre_; }

QString ChapterCreatedEvent::subDescription() const {
    const auto draft = chapter().nested("draft");
    if (draft.isEmpty()) return QStringLiteral("");
    // The text grows outwards as far as the nested records reach: draft "Second pass" of book
    // "Arrival" gives "in Second pass of Arrival", and without the book it ends after the draft
    // name.
    QString text = QStringLiteral("in ") + field(draft, "name");
    const auto book = draft.nested("book");
    if (!book.isEmpty()) text += QStringLiteral(" of ") + field(book, "title");
    return text;
}

QString SprintCompletedEvent::toString() const {
    return QStringLiteral("Finished a ") + QString::number(minutes_) + QStringLiteral("-min writing sprint (") +
           QString::number(words_) + QStringLiteral(" words)");
}

QString AiDraftAcceptedEvent::toString() const {
    return QStringLiteral("Used an AI ") + kind_ + QStringLiteral(" draft");
}

QString CollaboratorEvent::toString() const {
    // Shown by pen name; a collaborator without a profile (or pen name) stays anonymous.
    const auto penName = collaborator_.nested("profile").text("penName");
    const QString label = penName ? *penName : QStringLiteral("collaborator");
    return QString::fromLatin1(prefix_) + quoted(label) + QString::fromLatin1(joiner_) + quoted(bookTitle_);
}

}  // namespace tessarine_studio
