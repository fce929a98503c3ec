#pragma once

// The page of a script: one scroll area that paints every element with its own text layout, and
// one live text field laid over the focused element. Elements are laid out once and again only
// when their text, type or the page width changes, so a keystroke costs one element's layout.
// Under a character cue or a scene heading the names it may be completed to stand as chips; the
// focused element may carry its type's label and a menu to change the type above its text.
// A page that is not shown lays nothing out until it is shown or asked where something stands:
// a new page has no width yet, and laying out at a placeholder width costs more than the real one.

#include "screenplay/script_document.h"
#include "screenplay/script_profile.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QTextLayout>

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPropertyAnimation;
class QTextEdit;
class QToolButton;

namespace tessarine_studio {

class ScriptPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxPageWidth = 920;
    static constexpr int kUnitsPerInch = 72;

    explicit ScriptPageView(QWidget* parent = nullptr);
    ~ScriptPageView() override;

    static constexpr int kLabelRowHeight = 22;
    static constexpr int kChipHeight = 24;
    static constexpr int kChipGap = 6;

    // Shows the document; the field takes the focused element's text only when it differs from
    // what the field holds, so what the author is typing is never disturbed.
    void setDocument(const tessarine_export::ScriptDocument& document, std::optional<QString> focusedId);
    // One element's new text, as typing gives it: only that element is laid out again.
    void setElementText(int index, const tessarine_export::ScriptBlock& block);

    void setShowElementLabels(bool show);
    bool showsElementLabels() const { return showLabels_; }
    void setNames(QStringList characterNames, QStringList locationNames);

    // The names offered under an element of the type with the text: those that begin with the
    // trimmed text, in any case, and are not that text already.
    static QStringList suggestionsFor(tessarine_export::ScriptElementType type, const QString& text,
                                      const QStringList& characterNames, const QStringList& locationNames);
    // The chips shown under the element and where they stand, in viewport coordinates.
    QStringList chipsOf(int index) const;
    QRect chipRect(int index, int chip) const;
    // The focused element's type label and type menu button (hidden when not shown).
    QLabel* typeLabel() const { return typeLabel_; }
    QToolButton* typeButton() const { return typeButton_; }

    QTextEdit* field() const { return field_; }
    // The element's box in viewport coordinates; empty for an index out of range.
    QRect elementRect(int index) const;
    int elementAt(QPoint viewportPos) const;
    // Scrolls so the element stands a quarter of the way down the visible area.
    // Glides (180 ms, easing out) until the element sits a quarter of the way down the page.
    void scrollToElement(int index);
    // Where that glide ends.
    int scrollTargetFor(int index) const;
    int elementCount() const { return static_cast<int>(items_.size()); }
    qreal contentHeight() const;

    // 12-point Courier (Liberation Mono on Debian); upper case only in how it is drawn.
    static QFont scriptFont(bool uppercase);
    static qreal lineHeight();
    // The layout an element is shown with: its profile's, else plain at the left margin.
    static tessarine_export::ScriptElementLayout layoutOf(const tessarine_export::ScriptProfileRules& rules,
                                                          tessarine_export::ScriptElementType type);

Q_SIGNALS:
    void textEdited(const QString& id, const QString& text);
    void elementClicked(const QString& id);
    void suggestionChosen(const QString& id, const QString& name);
    void typeChosen(const QString& id, tessarine_export::ScriptElementType type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Item {
        tessarine_export::ScriptBlock block;
        tessarine_export::ScriptElementLayout layout;
        std::shared_ptr<QTextLayout> text;
        QString laidOut;  // the text the layout was made from
        qreal width = -1;
        qreal textHeight = 0;
        QStringList chips;
        std::vector<QRectF> chipBoxes;  // relative to the top left of the chip rows
        qreal chipsHeight = 0;
        qreal height = 0;  // without the label row
    };

    qreal pageWidth() const;
    qreal pageLeft() const;
    void layOut(Item& item, qreal pageWidth) const;
    void layOutChips(Item& item) const;
    qreal labelOffset(int index) const;
    void relayoutAll();
    // Lays out what a hidden page put off; the const readers call it before they answer.
    void ensureLaidOut() const;
    void updateTops();
    void placeField();
    void syncField();
    void updateScrollRange();

    std::vector<Item> items_;
    std::vector<qreal> tops_;  // tops_[i] is the top of item i; one more for the end
    std::optional<QString> focusedId_;
    int focusedIndex_ = -1;
    QTextEdit* field_ = nullptr;
    QPropertyAnimation* scrollAnimation_ = nullptr;
    bool syncing_ = false;
    bool layoutPending_ = false;
    QString fieldText_;  // the text the field last showed or reported
    const tessarine_export::ScriptProfileRules* rules_ = nullptr;
    bool showLabels_ = true;
    QStringList characterNames_;
    QStringList locationNames_;
    QWidget* labelRow_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QToolButton* typeButton_ = nullptr;
};

}  // namespace tessarine_studio
