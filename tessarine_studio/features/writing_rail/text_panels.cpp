/*
 * Builds two rail panels over the scene currently open in the editor. The style panel shows a
 * placeholder first, then analyses the scene text once the event loop runs and rebuilds its whole
 * body from the result; pills and sentence buttons lead back into the editor by searching the
 * current text for the flagged words. The blog panel instead converts the scene to Markdown and
 * HTML once, in its constructor, and its buttons copy those stored strings. Both panels ask the
 * context for the current editor state at the time they need it, and cope with there being none.
 */
#include "features/writing_rail/text_panels.h"

#include "features/writing_rail/panel_texts.h"
#include "features/writing_rail/rail_layout.h"
#include "features/writing_rail/rail_style.h"

#include "ui/components/material_icon.h"

#include "book/delta_convert.h"
#include "ui/theme/theme_fonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

namespace {

// The style sheet selects by object name, so the fill and border apply to the tile and not to the
// labels inside it. An empty suffix adds no label. The returned tile belongs to parent.
QWidget* metricTile(const QString& label, const QString& value, const QString& suffix, bool warn, QWidget* parent) {
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("styleTile"));
    tile->setAttribute(Qt::WA_StyledBackground, true);
    const QString border = warn ? QStringLiteral("rgba(184,138,59,77)") : QStringLiteral("rgba(255,255,255,15)");
    const QString fill = warn ? QStringLiteral("rgba(184,138,59,26)") : QStringLiteral("rgba(255,255,255,8)");
    // The two-argument arg() fills %1 with the fill and %2 with the border in one pass, leaving %3
    // for the radius; swapping the arguments would swap the colours.
    tile->setStyleSheet(
        QStringLiteral("QWidget#styleTile { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(fill, border)
            .arg(railPx(12)));
    tile->setProperty("warn", warn);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(railPx(10), railPx(8), railPx(10), railPx(8));
    auto* l = new QLabel(label.toUpper(), tile);
    QFont small = l->font();
    setScaledSize(small, small, 0.75);
    l->setFont(small);
    l->setStyleSheet(QStringLiteral("color: rgba(242,235,221,140);"));
    column->addWidget(l);
    auto* row = new QHBoxLayout;
    auto* v = new QLabel(value, tile);
    // Uses the label as passed in, not its upper-case form, so the value in the "Adverbs" tile is
    // named styleValue_Adverbs.
    v->setObjectName(QStringLiteral("styleValue_") + label);
    QFont big = v->font();
    big.setBold(true);
    setScaledSize(big, big, 1.2);
    v->setFont(big);
    v->setStyleSheet(QStringLiteral("color: %1;").arg(warn ? kRailAmber.name() : QStringLiteral("#F2EBDD")));
    row->addWidget(v);
    if (!suffix.isEmpty()) {
        auto* s = new QLabel(suffix, tile);
        s->setFont(small);
        row->addWidget(s, 0, Qt::AlignBottom);
    }
    row->addStretch(1);
    column->addLayout(row);
    return tile;
}

QPushButton* pill(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("stylePill"));
    b->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; padding: %2px %3px; }")
                         .arg(railPx(11))
                         .arg(railPx(2))
                         .arg(railPx(9)));
    return b;
}

// Lays the pills out in left-aligned rows, starting a new row when the next pill would not fit.
// words must have at least as many entries as labels, because both are read with the same index:
// labels[i] is shown, words[i] is what a click passes to jump.
void addPills(QVBoxLayout* column, const QStringList& labels, const QStringList& words, QWidget* parent,
              const std::function<void(const QString&)>& jump) {
    QHBoxLayout* row = nullptr;
    int width = 0;
    const int max = railPx(kRailPanelWidth - 40);
    for (int i = 0; i < labels.size(); ++i) {
        QPushButton* b = pill(labels[i], parent);
        const int w = b->sizeHint().width() + railPx(6);
        // With a max of 300 and pills of 120, 130 and 90 (gap included), the first two reach 250
        // and the third would make 340, so it opens a second row. A pill wider than max still gets
        // a row of its own.
        if (!row || width + w > max) {
            if (row) row->addStretch(1);
            row = new QHBoxLayout;
            row->setSpacing(railPx(6));
            column->addLayout(row);
            width = 0;
        }
        width += w;
        // Copied because the click comes long after the caller's word list has gone out of scope;
        // the lambda holds its own copy of jump for the same reason.
        const QString word = words[i];
        QObject::connect(b, &QPushButton::clicked, parent, [jump, word] { jump(word); });
        row->addWidget(b);
    }
    // The loop adds the stretch to a row only when the next one starts, so the last row gets its
    // stretch here. With no labels there is no row at all.
    if (row) row->addStretch(1);
}

}  // namespace

StylePanel::StylePanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    setObjectName(QStringLiteral("stylePanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(railPx(16), railPx(14), railPx(16), railPx(16));
    body_->setSpacing(railPx(10));
    scroll->setWidget(content);
    outer->addWidget(scroll);
    render();
    // Deferred so that the constructor returns with the placeholder in place instead of waiting
    // for the analysis. Having this as the context object drops the call if the panel is destroyed
    // first.
    QTimer::singleShot(0, this, &StylePanel::analyze);
}

// No open editor and an editor that yields no text both come back as an empty string, so callers
// need no separate check.
QString StylePanel::text() const {
    DocumentEditorState* state = context_.editor.currentState();
    if (!state) return {};
    return state->getPlainText().value_or(QString());
}

void StylePanel::analyze() {
    stats_ = TextStats::analyze(text());
    render();
}

// Searches the text as it is now, not as it was when analysed, so the position found takes later
// edits into account. If the word or sentence has since been removed, the click does nothing.
void StylePanel::jumpTo(const QString& flagged) {
    const auto found = findFlaggedText(text(), flagged);
    if (!found) return;
    if (DocumentEditorState* state = context_.editor.currentState())
        state->selectAndScrollToAnchor(found->first, found->second);
}

// Rebuilds the body from stats_ alone, and can run any number of times because it clears the
// layout first. Unset stats_ means not analysed yet and gives the placeholder; a word count of
// zero means analysed but empty and gives the hint. The tiles and lists are built only past both
// checks.
void StylePanel::render() {
    QWidget* content = body_->parentWidget();
    clearRailLayout(body_);
    if (!stats_) {
        auto* spinner = makeCentredMessage(QStringLiteral("…"), content);
        body_->addWidget(spinner);
        return;
    }
    if (stats_->wordCount == 0) {
        body_->addWidget(
            makeCentredMessage(QStringLiteral("Write something in this scene to see style stats."), content));
        body_->addStretch(1);
        return;
    }
    auto* top = new QHBoxLayout;
    auto* note = new QLabel(QStringLiteral("On-device — no AI, updates when you refresh."), content);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgba(242,235,221,150);"));
    auto* refresh = new QToolButton(content);
    refresh->setObjectName(QStringLiteral("styleRefresh"));
    refresh->setToolTip(QStringLiteral("Re-analyze scene"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh"), railPx(18), railPrimary()));
    connect(refresh, &QToolButton::clicked, this, &StylePanel::analyze);
    top->addWidget(note, 1);
    top->addWidget(refresh);
    body_->addLayout(top);

    const TextStats& s = *stats_;
    auto* grid = new QGridLayout;
    grid->setSpacing(railPx(8));
    // The band is the large value and the rounded score its suffix: a score of 62.6 shows as
    // "63/100" beside the band.
    grid->addWidget(metricTile(QStringLiteral("Readability"), readingEaseBand(s.readingEase),
                               QString::number(std::lround(s.readingEase)) + QStringLiteral("/100"), false, content),
                    0, 0);
    grid->addWidget(metricTile(QStringLiteral("Avg sentence"),
                               QString::number(std::lround(s.avgWordsPerSentence)) + QStringLiteral(" words"),
                               QString(), false, content),
                    0, 1);
    grid->addWidget(
        metricTile(QStringLiteral("Adverbs"), QString::number(s.adverbCount), QString(), adverbsWarn(s), content), 1,
        0);
    grid->addWidget(
        metricTile(QStringLiteral("Passive"), QString::number(s.passiveCount), QString(), passiveWarns(s), content), 1,
        1);
    body_->addLayout(grid);

    // The guarded pointer turns null when the panel is destroyed, so a copy of this lambda held by
    // a button never calls into a dead panel.
    const auto jump = [self = QPointer<StylePanel>(this)](const QString& word) {
        if (self) self->jumpTo(word);
    };
    if (!s.repeatedWords.isEmpty()) {
        body_->addWidget(makeSectionLabel(QStringLiteral("OVERUSED WORDS"), content));
        QStringList labels, words;
        for (const auto& w : s.repeatedWords) {
            // The pill text carries the count but the jump needs the bare word: "very ×7" is shown
            // while "very" is searched for.
            labels << w.word + QStringLiteral(" ×") + QString::number(w.count);
            words << w.word;
        }
        addPills(body_, labels, words, content, jump);
    }
    if (!s.topAdverbs.isEmpty()) {
        body_->addWidget(makeSectionLabel(QStringLiteral("ADVERBS"), content));
        QStringList labels, words;
        for (const auto& w : s.topAdverbs) {
            labels << adverbPillText(w);
            words << w.word;
        }
        addPills(body_, labels, words, content, jump);
    }
    if (!s.longSentences.isEmpty()) {
        body_->addWidget(makeSectionLabel(QStringLiteral("LONG SENTENCES (%1)").arg(s.longSentences.size()), content));
        for (const QString& sentence : s.longSentences) {
            // A push button does not wrap its own text, so the sentence goes into a word-wrapped
            // label laid out inside it.
            auto* b = new QPushButton(content);
            b->setObjectName(QStringLiteral("styleSentence"));
            auto* label = new QLabel(QStringLiteral("“") + sentence + QStringLiteral("”"), b);
            label->setWordWrap(true);
            QFont f = label->font();
            f.setItalic(true);
            label->setFont(f);
            auto* inner = new QVBoxLayout(b);
            inner->addWidget(label);
            // The button's own size hint comes from its text and icon, which are empty here, and
            // not from the inner label. Without this minimum, a sentence that wraps over several
            // lines would be cut off.
            b->setMinimumHeight(label->heightForWidth(railPx(kRailPanelWidth - 60)) + railPx(16));
            // The sentence is captured by value because the next analysis replaces the stats it
            // came from.
            connect(b, &QPushButton::clicked, this, [jump, sentence] { jump(sentence); });
            body_->addWidget(b);
        }
    }
    body_->addStretch(1);
}

// The scene is read and converted here and nowhere else in the class, so the preview and both
// copies stay as they were when the panel was built, whatever is edited afterwards.
BlogExportPanel::BlogExportPanel(const RailPanelContext& context, QWidget* parent)
    : RailPanel(parent), context_(context) {
    setObjectName(QStringLiteral("blogExportPanel"));
    std::optional<std::string> json;
    if (DocumentEditorState* state = context_.editor.currentState())
        if (const auto content = state->getSceneContentJson()) json = content->toStdString();
    // Passes the converter a view into json, or nullopt when there is no editor or no content. The
    // view is valid because json outlives both calls below. Each format is converted separately,
    // so an exception in one leaves the other usable.
    const auto convert = [&json](auto fn) {
        try {
            return QString::fromStdString(fn(json ? std::optional<std::string_view>(*json) : std::nullopt));
        } catch (const std::exception&) {
            return QString();  // content of the wrong shape copies as nothing
        }
    };
    markdown_ = convert([](auto j) { return tessarine_export::DeltaConvert::toMarkdown(j); });
    html_ = convert([](auto j) { return tessarine_export::DeltaConvert::toHtml(j); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(railPx(16), railPx(14), railPx(16), railPx(16));
    column->setSpacing(railPx(10));
    auto* intro = new QLabel(
        QStringLiteral("Copy this scene as Markdown or HTML, then paste into Substack, Medium, WordPress, or Ghost."),
        content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    // kind names the button and also begins the confirmation message: "HTML" gives copyAsHTML and
    // "HTML copied to clipboard." The click handler captures kind and text by value since these
    // parameters end with the call.
    const auto button = [&](const QString& icon, const QString& label, const QString& kind, const QString& text) {
        auto* b = new QPushButton(materialIcon(icon, railPx(16), Qt::white), label, content);
        b->setObjectName(QStringLiteral("copyAs") + kind);
        b->setProperty("accent", true);
        connect(b, &QPushButton::clicked, this, [this, kind, text] { copy(kind, text); });
        column->addWidget(b);
    };
    button(QStringLiteral("notes"), QStringLiteral("Copy as Markdown"), QStringLiteral("Markdown"), markdown_);
    button(QStringLiteral("code"), QStringLiteral("Copy as HTML"), QStringLiteral("HTML"), html_);
    column->addWidget(makeSectionLabel(QStringLiteral("PREVIEW (MARKDOWN)"), content));
    preview_ = new QLabel(markdown_.isEmpty() ? QStringLiteral("(empty)") : markdown_, content);
    preview_->setObjectName(QStringLiteral("blogPreview"));
    // A label guesses the format by default, and Markdown containing HTML tags could then be
    // rendered instead of shown as source.
    preview_->setTextFormat(Qt::PlainText);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview_->setWordWrap(true);
    preview_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    // Takes its size from the label's current font, so this has to come before setFont replaces
    // that font.
    setScaledSize(mono, preview_->font(), 0.85);
    preview_->setFont(mono);
    // Caps the preview at 24 lines plus the padding above and below: a line spacing of 15 gives
    // 360 plus railPx(20). The copy button still uses the full text.
    preview_->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 24 + railPx(20));
    preview_->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,40); border-radius: %1px; padding: %2px; }")
                                .arg(railPx(10))
                                .arg(railPx(10)));
    column->addWidget(preview_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

QString BlogExportPanel::previewText() const { return preview_->text(); }

// Text of nothing but whitespace counts as empty and leaves the clipboard alone. Trimming serves
// only that test; what is copied keeps its leading and trailing whitespace.
void BlogExportPanel::copy(const QString& kind, const QString& text) {
    if (text.trimmed().isEmpty()) {
        context_.services.showMessage(this, QStringLiteral("Nothing to copy in this scene yet."), 4000);
        return;
    }
    context_.services.copyText(text);
    context_.services.showMessage(this, kind + QStringLiteral(" copied to clipboard."), 1000);
}

}  // namespace tessarine_studio
