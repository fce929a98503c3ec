/*
 * Searches the project's scenes as the user types and moves the editor to a chosen match. Building
 * the panel starts loading the scene texts; when they are in, the index is made and runSearch is
 * called, as it is on each change of the query or the case toggle. A search refreshes the live
 * text, the matches and the current position in turn, then render updates the controls and the
 * result model. The model only points into the panel's members, so a change to them has to be
 * followed by render.
 */
#include "features/writing_rail/search_panel.h"

#include "features/writing_rail/rail_style.h"
#include "features/writing_rail/scene_text_loader.h"

#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"
#include "ui/components/material_icon.h"
#include "ui/theme/theme_fonts.h"

#include <QAbstractListModel>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

// Presents the matches as rows without copying them; labels and snippets are worked out when a
// view asks for a row. The display role carries the label, the user role the snippet as HTML, and
// the role after it whether the row is the current one.
class SearchResultsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Called even when the pointers are the same as before, since what they point at has changed;
    // the reset makes the view drop everything it knew about the rows.
    void set(const ManuscriptSearchIndex* index, const SearchMatches* matches, const LiveSceneText* live, int current) {
        beginResetModel();
        index_ = index;
        live_ = live;
        matches_ = matches;
        current_ = current;
        endResetModel();
    }
    // Repaints the old and the new row without a reset, which keeps the scroll position. The
    // bounds checks cover an index that no longer fits the matches.
    void setCurrent(int current) {
        const int old = current_;
        current_ = current;
        if (old >= 0 && old < rowCount()) Q_EMIT dataChanged(this->index(old), this->index(old));
        if (current >= 0 && current < rowCount()) Q_EMIT dataChanged(this->index(current), this->index(current));
    }
    // A flat list: a valid parent has no children, and before the first set there are no rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !matches_ ? 0 : static_cast<int>(matches_->size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || !matches_ || i.row() >= rowCount()) return {};
        const SearchMatch m = (*matches_)[i.row()];
        const SearchEntry& e = index_->entries()[m.entry];
        if (role == Qt::DisplayRole) return searchResultLabel(e.chapterTitle, e.sceneTitle, e.sceneNumber);
        if (role == Qt::UserRole) {
            // Cut from the live text where there is one, because the match positions were found in
            // that text and would not fit an older copy.
            const SearchSnippet s = searchSnippet(index_->textOf(m, *live_), m.start, m.end);
            const bool current = i.row() == current_;
            const QString matchStyle = current ? QStringLiteral("color:#6366F1;background:rgba(99,102,241,40);")
                                               : QStringLiteral("color:#FFD54F;background:rgba(255,213,79,40);");
            // The manuscript's text is escaped so that its angle brackets are not read as tags.
            // The four values go in with one arg call, which replaces them in a single pass; with
            // chained calls, a %3 typed in a scene would be taken for a marker.
            return QStringLiteral("%1<b style=\"%2\">%3</b>%4")
                .arg(s.before.toHtmlEscaped(), matchStyle, s.match.toHtmlEscaped(), s.after.toHtmlEscaped());
        }
        if (role == Qt::UserRole + 1) return i.row() == current_;
        return {};
    }

private:
    // Borrowed from the panel and never freed here; they have to stay valid for as long as the
    // view can ask for rows.
    const ManuscriptSearchIndex* index_ = nullptr;
    const SearchMatches* matches_ = nullptr;
    const LiveSceneText* live_ = nullptr;
    int current_ = 0;
};

namespace {

// A result card: the label on a small line above at most three lines of snippet.
class ResultDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The fixed part matches the spacing in paint: 4 + 4 around the card, 6 + 6 inside it and 4
    // under the label make 24 units, the same as 16 + 8 here. Change the two together, or the
    // third snippet line is cut off.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QFontMetrics fm(option.font);
        return QSize(option.rect.width(), railPx(16) + fm.height() + fm.lineSpacing() * 3 + railPx(8));
    }
    // Draws the card, then the elided label, then the snippet through a text document, since a
    // plain drawText would not render the highlight's markup. The save and restore pair undoes the
    // shift, clip, font and pen before the next row is drawn.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(railPx(12), railPx(4), -railPx(12), -railPx(4));
        const bool current = index.data(Qt::UserRole + 1).toBool();
        p->setPen(current ? QColor(0x63, 0x66, 0xF1) : QColor(255, 255, 255, 20));
        p->setBrush(current ? QColor(0x63, 0x66, 0xF1, 40) : QColor(255, 255, 255, 10));
        p->drawRoundedRect(card, railPx(10), railPx(10));
        QFont small = option.font;
        setScaledSize(small, small, 0.8);
        p->setFont(small);
        p->setPen(QColor(242, 235, 221, 150));
        const QRect inner = card.adjusted(railPx(10), railPx(6), -railPx(10), -railPx(6));
        // drawText takes a baseline here, so the font's ascent is added to place the top of the
        // letters at the inner edge.
        p->drawText(inner.left(), inner.top() + QFontMetrics(small).ascent(),
                    QFontMetrics(small).elidedText(index.data().toString(), Qt::ElideRight, inner.width()));
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        doc.setDocumentMargin(0);
        doc.setDefaultStyleSheet(QStringLiteral("body { color: #F2EBDD; }"));
        doc.setHtml(QStringLiteral("<body>") + index.data(Qt::UserRole).toString() + QStringLiteral("</body>"));
        // The width has to be set before drawing, as it decides where the snippet wraps.
        doc.setTextWidth(inner.width());
        const int top = inner.top() + QFontMetrics(small).height() + railPx(4);
        const int maxHeight = QFontMetrics(option.font).lineSpacing() * 3;
        p->translate(inner.left(), top);
        // Set after the translate, so the rectangle is in the snippet's own coordinates. It cuts
        // off whatever wraps beyond three lines.
        p->setClipRect(QRect(0, 0, inner.width(), maxHeight));
        doc.drawContents(p, QRectF(0, 0, inner.width(), maxHeight));
        p->restore();
    }
};

}  // namespace

// Builds the controls first and loads last, because buildIndex may finish at once when there is no
// project, and render reads the widgets and the loading flags together.
SearchPanel::SearchPanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    setObjectName(QStringLiteral("searchPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(railPx(12), railPx(12), railPx(12), railPx(8));
    column->setSpacing(railPx(8));

    auto* fieldRow = new QHBoxLayout;
    query_ = new QLineEdit(this);
    query_->setObjectName(QStringLiteral("searchQuery"));
    query_->setPlaceholderText(QStringLiteral("Search manuscript..."));
    query_->addAction(materialIcon(QStringLiteral("search"), railPx(18), kRailLightInk), QLineEdit::LeadingPosition);
    fieldRow->addWidget(query_, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("searchClear"));
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setIcon(materialIcon(QStringLiteral("close"), railPx(16), kRailLightInk));
    clear_->hide();
    // Clearing the field emits textChanged, which runs the search and brings back the hint; no
    // further reset is needed here.
    connect(clear_, &QToolButton::clicked, this, [this] {
        query_->clear();
        query_->setFocus();
    });
    fieldRow->addWidget(clear_);
    column->addLayout(fieldRow);

    auto* row = new QHBoxLayout;
    caseToggle_ = new QToolButton(this);
    caseToggle_->setObjectName(QStringLiteral("searchCase"));
    caseToggle_->setText(QStringLiteral("Aa"));
    caseToggle_->setToolTip(QStringLiteral("Case sensitive"));
    caseToggle_->setCheckable(true);
    connect(caseToggle_, &QToolButton::toggled, this, [this](bool on) {
        caseSensitive_ = on;
        caseToggle_->setStyleSheet(on ? QStringLiteral("color: %1; font-weight: bold;").arg(railPrimary().name())
                                      : QString());
        runSearch();
    });
    row->addWidget(caseToggle_);
    row->addStretch(1);
    ring_ = new QProgressBar(this);
    // An empty range makes Qt show a busy bar instead of a percentage.
    ring_->setRange(0, 0);
    ring_->setFixedSize(railPx(36), railPx(4));
    row->addWidget(ring_);
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("searchCounter"));
    row->addWidget(counter_);
    prev_ = new QToolButton(this);
    prev_->setObjectName(QStringLiteral("searchPrevious"));
    prev_->setToolTip(QStringLiteral("Previous"));
    prev_->setIcon(materialIcon(QStringLiteral("keyboard_arrow_up"), railPx(18), kRailLightInk));
    connect(prev_, &QToolButton::clicked, this, &SearchPanel::previous);
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("searchNext"));
    next_->setToolTip(QStringLiteral("Next"));
    next_->setIcon(materialIcon(QStringLiteral("keyboard_arrow_down"), railPx(18), kRailLightInk));
    connect(next_, &QToolButton::clicked, this, &SearchPanel::next);
    row->addWidget(prev_);
    row->addWidget(next_);
    column->addLayout(row);

    body_ = new QStackedWidget(this);
    empty_ = new QLabel(body_);
    empty_->setObjectName(QStringLiteral("searchEmpty"));
    empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color: rgba(242,235,221,150); padding-top: %1px;").arg(railPx(24)));
    list_ = new QListView(body_);
    list_->setObjectName(QStringLiteral("searchResults"));
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use its height for the rest, which holds because sizeHint
    // does not look at the row's content.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->setItemDelegate(new ResultDelegate(list_));
    model_ = new SearchResultsModel(list_);
    list_->setModel(model_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { jumpTo(i.row()); });
    body_->addWidget(empty_);
    body_->addWidget(list_);
    column->addWidget(body_, 1);

    connect(query_, &QLineEdit::textChanged, this, [this] { runSearch(); });
    // Waits for the event loop so that the panel can be put in place before it takes the focus.
    // With query_ as the context object, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, query_, [q = query_] { q->setFocus(); });
    buildIndex();
    render();
}

SearchPanel::~SearchPanel() = default;

// Keeps the query, the matches and the index, which covers the whole project; the next search
// takes its live text from the new scene.
void SearchPanel::setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                           const std::optional<RailChapter>& chapter) {
    context_.sceneId = sceneId;
    context_.chapter = chapter;
}

// Collects the scenes of the loaded project and starts loading their texts. The index stays empty
// until the loader reports that all of them have ended.
void SearchPanel::buildIndex() {
    loading_ = true;
    const auto* project = context_.container->read(initialLoadProvider).valueOrNull();
    // Two cases end here: the provider has no value, or its value holds no project. Both count as
    // indexed, so a query then shows that nothing was found rather than a blank.
    if (!project || !*project) {
        loading_ = false;
        indexed_ = true;
        return;
    }
    // Shared by the load function and the finished handler. The handler may move the entries out
    // because no load is running any more when it is called.
    auto entries = std::make_shared<std::vector<SearchEntry>>(searchEntriesOf(**project));
    loader_ = new SceneTextLoader(this);
    // Copied into locals so that the load function does not capture the panel, which may be closed
    // while a load is waiting.
    ProviderContainer* container = context_.container;
    const DocumentEditorRef editor = context_.editor;
    const auto railScene = context_.sceneId;
    connect(loader_, &SceneTextLoader::finished, this, [this, entries] {
        // Entries and texts belong together by position: text 4 is the text of entry 4. Neither
        // list may be sorted or filtered alone.
        index_ = ManuscriptSearchIndex(std::move(*entries), loader_->takeTexts());
        loading_ = false;
        indexed_ = true;
        // Gives results for a query that was typed while the texts were still loading.
        runSearch();
    });
    loader_->start(
        static_cast<int>(entries->size()), [entries, container, editor, railScene](int i) -> QCoro::Task<QString> {
            const auto id = (*entries)[i].sceneId;
            // The scene open in the editor is read from there, since its text may be ahead of the
            // stored content. If the editor shows another scene or has no text, the stored content
            // is loaded instead.
            if (railScene && *railScene == id) {
                if (DocumentEditorState* state = editor.currentState(); state && state->focusedSceneId() == id)
                    if (auto text = state->getPlainText()) co_return *text;
            }
            const auto content = co_await container->read(sceneContentProvider(OptionalId(id)).future());
            // A scene without stored content is indexed as empty text, which keeps its place in
            // the list.
            co_return content ? deltaToPlainText(std::string_view(*content)) : QString();
        });
}

// Pairs the open scene's index entry with its present text in the editor. There is none unless the
// editor has focused and loaded the rail's scene, so that another scene's text is not searched
// under the wrong entry.
std::optional<std::pair<int, QString>> SearchPanel::liveText() const {
    if (!context_.sceneId) return std::nullopt;
    DocumentEditorState* state = context_.editor.currentState();
    if (!state || state->focusedSceneId() != context_.sceneId || !state->isLoaded(*context_.sceneId))
        return std::nullopt;
    const int entry = index_.entryOf(*context_.sceneId);
    const auto text = state->getPlainText();
    // A negative entry means that the index does not hold the scene, as is the case while it is
    // still being built.
    if (entry < 0 || !text) return std::nullopt;
    return std::make_pair(entry, *text);
}

void SearchPanel::runSearch() {
    const QString query = query_->text();
    // Refreshed before the search, because the matches are positions in this text and the snippets
    // are cut from it later.
    live_ = liveText();
    matches_ = index_.searchLazily(query, caseSensitive_, live_);
    // A new search starts at its first match, without moving the editor; that happens in jumpTo.
    current_ = 0;
    render();
}

// Makes match i current and shows it in the editor. An index outside the matches is ignored, which
// covers clicks on a row that is no longer there.
void SearchPanel::jumpTo(int i) {
    if (matches_.empty() || i < 0 || i >= matches_.size()) return;
    const SearchMatch m = matches_[i];
    const auto sceneId = index_.entries()[m.entry].sceneId;
    if (DocumentEditorState* state = context_.editor.currentState()) {
        // Editor calls take a start and a length: a match from 120 to 126 is passed as 120 and 6.
        // The highlight is left pending for whichever scene holds the match, while the scroll
        // below is made at once only if that is the rail's scene.
        state->setPendingHighlight(sceneId, m.start, m.end - m.start);
        if (context_.sceneId && *context_.sceneId == sceneId)
            state->selectAndScrollToAnchor(m.start, m.end - m.start, sceneId);
    }
    current_ = i;
    // Updates just the rows concerned and the counter; a full render would reset the model and
    // lose the list's position.
    model_->setCurrent(i);
    list_->scrollTo(model_->index(i));
    counter_->setText(counterText());
}

// Steps from current_, so after a fresh search the step starts at the first match.
void SearchPanel::next() {
    if (matches_.empty()) return;
    jumpTo(nextMatchIndex(current_, matches_.size()));
}

void SearchPanel::previous() {
    if (matches_.empty()) return;
    jumpTo(previousMatchIndex(current_, matches_.size()));
}

// Counts from one for the reader: current_ 2 among 7 matches reads "3 of 7". It is empty without a
// query or while the texts load.
QString SearchPanel::counterText() const {
    if (query_->text().isEmpty() || loading_) return {};
    if (matches_.empty()) return QStringLiteral("No results");
    return QStringLiteral("%1 of %2").arg(current_ + 1).arg(matches_.size());
}

QString SearchPanel::emptyText() const { return body_->currentWidget() == empty_ ? empty_->text() : QString(); }

// Brings all controls in line with the query, the loading flags and the matches. While loading,
// the busy bar takes the place of the counter and the arrows.
void SearchPanel::render() {
    const bool hasText = !query_->text().isEmpty();
    clear_->setVisible(hasText);
    ring_->setVisible(loading_);
    counter_->setVisible(!loading_ && hasText);
    prev_->setVisible(!loading_ && hasText);
    next_->setVisible(!loading_ && hasText);
    prev_->setEnabled(!matches_.empty());
    next_->setEnabled(!matches_.empty());
    counter_->setText(counterText());
    // Handed over before the pages are switched, so the list never appears with rows of the
    // previous search.
    model_->set(&index_, &matches_, &live_, current_);
    if (hasText && !matches_.empty()) {
        body_->setCurrentWidget(list_);
        return;
    }
    body_->setCurrentWidget(empty_);
    QFont f = empty_->font();
    // Italic marks the hint for an empty field; messages about a query are upright.
    f.setItalic(!hasText);
    empty_->setFont(f);
    // Three cases: the hint without a query, "No matches found" once the index exists, and a blank
    // while it is being built, so that a search is not called fruitless before the texts are in.
    if (!hasText) empty_->setText(QStringLiteral("Search across all scenes in your manuscript"));
    else if (indexed_) empty_->setText(QStringLiteral("No matches found"));
    else empty_->setText(QString());
}

}  // namespace tessarine_studio
