/*
 * Draws the cover art tool: option controls on one side, and on the other an output page or the
 * history list in its place. Input handlers store a value in controls_ or a flag and call
 * render(), which writes the state back into the widgets; output() derives from the same state
 * which output page is up. Requests and picture decoding run in coroutines started with launch(),
 * which test stillOpen() before they store results, since the screen may close while they wait.
 * Generation and restoring fill front_, back_ and their prompts; setting a book's cover and
 * downloading read the pictures back.
 */
#include "features/tools/cover_art_screen.h"

#include "features/tools/generator_frame.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/history_panel.h"
#include "features/tools/tool_platform_dropdown.h"
#include "features/tools/tool_widgets.h"

#include "features/structure/project_actions.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/responsive.h"

#include "toolbar/flow_layout.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio::tools {

namespace ca = tessarine_studio::cover_art;
using tessarine_client::Book;

namespace {

// Ends a set-as label when no book is chosen, because the click then leads to the book dialog
// instead of applying the cover at once. The single front cover is the exception and reads "Set as
// Cover".
const QString kEllipsis = QStringLiteral("\u2026");

// Looked up at each call instead of being stored, so widgets built later take the colour of the
// theme in force at that moment.
QColor accent() { return currentTheme().colorScheme.primary; }

// A picture in a frame of the format's shape: shown whole, or filling the frame and cut to it.
class CoverImageView final : public QWidget {
public:
    // The aspect is width over height and is used as a divisor, so it must not be zero;
    // aspectRatio() gives 1.5, 2/3 or 1. Only the width of `largest` becomes a hard limit on the
    // widget, while its height is applied through heightForWidth().
    CoverImageView(QImage image, double aspect, bool fill, QSize largest, QWidget* parent)
        : QWidget(parent), image_(std::move(image)), aspect_(aspect), fill_(fill), largest_(largest) {
        setObjectName(QStringLiteral("coverImage"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMaximumWidth(largest.width());
    }
    bool hasHeightForWidth() const override { return true; }
    // With 2/3 and a limit of 600 by 700, a width of 400 gives 600, but a width of 600 would give
    // 900 and is held at 700. The widget is then wider than the format's shape, which is why
    // paintEvent() works out its own centred frame.
    int heightForWidth(int width) const override {
        return std::min(largest_.height(), int(std::lround(width / aspect_)));
    }
    // Starts from the greatest height and lets the width limit cut in. Within 600 by 700, a 2/3
    // cover asks for 467 by 700, while a 1.5 cover would need 1050 across and so asks for 600 by
    // 400.
    QSize sizeHint() const override {
        const int width = std::min(largest_.width(), int(std::lround(largest_.height() * aspect_)));
        return {width, heightForWidth(width)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The frame: as wide as it may be within the widget, at the format's shape.
        QSizeF frame = QSizeF(aspect_, 1).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF box(QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
        QPainterPath clip;
        clip.addRoundedRect(box, 10, 10);
        // Besides rounding the corners, the clip cuts off what a filling picture draws outside the
        // frame.
        p.setClipPath(clip);
        p.fillRect(box, withOpacity(currentTheme().colorScheme.onSurface, 0.05));
        // Take a square picture in a 400 by 600 frame. Filling scales it to 600 by 600, and the
        // clip removes 100 from each side; otherwise it becomes 400 by 400, with the faint
        // background showing above and below.
        const QSizeF shown =
            QSizeF(image_.size()).scaled(box.size(), fill_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image_);
    }

private:
    QImage image_;
    double aspect_;
    bool fill_;
    QSize largest_;
};

// A foldable panel with a prompt: its capital title and a chevron; a click anywhere toggles it.
class PromptPanel final : public QFrame {
public:
    // Whether the panel is open is settled here and does not change during its life: the toggle
    // callback flips a flag held by the screen, and the rebuilt view contains a new panel.
    PromptPanel(const QString& title, const QString& prompt, bool open, std::function<void()> toggle, QWidget* parent)
        : QFrame(parent), toggle_(std::move(toggle)) {
        setObjectName(QStringLiteral("promptPanel"));
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setMaximumWidth(700);
        setStyleSheet(QStringLiteral("#promptPanel { background: %1; border-radius: 10px; }")
                          .arg(withOpacity(accent(), 0.06).name(QColor::HexArgb)));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 14, 12);
        auto* row = new QHBoxLayout;
        auto* heading = new QLabel(title.toUpper(), this);
        heading->setObjectName(QStringLiteral("promptTitle"));
        QFont f = heading->font();
        f.setPixelSize(11);
        f.setBold(true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        heading->setFont(f);
        row->addWidget(heading);
        row->addStretch(1);
        auto* chevron = new QLabel(this);
        chevron->setPixmap(materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 18,
                                        currentTheme().colorScheme.onSurface)
                               .pixmap(18, 18));
        row->addWidget(chevron);
        column->addLayout(row);
        if (open) {
            auto* text = new QLabel(prompt, this);
            text->setObjectName(QStringLiteral("promptText"));
            // The prompt comes from the server. With QLabel's automatic format, text that looks
            // like markup would be rendered as rich text instead of shown as written.
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            QFont tf = text->font();
            tf.setItalic(true);
            text->setFont(tf);
            column->addWidget(text);
        }
    }

protected:
    // Acts on release within the panel, so a press that is dragged off does nothing. The callback
    // replaces the view that holds this panel; buildImageView() disposes of the old view with
    // deleteLater(), so the panel still exists while this handler finishes.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && toggle_) toggle_();
    }

private:
    std::function<void()> toggle_;
};

}  // namespace

// Creates the widgets that last as long as the screen. Controls go into the frame's column, while
// output_ and historyPanel_ become two right-hand pages that render() chooses between. Apart from
// the contents of the picture page, later changes are made to these same widgets.
CoverArtGeneratorScreen::CoverArtGeneratorScreen(ProviderContainer& container, std::function<void()> back,
                                                 QWidget* parent)
    : ToolScreen(parent), container_(container) {
    setObjectName(QStringLiteral("coverArtScreen"));
    frame_ = std::make_unique<GeneratorFrame>(this, QStringLiteral("Cover Art"), QStringLiteral("View Result"),
                                              std::move(back), [this] { setControlsShown(false); });
    QWidget* controls = frame_->controls();
    QVBoxLayout* column = frame_->column();
    backButton_ = frame_->backButton();
    viewResult_ = frame_->viewButton();
    controlsPanel_ = frame_->controlsPanel();
    frame_->addSection(QStringLiteral("Genre"));
    genre_ = new QComboBox(controls);
    genre_->setObjectName(QStringLiteral("genreChoice"));
    genre_->addItems(ca::genres());
    // activated fires for a choice by the user and not for setCurrentIndex(), so render() can
    // select an entry without coming back through this handler. The book box relies on the same
    // difference.
    connect(genre_, &QComboBox::activated, this, [this](int index) { setGenre(genre_->itemText(index)); });
    column->addWidget(genre_);
    // The four groups share the one list chips_. render() tells them apart by the chip's group
    // property, compared with "Mood", "Art Style" and "Color Palette", and takes everything else
    // as the image format; a title changed here has to be changed there too.
    frame_->addChips(QStringLiteral("Mood"), ca::moods(), chips_, [this](QString v) { setMood(v); });
    frame_->addChips(QStringLiteral("Art Style"), ca::artStyles(), chips_, [this](QString v) { setArtStyle(v); });
    frame_->addChips(QStringLiteral("Color Palette"), ca::palettes(), chips_, [this](QString v) { setPalette(v); });
    frame_->addChips(QStringLiteral("Image Format"), ca::imageFormats(), chips_, [this](QString v) { setImageFormat(v); });
    frame_->addSection(QStringLiteral("Subject / Theme (optional)"));
    subject_ = new QPlainTextEdit(controls);
    subject_->setObjectName(QStringLiteral("subject"));
    subject_->setPlaceholderText(QStringLiteral("e.g. lone warrior, enchanted forest"));
    subject_->setTabChangesFocus(true);
    subject_->setFixedHeight(subject_->fontMetrics().lineSpacing() * 2 + 18);
    connect(subject_, &QPlainTextEdit::textChanged, this, [this] {
        // Typing is stored without a render(). When the next render() compares the texts they are
        // equal, so the editor is not refilled under the user's cursor.
        if (!filling_) controls_.subject = subject_->toPlainText();
    });
    column->addWidget(subject_);
    bookSection_ = new QWidget(controls);
    auto* bookColumn = new QVBoxLayout(bookSection_);
    bookColumn->setContentsMargins(0, 6, 0, 0);
    bookColumn->addWidget(sectionLabel(QStringLiteral("Book (optional)"), bookSection_));
    book_ = new QComboBox(bookSection_);
    book_->setObjectName(QStringLiteral("bookChoice"));
    connect(book_, &QComboBox::activated, this, [this](int index) {
        // Row 0 is "None" and row n stands for bookIds_[n - 1], so row 2 picks bookIds_[1]. An
        // index of -1 or one past the list counts as no book.
        selectBook(index <= 0 || std::size_t(index) > bookIds_.size() ? std::nullopt
                                                                      : std::optional(bookIds_[std::size_t(index - 1)]));
    });
    bookColumn->addWidget(book_);
    backBox_ = new QCheckBox(QStringLiteral("Generate complementary back cover"), bookSection_);
    backBox_->setObjectName(QStringLiteral("backCoverBox"));
    // Unlike activated, toggled also fires when render() calls setChecked(), hence the check of
    // filling_.
    connect(backBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) setBackCoverWanted(on);
    });
    bookColumn->addWidget(backBox_);
    column->addWidget(bookSection_);
    // The tool key and the flag are the ones runGeneration() passes to chooseAiPlatform(); the two
    // places have to agree for the choice made here to be the one used.
    column->addWidget(new ToolPlatformDropdown(container_, QString::fromLatin1(kCoverArtTool), true, controls));
    column->addSpacing(6);
    generate_ = new BusyButton(QStringLiteral("Generate Cover"), QStringLiteral("Generating..."), "filled", controls,
                               QStringLiteral("auto_awesome"));
    generate_->setObjectName(QStringLiteral("generateCover"));
    connect(generate_, &QPushButton::clicked, this, &CoverArtGeneratorScreen::generate);
    column->addWidget(generate_);
    auto* note = mutedText(
        QStringLiteral("Uses your selected image platform when configured, otherwise the built-in image model."), controls);
    note->setAlignment(Qt::AlignCenter);
    QFont nf = note->font();
    nf.setPixelSize(11);
    note->setFont(nf);
    column->addWidget(note);
    column->addStretch(1);

    // The output area and the history in its place.
    QWidget* right = frame_->right();
    output_ = new QWidget(right);
    output_->setObjectName(QStringLiteral("coverOutput"));
    outputStack_ = new QStackedLayout(output_);
    loading_ = new MessageView(QStringLiteral("auto_awesome"), accent(), 44, QStringLiteral("Crafting your cover..."), output_);
    auto* bar = new QProgressBar;
    // An empty range makes the bar show continuous activity instead of a percentage, as the length
    // of a request is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(200, 4);
    loading_->addBelow(bar);
    // The sparkle breathes from 30 % to full.
    if (auto* sparkle = loading_->findChild<QLabel*>()) {
        // findChild() returns the first label in the message view, which is taken to be the icon.
        // The label owns the effect and the effect owns the animation, so both go away with the
        // view. The endless loop needs no stopping.
        auto* glow = new QGraphicsOpacityEffect(sparkle);
        sparkle->setGraphicsEffect(glow);
        auto* pulse = new QPropertyAnimation(glow, "opacity", glow);
        pulse->setDuration(900);
        pulse->setStartValue(0.3);
        pulse->setEndValue(1.0);
        pulse->setEasingCurve(QEasingCurve::InOutQuad);
        pulse->setLoopCount(-1);
        pulse->start();
    }
    outputStack_->addWidget(loading_);
    errorView_ = new MessageView(QStringLiteral("error_outline"), QColor::fromRgba(0xFF8A4A4A), 40,
                                 QStringLiteral("Generation failed"), output_);
    auto* retry = kindButton(QStringLiteral("Try Again"), "filled", nullptr, QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("retryCover"));
    connect(retry, &QPushButton::clicked, this, &CoverArtGeneratorScreen::generate);
    errorView_->addBelow(retry);
    outputStack_->addWidget(errorView_);
    emptyView_ = new MessageView(QStringLiteral("image"), withOpacity(accent(), 0.3), 72,
                                 QStringLiteral("Your cover art will appear here"), output_);
    emptyView_->bodyLabel()->setText(QStringLiteral("Configure style and click Generate Cover."));
    auto* viewHistory = kindButton(QStringLiteral("View History"), "outlined", nullptr, QStringLiteral("history"));
    connect(viewHistory, &QPushButton::clicked, this, &CoverArtGeneratorScreen::openHistory);
    emptyView_->addBelow(viewHistory);
    outputStack_->addWidget(emptyView_);
    auto* scroll = new QScrollArea(output_);
    scroll->setObjectName(QStringLiteral("coverImageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The picture view takes the width of the viewport, and the covers derive their height from
    // that width, so scrolling is needed in the vertical direction alone.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    imageScroll_ = scroll;
    outputStack_->addWidget(scroll);
    frame_->addRightPage(output_);

    HistoryPanel::Actions history;
    history.close = [this] { closeHistory(); };
    history.configure = [this] { setControlsShown(true); };
    historyPanel_ = new HistoryPanel(accent(), std::move(history), right);
    // One object, owned by the screen, that render() passes by reference to the history tiles it
    // makes.
    thumbnails_ = new CoverThumbnails(this);
    frame_->addRightPage(historyPanel_);

    // The book choice and the set-as buttons follow the project's books.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        // Books are watched only once a project is known, since the provider is keyed by the
        // project's id. books() reads with the same key, so the render() triggered by a change
        // sees the list that changed.
        const auto project = ref.watch(initialLoadProvider);
        if (project.hasValue() && *project.valueOrNull())
            ref.watch(projectBooksProvider(OptionalId((*project.valueOrNull())->id)));
        render();
    });
}

// Defined here, where GeneratorFrame is a complete type, as the unique_ptr in frame_ needs in
// order to delete it.
CoverArtGeneratorScreen::~CoverArtGeneratorScreen() = default;

// There are two layers: the provider may have no value, and a value may itself say that there is
// no project. Both come out as nullopt, so callers cannot tell loading from absent.
std::optional<tessarine_client::Project> CoverArtGeneratorScreen::project() const {
    const auto value = container_.read(initialLoadProvider);
    return value.hasValue() ? *value.valueOrNull() : std::nullopt;
}

// Returns a copy, which stays unchanged for a caller that keeps it across a co_await. It is empty
// without a project, while the books have no value, and for a project without books; render()
// hides the book section in all three cases.
std::vector<Book> CoverArtGeneratorScreen::books() const {
    const auto current = project();
    if (!current) return {};
    const auto value = container_.read(projectBooksProvider(OptionalId(current->id)));
    return value.hasValue() ? *value.valueOrNull() : std::vector<Book>{};
}

// Only the id is stored, and the book is looked up again at each call. The title is therefore the
// present one, and a book that has left the list yields nullopt although controls_.book is still
// set.
std::optional<Book> CoverArtGeneratorScreen::selectedBook() const {
    if (!controls_.book) return std::nullopt;
    for (const Book& b : books())
        if (b.id == *controls_.book) return b;
    return std::nullopt;
}

bool CoverArtGeneratorScreen::narrow() const { return isMobileScreen(*this); }

// The order of the tests matters: a running generation hides everything else, and an error hides a
// picture that is still held. While a restored entry is being decoded neither picture is set, so
// the page is `empty` until restoreImage() finishes.
CoverArtGeneratorScreen::Output CoverArtGeneratorScreen::output() const {
    if (generating_) return Output::loading;
    if (error_) return Output::error;
    // A restored back cover alone is shown too, in the one-cover layout.
    if (!front_ && !back_) return Output::empty;
    return Output::image;
}

// The choice between the wide and narrow arrangement is made inside render(), so a resize has to
// pass through it. This also rebuilds the picture view if one is showing.
void CoverArtGeneratorScreen::resizeEvent(QResizeEvent* event) {
    ToolScreen::resizeEvent(event);
    render();
}

// Brings the widgets in line with the state and can be called at any time after construction, also
// when nothing has changed. Code that changes state calls this afterwards instead of touching the
// widgets itself.
void CoverArtGeneratorScreen::render() {
    const bool wide = !narrow();
    const std::vector<Book> list = books();
    // setPlainText() and setChecked() below emit the same signals as the user's input. Without
    // this flag their handlers would store values again or call render() from within render().
    filling_ = true;
    // A restored entry may name a genre that is not offered. indexOf() then gives -1 and the box
    // shows no selection, while controls_.genre keeps the name and is still what gets sent.
    genre_->setCurrentIndex(int(ca::genres().indexOf(controls_.genre)));
    for (QPushButton* chip : chips_) {
        const QString group = chip->property("group").toString();
        const QString& value = group == QLatin1String("Mood")            ? controls_.mood
                               : group == QLatin1String("Art Style")     ? controls_.artStyle
                               : group == QLatin1String("Color Palette") ? controls_.palette
                                                                         : controls_.imageFormat;
        chip->setChecked(chipValue(chip) == value);
    }
    // Written only when different, because setPlainText() moves the cursor to the start and clears
    // the undo history.
    if (subject_->toPlainText() != controls_.subject) subject_->setPlainText(controls_.subject);
    bookSection_->setVisible(!list.empty());
    // The ids and the rows are rebuilt together, keeping each book's row one above its position in
    // bookIds_. That is also why the selected row is the size just after the push: the second book
    // gives 2.
    bookIds_.clear();
    book_->clear();
    book_->addItem(QStringLiteral("None"));
    int selected = 0;
    for (const Book& b : list) {
        bookIds_.push_back(b.id);
        book_->addItem(QString::fromStdString(b.title));
        if (controls_.book && b.id == *controls_.book) selected = int(bookIds_.size());
    }
    book_->setCurrentIndex(selected);
    backBox_->setChecked(controls_.backCoverWanted);
    filling_ = false;
    // A chosen book that left the project is let go once this frame is over.
    if (controls_.book && selected == 0) {
        QPointer<ToolScreen> self(this);
        // The lookup is repeated when the timer fires, so a choice that has become valid in the
        // meantime is kept. No render() is needed after the reset, as the box already shows
        // "None".
        QTimer::singleShot(0, this, [this, self] {
            if (stillOpen(self) && !selectedBook()) controls_.book.reset();
        });
    }
    viewResult_->setVisible(!wide && (front_ || back_));
    generate_->setEnabled(!generating_);
    generate_->setBusy(generating_);

    frame_->arrange(wide, controlsShown_, historyShown_ ? static_cast<QWidget*>(historyPanel_) : output_);
    QStringList ids;
    // history_ is dereferenced without a check here and in other methods, so it must point to a
    // list even when there are no entries.
    for (const auto& e : *history_) ids << QString::fromStdString(e.id.toString());
    historyPanel_->setEntries(ids, [this](std::size_t i, QWidget* parent) -> HoverTile* {
        // By id: the list may have changed by the time the author acts.
        const tessarine_client::UuidValue id = (*history_)[i].id;
        // Does nothing when the id is no longer in the list.
        const auto restoreById = [this, id] {
            for (const auto& e : *history_)
                if (e.id == id) return restore(e);
        };
        // The tile gets the shared list and an index instead of a copy of the entry, which
        // contains a whole picture. Reloading and deleting put a new list into history_ and leave
        // the old one unaltered, so an index given out earlier still fits its list.
        return new CoverHistoryTile(history_, i, accent(), *thumbnails_, restoreById, [this, id] { deleteEntry(id); },
                                    parent);
    }, historyLoading_, !wide);
    renderOutput();
}

// Separate from render() so that folding a prompt can rebuild the output page without refilling
// the controls and the history.
void CoverArtGeneratorScreen::renderOutput() {
    switch (output()) {
        case Output::loading:
            loading_->bodyLabel()->setText(controls_.backCoverWanted
                                               ? QStringLiteral("Generating front and back covers. This may take 40\u201380 seconds.")
                                               : QStringLiteral("This may take 20\u201340 seconds."));
            outputStack_->setCurrentWidget(loading_);
            break;
        case Output::error:
            errorView_->bodyLabel()->setText(*error_);
            outputStack_->setCurrentWidget(errorView_);
            break;
        case Output::empty:
            outputStack_->setCurrentWidget(emptyView_);
            break;
        case Output::image:
            buildImageView();
            outputStack_->setCurrentWidget(imageScroll_);
            break;
    }
}

// Builds the picture page from the current state. At least one of front_ and back_ must be set,
// which output() ensures by returning `image` only then. New widgets are made each time, so
// nothing that has to last may be kept in them: busy flags and open prompts are members of the
// screen.
void CoverArtGeneratorScreen::buildImageView() {
    auto* scroll = static_cast<QScrollArea*>(imageScroll_);
    // The old view may hold the button whose click asked for this: it goes once the click is over.
    if (QWidget* old = scroll->takeWidget()) old->deleteLater();
    const bool wide = !narrow();
    const bool two = front_ && back_;
    const std::vector<Book> list = books();
    const std::optional<Book> chosen = selectedBook();
    imageView_ = new QWidget;
    imageView_->setObjectName(QStringLiteral("coverImageView"));
    auto* column = new QVBoxLayout(imageView_);
    column->setContentsMargins(wide ? 28 : 16, 20, wide ? 28 : 16, 28);
    column->setSpacing(16);

    // The header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    if (!wide) {
        auto* configure = iconButton(QStringLiteral("tune"), QStringLiteral("Configure"), imageView_);
        connect(configure, &QToolButton::clicked, this, [this] { setControlsShown(true); });
        header->addWidget(configure);
    }
    auto* titles = new QVBoxLayout;
    auto* title = screenTitle(two ? QStringLiteral("Generated Covers") : QStringLiteral("Generated Cover"), imageView_);
    title->setObjectName(QStringLiteral("imageTitle"));
    titles->addWidget(title);
    const QString summary = controls_.artStyle + QStringLiteral(" \u00b7 ") + controls_.genre +
                            QStringLiteral(" \u00b7 ") + controls_.mood;
    auto* sub = mutedText(summary, imageView_);
    sub->setWordWrap(false);
    // The text is cut using the label's own font, so the label has to exist first; whatever
    // exceeds 360 pixels ends in an ellipsis.
    sub->setText(sub->fontMetrics().elidedText(summary, Qt::ElideRight, 360));
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    const auto addAction = [&](const QString& label, const QString& icon, std::function<void()> run) {
        QAbstractButton* b = nullptr;
        if (wide) b = kindButton(label, "outlined", imageView_, icon);
        else b = iconButton(icon, label, imageView_);
        // A narrow window shows only the icon. The accessible name is set in both arrangements and
        // lets outputButton() find the button by the same label.
        b->setAccessibleName(label);
        connect(b, &QAbstractButton::clicked, this, std::move(run));
        header->addWidget(b, 0, Qt::AlignTop);
    };
    addAction(QStringLiteral("Regenerate"), QStringLiteral("refresh"), [this] { generate(); });
    addAction(QStringLiteral("History"), QStringLiteral("history"), [this] { openHistory(); });
    addAction(QStringLiteral("Download"), QStringLiteral("download"), [this] { download(); });
    // One cover: its set-as button (only with books, and on a wide window).
    const bool backOnly = !front_ && back_;
    if (!two && wide && !list.empty()) {
        const QString label = backOnly ? (chosen ? QStringLiteral("Set as Back Cover") : QStringLiteral("Set as Back Cover") + kEllipsis)
                                       : (chosen ? QStringLiteral("Set as Front Cover") : QStringLiteral("Set as Cover"));
        auto* set = new BusyButton(label, label, "filled", imageView_, QStringLiteral("menu_book"));
        set->setAccessibleName(label);
        set->setBusy(isSettingCover(backOnly));
        set->setEnabled(!isSettingCover(backOnly));
        connect(set, &QPushButton::clicked, this, [this, backOnly] { setCover(backOnly); });
        header->addWidget(set, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // The frame takes its shape from the format control as it stands, not from the picture's
    // pixels. Choosing another format after a generation reshapes the frame without changing the
    // picture.
    const double aspect = ca::aspectRatio(controls_.imageFormat);
    if (!two) {
        const ca::CoverImage& shown = front_ ? *front_ : *back_;
        column->addWidget(new CoverImageView(shown.image, aspect, false, QSize(600, 700), imageView_), 0,
                          Qt::AlignHCenter);
    } else {
        // The casts give both arms of the conditional the same type; side by side on a wide
        // window, stacked on a narrow one.
        auto* pair = wide ? static_cast<QBoxLayout*>(new QHBoxLayout) : static_cast<QBoxLayout*>(new QVBoxLayout);
        pair->setSpacing(wide ? 24 : 28);
        for (const bool back : {false, true}) {
            auto* side = new QVBoxLayout;
            side->setSpacing(10);
            side->addWidget(sectionLabel(back ? QStringLiteral("Back Cover") : QStringLiteral("Front Cover"), imageView_));
            // In a pair the pictures fill their frames, so both covers have the same outline even
            // if the server returned different sizes. A lone cover is shown whole instead.
            side->addWidget(new CoverImageView((back ? back_ : front_)->image, aspect, true, QSize(600, 700), imageView_));
            const QString name = back ? QStringLiteral("Set as Back Cover") : QStringLiteral("Set as Front Cover");
            const QString label = chosen ? name : name + kEllipsis;
            auto* set = new BusyButton(label, label, "filled", imageView_, QStringLiteral("menu_book"));
            set->setAccessibleName(label);
            // Each side has its own flag, so the back cover can be applied while the front one is
            // still uploading.
            set->setBusy(isSettingCover(back));
            set->setEnabled(!isSettingCover(back));
            connect(set, &QPushButton::clicked, this, [this, back] { setCover(back); });
            side->addWidget(set);
            pair->addLayout(side, 1);
        }
        column->addLayout(pair);
    }

    // The prompts.
    const auto addPrompt = [&](const QString& title, const QString& prompt, bool& open) {
        // `open` refers to a member flag, and the callback keeps that reference after addPrompt
        // has returned. A local variable passed here would be gone by the time of the click.
        column->addWidget(new PromptPanel(title, prompt, open, [this, &open] {
            open = !open;
            renderOutput();
        }, imageView_));
    };
    if (two) {
        if (frontPrompt_) addPrompt(QStringLiteral("Front cover prompt"), *frontPrompt_, frontPromptOpen_);
        if (backPrompt_) addPrompt(QStringLiteral("Back cover prompt"), *backPrompt_, backPromptOpen_);
    } else if (front_ && frontPrompt_) {
        addPrompt(QStringLiteral("Prompt used"), *frontPrompt_, frontPromptOpen_);
    } else if (backOnly && backPrompt_) {
        addPrompt(QStringLiteral("Prompt used"), *backPrompt_, backPromptOpen_);
    }
    column->addStretch(1);
    // Handed over once its layout is complete. The scroll area owns the view from here on, until
    // the next build removes it with takeWidget().
    scroll->setWidget(imageView_);
}

QPushButton* CoverArtGeneratorScreen::generateButton() const { return generate_; }

// Searches all four groups and returns the first chip with this value, or null if there is none.
QPushButton* CoverArtGeneratorScreen::chip(const QString& option) const {
    for (QPushButton* c : chips_)
        if (chipValue(c) == option) return c;
    return nullptr;
}

// Visibility is judged relative to output_, so the buttons of the stack's hidden pages are passed
// over, yet the search still works when the whole screen is not on display. A picture view that
// has been replaced no longer belongs to output_ and is not searched.
QAbstractButton* CoverArtGeneratorScreen::outputButton(const QString& label) const {
    for (QAbstractButton* b : output_->findChildren<QAbstractButton*>())
        if ((b->text() == label || b->toolTip() == label || b->accessibleName() == label) && b->isVisibleTo(output_))
            return b;
    return nullptr;
}

QString CoverArtGeneratorScreen::loadingLine() const { return loading_->bodyLabel()->text(); }
// The label keeps the text of an earlier failure, so error_ decides whether there is anything to
// report.
QString CoverArtGeneratorScreen::errorText() const { return error_ ? errorView_->bodyLabel()->text() : QString(); }

// imageView_ stays in place when the output moves on to loading or an error, so the state is
// checked too; otherwise the title of a hidden picture would be returned.
QString CoverArtGeneratorScreen::imageTitle() const {
    auto* title = imageView_ ? imageView_->findChild<QLabel*>(QStringLiteral("imageTitle")) : nullptr;
    return title && output() == Output::image ? title->text() : QString();
}

// Gives the titles as displayed, in capitals, such as "PROMPT USED".
QStringList CoverArtGeneratorScreen::promptTitles() const {
    QStringList out;
    if (!imageView_ || output() != Output::image) return out;
    for (auto* label : imageView_->findChildren<QLabel*>(QStringLiteral("promptTitle"))) out << label->text();
    return out;
}

// Like the setters below, accepts a value without checking it against the offered ones. During a
// generation the front request keeps the values it started with, but a back cover request that has
// not yet been sent will use the new one.
void CoverArtGeneratorScreen::setGenre(const QString& genre) {
    controls_.genre = genre;
    render();
}
void CoverArtGeneratorScreen::setMood(const QString& mood) {
    controls_.mood = mood;
    render();
}
void CoverArtGeneratorScreen::setArtStyle(const QString& style) {
    controls_.artStyle = style;
    render();
}
void CoverArtGeneratorScreen::setPalette(const QString& palette) {
    controls_.palette = palette;
    render();
}
void CoverArtGeneratorScreen::setImageFormat(const QString& format) {
    controls_.imageFormat = format;
    render();
}
void CoverArtGeneratorScreen::setSubject(const QString& subject) {
    controls_.subject = subject;
    render();
}
// An id that is not among the project's books is accepted here and let go by the timer in
// render().
void CoverArtGeneratorScreen::selectBook(std::optional<cover_art::UuidValue> bookId) {
    controls_.book = std::move(bookId);
    render();
}
void CoverArtGeneratorScreen::setBackCoverWanted(bool wanted) {
    controls_.backCoverWanted = wanted;
    render();
}

void CoverArtGeneratorScreen::setControlsShown(bool shown) {
    controlsShown_ = shown;
    render();
}

// Shown before loading starts, so the entries already held are visible during the request.
void CoverArtGeneratorScreen::openHistory() {
    historyShown_ = true;
    render();
    launch(QStringLiteral("CoverArtGeneratorScreen"), loadHistory());
}

void CoverArtGeneratorScreen::closeHistory() {
    historyShown_ = false;
    render();
}

// "Try Again" and "Regenerate" lead here too, not just the button that render() disables. The flag
// is set before the first co_await of runGeneration(), so a second call finds it and returns.
void CoverArtGeneratorScreen::generate() {
    if (generating_) return;
    launch(QStringLiteral("CoverArtGeneratorScreen"), runGeneration());
}

// Requests the front cover, decodes it, then does the same for the back cover if wanted, fires the
// event and reloads the history. A failure on the front path ends in the outer catch and becomes
// the error page.
QCoro::Task<void> CoverArtGeneratorScreen::runGeneration() {
    QPointer<ToolScreen> self(this);
    ProviderContainer* container = &container_;
    // Set first because restoreImage() checks it and drops a picture that arrives late. The old
    // covers and prompts go before the request, so a failure does not leave an earlier result
    // behind.
    generating_ = true;
    error_.reset();
    front_.reset();
    back_.reset();
    frontPrompt_.reset();
    backPrompt_.reset();
    render();
    try {
        const std::optional<Book> chosen = selectedBook();
        // Title, pen name and platform are fixed here and used for both covers and the event.
        // Choosing another book during the wait does not split them between two books.
        const std::optional<std::string> bookTitle = chosen ? std::optional(chosen->title) : std::nullopt;
        const auto profile = container->read(authorProfileProvider);
        const std::optional<std::string> penName = profile.hasValue() ? profile.valueOrNull()->penName : std::nullopt;
        const std::optional<AiPlatform> platform =
            chooseAiPlatform(*container, QString::fromLatin1(kCoverArtTool), true).platform;
        const auto client = container->read(clientProvider);
        const std::string genre = controls_.genre.toStdString(), mood = controls_.mood.toStdString(),
                          style = controls_.artStyle.toStdString(), palette = controls_.palette.toStdString(),
                          subject = controls_.subject.toStdString(), format = controls_.imageFormat.toStdString();
        // Left empty, so the front request carries no flag at all, which is different from sending
        // false.
        const std::optional<bool> frontFlag;
        const std::string answer = co_await client->coverArtGenerator.generateCoverArt(
            genre, mood, style, palette, subject, format, bookTitle, penName, frontFlag, platform);
        const ca::Answer decoded = ca::decodeAnswer(answer);
        // Decoded on a worker thread, as a large picture would hold up the interface.
        const std::optional<ca::CoverImage> image = co_await ca::readCoverImageAsync(decoded.imageBase64);
        // Thrown before the screen is checked, which is fine because the catch below makes that
        // check itself before storing the text.
        if (!image) throw ca::UnreadableImage();
        if (!stillOpen(self)) co_return;
        front_ = image;
        frontPrompt_ = decoded.prompt;
        if (narrow()) controlsShown_ = false;
        // generating_ is still true, so the loading page stays up. The front cover appears with
        // the render() at the end, and therefore only after the back request when one is wanted.
        render();

        if (controls_.backCoverWanted) {
            // The same request with the back flag, on the controls as they stand now.
            try {
                // The inner try keeps a failed back cover away from the outer catch, where error_
                // would hide the front cover that is already there.
                const std::string backGenre = controls_.genre.toStdString(), backMood = controls_.mood.toStdString(),
                                  backStyle = controls_.artStyle.toStdString(),
                                  backPalette = controls_.palette.toStdString(),
                                  backSubject = controls_.subject.toStdString(),
                                  backFormat = controls_.imageFormat.toStdString();
                const std::optional<bool> backFlag = true;
                const std::string backAnswer = co_await client->coverArtGenerator.generateCoverArt(
                    backGenre, backMood, backStyle, backPalette, backSubject, backFormat, bookTitle, penName, backFlag,
                    platform);
                const ca::Answer backDecoded = ca::decodeAnswer(backAnswer);
                const std::optional<ca::CoverImage> backImage = co_await ca::readCoverImageAsync(backDecoded.imageBase64);
                if (backImage && stillOpen(self)) {
                    back_ = backImage;
                    backPrompt_ = backDecoded.prompt;
                }
            } catch (...) {
                // The front cover stands alone.
            }
            if (!stillOpen(self)) co_return;
        }
        const std::optional<QString> title = bookTitle ? std::optional(QString::fromStdString(*bookTitle)) : std::nullopt;
        AppEvent::fire(*container, std::make_shared<CoverArtGeneratedEvent>(controls_.genre, controls_.artStyle, title,
                                                                             back_.has_value()));
        ++images_;
        // Started without waiting for it, so the finished cover does not have to wait for the
        // history request.
        launch(QStringLiteral("CoverArtGeneratorScreen"), loadHistory());
    } catch (...) {
        const QString failure = tessarine_studio::errorText(std::current_exception());
        if (stillOpen(self)) error_ = failure;
    }
    if (!stillOpen(self)) co_return;
    // Reached after success and after failure. The exits that skip it are taken only when the
    // screen has closed, so an open screen does not stay stuck on loading.
    generating_ = false;
    render();
}

// One load runs at a time, and a call during a load returns at once. A failed load is silent and
// leaves the previous list on display.
QCoro::Task<void> CoverArtGeneratorScreen::loadHistory() {
    if (historyLoading_) co_return;
    QPointer<ToolScreen> self(this);
    historyLoading_ = true;
    render();
    try {
        const auto client = container_.read(clientProvider);
        // Not const, since the entries are moved out of it.
        auto list = co_await client->coverArtGenerator.getHistory();
        // Moved, not copied: each entry holds a whole picture.
        if (stillOpen(self))
            history_ = std::make_shared<const std::vector<ca::CoverArtGeneratorHistory>>(
                std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    } catch (...) {
        // The list keeps what it had.
    }
    if (!stillOpen(self)) co_return;
    historyLoading_ = false;
    render();
}

// Takes over the entry's settings and prompt at once, while the picture follows from
// restoreImage(). Both covers are cleared first because an entry holds one side only, and a cover
// left over from before would appear to be its partner.
void CoverArtGeneratorScreen::restore(const ca::CoverArtGeneratorHistory& entry) {
    const bool back = entry.isBackCover;
    const ca::Controls restored = ca::restoredControls(entry, books());
    controls_ = restored;
    front_.reset();
    back_.reset();
    frontPrompt_.reset();
    backPrompt_.reset();
    error_.reset();
    (back ? backPrompt_ : frontPrompt_) = QString::fromStdString(entry.prompt);
    (back ? backPromptOpen_ : frontPromptOpen_) = false;
    historyShown_ = false;
    render();
    // The coroutine takes the entry by value, as a reload could replace the list it comes from.
    // The number identifies the latest restore: if A gets 5 and B gets 6, A's picture arriving
    // late finds restores_ at 6 and is dropped.
    launch(QStringLiteral("CoverArtGeneratorScreen"), restoreImage(entry, ++restores_));
}

QCoro::Task<void> CoverArtGeneratorScreen::restoreImage(ca::CoverArtGeneratorHistory entry, int restoreId) {
    QPointer<ToolScreen> self(this);
    const std::optional<ca::CoverImage> image =
        co_await ca::readCoverImageAsync(QString::fromStdString(entry.imageBase64));
    // Another entry restored meanwhile, or a generation started: this picture is no longer wanted.
    if (!stillOpen(self) || restoreId != restores_ || generating_) co_return;
    if (!image) error_ = QString::fromUtf8(ca::UnreadableImage().what());
    else (entry.isBackCover ? back_ : front_) = image;
    ++images_;
    render();
}

void CoverArtGeneratorScreen::deleteEntry(const ca::UuidValue& entryId) {
    launch(QStringLiteral("CoverArtGeneratorScreen"), removeEntry(entryId));
}

QCoro::Task<void> CoverArtGeneratorScreen::removeEntry(ca::UuidValue id) {
    QPointer<ToolScreen> self(this);
    ProviderContainer* container = &container_;
    bool deleted = false;
    // The captures of a coroutine lambda live in the lambda object, not in the task it returns.
    // Held in this local, the object lasts for the whole co_await on the dialog. It captures the
    // container instead of the screen, so the request does not depend on `this`.
    const std::function<QCoro::Task<void>()> remove = [container, id]() -> QCoro::Task<void> {
        const auto client = container->read(clientProvider);
        co_await client->coverArtGenerator.deleteHistory(id);
    };
    const QString title = QStringLiteral("Delete history entry?");
    const QString message = QStringLiteral("This generated-cover history entry will be permanently removed.");
    const QString confirm = QStringLiteral("Delete");
    try {
        deleted = co_await ConfirmDeleteDialog::run(this, remove, title, message, confirm);
    } catch (...) {
        // The entry stays.
    }
    // Cancelling and a thrown error both leave `deleted` false, so the entry stays listed in
    // either case.
    if (!deleted || !stillOpen(self)) co_return;
    // Filters the list as it is now, which may have been reloaded while the dialog was open. A new
    // list is built because the current one is shared with the tiles, whose indexes would shift if
    // an entry were erased from it.
    auto kept = std::make_shared<std::vector<ca::CoverArtGeneratorHistory>>();
    for (const auto& e : *history_)
        if (e.id != id) kept->push_back(e);
    history_ = std::move(kept);
    render();
}

// Ignored when that side has no picture or is already being applied. Without a chosen book the
// dialog asks for one, and with no books at all nothing happens.
void CoverArtGeneratorScreen::setCover(bool back) {
    if (!(back ? back_ : front_) || isSettingCover(back)) return;
    if (const std::optional<Book> chosen = selectedBook()) {
        launch(QStringLiteral("CoverArtGeneratorScreen"), applyCover(*chosen, back));
        return;
    }
    if (books().empty()) return;
    launch(QStringLiteral("CoverArtGeneratorScreen"), chooseBookFor(back));
}

QCoro::Task<void> CoverArtGeneratorScreen::chooseBookFor(bool back) {
    QPointer<ToolScreen> self(this);
    // The rows return an index into this copy, so it still means the same book if the project's
    // list changes while the dialog is open.
    const std::vector<Book> list = books();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(mutedText(QStringLiteral("Select a book to apply this cover to."), content));
    auto* dialog = new TessarineDialog(back ? QStringLiteral("Set as Back Cover") : QStringLiteral("Set as Front Cover"),
                                       content, std::nullopt, 420);
    dialog->setObjectName(QStringLiteral("coverBookChoice"));
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Qt reads a single "&" in button text as a shortcut mark and would not display it.
        // Doubled, "Salt & Ash" becomes "Salt && Ash" and is shown as the author wrote it.
        auto* row = new QPushButton(materialIcon(QStringLiteral("menu_book"), 18, accent()),
                                    QString::fromStdString(list[i].title).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                    content);
        row->setObjectName(QStringLiteral("bookRow"));
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border: none;"
                                          " border-radius: 8px; } QPushButton:hover { background: %1; }")
                               .arg(withOpacity(accent(), 0.08).name(QColor::HexArgb)));
        connect(row, &QPushButton::clicked, dialog, [dialog, i] { dialog->closeWith(int(i)); });
        column->addWidget(row);
    }
    const std::optional<int> picked = co_await showTessarineDialog(this, dialog);
    if (!picked || !stillOpen(self) || std::size_t(*picked) >= list.size()) co_return;
    co_await applyCover(list[std::size_t(*picked)], back);
}

// Uploads the picture, fetches the project's books again, puts the new path on the matching one
// and saves it. `book` mainly supplies the id: what gets saved is the freshly fetched copy.
QCoro::Task<void> CoverArtGeneratorScreen::applyCover(Book book, bool back) {
    QPointer<ToolScreen> self(this);
    ProviderContainer* container = &container_;
    const std::optional<ca::CoverImage>& held = back ? back_ : front_;
    if (!held) co_return;
    // Taken before the first co_await, because a new generation or a restore can clear the picture
    // during the upload. QByteArray shares its data, so this does not duplicate the pixels.
    const QByteArray bytes = held->png;
    (back ? settingBack_ : settingFront_) = true;
    render();
    QString message;
    try {
        const auto client = container->read(clientProvider);
        const std::string fileName = ca::uploadName(back, QDateTime::currentMSecsSinceEpoch()).toStdString();
        const std::string path = co_await client->fileUpload.uploadCover(bytes, fileName);
        // The book as the server has it now: a change made elsewhere meanwhile stays.
        const std::optional<tessarine_client::Project> current = project();
        // If no project is loaded by now, the book's own project id is used to fetch the list.
        const tessarine_client::UuidValue projectId = current ? current->id : book.projectId;
        const auto fresh = co_await client->projects.getBooksForProject(projectId);
        std::optional<Book> target;
        for (const Book& b : fresh)
            if (b.id == book.id) target = b;
        // Caught just below, so this text reaches the author after "Failed to set cover: " or its
        // back cover counterpart.
        if (!target) throw std::runtime_error("The book is no longer in this project.");
        (back ? target->backCoverPath : target->frontCoverPath) = path;
        co_await ProjectActions::updateBook(*container, *target, current);
        message = (back ? QStringLiteral("Back cover set for \"") : QStringLiteral("Front cover set for \"")) +
                  QString::fromStdString(target->title) + QLatin1Char('"');
    } catch (...) {
        message = (back ? QStringLiteral("Failed to set back cover: ") : QStringLiteral("Failed to set cover: ")) +
                  tessarine_studio::errorText(std::current_exception());
    }
    // Both outcomes only prepare a message and meet here, so the busy flag is cleared after a
    // failure as well and the button can be used again.
    if (!stillOpen(self)) co_return;
    showShellMessage(this, message, ShellMessageOptions{std::chrono::milliseconds(2000)});
    (back ? settingBack_ : settingFront_) = false;
    render();
}

// With both covers held, the front one is saved.
void CoverArtGeneratorScreen::download() {
    // The one picture shown: the front cover, or a restored back cover alone.
    const std::optional<ca::CoverImage>& held = front_ ? front_ : back_;
    if (!held) return;
    const QString path = fileDialogs().savePath(this, QStringLiteral("Save Cover Art"), ca::downloadName(controls_.genre),
                                                {QStringLiteral("png")});
    if (path.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
    // leaves a file already at that path as it was.
    QSaveFile file(path);
    // Comparing the count with the full size catches both a short write and the -1 of a failed
    // one. commit() runs only when everything before it succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(held->png) != held->png.size() || !file.commit())
        reportError(QStringLiteral("CoverArtGeneratorScreen"),
                    std::make_exception_ptr(std::runtime_error(file.errorString().toStdString())));
}

}  // namespace tessarine_studio::tools
