/*
 * Turns numbers into field text and back, checks colours, and implements the labelled line edit
 * that carries its own check. Typing leaves the widget as edited and the end of editing as done,
 * and neither runs the check; only validate() does.
 */
#include "features/covers/cover_inspector_fields.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/theme/tessarine_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

QString coverNumberText(double value, int decimals) {
    if (std::isfinite(value) && value == std::floor(value)) return QString::number(static_cast<qlonglong>(value));
    QString text = QString::number(value, 'f', decimals);
    // Zeros are cut only behind a decimal point: 2.5 at three places goes from "2.500" to "2.5",
    // while 9.6 at no places gives "10" and keeps its zero.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

std::optional<QString> coverColorMessage(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (pattern.match(text).hasMatch()) return std::nullopt;
    return QStringLiteral("Use #RRGGBB.");
}

std::optional<double> parseCoverNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

CoverTextField::CoverTextField(const QString& label, const QString& text, const QString& key, Check check,
                               QWidget* parent, const QString& hint)
    : QWidget(parent), edit_(new QLineEdit(text, this)), message_(new QLabel(this)), check_(std::move(check)) {
    setObjectName(key);
    edit_->setObjectName(key + QStringLiteral("-field"));
    TessarineDialog::inputDecoration(label, hint).applyTo(edit_);
    edit_->setToolTip(label);
    message_->setObjectName(key + QStringLiteral("-message"));
    message_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(currentTheme().colorScheme.error.name()));
    message_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66;"));
    layout->addWidget(caption);
    layout->addWidget(edit_);
    layout->addWidget(message_);
    // textEdited reports the user's typing only; setText() from code does not raise edited.
    connect(edit_, &QLineEdit::textEdited, this, &CoverTextField::edited);
    connect(edit_, &QLineEdit::editingFinished, this, &CoverTextField::done);
}

QString CoverTextField::text() const { return edit_->text(); }

bool CoverTextField::validate() {
    // A field without a check always passes.
    const std::optional<QString> problem = check_ ? check_(edit_->text()) : std::nullopt;
    message_->setText(problem.value_or(QString()));
    message_->setVisible(problem.has_value());
    return !problem;
}

}  // namespace tessarine_studio
