#include "tools/zeltool/output.h"

#include "platform/terminal.h"
#include "tools/zeltool/common.h"

#include <iostream>
#include <streambuf>
#include <string>

namespace {

// Keeps what is written until a flush or a full buffer, then writes it. After
// a failure the rest is dropped: what was lost is lost, and the verb is told.
class CheckedBuffer final : public std::streambuf {
  public:
    explicit CheckedBuffer(StandardStream stream) : stream_(stream) {
        setp(buffer_, buffer_ + sizeof buffer_);
    }

    const std::string& Failure() const { return failure_; }

  protected:
    int_type overflow(int_type c) override {
        if (!Flush())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Flush() ? 0 : -1; }

  private:
    bool Flush() {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_, buffer_ + sizeof buffer_);
        if (!failure_.empty())
            return false;
        std::string reason;
        if (size > 0 && !WriteStandard(stream_, buffer_, size, reason))
            failure_ = reason;
        return failure_.empty();
    }

    StandardStream stream_;
    char buffer_[8192];
    std::string failure_;
};

CheckedBuffer* output = nullptr;
CheckedBuffer* errors = nullptr;

} // namespace

void CheckStandardStreams() {
    // Never destroyed: the streams are flushed once more as the program ends.
    output = new CheckedBuffer(StandardStream::Output);
    errors = new CheckedBuffer(StandardStream::Error);
    std::cout.rdbuf(output);
    std::cerr.rdbuf(errors);
    std::cerr.setf(std::ios::unitbuf);
}

std::string FlushStandardOutput() {
    std::cout.flush();
    return output != nullptr ? output->Failure() : std::string(std::cout ? "" : "unknown reason");
}

int FinishOutput(int status) {
    if (output == nullptr)
        return status;
    std::cout.flush();
    std::cerr.flush();
    const std::string& failure = !output->Failure().empty() ? output->Failure() : errors->Failure();
    if (failure.empty() || (status != status::Ok && status != status::Differ))
        return status;
    const std::string which = !output->Failure().empty() ? "output" : "error";
    return Fail(status::CannotWrite, "cannot write standard " + which + ": " + failure);
}
