// The DOS services' test seams filled: a table of injected failures behind
// the fault hook, a fixed date behind the date hook.
#include "support/dos_testing.h"

#include <string>
#include <vector>

#include "platform/dos/dos_internal.h"

namespace dos {

namespace {

struct Fault {
    Operation operation;
    std::string path; // empty: every name
    int error;
    int remaining; // < 0: always
};
std::vector<Fault> faults;
int fired = 0;

int takeInjectedFault(Operation operation, const std::string& absolutePath) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->operation != operation) continue;
        if (!it->path.empty() && !detail::equalIgnoringCase(it->path, absolutePath)) continue;
        const int error = it->error;
        if (it->remaining > 0 && --it->remaining == 0) faults.erase(it);
        ++fired;
        return error;
    }
    return 0;
}

date testDate{};

void answerTestDate(date* today) {
    *today = testDate;
}

} // namespace

void setTestDate(int year, int month, int day) {
    testDate.da_year = year;
    testDate.da_mon = static_cast<char>(month);
    testDate.da_day = static_cast<char>(day);
    setDateHook(answerTestDate);
}

void clearTestDate() {
    setDateHook(nullptr);
}

void injectFault(Operation operation, const char* name, int error, int times) {
    if (times == 0) return;
    std::string path = name ? detail::absoluteHostPath(hostPath(name)) : std::string{};
    faults.push_back({operation, path, error, times});
    setFaultHook(takeInjectedFault);
}

void clearFaults() {
    faults.clear();
    fired = 0;
    // No hook: the operations skip the look-up of their stream's name again.
    setFaultHook(nullptr);
}

int firedFaults() {
    return fired;
}

} // namespace dos
