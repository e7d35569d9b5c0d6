// The one EngineState of the run.
#include "engine/engine_state.h"

constinit EngineState engineState;
