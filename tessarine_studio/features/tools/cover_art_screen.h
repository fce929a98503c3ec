#pragma once

// The cover art generator: the author chooses a genre, mood, style, palette and format, maybe a
// subject and a book, and the server paints a front cover and, when asked, a matching back cover.
// Each run is kept in the server's history, which the screen lists, restores and deletes. A
// picture can be set as a book's front or back cover, and saved to a file. Nothing of the
// screen is kept when the author goes back.

#include "features/tools/cover_art_model.h"
#include "features/tools/tool_screen.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;

namespace tools {

class BusyButton;
class CoverThumbnails;
class GeneratorFrame;
class HistoryPanel;
class MessageView;

class CoverArtGeneratorScreen final : public ToolScreen {
    Q_OBJECT
public:
    enum class Output { loading, error, empty, image };

    CoverArtGeneratorScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~CoverArtGeneratorScreen() override;

    // The operations the views call.
    void setGenre(const QString& genre);
    void setMood(const QString& mood);
    void setArtStyle(const QString& style);
    void setPalette(const QString& palette);
    void setImageFormat(const QString& format);
    void setSubject(const QString& subject);
    void selectBook(std::optional<cover_art::UuidValue> bookId);
    void setBackCoverWanted(bool wanted);
    void generate();
    void openHistory();
    void closeHistory();
    void setControlsShown(bool shown);
    void restore(const cover_art::CoverArtGeneratorHistory& entry);
    // Asks first.
    void deleteEntry(const cover_art::UuidValue& entryId);
    // Applies the front (back false) or back picture to the selected book, or asks for one.
    void setCover(bool back);
    void download();

    const cover_art::Controls& controls() const { return controls_; }
    bool isGenerating() const { return generating_; }
    bool isSettingCover(bool back) const { return back ? settingBack_ : settingFront_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<cover_art::CoverImage>& frontImage() const { return front_; }
    const std::optional<cover_art::CoverImage>& backImage() const { return back_; }
    const std::optional<QString>& frontPrompt() const { return frontPrompt_; }
    const std::optional<QString>& backPrompt() const { return backPrompt_; }
    bool isHistoryShown() const { return historyShown_; }
    bool areControlsShown() const { return controlsShown_; }
    const std::vector<cover_art::CoverArtGeneratorHistory>& history() const { return *history_; }
    bool isHistoryLoading() const { return historyLoading_; }
    Output output() const;

    // The views, for tests.
    QWidget* controlsPanel() const { return controlsPanel_; }
    QComboBox* genreChoice() const { return genre_; }
    QPushButton* chip(const QString& option) const;
    QPlainTextEdit* subjectField() const { return subject_; }
    QComboBox* bookChoice() const { return book_; }
    QCheckBox* backCoverBox() const { return backBox_; }
    QPushButton* generateButton() const;
    QToolButton* backButton() const { return backButton_; }
    HistoryPanel* historyPanel() const { return historyPanel_; }
    CoverThumbnails& thumbnails() const { return *thumbnails_; }
    // The visible button of the output with this text (or tooltip), or null.
    QAbstractButton* outputButton(const QString& label) const;
    QWidget* outputArea() const { return output_; }
    QString loadingLine() const;
    QString errorText() const;
    QString imageTitle() const;
    QStringList promptTitles() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> runGeneration();
    QCoro::Task<void> loadHistory();
    QCoro::Task<void> removeEntry(cover_art::UuidValue entryId);
    QCoro::Task<void> applyCover(tessarine_client::Book book, bool back);
    QCoro::Task<void> chooseBookFor(bool back);
    QCoro::Task<void> restoreImage(cover_art::CoverArtGeneratorHistory entry, int restoreId);
    void render();
    void renderOutput();
    void buildImageView();
    bool narrow() const;
    std::vector<tessarine_client::Book> books() const;
    std::optional<tessarine_client::Book> selectedBook() const;
    std::optional<tessarine_client::Project> project() const;

    ProviderContainer& container_;
    cover_art::Controls controls_;
    bool generating_ = false;
    std::optional<QString> error_;
    std::optional<cover_art::CoverImage> front_;
    std::optional<cover_art::CoverImage> back_;
    std::optional<QString> frontPrompt_;
    std::optional<QString> backPrompt_;
    bool frontPromptOpen_ = false;
    bool backPromptOpen_ = false;
    bool settingFront_ = false;
    bool settingBack_ = false;
    bool historyShown_ = false;
    bool controlsShown_ = true;
    std::shared_ptr<const std::vector<cover_art::CoverArtGeneratorHistory>> history_ =
        std::make_shared<const std::vector<cover_art::CoverArtGeneratorHistory>>();
    bool historyLoading_ = false;
    int restores_ = 0;  // the latest restore; an older one's picture is not shown
    int images_ = 0;    // counts the pictures shown, so the image view is built once for each
    int builtImages_ = -1;
    bool filling_ = false;

    std::unique_ptr<GeneratorFrame> frame_;
    QWidget* controlsPanel_;
    QToolButton* backButton_;
    QPushButton* viewResult_;
    QComboBox* genre_;
    QList<QPushButton*> chips_;
    QPlainTextEdit* subject_;
    QWidget* bookSection_;
    QComboBox* book_;
    QCheckBox* backBox_;
    BusyButton* generate_;
    QWidget* output_;
    QStackedLayout* outputStack_;
    MessageView* loading_;
    MessageView* errorView_;
    MessageView* emptyView_;
    QWidget* imageScroll_;
    QWidget* imageView_ = nullptr;
    HistoryPanel* historyPanel_;
    CoverThumbnails* thumbnails_;
    std::vector<tessarine_client::UuidValue> bookIds_;
    WidgetBinding* binding_;
};

}  // namespace tools
}  // namespace tessarine_studio
