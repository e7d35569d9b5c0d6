// The graphics call log: the library's call observer appends to it.
#include "support/graphics_call_log.h"

namespace {

void recordCall(const char* operation, int a, int b, int c, int d) {
    graphicsCallLog().push_back({operation, a, b, c, d});
}

// Every program that looks at the log records from its start.
const bool recording = (graphicsCallLog(), true);

} // namespace

std::vector<GraphicsCall>& graphicsCallLog() {
    static std::vector<GraphicsCall> log;
    static const bool observed = (setGraphicsCallObserver(recordCall), true);
    (void)observed;
    return log;
}
