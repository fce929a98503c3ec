#pragma once

// The prose cover flows on screen: each long step in a modal progress dialog that, after a
// failure, offers "Retry" and "Back to designer" and keeps the design in hand.

#include "core/state/provider.h"
#include "features/covers/prose_cover_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;

// One service for the run, on the studio's backend.
extern const Provider<std::shared_ptr<ProseCoverService>> proseCoverWorkflowProvider;

// Runs `operation` in the dialog titled `title`; true when it succeeded, false when the author
// went back after a failure (or the screen went away).
QCoro::Task<bool> runCoverOperation(QWidget* screen, QString title, std::function<QCoro::Task<void>()> operation);

// Prepare, design, save; a failed save returns to the designer on the design last applied.
QCoro::Task<void> designProseCover(QWidget* screen, ProviderContainer& container, tessarine_client::Book book);
// Prepare, render the wrap, show it.
QCoro::Task<void> previewProseCover(QWidget* screen, ProviderContainer& container, tessarine_client::Book book);

}  // namespace tessarine_studio
