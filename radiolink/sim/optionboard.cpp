/*
 * Plays the option board's side of the link. Answer sends frames that begin with the start byte to
 * the board handler, which reads or writes the memory array, and all other frames to the radio
 * handler, which serves reset, ESN and test-mode requests. Each well-formed board frame counts
 * towards FaultAfter. While FaultActive holds, the chosen fault is applied to the finished reply,
 * and each Strike counts towards FaultCount, where 0 means no limit. The memory starts filled with
 * 0xFF, and Configure leaves it as it is.
 */
#include "radiolink/sim/optionboard.h"

#include "radiolink/frame.h"

namespace sim {

namespace {

// Builds a reply frame FF 8F 00 L body... checksum link-check.
std::vector<std::uint8_t> BoardReply(const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> reply;
    reply.reserve(body.size() + 6);
    // The length byte counts the body plus the checksum and link check, so a 5-byte body gives
    // length 7 and an 11-byte frame.
    for (const std::uint8_t byte : {frame::kStart, frame::kReplyTag, std::uint8_t{0x00},
                                    static_cast<std::uint8_t>(body.size() + 2)})
        reply.push_back(byte);
    for (const std::uint8_t byte : body)
        reply.push_back(byte);
    reply.push_back(frame::BodyChecksum(body.data(), body.size()));
    // The link check covers every byte before it, header included.
    reply.push_back(frame::LinkCheck(reply.data(), reply.size()));
    return reply;
}

std::vector<std::uint8_t> StatusReply(std::uint8_t lengthByte, std::uint8_t status,
                                      std::uint8_t addressHigh, std::uint8_t addressLow) {
    return BoardReply({frame::kDataMarker, lengthByte, status, addressHigh, addressLow});
}

} // namespace

OptionBoard::OptionBoard() {
    memory_.fill(0xFF);
}

void OptionBoard::Configure(const SimOptions& options) {
    options_ = options;
    esn_ = options.Esn;
    boardFrames_ = 0;
    strikes_ = 0;
}

bool OptionBoard::FaultActive() const {
    // With FaultAfter 2, the first two board frames are answered cleanly and the third is the
    // first one faulted, because boardFrames_ is raised only after this test.
    return options_.FaultKind != Fault::None && boardFrames_ >= options_.FaultAfter &&
           (options_.FaultCount == 0 || strikes_ < options_.FaultCount);
}

bool OptionBoard::RefuseOpen() {
    if (options_.FaultKind != Fault::PortInUse || !FaultActive())
        return false;
    Strike();
    return true;
}

std::vector<std::uint8_t> OptionBoard::Answer(std::span<const std::uint8_t> request) {
    if (request.empty())
        return {};
    if (options_.FaultKind == Fault::NoAnswer && FaultActive()) {
        // A reset frame has no answer to miss; everything else goes unanswered.
        if (request[0] != frame::kResetRequestStart)
            Strike();
        return {};
    }
    if (request[0] == frame::kStart)
        return AnswerBoardFrame(request);
    return AnswerRadioFrame(request);
}

std::vector<std::uint8_t> OptionBoard::AnswerRadioFrame(std::span<const std::uint8_t> request) {
    // A reset gets no reply and leaves test mode.
    if (request.size() == 3 && request[0] == frame::kResetRequestStart && request[1] == 0x10) {
        ++resets_;
        testMode_ = false;
        return {};
    }
    if (request.size() == 4 && request[0] == frame::kEsnRequestStart && request[1] == 0x23 &&
        request[2] == 0x01) {
        std::vector<std::uint8_t> reply{frame::kRadioReplyStart, 0x8B, 0x01};
        std::string esn = esn_;
        // Pads the ESN with spaces, or cuts it, to kEsnLength, so the reply always has the same
        // length.
        esn.resize(frame::kEsnLength, ' ');
        for (const char c : esn)
            reply.push_back(static_cast<std::uint8_t>(c));
        reply.push_back(frame::LinkCheck(reply.data(), reply.size()));
        return reply;
    }
    if (request.size() == 6 && request[0] == frame::kTestModeRequestStart && request[1] == 0x22) {
        testMode_ = true;
        std::vector<std::uint8_t> reply{frame::kRadioReplyStart, 0x22, 0x00};
        reply.push_back(frame::LinkCheck(reply.data(), reply.size()));
        return reply;
    }
    return {};
}

std::vector<std::uint8_t> OptionBoard::AnswerBoardFrame(std::span<const std::uint8_t> request) {
    // A garbled frame is dropped, as the board's receiver would.
    if (request.size() < 10 || request[1] != frame::kRequestTag || request[2] != 0x00 ||
        request[3] + 4u != request.size() ||
        request.back() != frame::LinkCheck(request.data(), request.size() - 1))
        return {};

    // Decided before the frame is counted, so FaultAfter counts the clean frames before the fault;
    // a PortInUse fault acts only on opens and leaves replies alone.
    const bool faulty = FaultActive() && options_.FaultKind != Fault::PortInUse;
    ++boardFrames_;
    const std::size_t length = request[3];
    // The body leaves out the checksum and link check: length 7 puts a 5-byte body at offsets 4 to
    // 8 and the checksum at length + 2 = 9. The 10-byte minimum guarantees at least 4 body bytes.
    const auto body = request.subspan(4, length - 2);
    const std::uint8_t command = body[0];
    std::vector<std::uint8_t> reply;

    if (request[length + 2] != frame::BodyChecksum(body.data(), body.size())) {
        reply = StatusReply(0x03, frame::kStatusNak, 0, 0);
    } else if (command == frame::kReadCommand && body.size() == 4) {
        // A read body is command, address high, address low and count; a count of 0 asks for the
        // board check instead of data.
        const std::size_t address = (body[1] << 8) | body[2];
        const std::size_t count = body[3];
        if (count == 0) {
            // The board check: marker, status and firmware version.
            reply = BoardReply({frame::kBoardCheckMarker, 0x01, 0x01, 0x00});
        } else if (address + count > kMemorySize) {
            // Refused when the run passes the end: the last address with count 2 is out of range,
            // and the reply echoes the requested address.
            reply = StatusReply(static_cast<std::uint8_t>(count + 3), frame::kStatusOutOfRange,
                                body[1], body[2]);
        } else {
            std::vector<std::uint8_t> data{frame::kDataMarker, static_cast<std::uint8_t>(count + 3),
                                           frame::kStatusData, body[1], body[2]};
            for (std::size_t i = 0; i < count; ++i)
                data.push_back(memory_[address + i]);
            reply = BoardReply(data);
        }
    } else if (command == frame::kWriteCommand && body.size() >= 4 && body[1] == body.size() - 1) {
        // A write body is command, a length byte equal to the body size less one, the address,
        // then the data, so count is the body size less 4.
        const std::size_t address = (body[2] << 8) | body[3];
        const std::size_t count = body.size() - 4;
        if (address + count > kMemorySize) {
            reply = StatusReply(body[1], frame::kStatusOutOfRange, body[2], body[3]);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                std::uint8_t value = body[4 + i];
                // Stores one byte altered while the reply still reports the write as done, so only
                // a read-back shows the difference.
                if (options_.CorruptAddress == address + i)
                    value ^= 0x5A;
                memory_[address + i] = value;
            }
            ++storingWrites_;
            reply = StatusReply(body[1], frame::kStatusWritten, body[2], body[3]);
        }
    } else {
        reply = StatusReply(0x03, frame::kStatusNak, 0, 0);
    }

    if (!faulty)
        return reply;
    Strike();
    // The length before any fault, which BadSum uses to find the checksum at offset length + 2.
    const std::size_t replyLength = reply[3];
    switch (options_.FaultKind) {
    case Fault::Nak:
        if (reply[4] == frame::kDataMarker)
            reply[6] = frame::kStatusNak;
        break;
    case Fault::OutOfRange:
        // Only data replies change: they are cut to the 11-byte status form with length 7, and the
        // status is set to out of range.
        if (reply[4] == frame::kDataMarker) {
            // The reply of a refused address: no data follows.
            reply.resize(11);
            reply[3] = 7;
            reply[6] = frame::kStatusOutOfRange;
        }
        break;
    case Fault::BadSum:
        reply[replyLength + 2] ^= 0x01;
        break;
    case Fault::BadMarker:
        reply[4] = 0x42;
        break;
    case Fault::BadHeader:
        reply[2] = 0x01;
        break;
    default:
        break;
    }
    // The checks are recomputed around the fault, so that the library sees
    // exactly the fault it is meant to see and no other.
    const std::size_t faultyLength = reply[3];
    // BadSum keeps its flipped checksum; every other fault gets a checksum that matches its
    // altered body, whose length may now be 7 after OutOfRange.
    if (options_.FaultKind != Fault::BadSum)
        reply[faultyLength + 2] = frame::BodyChecksum(reply.data() + 4, faultyLength - 2);
    reply.back() = frame::LinkCheck(reply.data(), reply.size() - 1);
    // The link check was made right above, so BadLink spoils only this byte.
    if (options_.FaultKind == Fault::BadLink)
        reply.back() ^= 0xFF;
    return reply;
}

} // namespace sim
