#pragma once

// The formatting toolbar over an editor: its groups of buttons, in one scrolling row or wrapped.

#include "toolbar/toolbar_button.h"
#include "toolbar/toolbar_options.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <vector>

namespace rich_text_editor {

class RichEditor;

class LinkStyleDialog;
class RichToolbarSearchDialog;

// A thin vertical rule between two groups of buttons, 42 high with 12 of inset at each end.
class RichToolbarDivider : public QWidget {
    Q_OBJECT
public:
    explicit RichToolbarDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {9, 42}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One scrolling row of buttons with arrows that tell more lies out of sight.
class RichToolbarArrowIndicatedButtonList : public QWidget {
    Q_OBJECT
public:
    RichToolbarArrowIndicatedButtonList(const std::vector<QWidget*>& items, QWidget* parent = nullptr);
    bool showBackwardArrow() const { return showBackward_; }
    bool showForwardArrow() const { return showForward_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleScroll();

    QScrollArea* scroll_;
    QWidget* backward_;
    QWidget* forward_;
    bool showBackward_ = false;
    bool showForward_ = false;
};

// The formatting bar over an editor: buttons in seven groups separated by dividers, wrapped
// in centred rows or in one scrolling strip. Its texts come from the localisation installed on
// the parent widget chain, so it must be created under its parent.
class RichSimpleToolbar : public QWidget {
    Q_OBJECT
public:
    RichSimpleToolbar(RichController& controller, RichSimpleToolbarConfig config, QWidget* parent);
    ~RichSimpleToolbar() override;

    RichController& controller() const { return source_->controller(); }
    const RichSimpleToolbarConfig& config() const { return config_; }
    // Follows another controller from now on; the buttons keep their places.
    void setController(RichController& controller);
    // The buttons and dividers in order.
    const std::vector<QWidget*>& items() const { return items_; }
    RichToolbarStyleSource& styleSource() const { return *source_; }
    RichToolbarArrowIndicatedButtonList* strip() const { return strip_; }

    // For the editor's shortcuts: the link menu (Ctrl+K) and the search bar (Ctrl+F).
    LinkStyleDialog* openLinkDialog();
    RichToolbarSearchDialog* openSearch();
    // Makes the editor's Ctrl+K ask through this toolbar's link menu (modal) and its Ctrl+F open
    // this toolbar's search bar. Once the toolbar is gone the editor's own behaviour returns.
    void attachShortcuts(RichEditor& editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    RichSimpleToolbarConfig config_;
    RichToolbarStyleSource* source_;
    std::vector<QWidget*> items_;
    RichToolbarArrowIndicatedButtonList* strip_ = nullptr;
    QPointer<LinkStyleDialog> linkDialog_;
    QPointer<RichToolbarSearchDialog> searchDialog_;
};

}  // namespace rich_text_editor
