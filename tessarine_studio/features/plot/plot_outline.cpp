/*
 * Shows a plot as a tree of books, parts, acts, chapters and scenes, with columns for the scene
 * details. setData passes new data to the model, which flattens it into one node list, and then
 * restores the open sections and the scroll position. The delegate draws rows straight from those
 * nodes, and clicked maps a row's kind and the click's place to a command, a menu or a toggle.
 * Nodes are rebuilt as a whole, so anything kept across a rebuild is held by key and not by index
 * or pointer.
 */
#include "features/plot/plot_outline.h"

#include "features/plot/plot_menu.h"

#include "features/plot/plot_texts.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_colors.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace tessarine_studio {

using namespace plot_views;
using tessarine_client::PlotChapter;
using tessarine_client::PlotPart;
using tessarine_client::PlotScene;
using Kind = PlotOutlineModel::Kind;

namespace {

// Shared by the painting, rowMenuRect and the click test, so the drawn menu sign and the area that
// reacts stay together.
constexpr int kMenuWidth = 32;
constexpr int kBeat = 100, kPov = 100, kStatus = 90, kTarget = 100;

QColor tinted(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

// The right-hand cells of a scene row, from the row's right edge.
struct SceneCells {
    QRect title, beat, pov, status, target;
};
// Places the cells from right to left and gives the title what is left. For a row from 0 to 799
// the target starts at 687, status at 597, pov at 497 and beat at 397, and the title gets 369
// pixels from x = 20, which ends 8 pixels before the beat.
SceneCells sceneCells(const QRect& row) {
    SceneCells c;
    int right = row.right() - 12;
    c.target = QRect(right - kTarget, row.top(), kTarget, row.height());
    right -= kTarget;
    c.status = QRect(right - kStatus, row.top(), kStatus, row.height());
    right -= kStatus;
    c.pov = QRect(right - kPov, row.top(), kPov, row.height());
    right -= kPov;
    c.beat = QRect(right - kBeat, row.top(), kBeat, row.height());
    right -= kBeat;
    // A row too narrow for the fixed columns gives a title of width 0, not a negative one.
    c.title = QRect(row.left() + 20, row.top(), std::max(0, right - row.left() - 28), row.height());
    return c;
}

class OutlineDelegate final : public QStyledItemDelegate {
public:
    explicit OutlineDelegate(PlotOutlineModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // Only the height matters here; the width is left at 0. A change to a height must suit the
    // text layout in paintRow.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const auto* n = model_->node(index);
        if (!n) return {0, 0};
        switch (n->kind) {
            case Kind::book:
                return {0, 48};
            case Kind::part:
                return {0, 44};
            case Kind::act:
                return {0, 40};
            case Kind::chapter:
                return {0, 34};
            case Kind::scene:
                // A summary adds a second line of text, so the row grows from 34 to 46 pixels.
                return {0, n->scene && n->scene->summary ? 46 : 34};
            case Kind::note:
                return {0, 32};
            case Kind::ungrouped:
                return {0, 40};
        }
        return {0, 30};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Exceptions must not escape through Qt's painting code, so the drawing runs inside
        // runGuarded.
        runGuarded(QStringLiteral("PlotOutline"), [&] { paintRow(*painter, option, index); });
    }

private:
    void paintRow(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        const auto* n = model_->node(index);
        if (!n) return;
        const QColor accent = model_->data().accent;
        const QRect r = option.rect;
        const bool hovered = option.state & QStyle::State_MouseOver;
        // The view uses the same painter for the rows that follow. The restore at the end undoes
        // fonts, pens and hints, so no branch of the switch may return early.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        switch (n->kind) {
            case Kind::book:
                p.fillRect(r, tinted(accent, 0.06));
                p.setPen(QPen(tinted(accent, 0.25), 1.5));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.setPen(accent);
                p.setFont(plot_paint::font(15, QFont::Bold));
                // Keeps 112 pixels free on the right for the chapter count and the menu sign.
                p.drawText(r.adjusted(8, 0, -kMenuWidth - 80, 0), Qt::AlignVCenter | Qt::AlignLeft, n->text);
                break;
            case Kind::part:
                p.fillRect(r, tinted(accent, 0.04));
                p.setPen(accent);
                p.setFont(plot_paint::font(10, QFont::Black, 1.5));
                p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("PART"));
                p.setPen(TessarineColors::ink);
                p.setFont(plot_paint::font(14, QFont::DemiBold));
                // Starts at 52 to clear the word PART, which is drawn from 8 in its own smaller
                // font.
                p.drawText(r.adjusted(52, 0, -kMenuWidth - 80, 0), Qt::AlignVCenter | Qt::AlignLeft, n->detail);
                break;
            case Kind::act: {
                p.setPen(accent);
                p.setFont(plot_paint::font(11, QFont::Black, 1.5));
                p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, n->text);
                // Measured while the label's font is still set, because the italic font below
                // would give another width. The 20 pixels are the gap before the description.
                const int w = QFontMetrics(p.font()).horizontalAdvance(n->text) + 20;
                QFont italic = plot_paint::font(12);
                italic.setItalic(true);
                p.setFont(italic);
                p.setPen(TessarineColors::softInk);
                // The last 110 pixels stay free for the chapter count, so a long description is
                // cut with an ellipsis before it gets there.
                const QRect d = r.adjusted(8 + w, 0, -110, 0);
                p.drawText(d, Qt::AlignVCenter | Qt::AlignLeft,
                           QFontMetrics(italic).elidedText(n->detail, Qt::ElideRight, d.width()));
                break;
            }
            case Kind::chapter: {
                p.setPen(QPen(QColor(0, 0, 0, 25), 1));
                p.drawLine(r.topLeft(), r.topRight());
                p.setPen(TessarineColors::ink);
                p.setFont(plot_paint::font(13, QFont::DemiBold));
                p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, n->text);
                if (!n->detail.isEmpty()) {
                    const int w = QFontMetrics(p.font()).horizontalAdvance(n->text) + 16;
                    QFont italic = plot_paint::font(12);
                    italic.setItalic(true);
                    p.setFont(italic);
                    p.setPen(TessarineColors::softInk);
                    const QRect d = r.adjusted(8 + w, 0, -12, 0);
                    p.drawText(d, Qt::AlignVCenter | Qt::AlignLeft,
                               QFontMetrics(italic).elidedText(n->detail, Qt::ElideRight, d.width()));
                }
                break;
            }
            case Kind::scene: {
                // Can be dereferenced without a test because addScope stores the scene in each
                // node of this kind.
                const PlotScene& s = *n->scene;
                // The selected scene comes from the view data, since the tree's own selection is
                // switched off. Its fill takes precedence over the hover fill.
                const bool selected = idText(s.id) == model_->data().selectedSceneId;
                if (selected) p.fillRect(r, tinted(accent, 0.08));
                else if (hovered) p.fillRect(r, tinted(accent, 0.05));
                const SceneCells c = sceneCells(r);
                const QString status = text(s.status);
                const QColor statusColour = QColor::fromRgba(plot_texts::statusColor(status));
                plot_paint::drawDot(p, QPointF(r.left() + 8, r.center().y()), 6, statusColour);
                p.setPen(TessarineColors::ink);
                p.setFont(plot_paint::font(13, QFont::DemiBold));
                const bool hasSummary = s.summary.has_value();
                // With a summary the cell is split into two lines. In a 46 pixel row the title
                // gets 19 pixels from y = 4 and the summary 19 pixels from y = 23, which leaves 4
                // at the top and bottom.
                const QRect titleRect = hasSummary ? c.title.adjusted(0, 4, 0, -c.title.height() / 2) : c.title;
                p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                           QFontMetrics(p.font()).elidedText(text(s.title), Qt::ElideRight, c.title.width()));
                if (hasSummary) {
                    p.setPen(TessarineColors::softInk);
                    p.setFont(plot_paint::font(12));
                    p.drawText(c.title.adjusted(0, c.title.height() / 2, 0, -4), Qt::AlignVCenter | Qt::AlignLeft,
                               QFontMetrics(p.font()).elidedText(text(s.summary), Qt::ElideRight, c.title.width()));
                }
                // The chip is 18 pixels high, so starting 9 above the centre puts it in the middle
                // of the row. A scene without a beat tag leaves the cell empty.
                if (s.beatTag)
                    plot_paint::drawChip(p, QPointF(c.beat.left(), c.beat.center().y() - 9), text(s.beatTag), accent,
                                         0.12, plot_paint::font(9, QFont::Black), 4, 18);
                p.setPen(TessarineColors::ink);
                p.setFont(plot_paint::font(12));
                // The name is cut at 94 pixels so that it stays clear of the status chip, and a
                // dash stands for no character.
                p.drawText(c.pov, Qt::AlignVCenter | Qt::AlignLeft,
                           s.povCharacter
                               ? QFontMetrics(p.font()).elidedText(text(s.povCharacter), Qt::ElideRight, kPov - 6)
                               : QStringLiteral("\u2014"));
                plot_paint::drawChip(p, QPointF(c.status.left(), c.status.center().y() - 9),
                                     plot_texts::statusLabel(status), statusColour, 0.15,
                                     plot_paint::font(10, QFont::Bold), 4, 18);
                p.setPen(TessarineColors::ink);
                p.setFont(plot_paint::font(12));
                p.drawText(c.target, Qt::AlignVCenter | Qt::AlignRight,
                           s.targetWordCount ? formatWords(*s.targetWordCount) : QStringLiteral("\u2014"));
                break;
            }
            case Kind::note: {
                QFont italic = plot_paint::font(12);
                italic.setItalic(true);
                p.setFont(italic);
                p.setPen(TessarineColors::softInk);
                p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, n->text);
                break;
            }
            case Kind::ungrouped:
                p.setPen(TessarineColors::softInk);
                p.setFont(plot_paint::font(11, QFont::Black, 1.5));
                p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, n->text);
                break;
        }
        // This text is a plain count on most rows, but on the ungrouped row it is the label of a
        // command and takes the accent colour. Book and part rows shift it left by the menu's
        // width, so it ends 44 pixels before the edge and not 12.
        if (!n->right.isEmpty()) {
            const bool button = n->kind == Kind::ungrouped;
            p.setPen(button ? accent : TessarineColors::softInk);
            p.setFont(plot_paint::font(12, button ? QFont::DemiBold : QFont::Normal));
            const int menu = (n->kind == Kind::book || n->kind == Kind::part) ? kMenuWidth : 0;
            p.drawText(r.adjusted(0, 0, -12 - menu, 0), Qt::AlignVCenter | Qt::AlignRight, n->right);
        }
        if (n->kind == Kind::book || n->kind == Kind::part) {
            p.setPen(TessarineColors::softInk);
            p.setFont(plot_paint::font(16, QFont::Bold));
            p.drawText(QRect(r.right() - kMenuWidth, r.top(), kMenuWidth, r.height()), Qt::AlignCenter,
                       QStringLiteral("\u22ee"));
        }
        p.restore();
    }

    // Not owned. The outline creates the model as its own child and the delegate as a child of the
    // tree.
    PlotOutlineModel* model_;
};

// The column titles over the scene rows.
class OutlineHeader final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {400, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        runGuarded(QStringLiteral("PlotOutline"), [&] {
            QPainter p(this);
            p.setPen(TessarineColors::softInk);
            p.setFont(plot_paint::font(10, QFont::Black, 1.2));
            // Uses the same function as the scene rows, so a changed column width moves titles and
            // cells together. The right-hand cells are measured from the right edge, which keeps
            // them independent of how deep a scene is indented.
            const SceneCells c = sceneCells(rect().adjusted(28, 0, -2, 0));
            p.drawText(c.title, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("SCENE"));
            p.drawText(c.beat, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("BEAT"));
            p.drawText(c.pov, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("POV"));
            p.drawText(c.status, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("STATUS"));
            p.drawText(c.target, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("TARGET"));
        });
    }
};

}  // namespace

// ---- model ----

int PlotOutlineModel::add(Node node, int parent) {
    // A node's id is its place in nodes_, and a negative parent makes it a top-level row. The
    // parent has to be added before its children, and ids hold until the next rebuild.
    node.parent = parent;
    nodes_.push_back(std::move(node));
    const int id = int(nodes_.size()) - 1;
    // Children are recorded after the push, by id, because the push may move the list and break
    // references into it.
    if (parent < 0) roots_.push_back(id);
    else nodes_[std::size_t(parent)].children.push_back(id);
    return id;
}

// Adds the rows of one scope, which is a book or the chapters outside any book. Acts hold chapters
// and chapters hold scenes, and they stand below a part where a section has one.
void PlotOutlineModel::addScope(const std::vector<PlotChapter>& chapters, const std::vector<PlotPart>& parts,
                                QString scopeKey, int parent) {
    // Keys are taken by value: adding nodes moves the node list.
    auto addActs = [&](const std::vector<ActGroup>& groups, QString key, int under) {
        for (const ActGroup& group : groups) {
            Node act;
            act.kind = Kind::act;
            // Act labels can recur in other books and parts, so the key starts with that of the
            // scope or part. Collapsing an act in one part therefore leaves an act of the same
            // name in another part open.
            act.key = key + QStringLiteral(":act:") + group.label;
            act.text = group.label.toUpper();
            act.detail = group.description;
            act.right = QStringLiteral("%1 chapters").arg(group.chapters.size());
            const int actId = add(std::move(act), under);
            for (const PlotChapter& chapter : group.chapters) {
                Node row;
                row.kind = Kind::chapter;
                // Keyed by the record's id alone, so a chapter that moves to another act or part
                // keeps its collapsed state.
                row.key = QStringLiteral("chapter:") + idText(chapter.id);
                // Number and title together, such as "3. The Storm".
                row.text = QStringLiteral("%1. %2").arg(chapter.chapterNumber).arg(text(chapter.title));
                row.detail = text(chapter.summary);
                const int rowId = add(std::move(row), actId);
                for (const PlotScene& scene : scenesInOrder(chapter)) {
                    Node s;
                    s.kind = Kind::scene;
                    s.key = QStringLiteral("scene:") + idText(scene.id);
                    s.text = text(scene.title);
                    // The node keeps its own copy, from which the delegate paints and the click
                    // handler takes the id.
                    s.scene = scene;
                    add(std::move(s), rowId);
                }
            }
        }
    };
    for (const ScopeSection& section : outlineScopeSections(chapters, parts, data_.structure)) {
        // Chapters that belong to no part get their acts directly under the scope, with no row in
        // between.
        if (!section.part) {
            addActs(section.acts, scopeKey, parent);
            continue;
        }
        Node part;
        part.kind = Kind::part;
        part.key = QStringLiteral("part:") + idText(section.part->id);
        part.text = QStringLiteral("PART");
        part.detail = text(section.part->title);
        part.right = QStringLiteral("%1 ch").arg(section.chapterCount);
        part.part = section.part;
        const int partId = add(std::move(part), parent);
        // An empty part would otherwise open to nothing, so it gets a note as its one child.
        if (section.chapterCount == 0) {
            Node note;
            note.kind = Kind::note;
            note.key = nodes_[std::size_t(partId)].key + QStringLiteral(":empty");
            note.text = QStringLiteral("No chapters in this part yet.");
            add(std::move(note), partId);
        } else {
            addActs(section.acts, nodes_[std::size_t(partId)].key, partId);
        }
    }
}

void PlotOutlineModel::rebuild(const PlotViewData& data) {
    // All indexes handed out earlier become invalid with this reset, as their ids refer to the old
    // node list. The data and the nodes are both replaced before the reset ends, so views do not
    // see a mixture.
    beginResetModel();
    // Copied first because addScope reads the structure from data_ and lists refers into it. The
    // lists pointer must not be null.
    data_ = data;
    nodes_.clear();
    roots_.clear();
    const PlotLists& lists = *data_.lists;
    for (const auto& book : lists.books) {
        const auto& chapters = lists.chaptersForBook(book.id);
        const auto parts = lists.partsForBook(book.id);
        Node n;
        n.kind = Kind::book;
        n.key = QStringLiteral("book:") + idText(book.id);
        n.text = QStringLiteral("Book %1: %2").arg(book.bookNumber).arg(text(book.title));
        n.right = QStringLiteral("%1 ch").arg(chapters.size());
        n.book = book;
        const int bookId = add(std::move(n), -1);
        // The note needs both to be empty: a book with parts but no chapters shows its parts, and
        // each of them has a note of its own.
        if (chapters.empty() && parts.empty()) {
            Node note;
            note.kind = Kind::note;
            note.key = nodes_[std::size_t(bookId)].key + QStringLiteral(":empty");
            note.text = QStringLiteral("No chapters yet. Use the menu above to add one.");
            add(std::move(note), bookId);
        } else {
            addScope(chapters, parts, nodes_[std::size_t(bookId)].key, bookId);
        }
    }
    if (!lists.chapters.empty()) {
        // The heading separates these chapters from the books above. Without books there is
        // nothing to separate, so it is left out.
        if (!lists.books.empty()) {
            Node n;
            n.kind = Kind::ungrouped;
            n.key = QStringLiteral("ungrouped");
            n.text = QStringLiteral("UNGROUPED");
            n.right = QStringLiteral("+ New Part");
            add(std::move(n), -1);
        }
        // The parent is -1, so these rows stand beside the heading and not below it. The heading
        // has no children and cannot be collapsed.
        addScope(lists.chapters, lists.ungroupedParts(), QStringLiteral("plot"), -1);
    }
    endResetModel();
}

// The index's internal id is the node's place in the list. An invalid index gives null, which
// index and rowCount take to mean the top level. The pointer is good until the nodes are rebuilt.
const PlotOutlineModel::Node* PlotOutlineModel::node(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() >= nodes_.size()) return nullptr;
    return &nodes_[index.internalId()];
}

// A linear search that returns an invalid index when no node has the key, which is how callers
// learn that a row does not exist.
QModelIndex PlotOutlineModel::indexOfKey(const QString& key) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].key != key) continue;
        const auto& siblings = nodes_[i].parent < 0 ? roots_ : nodes_[std::size_t(nodes_[i].parent)].children;
        // An index needs the row among its siblings, not the place in the list, so the position is
        // looked up in the parent's children or in the roots.
        const auto row = std::find(siblings.begin(), siblings.end(), int(i)) - siblings.begin();
        return createIndex(int(row), 0, quintptr(i));
    }
    return {};
}

QModelIndex PlotOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const auto* p = node(parent);
    const auto& list = p ? p->children : roots_;
    if (row >= int(list.size())) return {};
    return createIndex(row, 0, quintptr(list[std::size_t(row)]));
}

// The row in the result is the parent's own position, so it is searched for among the
// grandparent's children, or among the roots when the parent is at the top level.
QModelIndex PlotOutlineModel::parent(const QModelIndex& child) const {
    const auto* n = node(child);
    if (!n || n->parent < 0) return {};
    const Node& p = nodes_[std::size_t(n->parent)];
    const auto& siblings = p.parent < 0 ? roots_ : nodes_[std::size_t(p.parent)].children;
    const auto row = std::find(siblings.begin(), siblings.end(), n->parent) - siblings.begin();
    return createIndex(int(row), 0, quintptr(n->parent));
}

int PlotOutlineModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    const auto* p = node(parent);
    return int(p ? p->children.size() : roots_.size());
}

int PlotOutlineModel::columnCount(const QModelIndex&) const { return 1; }

// Serves the text and the key. Colours, details and scene cells have no role, because the delegate
// takes them from the node itself.
QVariant PlotOutlineModel::data(const QModelIndex& index, int role) const {
    const auto* n = node(index);
    if (!n) return {};
    if (role == Qt::DisplayRole) return n->text;
    if (role == NodeRole) return n->key;
    return {};
}

// ---- view ----

PlotOutline::PlotOutline(QWidget* parent)
    : QWidget(parent), model_(new PlotOutlineModel(this)), tree_(new QTreeView(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(0);
    column->addWidget(new OutlineHeader(this));
    column->addWidget(tree_);
    tree_->setModel(model_);
    tree_->setItemDelegate(new OutlineDelegate(model_, tree_));
    tree_->setHeaderHidden(true);
    // Heights depend on the kind of row and on the summary, and with uniform heights the tree
    // would measure a single row and use its height for all.
    tree_->setUniformRowHeights(false);
    // The hover fill needs mouse moves without a pressed button.
    tree_->setMouseTracking(true);
    // A single click already toggles a section in clicked, and a double click would toggle it once
    // more.
    tree_->setExpandsOnDoubleClick(false);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::NoFocus);
    tree_->setIndentation(16);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Remembers the key, which outlives a rebuild where the index does not. Changes made by
    // setData are skipped, so the set holds just what the author did.
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (!rebuilding_)
            if (const auto* n = model_->node(i)) collapsed_.insert(n->key);
    });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (!rebuilding_)
            if (const auto* n = model_->node(i)) collapsed_.remove(n->key);
    });
    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // The click's own place, not the pointer's now: a click that did not come from the
        // pointer (keyboard, assistive tools) has no pointer place.
        runGuarded(QStringLiteral("PlotOutline"), [&] { clicked(index, releasedAt_); });
    });
    // Qt calls the filter installed last first, so the release point is stored before the tree
    // handles the same event and emits clicked.
    tree_->viewport()->installEventFilter(this);
}

bool PlotOutline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease)
        releasedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The release is just noted here and passed on, since the tree needs it to recognise the
    // click.
    return QWidget::eventFilter(watched, event);
}

void PlotOutline::setData(const PlotViewData& data) {
    // The reset loses both the scroll position and the open sections, so the position is read
    // before it.
    const int scroll = tree_->verticalScrollBar()->value();
    rebuilding_ = true;
    model_->rebuild(data);
    // Every section starts expanded, except those the author collapsed.
    std::function<void(const QModelIndex&)> expand = [&](const QModelIndex& parent) {
        for (int row = 0; row < model_->rowCount(parent); ++row) {
            const QModelIndex i = model_->index(row, 0, parent);
            // Rows without children have nothing to expand.
            if (model_->rowCount(i) == 0) continue;
            if (!collapsed_.contains(model_->node(i)->key)) tree_->expand(i);
            // Goes on below a collapsed row as well, so that its inner sections are already open
            // when the author expands it.
            expand(i);
        }
    };
    expand(QModelIndex());
    rebuilding_ = false;
    // Comes after the expanding, because the scroll range depends on which rows are open. A value
    // past the end of a shorter outline is limited by the scroll bar.
    tree_->verticalScrollBar()->setValue(scroll);
}

// Walks the nodes depth first and not the visible rows, so the contents of collapsed sections are
// included. A part's text is just "PART", so its title is added from the detail.
QStringList PlotOutline::rowTexts() const {
    QStringList out;
    std::function<void(int)> walk = [&](int id) {
        const auto& n = model_->nodes()[std::size_t(id)];
        out << (n.kind == PlotOutlineModel::Kind::part ? n.text + QLatin1Char(' ') + n.detail : n.text);
        for (int c : n.children) walk(c);
    };
    for (int r : model_->roots()) walk(r);
    return out;
}

// In the coordinates of the tree's viewport, and empty when the outline has no such scene.
QRect PlotOutline::sceneRowRect(const QString& sceneId) const {
    return tree_->visualRect(model_->indexOfKey(QStringLiteral("scene:") + sceneId));
}

QRect PlotOutline::rowMenuRect(const QString& key) const {
    const QRect r = tree_->visualRect(model_->indexOfKey(key));
    if (r.isEmpty()) return {};
    // QRect's right edge is the last pixel inside, hence the + 1. A row from 0 to 799 gives 768 to
    // 799, the same 32 pixels that pass the test x > 767 in clicked.
    return QRect(r.right() - kMenuWidth + 1, r.top(), kMenuWidth, r.height());
}

void PlotOutline::clicked(const QModelIndex& index, const QPoint& viewPos) {
    const auto* n = model_->node(index);
    if (!n) return;
    const QRect r = tree_->visualRect(index);
    switch (n->kind) {
        case Kind::scene:
            // Commands that were not set are skipped. The node is not used after the call, since a
            // command that leads to setData would replace the nodes.
            if (commands_.selectScene) commands_.selectScene(idText(n->scene->id));
            return;
        case Kind::ungrouped:
            // The last 120 pixels act as the "+ New Part" button: with a right edge of 799, that
            // is x from 680. The empty argument stands for a part outside any book.
            if (viewPos.x() > r.right() - 120 && commands_.createPart) commands_.createPart(std::nullopt);
            return;
        case Kind::book:
        case Kind::part:
            // A click on the menu sign opens the menu and leaves the section as it was. Anywhere
            // else on the row falls through to the toggle.
            if (viewPos.x() > r.right() - kMenuWidth) {
                showMenu(*n, tree_->viewport()->mapToGlobal(viewPos));
                return;
            }
            break;
        default:
            break;
    }
    // Reached for acts, chapters, notes, and books or parts clicked outside the menu area. The
    // tree's signals then update collapsed_, since no rebuild is running.
    if (model_->rowCount(index) > 0) tree_->setExpanded(index, !tree_->isExpanded(index));
}

void PlotOutline::showMenu(const PlotOutlineModel::Node& n, const QPoint& globalPos) {
    // The outline is the parent that PlotMenu watches, so a chosen command is dropped if the
    // outline is destroyed first. The menu deletes itself on closing and needs no cleanup here.
    auto* menu = new PlotMenu(this);
    if (n.book) {
        // The entries hold a copy because they run after the menu has closed, when a rebuild may
        // have replaced the node behind n.
        const auto book = *n.book;
        menu->addEntry(QStringLiteral("add"), QStringLiteral("New Chapter"), [this, book] {
            if (commands_.createChapter) commands_.createChapter(book.id);
        });
        menu->addEntry(QStringLiteral("view_agenda"), QStringLiteral("New Part"), [this, book] {
            // The same command as on the ungrouped row, but with this book's id, so the new part
            // belongs to the book.
            if (commands_.createPart) commands_.createPart(book.id);
        });
        menu->addEntry(QStringLiteral("edit"), QStringLiteral("Rename"), [this, book] {
            if (commands_.renameBook) commands_.renameBook(book);
        });
        menu->addDangerEntry(QStringLiteral("Delete"), [this, book] {
            if (commands_.deleteBook) commands_.deleteBook(book);
        });
    } else if (n.part) {
        // Copied for the same reason as the book above.
        const auto part = *n.part;
        menu->addEntry(QStringLiteral("add"), QStringLiteral("New Chapter"), [this, part] {
            if (commands_.addChapterToPart) commands_.addChapterToPart(part);
        });
        menu->addEntry(QStringLiteral("edit"), QStringLiteral("Rename"), [this, part] {
            if (commands_.renamePart) commands_.renamePart(part);
        });
        menu->addDangerEntry(QStringLiteral("Delete"), [this, part] {
            if (commands_.deletePart) commands_.deletePart(part);
        });
    }
    // Returns at once while the menu stays open, so nothing after this call could rely on the
    // author's choice.
    menu->popup(globalPos);
}

}  // namespace tessarine_studio
