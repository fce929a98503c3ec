/*
 * Builds the name generator page and runs its work against the server or a local model. The
 * choices and the current names live in run_; setters change that state and call render(), which
 * pushes it back into the widgets, so the widgets follow the state. Generation, history and world
 * building are coroutines that check after waiting whether the page is still open before they
 * touch it again. The result tiles are rebuilt when results_shown_ has moved past builtResults_,
 * so code that changes the names or their saved marks has to raise that counter before rendering.
 */
#include "features/tools/name_generator_screen.h"

#include "features/tools/generator_frame.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/history_panel.h"
#include "features/tools/local_llm_service.h"
#include "features/tools/tool_platform_dropdown.h"
#include "features/tools/tool_widgets.h"

#include "features/world/world_builder_provider.h"
#include "features/world/world_events.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/responsive.h"

#include "toolbar/flow_layout.h"

#include "protocol/client.h"
#include "protocol/definitions/project_record.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio::tools {

namespace ng = tessarine_studio::name_generator;

namespace {

// Read from the current theme at each call, so a tile takes the colour in force when it is built;
// tiles that already exist keep theirs.
QColor nameAccent() { return currentTheme().colorScheme.primary; }

// One generated entry: the bare name in bold, its note in italics, and its actions.
class NameResultTile final : public HoverTile {
public:
    // The saved and addable states are fixed at construction: icon, tooltip and colour are chosen
    // here once. A change of either needs a new tile, which is why toggleSaved() forces a rebuild
    // of the list.
    NameResultTile(const QString& entry, bool saved, bool addable, std::function<void()> add,
                   std::function<void()> toggleSaved, std::function<void()> copy, QWidget* parent)
        : HoverTile(nameAccent(), parent) {
        setObjectName(QStringLiteral("nameResult"));
        setAccessibleName(ng::bareName(entry));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 10, 10);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* name = new QLabel(ng::bareName(entry), this);
        name->setObjectName(QStringLiteral("bareName"));
        // Plain text keeps Qt from reading markup into a generated name; with the label's default
        // AutoText, a name holding tags could be drawn as rich text.
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont nf = name->font();
        nf.setPixelSize(15);
        nf.setBold(true);
        name->setFont(nf);
        text->addWidget(name);
        // An entry may come without a note; then no label is made and the name stands alone in its
        // column.
        if (const auto n = ng::note(entry)) {
            auto* note = mutedText(*n, this);
            note->setObjectName(QStringLiteral("nameNote"));
            note->setTextFormat(Qt::PlainText);
            QFont f = note->font();
            f.setItalic(true);
            note->setFont(f);
            text->addWidget(note);
        }
        row->addLayout(text, 1);
        if (addable) {
            add_ = iconButton(QStringLiteral("person_add"), QStringLiteral("Add to World Builder"), this, accent_);
            add_->setObjectName(QStringLiteral("addToWorld"));
            connect(add_, &QToolButton::clicked, this, [add] { add(); });
            row->addWidget(add_);
            addAction(add_);
        }
        auto* bookmark = iconButton(saved ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"),
                                    saved ? QStringLiteral("Unsave") : QStringLiteral("Save"), this,
                                    saved ? accent_ : QColor());
        bookmark->setObjectName(QStringLiteral("saveName"));
        connect(bookmark, &QToolButton::clicked, this, [toggleSaved] { toggleSaved(); });
        row->addWidget(bookmark);
        addAction(bookmark);
        auto* copyButton = iconButton(QStringLiteral("content_copy"), QStringLiteral("Copy name"), this);
        copyButton->setObjectName(QStringLiteral("copyName"));
        connect(copyButton, &QToolButton::clicked, this, [copy] { copy(); });
        row->addWidget(copyButton);
        addAction(copyButton);
        setPinned(saved);
    }
    // Null when the tile was built as not addable, so callers must test it.
    QToolButton* addButton() const { return add_; }

private:
    QToolButton* add_ = nullptr;
};

// One past run: what was asked, how many came back and when; expanded, the names as tags.
class NameHistoryTile final : public HoverTile {
public:
    // The entry is read during construction alone. The callbacks carry what they need themselves,
    // so the tile does not depend on the caller's entry living on.
    NameHistoryTile(const ng::NameGeneratorHistory& entry, std::function<void()> restore, std::function<void()> remove,
                    QWidget* parent)
        : HoverTile(nameAccent(), parent) {
        setObjectName(QStringLiteral("nameHistoryTile"));
        const auto results = ng::decodeResults(entry);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 10, 10);
        auto* row = new QHBoxLayout;
        auto* text = new QVBoxLayout;
        auto* first = new QLabel(ng::historyTitleLine(entry), this);
        first->setObjectName(QStringLiteral("historyTitle"));
        first->setTextFormat(Qt::PlainText);
        QFont f = first->font();
        f.setBold(true);
        first->setFont(f);
        text->addWidget(first);
        auto* second = mutedText(ng::historyCountLine(entry), this);
        second->setObjectName(QStringLiteral("historyCount"));
        text->addWidget(second);
        row->addLayout(text, 1);
        auto* restoreButton = iconButton(QStringLiteral("restore"), QStringLiteral("Restore results"), this, accent_);
        restoreButton->setObjectName(QStringLiteral("restoreEntry"));
        connect(restoreButton, &QToolButton::clicked, this, [restore] { restore(); });
        auto* expand = iconButton(QStringLiteral("expand_more"), QString(), this);
        expand->setObjectName(QStringLiteral("expandEntry"));
        auto* deleteButton = iconButton(QStringLiteral("delete_outline"), QStringLiteral("Delete"), this);
        deleteButton->setObjectName(QStringLiteral("deleteEntry"));
        connect(deleteButton, &QToolButton::clicked, this, [remove] { remove(); });
        // The loop also sets the order on the row: restore, expand, delete. Delete stays enabled
        // for an unreadable entry, so such an entry can still be removed.
        for (QToolButton* b : {restoreButton, expand, deleteButton}) {
            row->addWidget(b);
            // Results that cannot be read give nothing to restore or show.
            if (b != deleteButton && !results) b->setEnabled(false);
            addAction(b);
        }
        column->addLayout(row);
        tags_ = new QWidget(this);
        auto* flow = new rich_text_editor::FlowLayout(tags_, 6);
        flow->setContentsMargins(0, 4, 0, 0);
        // Unreadable results become an empty list, which leaves tags_ without children but still
        // valid for the expand handler.
        for (const QString& e : results.value_or(QStringList())) {
            auto* tag = new QLabel(ng::bareName(e), tags_);
            tag->setObjectName(QStringLiteral("nameTag"));
            tag->setTextFormat(Qt::PlainText);
            // HexArgb writes the colour with its alpha first, as Qt style sheets read it; the
            // plain name() would drop the alpha and paint the tag in full accent colour.
            tag->setStyleSheet(QStringLiteral("#nameTag { background: %1; border-radius: 8px; padding: 2px 8px; }")
                                   .arg(withOpacity(accent_, 0.10).name(QColor::HexArgb)));
            flow->addWidget(tag);
        }
        tags_->hide();
        column->addWidget(tags_);
        // The icon is chosen after the visibility has been flipped, so it shows the next action:
        // expand_less while the tags are open, expand_more once they are hidden.
        connect(expand, &QToolButton::clicked, this, [this, expand] {
            tags_->setVisible(!tags_->isVisible());
            expand->setIcon(materialIcon(tags_->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                         20, currentTheme().colorScheme.onSurface));
        });
    }

private:
    QWidget* tags_;
};

}  // namespace

NameGeneratorScreen::NameGeneratorScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : ToolScreen(parent), container_(container) {
    setObjectName(QStringLiteral("nameGeneratorScreen"));
    // The frame's view button hides the controls, which on a narrow screen brings the results
    // forward; configure_ does the reverse. Both go through setControlsShown(), so there is a
    // single flag to follow.
    frame_ = std::make_unique<GeneratorFrame>(this, QStringLiteral("Name Generator"), QStringLiteral("View Results"),
                                              std::move(back), [this] { setControlsShown(false); });
    QWidget* controls = frame_->controls();
    QVBoxLayout* column = frame_->column();
    backButton_ = frame_->backButton();
    viewResults_ = frame_->viewButton();
    controlsPanel_ = frame_->controlsPanel();
    // The group label is also a key: render() compares each chip's group property with "Name Type"
    // and "Gender" to find the value it stands for. A label changed here must be changed there
    // too.
    frame_->addChips(QStringLiteral("Name Type"), ng::nameTypes(), chips_, [this](QString v) { setNameType(v); });
    frame_->addSection(QStringLiteral("Genre"));
    genre_ = new QComboBox(controls);
    genre_->setObjectName(QStringLiteral("genreChoice"));
    genre_->addItems(ng::genres());
    // activated is sent for a user's pick and not for setCurrentIndex(), so render() can set the
    // index without calling back into setGenre().
    connect(genre_, &QComboBox::activated, this, [this](int index) { setGenre(genre_->itemText(index)); });
    column->addWidget(genre_);
    // The gender chips sit in a widget of their own so that render() can hide heading and chips
    // together for kinds of name other than Character.
    genderSection_ = new QWidget(controls);
    auto* genderColumn = new QVBoxLayout(genderSection_);
    genderColumn->setContentsMargins(0, 0, 0, 0);
    frame_->addChips(QStringLiteral("Gender"), ng::genders(), chips_, [this](QString v) { setGender(v); }, genderColumn);
    column->addWidget(genderSection_);
    frame_->addSection(QStringLiteral("Setting / Context"));
    setting_ = new QPlainTextEdit(controls);
    setting_->setObjectName(QStringLiteral("setting"));
    setting_->setTabChangesFocus(true);
    // Two lines of text plus 18 pixels for frame and margins: with a line spacing of 17 the field
    // is 2 * 17 + 18 = 52 pixels high.
    setting_->setFixedHeight(setting_->fontMetrics().lineSpacing() * 2 + 18);
    connect(setting_, &QPlainTextEdit::textChanged, this, [this] {
        // render() fills this field itself while filling_ is set; that change is not typing and
        // must not be written back or start another pass.
        if (filling_) return;
        run_.setting = setting_->toPlainText();
        // The results header is the one other place that shows the setting, so the cheaper
        // renderResults() is enough for each keystroke and the history tiles are left alone.
        renderResults();
    });
    column->addWidget(setting_);
    QStringList counts;
    for (int n : ng::counts()) counts << QString::number(n);
    frame_->addChips(QStringLiteral("Count"), counts, chips_, [this](QString v) { setCount(v.toInt()); });
    column->addWidget(new ToolPlatformDropdown(container_, QString::fromLatin1(kNameGeneratorTool), false, controls));
    column->addSpacing(6);
    generate_ = new BusyButton(QStringLiteral("Generate Names"), QStringLiteral("Generating..."), "filled", controls,
                               QStringLiteral("auto_awesome"));
    generate_->setObjectName(QStringLiteral("generateNames"));
    connect(generate_, &QPushButton::clicked, this, &NameGeneratorScreen::generate);
    column->addWidget(generate_);
    column->addStretch(1);

    right_ = frame_->right();
    results_ = new QWidget(right_);
    results_->setObjectName(QStringLiteral("nameResults"));
    auto* resultsColumn = new QVBoxLayout(results_);
    resultsColumn->setContentsMargins(24, 18, 24, 0);
    resultsColumn->setSpacing(12);
    auto* top = new QHBoxLayout;
    configure_ = iconButton(QStringLiteral("tune"), QStringLiteral("Configure"), results_);
    connect(configure_, &QToolButton::clicked, this, [this] { setControlsShown(true); });
    top->addWidget(configure_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    title_ = screenTitle(QString(), results_);
    title_->setObjectName(QStringLiteral("resultsTitle"));
    titles->addWidget(title_);
    subtitle_ = mutedText(QString(), results_);
    subtitle_->setObjectName(QStringLiteral("resultsSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    titles->addWidget(subtitle_);
    top->addLayout(titles, 1);
    // Makes one header button in either its wide form, with text, or its narrow form, with icon
    // and tooltip. The "wide" property is what renderResults() compares with the present width to
    // decide which form to show.
    const auto addHeaderAction = [&](const QString& wideText, const QString& narrowTip, const QString& icon,
                                     std::function<void()> run, bool wide) {
        QAbstractButton* b = wide ? static_cast<QAbstractButton*>(kindButton(wideText, "outlined", results_, icon))
                                  : static_cast<QAbstractButton*>(iconButton(icon, narrowTip, results_));
        b->setProperty("wide", wide);
        connect(b, &QAbstractButton::clicked, this, std::move(run));
        top->addWidget(b, 0, Qt::AlignTop);
        headerButtons_ << b;
    };
    // Both forms are made up front, giving four buttons for two actions, so a resize just switches
    // visibility and builds nothing.
    for (const bool wide : {true, false}) {
        addHeaderAction(QStringLiteral("Copy All"), QStringLiteral("Copy all"), QStringLiteral("content_copy"),
                        [this] { copyAll(); }, wide);
        addHeaderAction(QStringLiteral("History"), QStringLiteral("History"), QStringLiteral("history"),
                        [this] { openHistory(); }, wide);
    }
    resultsColumn->addLayout(top);
    auto* body = new QWidget(results_);
    // Page order matters: the views are added as generating 0, error 1, empty 2 and the scrolling
    // list 3, and renderResults() picks the list by that last number.
    body_ = new QStackedLayout(body);
    generatingView_ = new MessageView(QString(), QColor(), 0, QStringLiteral("Crafting names..."), body);
    auto* ring = new ProgressCircle(30);
    ring->setProperty("accentColor", nameAccent());
    generatingView_->addAbove(ring);
    body_->addWidget(generatingView_);
    errorView_ = new MessageView(QStringLiteral("error_outline"), QColor::fromRgba(0xFF8A4A4A), 40,
                                 QStringLiteral("Generation failed"), body);
    auto* retry = kindButton(QStringLiteral("Try Again"), "filled", nullptr, QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("retryNames"));
    // Retry takes the same path as the main button, so it uses the choices as they stand now, not
    // those of the failed run.
    connect(retry, &QPushButton::clicked, this, &NameGeneratorScreen::generate);
    errorView_->addBelow(retry);
    body_->addWidget(errorView_);
    emptyView_ = new MessageView(QStringLiteral("badge"), withOpacity(nameAccent(), 0.3), 64,
                                 QStringLiteral("Configure and generate names"), body);
    body_->addWidget(emptyView_);
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("nameList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listHolder_ = new QWidget;
    list_ = new QVBoxLayout(listHolder_);
    list_->setContentsMargins(0, 4, 8, 24);
    list_->setSpacing(8);
    list_->addStretch(1);
    scroll->setWidget(listHolder_);
    // This must stay the fourth page added, since it is selected by index 3.
    body_->addWidget(scroll);
    resultsColumn->addWidget(body, 1);
    frame_->addRightPage(results_);

    HistoryPanel::Actions history;
    history.close = [this] { closeHistory(); };
    history.configure = [this] { setControlsShown(true); };
    historyPanel_ = new HistoryPanel(nameAccent(), std::move(history), right_);
    frame_->addRightPage(historyPanel_);
    // Has to come last: render() uses the widgets, the body pages and the history panel without
    // checking for null.
    render();
}

// Defined here because the header just forward-declares GeneratorFrame, and unique_ptr needs the
// complete type to delete it.
NameGeneratorScreen::~NameGeneratorScreen() = default;

bool NameGeneratorScreen::narrow() const { return isMobileScreen(*this); }

void NameGeneratorScreen::resizeEvent(QResizeEvent* event) {
    // Whether the screen is narrow is worked out anew at each render and not stored, so every
    // resize renders again.
    ToolScreen::resizeEvent(event);
    render();
}

// The order is the priority. A new run hides earlier names while it works, and a failure hides
// them too, though run_.results still holds them; they count again once error_ is cleared.
NameGeneratorScreen::Body NameGeneratorScreen::body() const {
    if (generating_) return Body::generating;
    if (error_) return Body::error;
    if (run_.results.isEmpty()) return Body::empty;
    return Body::results;
}

// Brings the whole page in line with the state and changes no choice, so it can be called after
// any change, also several times in a row.
void NameGeneratorScreen::render() {
    const bool wide = !narrow();
    // Set before the widgets are filled and cleared after; without it setPlainText() would reach
    // the textChanged handler and start renderResults() halfway through this pass.
    filling_ = true;
    // A genre that is not in the list gives index -1, which leaves the box with nothing selected.
    genre_->setCurrentIndex(int(ng::genres().indexOf(run_.genre)));
    for (QPushButton* chip : chips_) {
        const QString group = chip->property("group").toString();
        // Any group other than the two named ones is taken as the count, so a further chip group
        // needs a branch of its own here.
        const QString value = group == QLatin1String("Name Type") ? run_.nameType
                              : group == QLatin1String("Gender")  ? run_.gender
                                                                  : QString::number(run_.count);
        chip->setChecked(chipValue(chip) == value);
    }
    const bool character = run_.nameType == QLatin1String("Character");
    genderSection_->setVisible(character);
    setting_->setPlaceholderText(character ? QStringLiteral("e.g. ancient Rome, space station")
                                           : QStringLiteral("e.g. coastal empire, desert wasteland"));
    // Written only when it differs, because setPlainText() resets the cursor and the undo history,
    // which would disturb someone typing.
    if (setting_->toPlainText() != run_.setting) setting_->setPlainText(run_.setting);
    filling_ = false;
    viewResults_->setVisible(!wide && !run_.results.isEmpty());
    generate_->setEnabled(!generating_);
    generate_->setBusy(generating_);

    frame_->arrange(wide, controlsShown_, historyShown_ ? static_cast<QWidget*>(historyPanel_) : results_);
    // The ids run parallel to history_: the index handed to the builder below selects the entry at
    // the same position.
    QStringList ids;
    for (const auto& e : history_) ids << QString::fromStdString(e.id.toString());
    historyPanel_->setEntries(ids, [this](std::size_t i, QWidget* parent) -> HoverTile* {
        // A copy, because the tile's buttons keep the entry and may be pressed after history_ has
        // been reloaded or shortened.
        const ng::NameGeneratorHistory entry = history_[i];
        return new NameHistoryTile(entry, [this, entry] { restore(entry); }, [this, entry] { deleteEntry(entry); },
                                   parent);
    }, historyLoading_, !wide);
    renderResults();
}

// Redraws the results side alone: header first, then the page that body() asks for. The header
// follows run_.results whatever the page, so it goes on counting older names while a new run
// works.
void NameGeneratorScreen::renderResults() {
    const bool wide = !narrow();
    const bool any = !run_.results.isEmpty();
    configure_->setVisible(!wide);
    title_->setText(any ? QStringLiteral("%1 Names Generated").arg(run_.results.size()) : QStringLiteral("Results"));
    QString subtitle = run_.nameType + QStringLiteral(" \u00b7 ") + run_.genre;
    // An empty setting adds no separator, so the line ends with the genre; with "ancient Rome" it
    // ends in a third part after another dot.
    if (!run_.setting.isEmpty()) subtitle += QStringLiteral(" \u00b7 ") + run_.setting;
    subtitle_->setText(subtitle);
    subtitle_->setVisible(any);
    // At most one form of each action shows: the one whose "wide" property equals the present
    // width, and none at all while there are no names.
    for (QAbstractButton* b : headerButtons_) b->setVisible(any && b->property("wide").toBool() == wide);
    emptyView_->bodyLabel()->setText(wide ? QStringLiteral("Set your genre, type, and options on the left,\n"
                                                           "then click Generate Names.")
                                          : QStringLiteral("Configure options above,\nthen tap Generate Names."));
    switch (body()) {
        case Body::generating:
            body_->setCurrentWidget(generatingView_);
            return;
        case Body::error:
            errorView_->bodyLabel()->setText(*error_);
            body_->setCurrentWidget(errorView_);
            return;
        case Body::empty:
            body_->setCurrentWidget(emptyView_);
            return;
        case Body::results:
            body_->setCurrentIndex(3);
            break;
    }
    // The list on screen is already that of this counter value, so a resize or a changed choice
    // just updates how the actions show. Tiles, and any text selected in them, survive.
    if (builtResults_ == results_shown_) {
        for (HoverTile* tile : resultTiles()) tile->setAlwaysShowActions(!wide);
        return;
    }
    builtResults_ = results_shown_;
    clearList(list_);
    // What a result can become follows the kind of name it was made as.
    const bool addable = ng::worldNodeType(run_.resultsNameType).has_value();
    for (qsizetype i = 0; i < run_.results.size(); ++i) {
        // Copied per turn so that each tile's callbacks own their text and stay valid when
        // run_.results is replaced.
        const QString entry = run_.results[i];
        auto* tile = new NameResultTile(
            entry, saved_.contains(entry), addable, [this, entry] { createWorldNode(ng::bareName(entry)); },
            [this, entry] { toggleSaved(entry); }, [this, entry] { copyName(entry); }, listHolder_);
        tile->setAlwaysShowActions(!wide);
        // Inserting at i puts the tiles in result order, ahead of anything the layout still holds.
        list_->insertWidget(int(i), tile);
    }
}

QPushButton* NameGeneratorScreen::chip(const QString& group, const QString& option) const {
    for (QPushButton* c : chips_)
        if (c->property("group").toString() == group && chipValue(c) == option) return c;
    return nullptr;
}

QPushButton* NameGeneratorScreen::generateButton() const { return generate_; }
QString NameGeneratorScreen::resultsTitle() const { return title_->text(); }
// isVisibleTo() asks whether the label would show if the results panel did, so the answer does not
// change when history covers the panel or the window is hidden.
QString NameGeneratorScreen::resultsSubtitle() const { return subtitle_->isVisibleTo(results_) ? subtitle_->text() : QString(); }
QString NameGeneratorScreen::errorText() const { return error_ ? errorView_->bodyLabel()->text() : QString(); }

// The match is exact, case included: "Copy All" is the wide button's text and "Copy all" the
// narrow one's tooltip. "History" fits both forms, and visibility settles which is returned.
QAbstractButton* NameGeneratorScreen::headerButton(const QString& label) const {
    for (QAbstractButton* b : headerButtons_)
        if ((b->text() == label || b->toolTip() == label) && b->isVisibleTo(results_)) return b;
    return nullptr;
}

QList<HoverTile*> NameGeneratorScreen::resultTiles() const {
    QList<HoverTile*> out;
    // Spacers in the layout have no widget; the cast then yields null and they are passed over.
    for (int i = 0; i < list_->count(); ++i)
        if (auto* tile = qobject_cast<HoverTile*>(list_->itemAt(i)->widget())) out << tile;
    return out;
}

// Changes the choice for the next run. Names already listed keep their own kind in
// resultsNameType, so their add buttons do not change with it.
void NameGeneratorScreen::setNameType(const QString& type) {
    run_.nameType = type;
    render();
}
void NameGeneratorScreen::setGenre(const QString& genre) {
    run_.genre = genre;
    render();
}
void NameGeneratorScreen::setGender(const QString& gender) {
    run_.gender = gender;
    render();
}
void NameGeneratorScreen::setSetting(const QString& setting) {
    run_.setting = setting;
    render();
}
void NameGeneratorScreen::setCount(int count) {
    run_.count = count;
    render();
}
void NameGeneratorScreen::setControlsShown(bool shown) {
    controlsShown_ = shown;
    render();
}

void NameGeneratorScreen::message(const QString& text, int milliseconds) {
    showShellMessage(this, text, ShellMessageOptions{std::chrono::milliseconds(milliseconds)});
}

void NameGeneratorScreen::generate() {
    // One run at a time; the button is disabled meanwhile, but calls from elsewhere also end here.
    if (generating_) return;
    launch(QStringLiteral("NameGeneratorScreen"), runGeneration());
}

// The task runs at once up to its first wait, so generating_ is set before generate() returns and
// a second call finds it.
QCoro::Task<void> NameGeneratorScreen::runGeneration() {
    QPointer<ToolScreen> self(this);
    // Held as a pointer of its own, so the code after a wait reaches the container without going
    // through a page that may be gone.
    ProviderContainer* container = &container_;
    generating_ = true;
    error_.reset();
    render();
    // Taken before any wait: the author may pick another type or genre while the names are being
    // made, and the results and the event must carry what was asked.
    const QString nameType = run_.nameType;
    const QString genreText = run_.genre;
    try {
        // Inside the try, so a failure to settle on a platform ends as the error page like any
        // other.
        const AiPlatformChoice choice = chooseAiPlatform(*container, QString::fromLatin1(kNameGeneratorTool), false);
        const auto client = container->read(clientProvider);
        const std::string type = nameType.toStdString(), genre = genreText.toStdString(),
                          setting = run_.setting.toStdString(), gender = run_.gender.toStdString();
        const std::int64_t count = run_.count;
        QStringList entries;
        if (choice.clientExecuted) {
            const QString prompt = AiPrompts::buildNamePrompt(nameType, genreText, run_.setting, run_.gender, run_.count);
            const QString reply =
                co_await LocalLlmService::generateText(choice.baseUrl, kNameGeneratorTokenLimit, choice.model, prompt);
            entries = AiPrompts::parseNames(reply);
            // The server keeps the history; a run made here is recorded there, if it will take it.
            std::vector<std::string> results;
            for (const QString& e : entries) results.push_back(e.toStdString());
            try {
                co_await client->nameGenerator.recordHistory(type, genre, setting, gender, count, results);
            } catch (...) {
            }
        } else {
            const std::optional<AiPlatform> platform = choice.platform;
            const std::vector<std::string> names =
                co_await client->nameGenerator.generateNames(type, genre, setting, gender, count, platform);
            for (const std::string& n : names) entries << QString::fromStdString(n);
        }
        // From here on members are touched, which is not allowed once the page has closed during
        // the wait.
        if (!stillOpen(self)) co_return;
        run_.results = entries;
        run_.resultsNameType = nameType;
        // Marks a new list; without it renderResults() would take the tiles on screen for current
        // and keep the old names.
        ++results_shown_;
        // On a narrow screen the controls give way to the results, so the names come into view
        // without another tap.
        if (narrow()) controlsShown_ = false;
        AppEvent::fire(*container, std::make_shared<NamesGeneratedEvent>(nameType, int(entries.size()), genreText));
        // Launched and not awaited, so the names do not wait for the history request.
        launch(QStringLiteral("NameGeneratorScreen"), loadHistory());
    } catch (...) {
        // The qualified name is needed, as the member errorText() would otherwise hide the free
        // function.
        const QString failure = tessarine_studio::errorText(std::current_exception());
        if (stillOpen(self)) error_ = failure;
    }
    // Success and failure both come through here, so generating_ is cleared either way and the
    // button works again.
    if (!stillOpen(self)) co_return;
    generating_ = false;
    render();
}

void NameGeneratorScreen::openHistory() {
    historyShown_ = true;
    // Rendered before the load starts, so the panel opens at once with the entries from the last
    // load.
    render();
    launch(QStringLiteral("NameGeneratorScreen"), loadHistory());
}

void NameGeneratorScreen::closeHistory() {
    historyShown_ = false;
    render();
}

QCoro::Task<void> NameGeneratorScreen::loadHistory() {
    // A load under way serves later callers too. The flag is set before the first wait, so two
    // loads cannot overlap.
    if (historyLoading_) co_return;
    QPointer<ToolScreen> self(this);
    historyLoading_ = true;
    render();
    try {
        const auto client = container_.read(clientProvider);
        const auto list = co_await client->nameGenerator.getHistory();
        if (stillOpen(self)) history_.assign(list.begin(), list.end());
    } catch (...) {
        // The list keeps what it had.
    }
    if (!stillOpen(self)) co_return;
    // Reached after a failure as well; if the flag stayed set, no later load would start.
    historyLoading_ = false;
    render();
}

void NameGeneratorScreen::restore(const ng::NameGeneratorHistory& entry) {
    auto restored = ng::restoredRun(entry);
    // An entry whose results cannot be read changes nothing, and the history stays open.
    if (!restored) return;
    // Replaces the choices along with the names, so the chips, genre and setting go back to those
    // of the restored run at the next render.
    run_ = std::move(*restored);
    // The restored names take the place of an earlier failure.
    error_.reset();
    historyShown_ = false;
    ++results_shown_;
    render();
}

void NameGeneratorScreen::deleteEntry(const ng::NameGeneratorHistory& entry) {
    launch(QStringLiteral("NameGeneratorScreen"), removeEntry(entry));
}

// Takes the entry by value, since the coroutine outlives the call and the tile that supplied a
// reference may be rebuilt while the dialog is open.
QCoro::Task<void> NameGeneratorScreen::removeEntry(ng::NameGeneratorHistory entry) {
    QPointer<ToolScreen> self(this);
    ProviderContainer* container = &container_;
    const tessarine_client::UuidValue id = entry.id;
    // Captures the container and id and not the page. The captures of a coroutine lambda live in
    // the lambda object, so it is kept in a local that lasts through the wait.
    const std::function<QCoro::Task<void>()> remove = [container, id]() -> QCoro::Task<void> {
        const auto client = container->read(clientProvider);
        co_await client->nameGenerator.deleteHistory(id);
    };
    const QString title = QStringLiteral("Delete history entry?");
    const QString text = QStringLiteral("This generated-name history entry will be permanently removed.");
    const QString confirm = QStringLiteral("Delete");
    bool deleted = false;
    try {
        deleted = co_await ConfirmDeleteDialog::run(this, remove, title, text, confirm);
    } catch (...) {
        // The entry stays.
    }
    if (!deleted || !stillOpen(self)) co_return;
    // Matched by id and not by position, as a reload during the wait may have reordered or
    // replaced the list.
    std::erase_if(history_, [&](const ng::NameGeneratorHistory& e) { return e.id == id; });
    render();
}

void NameGeneratorScreen::createWorldNode(const QString& bareName) {
    // Uses the kind the names were made as, not the one chosen now: place names remain places
    // after the author has switched to Character.
    launch(QStringLiteral("NameGeneratorScreen"), addToWorld(bareName, run_.resultsNameType));
}

QCoro::Task<void> NameGeneratorScreen::addToWorld(QString name, QString nameType) {
    QPointer<ToolScreen> self(this);
    ProviderContainer* container = &container_;
    const auto project = container->read(initialLoadProvider);
    // Two separate cases end here without a message: the load has no value, or it has one but no
    // project is open.
    if (!project.hasValue() || !*project.valueOrNull()) co_return;
    const tessarine_client::UuidValue projectId = (*project.valueOrNull())->id;
    const std::optional<ng::WorldNodeType> type = ng::worldNodeType(nameType);
    if (!type) co_return;
    QString text;
    try {
        const auto client = container->read(clientProvider);
        const auto fetched = co_await client->world.getAllNodes(projectId);
        const std::vector<ng::WorldNode> nodes(fetched.begin(), fetched.end());
        // The folder is optional; without a match the node is still made, and both newNode() and
        // addedMessage() are given the empty value.
        const std::optional<ng::WorldNode> folder = ng::targetFolder(nodes, *type);
        const ng::WorldNode node = ng::newNode(name, *type, projectId, folder, nodes, tessarine_client::DateTime::now());
        co_await WorldBuilderActions::createNode(*container, node);
        text = ng::addedMessage(name, folder);
    } catch (...) {
        // Also when the nodes cannot be fetched (offline, say): nothing is made, and the author hears why.
        text = QStringLiteral("Failed to create node: ") + tessarine_studio::errorText(std::current_exception());
    }
    // The node is created even if the page closes meanwhile; just the message is dropped, as it
    // needs the page to show on.
    if (stillOpen(self)) message(text, 2000);
}

void NameGeneratorScreen::copyName(const QString& entry) {
    // Copies the name without its note, unlike the saved set, which works with the full entry.
    const QString name = ng::bareName(entry);
    QGuiApplication::clipboard()->setText(name);
    message(QStringLiteral("Copied \"") + name + QLatin1Char('"'), 1000);
}

void NameGeneratorScreen::copyAll() {
    QGuiApplication::clipboard()->setText(ng::copyAllText(run_.results));
    message(QStringLiteral("All names copied to clipboard"), 1000);
}

void NameGeneratorScreen::toggleSaved(const QString& entry) {
    // remove() reports whether the entry was there, so one line toggles. The key is the full text,
    // note included: identical entries share one mark, and a mark outlasts new runs.
    if (!saved_.remove(entry)) saved_.insert(entry);
    // The names are the same, but the bookmark icons are fixed when a tile is built, so the list
    // has to count as new.
    ++results_shown_;
    renderResults();
}

}  // namespace tessarine_studio::tools
