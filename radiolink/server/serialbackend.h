// A real serial port: the radio interface box on a USB-serial cable or a
// built-in port. serialbackend.cpp frames the exchange; the line itself is
// driven through termios (serialbackend_posix.cpp) or the Win32
// communications functions (serialbackend_win32.cpp).
#pragma once

#include "ports/linesettings.h"
#include "radiolink/server/backend.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace radioserver {

class SerialBackend final : public LinkBackend {
  public:
    SerialBackend(std::string device, const ports::LineSettings& settings);
    ~SerialBackend() override;

    std::uint32_t Open() override;
    void Close() override;
    std::uint32_t Send(std::span<const std::uint8_t> request) override;
    std::uint32_t Transact(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                           std::size_t& replyLength) override;

  private:
    // The line as the system drives it, in serialbackend_posix.cpp or
    // serialbackend_win32.cpp.

    // Raises or lowers DTR and RTS as the settings say; false when the
    // driver refuses. A line without modem control (a pseudo-terminal)
    // counts as done.
    bool SetModemLines();
    std::uint32_t WriteFrame(std::span<const std::uint8_t> request);
    // Reads into the input buffer what the line has, waiting until the
    // deadline at most: the byte count, 0 when nothing came yet, -1 once the
    // deadline has passed or the line failed.
    long ReadSome(std::chrono::steady_clock::time_point deadline);
    // Drops what the line received and nobody read: a late reply to an
    // earlier request is stale.
    void DiscardInput();
    // Waits until every byte written has left.
    void DrainOutput();

    // Reads one byte before the deadline; false on timeout or error.
    bool ReadByte(std::uint8_t& byte, std::chrono::steady_clock::time_point deadline);
    bool IsOpen() const { return line_ != kNoLine; }

    // A descriptor or a handle; -1 is neither.
    static constexpr std::intptr_t kNoLine = -1;

    std::string device_;
    ports::LineSettings settings_;
    std::intptr_t line_ = kNoLine;
    // Bytes read from the line but not yet taken by ReadByte.
    std::array<std::uint8_t, 128> input_{};
    std::size_t inputNext_ = 0;
    std::size_t inputEnd_ = 0;
};

} // namespace radioserver
