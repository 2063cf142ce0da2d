/*
 * Provides the same terminal services on the Windows console. Console modes decide whether a
 * stream is a terminal and hide typed input. A console control handler turns Ctrl-C, Ctrl-Break
 * and closing the window into the shared stop flag, and writes go out through WriteFile in bounded
 * pieces.
 */
#include "platform/terminal.h"

#include <iostream>
#include <windows.h>

namespace {

std::atomic<bool>* interruptFlag = nullptr;
// Windows runs console control handlers on a thread of their own, so this flag and the stop flag
// are atomics.
std::atomic<bool> hungUp{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    // Returning FALSE hands the event to the next handler, usually the default one that ends the
    // process; this covers other events and every event before StopOnInterrupt is called.
    if (interruptFlag == nullptr ||
        (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT))
        return FALSE;
    // The console window closed: as a terminal hanging up.
    if (event == CTRL_CLOSE_EVENT)
        hungUp = true;
    *interruptFlag = true;
    return TRUE;
}

HANDLE Handle(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::Input    ? STD_INPUT_HANDLE
                        : stream == StandardStream::Output ? STD_OUTPUT_HANDLE
                                                           : STD_ERROR_HANDLE);
}

} // namespace

bool IsTerminal(StandardStream stream) {
    DWORD mode = 0;
    // GetConsoleMode fails on files and pipes, so a redirected stream is not a terminal.
    return GetConsoleMode(Handle(stream), &mode) != 0;
}

std::string ReadSecretLine() {
    const HANDLE input = Handle(StandardStream::Input);
    DWORD saved = 0;
    const bool console = GetConsoleMode(input, &saved) != 0;
    if (console)
        SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::string line;
    std::getline(std::cin, line);
    // Input with CRLF line ends leaves a '\r' that getline keeps, so it is removed here.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (console) {
        SetConsoleMode(input, saved);
        std::cerr << "\n";
    }
    return line;
}

void StopOnInterrupt(std::atomic<bool>& flag) {
    interruptFlag = &flag;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool StoppedByHangUp() {
    return hungUp;
}

bool WriteStandard(StandardStream stream, const char* data, std::size_t size, std::string& reason) {
    const HANDLE handle = Handle(stream);
    while (size > 0) {
        // Each WriteFile call takes at most 0x10000 bytes: 200000 bytes go out as three pieces of
        // 65536 and a last piece of 3392.
        const DWORD piece = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
            !WriteFile(handle, data, piece, &written, nullptr) || written == 0) {
            // This text stands only when there is no handle; otherwise FormatMessageA fills in the
            // system's reason for the failure.
            char text[256] = "the handle is closed";
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
                FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               GetLastError(), 0, text, sizeof text, nullptr);
            reason = text;
            // Trailing line breaks and the final period are stripped so the reason reads well
            // after a colon.
            while (!reason.empty() &&
                   (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
                reason.pop_back();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}
