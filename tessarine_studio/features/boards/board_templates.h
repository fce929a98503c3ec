#pragma once

// The starting layouts of a new board and their miniature. No widgets.

#include "features/boards/board_model.h"

#include <QRectF>

#include <functional>
#include <vector>

namespace tessarine_studio {

struct ResearchBoardTemplate {
    QString id;
    QString name;
    QString description;
    std::function<ResearchBoardContent()> build;  // fresh ids on every call

    static const std::vector<ResearchBoardTemplate>& all();
    static const ResearchBoardTemplate* byId(const QString& id);
};

// Where the miniature draws each element inside a preview of the given size; an empty board
// has none (the preview then shows a small centred outline).
std::vector<QRectF> boardTemplatePreviewRects(const ResearchBoardContent& content, QSizeF size);

}  // namespace tessarine_studio
