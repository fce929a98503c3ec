#pragma once

// The page on which the author builds a new book format or edits a saved one: the controls on
// the left write into a working record, the right shows a small sample book set in it. Saving
// goes through the author's saved-formats list.

#include "protocol/definitions/book_format.h"
#include "ui/components/real_slider.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTextBrowser;

namespace tessarine_studio {

class DialogActionButton;
class ProviderContainer;

namespace export_screens {

class FormatBuilderScreen : public QWidget {
    Q_OBJECT
public:
    FormatBuilderScreen(ProviderContainer& container, std::optional<tessarine_client::BookFormat> existing,
                        QWidget* parent = nullptr);

    // Shows the page over the context's whole window; completes when it closes.
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container,
                                  std::optional<tessarine_client::BookFormat> existing = std::nullopt);

    const tessarine_client::BookFormat& working() const { return f_; }
    bool isEditing() const { return editing_; }
    bool isSaving() const { return saving_; }
    // The page the preview shows now, and how many times it was loaded.
    QString html() const { return html_; }
    int previewLoads() const { return previewLoads_; }
    QTextBrowser* preview() const { return preview_; }
    QLineEdit* nameField() const { return nameField_; }
    DialogActionButton* saveButton() const { return saveButton_; }
    QLabel* titleLabel() const { return title_; }
    // A control by the field it writes ("lineHeight", "sceneBreakStyle", "genrePreset", …).
    RealSlider* slider(const char* field) const;
    QComboBox* dropdown(const char* field) const;
    QWidget* row(const char* field) const;

    void pickPreset(const std::string& key);
    // The Save button's work; completes when the save ended either way.
    QCoro::Task<void> save();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Covers the window it was shown over, also after the window is resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProviderContainer& container_;
    bool editing_;
    tessarine_client::BookFormat f_;
    bool saving_ = false;
    bool previewPending_ = false;
    int previewLoads_ = 0;
    QString html_;

    QLabel* title_ = nullptr;
    DialogActionButton* saveButton_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QTextBrowser* preview_ = nullptr;
    // Each pushes the working record's value into its control without a change signal.
    std::vector<std::function<void()>> syncers_;

    QWidget* buildControls();
    // After a control wrote its field: the controls follow, and the preview reloads once this
    // event-loop turn is over, with whatever the record holds by then.
    void refresh();
    void loadPreview();
    void close();
};

}  // namespace export_screens
}  // namespace tessarine_studio
