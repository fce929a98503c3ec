#pragma once

// The rail's look, shared by its panels: sizes multiplied by the interface scale, the dark
// palette the panels are drawn in, the card look, section labels and small rows.

#include <QColor>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

namespace tessarine_studio {

// A fixed size at the interface scale.
int railPx(double units);

inline constexpr int kRailPanelWidth = 320;
inline const QColor kRailDanger{0x8A, 0x4A, 0x4A};
inline const QColor kRailAmber{0xB8, 0x8A, 0x3B};
inline const QColor kRailGreen{0x5C, 0x8A, 0x64};
inline const QColor kRailLightInk{0xF2, 0xEB, 0xDD};

// The panel's palette and the style sheet its plain controls take from it.
void applyRailPanelLook(QWidget* panel);
// A card: the secondary interface colour, corners of 18, a faint white border.
QWidget* makeRailCard(QWidget* parent = nullptr);
QString railCardStyle(const QString& objectName);
// A label in capitals, small and faint.
QLabel* makeSectionLabel(const QString& text, QWidget* parent = nullptr);
// A centred wrapping message.
QLabel* makeCentredMessage(const QString& text, QWidget* parent = nullptr);
QProgressBar* makeThinBar(double fraction, QWidget* parent = nullptr);
QColor railPrimary();

}  // namespace tessarine_studio
