/*
 * Builds a device's label from the system's description, then adds its USB vendor and product ids
 * in four-digit hex, but only when both ids are known.
 */
#include "platform/serialdevices.h"

#include <cstdio>

std::string DescribeSerialDevice(const SerialDeviceInfo& device) {
    std::string text = device.Description;
    if (device.UsbVendor && device.UsbProduct) {
        char ids[32];
        std::snprintf(ids, sizeof ids, "USB %04x:%04x", *device.UsbVendor, *device.UsbProduct);
        text += (text.empty() ? "" : "  ") + std::string(ids);
    }
    return text;
}
