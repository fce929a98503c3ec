#pragma once

// Manuscript analysis: the author picks a book of the current project and the server reads it
// whole; the answer is shown as a report of cards. The analysis always runs on the server, on
// the platform chosen for "ai_editor" (shared with the AI editor). Nothing is kept.

#include "features/tools/manuscript_report.h"
#include "features/tools/tool_screen.h"

#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;

namespace tools {

class BusyButton;
class MessageView;

class ManuscriptAnalysisScreen final : public ToolScreen {
    Q_OBJECT
public:
    enum class Body { analyzing, error, report, prompt };

    ManuscriptAnalysisScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

    void chooseBook(const tessarine_client::UuidValue& bookId);
    void analyze();

    std::optional<tessarine_client::UuidValue> chosenBook() const { return chosen_; }
    bool isAnalyzing() const { return analyzing_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<manuscript_analysis::Report>& report() const { return report_; }
    Body body() const;
    QComboBox* bookChoice() const { return books_; }
    QPushButton* analyzeButton() const;
    QToolButton* backButton() const { return back_; }
    // The line shown in place of the controls (loading failure, no books), empty otherwise.
    QString controlsMessage() const;
    QWidget* reportView() const { return reportView_; }

private:
    QCoro::Task<void> runAnalysis(tessarine_client::UuidValue bookId);
    void renderBody();
    void buildReport(const manuscript_analysis::Report& report);

    ProviderContainer& container_;
    std::optional<tessarine_client::UuidValue> chosen_;
    bool analyzing_ = false;
    std::optional<QString> error_;
    std::optional<manuscript_analysis::Report> report_;
    std::vector<tessarine_client::UuidValue> bookIds_;

    QToolButton* back_;
    QProgressBar* loadingBar_;
    QLabel* controlsMessage_;
    QWidget* controls_;
    QComboBox* books_;
    BusyButton* analyze_;
    QStackedLayout* bodyStack_;
    MessageView* analyzingView_;
    MessageView* errorView_;
    MessageView* promptView_;
    QScrollArea* reportScroll_;
    QWidget* reportView_ = nullptr;
    int reports_ = 0;  // counts the reports shown, so each is built once
    int builtReport_ = -1;
    bool filling_ = false;
    WidgetBinding* binding_;
};

}  // namespace tools
}  // namespace tessarine_studio
