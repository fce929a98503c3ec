#pragma once

// The panel in which the author edits the selected element of the cover: a text layer's content
// and typography, an artwork layer's fit, crop and alternative text, and for both the frame,
// opacity and lock. Typing is one undo step, closed on Enter; choices are a step each. Typed
// fields keep their text while the same element stays selected.

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QVBoxLayout;

namespace tessarine_studio {

class CoverComposerController;
class CoverTextField;
class ChoiceChip;
class ToggleSwitch;

class CoverElementInspector : public QWidget {
    Q_OBJECT
public:
    CoverElementInspector(CoverComposerController& controller, std::vector<tessarine_client::IllustrationAsset> assets,
                          QWidget* parent = nullptr);

    // Shows every field's message; on a failure the text field of a text layer takes the focus.
    bool validateAndFocus();
    // Follows the controller: binds afresh when the selection moved, else updates the choices.
    void refresh();
    QPlainTextEdit* textContent() const { return text_; }

private:
    void bind();
    void addTextFields(QVBoxLayout* layout);
    void addImageFields(QVBoxLayout* layout);
    void addFrameFields(QVBoxLayout* layout);
    void showTextMessage();

    CoverComposerController& controller_;
    std::vector<tessarine_client::IllustrationAsset> assets_;
    std::optional<std::string> boundId_;
    QWidget* body_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* textMessage_ = nullptr;
    QComboBox* font_ = nullptr;
    ChoiceChip* bold_ = nullptr;
    ChoiceChip* italic_ = nullptr;
    QComboBox* fit_ = nullptr;
    QLabel* opacityLabel_ = nullptr;
    QSlider* opacity_ = nullptr;
    ToggleSwitch* lock_ = nullptr;
    std::vector<CoverTextField*> fields_;
};

}  // namespace tessarine_studio
