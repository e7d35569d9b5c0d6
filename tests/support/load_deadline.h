// Deadlines for tests that wait on a state (a whole picture received, a
// process ended): the time an idle machine needs, stretched by how busy
// the machine is (the load average over the cores), so that a loaded
// machine is given the time it takes and an idle one fails a broken wait
// soon. A deadline bounds a wait that ends the moment the state is there;
// it is never a pause.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

// 1 on an idle machine; 1 + 4 x (load / cores) beyond it: 5 with every
// core busy, 9 with twice as many jobs as cores.
inline double machineLoadFactor() {
    double load[1] = {0};
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    if (getloadavg(load, 1) != 1) return 4;
    return 1 + 4 * std::max(0.0, load[0]) / static_cast<double>(cores);
}

inline std::chrono::steady_clock::time_point loadScaledDeadline(std::chrono::milliseconds idle) {
    const auto stretched =
        std::chrono::duration_cast<std::chrono::milliseconds>(idle * machineLoadFactor());
    return std::chrono::steady_clock::now() + stretched;
}
