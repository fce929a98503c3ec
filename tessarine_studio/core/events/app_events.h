/*
 * Declares the event kinds as small final classes over a few shared shapes: a record with one text
 * field, a plain name, a fixed text, or two names with a joiner. A kind hands its component and
 * wording to a protected base constructor, and the base's toString() puts the text together on
 * demand. Kinds that differ only in wording come from macros, which are undefined again at the
 * end, while kinds with extra data or a second line are written by hand. Payloads are moved in at
 * construction and read through const accessors.
 */
#pragma once

// The kinds of application event that the data layer's write facades fire. Each kind is its own
// class, so listeners can test the exact kind (event->as<SceneCreatedEvent>()).

#include "core/events/app_event.h"

#include <optional>

namespace tessarine_studio {

// prefix + the quoted text field `key` of the held record.
class RecordTextEvent : public AppEvent {
public:
    // The reference points into the event, so a listener that needs the record for longer than the
    // event lives has to copy it.
    const EventRecord& record() const { return record_; }
    QString toString() const override;

protected:
    // Protected, so that an event always has a concrete kind that listeners can test for. The
    // record comes by value and is moved on, which lets callers pass plain JSON or a protocol
    // object that converts to EventRecord.
    RecordTextEvent(EventComponent component, EventRecord record, const char* prefix, const char* key)
        : AppEvent(component), record_(std::move(record)), prefix_(prefix), key_(key) {}

private:
    EventRecord record_;
    // Just the pointers are kept, so prefix and key must outlive the event. String literals do;
    // the c_str() of a local string would dangle by the time toString() runs.
    const char* prefix_;
    const char* key_;
};

// prefix + a quoted name given as text (the record is gone, e.g. after a delete).
class NameTextEvent : public AppEvent {
public:
    const QString& name() const { return name_; }
    QString toString() const override;

protected:
    // The research-board and mind-map headers derive from this class too, so a change of this
    // signature reaches beyond the kinds declared here.
    NameTextEvent(EventComponent component, QString name, const char* prefix)
        : AppEvent(component), name_(std::move(name)), prefix_(prefix) {}

private:
    QString name_;
    const char* prefix_;
};

// A fixed text.
class FixedTextEvent : public AppEvent {
public:
    // The literal is read as Latin-1, one byte per character. A character stored as two UTF-8
    // bytes would show up as two wrong ones, so wording with such characters needs another way in.
    QString toString() const override { return QString::fromLatin1(text_); }

protected:
    FixedTextEvent(EventComponent component, const char* text) : AppEvent(component), text_(text) {}

private:
    const char* text_;
};

// The component argument is a bare enumerator name that gets pasted after EventComponent::, and
// accessor becomes the name of the public getter. The two may differ: the snapshot kind passes
// scene and revision, so it belongs to the scene component but offers revision(). The prefix must
// end in a space, since the base adds none before the quoted field. A kind that needs its own
// second line can't be made with this macro, because the generated class is final and overrides
// nothing.
#define TESSARINE_RECORD_EVENT(Kind, component, accessor, prefix, key)                      \
    class Kind final : public RecordTextEvent {                                             \
    public:                                                                                 \
        explicit Kind(EventRecord record)                                                   \
            : RecordTextEvent(EventComponent::component, std::move(record), prefix, key) {} \
        const EventRecord& accessor() const { return record(); }                            \
    };

// For kinds that have just a name to show. The constructor is explicit, so a bare QString never
// turns into an event by accident.
#define TESSARINE_NAME_EVENT(Kind, component, prefix)                                                      \
    class Kind final : public NameTextEvent {                                                              \
    public:                                                                                                \
        explicit Kind(QString name) : NameTextEvent(EventComponent::component, std::move(name), prefix) {} \
    };

// These kinds carry no payload: a listener can tell that a comment was added, but not which one or
// where.
#define TESSARINE_FIXED_EVENT(Kind, component, text)                \
    class Kind final : public FixedTextEvent {                      \
    public:                                                         \
        Kind() : FixedTextEvent(EventComponent::component, text) {} \
    };

// Projects
TESSARINE_RECORD_EVENT(ProjectCreatedEvent, project, project, "Created project ", "name")
TESSARINE_RECORD_EVENT(ProjectEditedEvent, project, project, "Edited project ", "name")
TESSARINE_RECORD_EVENT(ProjectDeletedEvent, project, project, "Deleted project ", "name")

class CurrentProjectChangedEvent final : public AppEvent {
public:
    // The text uses the project alone; the profile travels along for listeners that ask for it
    // through profile(). Both parameters have the same type, so swapped arguments would compile
    // and the project name would be looked up in the profile.
    CurrentProjectChangedEvent(EventRecord profile, EventRecord project)
        : AppEvent(EventComponent::project), profile_(std::move(profile)), project_(std::move(project)) {}
    const EventRecord& profile() const { return profile_; }
    const EventRecord& project() const { return project_; }
    QString toString() const override;

private:
    EventRecord profile_;
    EventRecord project_;
};

// Books and book matter
class BookCreatedEvent final : public RecordTextEvent {
public:
    explicit BookCreatedEvent(EventRecord book)
        : RecordTextEvent(EventComponent::book, std::move(book), "Created book ", "title") {}
    const EventRecord& book() const { return record(); }
    // Depends on the project being nested in the record: a book held without it still gets its
    // main line, but an empty second one.
    QString subDescription() const override;
};

// Same data and second line as the created kind, yet a class of its own, because listeners tell an
// edit from a creation by type.
class BookEditedEvent final : public RecordTextEvent {
public:
    explicit BookEditedEvent(EventRecord book)
        : RecordTextEvent(EventComponent::book, std::move(book), "Edited book ", "title") {}
    const EventRecord& book() const { return record(); }
    QString subDescription() const override;
};

class BookDeletedEvent final : public NameTextEvent {
public:
    // Takes both names as text, so the caller needs them in hand when it fires the event. Title
    // goes first, then project: "Arrival" and "Saga" give the line for book "Arrival" with "in
    // Saga" below it.
    BookDeletedEvent(QString title, QString projectName)
        : NameTextEvent(EventComponent::book, std::move(title), "Deleted book "),
          projectName_(std::move(projectName)) {}
    const QString& projectName() const { return projectName_; }
    QString subDescription() const override;

private:
    QString projectName_;
};

// Derives straight from AppEvent because RecordTextEvent would put quotes around the title, which
// this text leaves out.
class CoverUploadedEvent final : public AppEvent {
public:
    explicit CoverUploadedEvent(EventRecord book) : AppEvent(EventComponent::book), book_(std::move(book)) {}
    const EventRecord& book() const { return book_; }
    QString toString() const override;

private:
    EventRecord book_;
};

// A front matter page and the title of its book.
class FrontMatterPageEvent : public AppEvent {
public:
    const EventRecord& page() const { return page_; }
    const QString& bookTitle() const { return bookTitle_; }
    QString toString() const override;

protected:
    // Unlike the prefixes of the other bases, the verb comes without a trailing space, since
    // toString() starts its next piece with one. "Created" thus becomes "Created front matter page
    // ...".
    FrontMatterPageEvent(EventRecord page, QString bookTitle, const char* verb)
        : AppEvent(EventComponent::book), page_(std::move(page)), bookTitle_(std::move(bookTitle)), verb_(verb) {}

private:
    EventRecord page_;
    QString bookTitle_;
    const char* verb_;
};

class FrontMatterPageCreatedEvent final : public FrontMatterPageEvent {
public:
    FrontMatterPageCreatedEvent(EventRecord page, QString bookTitle)
        : FrontMatterPageEvent(std::move(page), std::move(bookTitle), "Created") {}
};

class FrontMatterPageUpdatedEvent final : public FrontMatterPageEvent {
public:
    FrontMatterPageUpdatedEvent(EventRecord page, QString bookTitle)
        : FrontMatterPageEvent(std::move(page), std::move(bookTitle), "Updated") {}
};

// Built on NameTextEvent and not on FrontMatterPageEvent, so code that handles the latter doesn't
// receive deletions. There is no page record either, and with it no fallback to the page type:
// whatever title the caller passes is what gets quoted.
class FrontMatterPageDeletedEvent final : public NameTextEvent {
public:
    FrontMatterPageDeletedEvent(QString pageTitle, QString bookTitle)
        : NameTextEvent(EventComponent::book, std::move(pageTitle), "Deleted front matter page "),
          bookTitle_(std::move(bookTitle)) {}
    const QString& bookTitle() const { return bookTitle_; }
    QString toString() const override;

private:
    QString bookTitle_;
};

// A cover painted by the cover art generator, with its back cover when one came too.
class CoverArtGeneratedEvent final : public AppEvent {
public:
    // Pass std::nullopt when the cover belongs to no book. With "Mystery", "Watercolor", no title
    // and false, the text is "Generated cover art" followed by style and genre in parentheses;
    // with the title "Ember" it ends in for "Ember" instead.
    CoverArtGeneratedEvent(QString genre, QString artStyle, std::optional<QString> bookTitle, bool bothCovers)
        : AppEvent(EventComponent::book),
          genre_(std::move(genre)),
          artStyle_(std::move(artStyle)),
          bookTitle_(std::move(bookTitle)),
          bothCovers_(bothCovers) {}
    const QString& genre() const { return genre_; }
    const QString& artStyle() const { return artStyle_; }
    const std::optional<QString>& bookTitle() const { return bookTitle_; }
    bool bothCovers() const { return bothCovers_; }
    QString toString() const override;
    // Also used inside toString() when there is no book title, so a change to the second line
    // changes that main line as well.
    QString subDescription() const override;

private:
    QString genre_;
    QString artStyle_;
    std::optional<QString> bookTitle_;
    bool bothCovers_;
};

// Drafts, chapters and scenes
TESSARINE_RECORD_EVENT(DraftCreatedEvent, draft, draft, "Created draft ", "name")
TESSARINE_RECORD_EVENT(DraftActivatedEvent, draft, draft, "Activated draft ", "name")
TESSARINE_RECORD_EVENT(DraftRenamedEvent, draft, draft, "Renamed draft to ", "name")
TESSARINE_NAME_EVENT(DraftDeletedEvent, draft, "Deleted draft ")

class ChapterCreatedEvent final : public RecordTextEvent {
public:
    // The verb stands second here, unlike in the other creation texts, and the tests pin this
    // order.
    explicit ChapterCreatedEvent(EventRecord chapter)
        : RecordTextEvent(EventComponent::chapter, std::move(chapter), "Chapter created ", "title") {}
    const EventRecord& chapter() const { return record(); }
    // Names the draft and its book as far as they are nested in the chapter record; without a
    // draft the line is empty, even if a book could be found elsewhere.
    QString subDescription() const override;
};
// Rename texts read "to" plus the field of the held record, so the record has to be the one from
// after the rename. The old title isn't kept.
TESSARINE_RECORD_EVENT(ChapterRenamedEvent, chapter, chapter, "Renamed chapter to ", "title")
TESSARINE_NAME_EVENT(ChapterDeletedEvent, chapter, "Deleted chapter ")

TESSARINE_RECORD_EVENT(SceneCreatedEvent, scene, scene, "Created scene ", "title")
TESSARINE_RECORD_EVENT(SceneRenamedEvent, scene, scene, "Renamed scene to ", "title")
TESSARINE_NAME_EVENT(SceneDeletedEvent, scene, "Deleted scene ")
TESSARINE_RECORD_EVENT(SceneSnapshotCreatedEvent, scene, revision, "Saved scene snapshot ", "title")
TESSARINE_NAME_EVENT(SceneSnapshotDeletedEvent, scene, "Deleted scene snapshot ")

class SprintCompletedEvent final : public AppEvent {
public:
    // Two ints in a row, minutes before words: (25, 0) reads "Finished a 25-min writing sprint (0
    // words)". Zero words is a valid result and gets no special text.
    SprintCompletedEvent(int minutes, int words) : AppEvent(EventComponent::scene), minutes_(minutes), words_(words) {}
    int minutes() const { return minutes_; }
    int words() const { return words_; }
    QString toString() const override;

private:
    int minutes_;
    int words_;
};

class AiDraftAcceptedEvent final : public AppEvent {
public:
    // The kind is set into the middle of the sentence without quotes, so it has to read as a plain
    // word there: "scene" gives "Used an AI scene draft".
    explicit AiDraftAcceptedEvent(QString kind) : AppEvent(EventComponent::scene), kind_(std::move(kind)) {}
    const QString& kind() const { return kind_; }
    QString toString() const override;

private:
    QString kind_;
};

// Comments and collaboration
TESSARINE_FIXED_EVENT(SceneCommentCreatedEvent, collaboration, "Added a comment")
TESSARINE_FIXED_EVENT(SceneCommentResolvedEvent, collaboration, "Resolved a comment")
TESSARINE_FIXED_EVENT(SceneCommentDeletedEvent, collaboration, "Deleted a comment")

// A book collaborator record and the title of the shared book.
class CollaboratorEvent : public AppEvent {
public:
    const EventRecord& collaborator() const { return collaborator_; }
    const QString& bookTitle() const { return bookTitle_; }
    QString toString() const override;

protected:
    // The base adds quotes but no spaces, so the prefix needs one at its end and the joiner one on
    // each side. "Invited " and " to " give the form Invited "name" to "book".
    CollaboratorEvent(EventRecord collaborator, QString bookTitle, const char* prefix, const char* joiner)
        : AppEvent(EventComponent::collaboration),
          collaborator_(std::move(collaborator)),
          bookTitle_(std::move(bookTitle)),
          prefix_(prefix),
          joiner_(joiner) {}

private:
    EventRecord collaborator_;
    QString bookTitle_;
    const char* prefix_;
    const char* joiner_;
};

class CollaboratorInvitedEvent final : public CollaboratorEvent {
public:
    CollaboratorInvitedEvent(EventRecord collaborator, QString bookTitle)
        : CollaboratorEvent(std::move(collaborator), std::move(bookTitle), "Invited ", " to ") {}
};

// The text says that a role changed but not to which one.
class CollaboratorRoleChangedEvent final : public CollaboratorEvent {
public:
    CollaboratorRoleChangedEvent(EventRecord collaborator, QString bookTitle)
        : CollaboratorEvent(std::move(collaborator), std::move(bookTitle), "Updated role for ", " in ") {}
};

// prefix + quoted first + joiner + quoted second.
class TwoNameEvent : public AppEvent {
public:
    const QString& first() const { return first_; }
    const QString& second() const { return second_; }
    QString toString() const override;

protected:
    // Same spacing rule as for collaborators: prefix, quoted first, joiner and quoted second are
    // joined as they are.
    TwoNameEvent(EventComponent component, QString first, QString second, const char* prefix, const char* joiner)
        : AppEvent(component), first_(std::move(first)), second_(std::move(second)), prefix_(prefix), joiner_(joiner) {}

private:
    QString first_;
    QString second_;
    const char* prefix_;
    const char* joiner_;
};

// firstName and secondName serve twice, as constructor parameters and as names of the public
// getters. Inside the constructor the parameter hides the getter of the same name, so std::move()
// gets the argument. Choose names that suit both uses, such as invitee and teamName.
#define TESSARINE_TWO_NAME_EVENT(Kind, component, firstName, secondName, prefix, joiner)                              \
    class Kind final : public TwoNameEvent {                                                                          \
    public:                                                                                                           \
        Kind(QString firstName, QString secondName)                                                                   \
            : TwoNameEvent(EventComponent::component, std::move(firstName), std::move(secondName), prefix, joiner) {} \
        const QString& firstName() const { return first(); }                                                          \
        const QString& secondName() const { return second(); }                                                        \
    };

// Works from plain names, unlike the invited and role-changed kinds, so the "collaborator"
// fallback for a missing pen name doesn't apply; the caller supplies the label to show.
TESSARINE_TWO_NAME_EVENT(CollaboratorRemovedEvent, collaboration, collaboratorName, bookTitle, "Removed ", " from ")

TESSARINE_RECORD_EVENT(TeamCreatedEvent, collaboration, team, "Created team ", "name")
TESSARINE_RECORD_EVENT(TeamUpdatedEvent, collaboration, team, "Updated team ", "name")
TESSARINE_TWO_NAME_EVENT(TeamMemberInvitedEvent, collaboration, invitee, teamName, "Invited ", " to team ")
TESSARINE_NAME_EVENT(TeamInviteAcceptedEvent, collaboration, "Accepted invite to team ")
TESSARINE_NAME_EVENT(TeamInviteDeclinedEvent, collaboration, "Declined invite to team ")
TESSARINE_NAME_EVENT(TeamLeftEvent, collaboration, "Left team ")
TESSARINE_TWO_NAME_EVENT(TeamProjectAddedEvent, collaboration, projectName, teamName, "Added project ", " to team ")
TESSARINE_TWO_NAME_EVENT(TeamProjectRemovedEvent, collaboration, projectName, teamName, "Removed project ",
                         " from team ")
TESSARINE_NAME_EVENT(TeamDeletedEvent, collaboration, "Deleted team ")
TESSARINE_TWO_NAME_EVENT(TeamMemberRoleUpdatedEvent, collaboration, memberName, teamName, "Updated role for ",
                         " in team ")
TESSARINE_TWO_NAME_EVENT(TeamMemberRemovedEvent, collaboration, memberName, teamName, "Removed ", " from team ")

// Community discussions. A new post waits for a moderator; the moderation events go straight on
// the bus (no notification).
class DiscussionPostCreatedEvent final : public NameTextEvent {
public:
    explicit DiscussionPostCreatedEvent(QString title)
        : NameTextEvent(EventComponent::collaboration, std::move(title), "Submitted discussion post ") {}
    const QString& title() const { return name(); }
    // Wraps the base text instead of replacing it, so the title keeps its place and quotes: "Maps"
    // gives Submitted discussion post "Maps" for review.
    QString toString() const override { return NameTextEvent::toString() + QStringLiteral(" for review"); }
};
// Carries the title of the post commented on.
TESSARINE_NAME_EVENT(DiscussionCommentCreatedEvent, collaboration, "Commented on ")
TESSARINE_NAME_EVENT(DiscussionPostApprovedEvent, collaboration, "Approved discussion post ")
TESSARINE_NAME_EVENT(DiscussionPostRejectedEvent, collaboration, "Rejected discussion post ")
TESSARINE_FIXED_EVENT(DiscussionCommentApprovedEvent, collaboration, "Approved a discussion comment")
TESSARINE_FIXED_EVENT(DiscussionCommentRejectedEvent, collaboration, "Rejected a discussion comment")

#undef TESSARINE_RECORD_EVENT
#undef TESSARINE_NAME_EVENT
#undef TESSARINE_FIXED_EVENT
#undef TESSARINE_TWO_NAME_EVENT

}  // namespace tessarine_studio
