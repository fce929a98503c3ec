/*
 * Declares a card that stores its click action as a callback, and a section that holds such cards.
 * A card has no knowledge of routes: what it does on a click comes in through its constructor. The
 * section keeps separate flows for import and export, and it holds the container by reference, so
 * the container must outlive it.
 */
#pragma once

// The Import / Export section: one card per route in or out of the studio; a click on a card
// opens that route's dialog.

#include "core/registry/studio_commands.h"

#include <QColor>
#include <QFrame>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace rich_text_editor {
class FlowLayout;
}

namespace tessarine_studio {

class ProviderContainer;

namespace export_screens {

class IOCard : public QFrame {
    Q_OBJECT
public:
    IOCard(const QString& icon, const QString& title, const QString& description, QColor accent,
           const QString& actionLabel, std::function<void()> action, QWidget* parent = nullptr);
    QString title() const { return title_; }
    bool isHovered() const { return hovered_; }
    void click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QColor accent_;
    // Each card can carry its own captures here; calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> action_;
    // The plain yes or no that isHovered() reports; hover_ is the gradual value beside it.
    bool hovered_ = false;
    double hover_ = 0;  // 0 at rest, 1 under the pointer
    // It has no default initializer, unlike hovered_ and hover_, so the constructor has to set it.
    QVariantAnimation* animation_;
};

class ImportExportSection : public QWidget {
    Q_OBJECT
public:
    ImportExportSection(ProviderContainer& container, QWidget* parent = nullptr);

    QList<IOCard*> cards() const;
    IOCard* card(const QString& title) const;
    rich_text_editor::FlowLayout* importFlow() const { return importFlow_; }
    rich_text_editor::FlowLayout* exportFlow() const { return exportFlow_; }
    int sideSpace() const { return side_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& container_;
    QWidget* page_ = nullptr;
    rich_text_editor::FlowLayout* importFlow_ = nullptr;
    rich_text_editor::FlowLayout* exportFlow_ = nullptr;
    int side_ = 48;

    void openImport(commands::ImportSource source);
    void arrange();
};

}  // namespace export_screens
}  // namespace tessarine_studio
