// The one AppState of the run.
#include "app/app_state.h"

constinit AppState appState;
