/*
 * Holds the help texts in code and answers lookups on them. Small helpers turn string literals
 * into sections, steps and shortcuts, buildTopics assembles these into topics, and helpTopics
 * keeps the result as one constant list built on first use. topicById hands out references into
 * that list, while visibleHelpTopics returns filtered copies for the AI setting and a caller's
 * test on app sections. The id strings are shared keys: changing one in buildTopics means changing
 * it in helpTopicSection and in callers too.
 */
#include "ui/help/help_content.h"

namespace tessarine_studio {

namespace {

// Builds one section with the optional parts last. With nullptr the picture stays unset and
// HelpSectionView adds none, while a name with no readable file behind it still gives a dashed box
// naming that file. The AI flag comes after the picture, so a flagged section without a picture
// has to pass nullptr first. Heading and body are decoded as UTF-8 because the texts hold dashes
// and key symbols.
HelpSection section(const char* heading, const char* body, QStringList steps = {}, const char* screenshot = nullptr,
                    bool ai = false) {
    HelpSection s;
    s.requiresAi = ai;
    s.heading = QString::fromUtf8(heading);
    s.body = QString::fromUtf8(body);
    s.steps = std::move(steps);
    if (screenshot) s.screenshot = QString::fromLatin1(screenshot);
    return s;
}

// Keeps the order of the literals. HelpSectionView adds the numbers from that order, so a step
// text carries none of its own. An empty list gives the same result as leaving the steps out.
QStringList steps(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* i : items) list << QString::fromUtf8(i);
    return list;
}

// Takes pairs of key text and description, in that order. These are display strings for
// HelpShortcutsTable and bind no keys, so a shortcut changed in the app has to be changed here as
// well. With no rows, addTopicBody leaves out the table and its title.
std::vector<HelpShortcut> shortcuts(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<HelpShortcut> list;
    for (const auto& [k, d] : rows) list.push_back({QString::fromUtf8(k), QString::fromUtf8(d)});
    return list;
}

// Fills HelpTopic by position, so the values here must follow the order of the struct's fields;
// swapping title and summary would still compile, since both are strings. The id is a key,
// compared exactly by topicById and helpTopicSection, whereas title and summary are what the
// reader sees.
HelpTopic topic(bool ai, const char* id, HelpIcon icon, const char* title, const char* summary,
                std::vector<HelpSection> sections, std::vector<HelpShortcut> keys) {
    return HelpTopic{ai,
                     QString::fromLatin1(id),
                     icon,
                     QString::fromUtf8(title),
                     QString::fromUtf8(summary),
                     std::move(sections),
                     std::move(keys)};
}

// Runs once, from helpTopics. The order of the push_back calls is the order of the browser's list.
// Adjacent literals are joined with nothing between them, so a line that is continued must end in
// its own space or the words run together. Parameters are positional, so a section with a picture
// but no steps passes {} for the steps. Numbers and names in the texts are plain words and follow
// no setting or constant.
std::vector<HelpTopic> buildTopics() {
    std::vector<HelpTopic> t;
    // Being first makes this topic the fallback of topicById and, unless the placeholder test
    // hides it, the row the browser opens on. If it is hidden, the browser starts on the next
    // visible topic, while topicById still falls back to Dashboard because it searches the
    // unfiltered list. The double line break in the first body gives a blank line, which the
    // plain-text labels keep.
    t.push_back(topic(
        false, "dashboard", HelpIcon::dashboard, "Dashboard",
        "A read-only overview of your entire writing library at a glance.",
        {section("What the Dashboard shows",
                 "The Dashboard gathers statistics across all of your projects: how many books, drafts, chapters and "
                 "scenes you have, your word totals, the progress of your tasks, recent discussion activity and your "
                 "quest progression.\n\nThere is nothing to configure here — it simply reflects your work.",
                 {}, "dashboard_overview.png"),
         section("Refreshing the numbers",
                 "The figures load when the Dashboard opens. To fetch them again, use the refresh icon in its header.",
                 steps({"Open the Dashboard from the navigation rail.",
                        "Tap the refresh icon in the top-right of the header."})),
         section("Recent activity and the full log",
                 "The \"Recent Activity\" panel previews the Activity Log. \"View all\" opens the full log with search "
                 "and a filter by component; \"Back to Dashboard\" returns you here.",
                 steps({"On the Dashboard, look at the \"Recent Activity\" panel.",
                        "Click \"View all\" to open the full Activity Log.",
                        "Search or filter by component to narrow the history."}),
                 "dashboard_activity.png"),
         section("Your quest progress",
                 "With quests enabled, the Dashboard shows a level banner and cards for your total points, the points "
                 "still available and your active quests. The full quest board lives in the Quests section.")},
        {}));
    // The project types are written out twice, in the body of the section on creating a project
    // and in its fourth step, so a change to one needs the same change in the other. The section
    // on finding a project passes neither steps nor a picture and takes the defaults for both.
    t.push_back(topic(
        false, "projects", HelpIcon::projects, "Projects", "Browse, search, create and manage your writing projects.",
        {section("The project library",
                 "Every project appears as a card with its books, chapter and scene counts and when it was last "
                 "edited. Pinned projects are kept close at hand.",
                 {}, "projects_library.png"),
         section("Creating a project",
                 "A project needs a title and a type: Fiction, Screenplay, Non-Fiction, Poetry or Other. Fiction and "
                 "Screenplay projects start with world-building folders. You can change the type later.",
                 steps({"Open Projects from the navigation rail.", "Click \"New Project\".", "Give it a title.",
                        "Pick a project type (Fiction, Screenplay, Non-Fiction, Poetry or Other).",
                        "Confirm — it opens ready for its first book."}),
                 "projects_new.png"),
         section("Finding a project",
                 "The search field filters your projects by title while you type. Pin the projects you use most to "
                 "keep them on top."),
         section("Creating a book",
                 "Create books from a project's details, from the Workspace tree or from the Command Palette. Only a "
                 "title is required; subtitle and genre are optional.",
                 steps({"Open a project (click its card to see its details).", "Choose \"New Book\".",
                        "Enter a title, and optionally a subtitle and genre.",
                        "Confirm — the book is added to the project, ready for its first draft and chapters in the "
                        "Workspace."}),
                 "projects_new_book.png"),
         section("Editing a book's details",
                 "The book details dialog holds the title, subtitle, genre, status, target word count, year published, "
                 "ISBN, description and cover upload, and a permanent Delete Book.",
                 steps({"Open the book from the project details or the Workspace tree.",
                        "Choose \"Edit\" to open the book details dialog.",
                        "Update any fields, upload a cover if you like, and save."}),
                 "projects_edit_book.png")},
        {}));
    // helpTopicSection has no entry for this id, so the placeholder test isn't asked about it. No
    // section carries the AI flag either, so the topic reads the same with AI on or off and is one
    // of those that keep the browser's list from being empty. With no picture named, no dashed
    // boxes appear here.
    t.push_back(topic(
        false, "storybook", HelpIcon::storybook, "Storybooks",
        "Build illustrated storybooks page by page, with reusable visual references and export previews.",
        {section("Create a storybook project", "Storybooks use the Storybook (Picture Book) project type.",
                 steps({"Open Projects and choose New project.", "Select the Storybook project type and enter a title.",
                        "Open the project from the Projects list to reach its page workspace."})),
         section("Lay out pages and illustrations",
                 "Each page holds text and image elements. Use the layout controls to arrange them and the "
                 "illustration browser to place art."),
         section("Generate and review art",
                 "Generate candidate images, approve the one you want, make variants or reject the rest. Visual "
                 "references keep characters and style consistent.",
                 steps({"Open the illustration tools for the current page.",
                        "Add or select visual references before generating when consistency matters.",
                        "Review candidates and approve the image that belongs on the page."})),
         section("Preview and export", "Preview the finished book, then export it as PDF or EPUB.")},
        {}));
    // The id has a hyphen where import_export has an underscore. Lookups compare it exactly, so
    // topicById with comic_book finds no match and returns Dashboard instead of this topic. Like
    // storybook, it has no app section and isn't subject to the placeholder test.
    t.push_back(topic(
        false, "comic-book", HelpIcon::comic, "Comic Books",
        "Compose comic pages with panels, lettering elements, reading order, and export previews.",
        {section(
             "Create a comic book project",
             "Comic books use the Comic Book project type, organised in spreads, pages, panels and lettering.",
             steps({"Open Projects and choose New project.", "Select the Comic Book project type and enter a title.",
                    "Open the project to use the comic page editor and page rail."})),
         section("Build pages and panels",
                 "Use the page rail to move between pages. Move and resize panels on the page, or start from a panel "
                 "template."),
         section("Add lettering and references",
                 "Add elements to a panel or to the page, write lines with the Script line composer, and use the "
                 "inspector for panel assignment, reading order and presentation."),
         section("Preview and export", "Preview the pages in reading order; export PDF, EPUB and a print-cover PDF.")},
        {}));
    // Six sections of heading and body, with no steps, pictures or flags, so both views show the
    // same six whatever the AI setting. The file formats are listed in the topic's summary and
    // again in the import and export section, so both places need the edit when one changes.
    t.push_back(topic(
        false, "screenplay", HelpIcon::screenplay, "Screenplays and series",
        "Write structured scripts, organize episodes, and exchange FDX, PDF, Fountain, Markdown, or DOCX files.",
        {section("Writing a script",
                 "Scripts are made of screenplay elements such as Scene Heading, Action, Character and Dialogue. Enter "
                 "creates the next element; Tab and Shift+Tab cycle its type. The Screenplay Element Labels preference "
                 "shows or hides the labels."),
         section("Series tools",
                 "Organise episodes by season, plan them on the Season Board and keep your world in the Series Bible."),
         section("Beat board", "Track each beat through the columns Outline, Draft, Revised and Final."),
         section("Import and export",
                 "Import FDX, Fountain, Markdown and DOCX; unknown FDX styles must be resolved first. Export FDX and "
                 "PDF, plus Fountain, Markdown and DOCX locally. You are warned before a lossy FDX export, and Try "
                 "again repeats a failed export."),
         section("Review and history",
                 "Comment on the document or a block, reply, resolve and reopen. Snapshots are taken automatically or "
                 "named by you; Copy payload copies a snapshot's content."),
         section("Creative progress",
                 "Words you write count towards daily goals and quests; formats with pages or panels have their own "
                 "targets.")},
        {}));
    // The AI panels section is the flagged one here: it passes {} for the steps and nullptr for
    // the picture just to reach the flag. The topic shows seven sections with AI on and six with
    // it off. The tabs section speaks of shortcuts below, which holds because addTopicBody puts
    // the table after the sections. A doubled backslash in the key texts is one backslash on
    // screen.
    t.push_back(
        topic(false, "workspace", HelpIcon::workspace, "Workspace",
              "Your main writing environment: project tree, tabbed splittable editor, and a context toolbar of writing "
              "tools.",
              {section("The three panes",
                       "The project tree sits on the left, the tabbed editor in the centre and the context toolbar of "
                       "writing tools on the right.",
                       {}, "workspace_overview.png"),
               section("The tree: Books, World Building and Planning",
                       "The tree has three stacked sections — Books, World Building and Planning — each collapsible "
                       "and resizable.",
                       {}, "workspace_tree.png"),
               section("Navigating the tree",
                       "Click an item to open it as a tab. When the tree has the focus, use the arrow keys, Enter or "
                       "Space to open, F2 to rename and Delete to delete.",
                       steps({"Click a chapter or scene to open it as a tab.",
                              "Collapse a section header, or drag a divider, to focus on one section.",
                              "Press Ctrl / ⌘ + \\ to hide or show the whole tree."})),
               section("Tabs and splitting",
                       "Drag a tab to a side of the editor to split it. The tab shortcuts below move between tabs.", {},
                       "workspace_split.png"),
               section("Writing tools (context toolbar)",
                       "The right-hand rail holds panels such as goals, tags, comments, search and revisions. Ctrl / ⌘ "
                       "+ Alt + a letter opens or closes each one.",
                       {}, "workspace_tools.png"),
               section("AI panels",
                       "AI Assist helps with the passage you are writing; AI Chat lets you talk through your story.",
                       {}, nullptr, true),
               section("Distraction-free writing", "Hide everything but the page while you write.",
                       steps({"Press Ctrl / ⌘ + Shift + F to enter distraction-free mode.", "Press Escape to exit."}))},
              shortcuts({{"Ctrl / ⌘ + Space", "Open the Command Palette from anywhere"},
                         {"Ctrl / ⌘ + Shift + P", "Open the Command Palette (when an input method takes Ctrl + Space)"},
                         {"Ctrl / ⌘ + \\", "Show or hide the project tree"},
                         {"Ctrl / ⌘ + Tab", "Cycle to the next tab"},
                         {"Ctrl / ⌘ + Shift + Tab", "Cycle to the previous tab"},
                         {"Ctrl / ⌘ + 1 … 9", "Jump to tab 1 through 9"},
                         {"Ctrl / ⌘ + W", "Close the active tab"},
                         {"Ctrl / ⌘ + F", "Search within the current manuscript"},
                         {"Ctrl / ⌘ + Shift + F", "Toggle distraction-free mode"},
                         {"Ctrl / ⌘ + Shift + T", "Open Track Changes (also Alt + T)"},
                         {"Ctrl / ⌘ + Shift + C", "Open Comments (also Alt + C)"},
                         {"Ctrl / ⌘ + Alt + \\", "Collapse or expand the writing-tools toolbar"},
                         {"Ctrl / ⌘ + Alt + G", "Open Goals & Insights"},
                         {"Ctrl / ⌘ + Alt + Q", "Open the Quest Tracker"},
                         {"Ctrl / ⌘ + Alt + A", "Open Scene Tags"},
                         {"Ctrl / ⌘ + Alt + W", "Open World Building"},
                         {"Ctrl / ⌘ + Alt + L", "Open Timeline Events"},
                         {"Ctrl / ⌘ + Alt + C", "Open Comments"},
                         {"Ctrl / ⌘ + Alt + T", "Open Track Changes"},
                         {"Ctrl / ⌘ + Alt + S", "Open Search"},
                         {"Ctrl / ⌘ + Alt + K", "Open Spellcheck"},
                         {"Ctrl / ⌘ + Alt + R", "Open Snapshots"},
                         {"Ctrl / ⌘ + Alt + ,", "Open toolbar Settings"},
                         {"Ctrl / ⌘ + Alt + I", "Open AI Assist"},
                         {"Ctrl / ⌘ + Alt + H", "Open AI Chat"},
                         {"Ctrl / ⌘ + Alt + D", "Open Read Aloud"},
                         {"Ctrl / ⌘ + Alt + B", "Open Copy for Blog"},
                         {"Ctrl / ⌘ + Alt + Y", "Open Style Check"},
                         {"Esc", "Exit distraction-free mode"},
                         {"↑ / ↓", "Move selection in the tree (when focused)"},
                         {"Enter / Space", "Open the selected tree item"},
                         {"F2", "Rename the selected tree item"},
                         {"Delete", "Delete the selected tree item"}})));
    // The picture belongs to the first section and the steps to the second, so the page shows the
    // board image before the numbered steps. Column names appear in the first body and again in
    // the last step, so renaming a column touches both.
    t.push_back(topic(
        false, "tasks", HelpIcon::tasks, "Tasks", "A Kanban board for tracking the work on a project.",
        {section("The task board",
                 "Tasks sit in the columns To Do, In Progress and Completed. Drag a card to change its status.", {},
                 "tasks_board.png"),
         section(
             "Creating and editing tasks", "Add a task from the board and open it again to change it.",
             steps({"Click \"New Task\" (or the add control on a column).", "Enter a title and any details, then save.",
                    "Drag the card to In Progress or Completed as the work moves along."}))},
        {}));
    // One table serves several tools, so descriptions say where a key works: some start with the
    // words Mind map, and the zoom rows name three views in brackets. The placeholder test can't
    // hide this topic, as helpTopicSection has no entry for it. The last section covers two tools
    // and names no picture.
    t.push_back(
        topic(false, "planning", HelpIcon::planning, "Planning",
              "Visual tools for structuring your story: mind maps, timelines, research boards, plot grids and notes.",
              {section("Mind maps", "Add, rename and connect nodes; the keys below speed up the editing.", {},
                       "planning_mindmap.png"),
               section("Timelines",
                       "A timeline uses Timestamp or Numeric mode (fixed after the first event), with an optional "
                       "prefix and suffix. Events can be points or ranges on lanes, with Main as the default lane; "
                       "overlapping events stack. Axis labels follow the zoom. Create, edit and drag events, zoom in "
                       "and out, or fit the whole timeline to the view.",
                       {}, "planning_timeline.png"),
               section("Research boards",
                       "A freeform board for notes, images and links. Zoom in and out; Escape clears the selection and "
                       "Delete removes it.",
                       {}, "planning_research.png"),
               section("Plot grids and notes",
                       "Plot grids follow your threads across chapters; notes hold freeform text. Both live in "
                       "multi-level folders that you reorder by dragging.")},
              shortcuts({{"Tab", "Mind map: add a connected node"},
                         {"Double-click", "Mind map: rename a node"},
                         {"Enter", "Mind map: save the node you're editing"},
                         {"Right-click", "Mind map: select a node's whole branch"},
                         {"Ctrl / ⌘ + L", "Mind map: auto-arrange the layout"},
                         {"Ctrl / ⌘ + =", "Zoom in (mind map, timeline, board)"},
                         {"Ctrl / ⌘ + -", "Zoom out (mind map, timeline, board)"},
                         {"Ctrl / ⌘ + 0", "Fit to view (mind map, timeline, board)"},
                         {"Esc", "Deselect the current node or item"},
                         {"Delete", "Delete the selected node or item"}})));
    t.push_back(topic(
        false, "collaboration", HelpIcon::collaboration, "Collaboration", "Teams, shared books and team tasks.",
        {section("Teams and sharing", "Work with others in teams, and share single books with collaborators.", {},
                 "collaboration_overview.png"),
         section("Inviting people to a team",
                 "Invite people by email or pen name. Invitations to an email without an account wait until that "
                 "person signs up.",
                 steps({"Open a team you own.", "Choose to add a member and enter their email or pen name.",
                        "Set their role and send the invitation."})),
         section(
             "Real-time team chat",
             "Each team has a chat button in the navigation rail. Messages arrive live, and the chat reconnects by "
             "itself.",
             steps({"Click your team's chat button in the navigation rail.", "Type in the \"Message the team…\" box.",
                    "Press Enter or the send button — teammates see it in real time."}),
             "collaboration_chat.png"),
         section(
             "Sharing a book",
             "Invite collaborators to a single book as Editor or Viewer, and follow them under \"Books I'm Sharing\".",
             steps({"Open the book you want to share and go to its details page.",
                    "Invite a collaborator by email or pen name.",
                    "Choose their access — Editor or Viewer — and send the invite.",
                    "Track shared books and their collaborators under \"Books I'm Sharing\" in Collaboration."}),
             "collaboration_sharing.png"),
         section(
             "Books shared with you",
             "Invitations wait as Pending under \"Shared with Me\" until you accept them; then Open edits the book and "
             "Leave removes you.",
             steps({"Go to Collaboration and find the \"Shared with Me\" section.",
                    "Click \"Accept\" on a pending invitation.", "Click \"Open\" to edit the book in the Workspace.",
                    "Use \"Leave\" to remove yourself from a book you no longer need."}),
             "collaboration_shared_with_me.png")},
        {}));
    // Two rules stand close together here and differ: discussion posts and comments wait for
    // approval, blog posts do not, so keep that contrast when editing either section. If a
    // picture's file isn't found, its section still shows, with a box holding the file name in the
    // picture's place.
    t.push_back(topic(
        false, "social", HelpIcon::social, "Social", "Connect with other authors, join discussions and publish a blog.",
        {section("Authors and discussions", "Find other authors, follow their profiles and take part in discussions.",
                 {}, "social_authors.png"),
         section("Moderation: posts and comments are reviewed first",
                 "Every discussion post and comment waits for a moderator's approval before others see it. Moderators "
                 "get a Moderation tab for the queue.",
                 {}, "social_moderation.png"),
         section("Setting up your blog", "Your blog has a title, an optional description and a slug you can edit.",
                 steps({"Open Social and go to My Blog.", "Give your blog a title (and optionally a description).",
                        "Create it — you can edit these settings and the slug anytime."}),
                 "social_blog_setup.png"),
         section("Writing and publishing blog posts",
                 "Posts open in the Workspace editor, start as \"Untitled Post\" and stay drafts until you turn "
                 "Publish on. Blog posts are not moderated.",
                 steps({"In My Blog, choose \"New Post\" — it opens in the Workspace editor.",
                        "Give the post a title and write your content.",
                        "Toggle Publish when it is ready; toggle it off to unpublish.",
                        "Reopen a post to edit it, or delete it if you no longer need it."}),
                 "social_blog_post.png")},
        {}));
    // The quests setting plays no direct part in the filtering: visibleHelpTopics looks at the AI
    // setting and the caller's placeholder test. Whether this topic is hidden along with the
    // quests section is up to that test.
    t.push_back(topic(false, "quests", HelpIcon::quests, "Quests",
                      "Optional gamification: quests, points, levels and rewards.",
                      {section("How quests work", "Writing activities earn points, and points raise your level.", {},
                               "quests_overview.png"),
                       section("Leaderboard, rewards and history",
                               "Tabs show the leaderboard, your rewards and your history. Gamification can be switched "
                               "off in Settings.")},
                      {}));
    // This is the one topic built with true as its first argument, so visibleHelpTopics drops it
    // whole when AI is off. That check comes before the section filter, so for the browser's list
    // the sections need no flag of their own. With AI on, the placeholder test can still hide the
    // topic through its tools entry in helpTopicSection.
    t.push_back(topic(
        true, "tools", HelpIcon::tools, "Tools", "Standalone AI-powered helpers for your writing.",
        {section("AI Editor", "Get an editor's suggestions on a passage of your manuscript.", {},
                 "tools_ai_editor.png"),
         section("Name Generator",
                 "Choose the name type, genre, an optional setting, gender and how many names (5, 10, 15 or 20). "
                 "Earlier results stay in the history, and names you like can be saved into World Building.",
                 steps({"Open Tools and choose the Name Generator.",
                        "Set the name type, genre, optional setting, gender and count.",
                        "Generate, then copy names or save ones you like to World Building."}),
                 "tools_name_generator.png"),
         section(
             "Cover Art Generator",
             "Pick an art style, palette and size, optionally a back cover, and a book from the selector (\"None\" by "
             "default) to apply the result to as its front or back cover.",
             steps({"Open Tools and choose the Cover Art Generator.",
                    "Pick the book from the book selector so the cover can be applied to it (or leave it on \"None\").",
                    "Choose an art style, palette and size, then generate.",
                    "Use \"Set as Front Cover\" (or Back Cover) to apply it to the selected book."}),
             "tools_cover_generator.png"),
         section("Manuscript analysis", "A statistical analysis of your manuscript's pacing, length and readability.")},
        {}));
    // The id has an underscore while the matching enumerator is importExport; the table in
    // helpTopicSection is what links the two. Picture names start with the topic id and then name
    // the section, as in import_export_matter.png, and HelpScreenshot looks them up under
    // images/help/ unchanged.
    t.push_back(
        topic(false, "import_export", HelpIcon::importExport, "Import & Export",
              "Bring work in from other apps and publish it out to standard formats.",
              {section("Importing",
                       "Import a Scrivener project (.scriv or .zip), Markdown (.md) or Word (DOCX) into the active "
                       "project as a new book.",
                       steps({"Open Import & Export.", "Pick the card that matches your source format.",
                              "Choose the file and confirm the import."}),
                       "import_export_import.png"),
               section("Scrivener import: how your binder is mapped",
                       "The binder's draft folder becomes the book, its folders chapters and its documents scenes; "
                       "front matter and research come along as front matter pages and a research board.",
                       steps({"Open (or create) the project the book should land in.",
                              "Choose the Scrivener card and select your .scriv folder or .zip.",
                              "Set the book title and draft name, and toggle front matter / research on or off.",
                              "Confirm — chapters, scenes, front matter and a research board are created for you."}),
                       "import_export_scrivener.png"),
               section("Exporting", "Export a book as EPUB, PDF or Word.", {}, "import_export_export.png"),
               section("Front matter and back matter pages",
                       "The export dialog lists the matter pages to include and the order they appear in.",
                       steps({"Open the export card for your format (EPUB, PDF or Word).",
                              "Review the front/back matter checklist and tick the pages to include.",
                              "Generate the file — front matter leads, chapters follow, back matter closes it out."}),
                       "import_export_matter.png")},
              {}));
    // The last two sections name the same picture, so replacing that file changes both. The
    // channel names Both, In-app, Email and Off occur in the last section's body and in its second
    // step and have to stay alike. With no entry in helpTopicSection and no flags set, the topic
    // is listed for either AI setting and whatever the placeholder test says.
    t.push_back(topic(
        false, "profile", HelpIcon::profile, "Profile", "Edit your author profile and choose how you are notified.",
        {section("Opening your profile", "Your profile opens from the profile card in the navigation rail.",
                 steps({"Click your profile card at the bottom of the navigation rail.",
                        "Choose \"Edit Profile\" from the menu.",
                        "Switch between the Profile and Notifications tabs at the top of the dialog."}),
                 "profile_edit.png"),
         section("Editing your details",
                 "Change your picture, pen name, bio, website and whether your profile is public.",
                 steps({"Tap the avatar to upload a new picture.", "Update your pen name, bio and website as needed.",
                        "Turn \"Public profile\" on to be discoverable in Social, or off to stay private.",
                        "Press Save to apply your changes."}),
                 "profile_edit_info.png"),
         section(
             "Published works", "List the works you have published on your profile.",
             steps({"On the Profile tab, scroll to Published Works and choose \"Add\".",
                    "Fill in the title and any optional details, then confirm.",
                    "Edit or delete existing works from the list at any time.", "Press Save to keep your changes."}),
             "profile_works.png"),
         section("Notification settings",
                 "Choose in-app and email channels for each kind of event; changes are saved immediately.", {},
                 "profile_notifications.png"),
         section(
             "Choosing a channel for each event",
             "Events come in three groups; each can go to Both, In-app, Email or Off. New accounts start with Both.",
             steps({"Open Edit Profile and switch to the Notifications tab.",
                    "For each event group, pick Both, In-app, Email or Off.",
                    "Your choice takes effect right away — email needs a verified address on your account to arrive."}),
             "profile_notifications.png")},
        {}));
    // The AI flag follows a real picture name here, so no nullptr is needed. There are six
    // sections with AI on; with it off, visibleHelpTopics and helpTopicContent both leave out the
    // one on API keys and five remain, in the same order. The five built-in schemes and the
    // seventeen colours in five groups are counts typed into the text, so a change in the app must
    // be counted again here.
    t.push_back(topic(
        false, "settings", HelpIcon::settings, "Settings", "Personalise the app and manage your preferences.",
        {section("Appearance and behaviour",
                 "Choose the colour scheme, accent colour and tree section style, set the auto-save delay and turn "
                 "quests on or off.",
                 {}, "settings_overview.png"),
         section("Colour schemes", "Five built-in schemes apply instantly and follow your account to other devices.",
                 steps({"Open Settings.", "On the Theme card, tap the scheme you want.",
                        "The whole app recolours instantly — no restart needed."}),
                 "settings_theme.png"),
         section("Creating a custom colour scheme",
                 "A custom scheme sets seventeen colours in five groups, with a live preview.",
                 steps({"On the Theme card, choose \"Create custom\" (or edit an existing custom scheme).",
                        "Give the scheme a name and pick a built-in scheme to start from.",
                        "Adjust any of the colour swatches; watch the preview update.",
                        "Save. The scheme is added to your Theme card, ready to apply."}),
                 "settings_theme_editor.png"),
         section("Sharing colour schemes",
                 "Share your schemes with the \"Public\" toggle, and save copies of others' schemes.",
                 steps({"When creating or editing a scheme, turn on the \"Public\" toggle to share it.",
                        "To use someone else's scheme, tap \"Browse shared schemes\" on the Theme card.",
                        "Search by name, then choose \"Save a copy\" to add it to your list.",
                        "Apply or edit your copy like any other custom scheme."}),
                 "settings_shared_schemes.png"),
         section("AI API keys",
                 "Use your own keys for cloud AI providers or a local language-model server, and choose which one each "
                 "tool uses.",
                 {}, "settings_api_keys.png", true),
         section("Offline cache", "On desktop, Settings shows the size of the offline cache and lets you clear it.")},
        {}));
    // visibleHelpTopics can return this topic, but DocumentationDialog removes it by its id, so it
    // isn't a row in the browser. showHelpTopic can open it, since that searches the full list.
    // Renaming the id here without the dialog's check would make the topic appear as the browser's
    // last row.
    t.push_back(topic(false, "activity_log", HelpIcon::activityLog, "Activity Log",
                      "An audit trail of actions across your account.",
                      {section("Reviewing activity",
                               "Every action is listed with its time. Filter by component or search to find one.", {},
                               "activity_log.png")},
                      {}));
    return t;
}

}  // namespace

// The function-local static is built on the first call, once even when threads race, and shared
// from then on. Because the list is const, references into it, such as those from topicById, stay
// valid until statics are destroyed. A caller that wants to alter a topic must take a copy, as
// visibleHelpTopics does.
const std::vector<HelpTopic>& helpTopics() {
    static const std::vector<HelpTopic> topics = buildTopics();
    return topics;
}

// Links a topic to the part of the app it describes. Eleven of the sixteen topics are in the
// table; storybook, comic-book, screenplay, planning and profile are not and give nullopt, as does
// an unknown id. In visibleHelpTopics nullopt means not hidden, so a new topic left out of the
// table escapes the placeholder test. The comparison is case-sensitive: import_export is found,
// importExport is not.
std::optional<TessarineSection> helpTopicSection(const QString& topicId) {
    static const std::pair<const char*, TessarineSection> sections[] = {
        {"dashboard", TessarineSection::dashboard},         {"projects", TessarineSection::projects},
        {"workspace", TessarineSection::workspace},         {"tasks", TessarineSection::tasks},
        {"collaboration", TessarineSection::collaboration}, {"social", TessarineSection::social},
        {"quests", TessarineSection::quests},               {"tools", TessarineSection::tools},
        {"import_export", TessarineSection::importExport},  {"settings", TessarineSection::settings},
        {"activity_log", TessarineSection::activityLog},
    };
    for (const auto& [id, section] : sections)
        if (topicId == QLatin1String(id)) return section;
    return std::nullopt;
}

// Returns copies in catalogue order, so a caller may move from them or change them. The
// placeholder test runs first and hides a topic even with AI on. With AI off and no test, fifteen
// of the sixteen topics come back: tools is dropped, workspace loses one section of seven and
// settings one of six.
std::vector<HelpTopic> visibleHelpTopics(bool aiEnabled, const SectionPlaceholderTest& isPlaceholder) {
    std::vector<HelpTopic> visible;
    for (const HelpTopic& topic : helpTopics()) {
        // An empty test, the default in DocumentationDialog and showDocumentation, skips this
        // check. The lookup may also give nullopt, and then the test isn't asked.
        if (isPlaceholder)
            if (const auto section = helpTopicSection(topic.id); section && isPlaceholder(*section)) continue;
        if (aiEnabled) {
            visible.push_back(topic);
            continue;
        }
        if (topic.requiresAi) continue;
        // Copying the topic and refilling its sections carries id, icon, title, summary and
        // shortcuts over without naming them, so a field added to HelpTopic comes along too. The
        // sections that stay keep their order.
        HelpTopic copy = topic;
        copy.sections.clear();
        for (const HelpSection& s : topic.sections)
            if (!s.requiresAi) copy.sections.push_back(s);
        visible.push_back(std::move(copy));
    }
    return visible;
}

// Searches the full catalogue, including topics the browser hides. The result is a reference into
// the static list, so it can be held across a wait for a dialog. An unknown or empty id gives the
// first topic, Dashboard, so callers get a topic in each case but can't tell a mistyped id from
// dashboard by the result.
const HelpTopic& topicById(const QString& id) {
    for (const HelpTopic& topic : helpTopics())
        if (topic.id == id) return topic;
    return helpTopics().front();
}

}  // namespace tessarine_studio
