#pragma once

// Read Aloud: speaks the focused scene through the studio's speech service, with play or pause,
// stop and a speed slider. Closing the panel stops the reading.

#include "features/writing_rail/rail_panel.h"

#include "features/tools/tts_service.h"

class QLabel;
class QSlider;
class QToolButton;

namespace tessarine_studio {

class ReadAloudPanel final : public RailPanel {
    Q_OBJECT
public:
    static constexpr double kSliderMin = 0.2;
    static constexpr double kSliderMax = 1.0;

    ReadAloudPanel(const RailPanelContext& context, QWidget* parent = nullptr);
    ~ReadAloudPanel() override;

    void playOrPause();
    void stop();
    // The slider was released at this value.
    void releaseSpeed(double value);

    QString sceneText() const;
    double speed() const { return speed_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* stopButton() const { return stop_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* multiplierLabel() const { return multiplier_; }
    QSlider* slider() const { return slider_; }

    // "1.0×" for the normal speed 0.5.
    static QString multiplierText(double value);

private:
    void render();
    void setSpeed(double value);

    RailPanelContext context_;
    TtsService& service_;
    double speed_;
    QToolButton* play_ = nullptr;
    QToolButton* stop_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* multiplier_ = nullptr;
    QSlider* slider_ = nullptr;
};

}  // namespace tessarine_studio
