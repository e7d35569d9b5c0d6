// The one TuiState of the run.
#include "tui/tui_state.h"

constinit TuiState tuiState;
