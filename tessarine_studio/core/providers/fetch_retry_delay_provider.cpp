/*
 * Supplies the timer-based delay between fetch attempts through a replaceable provider.
 */
#include "core/providers/fetch_retry_delay_provider.h"

namespace tessarine_studio {

const Provider<RetryDelay> fetchRetryDelayProvider{"fetchRetryDelayProvider", [](Ref) { return timerRetryDelay(); }};

}  // namespace tessarine_studio
