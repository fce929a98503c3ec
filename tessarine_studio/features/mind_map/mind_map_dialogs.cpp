/*
 * Two modal dialogs, one that creates a mind map from a name and a starting pattern and one that
 * renames an existing map. Each is a coroutine that builds its widgets, wires the buttons and
 * Return to one submit handler, and waits until the dialog closes. The handler checks the name,
 * locks the controls and launches a second coroutine for the save. That coroutine puts its outcome
 * in a shared slot before it closes the dialog, so the waiting function finds it there on
 * resuming. A failed save shows a message and unlocks the controls, and the dialog stays open for
 * another try.
 */
#include "features/mind_map/mind_map_dialogs.h"

#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_patterns.h"
#include "features/mind_map/mind_map_save_chain.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include "protocol/date_time.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::MindMap;
using tessarine_client::UuidValue;

namespace {

// A miniature of a pattern: dots for nodes, lines for links.
class PatternPreview : public QWidget {
public:
    PatternPreview(MindMapContent content, QWidget* parent) : QWidget(parent), content_(std::move(content)) {
        setMinimumHeight(60);
        // Presses fall through to the card button underneath; otherwise the preview would take the
        // clicks meant to select the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // With no nodes the bounds below would keep their inverted starting values and give a
        // negative span.
        if (content_.nodes.empty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
        for (const auto& n : content_.nodes) {
            minX = std::min(minX, n.position.x());
            maxX = std::max(maxX, n.position.x());
            minY = std::min(minY, n.position.y());
            maxY = std::max(maxY, n.position.y());
        }
        const double w = width(), h = height();
        const double spanX = maxX - minX, spanY = maxY - minY;
        // An axis with no spread gets scale 1 rather than a division by zero, so a single node is
        // drawn at scale 1 in the middle. The 16 pixels held back leave 8 on each side, enough for
        // the largest dot's radius of 6 and its outline.
        const double sx = spanX > 0 ? (w - 16) / spanX : 1, sy = spanY > 0 ? (h - 16) / spanY : 1;
        // The smaller scale serves both axes, which keeps the proportions. For a widget of 116 by
        // 76 and nodes spread over 400 by 200, sx is 0.25 and sy is 0.3, so s is 0.25 and the
        // drawing takes 100 by 50.
        const double s = std::min(sx, sy);
        // Maps node coordinates to widget pixels with the drawing centred. In the same example the
        // leftmost node lands at x = (116 - 100) / 2 = 8 and the topmost at y = (76 - 50) / 2 =
        // 13, whatever the signs of minX and minY.
        auto point = [&](const QPointF& q) {
            return QPointF((w - spanX * s) / 2 - minX * s + q.x() * s, (h - spanY * s) / 2 - minY * s + q.y() * s);
        };
        p.setPen(QPen(QColor::fromRgba(0xFF9CA0C0), 1.2));
        for (const auto& l : content_.links) {
            const auto* a = content_.node(l.fromNodeId);
            const auto* b = content_.node(l.toNodeId);
            // A link whose end is not found among the nodes is skipped.
            if (a && b) p.drawLine(point(a->position), point(b->position));
        }
        // Dots come after the lines so that they cover the line ends. The first node in the list
        // gets the larger dot.
        for (std::size_t i = 0; i < content_.nodes.size(); ++i) {
            const auto& n = content_.nodes[i];
            const double r = i == 0 ? 6 : 4;
            p.setBrush(mindMapNodeColorValue(n.color));
            p.setPen(QPen(QColor(255, 255, 255, 140), 1.2));
            p.drawEllipse(point(n.position), r, r);
        }
    }

private:
    MindMapContent content_;
};

// The field is returned without a parent; the caller's layout gives it one.
QLineEdit* nameField(const QString& text) {
    auto* field = new QLineEdit(text);
    TessarineDialog::inputDecoration(QStringLiteral("Mind Map Name"), QStringLiteral("e.g., Plot Connections"),
                                     materialIcon(QStringLiteral("hub"), 20, QColor(0x66, 0x6B, 0x88)))
        .applyTo(field);
    field->setObjectName(QStringLiteral("mindMapNameField"));
    return field;
}

QLabel* validation(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("mindMapNameError"));
    label->setStyleSheet(QStringLiteral("color:#8A4A4A;font-size:11px;"));
    // An explicit hide keeps the label hidden when the dialog is shown, until a handler calls
    // show() on it.
    label->hide();
    return label;
}

}  // namespace

// Yields the created map, or nothing if the dialog ends without a successful creation. The
// container is held by reference across the wait and inside the launched save, so it must outlive
// both.
QCoro::Task<std::optional<MindMap>> showNewMindMapDialog(QWidget* context, ProviderContainer& container,
                                                         UuidValue projectId) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* field = nameField(QString());
    column->addWidget(field);
    auto* invalid = validation(body);
    column->addWidget(invalid);
    column->addSpacing(20);
    auto* caption = new QLabel(QStringLiteral("STARTING PATTERN"));
    caption->setStyleSheet(QStringLiteral("font-size:10px;font-weight:800;letter-spacing:1.2px;color:#666B88;"));
    column->addWidget(caption);
    column->addSpacing(10);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    column->addLayout(grid);
    // Shared because the card handlers write the index and the create handler reads it later, each
    // through its own copy of the pointer.
    auto selected = std::make_shared<int>(0);
    std::vector<QPushButton*> cards;
    const auto& patterns = MindMapPatternTemplate::all();
    // 660 wide less the frame's padding: four columns of 140 or more.
    const int columns = std::clamp((660 - 48) / 140, 2, 4);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        auto* card = new QPushButton;
        card->setCheckable(true);
        card->setObjectName(QStringLiteral("pattern_") + patterns[i].id);
        card->setAccessibleName(patterns[i].title);
        card->setMinimumSize(140, 133);
        auto* cardColumn = new QVBoxLayout(card);
        // The text passed here only fills the place that the map's name takes on creation, as the
        // preview paints no text. Stretch 1 gives the preview the card's spare height.
        cardColumn->addWidget(new PatternPreview(patterns[i].build(QStringLiteral("\u25CF")), card), 1);
        auto* title = new QLabel(patterns[i].title);
        title->setObjectName(QStringLiteral("patternTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* description = new QLabel(patterns[i].description);
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        description->setAttribute(Qt::WA_TransparentForMouseEvents);
        description->setStyleSheet(QStringLiteral("font-size:10px;color:rgba(102,107,136,178);"));
        cardColumn->addWidget(title);
        cardColumn->addWidget(description);
        // Fills row by row: with four columns, index 5 goes to row 1, column 1.
        grid->addWidget(card, int(i) / columns, int(i) % columns);
        cards.push_back(card);
    }
    // Brings every card into line with the selected index. A checkable button toggles itself when
    // clicked, so a click on the card already chosen would uncheck it; setting the state again
    // keeps exactly one card checked.
    auto applySelection = [cards, selected] {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const bool on = int(i) == *selected;
            cards[i]->setChecked(on);
            cards[i]->setStyleSheet(
                on ? QStringLiteral(
                         "QPushButton{background:rgba(124,131,253,15);border:2px solid #7C83FD;border-radius:10px;}"
                         "QLabel#patternTitle{color:#7C83FD;font-weight:700;font-size:12px;}")
                   : QStringLiteral("QPushButton{background:#F8F9FA;border:1px solid #DDE1E7;border-radius:10px;}"
                                    "QLabel#patternTitle{color:#0A0B12;font-weight:600;font-size:12px;}"));
        }
    };
    for (std::size_t i = 0; i < cards.size(); ++i)
        QObject::connect(cards[i], &QPushButton::clicked, body, [selected, i, applySelection] {
            *selected = int(i);
            applySelection();
        });
    // Marks the first card before any click, matching the starting index of 0.
    applySelection();

    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* create = new DialogActionButton(QStringLiteral("Create"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("New Mind Map"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), create}, 660);
    auto result = std::make_shared<std::optional<MindMap>>();
    auto busy = std::make_shared<bool>(false);
    // Turns null once the dialog is destroyed. The button and field pointers carry no such check
    // of their own, so the save coroutine tests this one before touching them after a wait.
    QPointer<TessarineDialog> guard(dialog);
    auto handleCreate = [&container, projectId, field, invalid, selected, create, cancel, result, guard, busy]() {
        // Both the button and Return lead here, so the flag keeps a second submit from creating a
        // second map while the first is still saving.
        if (*busy) return;
        const QString trimmed = field->text().trimmed();
        if (trimmed.isEmpty()) {
            invalid->setText(QStringLiteral("Please enter a name"));
            invalid->show();
            return;
        }
        invalid->hide();
        MindMap map;
        map.projectId = projectId;
        map.name = trimmed.toStdString();
        const auto& pattern = MindMapPatternTemplate::all()[std::size_t(*selected)];
        // The blank pattern leaves the content at the record's default; any other is built again
        // here, this time with the real name.
        if (pattern.id != QLatin1String("blank")) map.content = pattern.build(trimmed).serialize();
        map.createdAt = tessarine_client::DateTime::now().toUtc();
        *busy = true;
        create->setLoading(true);
        cancel->setEnabled(false);
        field->setEnabled(false);
        // Everything the coroutine needs is passed as a parameter, not captured. Parameters are
        // kept in the coroutine's frame, while captures would live in this temporary lambda, which
        // is gone by the time the save resumes.
        launch(QStringLiteral("NewMindMapDialog"),
               [](ProviderContainer& container, MindMap map, QPointer<TessarineDialog> guard,
                  DialogActionButton* create, DialogActionButton* cancel, QLineEdit* field,
                  std::shared_ptr<std::optional<MindMap>> result, std::shared_ptr<bool> busy) -> QCoro::Task<void> {
                   try {
                       MindMap created = co_await MindMapActions::createMindMap(container, map);
                       // If the dialog has gone, the result stays empty and the controls are left
                       // alone.
                       if (!guard) co_return;
                       *result = std::move(created);
                       guard->closeWith(1);
                       co_return;
                   } catch (...) {
                       if (guard)
                           showShellMessage(
                               guard,
                               QStringLiteral("Error creating mind map: %1").arg(errorText(std::current_exception())));
                   }
                   // Reached only after a failure. Clearing the flag and unlocking the controls
                   // allows a retry with the typed name and chosen pattern still in place.
                   if (!guard) co_return;
                   *busy = false;
                   create->setLoading(false);
                   cancel->setEnabled(true);
                   field->setEnabled(true);
               }(container, map, guard, create, cancel, field, result, busy));
    };
    QObject::connect(create, &QPushButton::clicked, dialog, handleCreate);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, handleCreate);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    field->setFocus();
    co_await showTessarineDialog(context, dialog, true);
    // The close code is ignored: the slot is filled only by a successful creation, so cancelling
    // yields nothing.
    co_return *result;
}

// Yields true after a saved rename, false when cancelled or unchanged, and nothing when the dialog
// ends without a code. The map is read on each submit and written after the dialog closes, so the
// caller must keep it alive throughout.
QCoro::Task<std::optional<bool>> showRenameMindMapDialog(QWidget* context, ProviderContainer& container, MindMap& map) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 24, 0, 0);
    auto* field = nameField(QString::fromStdString(map.name));
    column->addWidget(field);
    auto* invalid = validation(body);
    column->addWidget(invalid);
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* rename = new DialogActionButton(QStringLiteral("Rename"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Rename Mind Map"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), rename}, 450);
    QPointer<TessarineDialog> guard(dialog);
    auto saved = std::make_shared<std::optional<MindMap>>();
    auto busy = std::make_shared<bool>(false);
    auto handleRename = [&container, &map, field, invalid, rename, cancel, guard, saved, busy]() {
        if (*busy) return;
        const QString trimmed = field->text().trimmed();
        if (trimmed.isEmpty()) {
            invalid->setText(QStringLiteral("Please enter a name"));
            invalid->show();
            return;
        }
        // Compared after trimming, so adding only outer spaces to a trimmed name counts as no
        // change and closes without a save. The guard needs no test here: the connections use the
        // dialog as context, so this runs only while it exists.
        if (trimmed.toStdString() == map.name) return guard->closeWith(0);
        // The record takes the name only once it is saved: a failed rename keeps the old one,
        // so no later save sends a name the author saw fail.
        MindMap renamed = map;
        renamed.name = trimmed.toStdString();
        *busy = true;
        rename->setLoading(true);
        cancel->setEnabled(false);
        field->setEnabled(false);
        // Parameters rather than captures, for the same reason as in the creation dialog.
        launch(QStringLiteral("RenameMindMapDialog"),
               [](ProviderContainer& container, MindMap renamed, QPointer<TessarineDialog> guard,
                  DialogActionButton* rename, DialogActionButton* cancel, QLineEdit* field,
                  std::shared_ptr<std::optional<MindMap>> saved, std::shared_ptr<bool> busy) -> QCoro::Task<void> {
                   try {
                       // In line with the map's saves, so one in flight cannot put the old name back.
                       auto chain = MindMapSaveChain::forMap(QString::fromStdString(renamed.id.toString()));
                       const std::string name = renamed.name;
                       // The change touches only the name of the record it is handed, and it owns
                       // its copy of the string, so it does not depend on this snapshot of the
                       // map.
                       auto change = MindMapRecordChange([name](MindMap& m) { m.name = name; });
                       co_await chain->change(container, renamed, change);
                       if (!guard) co_return;
                       *saved = renamed;
                       guard->closeWith(1);
                       co_return;
                   } catch (...) {
                       if (guard)
                           showShellMessage(
                               guard,
                               QStringLiteral("Error renaming mind map: %1").arg(errorText(std::current_exception())));
                   }
                   // Only the failure path gets here; map.name is still the old name, so
                   // submitting the same text again starts a new save.
                   if (!guard) co_return;
                   *busy = false;
                   rename->setLoading(false);
                   cancel->setEnabled(true);
                   field->setEnabled(true);
               }(container, renamed, guard, rename, cancel, field, saved, busy));
    };
    QObject::connect(rename, &QPushButton::clicked, dialog, handleRename);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, handleRename);
    // Code 0 is shared with the unchanged name, so the caller gets false for both.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(0); });
    field->setFocus();
    const auto result = co_await showTessarineDialog(context, dialog, true);
    if (!result) co_return std::nullopt;
    if (*result == 1 && *saved) {
        // Only the name is copied back. The saved record began as a copy taken at submit, and
        // assigning it whole would undo any other change made to the map since then.
        map.name = (*saved)->name;
        co_return true;
    }
    co_return false;
}

}  // namespace tessarine_studio
