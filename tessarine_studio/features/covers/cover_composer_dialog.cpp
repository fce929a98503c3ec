/*
 * Builds the content of the Cover Designer, with the canvas on the left and a scrolling rail of
 * controls on the right, and hands the outcome back through a shared result. Controls write to
 * controller_, whose changed signal returns through selectionChanged and scheduleRefresh.
 * refreshRail then compares structureKey with builtKey_, and either updates a few controls in
 * place or has buildRail make the rail anew. Typed values enter without a checkpoint and become
 * one undo step when the field is done. create makes and frames the content, show waits for the
 * frame, and close stores the result before the frame shuts.
 */
#include "features/covers/cover_composer_dialog.h"
#include "ui/components/menu_text.h"

#include "cover/cover_errors.h"
#include "core/state/guarded.h"
#include "features/covers/cover_composer_canvas.h"
#include "features/covers/cover_composer_controller.h"
#include "features/covers/cover_element_inspector.h"
#include "features/covers/cover_inspector_fields.h"
#include "features/covers/cover_layers_panel.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/picture_source.h"
#include "ui/theme/tessarine_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

namespace cover = tessarine_export::cover;
using cover::CoverComposition;
using cover::CoverSurface;
using cover::CoverTemplates;

namespace {

// Points per page, used when custom paper is chosen and the composition holds no caliper of its
// own.
constexpr double kDefaultCaliper = 0.162144;

// The spine leaves the switch for the return below it, so the function has a return value on every
// path.
QString surfaceLabel(CoverSurface s) {
    switch (s) {
        case CoverSurface::front:
            return QStringLiteral("Front");
        case CoverSurface::back:
            return QStringLiteral("Back");
        case CoverSurface::spine:
            break;
    }
    return QStringLiteral("Spine");
}

QLabel* railHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 800; letter-spacing: 1.1px; font-size: 12px; margin-top: 6px;"));
    return label;
}

QLabel* railCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66;"));
    return label;
}

// A menu button whose arrow stands beside its label: the style puts a plain tool button's arrow
// in its corner, over the text, and sizes the button without it.
class MenuButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Widens the style's own size by the strip the arrow is drawn in, so the label keeps its full
    // width beside it.
    QSize sizeHint() const override { return QToolButton::sizeHint() + QSize(arrowWidth(), 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Without this flag the style leaves out its own menu arrow, which would otherwise appear
        // as well as the one drawn below.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        // Painted in three passes: the panel over the whole button without text or icon, then the
        // label in the part left of the arrow strip, then the arrow. The panel comes first because
        // it would cover the other two.
        QStyleOptionToolButton panel = option;
        panel.text.clear();
        panel.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, panel);
        const int arrow = arrowWidth();
        QStyleOptionToolButton label = option;
        label.rect = option.rect.adjusted(0, 0, -arrow, 0);
        p.drawControl(QStyle::CE_ToolButtonLabel, label);
        QStyleOption indicator = option;
        const int side = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
        // Centred in the strip and then shifted two pixels left. With a side of 12 the strip is 18
        // wide, and the arrow starts at right() - 18 + 3 - 2, which is right() - 17.
        indicator.rect = QRect(option.rect.right() - arrow + (arrow - side) / 2 - 2,
                               option.rect.top() + (option.rect.height() - side) / 2, side, side);
        p.drawPrimitive(QStyle::PE_IndicatorArrowDown, indicator);
    }

private:
    // The style's indicator size plus six pixels of space; sizeHint and paintEvent both use it, so
    // the room reserved and the room drawn in agree.
    int arrowWidth() const { return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) + 6; }
};

// Returns the text to show under a field, or nothing when the value may be used. Zero passes for a
// bleed or a safe margin but not for a caliper. Text that passes is known to parse, which lets the
// measurement fields read the number without testing it again.
std::optional<QString> measurementProblem(const QString& text, bool zeroAllowed) {
    const auto v = parseCoverNumber(text);
    if (!v) return QStringLiteral("Enter a number.");
    if (zeroAllowed ? *v < 0 : *v <= 0) return QStringLiteral("Must be positive.");
    return std::nullopt;
}

// Accepts a whole number from 1 upwards, with spaces around it: " 120 " gives 120, while an empty
// text, "0", "-3" and "12.5" give nothing.
std::optional<int> pageCountOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 1) return std::nullopt;
    return v;
}

// Falls back on what() so that an error without a message of its own still shows some text.
QString errorMessage(const cover::CoverArgumentError& e) {
    return QString::fromStdString(e.message().empty() ? std::string(e.what()) : e.message());
}

// A text field or editor has the key first: Delete, Backspace and undo belong to its text.
bool textHasFocus() {
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

}  // namespace

QString coverFormatNumber(double value) { return coverNumberText(value, 4); }

CoverComposerDialog::CoverComposerDialog(CoverComposerInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("coverComposerDialog"));
    CoverComposition start = input_.composition.value_or(CoverComposition{});
    // The caller's flag decides if it is given; otherwise a starter is due only when no
    // composition came in. Even then the cover must be visually blank, so a design with something
    // on it is never replaced here.
    const bool due = input_.starterTemplate.value_or(!input_.composition.has_value());
    bool starter = false;
    if (due && CoverTemplates::isVisuallyBlank(start)) {
        cover::CoverTemplateInput t;
        t.title = input_.title;
        t.creator = input_.creator;
        t.base = start;
        start = CoverTemplates::byKey(cover::CoverTemplateKey::classic).buildComposition(t);
        starter = true;
    }
    controller_ = std::make_unique<CoverComposerController>(start, starter, &cover::randomCoverElementId);
    // selectionChanged must run first: it may change surface_ and gallery_, from which the refresh
    // works out whether the rail has to be rebuilt.
    connect(controller_.get(), &CoverComposerController::changed, this, [this] {
        selectionChanged();
        scheduleRefresh();
    });
    if (input_.initialIssue) {
        // The surface is set before the element is selected. If the issue names an element as
        // well, selecting it moves surface_ to the surface that element lies on.
        if (input_.initialIssue->surface) surface_ = *input_.initialIssue->surface;
        if (input_.initialIssue->elementId) controller_->selectElement(*input_.initialIssue->elementId);
    }
    lastSelection_ = controller_->selectedId();

    pictures_ = new PictureLoader(this, QSize(2400, 2400));
    // Must be settled before the loop below and the canvas use it: bytes decoded under one address
    // are found again only by asking for the same address. By default the stored path itself is
    // the address.
    if (!input_.pictureAddress) input_.pictureAddress = [](const std::string& path) { return QString::fromStdString(path); };
    for (const auto& [path, bytes] : input_.pictureBytes) pictures_->decode(input_.pictureAddress(path), bytes);

    canvas_ = new CoverComposerCanvas(*controller_, input_.trimWidthPt, input_.trimHeightPt, input_.pageCount,
                                      input_.readingDirection, input_.assets, pictures_, input_.pictureAddress, this);
    railArea_ = new QScrollArea(this);
    railArea_->setObjectName(QStringLiteral("cover-composer-inspector-rail"));
    railArea_->setWidgetResizable(true);
    railArea_->setFrameShape(QFrame::NoFrame);
    railArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    railArea_->setFixedWidth(420);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(canvas_, 1);
    layout->addWidget(railArea_);
    // Until it is shown over a window (show()), as tall as the screen allows.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Kept between 260 and 720: an available height of 900 gives 600, 1080 gives 720 and 500 gives
    // 260. The 900 stands in when there is no screen to ask.
    const int windowHeight = screen ? screen->availableGeometry().height() : 900;
    setFixedHeight(std::clamp(windowHeight - 300, 260, 720));
    setMinimumWidth(650);

    applyButton_ = TessarineDialog::actionButton(QStringLiteral("Apply cover"), [this] { apply(); });
    applyButton_->setObjectName(QStringLiteral("cover-apply-button"));
    cancelButton_ = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [this] {
            // frame_ is set by create, after this constructor has run. Closing the frame without
            // touching the result leaves it empty, which show returns as no edit.
            if (frame_) frame_->closeWith(std::nullopt);
        },
        false);
    // The caller's flag wins; without it, removal is offered only when a composition came in.
    // removeButton_ otherwise stays unset, and create leaves it out of the row.
    if (input_.removable.value_or(input_.composition.has_value())) {
        removeButton_ = TessarineDialog::actionButton(QStringLiteral("Remove cover"), [this] { confirmRemove(); }, false);
        removeButton_->setObjectName(QStringLiteral("cover-remove-button"));
    }
    buildRail();
    // Gives the canvas the keyboard at the start, so its arrow keys work before anything is
    // clicked.
    canvas_->setFocus(Qt::OtherFocusReason);
}

CoverComposerDialog::~CoverComposerDialog() {
    // From here on scheduleRefresh does nothing, whatever still emits changed.
    closing_ = true;
    // The views go before the controller they point at, quietly: a field losing focus as it goes
    // must not reach the controller.
    for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
    // Deleted here and not left to the QWidget destructor, which removes children only after this
    // class's members, controller_ among them, are gone.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// The body writes its outcome into the shared result, which the caller keeps. content may be null;
// if given, it receives the body so that the caller can size it before it is shown.
TessarineDialog* CoverComposerDialog::create(CoverComposerInput input,
                                             std::shared_ptr<std::optional<CoverComposerEditResult>> result,
                                             CoverComposerDialog** content) {
    auto* body = new CoverComposerDialog(std::move(input));
    body->result_ = std::move(result);
    QList<QWidget*> actions;
    if (body->removeButton_) actions << body->removeButton_;
    // Takes up the free width, so Remove cover stands at the left and Cancel and Apply cover at
    // the right.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    actions << spacer << body->cancelButton_ << TessarineDialog::actionGap(12) << body->applyButton_;
    auto* dialog = new TessarineDialog(QStringLiteral("Cover Designer"), body, actions, 1320);
    dialog->setObjectName(QStringLiteral("coverComposerFrame"));
    body->frame_ = dialog;
    if (content) *content = body;
    return dialog;
}

QCoro::Task<std::optional<CoverComposerEditResult>> CoverComposerDialog::show(QWidget* context,
                                                                              CoverComposerInput input) {
    // Shared between this coroutine and the body, so it can still be read after the dialog has
    // closed and its widgets are gone.
    auto result = std::make_shared<std::optional<CoverComposerEditResult>>();
    CoverComposerDialog* body = nullptr;
    TessarineDialog* dialog = create(std::move(input), result, &body);
    // As tall as the window it stands over allows (the frame gives its content that much), so
    // that only the rail scrolls.
    if (QWidget* window = context ? context->window() : nullptr) {
        // The margins around the body count against the height its frame may give. An allowance of
        // 700 with margins of 20 above and below leaves 660; the outcome is held between 260 and
        // 720, as in the constructor.
        const QLayout* around = body->parentWidget() ? body->parentWidget()->layout() : nullptr;
        const QMargins m = around ? around->contentsMargins() : QMargins();
        body->setFixedHeight(
            std::clamp(TessarineDialog::contentMaxHeight(window->height()) - m.top() - m.bottom(), 260, 720));
    }
    co_await showTessarineDialog(context, dialog, false);
    co_return *result;
}

// The result is stored before the frame is closed, because show reads it as soon as the wait for
// the frame ends.
void CoverComposerDialog::close(CoverComposerEditResult result) {
    if (result_) *result_ = std::move(result);
    if (frame_) frame_->closeWith(1);
}

void CoverComposerDialog::selectionChanged() {
    const std::optional<std::string> id = controller_->selectedId();
    // changed also arrives for every edit. Stopping here when the selection is the same keeps such
    // edits from undoing a surface picked by hand in the rail.
    if (id == lastSelection_) return;
    lastSelection_ = id;
    const auto* e = controller_->selectedElement();
    // Losing the selection leaves the surface and the gallery alone; selecting an element closes
    // the gallery and shows that element's surface.
    if (!e) return;
    gallery_ = false;
    if (e->surface != surface_) surface_ = e->surface;
}

void CoverComposerDialog::scheduleRefresh() {
    // Several signals within one event lead to a single refresh: addText, for example, emits
    // changed twice, and the second call finds the refresh already pending.
    if (refreshPending_ || closing_) return;
    refreshPending_ = true;
    // After the event that caused it: the rail may rebuild the very button that was pressed.
    QTimer::singleShot(0, this, [this] {
        if (refreshPending_) refreshRail();
    });
}

// Gathers what decides which controls the rail contains, not the values in them. Choosing another
// element changes the key; typing a new bleed does not, so the field being typed in survives. A
// control that appears or goes on a new condition needs that condition in here.
QString CoverComposerDialog::structureKey() const {
    const auto& c = controller_->composition();
    const auto& s = c.surface(surface_);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(int(gallery_))
        .arg(QString::fromStdString(controller_->selectedId().value_or(std::string())))
        .arg(int(surface_))
        .arg(int(c.paperPreset == cover::PrintCoverPaperPreset::custom))
        .arg(int(s.assetId.has_value()))
        .arg(c.prosePagination ? int(c.prosePagination->mode) : -1)
        .arg(message_.value_or(QString()));
}

void CoverComposerDialog::refreshRail() {
    refreshPending_ = false;
    // Another set of controls is needed, so the rail is built anew and nothing below applies.
    if (structureKey() != builtKey_) return buildRail();
    // The same controls: only what shows the composition's current values changes.
    const auto& c = controller_->composition();
    undo_->setEnabled(controller_->canUndo());
    redo_->setEnabled(controller_->canRedo());
    if (paper_) {
        const QSignalBlocker b(paper_);
        // The index is the enum's value, so the entries added in documentControls must stand in
        // the order of PrintCoverPaperPreset.
        paper_->setCurrentIndex(int(c.paperPreset));
    }
    if (barcode_) {
        // setChecked emits toggled, which would send the value just read from the controller back
        // to it.
        const QSignalBlocker b(barcode_);
        barcode_->setChecked(c.showBarcodeGuide);
    }
    if (inspector_) inspector_->refresh();
    if (layers_) layers_->rebuild();
}

void CoverComposerDialog::buildRail() {
    // Taken before building, so that the next refresh compares against the state this rail was
    // made from.
    builtKey_ = structureKey();
    const int scroll = railArea_->verticalScrollBar()->value();
    // These pointers lead into the rail about to go. They are cleared first, and set again only
    // for the controls the new rail has; refreshRail and apply test them before use.
    inspector_ = nullptr;
    layers_ = nullptr;
    paper_ = nullptr;
    barcode_ = nullptr;
    surfaceArt_ = nullptr;
    paginationMode_ = nullptr;
    bleed_ = nullptr;
    // apply validates each field in this list, so fields of the old rail must not stay in it.
    documentFields_.clear();
    if (rail_) {
        // Fields leaving with the old rail must not end a gesture as they lose focus.
        for (QObject* child : rail_->findChildren<QObject*>()) child->blockSignals(true);
        // Taken out first because setWidget deletes the widget it replaces at once; deleteLater
        // lets the old rail finish whatever event is still running in it.
        railArea_->takeWidget();
        rail_->deleteLater();
    }
    rail_ = new QWidget;
    auto* layout = new QVBoxLayout(rail_);
    layout->setContentsMargins(4, 0, 12, 12);
    layout->setSpacing(10);
    // The gallery takes the place of all other controls, so the list of document fields stays
    // empty while it is open.
    if (gallery_) {
        layout->addWidget(new CoverTemplateGallery(
            input_.assets, [this](const CoverTemplateSelection& s) { applyTemplateSelection(s); },
            [this] {
                // The gallery's way back only changes the flag. The rebuild that removes the
                // gallery waits until its own button press is over.
                gallery_ = false;
                scheduleRefresh();
            },
            rail_));
    } else {
        layout->addWidget(addToolbar());
        if (const auto label = paginationLabel(input_.paginationStatus)) {
            layout->addWidget(paginationBanner(*label));
        }
        if (message_) {
            auto* banner = new QLabel(*message_, rail_);
            banner->setObjectName(QStringLiteral("cover-message-banner"));
            banner->setWordWrap(true);
            banner->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
                                      .arg(withOpacity(currentTheme().colorScheme.error, 0.12).name(QColor::HexArgb),
                                           currentTheme().colorScheme.error.name()));
            layout->addWidget(banner);
        }
        // Without a selected element there is no inspector, and the layers panel moves up to its
        // place.
        if (controller_->selectedElement()) {
            inspector_ = new CoverElementInspector(*controller_, input_.assets, rail_);
            layout->addWidget(inspector_);
        }
        layers_ = new CoverLayersPanel(*controller_, input_.assets, rail_);
        layout->addWidget(layers_);
        layout->addWidget(documentControls());
    }
    layout->addStretch(1);
    railArea_->setWidget(rail_);
    if (inspector_) {
        // The inspector at the top of the rail, at once.
        QTimer::singleShot(0, this, [this] {
            // Runs one turn of the event loop later and tests inspector_ again, as a rebuild in
            // between may have cleared it. The view stops a twentieth of its height above the
            // inspector: 30 pixels for a rail 600 high, and never below 0.
            if (inspector_) railArea_->verticalScrollBar()->setValue(std::max(0, inspector_->y() - railArea_->height() / 20));
        });
    } else {
        // Without an inspector to bring into view, the rail returns to where it was scrolled
        // before the rebuild.
        railArea_->verticalScrollBar()->setValue(scroll);
    }
}

// Reads input_.paginationStatus without testing it, so it may be called only while a status is
// set, as it is when paginationLabel has given a text for it.
QWidget* CoverComposerDialog::paginationBanner(const QString& label) {
    auto* box = new QWidget(rail_);
    box->setObjectName(QStringLiteral("cover-pagination-status"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The rule names the box by its object name, so the background does not pass on to the labels
    // inside it.
    box->setStyleSheet(QStringLiteral("#cover-pagination-status { background: #f1f0f7; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    const QColor tint = currentTheme().colorScheme.primary;
    if (input_.paginationStatus->kind == CoverPaginationStatusKind::calculating) {
        auto* busy = new QProgressBar(box);
        busy->setObjectName(QStringLiteral("cover-pagination-progress"));
        // An equal minimum and maximum make the bar show activity without a known end.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(24, 4);
        row->addWidget(busy, 0, Qt::AlignVCenter);
    } else {
        // Drawn from the studio's icon font: a glyph of the text font depends on what is installed.
        auto* icon = new QLabel(box);
        icon->setObjectName(QStringLiteral("cover-pagination-icon"));
        icon->setPixmap(materialIcon(QStringLiteral("menu_book"), 18, tint).pixmap(18, 18));
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* text = new QLabel(label, box);
    text->setObjectName(QStringLiteral("cover-pagination-banner"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

QWidget* CoverComposerDialog::addToolbar() {
    auto* box = new QWidget(rail_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    first->addWidget(railCaption(QStringLiteral("Add to"), box));
    addSurface_ = new QComboBox(box);
    addSurface_->setObjectName(QStringLiteral("cover-add-surface"));
    addSurface_->setAccessibleName(QStringLiteral("Add to"));
    // The order of the entries must match CoverSurface, because the index is turned into the enum
    // and back on the next lines.
    for (CoverSurface s : {CoverSurface::front, CoverSurface::back, CoverSurface::spine}) addSurface_->addItem(surfaceLabel(s));
    addSurface_->setCurrentIndex(int(surface_));
    // activated comes only from the user's choice, so setting the index in code does not call
    // setSurface.
    connect(addSurface_, &QComboBox::activated, this, [this](int i) { setSurface(CoverSurface(i)); });
    first->addWidget(addSurface_);
    auto* templates = new QToolButton(box);
    templates->setObjectName(QStringLiteral("cover-open-templates-button"));
    templates->setText(QStringLiteral("Templates"));
    templates->setIcon(materialIcon(QStringLiteral("dashboard_customize"), 16, currentTheme().colorScheme.primary));
    templates->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(templates, &QToolButton::clicked, this, [this] { showGallery(); });
    first->addWidget(templates);
    undo_ = new QToolButton(box);
    undo_->setObjectName(QStringLiteral("cover-undo-button"));
    undo_->setText(QStringLiteral("Undo"));
    undo_->setEnabled(controller_->canUndo());
    connect(undo_, &QToolButton::clicked, this, [this] { controller_->undo(); });
    redo_ = new QToolButton(box);
    redo_->setObjectName(QStringLiteral("cover-redo-button"));
    redo_->setText(QStringLiteral("Redo"));
    redo_->setEnabled(controller_->canRedo());
    connect(redo_, &QToolButton::clicked, this, [this] { controller_->redo(); });
    first->addWidget(undo_);
    first->addWidget(redo_);
    layout->addLayout(first);

    auto* second = new QHBoxLayout;
    auto* addText = new QToolButton(box);
    addText->setObjectName(QStringLiteral("cover-add-text"));
    addText->setText(QStringLiteral("Add text"));
    // Reads surface_ at the click and not when the button is made, so the text goes on the surface
    // chosen at that moment.
    connect(addText, &QToolButton::clicked, this, [this] { controller_->addText(surface_); });
    second->addWidget(addText);
    addArtwork_ = new MenuButton(box);
    addArtwork_->setObjectName(QStringLiteral("cover-add-artwork"));
    addArtwork_->setText(QStringLiteral("Add artwork"));
    addArtwork_->setPopupMode(QToolButton::InstantPopup);
    const bool onSpine = surface_ == CoverSurface::spine;
    // addImage refuses the spine, and without assets the menu would be empty. Since surface_ is
    // part of structureKey, a change of surface rebuilds the toolbar and this state with it.
    addArtwork_->setEnabled(!onSpine && !input_.assets.empty());
    addArtwork_->setToolTip(onSpine ? QStringLiteral("Artwork cannot be placed on the spine") : QStringLiteral("Add artwork"));
    auto* menu = new QMenu(addArtwork_);
    for (const auto& asset : input_.assets) {
        // Each menu entry keeps an asset of its own, so it does not depend on the loop variable.
        const auto copy = asset;
        menu->addAction(menuText(QString::fromStdString(asset.originalFileName)), this, [this, copy] {
            try {
                controller_->addImage(surface_, copy);
            } catch (const cover::CoverArgumentError& e) {
                // The message is part of structureKey, so the scheduled refresh rebuilds the rail
                // and the banner with the text appears.
                message_ = errorMessage(e);
                scheduleRefresh();
            }
        });
    }
    addArtwork_->setMenu(menu);
    second->addWidget(addArtwork_);
    second->addStretch(1);
    layout->addLayout(second);
    return box;
}

// Changes what the rail shows and where new elements go, not the cover itself: there is no undo
// step, and no changed signal, so the refresh is asked for here.
void CoverComposerDialog::setSurface(CoverSurface surface) {
    if (surface == surface_) return;
    surface_ = surface;
    scheduleRefresh();
}

// Replaces the whole style of the current surface. Callers start from the surface's present style
// and change one part of it, or the other parts would be lost. The conditional picks the member of
// next that is assigned to.
void CoverComposerDialog::updateSurface(const cover::CoverSurfaceStyle& style, bool checkpoint) {
    CoverComposition next = controller_->composition();
    (surface_ == CoverSurface::front ? next.front : surface_ == CoverSurface::back ? next.back : next.spine) = style;
    try {
        controller_->updateComposition(next, checkpoint);
    } catch (const cover::CoverArgumentError&) {
        // The fields check their own text; a value the model refuses changes nothing.
    }
}

QWidget* CoverComposerDialog::documentControls() {
    auto* box = new QWidget(rail_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Used only while the controls are built. The handlers below ask the controller for the
    // composition again, because by the time they run it may have changed many times.
    const CoverComposition& c = controller_->composition();
    layout->addWidget(railHeading(QStringLiteral("PAPER & GUIDES"), box));
    layout->addWidget(railCaption(QStringLiteral("Paper"), box));
    paper_ = new QComboBox(box);
    paper_->setObjectName(QStringLiteral("cover-paper-preset"));
    paper_->setAccessibleName(QStringLiteral("Paper"));
    // In the order of PrintCoverPaperPreset, since index and enum value are converted into each
    // other here and in refreshRail.
    for (const char* label : {"KDP white", "KDP cream", "KDP standard color", "KDP premium color", "Custom caliper"})
        paper_->addItem(QString::fromLatin1(label));
    paper_->setCurrentIndex(int(c.paperPreset));
    connect(paper_, &QComboBox::activated, this, [this](int i) {
        CoverComposition next = controller_->composition();
        next.paperPreset = cover::PrintCoverPaperPreset(i);
        // A caliper already entered is kept, so going to another paper and back to custom restores
        // it; only a composition without one gets the default.
        if (next.paperPreset == cover::PrintCoverPaperPreset::custom && !next.customCaliperPtPerPage)
            next.customCaliperPtPerPage = kDefaultCaliper;
        controller_->updateComposition(next);
    });
    layout->addWidget(paper_);

    // Makes one number field tied to one value of the composition. Each accepted keystroke is
    // applied without a checkpoint and done commits the gesture, so typing 12.5 is one undo step
    // however many values it passed through.
    auto measurement = [&](const QString& label, double value, const QString& key, bool zeroAllowed,
                           std::function<void(CoverComposition&, double)> set) {
        auto* field = new CoverTextField(label, coverFormatNumber(value), key,
                                         [zeroAllowed](const QString& t) { return measurementProblem(t, zeroAllowed); }, box);
        connect(field, &CoverTextField::edited, this, [this, zeroAllowed, set](const QString& t) {
            // Text that is no usable number stays in the field with its message and does not reach
            // the composition.
            if (measurementProblem(t, zeroAllowed)) return;
            CoverComposition next = controller_->composition();
            set(next, *parseCoverNumber(t));
            try {
                controller_->updateComposition(next, false);
            } catch (const cover::CoverArgumentError&) {
            }
        });
        connect(field, &CoverTextField::done, this, [this] { controller_->commitGesture(); });
        // Registered so that apply can refuse to close while the field holds unusable text.
        documentFields_.push_back(field);
        return field;
    };
    if (c.paperPreset == cover::PrintCoverPaperPreset::custom)
        layout->addWidget(measurement(QStringLiteral("Caliper (pt per page)"), c.customCaliperPtPerPage.value_or(kDefaultCaliper),
                                      QStringLiteral("cover-custom-caliper"), false,
                                      [](CoverComposition& n, double v) { n.customCaliperPtPerPage = v; }));
    bleed_ = measurement(QStringLiteral("Bleed (pt)"), c.bleedPt, QStringLiteral("cover-bleed"), true,
                         [](CoverComposition& n, double v) { n.bleedPt = v; });
    auto* margins = new QWidget(box);
    auto* marginRow = new QHBoxLayout(margins);
    marginRow->setContentsMargins(0, 0, 0, 0);
    marginRow->addWidget(bleed_, 1);
    marginRow->addWidget(measurement(QStringLiteral("Safe margin (pt)"), c.safeMarginPt, QStringLiteral("cover-safe-margin"),
                                     true, [](CoverComposition& n, double v) { n.safeMarginPt = v; }),
                         1);
    layout->addWidget(margins);
    barcode_ = new ToggleSwitch(box);
    barcode_->setObjectName(QStringLiteral("cover-barcode-guide"));
    barcode_->setCheckable(true);
    barcode_->setChecked(c.showBarcodeGuide);
    barcode_->setAccessibleName(QStringLiteral("Show barcode guide"));
    // Reacts to toggled, which setChecked in code emits too; that is why refreshRail blocks the
    // switch's signals. The change takes a checkpoint and is one undo step.
    connect(barcode_, &QAbstractButton::toggled, this, [this](bool on) {
        CoverComposition next = controller_->composition();
        next.showBarcodeGuide = on;
        controller_->updateComposition(next);
    });
    auto* barcodeRow = new QHBoxLayout;
    barcodeRow->addWidget(new QLabel(QStringLiteral("Show barcode guide"), box), 1);
    barcodeRow->addWidget(barcode_);
    layout->addLayout(barcodeRow);

    // The current surface.
    const QString name = QString::fromStdString(cover::surfaceName(surface_));
    const cover::CoverSurfaceStyle& style = c.surface(surface_);
    layout->addWidget(railHeading(surfaceLabel(surface_).toUpper() + QStringLiteral(" SURFACE"), box));
    auto* background = new CoverTextField(QStringLiteral("Background color"), QString::fromStdString(style.background),
                                          QStringLiteral("cover-surface-background-") + name, &coverColorMessage, box);
    // A half-typed colour is skipped and the last good one stays on the cover. Accepted ones join
    // the open gesture, which done commits.
    connect(background, &CoverTextField::edited, this, [this](const QString& t) {
        if (coverColorMessage(t)) return;
        cover::CoverSurfaceStyle next = controller_->composition().surface(surface_);
        next.background = t.toStdString();
        updateSurface(next, false);
    });
    connect(background, &CoverTextField::done, this, [this] { controller_->commitGesture(); });
    documentFields_.push_back(background);
    layout->addWidget(background);
    // The spine has a background but no artwork, so the picture choice and the crop fields are
    // left out for it.
    if (surface_ != CoverSurface::spine) {
        layout->addWidget(railCaption(QStringLiteral("Surface artwork"), box));
        surfaceArt_ = new QComboBox(box);
        surfaceArt_->setObjectName(QStringLiteral("cover-surface-art-") + name);
        surfaceArt_->setAccessibleName(QStringLiteral("Surface artwork"));
        surfaceArt_->addItem(QStringLiteral("None"));
        for (const auto& a : input_.assets)
            surfaceArt_->addItem(QString::fromStdString(a.originalFileName), QString::fromStdString(a.id.toString()));
        // findData gives -1 for an id that is not among the assets; raised to 0, that shows None,
        // as for a surface without artwork.
        surfaceArt_->setCurrentIndex(style.assetId ? std::max(0, surfaceArt_->findData(QString::fromStdString(*style.assetId))) : 0);
        connect(surfaceArt_, &QComboBox::activated, this, [this](int i) {
            cover::CoverSurfaceStyle next = controller_->composition().surface(surface_);
            // Entry 0 is None and carries no id, so it clears the artwork instead of storing an
            // empty id.
            if (i == 0) next.assetId.reset();
            else next.assetId = surfaceArt_->itemData(i).toString().toStdString();
            updateSurface(next, true);
        });
        layout->addWidget(surfaceArt_);
        // Adding or clearing artwork changes structureKey, so these fields come and go with a
        // rebuild of the rail.
        if (style.assetId) {
            auto* crops = new QWidget(box);
            auto* row = new QHBoxLayout(crops);
            row->setContentsMargins(0, 0, 0, 0);
            const std::tuple<const char*, const char*, double> parts[] = {
                {"X", "x", style.crop.x}, {"Y", "y", style.crop.y}, {"W", "width", style.crop.width}, {"H", "height", style.crop.height}};
            for (const auto& [label, part, value] : parts) {
                auto* field = new CoverTextField(
                    QString::fromLatin1(label), coverFormatNumber(value),
                    QStringLiteral("cover-surface-crop-") + name + QLatin1Char('-') + QString::fromLatin1(part),
                    [](const QString& t) -> std::optional<QString> {
                        const auto v = parseCoverNumber(t);
                        // Crop values are fractions from 0 to 1: 0.25 passes, while 1.2, -0.1 and
                        // text that is no number show the range as their message.
                        if (!v || *v < 0 || *v > 1) return QStringLiteral("0–1");
                        return std::nullopt;
                    },
                    crops);
                // A std::string, so that the comparisons in the handler compare the text; two char
                // pointers would be compared by address.
                const std::string which = part;
                connect(field, &CoverTextField::edited, this, [this, which](const QString& t) {
                    const auto v = parseCoverNumber(t);
                    if (!v) return;
                    cover::CoverSurfaceStyle next = controller_->composition().surface(surface_);
                    cover::PrintCoverCrop crop = next.crop;
                    (which == "x" ? crop.x : which == "y" ? crop.y : which == "width" ? crop.width : crop.height) = *v;
                    try {
                        // One field changes one number, but the crop is checked as a whole before
                        // it replaces the old one.
                        next.crop = crop.validated();
                    } catch (const cover::CoverArgumentError&) {
                        return;  // refused: nothing changes, nothing is said
                    }
                    updateSurface(next, false);
                });
                connect(field, &CoverTextField::done, this, [this] { controller_->commitGesture(); });
                documentFields_.push_back(field);
                row->addWidget(field, 1);
            }
            layout->addWidget(crops);
        }
    }
    if (c.prosePagination || input_.paginationStatus) paginationControls(layout);
    return box;
}

// Adds its controls to the layout it is given; that layout must already belong to a widget, which
// becomes their parent and is also what is returned.
QWidget* CoverComposerDialog::paginationControls(QVBoxLayout* layout) {
    QWidget* box = layout->parentWidget();
    const CoverComposition& c = controller_->composition();
    // A composition without pagination settings shows the defaults of ProseCoverPagination;
    // nothing is stored until the user changes something.
    const cover::ProseCoverPagination p = c.prosePagination.value_or(cover::ProseCoverPagination{});
    layout->addWidget(railHeading(QStringLiteral("PAGINATION"), box));
    layout->addWidget(railCaption(QStringLiteral("Spine page count"), box));
    paginationMode_ = new QComboBox(box);
    paginationMode_->setObjectName(QStringLiteral("cover-pagination-mode"));
    paginationMode_->setAccessibleName(QStringLiteral("Spine page count"));
    paginationMode_->addItem(QStringLiteral("Automatic from interior"));
    paginationMode_->addItem(QStringLiteral("Manual override"));
    paginationMode_->setCurrentIndex(p.mode == cover::CoverPageCountMode::manual ? 1 : 0);
    connect(paginationMode_, &QComboBox::activated, this, [this](int i) {
        CoverComposition next = controller_->composition();
        cover::ProseCoverPagination q = next.prosePagination.value_or(cover::ProseCoverPagination{});
        if (i == 1) {
            q.mode = cover::CoverPageCountMode::manual;
            // A count that is already there is kept. Otherwise the page count the dialog was
            // opened with is the start, raised to 1 if it is lower: 240 stays 240 and 0 becomes 1.
            q.manualPageCount = q.manualPageCount.value_or(std::max(1, input_.pageCount));
        } else {
            q.mode = cover::CoverPageCountMode::automatic;
            // Automatic mode keeps no manual count, so a later change to manual starts from the
            // dialog's page count again.
            q.manualPageCount.reset();
        }
        next.prosePagination = q;
        controller_->updateComposition(next);
    });
    layout->addWidget(paginationMode_);
    if (p.mode == cover::CoverPageCountMode::manual) {
        auto* field = new CoverTextField(QStringLiteral("Manual page count"),
                                         QString::number(p.manualPageCount.value_or(input_.pageCount)),
                                         QStringLiteral("cover-manual-page-count"),
                                         [](const QString& t) -> std::optional<QString> {
                                             if (!pageCountOf(t)) return QStringLiteral("Enter a page count.");
                                             return std::nullopt;
                                         },
                                         box);
        field->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(field, &CoverTextField::edited, this, [this](const QString& t) {
            const auto count = pageCountOf(t);
            if (!count) return;
            CoverComposition next = controller_->composition();
            // The settings may have gone since the field was made, for example through an undo
            // whose refresh has not run yet.
            if (!next.prosePagination) return;
            next.prosePagination->manualPageCount = *count;
            controller_->updateComposition(next, false);
        });
        connect(field, &CoverTextField::done, this, [this] { controller_->commitGesture(); });
        documentFields_.push_back(field);
        layout->addWidget(field);
    }
    return box;
}

void CoverComposerDialog::showGallery() {
    // The selection is cleared so that a click on any element, even the one selected before,
    // counts as a new selection; that is what makes selectionChanged close the gallery.
    controller_->selectElement(std::nullopt);
    lastSelection_.reset();
    gallery_ = true;
    scheduleRefresh();
}

void CoverComposerDialog::applyTemplateSelection(const CoverTemplateSelection& selection) {
    const QPointer<CoverComposerDialog> self(this);
    // The lambda captures nothing and takes its values as parameters: they are copied into the
    // coroutine and live as long as it does, whereas captures would go with the lambda object when
    // this method returns.
    auto run = [](QPointer<CoverComposerDialog> dialog, CoverTemplateSelection chosen) -> QCoro::Task<void> {
        // An untouched starter holds none of the user's work, so it is replaced without asking.
        if (!dialog->controller_->starterTemplate()) {
            const bool replace = co_await ConfirmDeleteDialog::show(
                dialog, QStringLiteral("Replace cover design?"),
                QStringLiteral("This will replace all visual elements and surface colors on your cover. You can undo "
                               "this change."),
                QStringLiteral("Replace"));
            // The dialog may have been destroyed while the question was open; the QPointer is then
            // null and nothing below may run.
            if (!replace || !dialog) co_return;
        }
        try {
            cover::CoverTemplateInput in;
            in.title = dialog->input_.title;
            in.creator = dialog->input_.creator;
            in.artworkAssetId = chosen.artworkAssetId;
            // The template builds on the cover as it is after the question was answered, not as it
            // was at the click.
            in.base = dialog->controller_->composition();
            dialog->controller_->applyTemplate(chosen.coverTemplate->buildComposition(in));
            // Reached only when building and applying have succeeded. The refresh that
            // applyTemplate caused is still waiting, so it sees the gallery closed.
            dialog->gallery_ = false;
            dialog->message_.reset();
        } catch (const cover::CoverArgumentError& e) {
            dialog->message_ = errorMessage(e);
        }
        dialog->scheduleRefresh();
    };
    launch(QStringLiteral("CoverComposerDialog"), run(self, selection));
}

void CoverComposerDialog::apply() {
    // Values still being typed are closed into an undo step first, so the history is complete if
    // the checks below keep the dialog open.
    controller_->commitGesture();
    if (!gallery_) {
        bool ok = true;
        // validate stands before the && so that it runs for each field: all faulty ones show their
        // message, not just the first.
        for (CoverTextField* f : documentFields_) ok = f->validate() && ok;
        if (!ok) {
            if (bleed_) bleed_->edit()->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The inspector checks its own fields; if it refuses, the dialog stays open.
        if (inspector_ && !inspector_->validateAndFocus()) return;
    }
    try {
        // The composition is validated once more as a whole. If that throws, close is not reached,
        // and the rail shows the reason in its banner.
        close(ApplyCoverComposerEditResult{controller_->composition().validated()});
    } catch (const cover::CoverArgumentError& e) {
        message_ = errorMessage(e);
        scheduleRefresh();
    }
}

void CoverComposerDialog::confirmRemove() {
    // As in applyTemplateSelection, the pointer is tested after the wait, since the dialog may go
    // while the question is open. The composition itself is not changed; only the result tells the
    // caller to remove the cover.
    const QPointer<CoverComposerDialog> self(this);
    auto run = [](QPointer<CoverComposerDialog> dialog) -> QCoro::Task<void> {
        const bool remove = co_await ConfirmDeleteDialog::show(
            dialog, QStringLiteral("Remove this print cover?"),
            QStringLiteral("The saved composition will be removed. Existing generated cover images remain available "
                           "until you save a replacement."),
            QStringLiteral("Remove"));
        if (remove && dialog) dialog->close(RemoveCoverComposerEditResult{});
    };
    launch(QStringLiteral("CoverComposerDialog"), run(self));
}

void CoverComposerDialog::keyPressEvent(QKeyEvent* event) {
    // Passed on before any shortcut is looked at, so Delete in a text field does not remove the
    // selected element.
    if (textHasFocus()) return QWidget::keyPressEvent(event);
    const auto mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. Shift is tested in both branches so that the
    // two Z shortcuts stay apart.
    if (ctrl && event->key() == Qt::Key_Z && !shift) {
        controller_->undo();
    } else if (ctrl && ((event->key() == Qt::Key_Z && shift) || event->key() == Qt::Key_Y)) {
        // Delete and Backspace below count only without Ctrl, and do nothing when no element is
        // selected.
        controller_->redo();
    } else if (!ctrl && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        controller_->removeSelected();
    } else {
        return QWidget::keyPressEvent(event);
    }
    // Marks a handled shortcut as used, so it does not travel on to the parent widgets; other keys
    // went to the base class above.
    event->accept();
}

}  // namespace tessarine_studio
