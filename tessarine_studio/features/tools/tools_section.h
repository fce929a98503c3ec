#pragma once

// The Tools section: a landing page with one card per AI tool and, while a tool is open, that
// tool's screen in its place. Every tool needs the server or a model, so the cards take no taps
// while the machine is offline; a tool already open stays open.

#include "features/tools/tool_screen.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;
class QVariantAnimation;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;

namespace tools {

class ToolCard final : public QFrame {
    Q_OBJECT
public:
    ToolCard(const QString& icon, const QString& title, const QString& description, QColor accent,
             std::function<void()> onTap, QWidget* parent = nullptr);

    QString title() const { return title_; }
    // Offline: no taps, no hover, "Requires internet connection" and the Offline badge.
    void setOffline(bool offline);
    bool isOffline() const { return offline_; }
    bool takesTaps() const { return !offline_ && onTap_; }
    bool isHovered() const { return hovered_; }
    QString actionText() const;
    // What a tap does.
    void tap();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void animateHover(double to);

    QString title_;
    QColor accent_;
    std::function<void()> onTap_;
    bool offline_ = false;
    bool hovered_ = false;
    double hover_ = 0;  // 0 at rest, 1 under the pointer
    QVariantAnimation* animation_;
    QLabel* action_;
    QLabel* arrow_;
    QWidget* offlineBadge_;
};

// What opens a tool: its screen, given the action that returns to the landing.
using ToolScreenFactory = std::function<ToolScreen*(ProviderContainer&, std::function<void()> back, QWidget* parent)>;

class ToolsSection final : public QWidget {
    Q_OBJECT
public:
    explicit ToolsSection(ProviderContainer& container, QWidget* parent = nullptr);

    // Opens the named tool, unless the machine is offline.
    void openTool(const QString& name);
    // Back to the landing: the open tool's screen, with its input and results, is gone.
    void closeTool();
    // The open tool's name, empty on the landing.
    QString openToolName() const { return openTool_; }
    ToolScreen* toolScreen() const { return screen_; }
    QWidget* landing() const { return landing_; }
    QList<ToolCard*> cards() const;
    ToolCard* card(const QString& title) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tool {
        QString icon;
        QString title;
        QString description;
        QColor accent;
        ToolScreenFactory open;
    };
    static std::vector<Tool> tools();
    void arrange();

    ProviderContainer& container_;
    QStackedLayout* stack_;
    QWidget* landing_;
    QWidget* page_;
    QPointer<ToolScreen> screen_;
    QString openTool_;
    bool online_ = true;
    WidgetBinding* binding_;
};

}  // namespace tools
}  // namespace tessarine_studio
