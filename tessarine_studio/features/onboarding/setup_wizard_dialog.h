#pragma once

// The first-run setup wizard: six steps from a welcome to the AI choice, shown modally over the
// main screen. Each step's primary button saves what the step asked for and moves on; the server
// keeps the last step done, so a wizard left with "Skip for now" resumes there next time.

#include <QCoro/QCoroTask>
#include <QWidget>

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace tessarine_studio {

class AccentColorPicker;
class DialogActionButton;
class ProviderContainer;
class TessarineDialog;
class ThemePicker;
class ToggleSwitch;

namespace structure {
class FormField;
}

class SetupWizardDialog : public QWidget {
    Q_OBJECT
public:
    // Opens the wizard over the context's window for the saved step; true when the author
    // finished it, false when they chose "Skip for now". Outside clicks and Escape leave it open.
    static QCoro::Task<bool> show(QWidget* context, ProviderContainer& scope, int setupStep);

    // The wizard in its frame, not yet shown (tests host it themselves).
    static SetupWizardDialog* create(ProviderContainer& scope, int setupStep);

    TessarineDialog* frame() const { return frame_; }
    int currentStep() const { return currentStep_; }
    bool isBusy() const { return busy_; }
    // Fits the card to a window of this size (the dialog host does this as the window changes).
    void fitTo(QSize window);

    QLabel* counterLabel() const { return counter_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* createdProjectLabel() const { return createdProject_; }
    QLabel* createdBookLabel() const { return createdBook_; }
    QLabel* bookIntroLabel() const { return bookIntro_; }
    QLabel* aiLabel() const { return aiText_; }
    structure::FormField* penNameField() const { return penName_; }
    structure::FormField* projectNameField() const { return projectName_; }
    structure::FormField* bookTitleField() const { return bookTitle_; }
    ThemePicker* themePicker() const { return themePicker_; }
    AccentColorPicker* accentPicker() const { return accentPicker_; }
    ToggleSwitch* aiSwitch() const { return aiSwitch_; }
    DialogActionButton* backButton() const { return back_; }
    DialogActionButton* skipButton() const { return skip_; }
    DialogActionButton* primaryButton() const { return primary_; }
    // The bar's segments, filled up to and including the current step.
    std::vector<bool> filledSegments() const;

    // Closed by finishing (true) or skipping (false).
    static constexpr int kFinished = 1;
    static constexpr int kSkipped = 0;

    // The wizard's widest card and tallest card on a wide window.
    static constexpr int kMaxWidth = 720;
    static constexpr int kMaxHeight = 560;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SetupWizardDialog(ProviderContainer& scope, int setupStep);
    QWidget* buildHeader();
    QWidget* buildFooter();
    QWidget* welcomePage();
    QWidget* penNamePage();
    QWidget* lookPage();
    QWidget* projectPage();
    QWidget* bookPage();
    QWidget* aiPage();
    void restyle();

    void showStep(int step);
    void setBusy(bool busy);
    void refresh();
    void back();
    void primary();
    QCoro::Task<void> runPrimary();
    // The work of the shown step; true when the wizard moves on from it.
    QCoro::Task<bool> runStep(int step);

    ProviderContainer& scope_;
    TessarineDialog* frame_ = nullptr;
    int currentStep_ = 0;
    bool busy_ = false;
    bool aiEnabled_ = false;
    std::optional<tessarine_client::Project> createdProjectValue_;
    // The book made here: going back to its step and on again makes no second one.
    std::optional<tessarine_client::Book> createdBookValue_;

    QLabel* counter_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* segments_ = nullptr;
    QScrollArea* body_ = nullptr;
    std::vector<QWidget*> pages_;
    QLabel* createdProject_ = nullptr;
    QLabel* createdBook_ = nullptr;
    QLabel* bookIntro_ = nullptr;
    QLabel* aiText_ = nullptr;
    std::vector<QLabel*> texts_;  // the step paragraphs, restyled with the palette
    structure::FormField* penName_ = nullptr;
    structure::FormField* projectName_ = nullptr;
    structure::FormField* bookTitle_ = nullptr;
    ThemePicker* themePicker_ = nullptr;
    AccentColorPicker* accentPicker_ = nullptr;
    ToggleSwitch* aiSwitch_ = nullptr;
    DialogActionButton* back_ = nullptr;
    DialogActionButton* skip_ = nullptr;
    DialogActionButton* primary_ = nullptr;
};

}  // namespace tessarine_studio
