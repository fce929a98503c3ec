#include "features/settings/settings_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

QString formatSize(std::int64_t bytes) {
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QColor onAccentColour(const QColor& accent) {
    // The estimate of a colour's brightness from its relative luminance.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * linear(accent.redF()) + 0.7152 * linear(accent.greenF()) + 0.0722 * linear(accent.blueF());
    const bool light = (luminance + 0.05) * (luminance + 0.05) > 0.15;
    return light ? QColor(Qt::black) : QColor(Qt::white);
}

namespace {

QString rgba(const QColor& colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

}  // namespace

QString settingsAccentStyleSheet(const QColor& accent) {
    const QString a = accent.name();
    const QString on = onAccentColour(accent).name();
    return QStringLiteral(
               "QFrame#settingsCard{background:white;border:1px solid rgba(150,152,180,0.35);border-radius:12px;}"
               "QLabel#cardTitle{font-size:16px;font-weight:700;color:#22262A;}"
               "QLabel#cardDescription{color:#6B6E85;}"
               "QPushButton[variant=\"filled\"]{background:%1;color:%2;border:none;border-radius:8px;padding:7px 16px;"
               "font-weight:600;}"
               "QPushButton[variant=\"filled\"]:disabled{background:%3;}"
               "QPushButton[variant=\"outlined\"]{background:transparent;color:%1;border:1px solid %4;border-radius:8px;"
               "padding:6px 14px;font-weight:600;}"
               "QPushButton[variant=\"outlined\"]:disabled{color:%3;border-color:%5;}"
               "QPushButton[variant=\"text\"]{background:transparent;color:%1;border:none;padding:6px 10px;font-weight:600;}"
               "QPushButton[variant=\"text\"]:disabled{color:%3;}"
               "QPushButton[variant=\"danger\"]{background:transparent;color:#8A4A4A;border:1px solid rgba(138,74,74,0.45);"
               "border-radius:8px;padding:6px 14px;font-weight:600;}"
               "QToolButton#segment{background:transparent;color:%1;border:1px solid %4;padding:6px 14px;}"
               "QToolButton#segment[position=\"first\"]{border-top-left-radius:16px;border-bottom-left-radius:16px;}"
               "QToolButton#segment[position=\"last\"]{border-top-right-radius:16px;border-bottom-right-radius:16px;}"
               "QToolButton#segment:checked{background:%1;color:%2;}"
               "QToolButton#segment:disabled{color:%3;}"
               "QToolButton#choiceChip{background:transparent;color:%1;border:1px solid %4;border-radius:8px;padding:4px 10px;}"
               "QToolButton#choiceChip:checked{background:%1;color:%2;border-color:%1;}")
        .arg(a, on, rgba(accent, 0.38), rgba(accent, 0.45), rgba(accent, 0.20));
}

void applySettingsAccentTheme(QWidget* page, const QColor& accent) {
    QPalette palette = page->palette();
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, onAccentColour(accent));
    page->setPalette(palette);
    page->setStyleSheet(settingsAccentStyleSheet(accent));
    page->setProperty("accentColor", accent);
    page->setProperty("onAccentColor", onAccentColour(accent));
    page->update();
}

SectionCard::SectionCard(const QString& title, const QString& description, QWidget* body, QWidget* parent)
    : QFrame(parent), title_(title), body_(body) {
    setObjectName(QStringLiteral("settingsCard"));
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("cardTitle"));
    auto* text = new QLabel(description, this);
    text->setObjectName(QStringLiteral("cardDescription"));
    text->setWordWrap(true);
    column->addWidget(heading);
    column->addWidget(text);
    column->addSpacing(8);
    body->setParent(this);
    column->addWidget(body);
    column->addStretch(1);
}

void SectionCard::standIn(const std::optional<QString>& notice) {
    if (notice && !standIn_) {
        standIn_ = new QLabel(this);
        standIn_->setObjectName(QStringLiteral("cardStandIn"));
        standIn_->setWordWrap(true);
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertWidget(column->indexOf(body_) + 1, standIn_);
    }
    if (standIn_) {
        if (notice) standIn_->setText(*notice);
        standIn_->setVisible(notice.has_value());
    }
    // Only a change is applied: the body is never shown or hidden again for nothing.
    if (body_->isHidden() != notice.has_value()) body_->setVisible(!notice);
}

SettingsResponsiveLayout::SettingsResponsiveLayout(std::vector<QWidget*> primary, std::vector<QWidget*> secondary,
                                                   QWidget* parent)
    : QWidget(parent), primary_(std::move(primary)), secondary_(std::move(secondary)), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSizeConstraint(QLayout::SetNoConstraint);
    grid_->setHorizontalSpacing(24);
    grid_->setVerticalSpacing(24);
    for (QWidget* w : primary_) w->setParent(this);
    for (QWidget* w : secondary_) w->setParent(this);
    place(1);
}

QSize SettingsResponsiveLayout::minimumSizeHint() const { return {0, QWidget::minimumSizeHint().height()}; }

void SettingsResponsiveLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int wanted = columnsFor(event->size().width());
    if (wanted != columns_) place(wanted);
}

void SettingsResponsiveLayout::place(int columns) {
    columns_ = columns;
    while (grid_->count() > 0) delete grid_->takeAt(0);
    for (int c = 0; c < 2; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    int row = 0;
    for (std::size_t i = 0; i < primary_.size(); ++i) {
        grid_->addWidget(primary_[i], row, int(i) % columns, Qt::AlignTop);
        if (int(i) % columns == columns - 1) ++row;
    }
    if (primary_.size() % std::size_t(columns) != 0) ++row;
    for (QWidget* w : secondary_) grid_->addWidget(w, row++, 0, 1, columns);
}

}  // namespace tessarine_studio
