#pragma once

// The comic studio's side views: the page rail of spreads, the panel list, the panel and element
// inspectors and the lettering tools. Each reads the studio's state and changes it only through
// its operations; the inspectors keep their controls while the same panel or element stays
// selected, so a slider in the middle of a drag is never rebuilt under the pointer.

#include "features/comics/comic_layout.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessarine_studio {

class ComicStudioState;
class RealSlider;

// "#" and exactly six hexadecimal digits, nothing around them.
bool comicIsHexColor(const QString& text);

// The spreads as cards ("Spread n" with its page count), the selected one highlighted, and
// "Add spread" below. A card dragged to another place moves its spread there (one undo step); a
// line shows where it will land.
class ComicPageRail : public QWidget {
    Q_OBJECT
public:
    explicit ComicPageRail(ComicStudioState& state, QWidget* parent = nullptr);
    void refresh();

    QWidget* dropIndicator() const;
    bool isDragging() const { return dragging_; }

Q_SIGNALS:
    // During a drag, each time the landing place is shown: the number of cards above it.
    void dropGapShown(int gap);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int gapAt(int y) const;
    void showDropGap(int gap);
    void endDrag();

    ComicStudioState& state_;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* cards_;
    QFrame* indicator_ = nullptr;
    std::vector<QPushButton*> cardList_;
    int dragFrom_ = -1;
    bool dragging_ = false;
    int dropGap_ = -1;
    QPoint pressAt_;
    bool refreshPending_ = false;
    std::vector<std::pair<std::string, std::size_t>> shown_;  // spread ids and page counts, then the selection
};

// The current page's panels, and the selected panel's inspector below them.
class ComicPanelsView : public QWidget {
    Q_OBJECT
public:
    explicit ComicPanelsView(ComicStudioState& state, QWidget* parent = nullptr);
    void refresh();

private:
    void fillRows(const std::vector<const tessarine_client::ComicPanel*>& panels);
    void buildInspector();

    ComicStudioState& state_;
    QVBoxLayout* list_;
    QWidget* inspector_ = nullptr;
    QVBoxLayout* column_;
    std::optional<std::string> inspected_;
    // Each row's panel and reading order, then the selected panel: what the rows show.
    std::optional<std::vector<std::pair<std::string, std::int64_t>>> shownRows_;
};

// The selected element's content, style, owner, layer, frame and crop.
class ComicElementInspector : public QWidget {
    Q_OBJECT
public:
    explicit ComicElementInspector(ComicStudioState& state, QWidget* parent = nullptr);
    void refresh();

private:
    void build();
    // The selected element as it is stored now, read for editing; none when it cannot be read.
    std::optional<ComicElementData> current() const;
    void update(const ComicElementData::Changes& changes);

    ComicStudioState& state_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    std::optional<std::string> inspected_;
};

// A script line placed as lettering, or new lettering with placeholder text.
class ComicLetteringTools : public QWidget {
    Q_OBJECT
public:
    explicit ComicLetteringTools(ComicStudioState& state, QWidget* parent = nullptr);

private:
    QPlainTextEdit* line_;
    QComboBox* kind_;
    QPushButton* place_;
};

}  // namespace tessarine_studio
