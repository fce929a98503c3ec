#pragma once

// A board of text notes that another screen makes in a project (an import's research documents)
// through the feature that owns boards, without including it.

#include "core/registry/registries.h"

#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace tessarine_studio {

struct BoardNote {
    QString text;
    QPointF position;
    QSizeF size;
};

struct TextBoard {
    tessarine_client::UuidValue projectId;
    QString name;
    std::vector<BoardNote> notes;  // in this order, without connections
};

namespace commands {

// Made as the author makes a board: on the server, or queued while offline. Throws when it could
// not be made.
inline constexpr Command<QCoro::Task<void>(ProviderContainer&, TextBoard)> makeTextBoard{"boards.makeTextBoard"};

}  // namespace commands
}  // namespace tessarine_studio
