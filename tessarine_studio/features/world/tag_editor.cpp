/*
 * Draws a tag list as chips with an input behind them and turns each edit into a complete new
 * list. Enter, a comma or a chip's button leads through the two free functions to the owner's
 * callback. The widget's own list is not changed on that path: the owner has to answer with
 * setTags, which stores the list and rebuilds the chips.
 */
#include "features/world/tag_editor.h"

#include "features/world/wrap_layout.h"
#include "ui/theme/tessarine_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

#include <algorithm>

namespace tessarine_studio {

std::optional<std::vector<std::string>> tagsWithAdded(const std::vector<std::string>& tags, const QString& text) {
    const std::string tag = text.trimmed().toStdString();
    if (tag.empty()) return std::nullopt;
    // Returning the list unchanged, not "none", lets addTag tell a duplicate from blank text:
    // adding " red " to a list with "red" clears the field, while blanks leave it as it is.
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return tags;
    std::vector<std::string> out = tags;
    out.push_back(tag);
    return out;
}

std::vector<std::string> tagsWithRemoved(const std::vector<std::string>& tags, const std::string& tag) {
    std::vector<std::string> out = tags;
    if (auto it = std::find(out.begin(), out.end(), tag); it != out.end()) out.erase(it);
    return out;
}

WorldNodeTagEditor::WorldNodeTagEditor(std::vector<std::string> tags, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), tags_(std::move(tags)), onChanged_(std::move(onChanged)) {
    layout_ = new WrapLayout(this, 6, 6);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("tagInput"));
    input_->setPlaceholderText(QStringLiteral("Add tag…"));
    input_->setFixedWidth(110);
    QFont small = input_->font();
    small.setPointSize(12);
    input_->setFont(small);
    input_->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid #D0D0D8; border-radius: 6px; "
                       "padding: 3px 6px; } QLineEdit:focus { border-color: palette(highlight); }"));
    // The filter sees key presses before the line edit does, which is what allows the comma to be
    // swallowed.
    input_->installEventFilter(this);
    connect(input_, &QLineEdit::returnPressed, this, [this] { addTag(input_->text()); });
    rebuild();
}

void WorldNodeTagEditor::setTags(std::vector<std::string> tags) {
    // An owner may hand back the same list without the chips being torn down and rebuilt.
    if (tags == tags_) return;
    tags_ = std::move(tags);
    rebuild();
}

std::vector<QWidget*> WorldNodeTagEditor::removeButtons() const {
    std::vector<QWidget*> out;
    // Relies on each chip holding exactly one tool button.
    for (QWidget* chip : chips_) out.push_back(chip->findChild<QToolButton*>());
    return out;
}

bool WorldNodeTagEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Either the key code or the produced text is enough to recognise a comma.
        if (key->key() == Qt::Key_Comma || key->text() == QStringLiteral(",")) {
            // Commas already in the field, for instance from pasting, are removed and do not split
            // the text: "a,b" is added as "ab".
            addTag(input_->text().remove(QLatin1Char(',')));
            return true;  // the comma that added the tag never reaches the emptied field
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WorldNodeTagEditor::addTag(const QString& text) {
    const auto changed = tagsWithAdded(tags_, text);
    if (!changed) return;  // blanks only: the field keeps its text
    // The callback may call setTags at once and replace tags_; the new list is a separate local,
    // so it stays valid.
    if (*changed != tags_ && onChanged_) onChanged_(*changed);
    input_->clear();
}

void WorldNodeTagEditor::removeTag(const std::string& tag) {
    if (onChanged_) onChanged_(tagsWithRemoved(tags_, tag));
}

void WorldNodeTagEditor::rebuild() {
    // The input is taken out and added again at the end, so it stays behind the new chips. The
    // widget itself is kept, and with it any typed text.
    layout_->removeWidget(input_);
    for (QWidget* chip : chips_) {
        layout_->removeWidget(chip);
        chip->setParent(nullptr);  // out of the tree at once; deleted once its signal has returned
        chip->deleteLater();
    }
    chips_.clear();
    const QColor accent = palette().color(QPalette::Highlight);
    for (const std::string& tag : tags_) {
        auto* chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("tagChip"));
        chip->setStyleSheet(QStringLiteral("#tagChip { background: rgba(%1, %2, %3, 30); border-radius: 10px; }")
                                .arg(accent.red())
                                .arg(accent.green())
                                .arg(accent.blue()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 2, 4, 2);
        row->setSpacing(2);
        auto* label = new QLabel(QString::fromStdString(tag), chip);
        QFont f = label->font();
        f.setPointSize(12);
        f.setWeight(QFont::Medium);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, accent);
        label->setPalette(p);
        auto* close = new QToolButton(chip);
        close->setText(QStringLiteral("×"));
        close->setAutoRaise(true);
        close->setToolTip(QStringLiteral("Remove"));
        // The tag is captured by value because tags_ can be replaced while this click is still
        // being handled.
        connect(close, &QToolButton::clicked, this, [this, tag] { removeTag(tag); });
        row->addWidget(label);
        row->addWidget(close);
        layout_->addWidget(chip);
        chips_.push_back(chip);
    }
    layout_->addWidget(input_);
}

}  // namespace tessarine_studio
