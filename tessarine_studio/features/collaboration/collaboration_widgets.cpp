#include "features/collaboration/collaboration_widgets.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine_studio {

QString tintOf(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QWidget* collaborationHeading(const QString& title, const QString& icon, QWidget* parent, QWidget* trailing) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* glyph = new QLabel(box);
    glyph->setPixmap(materialIcon(icon, 18, TessarineColors::softInk).pixmap(18, 18));
    auto* heading = new QLabel(title.toUpper(), box);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setStyleSheet(QStringLiteral("color:%1;font-size:12px;font-weight:800;letter-spacing:1.5px;")
                               .arg(TessarineColors::softInk.name()));
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(tintOf(TessarineColors::softInk, 0.2)));
    row->addWidget(glyph);
    row->addWidget(heading);
    row->addWidget(line, 1);
    if (trailing) {
        trailing->setParent(box);
        row->addWidget(trailing);
    }
    return box;
}

QWidget* collaborationSectionHeader(const QString& title, const QString& subtitle, const QString& icon,
                                    QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(collaborationHeading(title, icon, box));
    auto* sub = new QLabel(subtitle, box);
    sub->setStyleSheet(QStringLiteral("color:%1;").arg(tintOf(TessarineColors::softInk, 0.7)));
    column->addWidget(sub);
    return box;
}

QWidget* collaborationEmptyState(const QString& icon, const QString& message, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 32, 0, 32);
    auto* glyph = new QLabel(box);
    glyph->setAlignment(Qt::AlignCenter);
    QColor faint = TessarineColors::softInk;
    faint.setAlpha(90);
    glyph->setPixmap(materialIcon(icon, 40, faint).pixmap(40, 40));
    auto* text = new QLabel(message, box);
    text->setObjectName(QStringLiteral("emptyState"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(glyph);
    column->addWidget(text);
    return box;
}

QLabel* collaborationErrorState(const QString& message, QWidget* parent) {
    auto* error = new QLabel(QStringLiteral("Error: ") + message, parent);
    error->setObjectName(QStringLiteral("errorState"));
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    error->setStyleSheet(QStringLiteral("color:#E57373;"));
    return error;
}

QWidget* collaborationLoadingState(QWidget* parent) {
    auto* spinner = new QProgressBar(parent);
    spinner->setObjectName(QStringLiteral("loadingState"));
    spinner->setRange(0, 0);
    spinner->setFixedHeight(4);
    spinner->setTextVisible(false);
    return spinner;
}

QLabel* collaborationLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:700;letter-spacing:1.2px;")
                             .arg(TessarineColors::softInk.name()));
    return label;
}

CollaborationCard::CollaborationCard(QWidget* parent, const QColor& border) : QFrame(parent) {
    setObjectName(QStringLiteral("collaborationCard"));
    const QString edge = border.isValid() ? tintOf(border, 0.45) : tintOf(TessarineColors::softInk, 0.12);
    setStyleSheet(QStringLiteral("QFrame#collaborationCard{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(edge));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 18));
    setGraphicsEffect(shadow);
}

QLabel* collaborationBadge(const QString& text, const QColor& colour, QWidget* parent) {
    auto* badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("teamBadge"));
    badge->setStyleSheet(
        QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:6px;padding:1px 6px;"
                       "font-size:11px;font-weight:700;}")
            .arg(colour.name(), tintOf(colour, 0.08), tintOf(colour, 0.2)));
    return badge;
}

QWidget* collaborationIconPill(const QString& icon, const QString& text, const QColor& colour, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("rolePill"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#rolePill{background:%1;border-radius:9px;}").arg(tintOf(colour, 0.12)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    if (!icon.isEmpty()) {
        auto* glyph = new QLabel(box);
        glyph->setPixmap(materialIcon(icon, 14, colour).pixmap(14, 14));
        row->addWidget(glyph);
    }
    auto* label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("rolePillLabel"));
    label->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:600;").arg(colour.name()));
    row->addWidget(label);
    return box;
}

QPushButton* outlinedButton(const QString& text, QWidget* parent, const QString& icon, const QColor& colour) {
    const QColor ink = colour.isValid() ? colour : TessarineColors::ink;
    auto* b = icon.isEmpty() ? new QPushButton(text, parent)
                             : new QPushButton(materialIcon(icon, 16, ink), text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:white;border:1px solid %2;border-radius:6px;"
                                    "padding:6px 14px;} QPushButton:disabled{color:#aaa;}")
                         .arg(ink.name(), tintOf(colour.isValid() ? colour : TessarineColors::softInk, 0.35)));
    return b;
}

QPushButton* filledButton(const QString& text, QWidget* parent, const QString& icon) {
    auto* b = icon.isEmpty() ? new QPushButton(text, parent)
                             : new QPushButton(materialIcon(icon, 16, Qt::white), text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                    "padding:6px 16px;font-weight:600;} QPushButton:disabled{background:#bbb;}")
                         .arg(TessarineColors::interfaceBlue.name()));
    return b;
}

void clearBox(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                if (QWidget* w = child->widget()) w->deleteLater();
                delete child;
            }
        }
        delete item;
    }
}

}  // namespace tessarine_studio
