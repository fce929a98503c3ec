#include "core/providers/impersonation_provider.h"

namespace tessarine_studio {

const NotifierProvider<ImpersonationController> impersonatedProfileProvider{"impersonatedProfileProvider"};

}  // namespace tessarine_studio
