/*
 * Lists the cover's layers by surface and sends the user's actions on them to the controller.
 * rebuild() first compares shownKey() with the key of the rows on screen and stops if they agree;
 * otherwise it deletes the body and builds every row again. The selected layer alone gets a second
 * row of buttons to move, lock, duplicate or delete it. The panel changes no layer itself: its
 * handlers call the controller, and the rows change at the next rebuild() whose key differs.
 */
#include "features/covers/cover_layers_panel.h"

#include "features/covers/cover_composer_controller.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace cover = tessarine_export::cover;
using cover::CoverElement;
using cover::CoverSurface;

// The layout has to be in place before rebuild(), which adds the body through layout(). The
// controller is kept by reference and must outlive the panel.
CoverLayersPanel::CoverLayersPanel(CoverComposerController& controller,
                                   std::vector<tessarine_client::IllustrationAsset> assets, QWidget* parent)
    : QWidget(parent), controller_(controller), assets_(std::move(assets)) {
    setObjectName(QStringLiteral("coverLayersPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Joins into one string the state that the rows depend on. Anything new that a row shows from an
// element must be added here too, or a change to it would leave the old rows standing. The assets
// are left out, as the rows use only the list given to the constructor.
QString CoverLayersPanel::shownKey() const {
    // Frames are not shown here: a drag, which changes only them, leaves the rows as they are.
    QString key = QString::fromStdString(controller_.selectedId().value_or(std::string()));
    for (const CoverElement& e : controller_.composition().elements)
        key += QLatin1Char('\n') + QString::fromStdString(e.id) + QLatin1Char('|') + QString::number(int(e.surface)) +
               QLatin1Char('|') + QString::number(e.sortOrder) + QLatin1Char('|') + QString::number(int(e.locked)) +
               QLatin1Char('|') + QString::number(int(e.type)) + QLatin1Char('|') + QString::fromStdString(e.assetId) +
               QLatin1Char('|') + QString::fromStdString(e.text);
    return key;
}

void CoverLayersPanel::rebuild() {
    QString key = shownKey();
    // The test of body_ lets the first call through: with no layers and no selection the key is
    // empty, just like a shownKey_ that was never set.
    if (body_ && key == shownKey_) return;
    shownKey_ = std::move(key);
    delete body_;
    body_ = new QWidget(this);
    // Calls the panel's own layout(), which the local variable on the next line then hides.
    layout()->addWidget(body_);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QColor accent = currentTheme().colorScheme.primary;
    auto* heading = new QLabel(QStringLiteral("LAYERS"), body_);
    heading->setStyleSheet(QStringLiteral("font-weight: 800; letter-spacing: 1.1px; font-size: 12px;"));
    layout->addWidget(heading);
    const std::pair<CoverSurface, QString> surfaces[] = {{CoverSurface::front, QStringLiteral("Front")},
                                                        {CoverSurface::back, QStringLiteral("Back")},
                                                        {CoverSurface::spine, QStringLiteral("Spine")}};
    for (const auto& [surface, name] : surfaces) {
        auto* band = new QLabel(name.toUpper(), body_);
        band->setStyleSheet(QStringLiteral("background: %1; padding: 3px 6px; font-weight: 700; font-size: 11px;")
                                .arg(withOpacity(accent, 0.10).name(QColor::HexArgb)));
        layout->addWidget(band);
        const std::vector<CoverElement> stack = controller_.elementsFor(surface);
        if (stack.empty()) {
            auto* none = new QLabel(QStringLiteral("No ") + name.toLower() + QStringLiteral(" layers"), body_);
            none->setStyleSheet(QStringLiteral("color: #6b6b72; padding-left: 6px;"));
            layout->addWidget(none);
            continue;
        }
        // Goes through the stack from its end, so a stack of a, b, c is listed as c, b, a.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            const CoverElement e = *it;
            // Compares an optional with a string: with nothing selected the result is false for
            // every layer.
            const bool selected = controller_.selectedId() == e.id;
            QString label = QStringLiteral("Artwork");
            if (e.type == cover::CoverElementType::text) {
                label = QString::fromStdString(e.text);
            } else {
                // If no asset matches, the label stays "Artwork".
                for (const auto& a : assets_)
                    if (a.id.toString() == e.assetId) label = QString::fromStdString(a.originalFileName);
            }
            auto* rowButton = new QToolButton(body_);
            rowButton->setObjectName(QStringLiteral("cover-layer-") + QString::fromStdString(e.id));
            rowButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            rowButton->setIcon(materialIcon(e.type == cover::CoverElementType::text ? QStringLiteral("title")
                                                                                   : QStringLiteral("image"),
                                            16, QColor(0x44, 0x44, 0x44)));
            // Line breaks and runs of spaces become single spaces, so a title typed on two lines
            // fits in one row.
            const QString oneLine = label.simplified();
            // Only the visible text is cut at 300 pixels; the accessible name below uses the whole
            // line.
            rowButton->setText(rowButton->fontMetrics().elidedText(oneLine, Qt::ElideRight, 300));
            if (e.locked) {
                // The lock at the row's end, from the studio's icons like the row's own.
                auto* end = new QHBoxLayout(rowButton);
                end->setContentsMargins(0, 0, 8, 0);
                end->addStretch(1);
                auto* lock = new QLabel(rowButton);
                lock->setObjectName(QStringLiteral("cover-layer-locked"));
                lock->setPixmap(materialIcon(QStringLiteral("lock"), 16, QColor(0x44, 0x44, 0x44)).pixmap(16, 16));
                // Lets a click on the lock icon go through to the row button beneath it, so that
                // it selects the layer like a click elsewhere in the row.
                lock->setAttribute(Qt::WA_TransparentForMouseEvents);
                end->addWidget(lock);
            }
            rowButton->setAccessibleName(oneLine + QLatin1Char(' ') + name.toLower() + QStringLiteral(" layer"));
            rowButton->setCheckable(true);
            rowButton->setChecked(selected);
            rowButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            rowButton->setStyleSheet(
                selected ? QStringLiteral("QToolButton { border: 2px solid %1; border-radius: 6px; padding: 4px; "
                                          "font-weight: 700; text-align: left; }")
                               .arg(accent.name())
                         : QStringLiteral("QToolButton { border: 1px solid #d8d8dc; border-radius: 6px; padding: 4px; "
                                          "text-align: left; }"));
            // A copy for the handlers to capture, since e is gone by the time they run.
            const std::string id = e.id;
            connect(rowButton, &QToolButton::clicked, this, [this, id] { controller_.selectElement(id); });
            layout->addWidget(rowButton);
            if (!selected) continue;

            auto* actions = new QWidget(body_);
            auto* row = new QHBoxLayout(actions);
            row->setContentsMargins(8, 0, 0, 4);
            row->setSpacing(2);
            // Counts this surface's layers only. The two move buttons take sortOrder as running
            // from 0 to count - 1: among three layers, 0 cannot go backward and 2 cannot go
            // forward.
            const int count = static_cast<int>(stack.size());
            // Captures by reference, which holds because it is called only within this pass of the
            // loop. The handler given as run must therefore capture its own values.
            auto action = [&](const QString& icon, const QString& tip, bool enabled, std::function<void()> run) {
                auto* b = new QToolButton(actions);
                b->setIcon(materialIcon(icon, 18, QColor(0x44, 0x44, 0x44)));
                b->setToolTip(tip);
                b->setAccessibleName(tip);
                b->setAutoRaise(true);
                b->setEnabled(enabled);
                connect(b, &QToolButton::clicked, this, std::move(run));
                row->addWidget(b);
                return b;
            };
            action(QStringLiteral("arrow_downward"), QStringLiteral("Move layer backward"), e.sortOrder >= 1,
                   [this, id] { controller_.moveElement(id, -1); });
            action(QStringLiteral("arrow_upward"), QStringLiteral("Move layer forward"), e.sortOrder < count - 1,
                   [this, id] { controller_.moveElement(id, 1); });
            action(e.locked ? QStringLiteral("lock_open") : QStringLiteral("lock"),
                   e.locked ? QStringLiteral("Unlock layer") : QStringLiteral("Lock layer"), true,
                   [this, id] { controller_.toggleLock(id); });
            // Duplicating and deleting take no id: these buttons exist only under the selected
            // layer, so the selection is the layer meant.
            action(QStringLiteral("content_copy"), QStringLiteral("Duplicate layer"), true,
                   [this] { controller_.duplicateSelected(); });
            row->addStretch(1);
            action(QStringLiteral("delete_outline"), QStringLiteral("Delete layer"), true, [this] {
                // The panel may be destroyed while the dialog is open; the QPointer then turns
                // null, and the test after co_await skips the removal.
                QPointer<CoverLayersPanel> self(this);
                // The pointer is passed as an argument, not captured. A coroutine keeps its
                // parameters in its own frame, but captures live in the lambda object, which is a
                // temporary here and is gone once the coroutine has been suspended and this
                // statement ends.
                launch(QStringLiteral("CoverLayersPanel"), [](QPointer<CoverLayersPanel> panel) -> QCoro::Task<void> {
                    const bool confirmed = co_await ConfirmDeleteDialog::show(
                        panel, QStringLiteral("Delete cover layer?"),
                        QStringLiteral("This layer will be removed from the cover."));
                    if (confirmed && panel) panel->controller_.removeSelected();
                }(self));
            });
            layout->addWidget(actions);
        }
    }
}

}  // namespace tessarine_studio
