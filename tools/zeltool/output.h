// zeltool's standard output and error: written through the platform layer,
// their first failure remembered, so that no verb reports success over
// output that was lost (a full disk, a closed pipe, a terminal gone).
#pragma once

#include <string>

// From now on std::cout and std::cerr write through checked buffers.
void CheckStandardStreams();

// Flushes standard output: empty when all of it was written, else why not.
std::string FlushStandardOutput();

// The status a verb ends with once its output is flushed: `status`, or
// CannotWrite with "cannot write standard output: REASON" when its output
// (or its messages) could not be written and the verb would otherwise have
// succeeded.
int FinishOutput(int status);
