// Opening a serial line on Windows, for the device check and the Win32
// serial backend alike.
#pragma once

#include <string>
#include <windows.h>

// Opens `device` ("COM3", "COM12", or a path in the device namespace) for
// reading and writing, shared with nobody: the port is the opener's alone.
HANDLE OpenSerialLine(const std::string& device);
