#pragma once

// The "Selection" panel of the picture book studio: the selected element's story text, text
// style, frame, rotation and crop, its layer and the buttons that reorder or remove it. Every
// edit leaves as a changed record; a slider drag or a burst of typing is reported as one gesture.

#include "protocol/definitions/picture_book_records.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tessarine_studio {

class RealSlider;

class PictureBookInspector : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const tessarine_client::PictureBookPageElement&)> elementChanged;
        std::function<void(const std::string&)> textChanged;
        std::function<void()> forward;
        std::function<void()> backward;
        std::function<void()> remove;
        std::function<void()> gestureStarted;
        std::function<void()> gestureEnded;
    };

    explicit PictureBookInspector(Callbacks callbacks, QWidget* parent = nullptr);
    ~PictureBookInspector() override;

    // Rebuilt for another element; for the same one the values follow without disturbing the
    // control in use.
    void setElement(const std::optional<tessarine_client::PictureBookPageElement>& element);

    QPlainTextEdit* storyText() const { return story_; }
    RealSlider* slider(const QString& label) const;
    QString readout(const QString& label) const;
    QWidget* content() const { return content_; }

    // "35%", "-12°", "18.0 pt", "1.5×".
    static QString formatReadout(double value, const QString& unit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row;
    void build();
    void refresh();
    void endTyping();
    Row* addSlider(const QString& label, const QString& unit, std::function<void(double)> onChange);
    void setSlider(Row& row, double value, double minimum, double maximum);
    void placeSlider(Row& row, double minimum, double maximum);

    Callbacks callbacks_;
    std::optional<tessarine_client::PictureBookPageElement> element_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QPlainTextEdit* story_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QComboBox* alignment_ = nullptr;
    QLineEdit* color_ = nullptr;
    QLabel* layer_ = nullptr;
    std::vector<std::unique_ptr<Row>> rows_;
    bool typing_ = false;
    bool refreshing_ = false;
};

}  // namespace tessarine_studio
