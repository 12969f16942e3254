/*
 * Answers the status command with the Ghostscript sentence as its one member.
 */
#include "lib/system_status_command.hpp"

#include "lib/ghostscript.hpp"

namespace kavelo {

Result<SystemStatus> get_system_status() { return SystemStatus{ghostscript_status()}; }

}  // namespace kavelo
