/*
 * Lets the author edit one plot scene in a dialog, with searchable pickers for the point-of-view
 * character and the location. Each picker listens to a world-node search while its panel is open
 * and keeps the chosen name, which the dialog reads on Save. Saving gathers the raw field contents
 * and passes them with the original scene to applySceneEdits, which yields either a new scene or
 * an error text. The dialog reports through a shared outcome, so the caller can tell saving,
 * cancelling and a request to delete apart once it has closed.
 */
#include "features/plot/edit_scene_dialog.h"

#include "features/plot/plot_dialog_parts.h"
#include "features/plot/plot_texts.h"
#include "features/plot/world_node_lookup.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using namespace plot_dialog_parts;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

namespace {

constexpr QRgb kAccent = 0xFF8E6DAD;
constexpr QRgb kBoxFill = 0xFFEDEEF8;

// Draws a filled circle 8 pixels wide, used for world nodes and for statuses.
QIcon dotIcon(QRgb color) {
    QPixmap pixmap(8, 8);
    // A new pixmap has undefined content, so it is cleared first; otherwise the corners around the
    // circle could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgba(color));
    p.setPen(Qt::NoPen);
    p.drawEllipse(0, 0, 8, 8);
    return QIcon(pixmap);
}

// Types other than character and location share the grey at the end.
QRgb nodeTypeColor(WorldNodeType type) {
    if (type == WorldNodeType::character) return 0xFF6D8EAD;
    if (type == WorldNodeType::location) return 0xFF6DAD8E;
    return 0xFF9698B4;
}

QToolButton* smallButton(const QString& glyph, const QString& tooltip) {
    auto* b = new QToolButton;
    b->setText(glyph);
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    return b;
}

// A text field that grows from one line up to `lines`.
QPlainTextEdit* multiLine(const QString& text, const QString& hint, int lines) {
    auto* edit = new QPlainTextEdit(text);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next field instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // The height is set once from the font: with a line spacing of 17 pixels, three lines give 17
    // * 3 + 16 = 67. Longer text scrolls inside the field.
    edit->setFixedHeight(line * lines + 16);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(kBoxFill));
    edit->setPalette(palette);
    return edit;
}

// An absent value and an empty one both become an empty string, so a field filled through this no
// longer shows which it was.
QString textOf(const std::optional<std::string>& value) { return value ? QString::fromStdString(*value) : QString(); }

}  // namespace

// ---- the world-node picker -----------------------------------------------------------------------

WorldNodePicker::WorldNodePicker(ProviderContainer& container, UuidValue projectId, WorldNodeType type, QString label,
                                 std::optional<QString> value, QWidget* parent)
    : QWidget(parent),
      container_(container),
      projectId_(std::move(projectId)),
      type_(type),
      kindName_(type == WorldNodeType::character ? QStringLiteral("character") : QStringLiteral("location")),
      value_(std::move(value)) {
    // The picker starts closed and does not query anything until it is opened. kindName_ is
    // singular, and the texts that need a plural append an "s".
    search_ = field(label, QStringLiteral("Search or type ") + label);
    clear_ = smallButton(QStringLiteral("✕"), QStringLiteral("Clear selection"));
    auto* refreshButton =
        smallButton(QStringLiteral("⟳"), QStringLiteral("Refresh ") + kindName_ + QStringLiteral("s"));
    toggle_ = smallButton(QStringLiteral("▾"), QString());
    list_ = new QListWidget;
    list_->setMaximumHeight(200);
    status_ = new QLabel;
    panel_ = new QWidget;
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(status_);
    panelLayout->addWidget(list_);
    panel_->hide();
    chip_ = new QLabel;
    chip_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(142,109,173,0.12); color: #8E6DAD; "
                       "border-radius: 10px; padding: 2px 10px; }"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(search_, 1);
    row->addWidget(clear_);
    row->addWidget(refreshButton);
    row->addWidget(toggle_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(row);
    layout->addWidget(panel_);
    layout->addWidget(chip_, 0, Qt::AlignLeft);
    // Brings the clear button and the chip in line with the initial value. Both widgets have to
    // exist by now, because setValue touches them.
    setValue(value_);

    // A line edit has no clicked signal, so presses on it are caught through eventFilter.
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this] {
        // Typing while the panel is closed starts no search; opening the panel later uses whatever
        // text is there.
        if (open_) listen();
    });
    connect(clear_, &QToolButton::clicked, this, [this] { setValue(std::nullopt); });
    connect(refreshButton, &QToolButton::clicked, this, [this] { refresh(); });
    connect(toggle_, &QToolButton::clicked, this, [this] { toggle(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The value is the node's name, not its id. It is taken before anything else, while the
        // item still exists.
        setValue(item->text());
        // Must come before search_->clear(): clearing emits textChanged, which would start a new
        // search if the picker still counted as open.
        open_ = false;
        panel_->hide();
        toggle_->setText(QStringLiteral("▾"));
        search_->clear();
    });
}

// The provider callback uses this and the list widget, so it must not run once the picker is gone.
WorldNodePicker::~WorldNodePicker() { subscription_.close(); }

// A press in the search field flips the panel, just as the arrow button does. The event is passed
// on to the base class, so the field still places its cursor and takes focus.
bool WorldNodePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::MouseButtonPress) toggle();
    return QWidget::eventFilter(watched, event);
}

// The one place that changes the value after construction, which keeps the chip and the clear
// button visible exactly when there is a value.
void WorldNodePicker::setValue(std::optional<QString> value) {
    value_ = std::move(value);
    clear_->setVisible(value_.has_value());
    chip_->setVisible(value_.has_value());
    chip_->setText(value_.value_or(QString()));
}

// Drops the cached node lists for the project and for this kind, and the cached search for the
// current text if there is any. Results for other search texts are not touched.
void WorldNodePicker::refresh() {
    container_.invalidate(worldNodesProvider(projectId_));
    const WorldNodeKindKey kind{projectId_, static_cast<int>(type_)};
    container_.invalidate(worldNodesByTypeProvider(kind));
    if (!search_->text().isEmpty())
        container_.invalidate(searchWorldNodesProvider(WorldNodeSearchKey{kind, search_->text()}));
}

void WorldNodePicker::toggle() {
    // Runs before listen, so an opening panel subscribes to data that has just been invalidated.
    refresh();
    open_ = !open_;
    panel_->setVisible(open_);
    toggle_->setText(open_ ? QStringLiteral("▴") : QStringLiteral("▾"));
    // A closed panel has nothing to show, so it gives up its subscription.
    if (open_) listen();
    else subscription_.close();
}

// The search text is part of the key, so a changed text means a different provider entry. That is
// why typing calls this again and replaces the subscription.
void WorldNodePicker::listen() {
    const WorldNodeSearchKey key{{projectId_, static_cast<int>(type_)}, search_->text()};
    subscription_ = container_.listen(
        searchWorldNodesProvider(key),
        [this](const AsyncValue<std::vector<WorldNode>>*, const AsyncValue<std::vector<WorldNode>>& next) {
            // Cleared before the state is looked at, so loading, failure and an empty result do
            // not leave older entries under their message.
            list_->clear();
            if (next.hasError()) {
                status_->setText(QStringLiteral("Error loading ") + kindName_ + QStringLiteral("s"));
                status_->show();
                return;
            }
            const auto* nodes = next.valueOrNull();
            if (!nodes) {
                status_->setText(QStringLiteral("Loading…"));
                status_->show();
                return;
            }
            if (nodes->empty()) {
                status_->setText(QStringLiteral("No ") + kindName_ + QStringLiteral("s found"));
                status_->show();
                return;
            }
            status_->hide();
            // The list widget takes ownership of the items, and the next clear() deletes them.
            for (const WorldNode& node : *nodes)
                list_->addItem(
                    new QListWidgetItem(dotIcon(nodeTypeColor(node.type)), QString::fromStdString(node.name)));
        },
        true);
}

// ---- the dialog ----------------------------------------------------------------------------------

TessarineDialog* EditSceneDialog::create(ProviderContainer& container, UuidValue projectId, const PlotScene& scene,
                                         std::shared_ptr<Outcome> outcome) {
    // The controls are filled from the scene once and read back on Save; nothing is written to the
    // scene while the author types.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto add = [layout](const QString& label, QWidget* control) {
        layout->addWidget(caption(label));
        layout->addWidget(control);
    };
    auto* title = field(QStringLiteral("Title"), QStringLiteral("Scene title"), QString::fromStdString(scene.title));
    auto* summary = multiLine(textOf(scene.summary), QStringLiteral("Scene summary (optional)"), 3);
    // A missing character is passed on as no value. textOf alone would turn it into an empty
    // string, and the picker would show an empty chip with a clear button.
    auto* pov =
        new WorldNodePicker(container, projectId, WorldNodeType::character, QStringLiteral("POV Character"),
                            scene.povCharacter ? std::optional<QString>(textOf(scene.povCharacter)) : std::nullopt);
    auto* location =
        new WorldNodePicker(container, projectId, WorldNodeType::location, QStringLiteral("Location"),
                            scene.location ? std::optional<QString>(textOf(scene.location)) : std::nullopt);
    auto* status = new QComboBox;
    status->setAccessibleName(QStringLiteral("Status"));
    // The label is for display, while the raw status is stored as item data and read back when the
    // author picks an entry.
    for (const QString& s : plot_texts::sceneStatuses())
        status->addItem(dotIcon(plot_texts::statusColor(s)), plot_texts::statusLabel(s), s);
    status->setCurrentIndex(static_cast<int>(
        plot_texts::sceneStatuses().indexOf(plot_texts::shownStatus(QString::fromStdString(scene.status)))));
    // The scene's own status stands until the author picks one.
    auto chosenStatus = std::make_shared<QString>(QString::fromStdString(scene.status));
    // activated fires on a choice by the user and not on setCurrentIndex. If shownStatus maps a
    // stored status to a different list entry, saving without touching the box therefore still
    // passes on the stored one.
    QObject::connect(status, &QComboBox::activated, status,
                     [status, chosenStatus](int) { *chosenStatus = status->currentData().toString(); });
    auto* sceneType =
        field(QStringLiteral("Scene Type"), QStringLiteral("e.g., Action, Dialog, Flashback"), textOf(scene.sceneType));
    auto* goal = multiLine(textOf(scene.goal), QStringLiteral("What does the character want?"), 2);
    auto* conflict = multiLine(textOf(scene.conflict), QStringLiteral("What opposes them?"), 2);
    auto* outcomeField = multiLine(textOf(scene.outcome), QStringLiteral("What is the result?"), 2);
    auto* target = field(QStringLiteral("Target Word Count"), QStringLiteral("e.g., 2500"),
                         scene.targetWordCount ? QString::number(*scene.targetWordCount) : QString());
    // This is a hint for on-screen keyboards, not a filter, so the text can still hold other
    // characters when Save reads it.
    target->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* notes = multiLine(textOf(scene.notes), QStringLiteral("Additional notes (optional)"), 3);

    add(QStringLiteral("Title"), title);
    add(QStringLiteral("Summary"), summary);
    add(QStringLiteral("POV Character"), pov);
    add(QStringLiteral("Location"), location);
    add(QStringLiteral("Status"), status);
    add(QStringLiteral("Scene Type"), sceneType);
    layout->addWidget(caption(QStringLiteral("Goal, Motivation & Conflict")));
    add(QStringLiteral("Goal"), goal);
    add(QStringLiteral("Conflict"), conflict);
    add(QStringLiteral("Outcome"), outcomeField);
    add(QStringLiteral("Target Word Count"), target);
    add(QStringLiteral("Notes"), notes);

    // A quiet text button in the danger colour, as destructive entries are drawn.
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteScene"));
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(
        QStringLiteral("QPushButton { color: #8A4A4A; font-weight: 600; border: none; padding: 14px 16px; }"));
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* save = primaryButton(QStringLiteral("Save"));
    auto* spacer = new QWidget;
    // Takes up the spare width, which sets Delete apart from Cancel and Save.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* dialog =
        new TessarineDialog(QStringLiteral("Edit Scene %1").arg(scene.sceneNumber), body,
                            QList<QWidget*>{remove, spacer, cancel, TessarineDialog::actionGap(), save}, kWidth);
    // Nothing is deleted here. The flag records the wish, and show acts on it after the dialog has
    // closed.
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, outcome] {
        outcome->deleteAsked = true;
        dialog->closeWith(std::nullopt);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    // Capturing by value copies the scene, which create received by reference, so the handler has
    // its own original to apply the edits to.
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        plot_texts::SceneEdits edits;
        edits.title = title->text();
        edits.summary = summary->toPlainText();
        edits.povCharacter = pov->value();
        edits.location = location->value();
        edits.status = *chosenStatus;
        edits.sceneType = sceneType->text();
        edits.goal = goal->toPlainText();
        edits.conflict = conflict->toPlainText();
        edits.outcome = outcomeField->toPlainText();
        edits.targetWordCount = target->text();
        edits.notes = notes->toPlainText();
        // The original scene goes in along with the edits, since the form does not cover all of
        // its data, such as the scene number.
        auto result = plot_texts::applySceneEdits(scene, edits);
        // On an error the dialog stays open with the typed text in place, and the outcome is not
        // changed.
        if (const auto* error = std::get_if<QString>(&result)) {
            showShellMessage(dialog, *error);
            return;
        }
        // Stored before closing, because show reads the outcome as soon as the dialog is done.
        outcome->saved = std::get<PlotScene>(std::move(result));
        dialog->closeWith(1);
    });
    return dialog;
}

// Gives the edited scene after Save, and nothing after Cancel or Delete. The scene is taken by
// value, so it lives in the coroutine for as long as the dialog is open.
QCoro::Task<std::optional<PlotScene>> EditSceneDialog::show(QWidget* context, ProviderContainer& container,
                                                            UuidValue projectId, PlotScene scene,
                                                            std::function<void()> onDelete) {
    auto outcome = std::make_shared<Outcome>();
    // A tap outside does not close it: the edits would be lost.
    co_await showTessarineDialog(context, create(container, projectId, scene, outcome), false);
    // Cancel and Delete close the dialog with the same empty value, so this flag is what tells
    // them apart.
    if (outcome->deleteAsked) {
        // The callback may be empty, and calling an empty std::function throws.
        if (onDelete) onDelete();
        co_return std::nullopt;
    }
    // Still empty here if the author cancelled, since Save is the one handler that fills it.
    co_return outcome->saved;
}

}  // namespace tessarine_studio
