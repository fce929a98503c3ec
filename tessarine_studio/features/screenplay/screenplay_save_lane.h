#pragma once

// Saves of one document run one at a time: while one is in flight, the newest waits and any
// save it replaces is answered with the document as the waiting one leaves it.

#include "protocol/uuid_value.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <unordered_map>

namespace tessarine_studio {

class ScreenplaySaveLane : public QObject {
    Q_OBJECT
public:
    // The lane of a document, made on first use; it lives for the run.
    static ScreenplaySaveLane& of(const tessarine_client::UuidValue& documentId);

    // Waits until no save runs; true when this save (numbered `ticket`) is still the newest and
    // now holds the lane, false when a newer one came in meanwhile.
    QCoro::Task<bool> enter(std::uint64_t ticket);
    std::uint64_t nextTicket() { return ++latest_; }
    void leave();
    bool busy() const { return busy_; }

Q_SIGNALS:
    void released();

private:
    std::uint64_t latest_ = 0;
    bool busy_ = false;
};

}  // namespace tessarine_studio
