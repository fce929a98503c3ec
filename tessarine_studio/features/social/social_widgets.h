#pragma once

// Small views the social tabs share: the vote row and the tag chips as widgets, the divider
// with its capital label, the centred message of an empty or failed list, and a page that shows
// a spinner, a message or its content.

#include "features/social/discussion_painting.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLayout;
class QStackedLayout;

namespace tessarine_studio {

class ProgressCircle;

// The up arrow with its count and the down arrow with its count. The arrows are always enabled.
class VoteRowWidget final : public QWidget {
    Q_OBJECT
public:
    explicit VoteRowWidget(QWidget* parent = nullptr);
    void setVotes(std::int64_t ups, std::int64_t downs, std::optional<std::int64_t> vote);
    std::int64_t ups() const { return ups_; }
    std::int64_t downs() const { return downs_; }
    std::optional<std::int64_t> vote() const { return vote_; }
    VoteRowGeometry geometryNow() const;
    QSize sizeHint() const override;

    std::function<void(int value)> onVote;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::int64_t ups_ = 0;
    std::int64_t downs_ = 0;
    std::optional<std::int64_t> vote_;
};

// Every tag as a chip, wrapping over as many lines as it needs.
class TagChipsWidget final : public QWidget {
    Q_OBJECT
public:
    explicit TagChipsWidget(QWidget* parent = nullptr);
    void setTags(std::vector<std::string> tags);
    // The chips laid out in the current width.
    std::vector<ChipGeometry> chips() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    std::function<void(const QString& tag)> onTag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<ChipGeometry> layoutIn(int width) const;
    std::vector<std::string> tags_;
};

// The label in small, spaced capitals, and a thin line to the end of the row.
QWidget* sectionDivider(const QString& label, QLabel** labelOut, QWidget* parent);

// A section's caption in spaced capitals, a thin line filling the row, and an optional control at
// its end (the blog's and the post editor's sections).
QWidget* sectionCaption(const QString& label, QWidget* trailing, QWidget* parent);

// Takes the layout's items from the first one on, leaving the last `keep` (a closing stretch):
// their widgets are hidden at once and deleted later, as a click in one of them may be running.
void clearLayout(QLayout* layout, int keep = 0);

// An icon over a centred text; red text for a failure.
QWidget* centredMessage(const QString& icon, const QString& text, bool failure, QWidget* parent,
                        QLabel** textOut = nullptr, QLabel** iconOut = nullptr);

// A spinner before the first value, a message, or the content.
class LoadingPage final : public QWidget {
    Q_OBJECT
public:
    LoadingPage(QWidget* content, QWidget* parent = nullptr);
    void showSpinner();
    void showMessage(const QString& icon, const QString& text, bool failure,
                     std::optional<QColor> iconColour = std::nullopt);
    void showContent();
    // The text shown now in place of the content; empty while the content or spinner shows.
    QString message() const;
    bool showsSpinner() const;
    QWidget* content() const { return content_; }

private:
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* messageBox_;
    QLabel* icon_;
    QLabel* text_;
    QWidget* content_;
};

}  // namespace tessarine_studio
