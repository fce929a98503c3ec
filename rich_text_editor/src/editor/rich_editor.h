#pragma once

#include "controller/rich_controller.h"
#include "controller/rich_editor_config.h"
#include "editor/cursor_cont.h"
#include "editor/default_styles.h"
#include "editor/render_editor.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <vector>

namespace rich_text_editor {

// The rich-text editor view: shows a controller's document as laid-out lines and blocks, with
// caret and selection. A change relays out only the lines it touched; lines outside the visible
// band are laid out when the event loop is idle.
class RichEditor : public QAbstractScrollArea {
    Q_OBJECT
public:
    RichEditor(RichController& controller, RichEditorConfig config = {}, QWidget* parent = nullptr);
    ~RichEditor() override;

    RichController& controller() { return controller_; }
    const RichEditorConfig& config() const { return *config_; }
    RenderEditor& renderEditor() { return *render_; }
    CursorCont& cursorCont() { return *cursor_; }
    const DefaultStyles& styles() const { return *styles_; }
    // Host colours and text style; by default the widget's palette and font.
    void setTheme(const RichEditorTheme& theme);
    const RichEditorTheme& theme() const { return theme_; }

    // Runs once after the next layout and paint; calls made in one turn are coalesced.
    void scheduleAfterFrame(std::function<void()> callback);
    // Toggles the checklist line at a document offset.
    void handleCheckboxTap(int offset, bool value);
    // Lays out every line now (instead of when idle).
    void layoutAll();
    bool isPlaceholderShown() const { return placeholder_ != nullptr; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After each layout of the visible part (tests and hosts that track geometry).
    void laidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void onControllerChanged();
    void rebuild(bool everything);
    void rebuildStyles();
    void layoutVisible();
    void layoutIdleSlice();
    void updateScrollRange();
    void showCaretOnScreen();
    void runAfterFrame();
    QRectF caretViewportRect();
    double scrollY() const;
    double scale() const { return theme_.uiScale; }

    RichController& controller_;
    std::shared_ptr<const RichEditorConfig> config_;
    RichEditorTheme theme_;
    std::shared_ptr<const DefaultStyles> styles_;
    QFont baseFont_;
    TextLineContext context_;
    std::unique_ptr<CursorCont> cursor_;
    std::unique_ptr<RenderEditor> render_;
    std::unique_ptr<Document> placeholder_;
    int listenerId_ = 0;
    quint64 syncedRevision_ = 0;
    const Document* syncedDocument_ = nullptr;
    bool caretRevealScheduled_ = false;
    bool skipNextCaretReveal_ = false;
    std::vector<std::function<void()>> afterFrame_;
    bool afterFramePosted_ = false;
    QTimer idle_;
    QVariantAnimation revealAnimation_;
    QRectF lastCaretRect_;
};

}  // namespace rich_text_editor
