// What a VOK process sets up about itself before anything else.
#pragma once

// A message that cannot be printed (standard error piped into a `head` that has ended) is lost
// and the run goes on: SIGPIPE is ignored, so a write to a closed pipe fails instead of
// killing VOK halfway through its names.
void IgnoreBrokenPipes();
