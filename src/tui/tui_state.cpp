// The one TuiState of the run.
#include "tui/tui_state.h"

#include <cstdlib>

constinit TuiState tuiState;

void TuiState::reset() {
    std::free(keyHistory);
    *this = TuiState{};
}
