#pragma once

// The author's own colour schemes: the editor dialog with its miniature preview of the studio,
// the options menu of a scheme's card, and the gallery of schemes other authors share.

#include "core/preferences/tessarine_palette.h"

#include "protocol/definitions/custom_colour_schemes.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QToolButton;

namespace tessarine_studio {

class ProviderContainer;

// "#" and the colour's eight ARGB hexadecimal digits in capitals ("#22262A3C").
QString argbHexText(const QColor& colour);

// A miniature of the studio's chrome in the palette's colours.
class ColorSchemePreview : public QWidget {
    Q_OBJECT
public:
    ColorSchemePreview(TessarinePalette palette, int height, QWidget* parent = nullptr);
    void setPalette(TessarinePalette palette);
    const TessarinePalette& schemePalette() const { return palette_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TessarinePalette palette_;
};

class ColorSchemeEditor {
public:
    // Opens the editor for a new scheme (no existing one) or for the given scheme.
    static void show(QWidget* context, ProviderContainer& container,
                     std::optional<tessarine_client::CustomColorScheme> existing);
};

// The options button of a custom scheme's card: "Edit" and "Delete".
QToolButton* makeCustomSchemeMenu(ProviderContainer& container, const tessarine_client::CustomColorScheme& scheme,
                                  QWidget* parent);

// The gallery's cards in as many columns as it takes for none to be wider than 300 points, 12
// apart; the columns follow the width as the dialog changes size.
class SchemeCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 300;
    static constexpr int kGap = 12;
    static int columnsFor(int width);

    explicit SchemeCardGrid(QWidget* parent = nullptr);
    void setCards(std::vector<QWidget*> cards);
    int columns() const { return columns_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);

    QGridLayout* grid_;
    std::vector<QWidget*> cards_;
    int columns_ = 0;
};

class SharedSchemesGallery {
public:
    static void show(QWidget* context, ProviderContainer& container);
};

}  // namespace tessarine_studio
