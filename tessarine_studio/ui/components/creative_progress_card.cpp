/*
 * Turns a progress snapshot into two short texts, shows them on a card and lets the author edit
 * the targets. The pencil starts a coroutine that waits for the dialog and passes the answer to
 * the onSave_ callback. The card does not apply the new targets itself; its texts change only
 * through setSnapshot. The dialog function stands alone and returns nothing when it is left
 * without saving.
 */
#include "ui/components/creative_progress_card.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>

namespace tessarine_studio {

using tessarine_client::CreativeDocumentType;
using tessarine_client::CreativeProgressSnapshot;
using tessarine_client::CreativeUnitKind;

namespace {

QString unitName(CreativeUnitKind kind) {
    return kind == CreativeUnitKind::panels ? QStringLiteral("panels") : QStringLiteral("pages");
}

}  // namespace

// With 3 pages and a target of 24 this gives "3 / 24 pages", without a target "3 pages".
QString creativeProgressUnitText(const CreativeProgressSnapshot& s) {
    if (s.unitTarget)
        return QStringLiteral("%1 / %2 %3")
            .arg(QString::number(s.unitCount), QString::number(*s.unitTarget), unitName(s.unitKind));
    return QStringLiteral("%1 %2").arg(QString::number(s.unitCount), unitName(s.unitKind));
}

QString creativeProgressWordText(const CreativeProgressSnapshot& s) {
    if (s.wordTarget)
        return QStringLiteral("%1 / %2 words").arg(QString::number(s.wordCount), QString::number(*s.wordTarget));
    return QStringLiteral("%1 words").arg(QString::number(s.wordCount));
}

// Surrounding spaces are ignored, so " 1200 " gives 1200. An empty field gives no value, which is
// how a target is removed.
std::optional<std::int64_t> creativeProgressTargetOf(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

QCoro::Task<std::optional<CreativeProgressTargets>> editCreativeProgressTargets(QWidget* context,
                                                                                CreativeProgressSnapshot snapshot) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Shared between the unit box, which changes it, and the Save handler, which reads it; both
    // run after this function has first suspended.
    auto kind = std::make_shared<CreativeUnitKind>(snapshot.unitKind);
    auto* words = new QLineEdit(snapshot.wordTarget ? QString::number(*snapshot.wordTarget) : QString());
    words->setObjectName(QStringLiteral("creative-progress-word-target"));
    words->setInputMethodHints(Qt::ImhDigitsOnly);
    TessarineDialog::inputDecoration(QStringLiteral("Word target")).applyTo(words);
    column->addWidget(words);
    auto* units = new QLineEdit(snapshot.unitTarget ? QString::number(*snapshot.unitTarget) : QString());
    units->setObjectName(QStringLiteral("creative-progress-unit-target"));
    units->setInputMethodHints(Qt::ImhDigitsOnly);
    const auto label = [units](CreativeUnitKind k) {
        TessarineDialog::inputDecoration(unitName(k) + QStringLiteral(" target")).applyTo(units);
    };
    label(*kind);
    if (snapshot.documentType == CreativeDocumentType::comicBook) {
        // Only comic books count panels as well as pages.
        column->addWidget(new QLabel(QStringLiteral("Unit")));
        auto* unit = new QComboBox;
        unit->setObjectName(QStringLiteral("creative-progress-unit-kind"));
        unit->addItem(QStringLiteral("Pages"), static_cast<int>(CreativeUnitKind::pages));
        unit->addItem(QStringLiteral("Panels"), static_cast<int>(CreativeUnitKind::panels));
        // Set before the signal is connected, so the starting choice does not run the handler.
        unit->setCurrentIndex(*kind == CreativeUnitKind::panels ? 1 : 0);
        QObject::connect(unit, &QComboBox::currentIndexChanged, unit, [unit, kind, label](int index) {
            // Qt reports -1 when no entry is current; there is no unit to read then.
            if (index < 0) return;
            *kind = static_cast<CreativeUnitKind>(unit->itemData(index).toInt());
            // Renames the field to match the unit, for example from "pages target" to "panels
            // target". The number typed stays.
            label(*kind);
        });
        column->addWidget(unit);
    }
    column->addWidget(units);
    // Filled in by the Save handler while the fields still exist, so nothing has to be read from
    // the dialog after it has closed.
    auto result = std::make_shared<std::optional<CreativeProgressTargets>>();
    // Both buttons start with empty actions, because the dialog they must close is built from them
    // and does not exist yet. The real handlers are connected below.
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"), [] {}, false);
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), [] {});
    auto* dialog = new TessarineDialog(QStringLiteral("Progress targets"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, 420);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(save, &QAbstractButton::clicked, dialog, [dialog, words, units, kind, result] {
        *result = CreativeProgressTargets{creativeProgressTargetOf(words->text()),
                                          creativeProgressTargetOf(units->text()), *kind};
        dialog->closeWith(1);
    });
    auto shown = showTessarineDialog(context, dialog, true);
    const auto closed = co_await std::move(shown);
    // Only Save closes with 1. Cancel and any other way out count as no answer, which differs from
    // an answer with both targets empty.
    if (closed != 1) co_return std::nullopt;
    co_return *result;
}

CreativeProgressCard::CreativeProgressCard(CreativeProgressSnapshot snapshot, SaveTargets onSave, QWidget* parent)
    : QWidget(parent), snapshot_(std::move(snapshot)), onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("creative-progress-card"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(10);
    auto* icon = new QLabel;
    row->addWidget(icon, 0, Qt::AlignVCenter);
    texts_ = new QBoxLayout(QBoxLayout::LeftToRight);
    texts_->setSpacing(12);
    unit_ = new QLabel;
    unit_->setObjectName(QStringLiteral("creative-progress-units"));
    words_ = new QLabel;
    words_->setObjectName(QStringLiteral("creative-progress-words"));
    for (QLabel* l : {unit_, words_}) texts_->addWidget(l);
    texts_->addStretch(1);
    row->addLayout(texts_, 1);
    edit_ = new QToolButton;
    edit_->setObjectName(QStringLiteral("creative-progress-edit-targets"));
    edit_->setToolTip(QStringLiteral("Edit progress targets"));
    edit_->setAccessibleName(QStringLiteral("Edit progress targets"));
    edit_->setAutoRaise(true);
    edit_->setCursor(Qt::PointingHandCursor);
    // The studio's palette may change while the card shows.
    followAppearance(this, [this, icon] {
        setStyleSheet(QStringLiteral("#creative-progress-card { background: %1; border-radius: 12px; }")
                          .arg(TessarineColors::interfaceSecondary.name()));
        icon->setPixmap(materialIcon(QStringLiteral("insights"), 20, TessarineColors::mist).pixmap(20, 20));
        for (QLabel* l : {unit_, words_})
            l->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(TessarineColors::mist.name()));
        edit_->setIcon(materialIcon(QStringLiteral("edit"), 18, TessarineColors::mist));
    });
    QPointer<CreativeProgressCard> self(this);
    connect(edit_, &QToolButton::clicked, this, [self] {
        if (self) launch(QStringLiteral("CreativeProgressCard"), self->editTargets());
    });
    row->addWidget(edit_, 0, Qt::AlignVCenter);
    // Comes last, since placing the texts measures the labels, the pencil and the row.
    setSnapshot(snapshot_);
}

// New texts can have another width, so the placement is worked out again here as well as on
// resize.
void CreativeProgressCard::setSnapshot(const CreativeProgressSnapshot& snapshot) {
    snapshot_ = snapshot;
    unit_->setText(creativeProgressUnitText(snapshot_));
    words_->setText(creativeProgressWordText(snapshot_));
    placeTexts();
}

QString CreativeProgressCard::unitText() const { return unit_->text(); }
QString CreativeProgressCard::wordText() const { return words_->text(); }

void CreativeProgressCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTexts();
}

void CreativeProgressCard::placeTexts() {
    // The two texts side by side while they fit, one under the other when narrow.
    const int needed = unit_->sizeHint().width() + words_->sizeHint().width() + texts_->spacing();
    // What the row leaves between the icon and the pencil.
    const QMargins m = layout()->contentsMargins();
    // The 20 is the icon's width as set in the constructor, and the row has two gaps. At width 300
    // with a 28 px pencil, 300 - 12 - 6 - 20 - 28 - 20 leaves 214. Texts of 90 and 100 need 202
    // with their gap and stay side by side; at width 280 only 194 is left and they stack.
    const int available = width() - m.left() - m.right() - 20 - edit_->sizeHint().width() - 2 * layout()->spacing();
    const auto direction = needed > available ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Sets the direction only on a change, which spares a new layout pass on each resize step.
    if (texts_->direction() != direction) texts_->setDirection(direction);
}

QCoro::Task<void> CreativeProgressCard::editTargets() {
    QPointer<CreativeProgressCard> self(this);
    auto editing = editCreativeProgressTargets(this, snapshot_);
    const auto targets = co_await std::move(editing);
    // The card may have been deleted while the dialog was open, so self is tested before any
    // member. Without a callback the answer is dropped.
    if (!self || !targets || !onSave_) co_return;
    // The local copy keeps the callback and whatever it captured alive until the save ends, even
    // if the card is deleted during it.
    auto save = onSave_;
    try {
        // The word target goes first and the unit target second. Both are optional numbers, so
        // swapping them would still compile.
        auto saving = save(targets->wordTarget, targets->unitTarget, targets->unitKind);
        co_await std::move(saving);
    } catch (...) {
        // The card keeps its old figures; the author learns why.
        if (self)
            showShellMessage(self, QStringLiteral("Could not save targets: ") + errorText(std::current_exception()));
    }
}

}  // namespace tessarine_studio
