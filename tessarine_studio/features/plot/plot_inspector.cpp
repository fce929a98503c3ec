/*
 * Builds the details panel for one plot scene, in a light or a dark look fixed at construction.
 * The constructor sets up only the outer frame and an empty scroll area. setScene() stores the
 * scene and accent colour, then rebuild() throws away the previous content and makes every widget
 * anew from those two values. Only the status can be changed in place, and that choice, like the
 * close, edit and delete clicks, leaves through a callback the owner may set. The panel never
 * alters its stored scene itself, so new data shows only after another setScene().
 */
#include "features/plot/plot_inspector.h"

#include "features/plot/plot_texts.h"
#include "features/plot/plot_view_model.h"
#include "core/state/guarded.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using plot_views::formatWords;
using plot_views::text;

namespace {

// Writes a colour for a style sheet with its alpha as a fraction from 0 to 1. QColor::name() gives
// "#rrggbb" and drops the alpha, so tinted colours go through here while solid ones use name().
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
// Replaces the alpha rather than multiplying it: a half transparent colour tinted with 0.12 ends
// at about 0.12, not 0.06. The colour is taken by value, so the caller's accent stays as it was.
QColor tinted(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

QIcon dotIcon(const QColor& colour) {
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined contents, so it is cleared before drawing. The 8 px circle starts
    // at 2, which leaves a 2 px clear margin on each side of the 12 px square.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 8, 8));
    return QIcon(pixmap);
}

}  // namespace

// No content exists until the first setScene(): statusChooser() is null and shownTexts() is empty
// before then.
PlotSceneDetails::PlotSceneDetails(Look look, QWidget* parent)
    : QFrame(parent), look_(look), scroll_(new QScrollArea(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll_);
    // With a resizable widget the content follows the viewport's width, so long labels wrap. That
    // is what lets the horizontal scroll bar be switched off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The style rules are tied to the object names, so the frame's border and background don't
    // spread to the widgets inside. Renaming an object means changing its selector too. Only the
    // inspector has a fixed width; the overlay's size is left to its owner.
    if (look_ == Look::inspector) {
        setObjectName(QStringLiteral("plotInspector"));
        setFixedWidth(kInspectorWidth);
        setStyleSheet(QStringLiteral("#plotInspector { background: white; border-left: 1px solid rgba(0,0,0,0.12); }"));
    } else {
        setObjectName(QStringLiteral("plotOverlay"));
        // No backdrop blur in Qt Widgets: a translucent dark fill stands in for it.
        setStyleSheet(
            QStringLiteral("#plotOverlay { background: rgba(20,24,56,0.92); border: 1px solid rgba(255,255,255,0.18);"
                           " border-radius: 14px; } #plotOverlay QLabel { color: white; }"));
        // The scroll area must not paint its own background, or it would cover the translucent
        // fill of the frame.
        scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
    }
}

void PlotSceneDetails::setScene(const tessarine_client::PlotScene& scene, const QColor& accent) {
    scene_ = scene;
    accent_ = accent;
    rebuild();
}

// Rebuilds everything instead of updating single labels, because which fields exist at all depends
// on the scene's optional values. Pointers taken earlier from statusChooser() are dead after this
// runs.
void PlotSceneDetails::rebuild() {
    const bool dark = look_ == Look::overlay;
    // Null on the first call, which delete accepts. Later it takes all child widgets with it, the
    // status chooser included, so status_ is cleared in the same step.
    delete content_;
    status_ = nullptr;
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("plotDetailsContent"));
    content_->setStyleSheet(dark ? QStringLiteral("#plotDetailsContent { background: transparent; }")
                                 : QStringLiteral("#plotDetailsContent { background: white; }"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    const QString ink = dark ? QStringLiteral("white") : QStringLiteral("#1d1f33");
    const QString muted = dark ? QStringLiteral("rgba(255,255,255,0.55)") : QStringLiteral("#8a8ca6");

    // The helpers below return widgets without a parent; the layout they are put in gives them
    // one, and content_ then owns them. They capture locals of this method by reference, so they
    // must not be used in a slot that runs later.
    auto label = [&](const QString& t, const QString& style) {
        auto* l = new QLabel(t);
        l->setWordWrap(true);
        l->setStyleSheet(style);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        return l;
    };
    // Stacks a small heading over its content. The heading is stored in capitals, not just styled
    // so: "Word target" appears in shownTexts() as "WORD TARGET".
    auto field = [&](const QString& name, QWidget* content) {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        v->addWidget(
            label(name.toUpper(),
                  QStringLiteral("color:%1; font-size:10px; font-weight:800; letter-spacing:1px;").arg(muted)));
        v->addWidget(content);
        return box;
    };
    auto chip = [&](const QString& value) {
        return label(
            value,
            dark ? QStringLiteral("color: rgba(255,255,255,0.8); font-size:12px;")
                 : QStringLiteral("background:#EDEEF8; border-radius:6px; padding:4px 8px; color:%1; font-weight:600;")
                       .arg(ink));
    };
    auto placeholder = [&](const QString& t) {
        return label(t, QStringLiteral("color:%1; font-style:italic;").arg(muted));
    };
    // Wrapping off and a Maximum width policy keep the coloured background as narrow as the text;
    // a plain label would stretch across the column.
    auto beatTag = [&](const QString& t) {
        auto* l = label(
            t, QStringLiteral(
                   "background:%1; color:%2; border-radius:4px; padding:2px 6px; font-size:10px; font-weight:900;")
                   .arg(rgba(tinted(accent_, 0.12)), accent_.name()));
        l->setWordWrap(false);
        l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        return l;
    };
    // Two halves of equal stretch. With b null, a gets the whole row, as for the overlay's status
    // when the scene has no beat.
    auto pair = [&](QWidget* a, QWidget* b) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(a, 1);
        if (b) h->addWidget(b, 1);
        return row;
    };

    // Header: the scene's number and the close button.
    auto* header = new QHBoxLayout;
    auto* tag = label(
        QStringLiteral("SCENE %1").arg(scene_.sceneNumber),
        QStringLiteral("background:%1; color:%2; border-radius:4px; padding:3px 8px; font-size:10px; font-weight:800;")
            .arg(rgba(tinted(accent_, dark ? 0.35 : 0.12)), dark ? QStringLiteral("white") : accent_.name()));
    tag->setWordWrap(false);
    header->addWidget(tag);
    header->addStretch(1);
    auto* close = new QToolButton;
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    close->setObjectName(QStringLiteral("closeDetails"));
    if (!dark) close->setToolTip(QStringLiteral("Close inspector"));
    close->setStyleSheet(QStringLiteral("color:%1; border:none;").arg(muted));
    // The callback is looked up at the click, so the owner can set or replace it after setScene().
    // An unset one makes the button do nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        runGuarded(QStringLiteral("PlotSceneDetails"), [&] {
            if (onClose) onClose();
        });
    });
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(label(text(scene_.title),
                            QStringLiteral("color:%1; font-size:%2px; font-weight:700;").arg(ink).arg(dark ? 18 : 22)));

    // The status chooser: the five statuses; a change only when it differs from the stored one.
    status_ = new QComboBox;
    status_->setObjectName(QStringLiteral("sceneStatus"));
    // Each entry keeps the raw status as item data beside its display label; the slot below reads
    // the data, so labels can change without affecting what is sent.
    for (const QString& s : plot_texts::sceneStatuses())
        status_->addItem(dotIcon(QColor::fromRgba(plot_texts::statusColor(s))), plot_texts::statusLabel(s), s);
    // Entries were added in the order of sceneStatuses(), so a position in that list is also the
    // combo box index. Both must keep using the same list.
    status_->setCurrentIndex(int(plot_texts::sceneStatuses().indexOf(plot_texts::shownStatus(text(scene_.status)))));
    if (dark)
        status_->setStyleSheet(QStringLiteral(
            "QComboBox { color:white; background: rgba(255,255,255,0.08); border:1px solid rgba(255,255,255,0.2);"
            " border-radius:6px; padding:3px 8px; } QComboBox QAbstractItemView { background:#141838; color:white; }"));
    // activated fires only when the user picks an entry, so setting the index above reports
    // nothing. It also fires when the current entry is picked again, hence the comparison with the
    // stored status.
    connect(status_, &QComboBox::activated, this, [this](int index) {
        // The comparison uses scene_.status, not the entry shown before. After a pick the chooser
        // shows the new status while scene_ holds the old one until the owner calls setScene().
        runGuarded(QStringLiteral("PlotSceneDetails"), [&] {
            const QString chosen = status_->itemData(index).toString();
            if (const auto change = plot_views::statusChange(text(scene_.status), chosen); change && onStatus)
                onStatus(*change);
        });
    });

    // A summary that is present but empty counts as missing: the inspector then shows its
    // placeholder, the overlay leaves the field out.
    const bool hasSummary = scene_.summary && !scene_.summary->empty();
    const QString none = dark ? QStringLiteral("\u2014") : QStringLiteral("Unset");
    // The inspector keeps a place for most unset values, with a placeholder or "Unset". The
    // overlay is shorter: it drops unset fields and has no scene type or manuscript link. Both
    // branches must place status_, which has no parent until then.
    if (!dark) {
        column->addWidget(field(QStringLiteral("Summary"),
                                hasSummary ? label(text(scene_.summary), QStringLiteral("color:%1;").arg(ink))
                                           : placeholder(QStringLiteral("Add a summary\u2026"))));
        column->addWidget(
            pair(field(QStringLiteral("POV"), chip(scene_.povCharacter ? text(scene_.povCharacter) : none)),
                 field(QStringLiteral("Location"), chip(scene_.location ? text(scene_.location) : none))));
        column->addWidget(
            pair(field(QStringLiteral("Status"), status_),
                 field(QStringLiteral("Scene Type"), chip(scene_.sceneType ? text(scene_.sceneType) : none))));
        column->addWidget(field(QStringLiteral("Beat"), scene_.beatTag
                                                            ? static_cast<QWidget*>(beatTag(text(scene_.beatTag)))
                                                            : placeholder(QStringLiteral("No beat assigned"))));
        auto* gmc = new QFrame;
        gmc->setObjectName(QStringLiteral("gmc"));
        gmc->setStyleSheet(
            QStringLiteral("#gmc { background:%1; border-radius:8px; }").arg(rgba(tinted(accent_, 0.06))));
        auto* g = new QVBoxLayout(gmc);
        // The braced list needs one type for all three pairs, so goal, conflict and outcome must
        // keep the same type. The pairs hold copies of the values.
        for (const auto& [name, value] :
             {std::pair{QStringLiteral("GOAL"), scene_.goal}, std::pair{QStringLiteral("CONFLICT"), scene_.conflict},
              std::pair{QStringLiteral("OUTCOME"), scene_.outcome}}) {
            auto* row = new QHBoxLayout;
            auto* l = label(name, QStringLiteral("color:%1; font-size:10px; font-weight:800;").arg(accent_.name()));
            // A fixed label width lines up the values of the three rows; the stretch of 1 gives
            // each value the rest of the row.
            l->setFixedWidth(70);
            row->addWidget(l);
            row->addWidget(value ? label(text(value), QStringLiteral("color:%1;").arg(ink))
                                 : placeholder(QStringLiteral("Add\u2026")),
                           1);
            g->addLayout(row);
        }
        column->addWidget(gmc);
        // Tests whether a target is set, not its size, so a target of 0 is still shown.
        if (scene_.targetWordCount)
            column->addWidget(field(QStringLiteral("Word target"),
                                    label(formatWords(*scene_.targetWordCount) + QStringLiteral(" words"),
                                          QStringLiteral("color:%1; font-size:20px; font-weight:900;").arg(ink))));
        if (scene_.linkedSceneId)
            column->addWidget(label(QStringLiteral("\u26d3  Linked to a manuscript scene"),
                                    QStringLiteral("background:%1; border-radius:6px; padding:6px; color:%2;")
                                        .arg(rgba(tinted(accent_, 0.08)), ink)));
    } else {
        column->addWidget(
            pair(field(QStringLiteral("Status"), status_),
                 scene_.beatTag ? field(QStringLiteral("Beat"), beatTag(text(scene_.beatTag))) : nullptr));
        if (hasSummary) {
            auto* summary = label(text(scene_.summary), QStringLiteral("color: rgba(255,255,255,0.8);"));
            // Limits the summary to about four lines: with a line spacing of 15 px the label can
            // be at most 15 * 4 + 2 = 62 px high.
            summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 4 + 2);
            column->addWidget(field(QStringLiteral("Summary"), summary));
        }
        // One set value is enough to show both fields, and the other gets a dash. With only a
        // location, POV reads "—".
        if (scene_.povCharacter || scene_.location)
            column->addWidget(
                pair(field(QStringLiteral("POV"), chip(scene_.povCharacter ? text(scene_.povCharacter) : none)),
                     field(QStringLiteral("Location"), chip(scene_.location ? text(scene_.location) : none))));
        if (scene_.goal || scene_.conflict || scene_.outcome) {
            auto* gmc = new QFrame;
            gmc->setObjectName(QStringLiteral("darkGmc"));
            gmc->setStyleSheet(QStringLiteral("#darkGmc { background: rgba(255,255,255,0.06); border-radius:8px; }"));
            auto* g = new QVBoxLayout(gmc);
            for (const auto& [name, value] : {std::pair{QStringLiteral("GOAL"), scene_.goal},
                                              std::pair{QStringLiteral("CONFLICT"), scene_.conflict},
                                              std::pair{QStringLiteral("OUTCOME"), scene_.outcome}}) {
                // Unlike the inspector, the overlay has no placeholder rows here; an unset or
                // empty value gets no row.
                if (!value || value->empty()) continue;
                auto* row = new QHBoxLayout;
                // The accent is brightened, since the plain colour could be hard to read on the
                // dark fill.
                auto* l = label(
                    name,
                    QStringLiteral("color:%1; font-size:10px; font-weight:800;").arg(accent_.lighter(150).name()));
                l->setFixedWidth(70);
                row->addWidget(l);
                row->addWidget(label(text(value), QStringLiteral("color: rgba(255,255,255,0.85);")), 1);
                g->addLayout(row);
            }
            column->addWidget(gmc);
        }
        if (scene_.targetWordCount)
            column->addWidget(field(QStringLiteral("Word target"),
                                    label(formatWords(*scene_.targetWordCount) + QStringLiteral(" words"),
                                          QStringLiteral("color:white; font-size:16px; font-weight:900;"))));
    }
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(dark ? QStringLiteral("color: rgba(255,255,255,0.15);")
                             : QStringLiteral("color: rgba(0,0,0,0.1);"));
    column->addWidget(rule);
    auto* edit = new QPushButton(QStringLiteral("Edit scene"));
    auto* remove = new QPushButton(dark ? QStringLiteral("Delete") : QStringLiteral("Delete scene"));
    edit->setStyleSheet(
        dark ? QStringLiteral("QPushButton { background: rgba(255,255,255,0.14); color:white; border-radius:8px; "
                              "padding:7px; font-weight:700; }")
             : QStringLiteral(
                   "QPushButton { background:%1; color:white; border-radius:8px; padding:8px; font-weight:700; }")
                   .arg(accent_.name()));
    remove->setStyleSheet(QStringLiteral("QPushButton { color:#8A4A4A; background: %1; border:%2; border-radius:8px; "
                                         "padding:7px; font-weight:700; }")
                              .arg(dark ? QStringLiteral("rgba(138,74,74,0.12)") : QStringLiteral("transparent"),
                                   dark ? QStringLiteral("1px solid #8A4A4A") : QStringLiteral("none")));
    // Edit and delete only notify the owner. The panel does not ask for confirmation or remove
    // anything itself.
    connect(edit, &QPushButton::clicked, this, [this] {
        runGuarded(QStringLiteral("PlotSceneDetails"), [&] {
            if (onEdit) onEdit();
        });
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        runGuarded(QStringLiteral("PlotSceneDetails"), [&] {
            if (onDelete) onDelete();
        });
    });
    if (dark) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(remove);
        column->addLayout(row);
    } else {
        column->addWidget(edit);
        column->addWidget(remove);
    }
    // Takes up spare height, so a short scene stays at the top instead of spreading its fields
    // over the panel.
    column->addStretch(1);
    // Comes last, once the layout is in place, as QScrollArea expects. The scroll area becomes the
    // owner of content_, which this class still deletes itself on the next rebuild.
    scroll_->setWidget(content_);
}

QStringList PlotSceneDetails::shownTexts() const {
    QStringList out;
    if (!content_) return out;
    // findChildren walks the tree depth first in the order widgets were given their parent, so the
    // result matches the screen only while rebuild() adds widgets from top to bottom. The list
    // starts with, say, "SCENE 3" and then the title. Placeholders are included as labels; the
    // close button and the status chooser are neither QLabel nor QPushButton and are left out.
    for (auto* w : content_->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w)) out << b->text();
    }
    return out;
}

}  // namespace tessarine_studio
