// Serial devices as Windows names them (COM1, COM7, ...), checked with the
// communications functions.
#include "platform/serialdevices.h"
#include "platform/serialline_win32.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>

#include <devguid.h>
#include <setupapi.h>

HANDLE OpenSerialLine(const std::string& device) {
    // "COM3" and "COM12" name ports only through the device namespace
    // beyond COM9; a name already in it, or any other path, stands as it is.
    std::wstring path(device.begin(), device.end());
    if (device.size() > 3 && (device.starts_with("COM") || device.starts_with("com")))
        path = L"\\\\.\\" + path;
    // Share mode 0 makes the open fail while another handle holds the port, which
    // SerialDeviceProblem reports as the port being in use.
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

namespace {

// What Windows' device manager calls each port ("USB Serial Port (COM7)"),
// by the port's name.
std::map<std::wstring, std::wstring> PortDescriptions() {
    std::map<std::wstring, std::wstring> descriptions;
    const HDEVINFO devices =
        SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return descriptions;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // Enumeration stops at the first index SetupDiEnumDeviceInfo rejects, which marks the end of
    // the class's present devices.
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key =
            SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        // A device without a readable key gets no entry.
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t port[64] = {};
        // One wchar_t is held back so the zeroed buffer keeps its terminator even when the stored
        // value has none; the same holds for the friendly name below.
        DWORD size = sizeof port - sizeof(wchar_t);
        const bool named = RegQueryValueExW(key, L"PortName", nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(port), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        wchar_t name[256] = {};
        // A port gets an entry only when both its PortName and its friendly name can be read.
        if (named && SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME,
                                                       nullptr, reinterpret_cast<BYTE*>(name),
                                                       sizeof name - sizeof(wchar_t), nullptr))
            descriptions[port] = name;
    }
    SetupDiDestroyDeviceInfoList(devices);
    return descriptions;
}

// The first call measures the output including the terminator, because the length passed is -1.
// The buffer is never smaller than 1, and trimming to strlen drops the terminator, so a failed
// conversion yields an empty string.
std::string Narrow(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

} // namespace

std::vector<SerialDeviceInfo> ListSerialDevices() {
    const auto descriptions = PortDescriptions();
    // Every DOS device name that leads to a serial device: COM1, COM7, ...
    std::vector<wchar_t> names(65536);
    // The answer is a run of NUL-terminated names ended by one more NUL; a length of 0 on failure
    // makes the loop below run zero times and the list empty.
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
    std::vector<SerialDeviceInfo> devices;
    for (DWORD at = 0; at < length && names[at] != L'\0';) {
        const std::wstring name(names.data() + at);
        at += static_cast<DWORD>(name.size()) + 1;
        // Only "COM" followed by at least one digit and nothing else is kept: "COM7" and "COM12"
        // pass, while "COM" and "COMX" are dropped.
        if (name.size() < 4 || name.compare(0, 3, L"COM") != 0 ||
            !std::all_of(name.begin() + 3, name.end(),
                         [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            continue;
        SerialDeviceInfo info;
        // The names have passed the COM-and-digits filter, so copying each wide character into a
        // char keeps them intact.
        info.Device = std::string(name.begin(), name.end());
        // Its name in the device manager, else the device it leads to.
        wchar_t target[1024] = {};
        if (const auto found = descriptions.find(name); found != descriptions.end())
            info.Description = Narrow(found->second);
        else if (QueryDosDeviceW(name.c_str(), target, 1024) != 0)
            info.Description = Narrow(std::wstring(target, wcsnlen(target, 1024)));
        devices.push_back(std::move(info));
    }
    // Shorter names sort first, so COM2 comes before COM10; names of equal length sort
    // alphabetically.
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
        // The line is opened exclusively, so a port held by another program shows up as access
        // denied.
        case ERROR_ACCESS_DENIED:
            return "is in use by another program";
        default:
            return "cannot be opened (Windows error " + std::to_string(GetLastError()) + ")";
        }
    }
    DCB control{};
    control.DCBlength = sizeof control;
    // GetCommState fails on a handle that is not a communications device, which separates real
    // ports from other openable names.
    const bool serial = GetCommState(line, &control) != 0;
    CloseHandle(line);
    return serial ? std::string() : "is not a serial port";
}

std::string DefaultSerialDevice(int number) {
    // The number is used as it is: port 1 is COM1.
    return "COM" + std::to_string(number);
}
