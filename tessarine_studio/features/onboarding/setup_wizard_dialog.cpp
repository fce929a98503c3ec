/*
 * Leads a new author through a fixed row of pages inside a dialog frame and saves what each page
 * asks for. The constructor builds header, pages and footer, then showStep makes one page visible,
 * refresh brings texts and enabled states in line with the members, and restyle applies the theme.
 * The primary button and the Return key both end in runPrimary, which marks the wizard busy,
 * awaits runStep for the current page and then moves on, stays or closes the frame. Projects and
 * books already created are remembered in members, so going back or trying again does not create
 * them twice. Since the wizard can be destroyed during any await, the coroutines hold a QPointer
 * to it and check that before they touch a member again.
 */
#include "features/onboarding/setup_wizard_dialog.h"

#include "features/onboarding/setup_wizard_steps.h"
#include "features/settings/appearance_pickers.h"
#include "features/structure/dialogs/structure_form.h"
#include "features/structure/project_actions.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/author_actions.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/responsive.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using structure::FormField;
using tessarine_client::AuthorProfile;

namespace {

constexpr int kSegmentHeight = 4;
constexpr int kSegmentGap = 6;

// The bar under the title: one segment per step, filled up to and including the current one.
class StepSegments : public QWidget {
public:
    explicit StepSegments(QWidget* parent) : QWidget(parent) { setFixedHeight(kSegmentHeight); }
    // Only stores the step and asks for a repaint; the colours are read from the theme while
    // painting.
    void setCurrent(int step) {
        current_ = step;
        update();
    }
    // Steps count from 0, so at step 2 the segments 0, 1 and 2 are filled and the first one is
    // filled from the start.
    bool filled(int segment) const { return segment <= current_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const auto& scheme = currentTheme().colorScheme;
        // The gaps come off first and the rest is shared out evenly. With six steps and 690 pixels
        // that is (690 - 30) / 6 = 110, so the segments start at 0, 116, 232 and so on. The
        // division is in floating point, so no pixels are left over at the right end.
        const double width = (this->width() - kSegmentGap * (kSetupStepCount - 1)) / double(kSetupStepCount);
        for (int i = 0; i < kSetupStepCount; ++i) {
            QPainterPath segment;
            segment.addRoundedRect(QRectF(i * (width + kSegmentGap), 0, width, kSegmentHeight), 2, 2);
            p.fillPath(segment, filled(i) ? scheme.primary : withOpacity(scheme.onSurface, 0.12));
        }
    }

private:
    int current_ = 0;
};

// A round badge with an icon in it: the welcome's book.
class IconBadge : public QWidget {
public:
    IconBadge(QString icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) { setFixedSize(88, 88); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = currentTheme().colorScheme.primary;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(primary, 0.12));
        p.drawEllipse(rect());
        const int size = 44;
        // Centres the icon: (88 - 44) / 2 leaves 22 pixels on each side.
        p.drawPixmap((width() - size) / 2, (height() - size) / 2, materialIcon(icon_, size, primary).pixmap(size, size));
    }

private:
    QString icon_;
};

QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text matters where a paragraph carries the author's own words, as the book page's does
    // with the project name: markup in a name is shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The layout is installed on the page by its constructor, so the page owns it and the caller just
// adds to it.
QVBoxLayout* pageColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    return column;
}

// Works on a copy of the palette and sets just the role a label draws its text with; the other
// colours stay as they were.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The profile's pen name, or empty.
QString penNameOf(const AuthorProfile* profile) {
    // Both a missing profile and a profile without a pen name give an empty string, which can go
    // straight into the field.
    return profile && profile->penName ? QString::fromStdString(*profile->penName) : QString();
}

}  // namespace

// Builds in two stages because wizard and frame need each other: the frame takes the finished
// wizard as its content, so frame_ is still unset while the constructor runs. Code reached from
// the constructor must not use it; the footer's buttons read it only when clicked.
SetupWizardDialog* SetupWizardDialog::create(ProviderContainer& scope, int setupStep) {
    auto* wizard = new SetupWizardDialog(scope, setupStep);
    // The wizard draws its own header: the frame's title row only keeps its top margin.
    wizard->frame_ = new TessarineDialog(QString(), wizard, std::nullopt, kMaxWidth);
    wizard->frame_->titleLabel()->hide();
    wizard->frame_->closeButton()->hide();
    // Adds back the 32 and 80 that fitTo's rule takes off a window, so the card has a size before
    // any real window is known.
    wizard->fitTo(QSize(kMaxWidth + 32, kMaxHeight + 80));
    return wizard;
}

// Resolves to true only when the last step was completed. Skipping gives kSkipped, and a dialog
// closed without a result gives an empty optional; neither equals kFinished, so both come out as
// false. The wizard is not touched after the await, as it may be gone by then.
QCoro::Task<bool> SetupWizardDialog::show(QWidget* context, ProviderContainer& scope, int setupStep) {
    SetupWizardDialog* wizard = create(scope, setupStep);
    QWidget* window = context ? context->window() : nullptr;
    if (window) wizard->fitTo(window->size());
    // Resizes of the window reach this filter before the host's: the card has its new height
    // when the host lays it out.
    if (window) window->installEventFilter(wizard);
    const std::optional<int> result = co_await showTessarineDialog(context, wizard->frame_, false);
    co_return result == kFinished;
}

// The order matters here: the pages create the fields and pickers that the lines after them fill,
// and showStep comes last because refresh and restyle reach into header, pages and footer alike.
SetupWizardDialog::SetupWizardDialog(ProviderContainer& scope, int setupStep) : scope_(scope) {
    setObjectName(QStringLiteral("setupWizard"));
    const AuthorProfile* profile = currentAuthor();
    aiEnabled_ = profile && profile->aiEnabled;
    // The project start-up opened is the one the first book goes into.
    if (const auto* opened = scope_.read(initialLoadProvider).valueOrNull(); opened && *opened)
        createdProjectValue_ = **opened;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(buildHeader());

    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("setupWizardBody"));
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(true);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->setAutoFillBackground(false);
    body_->viewport()->setAutoFillBackground(false);
    auto* pages = new QWidget;
    pages->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(pages);
    stack->setContentsMargins(0, 0, 8, 0);
    // The position in this list is the step number: showStep shows the page whose index equals the
    // current step, so the order has to match SetupStep.
    pages_ = {welcomePage(), penNamePage(), lookPage(), projectPage(), bookPage(), aiPage()};
    for (QWidget* page : pages_) {
        page->setParent(pages);
        stack->addWidget(page);
    }
    body_->setWidget(pages);
    column->addWidget(body_, 1);
    column->addWidget(buildFooter());

    // An existing pen name is offered for editing, so an author who has one can go on without
    // typing.
    penName_->edit()->setText(penNameOf(profile));
    if (createdProjectValue_) projectName_->edit()->setText(QString::fromStdString(createdProjectValue_->name));

    // Both callbacks are set up after the pages exist, because they write to the pickers and
    // labels. The watched providers keep the pickers in step with changes made elsewhere as well.
    new WidgetBinding(this, scope_, [this](ConsumerRef& ref) {
        themePicker_->setState(ref.watch(themePaletteProvider), ref.watch(customColorSchemesProvider));
        accentPicker_->setColor(ref.watch(accentColorProvider));
    });
    followAppearance(this, [this] { restyle(); });

    const bool hasProject = createdProjectValue_.has_value();
    // When no opening step comes back for the saved step, the wizard starts at the welcome page.
    showStep(setupWizardOpeningStep(setupStep, hasProject).value_or(SetupStep::welcome));
}

// Creates the labels without text; refresh fills them for the current step.
QWidget* SetupWizardDialog::buildHeader() {
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    counter_ = new QLabel(header);
    counter_->setObjectName(QStringLiteral("setupStepCounter"));
    QFont small = counter_->font();
    small.setWeight(QFont::DemiBold);
    counter_->setFont(small);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("setupStepTitle"));
    title_->setWordWrap(true);
    title_->setFont(currentTheme().dialog.titleStyle.font());
    auto* segments = new StepSegments(header);
    segments_ = segments;
    column->addWidget(counter_);
    column->addWidget(title_);
    column->addSpacing(8);
    column->addWidget(segments);
    return header;
}

QWidget* SetupWizardDialog::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    back_ = TessarineDialog::actionButton(QStringLiteral("Back"), [this] { back(); }, false);
    // Closes the frame with its own result and saves no progress. The button is disabled while a
    // step is being saved, so a skip cannot cut into a running request.
    skip_ = TessarineDialog::actionButton(
        QStringLiteral("Skip for now"), [this] { frame_->closeWith(kSkipped); }, false);
    // Gets its label from refresh, since the wording depends on the step.
    primary_ = TessarineDialog::actionButton(QString(), [this] { primary(); }, true);
    back_->setObjectName(QStringLiteral("setupBack"));
    skip_->setObjectName(QStringLiteral("setupSkip"));
    primary_->setObjectName(QStringLiteral("setupPrimary"));
    row->addWidget(back_);
    row->addStretch(1);
    row->addWidget(skip_);
    row->addWidget(primary_);
    return footer;
}

QWidget* SetupWizardDialog::welcomePage() {
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    column->addStretch(1);
    column->addWidget(new IconBadge(QStringLiteral("menu_book"), page), 0, Qt::AlignHCenter);
    auto* heading = new QLabel(QStringLiteral("A focused home for your stories"), page);
    heading->setObjectName(QStringLiteral("setupWelcomeHeading"));
    QFont font = currentTheme().dialog.titleStyle.font();
    // Two pixels smaller than the title, so 22 becomes 20. The floor of 1 is there because a
    // font's pixel size has to be above zero.
    font.setPixelSize(std::max(1, font.pixelSize() - 2));
    heading->setFont(font);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto* text = paragraph(QStringLiteral("Let's personalize your writing space and create the first home for your "
                                          "work. It only takes a minute, and you can change everything later in "
                                          "Settings."),
                           page);
    text->setAlignment(Qt::AlignHCenter);
    // Texts listed in texts_ are tinted by restyle; a label left out would keep its old colour
    // when the theme changes.
    texts_.push_back(text);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

QWidget* SetupWizardDialog::penNamePage() {
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    auto* text = paragraph(
        QStringLiteral("This is the name readers and collaborators will see. You can change it later in Settings."),
        page);
    texts_.push_back(text);
    column->addWidget(text);
    penName_ = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Pen name"), QStringLiteral("e.g., Elena Marsh"),
                                                              materialIcon(QStringLiteral("person"), 20,
                                                                           currentTheme().inputDecoration.labelColor)),
                             {}, page);
    penName_->setObjectName(QStringLiteral("penNameField"));
    // Return in the field does the same as the button, including the busy check in primary.
    connect(penName_->edit(), &QLineEdit::returnPressed, this, [this] { primary(); });
    column->addWidget(penName_);
    column->addStretch(1);
    return page;
}

QWidget* SetupWizardDialog::lookPage() {
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    auto* text = paragraph(QStringLiteral("Pick a color scheme. Changes preview instantly."), page);
    texts_.push_back(text);
    column->addWidget(text);
    // The pickers are given the scope and get their state from the binding in the constructor; the
    // wizard keeps no copy of the chosen colours.
    themePicker_ = new ThemePicker(scope_, page);
    column->addWidget(themePicker_);
    auto* accent = new QLabel(QStringLiteral("Accent color"), page);
    QFont bold = accent->font();
    bold.setWeight(QFont::DemiBold);
    accent->setFont(bold);
    texts_.push_back(accent);
    column->addWidget(accent);
    accentPicker_ = new AccentColorPicker(scope_, page);
    column->addWidget(accentPicker_, 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

QWidget* SetupWizardDialog::projectPage() {
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    auto* text = paragraph(QStringLiteral("A project holds your books, notes, and world-building. Give your first one "
                                          "a name — you can add more later."),
                           page);
    texts_.push_back(text);
    column->addWidget(text);
    projectName_ = new FormField(
        TessarineDialog::inputDecoration(QStringLiteral("Project name"), QStringLiteral("e.g., The Chronicles of Arvia")),
        {}, page);
    projectName_->setObjectName(QStringLiteral("projectNameField"));
    connect(projectName_->edit(), &QLineEdit::returnPressed, this, [this] { primary(); });
    column->addWidget(projectName_);
    // Stays hidden until a project exists; refresh decides that and writes the name into it.
    createdProject_ = new QLabel(page);
    createdProject_->setObjectName(QStringLiteral("createdProject"));
    column->addWidget(createdProject_);
    column->addStretch(1);
    return page;
}

QWidget* SetupWizardDialog::bookPage() {
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    // Starts empty because the sentence names the project, which may be created one page earlier;
    // refresh writes it.
    bookIntro_ = paragraph(QString(), page);
    texts_.push_back(bookIntro_);
    column->addWidget(bookIntro_);
    bookTitle_ = new FormField(
        TessarineDialog::inputDecoration(QStringLiteral("Book title"), QStringLiteral("e.g., The Awakening")), {}, page);
    bookTitle_->setObjectName(QStringLiteral("bookTitleField"));
    connect(bookTitle_->edit(), &QLineEdit::returnPressed, this, [this] { primary(); });
    column->addWidget(bookTitle_);
    createdBook_ = new QLabel(page);
    createdBook_->setObjectName(QStringLiteral("createdBook"));
    column->addWidget(createdBook_);
    column->addStretch(1);
    return page;
}

QWidget* SetupWizardDialog::aiPage() {
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    auto* text = paragraph(QStringLiteral("Tessarine can help you draft, brainstorm and critique with AI, and chat "
                                          "with your story bible. It's entirely optional."),
                           page);
    texts_.push_back(text);
    column->addWidget(text);
    auto* frame = new QFrame(page);
    frame->setObjectName(QStringLiteral("setupAiRow"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* sparkle = new QLabel(frame);
    sparkle->setObjectName(QStringLiteral("setupAiIcon"));
    aiText_ = new QLabel(frame);
    aiText_->setObjectName(QStringLiteral("setupAiText"));
    aiSwitch_ = new ToggleSwitch(frame);
    aiSwitch_->setObjectName(QStringLiteral("setupAiSwitch"));
    aiSwitch_->setCheckable(true);
    // The member is the state and the switch its view. The choice is sent only when the AI step
    // itself runs, so toggling costs no request.
    connect(aiSwitch_, &ToggleSwitch::toggled, this, [this](bool on) {
        aiEnabled_ = on;
        refresh();
    });
    row->addWidget(sparkle);
    row->addWidget(aiText_, 1);
    row->addWidget(aiSwitch_);
    column->addWidget(frame);
    auto* note = paragraph(QStringLiteral("Leave this off and every AI feature stays hidden, and nothing you write is "
                                          "ever sent to an AI provider. You can change your mind any time in Settings."),
                           page);
    texts_.push_back(note);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

// Applies the current theme to what does not pick it up by itself. It runs on each change of
// appearance and on each step change, so it must be repeatable and needs the pages in place.
void SetupWizardDialog::restyle() {
    const auto& theme = currentTheme();
    const QColor ink = theme.colorScheme.onSurface;
    setTextColour(counter_, withOpacity(ink, 0.6));
    // A theme may leave the title colour unset; the invalid colour then gives way to the normal
    // text colour.
    setTextColour(title_, theme.dialog.titleStyle.color.isValid() ? theme.dialog.titleStyle.color : ink);
    for (QLabel* text : texts_) setTextColour(text, withOpacity(ink, 0.75));
    const QColor success(0x2E, 0x7D, 0x32);
    for (QLabel* created : {createdProject_, createdBook_}) setTextColour(created, success);
    // The icon and the row are found by object name, as no member points at them; renaming them in
    // aiPage without changing this would leave them unstyled.
    if (auto* sparkle = findChild<QLabel*>(QStringLiteral("setupAiIcon")))
        sparkle->setPixmap(materialIcon(QStringLiteral("auto_awesome"), 22, theme.colorScheme.primary).pixmap(22, 22));
    // The switch takes the wizard's accent, as the settings page gives its own.
    setProperty("accentColor", theme.colorScheme.primary);
    setProperty("onAccentColor", theme.colorScheme.onPrimary);
    // Setting a dynamic property does not repaint a widget, so the switch is asked to draw again.
    aiSwitch_->update();
    // The selector names the row because labels are QFrames too: a plain QFrame rule would also
    // put the border around the icon and the text. HexArgb keeps the alpha, without which the line
    // would be drawn solid.
    if (auto* row = findChild<QFrame*>(QStringLiteral("setupAiRow")))
        row->setStyleSheet(QStringLiteral("QFrame#setupAiRow { border: 1px solid %1; border-radius: 12px; }")
                               .arg(withOpacity(ink, 0.15).name(QColor::HexArgb)));
    segments_->update();
}

// Sets the height of the wizard so that the card around it fits the window, then lets the frame
// lay itself out.
void SetupWizardDialog::fitTo(QSize window) {
    // No frame yet means that there is no card to measure.
    if (!frame_) return;
    // As wide as the window less 32, at most 720 (the frame's own rule), and as high as the
    // window less 80, at most 560; a narrow window gives the card all it can.
    const int cardHeight = isMobileScreen(window.width()) ? window.height() : std::min(window.height() - 80, kMaxHeight);
    QScrollArea* area = frame_->contentArea();
    const QMargins margins = area->widget()->layout()->contentsMargins();
    // What the frame adds around its content: the title row's margins, the gap below the content.
    const int chrome = frame_->height() - area->height();
    const int room = std::min(cardHeight - chrome, TessarineDialog::contentMaxHeight(window.height()));
    // The height left for the wizard itself. In a wide window 600 high the card gets 520; with 60
    // for the frame and content margins of 24 above and below, 412 remain, if contentMaxHeight
    // allows it. In a very low window the floor of 120 keeps the page from vanishing, and the body
    // scrolls.
    setFixedHeight(std::max(120, room - margins.top() - margins.bottom()));
    frame_->layoutFor(window);
}

// Acts only on the window the wizard is in at that moment, so a resize that comes before the card
// is placed there is ignored. The event is passed on in any case, since the window needs it too.
bool SetupWizardDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched->isWidgetType() && watched == window())
        fitTo(static_cast<QWidget*>(watched)->size());
    return QWidget::eventFilter(watched, event);
}

std::vector<bool> SetupWizardDialog::filledSegments() const {
    std::vector<bool> out;
    // The cast holds because buildHeader stores a StepSegments there and nothing else does; the
    // class is local to this file.
    for (int i = 0; i < kSetupStepCount; ++i) out.push_back(static_cast<StepSegments*>(segments_)->filled(i));
    return out;
}

// The one place that changes the current step. A number out of range is clamped, so a negative one
// shows the first page and one too high the last.
void SetupWizardDialog::showStep(int step) {
    currentStep_ = std::clamp(step, 0, kSetupStepCount - 1);
    for (int i = 0; i < int(pages_.size()); ++i) pages_[std::size_t(i)]->setVisible(i == currentStep_);
    static_cast<StepSegments*>(segments_)->setCurrent(currentStep_);
    // Comes before the focus is set: refresh enables or disables the fields, and a disabled widget
    // does not take the focus.
    refresh();
    restyle();
    QWidget* focus = nullptr;
    if (currentStep_ == SetupStep::penName) focus = penName_->edit();
    // Once the project exists its field is locked, so the focus goes to the primary button
    // instead; the book page does the same.
    if (currentStep_ == SetupStep::project && !createdProjectValue_) focus = projectName_->edit();
    if (currentStep_ == SetupStep::book && !createdBookValue_) focus = bookTitle_->edit();
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    else primary_->setFocus(Qt::OtherFocusReason);
}

// Derives texts, visibility and enabled states from the members and keeps no state of its own, so
// it can be called after any change to them.
void SetupWizardDialog::refresh() {
    counter_->setText(setupStepCounter(currentStep_));
    title_->setText(setupStepTitle(currentStep_));
    primary_->setText(setupPrimaryLabel(currentStep_));
    primary_->setLoading(busy_);
    back_->setVisible(currentStep_ > 0);
    back_->setEnabled(!busy_);
    skip_->setVisible(setupStepSkippable(currentStep_));
    skip_->setEnabled(!busy_);
    penName_->edit()->setEnabled(!busy_);
    // Locked for good once the project exists: a name edited afterwards would not be sent
    // anywhere, because the step then skips the creation.
    projectName_->edit()->setEnabled(!busy_ && !createdProjectValue_);
    bookTitle_->edit()->setEnabled(!busy_ && !createdBookValue_);
    aiSwitch_->setEnabled(!busy_);
    // Setting the switch emits toggled, whose handler calls refresh again. The comparison ends
    // that at the second pass, when both sides are equal.
    if (aiSwitch_->isChecked() != aiEnabled_) aiSwitch_->setChecked(aiEnabled_);
    aiText_->setText(aiEnabled_ ? QStringLiteral("AI features on") : QStringLiteral("AI features off"));

    const auto created = [](QLabel* label, const std::optional<QString>& name) {
        label->setVisible(name.has_value());
        if (name) label->setText(QStringLiteral("✓  Created \"%1\".").arg(*name));
    };
    created(createdProject_, createdProjectValue_ ? std::optional(QString::fromStdString(createdProjectValue_->name))
                                                  : std::nullopt);
    created(createdBook_, createdBookValue_ ? std::optional(QString::fromStdString(createdBookValue_->title))
                                            : std::nullopt);
    // With a project called Arvia the sentence asks for a first book for "Arvia", otherwise for
    // your project.
    const QString target = createdProjectValue_
                               ? QStringLiteral("\"%1\"").arg(QString::fromStdString(createdProjectValue_->name))
                               : QStringLiteral("your project");
    bookIntro_->setText(QStringLiteral("Add your first book to %1. We'll set up an outline to get you started.").arg(target));
}

void SetupWizardDialog::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

void SetupWizardDialog::back() {
    // Checked here as well as on the button, so that the step cannot change under a request that
    // is still running.
    if (busy_ || currentStep_ == 0) return;
    showStep(currentStep_ - 1);
}

// Guards against a second run while one is under way, which on the project page could create two
// projects. The task is launched without being awaited, so its failures have to be dealt with
// inside.
void SetupWizardDialog::primary() {
    if (busy_) return;
    launch(QStringLiteral("SetupWizardDialog"), runPrimary());
}

// Runs the current page's work and decides where to go. A false from runStep means stay on the
// page, with the input kept and the buttons free again.
QCoro::Task<void> SetupWizardDialog::runPrimary() {
    QPointer<SetupWizardDialog> self(this);
    // Taken before the await, so the move afterwards is counted from the step that was actually
    // run.
    const int step = currentStep_;
    setBusy(true);
    bool moveOn = false;
    try {
        moveOn = co_await runStep(step);
    } catch (...) {
        // runStep shows its own failures; anything else still frees the buttons.
        reportError(QStringLiteral("SetupWizardDialog"), std::current_exception());
    }
    // The pointer is tested first, since frame_ is a member and can be read only while the wizard
    // lives. A frame closed in the meantime already has its result and must not be moved on or
    // closed again.
    if (!self || frame_->isClosed()) co_return;
    // Has to come before showStep, which could not give the focus to a field still disabled by the
    // busy state.
    setBusy(false);
    if (!moveOn) co_return;
    if (step == kSetupStepCount - 1) frame_->closeWith(kFinished);
    else showStep(step + 1);
}

// Does the work of one page and returns whether the wizard may go on. Failures of the requests are
// shown here and turned into false. Progress is stored after the page's own change: 1 after the
// pen name, 2 after the look, 3 after the project and kSetupDone after the book.
QCoro::Task<bool> SetupWizardDialog::runStep(int step) {
    QPointer<SetupWizardDialog> self(this);
    // A local reference, so that the code after an await reaches the container without going
    // through the wizard.
    ProviderContainer& scope = scope_;
    const AuthorProfile* known = currentAuthor();
    // A copy, because the pointer need not stay valid across the awaits, and the steps invalidate
    // the profile's provider themselves.
    const std::optional<AuthorProfile> profile = known ? std::optional(*known) : std::nullopt;
    // Where a failure is shown: over the wizard while it is open.
    const auto fail = [self](const QString& prefix, const std::exception_ptr& error) {
        if (self) showShellMessage(self, prefix + errorText(error));
    };
    // Captures locals of this coroutine by reference, which holds because each call is awaited on
    // the spot while they are alive. Without a profile it does nothing and counts as saved.
    const auto saveStep = [&scope, &profile](std::int64_t saved) -> QCoro::Task<void> {
        if (profile) co_await AuthorActions::setSetupStep(scope, saved);
    };
    const QString couldNotSave = QStringLiteral("Could not save: ");

    switch (step) {
        case SetupStep::welcome: co_return true;
        case SetupStep::penName: {
            if (!penName_->require(QStringLiteral("Please enter a pen name"))) co_return false;
            const std::string name = penName_->trimmed().toStdString();
            try {
                if (profile) {
                    const auto client = scope.read(clientProvider);
                    // The call takes the whole set of fields, so the ones the wizard does not ask
                    // about are passed back with their present values beside the new name.
                    co_await client->author.updateProfile(profile->id, name, profile->avatarUrl, profile->bio,
                                                          profile->websiteUrl, profile->isPublic);
                    // Makes the readers of the profile load the new name. If the progress fails to
                    // save after this, the name stays changed, and another try simply sends it
                    // again.
                    scope.invalidate(authorProfileProvider);
                }
                co_await saveStep(1);
            } catch (...) {
                fail(couldNotSave, std::current_exception());
                co_return false;
            }
            co_return true;
        }
        case SetupStep::look: {
            try {
                // Nothing is read from the pickers here; the step only records that the author got
                // this far.
                co_await saveStep(2);
            } catch (...) {
                fail(couldNotSave, std::current_exception());
                co_return false;
            }
            co_return true;
        }
        case SetupStep::project: {
            // Skipped when start-up found a project or an earlier try created one. If the creation
            // works but saveStep fails, the next press comes straight to saving and makes no
            // second project.
            if (!createdProjectValue_) {
                if (!projectName_->require(QStringLiteral("Please enter a name"))) co_return false;
                if (!profile) co_return false;
                tessarine_client::NewProjectRequest request;
                request.authorProfile = *profile;
                request.name = projectName_->trimmed().toStdString();
                request.type = tessarine_client::ProjectType::fiction;
                try {
                    const CreatedProject created = co_await ProjectActions::createProject(scope, std::move(request));
                    // The wizard may have been destroyed during the request; the project then
                    // exists on its own and there is no member left to note it in.
                    if (!self) co_return false;
                    createdProjectValue_ = created.project;
                    // The project exists; the author learns it did not become the current one.
                    if (created.currentProjectError)
                        showShellMessage(self, QStringLiteral("Error setting current project: ") +
                                                   *created.currentProjectError);
                } catch (...) {
                    fail(QStringLiteral("Error creating project: "), std::current_exception());
                    co_return false;
                }
            }
            try {
                co_await saveStep(3);
            } catch (...) {
                fail(couldNotSave, std::current_exception());
                co_return false;
            }
            co_return true;
        }
        case SetupStep::book: {
            if (!createdBookValue_) {
                if (!bookTitle_->require(QStringLiteral("Please enter a title"))) co_return false;
                // A book needs a project to go into; without one the step does not go on.
                if (!createdProjectValue_) co_return false;
                tessarine_client::NewBookRequest request;
                request.project = *createdProjectValue_;
                request.title = bookTitle_->trimmed().toStdString();
                // Copied into the coroutine's frame, so the id does not depend on the wizard's
                // member while the request runs.
                const auto projectId = createdProjectValue_->id;
                try {
                    const tessarine_client::Book book =
                        co_await ProjectActions::createBook(scope, std::move(request), projectId);
                    if (!self) co_return false;
                    // Noted before the progress is saved, for the same reason as the project: a
                    // failed save must not lead to a second book.
                    createdBookValue_ = book;
                } catch (...) {
                    fail(QStringLiteral("Error creating book: "), std::current_exception());
                    co_return false;
                }
            }
            try {
                // Setup counts as done from here on, so an author who leaves at the AI page has it
                // stored as finished.
                co_await saveStep(kSetupDone);
            } catch (...) {
                fail(couldNotSave, std::current_exception());
                co_return false;
            }
            co_return true;
        }
        case SetupStep::ai: {
            // No profile means nowhere to store the choice, and the wizard finishes without a
            // request.
            if (!profile) co_return true;
            try {
                const auto client = scope.read(clientProvider);
                // The switch's value is sent whether or not it was changed, and is read before the
                // request suspends. No progress follows it, as the book step stores the final
                // value.
                co_await client->author.setAiEnabled(profile->id, aiEnabled_);
                scope.invalidate(authorProfileProvider);
            } catch (...) {
                fail(couldNotSave, std::current_exception());
                co_return false;
            }
            co_return true;
        }
        default: co_return false;
    }
}

}  // namespace tessarine_studio
