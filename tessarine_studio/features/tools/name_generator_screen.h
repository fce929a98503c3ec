#pragma once

// The name generator: the author picks the kind of name, a genre, a setting, a gender for
// characters and how many, and gets names on the server or on a local model server only this
// machine reaches. Runs are kept in the server's history, which the screen lists, restores and
// deletes. A character, place or organization name can be added to the project's world
// building, into a matching folder when there is one. Nothing of the screen is kept.

#include "features/tools/name_generator_model.h"
#include "features/tools/tool_screen.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;

namespace tools {

class BusyButton;
class GeneratorFrame;
class HistoryPanel;
class HoverTile;
class MessageView;

class NameGeneratorScreen final : public ToolScreen {
    Q_OBJECT
public:
    enum class Body { generating, error, empty, results };

    NameGeneratorScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~NameGeneratorScreen() override;

    void setNameType(const QString& type);
    void setGenre(const QString& genre);
    void setGender(const QString& gender);
    void setSetting(const QString& setting);
    void setCount(int count);
    void generate();
    void openHistory();
    void closeHistory();
    void setControlsShown(bool shown);
    void restore(const name_generator::NameGeneratorHistory& entry);
    void deleteEntry(const name_generator::NameGeneratorHistory& entry);
    void createWorldNode(const QString& bareName);
    void copyName(const QString& entry);
    void copyAll();
    void toggleSaved(const QString& entry);

    const name_generator::Run& run() const { return run_; }
    bool isGenerating() const { return generating_; }
    const std::optional<QString>& error() const { return error_; }
    const QSet<QString>& saved() const { return saved_; }
    bool isHistoryShown() const { return historyShown_; }
    bool areControlsShown() const { return controlsShown_; }
    const std::vector<name_generator::NameGeneratorHistory>& history() const { return history_; }
    bool isHistoryLoading() const { return historyLoading_; }
    Body body() const;

    QPushButton* chip(const QString& group, const QString& option) const;
    QComboBox* genreChoice() const { return genre_; }
    QPlainTextEdit* settingField() const { return setting_; }
    QPushButton* generateButton() const;
    QToolButton* backButton() const { return backButton_; }
    QWidget* controlsPanel() const { return controlsPanel_; }
    QWidget* resultsPanel() const { return results_; }
    HistoryPanel* historyPanel() const { return historyPanel_; }
    QString resultsTitle() const;
    QString resultsSubtitle() const;
    // The visible button of the results header with this text or tooltip, or null.
    QAbstractButton* headerButton(const QString& label) const;
    QList<HoverTile*> resultTiles() const;
    QString errorText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> runGeneration();
    QCoro::Task<void> loadHistory();
    QCoro::Task<void> removeEntry(name_generator::NameGeneratorHistory entry);
    QCoro::Task<void> addToWorld(QString name, QString nameType);
    void render();
    void renderResults();
    bool narrow() const;
    void message(const QString& text, int milliseconds);

    ProviderContainer& container_;
    name_generator::Run run_;
    bool generating_ = false;
    std::optional<QString> error_;
    QSet<QString> saved_;
    bool historyShown_ = false;
    bool controlsShown_ = true;
    std::vector<name_generator::NameGeneratorHistory> history_;
    bool historyLoading_ = false;
    int results_shown_ = 0;  // counts the result lists, so each is built once
    int builtResults_ = -1;
    bool filling_ = false;

    std::unique_ptr<GeneratorFrame> frame_;
    QWidget* controlsPanel_;
    QToolButton* backButton_;
    QPushButton* viewResults_;
    QList<QPushButton*> chips_;
    QComboBox* genre_;
    QWidget* genderSection_;
    QPlainTextEdit* setting_;
    BusyButton* generate_;
    QWidget* right_;
    QWidget* results_;
    QToolButton* configure_;
    QLabel* title_;
    QLabel* subtitle_;
    QList<QAbstractButton*> headerButtons_;
    QStackedLayout* body_;
    MessageView* generatingView_;
    MessageView* errorView_;
    MessageView* emptyView_;
    QWidget* listHolder_;
    QVBoxLayout* list_;
    HistoryPanel* historyPanel_;
};

}  // namespace tools
}  // namespace tessarine_studio
