// Process-wide settings of a VOK run.
#include "platform/process.h"

#include <signal.h>

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }
