// The terminal and the user's interrupts: whether a standard stream is a
// terminal, reading a secret without showing it, and Ctrl-C.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

enum class StandardStream { Input, Output, Error };

bool IsTerminal(StandardStream stream);

// A line from standard input; on a terminal, not shown as it is typed.
std::string ReadSecretLine();

// From now on Ctrl-C, a request to terminate and the terminal going away (a
// hang-up) set `flag` instead of ending the process, so that a run can stop
// at a safe point; a reader that goes away (a closed pipe) makes writes to it
// fail instead of ending the process.
void StopOnInterrupt(std::atomic<bool>& flag);
// Whether the stop was asked by the terminal going away.
bool StoppedByHangUp();

// Writes bytes to standard output or error as they are; false, with the
// system's reason ("No space left on device"), when they cannot be written.
bool WriteStandard(StandardStream stream, const char* data, std::size_t size, std::string& reason);
