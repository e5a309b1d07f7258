// The one record of run state.
#include "store/run_state.h"

RunState Run;
