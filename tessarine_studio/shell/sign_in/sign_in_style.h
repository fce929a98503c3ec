#pragma once

// The dark look of the sign-in page and the password dialog: colours and field styling.

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace tessarine_studio {

inline constexpr QRgb kSignInPrimary = 0xFF6366F1;
inline constexpr QRgb kSignInError = 0xFFCF6679;
inline constexpr QRgb kSignInSurface = 0xFF12121C;
inline constexpr QRgb kSignInField = 0xFF1C1C2A;

// A filled, rounded text field on a dark surface; its outline takes the primary colour when
// focused. `fill` is the field colour.
void styleDarkField(QLineEdit* field, const QString& placeholder, QColor fill = QColor::fromRgba(kSignInField));

// A password field with a button at its end that shows or hides the text.
void addRevealButton(QLineEdit* field);

// A label in the colour, pixel size and weight.
QLabel* styledLabel(const QString& text, QColor color, int pixelSize, int weight = 400, QWidget* parent = nullptr);

}  // namespace tessarine_studio
