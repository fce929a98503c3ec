/*
 * Builds the view of one element's metadata and the list of a script's scenes. Typing in a
 * metadata field passes the text to the inspector, which writes it into a copy of the block's
 * metadata and hands that copy to its callback; the inspector's own block stays unchanged until
 * setBlock is called again. The outline likewise turns clicks into callbacks carrying a block id,
 * and its rows change only at the next setDocument. Both hide replaced widgets and delete them
 * later, so a handler still running in one of them can finish.
 */
#include "features/screenplay/script_element_panel.h"

#include "features/screenplay/script_element_labels.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/theme_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using namespace tessarine_export;

MetadataField::MetadataField(const QString& label, const QString& value, std::function<void(const QString&)> onChanged,
                             QWidget* parent)
    : QWidget(parent), value_(value) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(4);
    auto* caption = new QLabel(label, this);
    QFont small = caption->font();
    setScaledSize(small, small, 0.85);
    caption->setFont(small);
    editor_ = new QPlainTextEdit(this);
    editor_->setAccessibleName(label);
    editor_->setPlainText(value);
    editor_->setMaximumHeight(96);
    column->addWidget(caption);
    column->addWidget(editor_);
    // Connected after the first setPlainText, so filling the field is not reported as an edit.
    QObject::connect(editor_, &QPlainTextEdit::textChanged, this, [this, onChanged = std::move(onChanged)] {
        if (!syncing_ && onChanged) onChanged(editor_->toPlainText());
    });
}

// value_ holds the last stored value, not the editor's text. If the author types "dusk " and
// "dusk" comes back, the editor keeps its trailing space and its cursor; replacing the text would
// reset both.
void MetadataField::setValue(const QString& value) {
    if (value == value_) return;
    value_ = value;
    // The stored form of what the author is typing (trimmed) leaves the field as typed.
    if (value == editor_->toPlainText() || value == editor_->toPlainText().trimmed()) return;
    // setPlainText emits textChanged at once; the flag keeps that from going back out as the
    // author's edit.
    syncing_ = true;
    editor_->setPlainText(value);
    syncing_ = false;
}

// The order here is the order on the panel, and setBlock also pairs these entries with fields_ by
// index.
const std::vector<ScriptInspector::Field>& ScriptInspector::fields() {
    static const std::vector<Field> table = {{"synopsis", "Synopsis"},
                                             {"timing", "Timing"},
                                             {"location", "Location"},
                                             {"characters", "Characters (comma separated)"},
                                             {"productionNotes", "Production notes"}};
    return table;
}

ScriptInspector::ScriptInspector(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(0);
    type_ = new QLabel(this);
    QPalette muted = type_->palette();
    muted.setColor(QPalette::WindowText, QColor(0x70, 0x76, 0x80));
    type_->setPalette(muted);
    column_->addWidget(type_);
    column_->addSpacing(12);
    column_->addStretch(1);
}

namespace {

// A missing key or a value that is not a string reads as empty text; get<std::string> would throw
// on a number, for example.
QString metadataText(const ScriptBlock& block, const char* key) {
    const auto& metadata = block.metadata();
    const auto it = metadata.find(key);
    if (it == metadata.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

void ScriptInspector::setBlock(const std::optional<ScriptBlock>& block) {
    // Compared before block_ is overwritten. When the id is unchanged the fields are updated in
    // place, which keeps the keyboard focus and cursor while the author types.
    const bool sameElement = block && block_ && block->id() == block_->id();
    block_ = block;
    // The author reads the type by its label, never by its stored name.
    type_->setText(block ? scriptElementLabel(block->type()) : QString());
    if (sameElement) {
        for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setValue(metadataText(*block, fields()[i].key));
        return;
    }
    // The old fields leave the layout now: left in it until they are deleted, they would double
    // the panel's minimum height and push the studio's window taller.
    for (MetadataField* f : fields_) {
        column_->removeWidget(f);
        f->hide();
        f->deleteLater();
    }
    fields_.clear();
    if (!block) return;
    // The layout holds the type label at 0, the gap at 1 and the stretch at 2, so the five fields
    // take 2 to 6 and push the stretch to 7.
    int at = 2;  // after the type and its gap
    for (const Field& f : fields()) {
        const char* key = f.key;
        auto* field = new MetadataField(
            QString::fromLatin1(f.label), metadataText(*block, key),
            [this, key](const QString& text) { set(key, text); }, this);
        // field() finds the editor by this name: block id "b7" and key "timing" give "b7_timing".
        field->setObjectName(block->id() + QLatin1Char('_') + QLatin1String(key));
        column_->insertWidget(at++, field);
        fields_.push_back(field);
    }
}

MetadataField* ScriptInspector::field(const QString& key) const {
    if (!block_) return nullptr;
    for (MetadataField* f : fields_)
        if (f->objectName() == block_->id() + QLatin1Char('_') + key) return f;
    return nullptr;
}

// block_ is not updated here, so the receiver must pass the changed block to setBlock before the
// next edit; otherwise that edit's copy starts from the old metadata and drops this one.
void ScriptInspector::set(const char* key, const QString& text) {
    if (!block_) return;
    // A copy: the element's own map is shared and never changed in place.
    nlohmann::ordered_json copy = block_->metadata();
    // Erasing a key needs an object; on null or an array it would throw.
    if (!copy.is_object()) copy = nlohmann::ordered_json::object();
    const QString trimmed = text.trimmed();
    // Blank text removes the key instead of storing an empty string; the other keys stay as they
    // were.
    if (trimmed.isEmpty()) copy.erase(key);
    else copy[key] = trimmed.toStdString();
    if (onChanged) onChanged(copy);
}

// ---- outline ----

namespace {

class OutlineRow : public QWidget {
public:
    OutlineRow(const ScriptBlock& block, int position, int count, bool selected, ScriptOutline& outline,
               const std::function<void(const QString&)>& onSelect,
               const std::function<void(const QString&, int)>& onMove)
        : id_(block.id()), onSelect_(onSelect) {
        setObjectName(QStringLiteral("outline-row-%1").arg(position));
        // A plain widget paints its palette's Window colour only with auto-fill on, so the tint
        // below depends on this.
        setAutoFillBackground(selected);
        if (selected) {
            QPalette p = palette();
            QColor c = TessarineColors::interfaceBlue;
            c.setAlphaF(0.18);
            p.setColor(QPalette::Window, c);
            setPalette(p);
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 4, 4);
        auto* number = new QLabel(QString::number(position + 1), this);
        number->setFixedWidth(28);
        QFont bold = number->font();
        bold.setBold(true);
        number->setFont(bold);
        QPalette np = number->palette();
        np.setColor(QPalette::WindowText, selected ? TessarineColors::interfaceBlue : QColor(0x70, 0x76, 0x80));
        number->setPalette(np);
        auto* title = new QLabel(this);
        title->setObjectName(QStringLiteral("outline-title"));
        const QString text = block.text().isEmpty() ? QStringLiteral("(untitled)") : block.text();
        // The row shows only the first line, cut to 220 pixels; the tooltip carries the whole
        // text.
        title->setText(title->fontMetrics().elidedText(text.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight, 220));
        title->setToolTip(text);
        QFont tf = title->font();
        tf.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        title->setFont(tf);
        auto* up = new QToolButton(this);
        up->setIcon(materialIcon(QStringLiteral("arrow_upward"), 16, QColor(0x3A, 0x40, 0x4A)));
        up->setToolTip(QStringLiteral("Move scene up"));
        up->setAccessibleName(QStringLiteral("Move scene up"));
        up->setAutoRaise(true);
        // Positions count scenes, not blocks. Of three scenes, the one at 0 can only move down and
        // the one at 2 only up; a lone scene has both buttons off.
        up->setEnabled(position > 0);
        auto* down = new QToolButton(this);
        down->setIcon(materialIcon(QStringLiteral("arrow_downward"), 16, QColor(0x3A, 0x40, 0x4A)));
        down->setToolTip(QStringLiteral("Move scene down"));
        down->setAccessibleName(QStringLiteral("Move scene down"));
        down->setAutoRaise(true);
        down->setEnabled(position < count - 1);
        const QString id = block.id();
        // The outline is the context object because the callback reaches into it, so the
        // connection ends with the outline.
        QObject::connect(up, &QToolButton::clicked, &outline, [onMove, id, position] {
            if (onMove) onMove(id, position - 1);
        });
        QObject::connect(down, &QToolButton::clicked, &outline, [onMove, id, position] {
            if (onMove) onMove(id, position + 1);
        });
        row->addWidget(number);
        row->addWidget(title, 1);
        row->addWidget(up);
        row->addWidget(down);
    }

protected:
    // The callback may rebuild the outline and schedule this row for deletion.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onSelect_) onSelect_(id_);
    }

private:
    QString id_;
    std::function<void(const QString&)> onSelect_;
};

}  // namespace

ScriptOutline::ScriptOutline(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 8, 0, 8);
    column_->setSpacing(0);
    column_->addStretch(1);
}

void ScriptOutline::setDocument(const ScriptDocument& document, const std::optional<QString>& selectedId) {
    for (QWidget* r : rows_) {
        r->hide();
        r->deleteLater();
    }
    rows_.clear();
    // These pointers serve only during this call; the rows copy the id and text they need.
    std::vector<const ScriptBlock*> scenes;
    for (const ScriptBlock& b : document.blocks())
        if (isSceneOpening(b.type())) scenes.push_back(&b);
    if (scenes.empty()) {
        auto* empty = new QLabel(QStringLiteral("Scene headings appear here."), this);
        QPalette p = empty->palette();
        p.setColor(QPalette::WindowText, QColor(0x70, 0x76, 0x80));
        empty->setPalette(p);
        column_->insertWidget(0, empty);
        // The placeholder joins rows_ so that the next call clears it too.
        rows_.push_back(empty);
        return;
    }
    // The callbacks are read when pressed: the host may set them after the rows are made.
    const std::function<void(const QString&)> select = [this](const QString& id) {
        if (onSelect) onSelect(id);
    };
    const std::function<void(const QString&, int)> move = [this](const QString& id, int at) {
        if (onMoveScene) onMoveScene(id, at);
    };
    const int count = static_cast<int>(scenes.size());
    for (int i = 0; i < count; ++i) {
        auto* row =
            new OutlineRow(*scenes[static_cast<std::size_t>(i)], i, count,
                           selectedId && *selectedId == scenes[static_cast<std::size_t>(i)]->id(), *this, select, move);
        // Inserting from index 0 keeps the new rows above the stretch and above old rows still
        // awaiting deletion.
        column_->insertWidget(i, row);
        rows_.push_back(row);
    }
}

// Counts scene rows by object name, which leaves out the placeholder: with no scenes this gives 0,
// although row(0) returns the label.
int ScriptOutline::rowCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](QWidget* w) {
        return w->objectName().startsWith(QLatin1String("outline-row-"));
    }));
}

// An index outside rows_ gives null.
QWidget* ScriptOutline::row(int index) const {
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace tessarine_studio
