// The one FormsState of the run.
#include "forms/forms_state.h"

constinit FormsState formsState;
