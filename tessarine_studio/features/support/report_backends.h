#pragma once

// The two twins' server calls: the supportTicket and bugReport endpoints of the studio's client.

#include "features/support/report_model.h"

#include <memory>

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

std::shared_ptr<ReportBackend> supportTicketBackend(std::shared_ptr<tessarine_client::Client> client);
std::shared_ptr<ReportBackend> bugReportBackend(std::shared_ptr<tessarine_client::Client> client);

}  // namespace tessarine_studio
