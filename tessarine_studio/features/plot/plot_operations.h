#pragma once

// The plots' offline writes (plots, their books, chapters, scenes and parts): their stored names,
// which queues on disk hold, and the types the plot kind carries.

#include <vector>

namespace tessarine_studio {

struct OperationType;

namespace PlotOp {
inline constexpr char createPlot[] = "createPlot";
inline constexpr char updatePlot[] = "updatePlot";
inline constexpr char archivePlot[] = "archivePlot";
inline constexpr char deletePlot[] = "deletePlot";
inline constexpr char createPlotBook[] = "createPlotBook";
inline constexpr char updatePlotBook[] = "updatePlotBook";
inline constexpr char deletePlotBook[] = "deletePlotBook";
inline constexpr char createPlotChapter[] = "createPlotChapter";
inline constexpr char updatePlotChapter[] = "updatePlotChapter";
inline constexpr char deletePlotChapter[] = "deletePlotChapter";
inline constexpr char createPlotScene[] = "createPlotScene";
inline constexpr char updatePlotScene[] = "updatePlotScene";
inline constexpr char deletePlotScene[] = "deletePlotScene";
inline constexpr char createPlotPart[] = "createPlotPart";
inline constexpr char updatePlotPart[] = "updatePlotPart";
inline constexpr char deletePlotPart[] = "deletePlotPart";
inline constexpr char assignPlotChapterToPart[] = "assignPlotChapterToPart";
}  // namespace PlotOp

std::vector<OperationType> plotOperationTypes();

}  // namespace tessarine_studio
