// Serial devices as Windows names them (COM1, COM7, ...), checked with the
// communications functions.
#include "platform/serialdevices.h"
#include "platform/serialline_win32.h"

#include <algorithm>
#include <cwchar>

HANDLE OpenSerialLine(const std::string& device) {
    // "COM3" and "COM12" name ports only through the device namespace
    // beyond COM9; a name already in it, or any other path, stands as it is.
    std::wstring path(device.begin(), device.end());
    if (device.size() > 3 && (device.starts_with("COM") || device.starts_with("com")))
        path = L"\\\\.\\" + path;
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::vector<SerialDeviceInfo> ListSerialDevices() {
    // Every DOS device name that leads to a serial device: COM1, COM7, ...
    std::vector<wchar_t> names(65536);
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
    std::vector<SerialDeviceInfo> devices;
    for (DWORD at = 0; at < length && names[at] != L'\0';) {
        const std::wstring name(names.data() + at);
        at += static_cast<DWORD>(name.size()) + 1;
        if (name.size() < 4 || name.compare(0, 3, L"COM") != 0 ||
            !std::all_of(name.begin() + 3, name.end(),
                         [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            continue;
        SerialDeviceInfo info;
        info.Device = std::string(name.begin(), name.end());
        wchar_t target[1024] = {};
        if (QueryDosDeviceW(name.c_str(), target, 1024) != 0)
            info.Description = std::string(target, target + wcsnlen(target, 1024));
        devices.push_back(std::move(info));
    }
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        return a.Device.size() != b.Device.size() ? a.Device.size() < b.Device.size()
                                                  : a.Device < b.Device;
    });
    return devices;
}

std::string SerialDeviceProblem(const std::string& device) {
    const HANDLE line = OpenSerialLine(device);
    if (line == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "cannot be found";
        case ERROR_ACCESS_DENIED:
            return "is in use by another program";
        default:
            return "cannot be opened (Windows error " + std::to_string(GetLastError()) + ")";
        }
    }
    DCB control{};
    control.DCBlength = sizeof control;
    const bool serial = GetCommState(line, &control) != 0;
    CloseHandle(line);
    return serial ? std::string() : "is not a serial port";
}

std::string DefaultSerialDevice(int number) {
    return "COM" + std::to_string(number);
}
