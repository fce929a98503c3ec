/*
 * Drives the shared speech service from a small set of controls and mirrors its state back into
 * them. Button clicks call the service, its stateChanged signal leads to render, and render sets
 * the icon, tooltip, status and multiplier from what the service reports. The speed is kept in the
 * panel while the slider is dragged and reaches the service on release. Without an available
 * service the panel holds just a message and its control pointers stay null, which the methods
 * check for.
 */
#include "features/writing_rail/read_aloud_panel.h"

#include "features/writing_rail/rail_style.h"

#include "ui/components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

namespace {

constexpr int kSliderSteps = 1000;  // a smooth slider: no visible steps

// Maps a speed to a slider step after clamping it to the range: 0.5 is (0.5 - 0.2) / 0.8 * 1000 =
// 375.
int sliderPosition(double value) {
    return int(std::lround(
        (std::clamp(value, ReadAloudPanel::kSliderMin, ReadAloudPanel::kSliderMax) - ReadAloudPanel::kSliderMin) /
        (ReadAloudPanel::kSliderMax - ReadAloudPanel::kSliderMin) * kSliderSteps));
}

// The inverse of sliderPosition: step 375 gives 0.2 + 0.8 * 375 / 1000 = 0.5. The product is
// already a double when it is divided, so no fraction is lost.
double sliderValue(int position) {
    return ReadAloudPanel::kSliderMin +
           (ReadAloudPanel::kSliderMax - ReadAloudPanel::kSliderMin) * position / kSliderSteps;
}

}  // namespace

// The slider's ends read 0.4× for 0.2 and 2.0× for 1.0.
QString ReadAloudPanel::multiplierText(double value) {
    return QString::number(value / 0.5, 'f', 1) + QStringLiteral("×");
}

// The speed starts from the service's current rate, so a rate chosen earlier is still shown when
// the panel is built again.
ReadAloudPanel::ReadAloudPanel(const RailPanelContext& context, QWidget* parent)
    : RailPanel(parent), context_(context), service_(TtsService::instance()), speed_(service_.rate()) {
    setObjectName(QStringLiteral("readAloudPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(railPx(16), railPx(16), railPx(16), railPx(16));
    column->setSpacing(railPx(12));
    if (!service_.isAvailable()) {
        auto* message = makeCentredMessage(QStringLiteral("Read aloud is not available on this computer."), this);
        message->setObjectName(QStringLiteral("readAloudUnavailable"));
        column->addWidget(message);
        return;
    }
    auto* intro = new QLabel(
        QStringLiteral("Read the current scene aloud to catch clumsy phrasing and typos your eyes skip over."), this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    auto* buttons = new QHBoxLayout;
    play_ = new QToolButton(this);
    play_->setObjectName(QStringLiteral("readAloudPlay"));
    play_->setIconSize(QSize(railPx(28), railPx(28)));
    play_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; padding: %3px; }")
                             .arg(railPrimary().name())
                             .arg(railPx(26))
                             .arg(railPx(12)));
    connect(play_, &QToolButton::clicked, this, &ReadAloudPanel::playOrPause);
    buttons->addWidget(play_);
    stop_ = new QToolButton(this);
    stop_->setObjectName(QStringLiteral("readAloudStop"));
    stop_->setToolTip(QStringLiteral("Stop"));
    stop_->setIcon(materialIcon(QStringLiteral("stop"), railPx(24), kRailLightInk));
    stop_->setIconSize(QSize(railPx(24), railPx(24)));
    connect(stop_, &QToolButton::clicked, this, &ReadAloudPanel::stop);
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("readAloudStatus"));
    column->addWidget(status_);

    auto* speedRow = new QHBoxLayout;
    auto* speedIcon = new QLabel(this);
    speedIcon->setPixmap(
        materialIcon(QStringLiteral("speed"), railPx(18), kRailLightInk).pixmap(railPx(18), railPx(18)));
    speedRow->addWidget(speedIcon);
    speedRow->addWidget(new QLabel(QStringLiteral("Speed"), this));
    speedRow->addStretch(1);
    multiplier_ = new QLabel(this);
    multiplier_->setObjectName(QStringLiteral("readAloudMultiplier"));
    speedRow->addWidget(multiplier_);
    column->addLayout(speedRow);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("readAloudSpeed"));
    slider_->setRange(0, kSliderSteps);
    // setValue emits neither sliderMoved nor sliderReleased, so placing the handle does not write
    // the rate back to the service.
    slider_->setValue(sliderPosition(speed_));
    // Dragging changes the panel's speed and label only; the service gets one rate, at the
    // release.
    connect(slider_, &QSlider::sliderMoved, this, [this](int position) { setSpeed(sliderValue(position)); });
    connect(slider_, &QSlider::sliderReleased, this, [this] { releaseSpeed(sliderValue(slider_->value())); });
    // Keys and clicks on the groove change the value without a drag.
    connect(slider_, &QSlider::actionTriggered, this, [this](int) {
        if (!slider_->isSliderDown())
            QMetaObject::invokeMethod(
                this, [this] { releaseSpeed(sliderValue(slider_->value())); }, Qt::QueuedConnection);
    });
    column->addWidget(slider_);
    column->addStretch(1);

    // The controls follow the service rather than the clicks, so a reading that ends by itself
    // also updates them.
    connect(&service_, &TtsService::stateChanged, this, [this] { render(); });
    render();
}

// The signals are cut before the stop, so the state change it causes cannot call render on a panel
// that is being destroyed.
ReadAloudPanel::~ReadAloudPanel() {
    // Closing the tool, or the rail moving to another scene, ends the reading.
    disconnect(&service_, nullptr, this, nullptr);
    if (service_.isAvailable()) service_.stop();
}

// Trimmed, so a scene holding only blanks and line breaks counts as empty, as does having no
// current editor.
QString ReadAloudPanel::sceneText() const {
    const DocumentEditorState* editor = context_.editor.currentState();
    if (!editor) return QString();
    return editor->getPlainText().value_or(QString()).trimmed();
}

// Pauses only while playing. From paused as well as from idle, the scene's text is read from the
// editor anew and passed to play.
void ReadAloudPanel::playOrPause() {
    if (!service_.isAvailable()) return;
    if (service_.state() == TtsState::playing) {
        service_.pause();
        return;
    }
    const QString text = sceneText();
    if (text.isEmpty()) {
        context_.services.showMessage(this, QStringLiteral("Nothing to read in this scene yet."), 4000);
        return;
    }
    service_.play(text);
}

void ReadAloudPanel::stop() {
    if (!service_.isAvailable() || service_.state() == TtsState::idle) return;
    service_.stop();
}

// Does not touch the service. The label is null when speech is unavailable.
void ReadAloudPanel::setSpeed(double value) {
    speed_ = std::clamp(value, kSliderMin, kSliderMax);
    if (multiplier_) multiplier_->setText(multiplierText(speed_));
}

// Ends a speed change from the slider or from a caller. A value of 1.5 is clamped to 1.0, the
// handle is moved to step 1000 if it is elsewhere, and the service receives 1.0.
void ReadAloudPanel::releaseSpeed(double value) {
    setSpeed(value);
    if (slider_ && slider_->value() != sliderPosition(speed_)) slider_->setValue(sliderPosition(speed_));
    service_.setRate(speed_);
}

// play_ is null exactly when the constructor stopped at the unavailable message, and then there is
// nothing to update.
void ReadAloudPanel::render() {
    if (!play_) return;
    const TtsState state = service_.state();
    const bool playing = state == TtsState::playing;
    play_->setIcon(
        materialIcon(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), railPx(28), QColor(Qt::white)));
    play_->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    stop_->setEnabled(state != TtsState::idle);
    status_->setText(state == TtsState::idle ? QStringLiteral("Ready")
                     : playing               ? QStringLiteral("Reading…")
                                             : QStringLiteral("Paused"));
    multiplier_->setText(multiplierText(speed_));
}

}  // namespace tessarine_studio
