// The serial line through the Win32 communications functions: COMn opened
// exclusively, 8N1 at the server's rate, DTR and RTS as the settings say,
// reads bounded by the response and inter-byte timeouts.
#include "radiolink/server/serialbackend.h"

#include "platform/serialline_win32.h"
#include "radiolink/serverresult.h"

#include <algorithm>
#include <windows.h>

namespace radioserver {

namespace {

using Clock = std::chrono::steady_clock;

HANDLE AsHandle(std::intptr_t line) {
    return reinterpret_cast<HANDLE>(line);
}

} // namespace

std::uint32_t SerialBackend::Open() {
    if (IsOpen())
        return 0;
    const HANDLE line = OpenSerialLine(device_);
    if (line == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_ACCESS_DENIED ? ServerResult::PortInUse
                                                     : ServerResult::PortConfig;
    DCB control{};
    control.DCBlength = sizeof control;
    if (!GetCommState(line, &control)) { // not a communications device
        CloseHandle(line);
        return ServerResult::PortConfig;
    }
    line_ = reinterpret_cast<std::intptr_t>(line);
    control.BaudRate = static_cast<DWORD>(settings_.Baud);
    control.ByteSize = 8;
    control.Parity = NOPARITY;
    control.StopBits = ONESTOPBIT;
    control.fBinary = TRUE;
    control.fParity = FALSE;
    control.fOutxCtsFlow = FALSE;
    control.fOutxDsrFlow = FALSE;
    control.fDsrSensitivity = FALSE;
    control.fOutX = FALSE;
    control.fInX = FALSE;
    control.fNull = FALSE;
    control.fAbortOnError = FALSE;
    control.fDtrControl = settings_.Dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    control.fRtsControl = settings_.Rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    if (!SetCommState(line, &control) || !SetModemLines()) {
        Close();
        return ServerResult::LineSettings;
    }
    return 0;
}

bool SerialBackend::SetModemLines() {
    for (const DWORD function : {settings_.Dtr ? DWORD{SETDTR} : DWORD{CLRDTR},
                                 settings_.Rts ? DWORD{SETRTS} : DWORD{CLRRTS}}) {
        // A line without modem control counts as done, as on a pseudo-terminal.
        if (!EscapeCommFunction(AsHandle(line_), function) &&
            GetLastError() != ERROR_NOT_SUPPORTED && GetLastError() != ERROR_INVALID_PARAMETER)
            return false;
    }
    return true;
}

void SerialBackend::Close() {
    if (!IsOpen())
        return;
    CloseHandle(AsHandle(line_));
    line_ = kNoLine;
}

std::uint32_t SerialBackend::WriteFrame(std::span<const std::uint8_t> request) {
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(settings_.ResponseTimeout.count());
    SetCommTimeouts(AsHandle(line_), &timeouts);
    std::size_t written = 0;
    while (written < request.size()) {
        DWORD wrote = 0;
        if (!WriteFile(AsHandle(line_), request.data() + written,
                       static_cast<DWORD>(request.size() - written), &wrote, nullptr) ||
            wrote == 0)
            return ServerResult::WriteFailure;
        written += wrote;
    }
    return 0;
}

long SerialBackend::ReadSome(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return -1;
    // The read ends at the deadline, or a moment after bytes stop coming;
    // Wine does not keep the "return at the first byte" mode, so the
    // inter-byte interval ends a read that got something.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 5;
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(left);
    if (!SetCommTimeouts(AsHandle(line_), &timeouts))
        return -1;
    DWORD got = 0;
    if (!ReadFile(AsHandle(line_), input_.data(), static_cast<DWORD>(input_.size()), &got, nullptr))
        return -1;
    return static_cast<long>(got);
}

void SerialBackend::DiscardInput() {
    PurgeComm(AsHandle(line_), PURGE_RXCLEAR);
}

void SerialBackend::DrainOutput() {
    FlushFileBuffers(AsHandle(line_));
}

} // namespace radioserver
