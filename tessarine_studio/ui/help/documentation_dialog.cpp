/*
 * Draws the in-app help, either as a browser with a topic list beside a scrolling page or as the
 * content of a one-topic dialog. Both routes end in addTopicBody, which stacks the summary, a
 * HelpSectionView per section and the shortcuts table. The browser takes topics already filtered
 * by visibleHelpTopics, while the one-topic route looks its topic up by id and filters the
 * sections itself. Two coroutines put these widgets in a dialog and await it; the help button
 * starts the second.
 */
#include "ui/help/documentation_dialog.h"
#include "ui/components/themed_label.h"

#include "ui/components/app_assets.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "core/providers/core_providers.h"
#include "core/state/provider_container.h"
#include "ui/components/shell_icons.h"
#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

QLabel* label(const QString& text, int px, QWidget* parent, bool bold = false, bool italic = false,
              const QString& family = {}) {
    auto* l = themedLabel(text, {px, bold, italic, family, std::nullopt}, parent);
    l->setWordWrap(true);
    // Without this, QLabel guesses the format and could read angle brackets in a help text as
    // markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The switch has no default label, so a compiler that warns about unhandled enumerators points
// here when HelpIcon grows. A value that matches no case gets the help icon.
ShellIcon topicIcon(HelpIcon icon) {
    switch (icon) {
        case HelpIcon::dashboard:
            return ShellIcon::dashboard;
        case HelpIcon::projects:
            return ShellIcon::leaf;
        case HelpIcon::storybook:
            return ShellIcon::image;
        case HelpIcon::comic:
            return ShellIcon::grid;
        case HelpIcon::screenplay:
            return ShellIcon::document;
        case HelpIcon::workspace:
            return ShellIcon::workspaces;
        case HelpIcon::tasks:
            return ShellIcon::checklist;
        case HelpIcon::planning:
            return ShellIcon::tree;
        case HelpIcon::collaboration:
            return ShellIcon::handshake;
        case HelpIcon::social:
            return ShellIcon::hub;
        case HelpIcon::quests:
            return ShellIcon::trophy;
        case HelpIcon::tools:
            return ShellIcon::handyman;
        case HelpIcon::importExport:
            return ShellIcon::importExport;
        case HelpIcon::profile:
            return ShellIcon::person;
        case HelpIcon::settings:
            return ShellIcon::settings;
        case HelpIcon::activityLog:
            return ShellIcon::list;
    }
    return ShellIcon::help;
}

// A small circle tinted with the primary colour holding the step's number.
class StepNumber : public QWidget {
public:
    StepNumber(int n, QWidget* parent) : QWidget(parent), n_(n) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = currentTheme().colorScheme.primary;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(primary, 0.15));
        p.drawEllipse(rect());
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(primary);
        p.drawText(rect(), Qt::AlignCenter, QString::number(n_));
    }

private:
    int n_;
};

// Sections come as a separate argument because the two callers filter at different points: the
// browser passes topic.sections, already cut down, while helpTopicContent passes its own filtered
// list. Summary and shortcuts are taken from the topic in both cases.
void addTopicBody(QVBoxLayout* column, const HelpTopic& topic, const std::vector<HelpSection>& sections,
                  QWidget* parent) {
    auto* summary = label(topic.summary, 14, parent, false, true);
    QPalette pal = summary->palette();
    pal.setColor(QPalette::WindowText, TessarineColors::softInk);
    summary->setPalette(pal);
    column->addWidget(summary);
    for (const HelpSection& s : sections) column->addWidget(new HelpSectionView(s, parent));
    if (!topic.shortcuts.empty()) column->addWidget(new HelpShortcutsTable(topic.shortcuts, parent));
}

}  // namespace

HelpSectionView::HelpSectionView(const HelpSection& section, QWidget* parent) : QWidget(parent) {
    setAccessibleName(section.heading);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 4);
    column->setSpacing(8);
    column->addWidget(label(section.heading, 17, this, true, false, displayFontFamily()));
    column->addWidget(label(section.body, 14, this));
    for (int i = 0; i < section.steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // Numbers come from the position, so i = 0 shows 1 and an inserted step renumbers the
        // rest. Top alignment keeps the circle beside the first line when the step wraps.
        row->addWidget(new StepNumber(i + 1, this), 0, Qt::AlignTop);
        row->addWidget(label(section.steps[i], 14, this), 1);
        column->addLayout(row);
    }
    if (section.screenshot) column->addWidget(new HelpScreenshot(*section.screenshot, this));
}

// The image is loaded once, here. A file that can't be read leaves a null QImage, which switches
// size, accessible name and painting to the placeholder.
HelpScreenshot::HelpScreenshot(const QString& fileName, QWidget* parent)
    : QWidget(parent), fileName_(fileName), image_(appAssetPath(QStringLiteral("images/help/") + fileName)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(isPlaceholder() ? placeholderText() : fileName);
}

QString HelpScreenshot::placeholderText() const { return QStringLiteral("Screenshot: ") + fileName_; }

QSize HelpScreenshot::sizeHint() const { return QSize(560, heightForWidth(560)); }

// Keeps the image's proportions up to a cap of 360. A 1120 x 700 image at width 560 gives 350; at
// width 800 it would need 500 and gets 360, so paintEvent crops it. Without an image the box is
// 120 high at any width.
int HelpScreenshot::heightForWidth(int width) const {
    if (image_.isNull()) return 120;
    return std::min(360, width * image_.height() / std::max(1, image_.width()));
}

void HelpScreenshot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    if (!image_.isNull()) {
        // Fill the box, cropping what does not fit.
        p.setClipPath(clip);
        const QSizeF scaled = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), image_);
        return;
    }
    p.setPen(QPen(withOpacity(TessarineColors::mist, 0.5), 1, Qt::DashLine));
    p.setBrush(withOpacity(TessarineColors::mist, 0.08));
    p.drawPath(clip);
    // Icon and caption are centred as a pair: the icon runs from 26 above the centre to 2 below
    // it, the caption from 6 to 26 below.
    paintShellIcon(p, ShellIcon::image, QRectF(box.center().x() - 14, box.center().y() - 26, 28, 28),
                   TessarineColors::softInk);
    p.setPen(TessarineColors::softInk);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRectF(box.left(), box.center().y() + 6, box.width(), 20), Qt::AlignCenter, placeholderText());
}

HelpShortcutsTable::HelpShortcutsTable(const std::vector<HelpShortcut>& shortcuts, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 0);
    auto* title = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIcon(ShellIcon::keyboard, TessarineColors::ink, 20).pixmap(20, 20));
    title->addWidget(icon);
    title->addWidget(label(QStringLiteral("Keyboard Shortcuts"), 17, this, true, false, displayFontFamily()), 1);
    column->addLayout(title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const HelpShortcut& s : shortcuts) {
        auto* chip = new QLabel(s.keys, this);
        chip->setTextFormat(Qt::PlainText);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(12);
        chip->setFont(mono);
        chip->setMinimumWidth(170);
        // HexArgb is needed because the default colour name leaves out alpha, and the border would
        // turn opaque.
        chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 6px; padding: 3px 8px; }")
                                .arg(withOpacity(TessarineColors::mist, 0.6).name(QColor::HexArgb)));
        grid->addWidget(chip, row, 0, Qt::AlignLeft);
        grid->addWidget(label(s.description, 13, this), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
}

// ---- documentation browser ----

DocumentationDialog::DocumentationDialog(bool aiEnabled, QWidget* parent, const SectionPlaceholderTest& isPlaceholder)
    : QWidget(parent) {
    // The topics are copies, so moving from them leaves the shared catalogue intact. Dropping the
    // activity log before the list is filled keeps list row n and topics_[n] the same topic. The
    // result isn't empty, since topics such as storybook and profile need no AI and have no app
    // section to be hidden by.
    for (HelpTopic& t : visibleHelpTopics(aiEnabled, isPlaceholder))
        if (t.id != QLatin1String("activity_log")) topics_.push_back(std::move(t));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    list_->setFixedWidth(240);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(QSize(18, 18));
    for (const HelpTopic& t : topics_)
        list_->addItem(new QListWidgetItem(shellIcon(topicIcon(t.icon), currentTheme().colorScheme.primary), t.title));
    row->addWidget(list_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
    row->addWidget(divider);
    detail_ = new QScrollArea(this);
    detail_->setFrameShape(QFrame::NoFrame);
    detail_->setWidgetResizable(true);
    row->addWidget(detail_, 1);
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0 && r != selected_) selectTopic(r);
    });
    list_->setCurrentRow(0);
    // Selecting row 0 doesn't build the page, because the handler skips a row equal to selected_,
    // which starts at 0.
    showDetail();
}

// selected_ is set before the list row so that the signal raised by setCurrentRow finds them equal
// and doesn't call back in. A click on row 3 arrives through that signal, finds the list already
// on 3 and builds the page once.
void DocumentationDialog::selectTopic(int index) {
    if (index < 0 || index >= static_cast<int>(topics_.size())) return;
    selected_ = index;
    if (list_->currentRow() != index) list_->setCurrentRow(index);
    showDetail();
    detail_->verticalScrollBar()->setValue(0);
}

void DocumentationDialog::showDetail() {
    const HelpTopic& topic = topics_[static_cast<std::size_t>(selected_)];
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 20);
    column->addWidget(label(topic.title, 22, page, true, false, displayFontFamily()));
    addTopicBody(column, topic, topic.sections, page);
    column->addStretch(1);
    // The scroll area takes ownership of the page and deletes the one it held, so pointers into
    // the old page end here. The page already has its layout, as setWidget requires.
    detail_->setWidget(page);
}

QStringList DocumentationDialog::detailHeadings() const {
    QStringList headings;
    if (!detail_->widget()) return headings;
    // Sections are direct children of the page in creation order, which is their order on screen.
    // Their accessible name is the bare heading, and the cast passes over the layout, labels and
    // shortcuts table.
    for (QObject* o : detail_->widget()->children())
        if (auto* v = dynamic_cast<HelpSectionView*>(o)) headings << v->accessibleName();
    return headings;
}

QWidget* helpTopicContent(const HelpTopic& topic, bool aiEnabled) {
    std::vector<HelpSection> sections;
    for (const HelpSection& s : topic.sections)
        if (aiEnabled || !s.requiresAi) sections.push_back(s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    addTopicBody(column, topic, sections, content);
    return content;
}

QCoro::Task<void> showDocumentation(QWidget* context, bool aiEnabled, SectionPlaceholderTest isPlaceholder) {
    auto* content = new DocumentationDialog(aiEnabled, nullptr, isPlaceholder);
    const QSize window = context ? context->window()->size() : QSize(1200, 800);
    // A window 800 high gives min(720, 700) - 80 = 620, one 600 high gives 440, and the floor of
    // 200 takes over for small ones.
    content->setMinimumHeight(std::max(200, std::min(window.height() - 80, 700) - 80));
    auto* dialog =
        new TessarineDialog(QStringLiteral("Documentation"), content, std::nullopt, std::min(900, window.width() - 24));
    co_await showTessarineDialog(context, dialog);
}

QCoro::Task<void> showHelpTopic(QWidget* context, QString topicId, bool aiEnabled) {
    // The reference stays valid across the await because the catalogue is static. The lookup
    // covers the full catalogue, so the activity log can be opened here although the browser
    // leaves it out.
    const HelpTopic& topic = topicById(topicId);
    auto* dialog = new TessarineDialog(topic.title, helpTopicContent(topic, aiEnabled), std::nullopt, 640);
    co_await showTessarineDialog(context, dialog);
}

// The container is held by reference and must outlive the button. An invalid colour, the default
// argument, selects the muted ink.
HelpIconButton::HelpIconButton(QString topicId, ProviderContainer& container, QWidget* parent, QColor color)
    : QToolButton(parent), topicId_(std::move(topicId)), container_(container) {
    const QColor c = color.isValid() ? color : withOpacity(TessarineColors::softInk, 0.7);
    setIcon(shellIcon(ShellIcon::help, c, 20));
    setIconSize(QSize(20, 20));
    setToolTip(QStringLiteral("Help"));
    setAccessibleName(QStringLiteral("Help"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    QObject::connect(this, &QToolButton::clicked, this, [this] {
        // Read on click, so a changed AI setting applies to the next opening without rebuilding
        // the button.
        const bool ai = container_.read(aiEnabledProvider);
        launch(QStringLiteral("HelpIconButton"), showHelpTopic(this, topicId_, ai));
    });
}

}  // namespace tessarine_studio
