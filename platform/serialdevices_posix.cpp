// Serial devices as libserialport finds them (with their descriptions and
// USB ids), checked with termios.
#include "platform/serialdevices.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libserialport.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

std::vector<SerialDeviceInfo> ListSerialDevices() {
    std::vector<SerialDeviceInfo> devices;
    sp_port** list = nullptr;
    // When listing fails the result is empty, and nothing needs freeing because only a successful
    // call hands back a list.
    if (sp_list_ports(&list) != SP_OK)
        return devices;
    for (sp_port** port = list; *port != nullptr; ++port) {
        SerialDeviceInfo info;
        const char* name = sp_get_port_name(*port);
        // A port with no name gets an empty Device instead of a null pointer.
        info.Device = name != nullptr ? name : "";
        if (const char* description = sp_get_port_description(*port))
            info.Description = description;
        int vendor = 0;
        int product = 0;
        // Ids are set only for a USB transport whose vendor and product both read back, so other
        // ports carry no ids and DescribeSerialDevice shows just the description.
        if (sp_get_port_transport(*port) == SP_TRANSPORT_USB &&
            sp_get_port_usb_vid_pid(*port, &vendor, &product) == SP_OK) {
            info.UsbVendor = vendor;
            info.UsbProduct = product;
        }
        devices.push_back(std::move(info));
    }
    sp_free_port_list(list);
    return devices;
}

std::string SerialDeviceProblem(const std::string& device) {
    struct stat status {};
    // stat follows symbolic links, so a /dev/serial/by-id name passes when it points at a
    // character device.
    if (::stat(device.c_str(), &status) != 0)
        return std::string("cannot be found: ") + std::strerror(errno);
    if (!S_ISCHR(status.st_mode))
        return "is not a serial device";
    // O_NONBLOCK keeps the open from waiting for a modem's carrier, and O_NOCTTY keeps the line
    // from becoming the process's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES)
            return "no permission to open it (is your user in the dialout group?)";
        if (errno == EBUSY)
            return "is in use by another program";
        return std::string("cannot be opened: ") + std::strerror(errno);
    }
    termios line{};
    // tcgetattr succeeds only on a terminal, which tells a serial line apart from other character
    // devices such as /dev/null.
    const bool terminal = ::tcgetattr(fd, &line) == 0;
    ::close(fd);
    return terminal ? std::string() : "is not a terminal (not a serial port)";
}

std::string DefaultSerialDevice(int number) {
    // Numbers count from 1 but the devices from 0: port 1 is ttyS0 and port 4 is ttyS3.
    return "/dev/ttyS" + std::to_string(number - 1);
}
