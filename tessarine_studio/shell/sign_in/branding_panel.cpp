/*
 * Lays out one fixed column of labels over a painted gradient and hands it out as a plain QWidget.
 * The class sits in an unnamed namespace, so other code reaches it through makeBrandingPanel. All
 * content is built once in the constructor; after that the class's own code runs only when Qt asks
 * for a repaint. Children are created without a parent and get the panel as parent once their
 * layout joins the column, so the panel deletes them.
 */
#include "shell/sign_in/branding_panel.h"

#include "shell/sign_in/sign_in_style.h"
#include "shell/startup/startup_widgets.h"
#include "ui/theme/tessarine_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

class BrandingPanel : public QWidget {
public:
    // The size and weight of each text come from styledLabel; the display family is applied
    // afterwards on a copy of the label's font, because font() cannot be changed in place.
    explicit BrandingPanel(QWidget* parent) : QWidget(parent) {
        const QColor primary = QColor::fromRgba(kSignInPrimary);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(64, 72, 64, 56);

        // Logo row: the image, the word and the badge.
        auto* logo = new QHBoxLayout;
        logo->setSpacing(12);
        auto* image = new QLabel;
        image->setPixmap(appLogo(40));
        logo->addWidget(image);
        QLabel* word = styledLabel(QStringLiteral("Tessarine"), Qt::white, 24, QFont::Bold);
        QFont wordFont = word->font();
        wordFont.setFamily(displayFontFamily());
        word->setFont(wordFont);
        word->setWordWrap(false);
        logo->addWidget(word);
        QLabel* badge = styledLabel(QStringLiteral("STUDIO"), Qt::white, 11, QFont::Bold);
        badge->setWordWrap(false);
        // A plain label paints no background, so without this the Window colour set below would
        // not show.
        badge->setAutoFillBackground(true);
        QPalette badgePalette = badge->palette();
        badgePalette.setColor(QPalette::Window, primary);
        badge->setPalette(badgePalette);
        badge->setContentsMargins(8, 3, 8, 3);
        logo->addWidget(badge, 0, Qt::AlignVCenter);
        logo->addStretch(1);
        column->addLayout(logo);
        // Spare height is shared one to two with the stretch under the tagline: of 300 spare
        // pixels, about 100 go above the headline and 200 below.
        column->addStretch(1);

        QLabel* headline = styledLabel(
            QStringLiteral("Where every<br><i><span style=\"color:%1\">story</span></i> begins.").arg(primary.name()),
            Qt::white, 48, QFont::Bold);
        // States the format outright so that the tags are read as markup; the accessible name
        // below gives the same sentence without them.
        headline->setTextFormat(Qt::RichText);
        QFont headlineFont = headline->font();
        headlineFont.setFamily(displayFontFamily());
        headline->setFont(headlineFont);
        headline->setAccessibleName(QStringLiteral("Where every story begins."));
        column->addWidget(headline);
        column->addSpacing(16);
        column->addWidget(
            styledLabel(QStringLiteral("A professional studio for novelists,\nscreenwriters, and storytellers."),
                        QColor(255, 255, 255, 170), 17));
        column->addStretch(2);

        auto* quote = new QHBoxLayout;
        quote->setSpacing(16);
        auto* bar = new QWidget;
        // Only the width is fixed, so the bar grows to the height of the quotation beside it.
        bar->setFixedWidth(3);
        bar->setAutoFillBackground(true);
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window, primary);
        bar->setPalette(barPalette);
        quote->addWidget(bar);
        auto* words = new QVBoxLayout;
        QLabel* text = styledLabel(QStringLiteral("\"The first draft is just you telling\nyourself the story.\""),
                                   QColor(255, 255, 255, 210), 16);
        QFont italic = text->font();
        italic.setItalic(true);
        text->setFont(italic);
        words->addWidget(text);
        words->addWidget(styledLabel(QStringLiteral("\u2014 Terry Pratchett"), QColor(255, 255, 255, 130), 13));
        quote->addLayout(words, 1);
        column->addLayout(quote);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Built from the current rect on each paint, so the diagonal follows a resize.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x1B, 0x1B, 0x3A));
        gradient.setColorAt(0.55, QColor(0x10, 0x10, 0x22));
        gradient.setColorAt(1, QColor(0x06, 0x06, 0x0C));
        p.fillRect(rect(), gradient);
    }
};

}  // namespace

// With a null parent the caller owns the returned widget.
QWidget* makeBrandingPanel(QWidget* parent) { return new BrandingPanel(parent); }

}  // namespace tessarine_studio
