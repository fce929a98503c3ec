/*
 * Builds the output pane of the AI editor and keeps it in step with an EditorState.
 * AiEditorOutput::render picks one page of a stack (progress, error, invitation or results) and,
 * on the results page, rebuilds the filter chips or the card list only when the results number or
 * the type filter has changed. In other cases the existing widgets are just updated, so a long
 * list keeps its cards. The pane never changes the state itself: clicks go out through the
 * OutputActions callbacks, and their effect shows at the next render. The cards and chips are told
 * what to display and hold no suggestions of their own.
 */
#include "features/tools/ai_editor_results.h"

#include "features/tools/tool_widgets.h"

#include "ui/components/controls/progress_circle.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"

#include "toolbar/flow_layout.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tessarine_studio::tools::ai_editor_views {

namespace ae = tessarine_studio::ai_editor;

namespace {

// Read from the current theme at each call, but a caller that writes the answer into a style sheet
// keeps the colour of the moment the widget was built.
QColor primary() { return currentTheme().colorScheme.primary; }

// A style sheet takes its colours as text, and the default name() would drop the alpha; HexArgb
// writes it first, as #AARRGGBB.
QString rgba(const QColor& colour, double opacity) { return withOpacity(colour, opacity).name(QColor::HexArgb); }

// The label wraps, so its height depends on its width; a caller that needs a single line has to
// turn wrapping off again.
QLabel* text(const QString& value, QWidget* parent, int pixelSize = 13, bool bold = false) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// A coloured dot whose tooltip names the severity.
class Dot final : public QWidget {
public:
    // The fixed square keeps the layout from stretching the ellipse, which fills the whole widget.
    Dot(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(rect());
    }

private:
    QColor colour_;
};

// "Apply", or once applied a check mark painted in its place: changing the button's text or
// icon would lay out the whole list again for each of the cards Apply All turns at once.
class ApplyButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Asks for a repaint only. The text and the size hint stay as they were, so the layout around
    // the button is not invalidated.
    void setMarked(bool marked) {
        marked_ = marked;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // An unmarked button is left to the normal push button painting, hover style included; a
        // marked one skips it altogether, so neither the label nor the hover background shows
        // behind the check mark.
        if (!marked_) {
            QPushButton::paintEvent(event);
            return;
        }
        // Made at the first marked paint and then shared by all the buttons, so turning many cards
        // at once renders the icon a single time.
        static const QPixmap mark =
            materialIcon(QStringLiteral("check_circle"), 20, QColor::fromRgba(ae::kGreen)).pixmap(20, 20);
        QPainter p(this);
        // The pixmap may hold more device pixels than 20 by 20 on a dense screen; its size in
        // logical pixels is what the centring below needs.
        const QSize size = mark.deviceIndependentSize().toSize();
        // Moves a rectangle at the origin by the distance between the two centres. In a button of
        // 60 by 30 the centre is (29, 14) and that of the 20 by 20 mark is (9, 9), so the mark
        // starts at (20, 5).
        p.drawPixmap(QRect(QPoint(), size).translated(rect().center() - QRect(QPoint(), size).center()), mark);
    }

private:
    bool marked_ = false;
};

// "Original" or "Suggested" over its passage, on a faint tint.
QWidget* passageBlock(const QString& heading, const QString& passage, QColor tint, double opacity, QWidget* parent) {
    auto* block = new QFrame(parent);
    block->setObjectName(QStringLiteral("passage"));
    // The #passage selector limits the background to the frame; without it the labels inside would
    // take the rule too and paint the translucent tint a second time.
    block->setStyleSheet(
        QStringLiteral("#passage { background: %1; border-radius: 8px; }").arg(rgba(tint, opacity)));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(3);
    auto* label = text(heading, block, 11, true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(tint.name()));
    column->addWidget(label);
    auto* body = text(passage, block, 14);
    // The object name hangs on the exact heading text: anything but "Original" is named as the
    // suggested passage, so rewording the heading at the call changes the name as well.
    body->setObjectName(heading == QLatin1String("Original") ? QStringLiteral("originalText")
                                                                : QStringLiteral("suggestedText"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
    return block;
}

QWidget* pill(const QString& value, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QStringLiteral("pill"));
    label->setStyleSheet(QStringLiteral("#pill { background: %1; border-radius: 10px; padding: 3px 10px; }")
                             .arg(rgba(primary(), 0.08)));
    return label;
}

QWidget* pillRow(const QStringList& values, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* flow = new rich_text_editor::FlowLayout(holder, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& v : values) flow->addWidget(pill(v, holder));
    return holder;
}

}  // namespace

// The colour marks the type while the chip is unchecked; a checked chip is painted in the theme's
// primary colours instead. Being checkable, the chip also flips its own state on a click, before
// the pane has rendered the new filter.
FilterChip::FilterChip(const QString& label, int count, QColor colour, QWidget* parent)
    : QAbstractButton(parent), label_(label), count_(count), colour_(colour) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
}

// Must add up to what paintEvent draws: 14 before the label, 8 between label and badge, and 8
// after the badge. With a label 30 wide and a count of 7 whose digit is 8 wide, the badge is
// max(20, 18) = 20 and the chip 14 + 30 + 8 + 20 + 8 = 80 wide.
QSize FilterChip::sizeHint() const {
    const QFontMetrics fm(font());
    const int badge = std::max(20, fm.horizontalAdvance(QString::number(count_)) + 10);
    return {14 + fm.horizontalAdvance(label_) + 8 + badge + 8, 30};
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorSchemeRoles& scheme = currentTheme().colorScheme;
    // Half a pixel in on each side puts the middle of the 1 pixel outline on pixel centres, so it
    // is drawn sharp and is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor ink = isChecked() ? scheme.onPrimary : scheme.onSurface;
    p.setPen(isChecked() ? Qt::NoPen : QPen(withOpacity(colour_, 0.45), 1));
    p.setBrush(isChecked() ? scheme.primary : QColor(Qt::transparent));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QFontMetrics fm(font());
    p.setPen(ink);
    p.setFont(font());
    const QRectF labelBox(14, 0, fm.horizontalAdvance(label_), height());
    p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft, label_);
    const QString number = QString::number(count_);
    // The same formula as in sizeHint; if only one of them changes, the badge no longer ends 8
    // pixels before the chip's edge. The minimum of 20 keeps the badge of a single digit from
    // becoming narrower than its height of 18.
    const qreal badgeWidth = std::max(20, fm.horizontalAdvance(number) + 10);
    const QRectF badge(labelBox.right() + 8, (height() - 18) / 2.0, badgeWidth, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? withOpacity(scheme.onPrimary, 0.25) : withOpacity(colour_, 0.15));
    p.drawRoundedRect(badge, 9, 9);
    p.setPen(isChecked() ? scheme.onPrimary : colour_);
    p.drawText(badge, Qt::AlignCenter, number);
}

// Builds the card in its unapplied look, whatever suggestion.applied says; the pane calls
// setApplied afterwards. The suggestion is read only here, so a card does not follow later changes
// to its texts.
SuggestionCard::SuggestionCard(const Suggestion& suggestion, std::function<void()> apply, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("suggestionCard"));
    const QColor green = QColor::fromRgba(ae::kGreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    const QColor typeColour = ae::typeColor(suggestion.type);
    tag_ = new QLabel(ae::typeLabel(suggestion.type).toUpper(), this);
    tag_->setObjectName(QStringLiteral("typeTag"));
    QFont tf = tag_->font();
    tf.setPixelSize(11);
    tf.setBold(true);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    tag_->setFont(tf);
    tag_->setStyleSheet(QStringLiteral("#typeTag { color: %1; background: %2; border-radius: 6px; padding: 2px 8px; }")
                            .arg(typeColour.name(), rgba(typeColour, 0.10)));
    top->addWidget(tag_);
    dot_ = new Dot(ae::severityColor(suggestion.severity), this);
    dot_->setToolTip(ae::severityTooltip(suggestion.severity));
    top->addWidget(dot_, 0, Qt::AlignVCenter);
    top->addStretch(1);
    apply_ = new ApplyButton(QStringLiteral("Apply"), this);
    apply_->setObjectName(QStringLiteral("applySuggestion"));
    apply_->setCursor(Qt::PointingHandCursor);
    apply_->setFlat(true);
    // Has to come before the size is fixed below, since the padding and the bold weight are part
    // of the size hint taken there.
    apply_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 4px 8px; }"
                                         "QPushButton:hover { background: %2; border-radius: 6px; }")
                              .arg(green.name(), rgba(green, 0.10)));
    // The lambda keeps its own copy of the callback, as the constructor's parameter is gone by the
    // time of a click. An empty callback makes the button do nothing.
    connect(apply_, &QPushButton::clicked, this, [apply] {
        if (apply) apply();
    });
    // The check mark takes the button's place without a new layout (Apply All turns many at once).
    apply_->setFixedSize(apply_->sizeHint());
    top->addWidget(apply_);
    chevron_ = iconButton(QStringLiteral("expand_more"), QStringLiteral("Explanation"), this);
    chevron_->setObjectName(QStringLiteral("explanationToggle"));
    connect(chevron_, &QToolButton::clicked, this, &SuggestionCard::toggleExplanation);
    top->addWidget(chevron_);
    column->addLayout(top);

    column->addWidget(passageBlock(QStringLiteral("Original"), suggestion.original, QColor::fromRgba(ae::kRed), 0.05, this));
    column->addWidget(passageBlock(QStringLiteral("Suggested"), suggestion.suggested, green, 0.06, this));
    explanation_ = text(suggestion.explanation, this);
    explanation_->setObjectName(QStringLiteral("explanation"));
    QFont ef = explanation_->font();
    ef.setItalic(true);
    explanation_->setFont(ef);
    explanation_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    explanation_->hide();
    column->addWidget(explanation_);

    fade_ = new QGraphicsOpacityEffect(this);
    fade_->setOpacity(1.0);
    // An enabled effect makes the card draw through an offscreen pixmap. Cards never applied do
    // without that cost; setApplied turns the effect on at the first change.
    fade_->setEnabled(false);
    setGraphicsEffect(fade_);
    fadeAnimation_ = new QVariantAnimation(this);
    fadeAnimation_->setDuration(200);
    // The animation only produces numbers; this connection carries each of them to the effect. It
    // is made once here, so setApplied merely sets new end points.
    connect(fadeAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { fade_->setOpacity(v.toDouble()); });
}

// Asks whether the label itself was hidden, not whether it is on screen: isVisible() would say no
// for an open explanation while the card or the pane is not shown, and the next toggle would go
// the wrong way.
bool SuggestionCard::isExpanded() const { return !explanation_->isHidden(); }

// Changes the height of the card, so the cards below it move. The open state lives in the label
// alone and is lost when the list is rebuilt.
void SuggestionCard::toggleExplanation() {
    const bool open = !isExpanded();
    explanation_->setVisible(open);
    chevron_->setIcon(materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20,
                                   currentTheme().colorScheme.onSurface));
}

// Called for every card at each render, so the unchanged case leaves at once and a running fade is
// not restarted. It works in both directions: an applied card can be turned back to its full look.
void SuggestionCard::setApplied(bool applied, bool animate) {
    if (applied_ == applied) return;
    applied_ = applied;
    // The cast holds because the constructor stores nothing but an ApplyButton in apply_; another
    // kind of button there would make it undefined behaviour.
    static_cast<ApplyButton*>(apply_)->setMarked(applied);
    apply_->setToolTip(applied ? QStringLiteral("Applied") : QString());
    apply_->setAccessibleName(applied ? QStringLiteral("Applied") : QString());
    // Not disabled, which would work out the button's style again for each of many cards: the
    // mark takes no clicks instead.
    apply_->setAttribute(Qt::WA_TransparentForMouseEvents, applied);
    apply_->setCursor(applied ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
    fade_->setEnabled(true);
    // Stopped before the opacity is set, or a fade still running from an earlier change would
    // overwrite the new value at its next step.
    fadeAnimation_->stop();
    const double to = applied ? 0.45 : 1.0;
    // Only what can be seen fades; the rest of a long list takes its look at once.
    if (!animate) {
        fade_->setOpacity(to);
        return;
    }
    // Starts from the opacity shown now rather than from 1.0 or 0.45, so a change in the middle of
    // a fade turns round without a jump.
    fadeAnimation_->setStartValue(fade_->opacity());
    fadeAnimation_->setEndValue(to);
    fadeAnimation_->start();
}

void SuggestionCard::paintEvent(QPaintEvent*) {
    // Painted rather than styled: Apply All changes 200 cards at once, and a style sheet per card
    // would be worked out again for each of them.
    QPainter p(this);
    drawRoundedPanel(p, rect(), 12, applied_ ? QColor::fromRgba(0xFFF7F7FC) : QColor(Qt::white),
                     withOpacity(currentTheme().colorScheme.onSurface, 0.10));
}

// A snapshot of the statistics: nothing here is updated later, and new figures need a new card.
// The four tiles are there in every case, while the lists below them appear only when they have
// entries.
StyleReportCard::StyleReportCard(const TextStats& stats, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("styleReportCard"));
    setStyleSheet(QStringLiteral("#styleReportCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                      .arg(rgba(currentTheme().colorScheme.onSurface, 0.10)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(materialIcon(QStringLiteral("bar_chart"), 18, primary()).pixmap(18, 18));
    heading->addWidget(icon);
    auto* title = text(QStringLiteral("STYLE REPORT"), this, 12, true);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(primary().name()));
    heading->addWidget(title);
    heading->addStretch(1);
    column->addLayout(heading);

    auto* tiles = new QWidget(this);
    auto* flow = new rich_text_editor::FlowLayout(tiles, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto addTile = [&](const QString& label, const QString& value, const QString& suffix, bool warn) {
        auto* tile = new QFrame(tiles);
        // The name serves as the selector in the tile's style sheet, where a space would end it:
        // "Avg sentence" becomes metric_Avg_sentence. StyleReportCard::tile builds the same name
        // to find the tile again, so both must change together.
        const QString id = QStringLiteral("metric_") + QString(label).replace(QLatin1Char(' '), QLatin1Char('_'));
        tile->setObjectName(id);
        tile->setProperty("warning", warn);
        const QColor amber = QColor::fromRgba(ae::kAmber);
        tile->setStyleSheet(warn ? QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                                       .arg(id, rgba(amber, 0.08), rgba(amber, 0.45))
                                 : QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                                       .arg(id, rgba(currentTheme().colorScheme.onSurface, 0.04)));
        tile->setMinimumWidth(120);
        auto* tc = new QVBoxLayout(tile);
        tc->setContentsMargins(12, 8, 12, 10);
        tc->setSpacing(2);
        auto* name = text(label.toUpper(), tile, 10, true);
        name->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
        tc->addWidget(name);
        auto* row = new QHBoxLayout;
        auto* v = text(value, tile, 18, true);
        v->setObjectName(QStringLiteral("metricValue"));
        // Undoes the wrapping set by text(), so that a value such as "18 words" stays on one line
        // and the tile grows in width instead.
        v->setWordWrap(false);
        if (warn) v->setStyleSheet(QStringLiteral("color: %1;").arg(amber.name()));
        row->addWidget(v);
        if (!suffix.isEmpty()) {
            auto* s = text(suffix, tile, 11);
            s->setObjectName(QStringLiteral("metricSuffix"));
            s->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
            row->addWidget(s, 0, Qt::AlignBottom);
        }
        row->addStretch(1);
        tc->addLayout(row);
        flow->addWidget(tile);
    };
    // The band is worked out from the unrounded reading ease and the number beside it from the
    // rounded one: 64.5 is shown as 65/100, but its band is that of 64.5.
    addTile(QStringLiteral("Readability"), ae::readabilityBand(stats.readingEase),
            QString::number(ae::roundHalfAway(stats.readingEase)) + QStringLiteral("/100"), false);
    addTile(QStringLiteral("Avg sentence"),
            QString::number(ae::roundHalfAway(stats.avgWordsPerSentence)) + QStringLiteral(" words"), QString(), false);
    addTile(QStringLiteral("Adverbs"), QString::number(stats.adverbCount), QString(), ae::adverbWarning(stats));
    addTile(QStringLiteral("Passive voice"), QString::number(stats.passiveCount), QString(), ae::passiveWarning(stats));
    column->addWidget(tiles);

    const auto addList = [&](const QString& heading, const QStringList& values) {
        auto* label = text(heading, this, 12, true);
        label->setObjectName(QStringLiteral("listHeading"));
        column->addWidget(label);
        column->addWidget(pillRow(values, this));
    };
    if (!stats.repeatedWords.isEmpty()) {
        QStringList values;
        // Repeated words carry their count in every pill; the adverbs below pass true, so one used
        // a single time stands there as the bare word.
        for (const WordFrequency& w : stats.repeatedWords) values.append(ae::frequencyPill(w, false));
        addList(QStringLiteral("Overused words"), values);
    }
    if (!stats.topAdverbs.isEmpty()) {
        QStringList values;
        for (const WordFrequency& w : stats.topAdverbs) values.append(ae::frequencyPill(w, true));
        addList(QStringLiteral("Adverbs"), values);
    }
    if (!stats.longSentences.isEmpty()) {
        auto* label = text(QStringLiteral("Long sentences (%1)").arg(stats.longSentences.size()), this, 12, true);
        label->setObjectName(QStringLiteral("listHeading"));
        column->addWidget(label);
        for (const QString& sentence : stats.longSentences) {
            auto* line = text(QStringLiteral("\u201c") + sentence + QStringLiteral("\u201d"), this);
            QFont f = line->font();
            f.setItalic(true);
            line->setFont(f);
            column->addWidget(line);
        }
    }
}

// Takes the label as given to addTile, before it is put in capitals for display. Answers null when
// no tile has that label.
QWidget* StyleReportCard::tile(const QString& label) const {
    QString name = QStringLiteral("metric_") + label;
    return findChild<QWidget*>(name.replace(QLatin1Char(' '), QLatin1Char('_')));
}

// Creates all four pages once; render later switches between them. The actions are tested for
// being empty at each click, so an owner may leave out those it does not need.
AiEditorOutput::AiEditorOutput(OutputActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("aiEditorOutput"));
    stack_ = new QStackedLayout(this);

    progress_ = new MessageView(QString(), QColor(), 0, QStringLiteral("Reading your excerpt..."), this);
    progress_->bodyLabel()->setText(QStringLiteral("The model is analyzing your text."));
    auto* ring = new ProgressCircle(32);
    ring->setProperty("accentColor", primary());
    progress_->addAbove(ring);
    stack_->addWidget(progress_);

    error_ = new MessageView(QStringLiteral("error_outline"), QColor::fromRgba(ae::kRed), 40,
                             QStringLiteral("Analysis failed"), this);
    retry_ = kindButton(QStringLiteral("Try Again"), "filled", nullptr, QStringLiteral("refresh"));
    retry_->setObjectName(QStringLiteral("retryAnalysis"));
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (actions_.retry) actions_.retry();
    });
    error_->addBelow(retry_);
    stack_->addWidget(error_);

    empty_ = new MessageView(QStringLiteral("rate_review"), withOpacity(primary(), 0.35), 64,
                             QStringLiteral("Paste text and click Analyze"), this);
    stack_->addWidget(empty_);

    results_ = new QWidget(this);
    auto* column = new QVBoxLayout(results_);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    editText_ = iconButton(QStringLiteral("edit"), QStringLiteral("Edit text"), results_);
    editText_->setObjectName(QStringLiteral("editText"));
    connect(editText_, &QToolButton::clicked, this, [this] {
        if (actions_.editText) actions_.editText();
    });
    header->addWidget(editText_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    title_ = screenTitle(QString(), results_);
    title_->setObjectName(QStringLiteral("resultsTitle"));
    titles->addWidget(title_);
    subtitle_ = text(QString(), results_);
    subtitle_->setObjectName(QStringLiteral("resultsSubtitle"));
    subtitle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    subtitle_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    applyAll_ = kindButton(QString(), "filled", results_, QStringLiteral("done_all"));
    applyAll_->setObjectName(QStringLiteral("applyAll"));
    connect(applyAll_, &QPushButton::clicked, this, [this] {
        if (actions_.applyAll) actions_.applyAll();
    });
    // Its place stays when it goes: a header of another height would lay out every card again.
    QSizePolicy keep = applyAll_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    applyAll_->setSizePolicy(keep);
    header->addWidget(applyAll_, 0, Qt::AlignTop);
    column->addLayout(header);

    chipScroll_ = new QScrollArea(results_);
    chipScroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport where it fits; a chip row wider than that keeps
    // its minimum width and scrolls sideways.
    chipScroll_->setWidgetResizable(true);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A chip is 30 high by its size hint and the row adds margins of 4 above and below, so 38 of
    // the 44 pixels are taken by the chips.
    chipScroll_->setFixedHeight(44);
    column->addWidget(chipScroll_);
    auto* divider = new QFrame(results_);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(currentTheme().colorScheme.onSurface, 0.12)));
    column->addWidget(divider);
    listScroll_ = new QScrollArea(results_);
    listScroll_->setObjectName(QStringLiteral("resultsList"));
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setWidgetResizable(true);
    // Together with the resizable content this holds the cards to the width of the viewport, so
    // long passages wrap and the list scrolls only downwards.
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(listScroll_, 1);
    stack_->addWidget(results_);
    // A stacked layout shows the page added first, which is the progress page; the invitation has
    // to be chosen explicitly for the time before the first render.
    stack_->setCurrentWidget(empty_);
}

// The order of the tests is the precedence: loading hides an earlier error, and an error hides
// earlier results. The early returns leave the built chips and cards alone, so going back to the
// same results finds the list as it was, with its open explanations.
void AiEditorOutput::render(const EditorState& state, bool narrow) {
    if (state.loading) {
        view_ = View::progress;
        stack_->setCurrentWidget(progress_);
        return;
    }
    if (state.error) {
        view_ = View::error;
        error_->bodyLabel()->setText(*state.error);
        stack_->setCurrentWidget(error_);
        return;
    }
    if (state.isEmpty()) {
        view_ = View::empty;
        empty_->bodyLabel()->setText(narrow ? QStringLiteral("Paste text above and tap Analyze.")
                                            : QStringLiteral("The model will review your excerpt and surface\n"
                                                             "specific, actionable improvements."));
        stack_->setCurrentWidget(empty_);
        return;
    }
    view_ = View::results;
    stack_->setCurrentWidget(results_);
    editText_->setVisible(narrow);
    // Counts all suggestions, also under a filter and after some were applied; only the number on
    // Apply All goes down as they are applied.
    title_->setText(state.summary ? QStringLiteral("%1 Suggestions").arg(state.suggestions.size())
                                  : QStringLiteral("Style Report"));
    subtitle_->setText(state.summary ? *state.summary : ae::statsSubtitle(state.stats));
    const int unapplied = ae::unappliedCount(state.suggestions);
    applyAll_->setText(QStringLiteral("Apply All (%1)").arg(unapplied));
    applyAll_->setVisible(unapplied > 0);
    // Must run before rebuildList, which stores the new results number in builtFor_. After that
    // this test would find no difference, and the chips of the previous analysis would stay.
    if (builtFor_ != state.results) rebuildChips(state);
    for (FilterChip* chip : chips()) {
        const QVariant type = chip->property("type");
        // The "All" chip has no type property and is checked when there is no filter. Setting
        // every chip from the state also undoes the flip a chip makes by itself when clicked, so
        // clicking the active chip does not leave it unchecked.
        chip->setChecked(type.isNull() ? !state.typeFilter : state.typeFilter == type.toString());
    }
    // The filter is compared as an optional, so going from no filter to a type, or back, counts as
    // a change just like going from one type to another.
    if (builtFor_ != state.results || builtFilter_ != state.typeFilter) rebuildList(state);
    const QList<SuggestionCard*> shownCards = cards();
    // The visible part of the list in the list's own coordinates, the same ones as the cards'
    // geometry: scrolled down by 500, it starts at y = 500.
    const QRect onScreen(list_ ? list_->mapFrom(listScroll_->viewport(), QPoint(0, 0)) : QPoint(),
                         listScroll_->viewport()->size());
    // Cards and shown_ run in parallel: with suggestions 1 and 4 shown, shown_ is {1, 4} and the
    // second card takes its mark from suggestion 4. This pass is also what marks fresh cards of
    // suggestions applied earlier, for instance after a change of filter.
    for (qsizetype i = 0; i < shownCards.size() && std::size_t(i) < shown_.size(); ++i)
        shownCards[i]->setApplied(state.suggestions[shown_[std::size_t(i)]].applied,
                                  isVisible() && shownCards[i]->geometry().intersects(onScreen));
}

// Runs for new results only. A change of filter alone keeps the chips, so the chip whose click
// caused it is not deleted during its own signal.
void AiEditorOutput::rebuildChips(const EditorState& state) {
    chipRow_ = new QWidget;
    auto* row = new QHBoxLayout(chipRow_);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    const auto add = [&](const QString& label, int count, QColor colour, std::optional<QString> type) {
        auto* chip = new FilterChip(label, count, colour, chipRow_);
        if (type) chip->setProperty("type", *type);
        // The type is captured by copy, as the list it came from may be replaced while the chip
        // still exists; for "All" it is empty and asks for the filter to be cleared.
        connect(chip, &FilterChip::clicked, this, [this, type] {
            if (actions_.filter) actions_.filter(type);
        });
        row->addWidget(chip);
    };
    if (!state.suggestions.empty()) {
        add(QStringLiteral("All"), int(state.suggestions.size()), primary(), std::nullopt);
        for (const auto& [type, count] : ae::typeCounts(state.suggestions))
            add(ae::typeLabel(type), count, ae::typeColor(type), type);
    }
    row->addStretch(1);
    // The scroll area takes ownership and deletes the previous row with its chips, so no pointer
    // to an old chip may be kept. The layout is filled first, because a content widget given its
    // layout only afterwards would not show.
    chipScroll_->setWidget(chipRow_);
    chipScroll_->setVisible(!state.suggestions.empty());
}

// Makes the list anew for one pair of results number and filter, and records that pair so the next
// render can tell whether it still fits. Open explanations close, since the cards are new.
void AiEditorOutput::rebuildList(const EditorState& state) {
    builtFor_ = state.results;
    builtFilter_ = state.typeFilter;
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("resultsColumn"));
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(0, 8, 8, 24);
    column->setSpacing(12);
    // The filter does not touch the report: it heads the list under each type, and is left out for
    // a text without words.
    if (state.stats && state.stats->wordCount > 0) column->addWidget(new StyleReportCard(*state.stats, list_));
    shown_ = ae::visibleSuggestions(state.suggestions, state.typeFilter);
    // Without a summary there was no analysis, only statistics, so an empty list is expected and
    // gets no message. With a summary and nothing to show, the line in the else branch stands in
    // for the cards.
    if (!state.summary || !shown_.empty()) {
        for (const std::size_t index : shown_) {
            // The captured index is the position in state.suggestions, not the row on screen, so
            // the callback names the right suggestion under any filter. It stays valid only as
            // long as the owner keeps the order, or raises the results number when it changes.
            auto* card = new SuggestionCard(state.suggestions[index], [this, index] {
                if (actions_.apply) actions_.apply(index);
            }, list_);
            column->addWidget(card);
        }
    } else {
        auto* none = text(QStringLiteral("No suggestions for this filter."), list_);
        none->setObjectName(QStringLiteral("noMatch"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: palette(placeholder-text); padding: 24px;"));
        column->addWidget(none);
    }
    // Takes up the spare height, so a few cards stay at the top at their natural size instead of
    // being spread over the viewport.
    column->addStretch(1);
    listScroll_->setWidget(list_);
}

// The labels keep their last text while another page is shown, so this and the next two accessors
// answer an empty text unless their page is the current one.
QString AiEditorOutput::title() const { return view_ == View::results ? title_->text() : QString(); }
QString AiEditorOutput::subtitle() const { return view_ == View::results ? subtitle_->text() : QString(); }
QString AiEditorOutput::errorText() const { return view_ == View::error ? error_->bodyLabel()->text() : QString(); }
QLabel* AiEditorOutput::progressLine() const { return progress_->bodyLabel(); }
QString AiEditorOutput::emptyLine() const { return empty_->bodyLabel()->text(); }

QList<FilterChip*> AiEditorOutput::chips() const {
    // Asks for visibility relative to the results page, so the answer holds even while the pane is
    // not on screen. The list is empty before the first results and whenever the chip bar was
    // hidden for lack of suggestions.
    return chipRow_ && chipScroll_->isVisibleTo(results_) ? chipRow_->findChildren<FilterChip*>() : QList<FilterChip*>();
}

// The children come in the order they were created, which is that of shown_; render relies on this
// to pair cards with suggestions. Empty until a first list has been built.
QList<SuggestionCard*> AiEditorOutput::cards() const {
    return list_ ? list_->findChildren<SuggestionCard*>() : QList<SuggestionCard*>();
}

StyleReportCard* AiEditorOutput::styleReport() const { return list_ ? list_->findChild<StyleReportCard*>() : nullptr; }

bool AiEditorOutput::showsNoMatch() const { return list_ && list_->findChild<QLabel*>(QStringLiteral("noMatch")); }

}  // namespace tessarine_studio::tools::ai_editor_views
