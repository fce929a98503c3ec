#pragma once

// What other screens reach of the prose cover flow without including it. The covers feature
// provides both.

#include "core/registry/registries.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tessarine_client {
struct Book;
}  // namespace tessarine_client

namespace tessarine_studio::commands {

// The Cover Designer for a prose book: prepared, designed and saved with its pictures.
inline constexpr Command<QCoro::Task<void>(QWidget* context, ProviderContainer&, tessarine_client::Book book)>
    designProseCover{"covers.designProseCover"};
// The book's stored print cover as a one-page wrap PDF, shown without an export action.
inline constexpr Command<QCoro::Task<void>(QWidget* context, ProviderContainer&, tessarine_client::Book book)>
    previewProseCover{"covers.previewProseCover"};

}  // namespace tessarine_studio::commands
