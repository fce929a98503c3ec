/*
 * Lists a project's character sheets or style bibles as cards and starts the flows that add, edit
 * and delete them. A tab switch goes through the consumer, whose callback watches the current
 * tab's provider and then has the list rebuilt from what the container holds. The tile and card
 * buttons launch coroutines that wait for an editor or a confirmation dialog. These keep a guarded
 * pointer to the panel and test it after the wait, since the panel may be gone by then. None of
 * them edits the list; it changes only when the consumer callback runs again.
 */
#include "features/illustrations/visual_references_panel.h"

#include "features/illustrations/illustration_provider.h"
#include "features/illustrations/illustration_texts.h"

#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::CharacterSheet;
using tessarine_client::StyleBible;
using tessarine_client::UuidValue;

namespace {

// The add tile: an add icon and the label in the primary colour on a card.
QPushButton* addTile(const QString& label, std::function<void()> onTap) {
    // The colour is read once and written into the icon and style sheet, so a tile keeps the theme
    // it was built under until the list is rebuilt.
    const QColor primary = currentTheme().colorScheme.primary;
    auto* tile = new QPushButton(materialIcon(QStringLiteral("add"), 20, primary), label);
    tile->setObjectName(QStringLiteral("addTile"));
    tile->setStyleSheet(QStringLiteral("QPushButton{background:#262A3C;color:%1;text-align:left;padding:10px 12px;"
                                       "border:none;border-radius:8px;margin:4px 0;}")
                            .arg(primary.name()));
    QObject::connect(tile, &QPushButton::clicked, tile, [onTap = std::move(onTap)] { onTap(); });
    return tile;
}

// The button shows only an icon, so the tooltip also serves as the name that assistive tools read
// out.
QToolButton* cardButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    // The cards sit on the dark rail.
    button->setIcon(materialIcon(icon, 18, kLightInk));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

// A reference card: the name as title, up to two lines under it, an edit and a delete button.
QWidget* card(const QString& title, const QStringList& lines, const QString& editTip, const QString& deleteTip,
              std::function<void()> onEdit, std::function<void()> onDelete) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("referenceCard"));
    box->setAccessibleName(title);
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and radius on the card itself. Without a selector the
    // rules would also reach the labels and buttons inside it.
    box->setStyleSheet(QStringLiteral("#referenceCard{background:#1E2130;border-radius:8px;}"));
    auto* row = new QHBoxLayout(box);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(title);
    name->setStyleSheet(QStringLiteral("font-weight:600;"));
    texts->addWidget(name);
    for (const QString& line : lines) {
        auto* label = new QLabel;
        // The limit is a fixed 220 pixels and not the layout's width, so a wider panel shows no
        // more of a long line.
        label->setText(QFontMetrics(label->font()).elidedText(line, Qt::ElideRight, 220));
        label->setStyleSheet(QStringLiteral("color:#A6ADC8;"));
        texts->addWidget(label);
    }
    // The texts take all the spare width, which keeps the two buttons at the right edge whatever
    // the length of the name.
    row->addLayout(texts, 1);
    auto* edit = cardButton(QStringLiteral("edit"), editTip, box);
    auto* remove = cardButton(QStringLiteral("delete_outline"), deleteTip, box);
    // The connection owns the callback, so the copy of the reference it carries lives as long as
    // the card.
    QObject::connect(edit, &QToolButton::clicked, box, [onEdit = std::move(onEdit)] { onEdit(); });
    QObject::connect(remove, &QToolButton::clicked, box, [onDelete = std::move(onDelete)] { onDelete(); });
    row->addWidget(edit);
    row->addWidget(remove);
    return box;
}

// For the loading and error texts, which stand in the list instead of the tile and cards.
QLabel* centred(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// For the text under the add tile when a loaded list has no entries.
QLabel* hint(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-style:italic;color:#A6ADC8;"));
    return label;
}

}  // namespace

// The container is kept by reference and must outlive the panel. The widgets are made before the
// consumer because its callback fills listColumn_.
VisualReferencesPanel::VisualReferencesPanel(ProviderContainer& container, UuidValue projectId, QWidget* parent)
    : QWidget(parent), container_(container), projectId_(projectId) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* heading = new QLabel(QStringLiteral("VISUAL REFERENCES"));
    heading->setStyleSheet(QStringLiteral("font-size:11px;font-weight:700;letter-spacing:1.5px;"));
    column->addWidget(heading);
    tabs_ = new SegmentedControl({{QStringLiteral("Character sheets"), QStringLiteral("Character sheets")},
                                  {QStringLiteral("Style bibles"), QStringLiteral("Style bibles")}});
    // A click takes the same path as a call to setTab from outside. The plain this is enough, as
    // tabs_ becomes a child of the panel and dies with it.
    tabs_->onChosen = [this](int index) { setTab(index); };
    // The selected segment stands out on the dark rail whatever the theme, like the cards.
    tabs_->setStyleSheet(QStringLiteral(
        "QToolButton#segment{background:transparent;color:#A6ADC8;border:1px solid #4A5070;padding:5px 10px;}"
        "QToolButton#segment[position=\"first\"]{border-top-left-radius:14px;border-bottom-left-radius:14px;}"
        "QToolButton#segment[position=\"last\"]{border-top-right-radius:14px;border-bottom-right-radius:14px;}"
        "QToolButton#segment:checked{background:#3D4466;color:#F7F7FC;border-color:#7C84C8;}"));
    // The numbers follow the order of the segments above: 0 for character sheets, 1 for style
    // bibles. tab_ holds the same numbers, and the consumer callback and render() branch on them,
    // so a new order must be changed in all these places.
    for (const auto& [index, icon] : {std::pair{0, QStringLiteral("person")}, std::pair{1, QStringLiteral("palette")}}) {
        tabs_->segment(index)->setIcon(materialIcon(icon, 16, kLightInk));
        tabs_->segment(index)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    column->addWidget(tabs_);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("referencesError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color:#F2B8B5;"));
    // Used for failed deletes only; a failed load is reported inside the list. Standing outside
    // the scroll area, the label survives each rebuild of the list.
    error_->hide();
    column->addWidget(error_);
    auto* scroll = new QScrollArea;
    // Lets the list widget grow with its layout. The cards are added after setWidget, and without
    // this the widget would not follow their size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget;
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    // Watches just the provider of the tab in view, chosen anew on each run. render() reads the
    // same provider with the same key, so the two branches must stay in step.
    consumer_ = std::make_unique<ProviderConsumer>(container_, [this](ConsumerRef& ref) {
        const IllustrationProjectKey key(projectId_);
        if (tab_ == 0) {
            ref.watch(characterSheetsProvider(key));
        } else {
            ref.watch(styleBiblesProvider(key));
        }
        render();
    });
    // Comes last because setTab uses both tabs_ and consumer_.
    setTab(0);
}

// Defined here because the header only forward-declares ProviderConsumer, and the unique_ptr needs
// the full type to delete it.
VisualReferencesPanel::~VisualReferencesPanel() = default;

// tab_ must be set before the consumer runs, since its callback picks the provider by it. Any
// value but 0 lists style bibles.
void VisualReferencesPanel::setTab(int tab) {
    tab_ = tab;
    tabs_->setSelectedIndex(tab);
    consumer_->render();
}

void VisualReferencesPanel::render() {
    // Deleting a layout item does not delete its widget, so both are handled. hide() takes the old
    // card away at once, while deleteLater() keeps it alive until the event loop runs, in case the
    // rebuild began in one of its own click handlers. The stretch has no widget and only its item
    // is deleted.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const IllustrationProjectKey key(projectId_);
    // Captures nothing, so the callbacks below can hold a copy that outlives this call.
    auto launchHere = [](QCoro::Task<void>&& task) { launch(QStringLiteral("VisualReferencesPanel"), std::move(task)); };
    if (tab_ == 0) {
        const auto sheets = container_.read(characterSheetsProvider(key));
        // An error is shown only when there is no value. With both present, the list stays usable
        // and the error is not displayed.
        if (sheets.hasError() && !sheets.valueOrNull()) {
            listColumn_->addWidget(centred(QStringLiteral("Error loading sheets: ") + sheets.errorMessage()));
        } else if (const auto* list = sheets.valueOrNull()) {
            // No sheet passed means the editor starts a new one.
            listColumn_->addWidget(addTile(QStringLiteral("Add character sheet"),
                                           [this, launchHere] { launchHere(editCharacterSheet(std::nullopt)); }));
            for (const CharacterSheet& sheet : *list) {
                QStringList lines;
                // Notes are left out when unset or empty, but the trait line is always there: a
                // sheet with neither gives the single line "0 trait(s)".
                if (sheet.notes && !sheet.notes->empty()) lines << QString::fromStdString(*sheet.notes);
                lines << QStringLiteral("%1 trait(s)").arg(sheet.traits ? sheet.traits->size() : 0);
                // Each callback holds its own copy of the sheet, because the list it comes from
                // belongs to a local that ends with this call.
                listColumn_->addWidget(card(QString::fromStdString(sheet.name), lines, QStringLiteral("Edit sheet"),
                                            QStringLiteral("Delete sheet"),
                                            [this, launchHere, sheet] { launchHere(editCharacterSheet(sheet)); },
                                            [this, launchHere, sheet] { launchHere(deleteCharacterSheet(sheet)); }));
            }
            if (list->empty())
                listColumn_->addWidget(hint(QStringLiteral("No character sheets yet. Add one to keep a character "
                                                           "consistent across generated illustrations.")));
        } else {
            // Neither a value nor an error yet.
            listColumn_->addWidget(centred(QStringLiteral("Loading\u2026")));
        }
    } else {
        // The same four outcomes as for the sheets: error, filled list, empty list with a hint,
        // loading.
        const auto bibles = container_.read(styleBiblesProvider(key));
        if (bibles.hasError() && !bibles.valueOrNull()) {
            listColumn_->addWidget(centred(QStringLiteral("Error loading style bibles: ") + bibles.errorMessage()));
        } else if (const auto* list = bibles.valueOrNull()) {
            listColumn_->addWidget(addTile(QStringLiteral("Add style bible"),
                                           [this, launchHere] { launchHere(editStyleBible(std::nullopt)); }));
            for (const StyleBible& bible : *list) {
                QStringList lines;
                // The first line is always present, the mood only when set. An empty art style
                // with the mood "calm" gives "No style descriptor" and "Mood: calm".
                lines << (bible.artStyle && !bible.artStyle->empty() ? QString::fromStdString(*bible.artStyle)
                                                                     : QStringLiteral("No style descriptor"));
                if (bible.mood && !bible.mood->empty()) lines << QStringLiteral("Mood: ") + QString::fromStdString(*bible.mood);
                listColumn_->addWidget(card(QString::fromStdString(bible.name), lines, QStringLiteral("Edit bible"),
                                            QStringLiteral("Delete bible"),
                                            [this, launchHere, bible] { launchHere(editStyleBible(bible)); },
                                            [this, launchHere, bible] { launchHere(deleteStyleBible(bible)); }));
            }
            if (list->empty())
                listColumn_->addWidget(hint(QStringLiteral("No style bibles yet. Add one to keep art style, mood and "
                                                           "palette consistent across generated illustrations.")));
        } else {
            listColumn_->addWidget(centred(QStringLiteral("Loading\u2026")));
        }
    }
    // Holds the cards at the top when they don't fill the height. The clearing loop removes it
    // too, so it is added on each rebuild.
    listColumn_->addStretch();
}

QCoro::Task<void> VisualReferencesPanel::editCharacterSheet(std::optional<CharacterSheet> sheet) {
    QPointer<VisualReferencesPanel> self(this);
    const std::optional<bool> saved = co_await showCharacterSheetEditor(this, container_, projectId_, std::move(sheet));
    // Only an explicit true gets the message; false and none both end quietly.
    if (self && saved == true) showShellMessage(this, QStringLiteral("Character sheet saved."));
}

QCoro::Task<void> VisualReferencesPanel::editStyleBible(std::optional<StyleBible> bible) {
    QPointer<VisualReferencesPanel> self(this);
    const std::optional<bool> saved = co_await showStyleBibleEditor(this, container_, projectId_, std::move(bible));
    if (self && saved == true) showShellMessage(this, QStringLiteral("Style bible saved."));
}

// A failed delete is said in the panel: the reference stays listed and the author knows why.
QCoro::Task<void> VisualReferencesPanel::deleteCharacterSheet(CharacterSheet sheet) {
    // The sheet was taken by value, so its name and id stay valid even if the cards are rebuilt
    // while the dialog is open.
    QPointer<VisualReferencesPanel> self(this);
    QString message = QStringLiteral("Delete \"%1\" and its visual traits?").arg(QString::fromStdString(sheet.name));
    const bool yes = co_await ConfirmDeleteDialog::show(this, QStringLiteral("Delete character sheet"), message);
    if (!yes || !self) co_return;
    // An earlier failure is cleared only once a new delete is confirmed; cancelling leaves it on
    // view.
    error_->hide();
    try {
        co_await IllustrationReferenceActions::deleteCharacterSheet(container_, projectId_, sheet.id);
    } catch (...) {
        // The panel may have closed during the delete, and then there is no label left to write
        // to.
        if (!self) co_return;
        error_->setText(QStringLiteral("Could not delete: ") +
                        illustrationFailureReported(QStringLiteral("VisualReferencesPanel"), std::current_exception()));
        error_->show();
    }
}

// Follows the same steps as deleteCharacterSheet.
QCoro::Task<void> VisualReferencesPanel::deleteStyleBible(StyleBible bible) {
    QPointer<VisualReferencesPanel> self(this);
    QString message = QStringLiteral("Delete \"%1\"?").arg(QString::fromStdString(bible.name));
    const bool yes = co_await ConfirmDeleteDialog::show(this, QStringLiteral("Delete style bible"), message);
    if (!yes || !self) co_return;
    error_->hide();
    try {
        // Here the reference's id comes before the project's, the reverse of the character sheet
        // call.
        co_await IllustrationReferenceActions::deleteStyleBible(container_, bible.id, projectId_);
    } catch (...) {
        if (!self) co_return;
        error_->setText(QStringLiteral("Could not delete: ") +
                        illustrationFailureReported(QStringLiteral("VisualReferencesPanel"), std::current_exception()));
        error_->show();
    }
}

}  // namespace tessarine_studio
