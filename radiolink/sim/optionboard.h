// A simulated option board in its radio: answers the frames of the link
// protocol from a 2256-byte memory, and can be told to misbehave the way a
// real line or board does.
#pragma once

#include "ports/simoptions.h"
#include "radios/boardmemory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

class OptionBoard {
  public:
    static constexpr std::size_t kMemorySize = boardmemory::kSize;

    OptionBoard();

    // New options restart the count of answered frames and set the ESN; the
    // memory is kept.
    void Configure(const SimOptions& options);
    const std::string& Esn() const { return esn_; }
    void SetEsn(std::string esn) { esn_ = std::move(esn); }
    // True when the port is to be refused as in use (a fault that counts).
    bool RefuseOpen();
    const SimOptions& Options() const { return options_; }

    // The reply to one request frame (its link check byte included); an
    // empty reply means the board stays silent.
    std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> request);

    std::span<const std::uint8_t> Memory() const { return memory_; }
    void Fill(std::uint8_t value) { memory_.fill(value); }
    // Takes the first kMemorySize bytes (or fewer) as the memory.
    void Load(std::span<const std::uint8_t> bytes) {
        std::copy_n(bytes.begin(), std::min(bytes.size(), memory_.size()), memory_.begin());
    }
    int ResetCount() const { return resets_; }
    // How many write frames have stored bytes, so that a kept board is
    // written out when it changed.
    int StoringWrites() const { return storingWrites_; }
    bool TestMode() const { return testMode_; }
    int BoardFrames() const { return boardFrames_; }

  private:
    std::vector<std::uint8_t> AnswerBoardFrame(std::span<const std::uint8_t> request);
    std::vector<std::uint8_t> AnswerRadioFrame(std::span<const std::uint8_t> request);
    bool FaultActive() const;
    // The fault strikes once more: counts towards FaultCount.
    void Strike() { ++strikes_; }

    std::array<std::uint8_t, kMemorySize> memory_{};
    SimOptions options_;
    std::string esn_ = options_.Esn;
    int boardFrames_ = 0;
    int storingWrites_ = 0;
    int strikes_ = 0;
    int resets_ = 0;
    bool testMode_ = false;
};

} // namespace sim
