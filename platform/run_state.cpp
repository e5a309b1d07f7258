// The one record of run state.
#include "platform/run_state.h"

RunState Run;
