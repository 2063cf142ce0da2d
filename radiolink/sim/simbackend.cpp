#include "radiolink/sim/simbackend.h"

#include "ports/simmemory.h"
#include "radiolink/radiolink.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace radioserver {

namespace {

std::mutex boardsMutex;
std::map<std::string, std::shared_ptr<sim::OptionBoard>, std::less<>> boards;
// Simulated ports currently open, so that a second opener sees "in use".
std::set<std::string, std::less<>> openPorts;

} // namespace

std::shared_ptr<sim::OptionBoard> BoardOn(std::string_view portName) {
    std::lock_guard lock(boardsMutex);
    auto it = boards.find(portName);
    if (it == boards.end())
        it = boards.emplace(std::string(portName), std::make_shared<sim::OptionBoard>()).first;
    return it->second;
}

bool SimulatedPortIsOpen(std::string_view portName) {
    std::lock_guard lock(boardsMutex);
    return openPorts.find(portName) != openPorts.end();
}

SimBackend::SimBackend(std::string portName, const sim::SimOptions& options)
    : portName_(std::move(portName)), options_(options) {}

SimBackend::~SimBackend() {
    Close();
}

std::uint32_t SimBackend::Open() {
    if (open_)
        return 0;
    board_ = BoardOn(portName_);
    if (board_->Options() != options_) {
        board_->Configure(options_);
        // A kept board is what its file holds, under the ESN it was kept
        // with unless the options name another.
        if (!options_.MemoryFile.empty()) {
            std::string error;
            const auto kept = sim::ReadKeptBoard(options_.MemoryFile, error);
            if (!kept) {
                // Tried again at the next open, as the file may be mended.
                board_->Configure(sim::SimOptions{});
                return ServerResult::PortConfig;
            }
            board_->Load(kept->Memory);
            if (!options_.EsnGiven && !kept->Esn.empty())
                board_->SetEsn(kept->Esn);
        }
    }
    if (board_->RefuseOpen())
        return ServerResult::PortInUse;
    std::lock_guard lock(boardsMutex);
    if (!openPorts.insert(portName_).second)
        return ServerResult::PortInUse;
    open_ = true;
    savedWrites_ = board_->StoringWrites();
    return 0;
}

void SimBackend::Close() {
    if (!open_)
        return;
    std::lock_guard lock(boardsMutex);
    openPorts.erase(portName_);
    open_ = false;
}

std::uint32_t SimBackend::Send(std::span<const std::uint8_t> request) {
    if (!open_)
        return ServerResult::PortConfig;
    board_->Answer(request);
    return 0;
}

std::uint32_t SimBackend::Transact(std::span<const std::uint8_t> request,
                                   std::span<std::uint8_t> reply, std::size_t& replyLength) {
    replyLength = 0;
    if (!open_)
        return ServerResult::PortConfig;
    const auto answer = board_->Answer(request);
    // A kept board is written out as each write frame stores, so that what
    // was acknowledged is what the next run finds.
    if (!options_.MemoryFile.empty() && board_->StoringWrites() != savedWrites_) {
        std::string error;
        if (!sim::WriteKeptBoard(options_.MemoryFile, board_->Memory(), board_->Esn(), error))
            return ServerResult::PortConfig;
        savedWrites_ = board_->StoringWrites();
    }
    if (answer.empty())
        return ServerResult::NotConnected;
    if (answer.size() > reply.size())
        return ServerResult::ReadWriteFailure;
    std::copy(answer.begin(), answer.end(), reply.begin());
    replyLength = answer.size();
    return 0;
}

} // namespace radioserver
