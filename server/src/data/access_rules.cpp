// Who may call what: one rule per method, checked before any method runs. A method without a rule
// is refused. Each rule is a level the caller needs on every record the call names (by id, as a
// record it updates, or as a parent of the record it carries).

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

#include <functional>
#include <unordered_map>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

using Access = DataServiceImpl::Access;

// Book-scoped roles: a viewer reads and comments, an editor also saves scene text, a co-author
// makes every other write inside the book; deleting the book or project, inviting and changing
// roles are the owner's. A team member reads its team and the projects shared with it; its admins
// also invite; everything else in a team is its owner's.
const std::unordered_map<std::string_view, Access>& rules() {
    // The map is built on the first call and then shared, so later lookups cost one hash search.
    // Its keys are views of string literals, which last as long as the program; a key built at run
    // time would leave a dangling view here. The order of the entries means nothing, and a
    // repeated key keeps just one of them, so a method must be listed once with the level it
    // really needs. The text before the dot is the endpoint and the text after it the method,
    // spelled exactly as the caller's method definition has them.
    static const std::unordered_map<std::string_view, Access> table = {
    // author
    {"author.getAuthorProfile", Access::Read},
    {"author.updateProfile", Access::Write},
    {"author.setAiEnabled", Access::Write},
    {"author.setSetupStep", Access::Write},
    {"author.setThemePalette", Access::Write},
    {"author.setAccentColor", Access::Write},
    {"author.setAutoSaveDelay", Access::Write},
    {"author.updateDailyWordGoal", Access::Write},
    {"author.setMyPassword", Access::Open},
    // colorScheme
    {"colorScheme.listMySchemes", Access::Read},
    {"colorScheme.getPublicSchemes", Access::Read},
    {"colorScheme.saveScheme", Access::Write},
    {"colorScheme.saveCopy", Access::Read},
    {"colorScheme.deleteScheme", Access::Write},
    // backup
    {"backup.listSchedules", Access::Read},
    {"backup.createSchedule", Access::Write},
    {"backup.updateSchedule", Access::Write},
    {"backup.deleteSchedule", Access::Write},
    {"backup.runNow", Access::Write},
    // cloudStorage
    {"cloudStorage.listConnections", Access::Read},
    {"cloudStorage.startOAuth", Access::Write},
    {"cloudStorage.completeOAuth", Access::Write},
    {"cloudStorage.disconnect", Access::Write},
    {"cloudStorage.listFolders", Access::Read},
    {"cloudStorage.createFolder", Access::Write},
    // connectorOAuth: a request belongs to nobody yet; its unguessable id, expiry and single
    // decision are checked by the methods themselves
    {"connectorOAuth.getPendingConsent", Access::Open},
    {"connectorOAuth.approveConsent", Access::Open},
    {"connectorOAuth.denyConsent", Access::Open},
    // releases
    {"releases.getLatestRelease", Access::Read},
    // downloadAccess
    {"downloadAccess.getDownloadLinks", Access::Read},
    // supportTicket
    {"supportTicket.submit", Access::Write},
    {"supportTicket.uploadAttachment", Access::Write},
    {"supportTicket.listMyTickets", Access::Read},
    {"supportTicket.listComments", Access::Read},
    {"supportTicket.listAttachments", Access::Read},
    {"supportTicket.addComment", Access::Write},
    // bugReport
    {"bugReport.submit", Access::Write},
    {"bugReport.uploadAttachment", Access::Write},
    {"bugReport.listMyReports", Access::Read},
    {"bugReport.listComments", Access::Read},
    {"bugReport.listAttachments", Access::Read},
    {"bugReport.addComment", Access::Write},
    // emailIdp
    {"emailIdp.login", Access::Open},
    {"emailIdp.startRegistration", Access::Open},
    {"emailIdp.verifyRegistrationCode", Access::Open},
    {"emailIdp.finishRegistration", Access::Open},
    {"emailIdp.startPasswordReset", Access::Open},
    {"emailIdp.verifyPasswordResetCode", Access::Open},
    {"emailIdp.finishPasswordReset", Access::Open},
    // jwtRefresh
    {"jwtRefresh.refreshAccessToken", Access::Open},
    // admin
    {"admin.ping", Access::Open},
    {"admin.searchAuthors", Access::Admin},
    {"admin.logImpersonationStart", Access::Admin},
    // aiChat
    {"aiChat.chat", Access::Write},
    // aiGenerate
    {"aiGenerate.generate", Access::Write},
    // aiEditor
    {"aiEditor.analyzeText", Access::Write},
    // manuscriptAnalysis
    {"manuscriptAnalysis.analyzeBook", Access::Write},
    // nameGenerator
    {"nameGenerator.generateNames", Access::Write},
    {"nameGenerator.recordHistory", Access::Write},
    {"nameGenerator.getHistory", Access::Read},
    {"nameGenerator.deleteHistory", Access::Write},
    // userApiKeys
    {"userApiKeys.listKeys", Access::Read},
    {"userApiKeys.saveKey", Access::Write},
    {"userApiKeys.verifyKey", Access::Write},
    {"userApiKeys.setEnabled", Access::Write},
    {"userApiKeys.deleteKey", Access::Write},
    {"userApiKeys.saveLocalConnection", Access::Write},
    {"userApiKeys.setLocalVerified", Access::Write},
    {"userApiKeys.getToolPreferences", Access::Read},
    {"userApiKeys.setToolPreference", Access::Write},
    // social
    {"social.getPublicAuthors", Access::Read},
    {"social.getPublicAuthorById", Access::Read},
    {"social.getMyFavorites", Access::Read},
    {"social.favoriteAuthor", Access::Write},
    {"social.unfavoriteAuthor", Access::Write},
    {"social.addPublishedWork", Access::Write},
    {"social.updatePublishedWork", Access::Write},
    {"social.deletePublishedWork", Access::Write},
    // blog
    {"blog.getMyBlog", Access::Read},
    {"blog.createBlog", Access::Write},
    {"blog.updateBlog", Access::Write},
    {"blog.getMyPosts", Access::Owner},
    {"blog.createPost", Access::Write},
    {"blog.updatePost", Access::Write},
    {"blog.publishPost", Access::Write},
    {"blog.unpublishPost", Access::Write},
    {"blog.deletePost", Access::Write},
    // discussion
    // Posts and comments are everyone's once approved; the methods check what the caller sees.
    {"discussion.getPosts", Access::Open},
    {"discussion.getMyPosts", Access::Open},
    {"discussion.getComments", Access::Open},
    {"discussion.getMyVotes", Access::Open},
    {"discussion.votePost", Access::Open},
    {"discussion.voteComment", Access::Open},
    {"discussion.createPost", Access::Open},
    {"discussion.createComment", Access::Open},
    {"discussion.getPendingPosts", Access::Moderator},
    {"discussion.getPendingComments", Access::Moderator},
    {"discussion.approvePost", Access::Moderator},
    {"discussion.rejectPost", Access::Moderator},
    {"discussion.approveComment", Access::Moderator},
    {"discussion.rejectComment", Access::Moderator},
    // team
    {"team.getTeamsIOwnWithMembers", Access::Read},
    {"team.getMyTeamMemberships", Access::Read},
    {"team.createTeam", Access::Write},
    {"team.updateTeam", Access::Owner},
    {"team.deleteTeam", Access::Owner},
    {"team.inviteMember", Access::Write},
    {"team.updateMemberRole", Access::Owner},
    {"team.removeMember", Access::Owner},
    {"team.acceptInvite", Access::Invitee},
    {"team.declineInvite", Access::Invitee},
    {"team.leaveTeam", Access::Read},
    {"team.getTeamProjects", Access::Read},
    {"team.getTeamSharedProjects", Access::Read},
    {"team.getMyOwnedProjects", Access::Read},
    {"team.addProjectToTeam", Access::Owner},
    {"team.removeProjectFromTeam", Access::Owner},
    // chat
    {"chat.connect", Access::Read},
    {"chat.getUnreadCount", Access::Read},
    {"chat.markRead", Access::Read},
    // notifications
    {"notifications.getNotifications", Access::Read},
    {"notifications.createNotification", Access::Write},
    {"notifications.markAsRead", Access::Write},
    {"notifications.markAllAsRead", Access::Write},
    {"notifications.deleteNotification", Access::Write},
    {"notifications.deleteAllNotifications", Access::Write},
    // notificationPreferences
    {"notificationPreferences.getPreferences", Access::Read},
    {"notificationPreferences.setPreference", Access::Write},
    // activityLog
    {"activityLog.getActivitiesForAuthor", Access::Read},
    {"activityLog.logActivity", Access::Write},
    // quest
    {"quest.getQuestBoard", Access::Read},
    {"quest.getLeaderboard", Access::Read},
    {"quest.getHistory", Access::Read},
    {"quest.recordAction", Access::Write},
    {"quest.getPendingCelebrations", Access::Read},
    {"quest.acknowledgeCompletions", Access::Write},
    {"quest.setQuestsEnabled", Access::Write},
    // projects
    {"projects.getProjectsForAuthor", Access::Read},
    {"projects.getFullProjectsForAuthor", Access::Read},
    {"projects.getAuthorCurrentProject", Access::Read},
    // Any project the author reads may be their current one (a team member opens a shared one).
    {"projects.setAuthorCurrentProject", Access::Read},
    {"projects.createProject", Access::Write},
    {"projects.updateProject", Access::Owner},
    {"projects.deleteProject", Access::Owner},
    {"projects.togglePinProject", Access::Owner},
    {"projects.getBooksForProject", Access::Read},
    {"projects.createBook", Access::Write},
    {"projects.updateBook", Access::Write},
    {"projects.renameBook", Access::Write},
    {"projects.deleteBook", Access::Owner},
    {"projects.getDraftsForBook", Access::Read},
    {"projects.createDraft", Access::Write},
    {"projects.renameDraft", Access::Write},
    {"projects.setDraftActive", Access::Write},
    {"projects.deleteDraft", Access::Write},
    {"projects.getChaptersAndScenesForDraft", Access::Read},
    {"projects.createChapter", Access::Write},
    {"projects.renameChapter", Access::Write},
    {"projects.deleteChapter", Access::Write},
    {"projects.createScene", Access::Write},
    {"projects.renameScene", Access::Write},
    {"projects.deleteScene", Access::Write},
    {"projects.updateSceneSynopsis", Access::Write},
    {"projects.reorderScene", Access::Write},
    {"projects.getSceneContent", Access::Read},
    {"projects.saveSceneContent", Access::Text},
    {"projects.getSceneLastUpdated", Access::Read},
    {"projects.getProjectWordCount", Access::Read},
    {"projects.getTodaysWordGoal", Access::Read},
    {"projects.getWordGoalHistory", Access::Read},
    // bookPart
    {"bookPart.createPart", Access::Write},
    {"bookPart.renamePart", Access::Write},
    {"bookPart.deletePart", Access::Write},
    {"bookPart.reorderParts", Access::Write},
    {"bookPart.assignChapterToPart", Access::Write},
    // frontMatter
    {"frontMatter.getPagesForBook", Access::Read},
    {"frontMatter.createPage", Access::Write},
    {"frontMatter.updatePage", Access::Write},
    {"frontMatter.deletePage", Access::Write},
    // comment
    {"comment.getCommentsForScene", Access::Read},
    {"comment.createComment", Access::Comment},
    {"comment.replyToComment", Access::Comment},
    {"comment.deleteComment", Access::Comment},
    {"comment.resolveComment", Access::Comment},
    {"comment.unresolveComment", Access::Comment},
    // sceneTags
    {"sceneTags.getTagsForScene", Access::Read},
    {"sceneTags.getAllTags", Access::Read},
    {"sceneTags.createTag", Access::Write},
    {"sceneTags.linkTagToScene", Access::Write},
    {"sceneTags.unlinkTagFromScene", Access::Write},
    // sceneRevisions
    {"sceneRevisions.getRevisionsForScene", Access::Read},
    {"sceneRevisions.createRevision", Access::Write},
    {"sceneRevisions.deleteRevision", Access::Write},
    // search
    {"search.search", Access::Read},
    // bookFormat
    {"bookFormat.listMyFormats", Access::Read},
    {"bookFormat.getPublicFormats", Access::Read},
    {"bookFormat.saveFormat", Access::Write},
    {"bookFormat.saveCopy", Access::Read},
    {"bookFormat.deleteFormat", Access::Write},
    {"bookFormat.assignFormatToBook", Access::Write},
    // collaborator
    {"collaborator.getCollaboratorsForBook", Access::Read},
    {"collaborator.getSharedWithMe", Access::Read},
    {"collaborator.getMyBooksWithCollaborators", Access::Read},
    {"collaborator.inviteCollaborator", Access::Owner},
    {"collaborator.updateRole", Access::Owner},
    {"collaborator.removeCollaborator", Access::Leave},
    {"collaborator.acceptInvite", Access::Invitee},
    // fileUpload
    {"fileUpload.uploadAvatar", Access::Write},
    {"fileUpload.uploadCover", Access::Write},
    {"fileUpload.uploadPictureBookIllustration", Access::Write},
    {"fileUpload.uploadPlanningThumbnail", Access::Write},
    {"fileUpload.uploadResearchBoardImage", Access::Write},
    // plot
    {"plot.getPlot", Access::Read},
    {"plot.getPlotsForProject", Access::Read},
    {"plot.getPlotsForBook", Access::Read},
    {"plot.createPlotFromRequest", Access::Write},
    {"plot.updatePlot", Access::Write},
    {"plot.archivePlot", Access::Write},
    {"plot.deletePlot", Access::Write},
    {"plot.createPlotBookFromRequest", Access::Write},
    {"plot.updatePlotBook", Access::Write},
    {"plot.deletePlotBook", Access::Write},
    {"plot.createPlotPartFromRequest", Access::Write},
    {"plot.updatePlotPart", Access::Write},
    {"plot.deletePlotPart", Access::Write},
    {"plot.assignChapterToPart", Access::Write},
    {"plot.createPlotChapterFromRequest", Access::Write},
    {"plot.updatePlotChapter", Access::Write},
    {"plot.deletePlotChapter", Access::Write},
    {"plot.createPlotSceneFromRequest", Access::Write},
    {"plot.updatePlotScene", Access::Write},
    {"plot.deletePlotScene", Access::Write},
    // plotThread
    {"plotThread.listThreads", Access::Read},
    {"plotThread.getCells", Access::Read},
    {"plotThread.createThread", Access::Write},
    {"plotThread.updateThread", Access::Write},
    {"plotThread.deleteThread", Access::Write},
    {"plotThread.setCell", Access::Write},
    // timeline
    {"timeline.getTimelinesForProject", Access::Read},
    {"timeline.createTimeline", Access::Write},
    {"timeline.updateTimeline", Access::Write},
    {"timeline.deleteTimeline", Access::Write},
    {"timeline.createTimelineLane", Access::Write},
    {"timeline.updateTimelineLane", Access::Write},
    {"timeline.deleteTimelineLane", Access::Write},
    {"timeline.createTimelineEvent", Access::Write},
    {"timeline.updateTimelineEvent", Access::Write},
    {"timeline.deleteTimelineEvent", Access::Write},
    // world
    {"world.getAllNodes", Access::Read},
    {"world.createNode", Access::Write},
    {"world.updateNode", Access::Write},
    {"world.deleteNode", Access::Write},
    {"world.moveNode", Access::Write},
    {"world.getTemplates", Access::Read},
    {"world.saveTemplate", Access::Write},
    {"world.deleteTemplate", Access::Write},
    // worldNodeMention
    {"worldNodeMention.getMentionedWorldNodes", Access::Read},
    {"worldNodeMention.getMentionedScenes", Access::Read},
    {"worldNodeMention.syncMentions", Access::Text},
    // mindMap
    {"mindMap.getMindMapsForProject", Access::Read},
    {"mindMap.createMindMap", Access::Write},
    {"mindMap.updateMindMap", Access::Write},
    {"mindMap.deleteMindMap", Access::Write},
    // researchBoard
    {"researchBoard.getResearchBoardsForProject", Access::Read},
    {"researchBoard.createResearchBoard", Access::Write},
    {"researchBoard.updateResearchBoard", Access::Write},
    {"researchBoard.deleteResearchBoard", Access::Write},
    {"researchBoard.scrapeMetadata", Access::Read},
    // note
    {"note.getNotesForProject", Access::Read},
    {"note.createNote", Access::Write},
    {"note.updateNote", Access::Write},
    {"note.deleteNote", Access::Write},
    // planningFolder
    {"planningFolder.getFoldersForProject", Access::Read},
    {"planningFolder.createFolder", Access::Write},
    {"planningFolder.updateFolder", Access::Write},
    {"planningFolder.deleteFolder", Access::Write},
    // task
    {"task.getTasks", Access::Read},
    {"task.getTeamTasks", Access::Read},
    {"task.createTask", Access::Write},
    {"task.updateTask", Access::Write},
    // projectUpdates
    {"projectUpdates.connect", Access::Read},
    // releaseUpdates
    {"releaseUpdates.connect", Access::Read},
    // notificationUpdates
    {"notificationUpdates.connect", Access::Read},
    // presence
    {"presence.connect", Access::Read},
    // screenplay
    {"screenplay.getDocument", Access::Read},
    {"screenplay.createDocument", Access::Write},
    {"screenplay.saveBlocks", Access::Write},
    {"screenplay.importFdx", Access::Write},
    {"screenplay.exportScript", Access::Read},
    {"screenplay.listSeasons", Access::Read},
    {"screenplay.createSeason", Access::Write},
    {"screenplay.updateSeason", Access::Write},
    {"screenplay.moveSeason", Access::Write},
    {"screenplay.deleteSeason", Access::Write},
    {"screenplay.getSeasonBoard", Access::Read},
    {"screenplay.createEpisodeDocument", Access::Write},
    {"screenplay.updateEpisode", Access::Write},
    {"screenplay.moveEpisode", Access::Write},
    {"screenplay.deleteEpisode", Access::Write},
    {"screenplay.updateTitlePage", Access::Write},
    {"screenplay.listBibleEntries", Access::Read},
    {"screenplay.upsertBibleEntry", Access::Write},
    // comicBook
    {"comicBook.getDocumentsForProject", Access::Read},
    {"comicBook.getDocument", Access::Read},
    {"comicBook.getSpreads", Access::Read},
    {"comicBook.createDocument", Access::Write},
    {"comicBook.saveDocumentLayout", Access::Write},
    // pictureBook
    {"pictureBook.getDocumentsForProject", Access::Read},
    {"pictureBook.getDocument", Access::Read},
    {"pictureBook.getSpreads", Access::Read},
    {"pictureBook.createDocument", Access::Write},
    {"pictureBook.saveDocumentLayout", Access::Write},
    {"pictureBook.getAssetsForProject", Access::Read},
    {"pictureBook.updateAssetAltText", Access::Write},
    {"pictureBook.deleteAsset", Access::Write},
    // illustration
    {"illustration.generate", Access::Write},
    {"illustration.variant", Access::Write},
    {"illustration.approveAsset", Access::Write},
    {"illustration.rejectAsset", Access::Write},
    {"illustration.listCharacterSheets", Access::Read},
    {"illustration.saveCharacterSheet", Access::Write},
    {"illustration.deleteCharacterSheet", Access::Write},
    {"illustration.listStyleBibles", Access::Read},
    {"illustration.saveStyleBible", Access::Write},
    {"illustration.deleteStyleBible", Access::Write},
    // creativeReview
    {"creativeReview.listThreads", Access::Read},
    {"creativeReview.createThread", Access::Write},
    {"creativeReview.reply", Access::Write},
    {"creativeReview.resolve", Access::Write},
    {"creativeReview.listRevisions", Access::Read},
    {"creativeReview.createRevision", Access::Write},
    // creativeProgress
    {"creativeProgress.getCreativeProgress", Access::Read},
    {"creativeProgress.updateCreativeProgressTargets", Access::Write},
    // coverComposition
    {"coverComposition.saveProseCover", Access::Write},
    // coverArtGenerator
    {"coverArtGenerator.generateCoverArt", Access::Write},
    {"coverArtGenerator.getHistory", Access::Read},
    {"coverArtGenerator.deleteHistory", Access::Write},
    };
    return table;
}

// Tells ids of people from ids of content by the field or parameter name alone, matched exactly:
// "ownerId" counts, "newOwnerId" would not. Two places depend on it in opposite ways. namedRecords
// leaves these ids out of the record checks, while actingSession takes them as a sign of whom the
// call is for. Adding a name here therefore removes a check on that id and may also switch the
// session a call runs under.
bool namesAnAuthor(std::string_view name) {
    return name == "authorId" || name == "profileId" || name == "authorProfileId" || name == "moderatorId" ||
           name == "authUserId" || name == "ownerId" || name == "assignedToProfileId" || name == "favoritedAuthorId" ||
           name == "approvedById";
}

// Decides from the start of the method name, without its endpoint, whether the "id" field of a
// carried record belongs to something new. "createBook" and "inviteMember" give true;
// "updateBook", "saveFormat" and "upsertBibleEntry" give false, so an id they carry is looked up
// and checked when it is already stored. A new method that updates an existing record should not
// begin with one of these words, or namedRecords will pass over the id it updates.
bool createsRecords(std::string_view method) {
    for (std::string_view verb : {"create", "add", "log", "submit", "record", "invite", "generate"})
        if (method.starts_with(verb)) return true;
    return false;
}

// Brings an id to the one spelling that toString gives, so that ids can be compared and
// deduplicated as plain strings. Anything that is not a string, or does not parse, becomes empty
// text instead of an error; callers treat that as no id at all.
std::string uuidText(const Json& value) {
    // The type has to be tested first, because get_ref to a string throws on any other kind of
    // JSON value.
    if (!value.is_string()) return {};
    try {
        return UuidValue::parse(value.get_ref<const std::string&>()).toString();
    } catch (const std::exception&) {
        // A malformed id ends here as empty text, which the add step in namedRecords drops, so a
        // bad argument is not reported as an error by the access check.
        return {};
    }
}

}  // namespace

// Looks up the level for one method by joining the two names into the table's key form. An empty
// result means that the table has no entry, which enforceAccess treats the same as Refused.
std::optional<DataServiceImpl::Access> DataServiceImpl::accessRule(std::string_view endpoint, std::string_view method) {
    std::string key;
    // The extra one is for the dot: "team" and "leaveTeam" reserve 4 + 9 + 1 = 14 characters, so
    // the appends below need no further allocation.
    key.reserve(endpoint.size() + method.size() + 1);
    key.append(endpoint).append(".").append(method);
    // The string turns into a view for the search only, and nothing keeps that view once find
    // returns.
    auto it = rules().find(key);
    if (it == rules().end()) return std::nullopt;
    return it->second;
}

// Works out the highest level the session has on one record by collecting every way it can reach
// it: as the record's owner, by a role on its book, through a team, as an invitee, through a
// shared project, or because the record is public. Each step can only raise the level, and
// ownership returns at once since nothing is above it. The use of std::max here and of >= in
// enforceAccess relies on the Level values being declared in rising order: None, Read, Text,
// Write, Owner.
DataServiceImpl::Level DataServiceImpl::levelOn(const StoredRecord& record, const Session& session) const {
    if (record.owner == session.authorId) return Level::Owner;
    Level level = Level::None;
    // The role comes from the book the record belongs to, so a single role on the book covers the
    // records inside it.
    switch (roleOn(bookOf(record), session)) {
        case Role::Owner:
            // The book's owner has full rights on a record in the book even when record.owner is
            // another author.
            return Level::Owner;
        case Role::CoAuthor:
            level = Level::Write;
            break;
        case Role::Editor:
            // Text lies between Read and Write: it passes projects.saveSceneContent and
            // worldNodeMention.syncMentions, but not projects.renameScene, which asks for Write.
            level = Level::Text;
            break;
        case Role::Viewer:
            // Read is also enough for the Comment rule, which is how a viewer gets to write
            // comments.
            level = Level::Read;
            break;
        case Role::None:
            break;
    }
    // A team's own record is identified by its id, any other record by the team it mentions in its
    // body. A record without a team gives empty text and skips the whole block.
    const std::string teamId = record.className == "Team" ? record.id : record.body.value("teamId", std::string());
    if (!teamId.empty()) {
        auto team = store_.get(teamId);
        // The id is taken from data, so the class is checked as well; an id that finds nothing, or
        // finds another kind of record, gives no rights.
        if (team && team->className == "Team") {
            // The team's owner gets Owner not only on the team but on each record that carries its
            // teamId, whoever owns that record.
            if (team->owner == session.authorId) return Level::Owner;
            // All membership rows of the team are read and only accepted ones of this author
            // count. A missing acceptedAt and a null one both read as null, so an invitation that
            // is still pending gives nothing in this loop.
            for (const auto& m : store_.listBy("TeamMember", "teamId", teamId)) {
                if (m.body.value("profileId", std::string()) != session.authorId ||
                    m.body.value("acceptedAt", Json()).is_null())
                    continue;
                // An admin reaches Write, which is what team.inviteMember asks for, while
                // team.updateMemberRole asks for Owner and stays closed to them. Taking the
                // maximum keeps a higher level found earlier: a co-author of the book (Write) who
                // is a plain team member (Read) still ends with Write.
                level = std::max(level, m.body.value("role", std::string()) == "admin" ? Level::Write : Level::Read);
            }
        }
    }
    // Lets invitees read their own invitation before the membership loop above would count them.
    // Accepting it does not rest on this level; enforceAccess asks isInvitee again for that.
    if ((record.className == "TeamMember" || record.className == "BookCollaborator") && isInvitee(record, session))
        level = std::max(level, Level::Read);
    // A project is looked up by its own id and any other record by the project it lies in, so
    // sharing a project opens its contents too. This step gives no more than Read; writing has to
    // come from a book role or a team role above.
    if (teamReadsProject(record.className == "Project" ? record.id : record.projectId, session))
        level = std::max(level, Level::Read);
    // Formats, colour schemes and blogs an author publishes are everyone's to read (and copy).
    if ((record.className == "BookFormat" || record.className == "CustomColorScheme" || record.className == "Blog") &&
        flagOf(record.body, "isPublic"))
        level = std::max(level, Level::Read);
    // Still None when no step matched, and that is too low for every rule compared against a
    // level.
    return level;
}

// Collects the stored records a call refers to, so that enforceAccess can check each and
// actingSession can see who owns them. It walks the parameters by their declared types rather than
// by the shape of the JSON, and looks at single ids, records, lists of records and lists of ids.
// An id that matches nothing in the store adds no record, so the result can be empty even when the
// call carries ids; finding out that a record is missing is left to the method itself.
std::vector<StoredRecord> DataServiceImpl::namedRecords(const Call& call) const {
    std::vector<StoredRecord> out;
    std::set<std::string> seen;
    // Empty text and repeated ids stop here before the store is asked, so a list that names one
    // record fifty times costs a single lookup and yields a single entry.
    auto add = [&](const std::string& id) {
        if (id.empty() || !seen.insert(id).second) return;
        auto record = store_.get(id);
        // Profiles are public by their id; who may act for whom is checked with the arguments.
        if (record && record->className != "AuthorProfile") out.push_back(std::move(*record));
    };
    // Worked out once, because it depends on the method's name and not on the argument being
    // walked.
    const bool creates = createsRecords(call.method.name);
    // Held in a std::function because the lambda calls itself for nested values, which a lambda
    // stored in a plain auto variable cannot do by name.
    std::function<void(const Json&, const RecordDef&, int)> addRecord = [&](const Json& value, const RecordDef& def,
                                                                             int depth) {
        // A value of the wrong shape names no records; find below needs an object.
        if (!value.is_object()) return;
        // Going through the schema's fields means that extra keys a caller sends are ignored,
        // however they are named.
        for (const auto& f : def.fields) {
            auto it = value.find(f.name);
            if (it == value.end()) continue;
            // A value carried inside the record (a review's target) names records as well.
            if (const RecordDef* inner = schema_.record(f.type); inner && !inner->hasId && depth < 2)
                addRecord(*it, *inner, depth + 1);
            // Author ids are skipped since they stand for people, not for records the caller needs
            // a level on.
            if (f.type != "UUID" || namesAnAuthor(f.name)) continue;
            // Just the id is passed over. The record's other UUID fields are still added, so
            // creating something under an existing parent requires the level on that parent.
            if (f.name == "id" && creates) continue;  // a new record's own id is checked when it is stored
            // For an update this includes the record's own id as well as the parents it carries.
            // Moving a record to another parent therefore needs the level on the new parent too,
            // not just on the record.
            add(uuidText(*it));
        }
    };
    // The method's definition drives the walk, so arguments it does not declare are never looked
    // at here.
    for (const auto& p : call.method.params) {
        const Json& value = call.arg(p.name);
        // An optional argument that was left out or sent as null names nothing.
        if (value.is_null()) continue;
        if (p.type == "UUID") {
            if (!namesAnAuthor(p.name)) add(uuidText(value));
        } else if (const RecordDef* def = schema_.record(p.type)) {
            // Records passed directly start at depth 0. A value inside one is walked at depth 1
            // and a value inside that at depth 2, where the depth test stops any further descent.
            // This bounds the recursion even if a type in the schema contains itself.
            addRecord(value, *def, 0);
        } else if (const RecordDef* elem = schema_.record(listElement(p.type)); elem && value.is_array()) {
            // Every item starts again at depth 0, and the shared set of seen ids still removes
            // repeats between items, such as the one parent that many of them name.
            for (const auto& item : value) addRecord(item, *elem, 0);
        } else if (p.type == "List<UUID>" && value.is_array() && !namesAnAuthor(p.name)) {
            // Items that are not valid ids turn into empty text and drop out, without affecting
            // the rest of the list.
            for (const auto& item : value) add(uuidText(item));
        }
    }
    return out;
}

// Applies the table's rule to one call and either returns or throws. The rules that do not depend
// on records (Open, Moderator, Admin) are settled first, without reading the named records. For
// the rest, every named record has to pass, so a call that joins records of two books needs the
// level on both. A call that names no stored record passes the loop unchecked, which makes the
// table a limit on records, not on the session as such. All refusals carry the same text, so the
// reply does not tell which rule or record failed.
void DataServiceImpl::enforceAccess(const Call& call) const {
    // A method missing from the table and one marked Refused end in the same way, so forgetting to
    // list a new method closes it instead of opening it.
    const std::optional<Access> rule = accessRule(call.method.endpoint, call.method.name);
    if (!rule || *rule == Access::Refused) throw ApiError(403, "Forbidden");
    if (*rule == Access::Open) return;
    // Moderators act on everyone's posts and comments; nobody else does.
    if (*rule == Access::Moderator) {
        // The rule is settled by who the caller is. The author's level on the post or comment is
        // not consulted.
        if (!isModerator(call.session.authorId)) throw ApiError(403, "Forbidden");
        return;
    }
    // Administrators act as themselves here, never as the author they view as.
    if (*rule == Access::Admin) {
        // A non-empty impersonatedBy means that the session is the viewed author's. actingSession
        // returns early for the admin endpoint with that field cleared, so an administrator's own
        // calls pass the first half of this test.
        if (!call.impersonatedBy.empty() || !isAdmin(call.session.authorId)) throw ApiError(403, "Forbidden");
        return;
    }
    // One record that fails is enough to refuse the whole call, whatever levels the others have.
    for (const auto& record : namedRecords(call)) {
        // Kept apart from the level, because for the Invitee and Leave rules being the invited
        // person counts in its own right, even though it is worth only Read in levelOn.
        const bool invitation =
            (record.className == "TeamMember" || record.className == "BookCollaborator") && isInvitee(record, call.session);
        const Level level = levelOn(record, call.session);
        // Starts as refused, so a case that does not set it cannot let the call through.
        bool allowed = false;
        switch (*rule) {
            case Access::Read:
            case Access::Comment:
                // Both rules ask for the same level here. Keeping them as two names lets the table
                // say which calls write comments and lets either threshold change without the
                // other.
                allowed = level >= Level::Read;
                break;
            case Access::Text:
                allowed = level >= Level::Text;
                break;
            case Access::Write:
                allowed = level >= Level::Write;
                break;
            case Access::Owner:
                // Write is not enough here, so a co-author can rename a book but not delete it.
                allowed = level >= Level::Owner;
                break;
            case Access::Invitee:
                // The invitation itself is the invitee's alone; what else the call names is read.
                allowed = invitation || (record.className != "TeamMember" && record.className != "BookCollaborator" &&
                                         level >= Level::Read);
                break;
            case Access::Leave:
                // Used by collaborator.removeCollaborator: the people concerned may remove
                // themselves, and an owner may remove anyone. A co-author with Write is refused
                // for somebody else's entry.
                allowed = invitation || level >= Level::Owner;
                break;
            // These four were dealt with before the loop. They are listed so that the switch
            // covers the whole enum without a default, which lets the compiler warn when a new
            // rule is added and not handled.
            case Access::Open:
            case Access::Moderator:
            case Access::Admin:
            case Access::Refused:
                break;
        }
        if (!allowed) throw ApiError(403, "Forbidden");
    }
}

// Chooses the session a call runs under while an administrator views as another author. It returns
// the target's session if an argument names the target, or if any record the call refers to
// belongs to them, and otherwise the caller's own. impersonatedBy is an output: the
// administrator's id when the session was switched, empty in every other case. It only picks the
// identity; the access check afterwards has to run on the session returned here for the choice to
// have effect.
Session DataServiceImpl::actingSession(const MethodDef& method, const Json& args, const Session& session,
                                       std::string& impersonatedBy) const {
    // Cleared before the first return, so a value left in the caller's string cannot make an
    // ordinary call look like an impersonated one.
    impersonatedBy.clear();
    // Admin calls keep the administrator's own session, which the Admin rule depends on. Arguments
    // that are not an object have no names to search.
    if (method.endpoint == "admin" || !args.is_object()) return session;
    // With no author being viewed, the call stays with the session it came with.
    const auto target = targetSession(session);
    if (!target) return session;
    const std::string& id = target->authorId;
    // Once true it stays true: naming the target in any one argument is enough, even if another
    // argument names somebody else.
    bool forTarget = false;
    for (const auto& p : method.params) {
        auto it = args.find(p.name);
        if (it == args.end() || it->is_null()) continue;
        if (p.type == "UUID" && namesAnAuthor(p.name)) {
            // Compared in normalised spelling, so an id sent in another accepted form still
            // matches. A malformed one becomes empty text.
            forTarget = forTarget || uuidText(*it) == id;
        } else if (p.type == "AuthorProfile" && it->is_object()) {
            // For a profile, the record's own id is the author's id, unlike other records, where
            // the author stands in a separate field.
            forTarget = forTarget || uuidText(it->value("id", Json())) == id;
        } else if (schema_.record(p.type) && it->is_object()) {
            // A missing key reads as null and so as empty text. Lists are not searched in this
            // loop; the records they name are covered by the owner test below.
            for (const char* key : {"authorId", "authorProfileId", "ownerId"})
                forTarget = forTarget || uuidText(it->value(key, Json())) == id;
        }
    }
    // The store is read only when the arguments alone did not settle the question.
    if (!forTarget) {
        // namedRecords needs a Call, so one is put together with the caller's session just for
        // this search. Its result is used for ownership only and no access is decided from it.
        const Call probe{method, args, session};
        for (const auto& record : namedRecords(probe)) forTarget = forTarget || record.owner == id;
    }
    // Everything else (teams, chat, keys, tickets) stays the administrator's own. A call that
    // joins both authors' records fails the checks of the one it acts as.
    if (!forTarget) return session;
    // Set together with the switch of session, so a non-empty value goes with the target's session
    // and nothing else. It keeps the real caller's id, which the returned session no longer shows.
    impersonatedBy = session.authorId;
    return *target;
}

}  // namespace tessarine_server::data
