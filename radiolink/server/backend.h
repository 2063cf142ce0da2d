// One transport behind the radio communications server: a real serial port
// or the built-in simulator. Results are the server's own (0 or a failure
// result of ServerResult).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace radioserver {

class LinkBackend {
  public:
    virtual ~LinkBackend() = default;
    virtual std::uint32_t Open() = 0;
    // Releases the port; safe to call on a port that is not open.
    virtual void Close() = 0;
    // Writes a frame that has no reply.
    virtual std::uint32_t Send(std::span<const std::uint8_t> request) = 0;
    // Writes a frame and stores one reply frame at the start of `reply`;
    // `replyLength` receives its length.
    virtual std::uint32_t Transact(std::span<const std::uint8_t> request,
                                   std::span<std::uint8_t> reply, std::size_t& replyLength) = 0;
};

// Creates the backend for a port; on a configuration that cannot work it
// returns null and sets `failure` to the server result.
std::unique_ptr<LinkBackend> MakeBackend(std::string_view portName, std::uint32_t& failure);

} // namespace radioserver
