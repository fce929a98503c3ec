#pragma once

// The "Daily Word Goal" dialog: one number, checked when saved, sent to the server when it
// changed.

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;

inline constexpr std::int64_t kMaxDailyWordGoal = 1'000'000;

// The goal a text gives (trimmed, a whole number from 0 to kMaxDailyWordGoal), or the message
// that says what is wrong with it.
struct DailyGoalInput {
    std::optional<std::int64_t> goal;
    QString error;
};
DailyGoalInput readDailyGoal(const QString& text);

class DailyGoalSettingsDialog {
public:
    // Opens the dialog filled with the current target. True when a new goal was saved, false when
    // the goal was saved unchanged (nothing is sent), none when closed without saving.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& container,
                                                 std::int64_t currentTarget);
};

}  // namespace tessarine_studio
