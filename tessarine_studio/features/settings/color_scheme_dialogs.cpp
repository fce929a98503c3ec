/*
 * Builds the dialogs in which a user creates, edits, deletes, browses and copies colour schemes,
 * and paints the small preview that the editor and the gallery share. Edits gather in a state
 * object parented to the dialog's content, and reach the scheme store only through the notifier of
 * customColorSchemesProvider when Save is pressed. The gallery reads public schemes straight from
 * the client and lays their cards out in a grid that follows its width. Network work runs in
 * coroutines that check QPointers after each wait before touching widgets. They hold the
 * ProviderContainer by plain pointer, so it must outlive them.
 */
#include "features/settings/color_scheme_dialogs.h"

#include "features/settings/settings_theme.h"

#include "core/preferences/color_scheme_conversion.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/palette_color_fields.h"
#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace tessarine_studio {

using tessarine_client::CustomColorScheme;

// Alpha comes first, and the value is padded to eight digits, so a small alpha keeps its leading
// zero. For example, the opaque colour 0x96, 0x98, 0xB4 gives "#FF9698B4", while the same colour
// with alpha 0x0A gives "#0A9698B4".
QString argbHexText(const QColor& colour) {
    return QStringLiteral("#%1").arg(colour.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

// ---- preview ----

ColorSchemePreview::ColorSchemePreview(TessarinePalette palette, int height, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)) {
    setFixedHeight(height);
    setMinimumWidth(200);
    setObjectName(QStringLiteral("colorSchemePreview"));
}

// Takes the scheme to draw, not Qt's own widget palette. update() only schedules a paint, so
// several changes in a row can end in a single repaint.
void ColorSchemePreview::setPalette(TessarinePalette palette) {
    palette_ = std::move(palette);
    update();
}

void ColorSchemePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette_.inkBlack());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    auto bar = [&p](const QRectF& r, const QColor& colour) {
        p.setBrush(colour);
        p.drawRoundedRect(r, 3, 3);
    };
    // The sidebar: three bars from the top, one at the bottom.
    const QRectF side(0, 0, 64, height());
    p.setBrush(palette_.surface1());
    p.drawRect(side);
    // Eight pixels are left free on both sides, so the sidebar's bars are 64 - 16 = 48 wide.
    const qreal inner = side.width() - 16;
    bar({8, 8, inner, 6}, palette_.mist());
    bar({8, 20, inner, 6}, palette_.softInk());
    bar({8, 32, inner, 6}, palette_.softInk());
    // Measured from the bottom, so it moves with the height: in a 74 pixel preview it covers 60 to
    // 66, clear of the third bar, which ends at 38. The 14.0 also makes the value a double, since
    // a non-constant int is not accepted in the braces of a QRectF.
    bar({8, height() - 14.0, inner, 6}, palette_.color(PaletteRole::info));
    // The editor: a tab strip, then two full bars and a short one.
    const QRectF editor(64, 0, width() - 64.0, height());
    p.setBrush(palette_.color(PaletteRole::editorBackground));
    p.drawRect(editor);
    const qreal left = editor.left() + 10;
    const qreal width = editor.width() - 20;
    p.setBrush(palette_.surface3());
    p.drawRoundedRect(QRectF(left, 10, width, 14), 4, 4);
    bar({left, 34, width, 6}, palette_.mist());
    bar({left, 46, width, 6}, palette_.mist());
    // The cap keeps the short bar inside the strip in a narrow preview. At the minimum width of
    // 200 the editor is 136 wide and its content 116, so the bar is 116; at 280 the content is 196
    // and the bar gets its full 120. It ends at y 64, which still fits a height of 74.
    bar({left, 58, std::min<qreal>(120, width), 6}, palette_.softInk());
}

// ---- editor ----

namespace {

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    label->setStyleSheet(QStringLiteral("color:#9698B4;font-size:11px;font-weight:700;letter-spacing:1.5px;"));
    return label;
}

// A square swatch of one colour, over a checkerboard where it is see-through.
class ColourSwatch : public QToolButton {
public:
    explicit ColourSwatch(QWidget* parent) : QToolButton(parent) {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
    }
    void setColour(const QColor& colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Shrunk by one pixel on each side because drawRect draws its right and bottom lines just
        // outside the rectangle it is given.
        const QRect box = rect().adjusted(1, 1, -1, -1);
        // Tiles are 6 pixels and alternate by the parity of column plus row: offset (0, 0) gives 0
        // and is white, (6, 0) gives 1 and is grey, (6, 6) gives 2 and is white again. The last
        // tile starts at 24 in a box of 26, and the part that overruns is cut off at the widget's
        // edge.
        for (int y = 0; y < box.height(); y += 6)
            for (int x = 0; x < box.width(); x += 6)
                p.fillRect(QRect(box.x() + x, box.y() + y, 6, 6), ((x + y) / 6) % 2 ? Qt::lightGray : Qt::white);
        // Drawn over the tiles with normal blending, so an opaque colour hides them completely and
        // a lower alpha lets them show through.
        p.fillRect(box, colour_);
        p.setPen(QColor(0x96, 0x98, 0xB4));
        p.drawRect(box);
    }

private:
    QColor colour_;
};

// Opens the colour dialog for one field; `apply` receives the colour last picked.
void editColour(QWidget* context, const QString& title, const QColor& start, std::function<void(QColor)> apply) {
    auto* picker = new QColorDialog(start);
    // QColorDialog is a top-level window by default. The plain widget flag lets it sit inside the
    // TessarineDialog as content, which also needs the non-native version, and its own buttons are
    // off because the dialog supplies Cancel and Apply.
    picker->setWindowFlags(Qt::Widget);
    picker->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel);
    picker->setObjectName(QStringLiteral("schemeColourPicker"));
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* ok = new DialogActionButton(QStringLiteral("Apply"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(title, picker, QList<QWidget*>{cancel, TessarineDialog::actionGap(12), ok}, 560);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, picker, apply = std::move(apply)] {
        // Read before closing, so the result does not depend on the picker outliving the dialog.
        // Cancel closes without calling `apply`, which leaves the field as it was.
        const QColor chosen = picker->currentColor();
        dialog->closeWith(1);
        apply(chosen);
    });
    // The coroutine lambda captures nothing and gets its values as arguments, because arguments
    // are copied into the coroutine frame while captures would die with the temporary lambda. The
    // other launch calls here keep to the same rule; a capture used after a co_await would dangle.
    launch(QStringLiteral("ColorSchemeEditor"), [](QWidget* c, TessarineDialog* d) -> QCoro::Task<void> {
        co_await showTessarineDialog(c, d);
    }(context, dialog));
}

// What the open editor holds.
struct EditorState : QObject {
    TessarinePalette working = TessarinePalette::classic();
    QString baseId = QStringLiteral("classic");
    bool isPublic = false;
    bool saving = false;
};

}  // namespace

// Works on a copy: colours, name and the sharing flag stay in this dialog until Save, so Cancel
// has nothing to undo. With an existing scheme the copy starts from its colours and sharing flag,
// otherwise from the classic palette, unshared.
void ColorSchemeEditor::show(QWidget* context, ProviderContainer& container, std::optional<CustomColorScheme> existing) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("colorSchemeEditor"));
    auto* state = new EditorState;
    // The content owns the state, so a guard on the content covers the state as well.
    state->setParent(content);
    if (existing) {
        state->working = paletteFromCustom(*existing);
        state->isPublic = existing->isPublic;
    }
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);

    auto* name = new QLineEdit(content);
    name->setObjectName(QStringLiteral("schemeName"));
    TessarineDialog::inputDecoration(QStringLiteral("Name"), QStringLiteral("My color scheme"),
                                     materialIcon(QStringLiteral("palette"), 18, QColor(0x6B, 0x6E, 0x85)))
        .applyTo(name);
    if (existing) name->setText(QString::fromStdString(existing->name));
    column->addWidget(name);

    auto* startRow = new QHBoxLayout;
    startRow->addWidget(new QLabel(QStringLiteral("Start from"), content));
    auto* startFrom = new QComboBox(content);
    startFrom->setObjectName(QStringLiteral("startFrom"));
    for (const auto& palette : TessarinePalette::builtIns()) startFrom->addItem(palette.name(), palette.id());
    startRow->addWidget(startFrom, 1);
    column->addLayout(startRow);

    column->addWidget(sectionLabel(QStringLiteral("Preview"), content));
    auto* preview = new ColorSchemePreview(state->working, 120, content);
    column->addWidget(preview);

    // One row per colour, grouped in the editor's order.
    QString group;
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Held by shared pointer because `show` is copied into each row's click handler while the list
    // is still being filled. With a vector captured by value, the first row's handler would
    // refresh no rows at all; this way each copy of `show` sees the complete list.
    auto rowsHolder = std::make_shared<std::vector<std::tuple<PaletteRole, QLabel*, ColourSwatch*>>>();
    auto show = [state, preview, rowsHolder] {
        preview->setPalette(state->working);
        for (auto& [role, hex, swatch] : *rowsHolder) {
            hex->setText(argbHexText(state->working.color(role)));
            swatch->setColour(state->working.color(role));
        }
    };
    for (const auto& field : paletteColorFields()) {
        // A heading is added whenever the group differs from the previous field's, so the fields
        // of one group must stand next to each other. An order of A, A, B gives two headings,
        // while A, B, A would give the heading A twice.
        if (field.group != group) {
            group = field.group;
            column->addWidget(sectionLabel(group, content));
        }
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(field.label, content), 1);
        auto* hex = new QLabel(content);
        hex->setFont(mono);
        hex->setObjectName(QStringLiteral("hex_%1").arg(QLatin1String(paletteRoleName(field.role))));
        auto* swatch = new ColourSwatch(content);
        swatch->setObjectName(QStringLiteral("swatch_%1").arg(QLatin1String(paletteRoleName(field.role))));
        swatch->setToolTip(field.label);
        row->addWidget(hex);
        row->addWidget(swatch);
        column->addLayout(row);
        rowsHolder->emplace_back(field.role, hex, swatch);
        const PaletteColorField f = field;
        QObject::connect(swatch, &QToolButton::clicked, content, [content, state, f, show] {
            // The picker opens on the colour the working palette has at the moment of the click.
            // The guard is tested when Apply is pressed, since the editor, and with it the state
            // and the rows, may be gone by then.
            editColour(content, f.label, f.read(state->working), [state, f, show, guard = QPointer<QWidget>(content)](QColor chosen) {
                if (!guard) return;
                state->working = f.write(state->working, chosen);
                show();
            });
        });
    }
    // Connected only after the box was filled. Adding the first item to an empty combo box selects
    // it and emits this signal, which would otherwise replace the colours of an existing scheme as
    // soon as its editor opened. A later choice overwrites each role in paletteRoles(), including
    // colours already changed by hand.
    QObject::connect(startFrom, &QComboBox::currentIndexChanged, content, [state, startFrom, show](int index) {
        if (index < 0) return;
        const auto& base = TessarinePalette::byId(startFrom->itemData(index).toString());
        state->baseId = base.id();
        // The base's colours under the scheme's own id and name.
        TessarinePalette seeded = state->working;
        for (auto role : paletteRoles()) seeded = seeded.withColor(role, base.color(role));
        state->working = seeded;
        show();
    });

    auto* share = new QFrame(content);
    share->setObjectName(QStringLiteral("shareRow"));
    share->setStyleSheet(QStringLiteral("#shareRow{border:1px solid rgba(150,152,180,0.35);border-radius:8px;}"));
    auto* shareRow = new QHBoxLayout(share);
    auto* shareText = new QVBoxLayout;
    shareText->addWidget(new QLabel(QStringLiteral("Share publicly"), share));
    auto* subtitle = new QLabel(QStringLiteral("Let other authors browse and copy this scheme."), share);
    subtitle->setStyleSheet(QStringLiteral("color:#6B6E85;"));
    shareText->addWidget(subtitle);
    shareRow->addLayout(shareText, 1);
    auto* shareSwitch = new ToggleSwitch(share);
    shareSwitch->setObjectName(QStringLiteral("sharePublicly"));
    shareSwitch->setChecked(state->isPublic);
    QObject::connect(shareSwitch, &ToggleSwitch::toggled, content, [state](bool on) { state->isPublic = on; });
    shareRow->addWidget(shareSwitch);
    column->addWidget(share);
    // The rows were created without text or colour; this first call fills them from the working
    // palette, and must come after the loop that adds them.
    show();

    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* save = new DialogActionButton(existing ? QStringLiteral("Save Changes") : QStringLiteral("Create"),
                                        DialogActionButton::Kind::primary);
    save->setObjectName(QStringLiteral("saveScheme"));
    auto* dialog = new TessarineDialog(existing ? QStringLiteral("Edit Color Scheme") : QStringLiteral("Create Color Scheme"),
                                       content, QList<QWidget*>{cancel, TessarineDialog::actionGap(12), save}, 560);
    dialog->setObjectName(QStringLiteral("colorSchemeEditorDialog"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    ProviderContainer* c = &container;
    // Stays empty for a new scheme, so one save handler serves both creating and editing.
    std::optional<tessarine_client::UuidValue> id;
    if (existing) id = existing->id;
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, state, name, cancel, save, c, id] {
        // One save at a time. The flag is cleared only when a save fails with the dialog still
        // open; after a success it stays set, so a further click while the dialog closes cannot
        // send the scheme again.
        if (state->saving) return;
        const QString trimmed = name->text().trimmed();
        // Checked on the trimmed text, so a name made only of spaces is refused. This comes before
        // the flag and buttons change, so the early return has nothing to restore.
        if (trimmed.isEmpty()) {
            showShellMessage(dialog, QStringLiteral("Give your scheme a name."));
            return;
        }
        state->saving = true;
        cancel->setEnabled(false);
        save->setLoading(true);
        launch(QStringLiteral("ColorSchemeEditor"),
               [](QPointer<TessarineDialog> d, QPointer<DialogActionButton> ok, QPointer<DialogActionButton> no,
                  EditorState* s, ProviderContainer* container, std::optional<tessarine_client::UuidValue> schemeId,
                  QString schemeName) -> QCoro::Task<void> {
                   // Copied before the wait, because the colour rows and the sharing switch stay
                   // usable during the save. A change made meanwhile does not alter what is being
                   // sent.
                   const TessarinePalette palette = s->working;
                   const bool isPublic = s->isPublic;
                   try {
                       co_await container->read(customColorSchemesProvider.notifier())
                           .save(palette, schemeId, isPublic, schemeName);
                       if (d && !d->isClosed()) d->closeWith(1);
                   } catch (...) {
                       const QString error = errorText(std::current_exception());
                       // Must come before the state is touched: `s` is a plain pointer to an
                       // object owned by the dialog's content. Once the dialog is known to be
                       // open, the flag and both buttons are restored so the user can try again
                       // with the edits intact.
                       if (!d || d->isClosed()) co_return;
                       s->saving = false;
                       if (ok) ok->setLoading(false);
                       if (no) no->setEnabled(true);
                       showShellMessage(d, QStringLiteral("Failed to save scheme: ") + error);
                   }
               }(dialog, save, cancel, state, c, id, trimmed));
    });
    if (!existing) name->setFocus();
    launch(QStringLiteral("ColorSchemeEditor"), [](QWidget* ctx, TessarineDialog* d) -> QCoro::Task<void> {
        co_await showTessarineDialog(ctx, d);
    }(context, dialog));
}

// ---- card menu ----

QToolButton* makeCustomSchemeMenu(ProviderContainer& container, const CustomColorScheme& scheme, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("customSchemeMenu"));
    button->setToolTip(QStringLiteral("Options"));
    button->setIcon(materialIcon(QStringLiteral("more_vert"), 16, QColor(0x9A, 0x9C, 0xB8)));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
    auto* menu = new QMenu(button);
    ProviderContainer* c = &container;
    // The menu may be opened long after this function returns, so the actions keep their own copy
    // of the scheme rather than the caller's reference. It is the scheme as it was when the menu
    // was built.
    const CustomColorScheme copy = scheme;
    menu->addAction(QStringLiteral("Edit"), button, [button, c, copy] { ColorSchemeEditor::show(button, *c, copy); });
    menu->addAction(QStringLiteral("Delete"), button, [button, c, copy] {
        const QString message = QStringLiteral("\"%1\" will be permanently removed.").arg(QString::fromStdString(copy.name));
        launch(QStringLiteral("CustomSchemeMenu"),
               [](QPointer<QToolButton> self, ProviderContainer* container, tessarine_client::UuidValue id,
                  QString text) -> QCoro::Task<void> {
                   QWidget* context = self ? self->window() : nullptr;
                   if (!context) co_return;
                   const bool confirmed =
                       co_await ConfirmDeleteDialog::show(context, QStringLiteral("Delete color scheme?"), text);
                   // Nothing is removed without confirmation. After it, the removal needs only the
                   // container and the id, so it goes ahead even if the card has vanished in the
                   // meantime; the button is needed only to show an error.
                   if (!confirmed) co_return;
                   try {
                       co_await container->read(customColorSchemesProvider.notifier()).remove(id);
                   } catch (...) {
                       const QString error = errorText(std::current_exception());
                       if (self) showShellMessage(self->window(), QStringLiteral("Could not delete scheme: ") + error);
                   }
               }(button, c, copy.id, message));
    });
    button->setMenu(menu);
    return button;
}

// ---- shared gallery ----

int SchemeCardGrid::columnsFor(int width) {
    // As many columns as it takes for no card to be wider than its most.
    return std::max(1, (std::max(width, 0) + kGap + kMaxCardWidth + kGap - 1) / (kMaxCardWidth + kGap));
}

SchemeCardGrid::SchemeCardGrid(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    setObjectName(QStringLiteral("schemeCardGrid"));
    grid_->setSpacing(kGap);
    grid_->setContentsMargins(0, 0, 0, 0);
}

void SchemeCardGrid::setCards(std::vector<QWidget*> cards) {
    cards_ = std::move(cards);
    // The grid becomes the parent of the cards, so they are destroyed with it.
    for (QWidget* card : cards_) card->setParent(this);
    // columnsFor gives at least 1, so 0 can never match and place() is sure to lay out the new
    // cards even when the column count is the same as before.
    columns_ = 0;
    // The count is (width + kGap) / (kMaxCardWidth + kGap), rounded up. A width of exactly
    // kMaxCardWidth gives 1 column, and one pixel more gives 2 narrower ones.
    place(columnsFor(width()));
}

// A scroll area does not shrink a resizable widget below its minimum hint. With the layout's own
// width here, a grid of three columns could not be narrowed to two.
QSize SchemeCardGrid::minimumSizeHint() const {
    // The columns follow the width it is given, not the other way round.
    return {0, QWidget::minimumSizeHint().height()};
}

void SchemeCardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(columnsFor(width()));
}

void SchemeCardGrid::place(int columns) {
    // Runs on every resize, so the cards are moved only when the column count really changes; in
    // between, the column stretches adapt their widths.
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget* card : cards_) grid_->removeWidget(card);
    // QGridLayout never lowers its row and column counts, so old stretches have to be cleared.
    // Going from 3 columns to 2, the third would otherwise keep its stretch of 1 and hold a third
    // of the width empty.
    for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowStretch(r, 0);
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    // Fills row by row: with 3 columns, card 4 goes to row 4 / 3 = 1 and column 4 % 3 = 1.
    for (std::size_t i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_[i], int(i) / columns, int(i) % columns, Qt::AlignTop);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
    // The first row after the cards takes the spare height, which keeps them together at the top.
    // Seven cards in 3 columns fill rows 0 to 2, and (7 + 2) / 3 = 3 is the row that stretches.
    grid_->setRowStretch((int(cards_.size()) + columns - 1) / columns, 1);
}


namespace {

// `request` is the number of the newest search, against which each answer is checked. `copying`
// holds the ids of schemes being copied; it is keyed by scheme and not by button, so it still
// holds after a new search has rebuilt the cards.
struct GalleryState : QObject {
    int request = 0;
    std::set<std::string> copying;
};

QWidget* galleryCard(const CustomColorScheme& scheme, ProviderContainer* container, GalleryState* state,
                     QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("sharedSchemeCard"));
    card->setFixedHeight(190);
    card->setMaximumWidth(300);
    card->setStyleSheet(QStringLiteral("#sharedSchemeCard{border:1px solid rgba(150,152,180,0.35);border-radius:10px;}"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(new ColorSchemePreview(paletteFromCustom(scheme), 74, card));
    const QString name = QString::fromStdString(scheme.name);
    auto* title = new QLabel(card);
    // The card is at most 300 wide and its margins take 20, so 260 fits inside the remaining 280.
    // Only the label is shortened; the message after copying uses the full name.
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, 260));
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(title);
    // A missing author, a missing pen name and an empty one all lead to "Anonymous". The order of
    // the tests matters, as each one makes the next dereference valid.
    const QString owner = scheme.author && scheme.author->penName && !scheme.author->penName->empty()
                              ? QString::fromStdString(*scheme.author->penName)
                              : QStringLiteral("Anonymous");
    auto* by = new QLabel(QStringLiteral("by ") + owner, card);
    by->setObjectName(QStringLiteral("schemeOwner"));
    by->setStyleSheet(QStringLiteral("color:#6B6E85;"));
    column->addWidget(by);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* copy = new DialogActionButton(QStringLiteral("Save a copy"), DialogActionButton::Kind::primary, card);
    copy->setObjectName(QStringLiteral("saveCopy"));
    row->addWidget(copy);
    column->addLayout(row);
    // The handler keeps copies of the id and name, because the scheme belongs to a result list
    // that is gone once the cards are built.
    const std::string id = scheme.id.toString();
    const auto schemeId = scheme.id;
    QObject::connect(copy, &QPushButton::clicked, card, [copy, container, state, id, schemeId, name] {
        if (state->copying.count(id)) return;
        state->copying.insert(id);
        copy->setLoading(true);
        launch(QStringLiteral("SharedSchemesGallery"),
               [](QPointer<DialogActionButton> button, QPointer<GalleryState> gallery, ProviderContainer* c,
                  std::string key, tessarine_client::UuidValue sourceId, QString schemeName) -> QCoro::Task<void> {
                   QString message;
                   try {
                       co_await c->read(customColorSchemesProvider.notifier()).saveCopy(sourceId);
                       message = QStringLiteral("Saved \"%1\" to your schemes.").arg(schemeName);
                   } catch (...) {
                       message = QStringLiteral("Failed to save copy: ") + errorText(std::current_exception());
                   }
                   // The gallery state outlives a single card: if a newer search removed the card,
                   // the id is still released so the scheme can be copied again, and just the
                   // message is dropped. If the gallery itself has closed, there is nothing left
                   // to update.
                   if (!gallery) co_return;
                   gallery->copying.erase(key);
                   if (button) {
                       button->setLoading(false);
                       showShellMessage(button->window(), message);
                   }
               }(copy, state, container, id, schemeId, name));
    });
    return card;
}

}  // namespace

void SharedSchemesGallery::show(QWidget* context, ProviderContainer& container) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sharedSchemesGallery"));
    auto* state = new GalleryState;
    state->setParent(content);
    auto* column = new QVBoxLayout(content);
    auto* searchRow = new QHBoxLayout;
    auto* search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("schemeSearch"));
    TessarineDialog::inputDecoration(QStringLiteral("Search"), QStringLiteral("Search by name"),
                                     materialIcon(QStringLiteral("search"), 18, QColor(0x6B, 0x6E, 0x85)))
        .applyTo(search);
    auto* go = new DialogActionButton(QStringLiteral("Search"), DialogActionButton::Kind::primary, content);
    go->setObjectName(QStringLiteral("schemeSearchButton"));
    searchRow->addWidget(search, 1);
    searchRow->addWidget(go);
    column->addLayout(searchRow);
    auto* area = new QScrollArea(content);
    area->setObjectName(QStringLiteral("schemeResults"));
    area->setFixedHeight(420);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    column->addWidget(area);

    ProviderContainer* c = &container;
    auto showResult = [area](QWidget* body) {
        // setWidget would delete the previous content on the spot. Taking it out first and using
        // deleteLater postpones that to the event loop, so events still being handled for it can
        // finish.
        if (QWidget* old = area->takeWidget()) old->deleteLater();
        area->setWidget(body);
    };
    auto message = [](const QString& text) {
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("galleryMessage"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    auto request = [state, c, area, showResult, message](QString text) {
        // Each search takes the next number before it starts. If "a" gets 2 and "b" gets 3, a late
        // answer to "a" finds 3 in the state and is dropped, whichever order the replies come in.
        const int number = ++state->request;
        auto* busy = new QWidget;
        busy->setObjectName(QStringLiteral("galleryLoading"));
        (new QHBoxLayout(busy))->addWidget(new ProgressCircle(24, busy), 0, Qt::AlignCenter);
        showResult(busy);
        const QString trimmed = text.trimmed();
        std::optional<std::string> query;
        // Blank text sends no query at all instead of an empty one; the first load uses this path
        // too.
        if (!trimmed.isEmpty()) query = trimmed.toStdString();
        launch(QStringLiteral("SharedSchemesGallery"),
               [](QPointer<GalleryState> gallery, QPointer<QScrollArea> results, ProviderContainer* container,
                  std::optional<std::string> q, int ticket, std::function<void(QWidget*)> place,
                  std::function<QLabel*(const QString&)> note) -> QCoro::Task<void> {
                   std::vector<CustomColorScheme> schemes;
                   QString failure;
                   try {
                       const auto client = container->read(clientProvider);
                       const auto list = co_await client->colorScheme.getPublicSchemes(q);
                       schemes.assign(list.begin(), list.end());
                   } catch (...) {
                       failure = errorText(std::current_exception());
                   }
                   // A newer search replaced this one, or the gallery closed.
                   if (!gallery || !results || gallery->request != ticket) co_return;
                   if (!failure.isEmpty()) co_return place(note(QStringLiteral("Failed to load: ") + failure));
                   if (schemes.empty()) co_return place(note(QStringLiteral("No shared schemes found.")));
                   auto* grid = new SchemeCardGrid;
                   std::vector<QWidget*> cards;
                   // The cards are created with the grid as parent, and the grid then passes to
                   // the scroll area, so the next search removes them all together.
                   for (const auto& scheme : schemes) cards.push_back(galleryCard(scheme, container, gallery, grid));
                   grid->setCards(std::move(cards));
                   place(grid);
               }(state, area, c, query, number, showResult, message));
    };
    QObject::connect(go, &QPushButton::clicked, content, [search, request] { request(search->text()); });
    QObject::connect(search, &QLineEdit::returnPressed, content, [search, request] { request(search->text()); });

    auto* done = new DialogActionButton(QStringLiteral("Done"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Shared Color Schemes"), content, QList<QWidget*>{done}, 760);
    dialog->setObjectName(QStringLiteral("sharedSchemesDialog"));
    QObject::connect(done, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(1); });
    // The unfiltered search starts before the dialog is shown, so it opens with the progress
    // circle or results in place rather than an empty area.
    request(QString());
    launch(QStringLiteral("SharedSchemesGallery"), [](QWidget* ctx, TessarineDialog* d) -> QCoro::Task<void> {
        co_await showTessarineDialog(ctx, d);
    }(context, dialog));
}

}  // namespace tessarine_studio
