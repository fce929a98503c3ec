#pragma once
// Sign-in branding panel (shell): the studio's side of the sign-in page.

class QWidget;

namespace tessarine_studio {

// The left side of the sign-in page: logo, headline, a line about the studio and a quotation, on
// a dark diagonal gradient.
QWidget* makeBrandingPanel(QWidget* parent = nullptr);

}  // namespace tessarine_studio
