// What the shared line's tests share: a program written for the receiver
// on the line's link, and bytes shown readably in a failure.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace nettest {

// CR, LF and other unprintable bytes spelt out.
inline std::string shown(std::string_view bytes) {
    std::string s;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else if (c >= 0x20 && c < 0x7F) s += ch;
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

// A program written for the receiver: it opens the port, sets it up as for
// the receiver (9600 bit/s, 7 data bits, even parity, raw) and writes and
// reads without blocking.
class LineProgram {
  public:
    explicit LineProgram(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        t.c_cflag |= CS7 | PARENB | CLOCAL | CREAD;
        set_up_ = ::tcsetattr(fd_, TCSANOW, &t) == 0;
    }
    ~LineProgram() { close(); }
    LineProgram(const LineProgram&) = delete;
    LineProgram& operator=(const LineProgram&) = delete;

    bool open() const { return fd_ >= 0; }
    bool set_up() const { return set_up_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Writes what the terminal takes now; returns how much.
    std::size_t put(std::string_view s) {
        std::size_t written = 0;
        while (written < s.size()) {
            const ssize_t n = ::write(fd_, s.data() + written, s.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        return written;
    }
    // Takes what has arrived.
    void take() {
        char buf[4096];
        ssize_t n;
        while (fd_ >= 0 && (n = ::read(fd_, buf, sizeof buf)) > 0) got_.append(buf, static_cast<std::size_t>(n));
    }
    std::string& got() { return got_; }

  private:
    int fd_ = -1;
    bool set_up_ = false;
    std::string got_;
};

}  // namespace nettest
