/*
 * Counts the cores in the calling thread's affinity mask; when that cannot be read, the cores
 * online count, and failing that 1.
 */
#include "platform/cores.hpp"

#include <sched.h>
#include <unistd.h>

namespace kavelo::platform {

unsigned usable_core_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1U;
}

}  // namespace kavelo::platform
