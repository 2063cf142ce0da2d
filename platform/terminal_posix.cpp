/*
 * Implements the terminal services with POSIX calls: isatty answers whether a stream is a
 * terminal, termios hides typed input, and sigaction routes Ctrl-C, termination and hang-up to a
 * shared stop flag. Writes retry when a signal interrupts them.
 */
#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

std::atomic<bool>* interruptFlag = nullptr;
// Written only by the signal handler and read by StoppedByHangUp, which is why it is a
// sig_atomic_t.
volatile std::sig_atomic_t hungUp = 0;

void OnInterrupt(int signal) {
    if (signal == SIGHUP)
        hungUp = 1;
    if (interruptFlag != nullptr)
        *interruptFlag = true;
}

} // namespace

bool IsTerminal(StandardStream stream) {
    const int fd = stream == StandardStream::Input    ? STDIN_FILENO
                   : stream == StandardStream::Output ? STDOUT_FILENO
                                                      : STDERR_FILENO;
    return ::isatty(fd) == 1;
}

std::string ReadSecretLine() {
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // Only echo is turned off; line editing stays on, so getline still receives a whole line.
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so a newline is printed to move past the prompt.
        std::cerr << "\n";
    }
    return line;
}

void StopOnInterrupt(std::atomic<bool>& flag) {
    interruptFlag = &flag;
    struct sigaction action {};
    // sa_flags stays zero, so there is no SA_RESTART: a blocked write returns EINTR when a signal
    // arrives, and WriteStandard retries it.
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE, which WriteStandard reports
    // as its reason.
    std::signal(SIGPIPE, SIG_IGN);
}

bool StoppedByHangUp() {
    return hungUp != 0;
}

bool WriteStandard(StandardStream stream, const char* data, std::size_t size, std::string& reason) {
    const int fd = stream == StandardStream::Error ? STDERR_FILENO : STDOUT_FILENO;
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that reports zero bytes counts as a failure, so the loop cannot spin forever.
        if (written <= 0) {
            reason = written < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}
