/*
 * Pins the wording, component and second line of the event kinds in one table, and checks record
 * access, type tests and timestamps in a second test. Each row holds a factory; the loop calls it
 * and looks at the event through AppEventPtr, so the virtual methods run the way a listener would
 * meet them. Expected texts are written out in full instead of being built from the prefixes, so a
 * change of wording in the header or source fails here. A new kind needs its own row, as nothing
 * reports a kind that has none.
 */
#include "core/events/app_events.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;
using namespace Qt::StringLiterals;

// The inner pair becomes a key and its value, so named("name", "Dune") is an object with one
// field. That is enough for most record kinds, which read just one.
Json named(const char* key, const char* value) { return Json{{key, value}}; }

// A stand-in for a protocol record: anything with toJson() converts into an EventRecord.
struct FakeRecord {
    // Holds a field that no text uses besides the name, so the "project created" row also shows
    // that extra fields do no harm. The other rows pass JSON directly; this one covers the
    // conversion through toJson().
    Json toJson() const { return Json{{"__className__", "Project"}, {"name", "Dune"}}; }
};

struct Case {
    // Appears in the failure message, as all rows share the same checks.
    const char* name;
    // A factory instead of a finished event, so that each event is built inside the loop, under
    // the trace of its own row. The lambdas return a pointer to the concrete kind, which
    // std::function converts to the common AppEventPtr.
    std::function<AppEventPtr()> make;
    EventComponent component;
    // UTF-8 text, decoded as such in the loop. The cover art rows need this for the middle dot
    // between style and genre.
    const char* text;
    // Rows for kinds without a second line expect empty text here.
    const char* subDescription;
};

TEST(AppEventsTest, EventTextsComponentsAndSubDescriptions) {
    // The doubled braces matter: {{"name", "Saga"}} is an object with one field, while {"name",
    // "Saga"} would become a list of two strings, and the nested project would not be found.
    const Json book = {{"title", "Arrival"}, {"project", {{"name", "Saga"}}}};
    // Three levels deep, chapter to draft to book, which makes the second line walk the full chain
    // to "in Second pass of Arrival".
    const Json chapter = {{"title", "Opening"}, {"draft", {{"name", "Second pass"}, {"book", {{"title", "Arrival"}}}}}};
    // The pen name sits inside the nested profile and not on the collaborator itself, as
    // CollaboratorEvent looks for it there.
    const Json collaborator = {{"profile", {{"penName", "R. Vale"}}}};
    // Rows that use the shared records above capture them by reference, which is fine because the
    // loop runs while they still exist. Several rows come in groups that cover one branch each: a
    // book with and without its project, a chapter with and without its draft, cover art with a
    // title, with none and with an empty one. The last two must give the same form, with style and
    // genre in parentheses. An approved post with an empty title, by contrast, has no fallback and
    // keeps its empty quotes.
    const Case cases[] = {
        {"project created", [] { return std::make_shared<ProjectCreatedEvent>(FakeRecord{}); }, EventComponent::project,
         "Created project \"Dune\"", ""},
        {"project edited", [] { return std::make_shared<ProjectEditedEvent>(named("name", "Dune")); },
         EventComponent::project, "Edited project \"Dune\"", ""},
        {"project deleted", [] { return std::make_shared<ProjectDeletedEvent>(named("name", "Dune")); },
         EventComponent::project, "Deleted project \"Dune\"", ""},
        {"current project",
         [] { return std::make_shared<CurrentProjectChangedEvent>(named("penName", "A"), named("name", "Dune")); },
         EventComponent::project, "Changed current project to \"Dune\"", ""},
        {"book created", [&] { return std::make_shared<BookCreatedEvent>(book); }, EventComponent::book,
         "Created book \"Arrival\"", "in Saga"},
        {"book edited", [&] { return std::make_shared<BookEditedEvent>(book); }, EventComponent::book,
         "Edited book \"Arrival\"", "in Saga"},
        {"book without its project", [] { return std::make_shared<BookCreatedEvent>(named("title", "Arrival")); },
         EventComponent::book, "Created book \"Arrival\"", ""},
        {"book deleted", [] { return std::make_shared<BookDeletedEvent>(u"Arrival"_s, u"Saga"_s); },
         EventComponent::book, "Deleted book \"Arrival\"", "in Saga"},
        {"cover uploaded, title unquoted",
         [] { return std::make_shared<CoverUploadedEvent>(named("title", "Arrival")); }, EventComponent::book,
         "Uploaded new cover for book Arrival", ""},
        {"front matter created",
         [] { return std::make_shared<FrontMatterPageCreatedEvent>(named("title", "Thanks"), u"Arrival"_s); },
         EventComponent::book, "Created front matter page \"Thanks\" in \"Arrival\"", ""},
        {"front matter without title uses its page type",
         [] {
             // The title key is present but holds a JSON null, which has to count as missing so
             // that the page type is shown. The next row leaves the key out altogether; both ways
             // must reach the same fallback.
             return std::make_shared<FrontMatterPageUpdatedEvent>(Json{{"pageType", "dedication"}, {"title", nullptr}},
                                                                  u"Arrival"_s);
         },
         EventComponent::book, "Updated front matter page \"dedication\" in \"Arrival\"", ""},
        {"front matter created without title",
         [] { return std::make_shared<FrontMatterPageCreatedEvent>(named("pageType", "epigraph"), u"Arrival"_s); },
         EventComponent::book, "Created front matter page \"epigraph\" in \"Arrival\"", ""},
        {"front matter deleted",
         [] { return std::make_shared<FrontMatterPageDeletedEvent>(u"Thanks"_s, u"Arrival"_s); }, EventComponent::book,
         "Deleted front matter page \"Thanks\" from \"Arrival\"", ""},
        {"cover art for a book",
         [] { return std::make_shared<CoverArtGeneratedEvent>(u"Mystery"_s, u"Watercolor"_s, u"Ember"_s, false); },
         EventComponent::book, "Generated cover art for \"Ember\"", "Watercolor \u00b7 Mystery"},
        {"both covers for a book",
         [] { return std::make_shared<CoverArtGeneratedEvent>(u"Mystery"_s, u"Watercolor"_s, u"Ember"_s, true); },
         EventComponent::book, "Generated front & back covers for \"Ember\"", "Watercolor \u00b7 Mystery"},
        {"cover art without a book",
         [] { return std::make_shared<CoverArtGeneratedEvent>(u"Mystery"_s, u"Watercolor"_s, std::nullopt, false); },
         EventComponent::book, "Generated cover art (Watercolor \u00b7 Mystery)", "Watercolor \u00b7 Mystery"},
        {"covers with an empty book title",
         [] { return std::make_shared<CoverArtGeneratedEvent>(u"Horror"_s, u"Vintage"_s, u""_s, true); },
         EventComponent::book, "Generated front & back covers (Vintage \u00b7 Horror)", "Vintage \u00b7 Horror"},
        {"draft created", [] { return std::make_shared<DraftCreatedEvent>(named("name", "D1")); },
         EventComponent::draft, "Created draft \"D1\"", ""},
        {"draft activated", [] { return std::make_shared<DraftActivatedEvent>(named("name", "D1")); },
         EventComponent::draft, "Activated draft \"D1\"", ""},
        {"draft renamed", [] { return std::make_shared<DraftRenamedEvent>(named("name", "D2")); },
         EventComponent::draft, "Renamed draft to \"D2\"", ""},
        {"draft deleted", [] { return std::make_shared<DraftDeletedEvent>(u"D1"_s); }, EventComponent::draft,
         "Deleted draft \"D1\"", ""},
        {"chapter created, verb second", [&] { return std::make_shared<ChapterCreatedEvent>(chapter); },
         EventComponent::chapter, "Chapter created \"Opening\"", "in Second pass of Arrival"},
        {"chapter created without nested draft",
         [] { return std::make_shared<ChapterCreatedEvent>(named("title", "Opening")); }, EventComponent::chapter,
         "Chapter created \"Opening\"", ""},
        {"chapter renamed", [] { return std::make_shared<ChapterRenamedEvent>(named("title", "Ending")); },
         EventComponent::chapter, "Renamed chapter to \"Ending\"", ""},
        {"chapter deleted", [] { return std::make_shared<ChapterDeletedEvent>(u"Ending"_s); }, EventComponent::chapter,
         "Deleted chapter \"Ending\"", ""},
        {"scene created", [] { return std::make_shared<SceneCreatedEvent>(named("title", "S")); },
         EventComponent::scene, "Created scene \"S\"", ""},
        {"scene renamed", [] { return std::make_shared<SceneRenamedEvent>(named("title", "T")); },
         EventComponent::scene, "Renamed scene to \"T\"", ""},
        {"scene deleted", [] { return std::make_shared<SceneDeletedEvent>(u"T"_s); }, EventComponent::scene,
         "Deleted scene \"T\"", ""},
        {"snapshot saved", [] { return std::make_shared<SceneSnapshotCreatedEvent>(named("title", "Before")); },
         EventComponent::scene, "Saved scene snapshot \"Before\"", ""},
        {"snapshot deleted", [] { return std::make_shared<SceneSnapshotDeletedEvent>(u"Before"_s); },
         EventComponent::scene, "Deleted scene snapshot \"Before\"", ""},
        {"sprint", [] { return std::make_shared<SprintCompletedEvent>(25, 0); }, EventComponent::scene,
         "Finished a 25-min writing sprint (0 words)", ""},
        {"ai draft", [] { return std::make_shared<AiDraftAcceptedEvent>(u"scene"_s); }, EventComponent::scene,
         "Used an AI scene draft", ""},
        {"comment added", [] { return std::make_shared<SceneCommentCreatedEvent>(); }, EventComponent::collaboration,
         "Added a comment", ""},
        {"comment resolved", [] { return std::make_shared<SceneCommentResolvedEvent>(); },
         EventComponent::collaboration, "Resolved a comment", ""},
        {"comment deleted", [] { return std::make_shared<SceneCommentDeletedEvent>(); }, EventComponent::collaboration,
         "Deleted a comment", ""},
        {"collaborator invited", [&] { return std::make_shared<CollaboratorInvitedEvent>(collaborator, u"Arrival"_s); },
         EventComponent::collaboration, "Invited \"R. Vale\" to \"Arrival\"", ""},
        {"collaborator without profile",
         [] { return std::make_shared<CollaboratorInvitedEvent>(Json::object(), u"Arrival"_s); },
         EventComponent::collaboration, "Invited \"collaborator\" to \"Arrival\"", ""},
        {"role changed, profile without pen name",
         [] {
             // Here the profile exists but has no pen name, while the row for the invited
             // collaborator has no profile at all. Both must end at the label "collaborator", so
             // the fallback can't depend on the profile being absent.
             return std::make_shared<CollaboratorRoleChangedEvent>(Json{{"profile", {{"id", "x"}}}}, u"Arrival"_s);
         },
         EventComponent::collaboration, "Updated role for \"collaborator\" in \"Arrival\"", ""},
        {"role changed", [&] { return std::make_shared<CollaboratorRoleChangedEvent>(collaborator, u"Arrival"_s); },
         EventComponent::collaboration, "Updated role for \"R. Vale\" in \"Arrival\"", ""},
        {"collaborator removed", [] { return std::make_shared<CollaboratorRemovedEvent>(u"R. Vale"_s, u"Arrival"_s); },
         EventComponent::collaboration, "Removed \"R. Vale\" from \"Arrival\"", ""},
        {"team created", [] { return std::make_shared<TeamCreatedEvent>(named("name", "Ink")); },
         EventComponent::collaboration, "Created team \"Ink\"", ""},
        {"team updated", [] { return std::make_shared<TeamUpdatedEvent>(named("name", "Ink")); },
         EventComponent::collaboration, "Updated team \"Ink\"", ""},
        {"team member invited", [] { return std::make_shared<TeamMemberInvitedEvent>(u"a@b.c"_s, u"Ink"_s); },
         EventComponent::collaboration, "Invited \"a@b.c\" to team \"Ink\"", ""},
        {"invite accepted", [] { return std::make_shared<TeamInviteAcceptedEvent>(u"Ink"_s); },
         EventComponent::collaboration, "Accepted invite to team \"Ink\"", ""},
        {"invite declined", [] { return std::make_shared<TeamInviteDeclinedEvent>(u"Ink"_s); },
         EventComponent::collaboration, "Declined invite to team \"Ink\"", ""},
        {"team left", [] { return std::make_shared<TeamLeftEvent>(u"Ink"_s); }, EventComponent::collaboration,
         "Left team \"Ink\"", ""},
        {"team project added", [] { return std::make_shared<TeamProjectAddedEvent>(u"Dune"_s, u"Ink"_s); },
         EventComponent::collaboration, "Added project \"Dune\" to team \"Ink\"", ""},
        {"team project removed", [] { return std::make_shared<TeamProjectRemovedEvent>(u"Dune"_s, u"Ink"_s); },
         EventComponent::collaboration, "Removed project \"Dune\" from team \"Ink\"", ""},
        {"discussion post", [] { return std::make_shared<DiscussionPostCreatedEvent>(u"Maps"_s); },
         EventComponent::collaboration, "Submitted discussion post \"Maps\" for review", ""},
        {"comment carries the post's title",
         [] { return std::make_shared<DiscussionCommentCreatedEvent>(u"Maps"_s); }, EventComponent::collaboration,
         "Commented on \"Maps\"", ""},
        {"post approved", [] { return std::make_shared<DiscussionPostApprovedEvent>(u"Maps"_s); },
         EventComponent::collaboration, "Approved discussion post \"Maps\"", ""},
        {"post approved, not found in the queue", [] { return std::make_shared<DiscussionPostApprovedEvent>(u""_s); },
         EventComponent::collaboration, "Approved discussion post \"\"", ""},
        {"post rejected", [] { return std::make_shared<DiscussionPostRejectedEvent>(u"Spam"_s); },
         EventComponent::collaboration, "Rejected discussion post \"Spam\"", ""},
        {"comment approved", [] { return std::make_shared<DiscussionCommentApprovedEvent>(); },
         EventComponent::collaboration, "Approved a discussion comment", ""},
        {"comment rejected", [] { return std::make_shared<DiscussionCommentRejectedEvent>(); },
         EventComponent::collaboration, "Rejected a discussion comment", ""},
        {"team deleted", [] { return std::make_shared<TeamDeletedEvent>(u"Ink"_s); }, EventComponent::collaboration,
         "Deleted team \"Ink\"", ""},
        {"member role updated", [] { return std::make_shared<TeamMemberRoleUpdatedEvent>(u"Bo"_s, u"Ink"_s); },
         EventComponent::collaboration, "Updated role for \"Bo\" in team \"Ink\"", ""},
        {"member removed", [] { return std::make_shared<TeamMemberRemovedEvent>(u"Bo"_s, u"Ink"_s); },
         EventComponent::collaboration, "Removed \"Bo\" from team \"Ink\"", ""},
    };
    for (const Case& k : cases) {
        // Lives for one pass of the loop, so a failure names just the row it belongs to. The
        // checks are EXPECT and not ASSERT, which lets the remaining rows run after a mismatch.
        SCOPED_TRACE(k.name);
        const AppEventPtr event = k.make();
        // The component is checked apart from the text, since it appears nowhere in it: a sprint
        // and an AI draft, for instance, are both filed under scene.
        EXPECT_EQ(event->component(), k.component);
        EXPECT_EQ(event->toString(), QString::fromUtf8(k.text));
        const QString sub = event->subDescription();
        // Needed besides the comparison below, because QString treats a null and an empty string
        // as equal. An event that returned QString() would pass that comparison and be caught only
        // here.
        EXPECT_FALSE(sub.isNull()) << "no sub-description is the empty text, not nothing";
        EXPECT_EQ(sub, QString::fromUtf8(k.subDescription));
    }
}

// Checks what the table can't show: the data behind the text, the type test and the time.
TEST(AppEventsTest, TextsReadTheRecordAndTimeStampIsUtcNow) {
    // Taken before the event is built, so the comparison holds however slow the machine is.
    const auto before = tessarine_client::DateTime::now();
    // Built directly on the stack, which shows that reading the record and testing the kind need
    // no shared pointer.
    const ProjectCreatedEvent event(named("name", "Dune"));
    EXPECT_TRUE(event.timestamp().isUtc());
    // At least, not later than: both times can fall on the same clock tick.
    EXPECT_GE(event.timestamp(), before);
    // The record is reachable through the getter named by the macro, with its original key intact.
    EXPECT_EQ(event.project().json()["name"], "Dune");
    EXPECT_NE(event.as<ProjectCreatedEvent>(), nullptr);
    // The created and edited kinds share their base, component, getter and field key, so only the
    // class itself tells them apart. The type test must therefore refuse a sibling and not accept
    // anything built on the same base.
    EXPECT_EQ(event.as<ProjectEditedEvent>(), nullptr);
}

}  // namespace
}  // namespace tessarine_studio
