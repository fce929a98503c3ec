#pragma once

// Panels over the text of the scene open in the editor: Style Check (statistics computed on this
// machine, with jumps to flagged words) and Copy for Blog (Markdown and HTML copies).

#include "features/tools/text_stats.h"
#include "features/writing_rail/rail_panel.h"

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tessarine_studio {

class StylePanel final : public RailPanel {
    Q_OBJECT
public:
    StylePanel(const RailPanelContext& context, QWidget* parent = nullptr);
    void analyze();
    const std::optional<TextStats>& stats() const { return stats_; }
    // Selects the first occurrence of the word or sentence in the scene.
    void jumpTo(const QString& text);

private:
    QString text() const;
    void render();

    RailPanelContext context_;
    std::optional<TextStats> stats_;
    QVBoxLayout* body_;
};

class BlogExportPanel final : public RailPanel {
    Q_OBJECT
public:
    BlogExportPanel(const RailPanelContext& context, QWidget* parent = nullptr);
    const QString& markdown() const { return markdown_; }
    const QString& html() const { return html_; }
    QString previewText() const;
    void copy(const QString& kind, const QString& text);

private:
    RailPanelContext context_;
    QString markdown_;
    QString html_;
    QLabel* preview_;
};

}  // namespace tessarine_studio
