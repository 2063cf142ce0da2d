// The serial devices of this system: those present (with what the system
// calls them and their USB ids), whether one can serve as a port, and the
// device each numbered port leads to when nothing else is said.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SerialDeviceInfo {
    std::string Device;      // /dev/ttyUSB0, COM7
    std::string Description; // what the system calls it
    std::optional<int> UsbVendor;
    std::optional<int> UsbProduct;
};

// The serial ports present now.
std::vector<SerialDeviceInfo> ListSerialDevices();

// What the system calls a port and its USB ids: "FT232R USB UART  USB
// 0403:6001"; empty when it says nothing.
std::string DescribeSerialDevice(const SerialDeviceInfo& device);

// Why `device` cannot serve as a serial port, or empty when it can. Opening
// it does not disturb a port in use: the exclusive open is refused.
std::string SerialDeviceProblem(const std::string& device);

// The device port `number` (from 1) leads to by default: /dev/ttyS0 for
// port 1 on Linux, COM1 on Windows.
std::string DefaultSerialDevice(int number);
