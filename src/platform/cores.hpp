// How many processor cores the program may use.
#pragma once

namespace kavelo::platform {

// The cores this process may run on (its CPU affinity, so that a program
// started under taskset counts only the cores it was given; on Windows the
// process affinity mask). At least 1.
unsigned usable_core_count();

}  // namespace kavelo::platform
