// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/SessionBus.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Entry
{
    std::string transport;
    std::map<std::string, std::string> keys;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        const int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "unix:path=/run/user/1000/bus;tcp:host=127.0.0.1,port=4000" as a list of
// entries; empty entries are skipped, a malformed one ends the list as it
// makes libdbus give up too.
std::vector<Entry> parseAddress(std::string_view address)
{
    std::vector<Entry> entries;
    for (std::string_view text : split(address, ';')) {
        if (text.empty())
            continue;
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos || colon == 0)
            break;
        Entry entry {std::string(text.substr(0, colon)), {}};
        bool valid = true;
        const std::string_view pairs = text.substr(colon + 1);
        if (!pairs.empty()) {
            for (std::string_view pair : split(pairs, ',')) {
                const std::size_t equals = pair.find('=');
                if (equals == std::string_view::npos || equals == 0) {
                    valid = false;
                    break;
                }
                const std::optional<std::string> value = unescape(pair.substr(equals + 1));
                if (!value) {
                    valid = false;
                    break;
                }
                entry.keys[std::string(pair.substr(0, equals))] = *value;
            }
        }
        if (!valid)
            break;
        entries.push_back(std::move(entry));
    }
    return entries;
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

/// A socket that is closed when it goes out of scope.
class Socket
{
public:
    explicit Socket(int fd = -1) : m_fd(fd) { }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    Socket(Socket &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

enum class Step { Done, Failed, TimedOut };

Step waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p {fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) ? Step::Done : Step::Failed;
        if (n == 0)
            return Step::TimedOut;
        if (errno != EINTR)
            return Step::Failed;
    }
}

enum class Reach { Connecting, Busy, Unreachable };

// A non-blocking connection to one entry: connected or still connecting,
// Busy where a local server's queue of connections is full (a blocking
// connect would wait for it), Unreachable where it failed at once (no such
// socket, refused). Transports this cannot try give std::nullopt.
struct Connecting
{
    Socket socket;
    Reach reach = Reach::Unreachable;
    sockaddr_storage address {};
    socklen_t length = 0;
};

Reach startConnect(const Socket &socket, const sockaddr *address, socklen_t length)
{
    if (socket.fd() < 0)
        return Reach::Unreachable;
    if (::connect(socket.fd(), address, length) == 0 || errno == EINPROGRESS || errno == EINTR)
        return Reach::Connecting;
    return errno == EAGAIN ? Reach::Busy : Reach::Unreachable;
}

std::optional<Connecting> connectTo(const Entry &entry)
{
    if (entry.transport == "unix") {
        const auto path = entry.keys.find("path");
        const auto abstract = entry.keys.find("abstract");
        const bool isAbstract = path == entry.keys.end();
        if (isAbstract && abstract == entry.keys.end())
            return std::nullopt; // tmpdir= and dir= are for servers
        const std::string &name = isAbstract ? abstract->second : path->second;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // A path needs its terminating zero, an abstract name its leading one.
        if (name.empty() || name.size() >= sizeof(address.sun_path))
            return Connecting {Socket()};
        std::memcpy(address.sun_path + (isAbstract ? 1 : 0), name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size()
                                                   + (isAbstract ? 1 : 0));
        Connecting result {
            Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))};
        std::memcpy(&result.address, &address, length);
        result.length = length;
        result.reach
            = startConnect(result.socket, reinterpret_cast<const sockaddr *>(&address), length);
        return result;
    }
    if (entry.transport == "tcp") {
        const auto host = entry.keys.find("host");
        const auto port = entry.keys.find("port");
        if (port == entry.keys.end())
            return Connecting {Socket()};
        // Only addresses that need no name lookup, which could wait on the
        // network for as long as the bus might.
        std::string name = host == entry.keys.end() ? "localhost" : host->second;
        if (name == "localhost")
            name = "127.0.0.1";
        addrinfo hints {};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo *found = nullptr;
        if (::getaddrinfo(name.c_str(), port->second.c_str(), &hints, &found) != 0)
            return std::nullopt;
        Connecting result {
            Socket(::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))};
        result.reach = startConnect(result.socket, found->ai_addr, found->ai_addrlen);
        ::freeaddrinfo(found);
        return result;
    }
    return std::nullopt;
}

bool connected(int fd)
{
    int error = 0;
    socklen_t length = sizeof(error);
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

Step sendAll(int fd, std::string_view data, Clock::time_point deadline)
{
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return Step::Failed;
        if (const Step step = waitFor(fd, POLLOUT, deadline); step != Step::Done)
            return step;
    }
    return Step::Done;
}

// Reads until `done` says the bytes so far are enough.
template<class Done>
Step receive(int fd, std::string &buffer, Done done, Clock::time_point deadline)
{
    char chunk[256];
    while (!done(buffer)) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return Step::Failed;
        if (const Step step = waitFor(fd, POLLIN, deadline); step != Step::Done)
            return step;
    }
    return Step::Done;
}

// The bus's Hello call, the first message every client sends.
std::string helloMessage()
{
    std::string m {'l', 1, 0, 1}; // little endian, method call, no flags, version 1
    const auto align = [&m](std::size_t n) {
        while (m.size() % n != 0)
            m.push_back('\0');
    };
    const auto u32 = [&](std::uint32_t v) {
        align(4);
        for (int i = 0; i < 4; ++i)
            m.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u32(0); // body length
    u32(1); // serial
    const std::size_t lengthAt = m.size();
    u32(0); // header field array length, filled in below
    align(8);
    const std::size_t fieldsStart = m.size();
    const auto field = [&](char code, char type, std::string_view value) {
        align(8);
        m += {code, 1, type, '\0'};
        u32(static_cast<std::uint32_t>(value.size()));
        m += value;
        m.push_back('\0');
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    field(6, 's', "org.freedesktop.DBus");
    const auto length = static_cast<std::uint32_t>(m.size() - fieldsStart);
    for (std::size_t i = 0; i < 4; ++i)
        m[lengthAt + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    align(8);
    return m;
}

BusAnswer verdict(Step step)
{
    return step == Step::TimedOut ? BusAnswer::Silent : BusAnswer::Refuses;
}

BusAnswer handshake(int fd, Clock::time_point deadline)
{
    std::string hex;
    for (const char c : std::to_string(::getuid())) {
        static constexpr char digits[] = "0123456789abcdef";
        hex += {digits[(c >> 4) & 0xF], digits[c & 0xF]};
    }
    // All at once, as sd-bus does: the bus reads BEGIN and Hello after it
    // has said OK, so the probe waits for one round trip, not two.
    const std::string request
        = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\nBEGIN\r\n" + helloMessage();
    if (const Step s = sendAll(fd, request, deadline); s != Step::Done)
        return verdict(s);
    std::string answer;
    const auto haveLine = [](const std::string &b) { return b.find("\r\n") != std::string::npos; };
    if (const Step s = receive(fd, answer, haveLine, deadline); s != Step::Done)
        return verdict(s);
    if (answer.rfind("OK ", 0) != 0)
        return BusAnswer::Refuses; // REJECTED, ERROR or nonsense: libdbus gives up as quickly
    const std::size_t message = answer.find("\r\n") + 2;
    const auto haveType = [message](const std::string &b) { return b.size() >= message + 2; };
    if (const Step s = receive(fd, answer, haveType, deadline); s != Step::Done)
        return verdict(s);
    // A method return is the bus's welcome; an error or anything else means
    // it will not have us.
    return answer[message + 1] == 2 ? BusAnswer::Answers : BusAnswer::Refuses;
}

bool isSocket(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string escaped(std::string_view value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || std::string_view("-_/.\\*").find(c) != std::string_view::npos)
            out.push_back(c);
        else
            out += {'%', digits[u >> 4], digits[u & 0xF]};
    }
    return out;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

BusAnswer probeBus(const std::string &address, std::chrono::milliseconds patience)
{
    const Clock::time_point deadline = Clock::now() + patience;
    // Like libdbus: the first entry that connects is the bus, whatever it
    // then says; entries that cannot be reached are passed over. Past an
    // entry this cannot try, there is no telling which one libdbus takes.
    for (const Entry &entry : parseAddress(address)) {
        std::optional<Connecting> attempt = connectTo(entry);
        if (!attempt)
            return BusAnswer::Unknown;
        while (attempt->reach == Reach::Busy) {
            if (remainingMs(deadline) == 0)
                return BusAnswer::Silent;
            ::usleep(5000);
            attempt->reach = startConnect(attempt->socket,
                                          reinterpret_cast<const sockaddr *>(&attempt->address),
                                          attempt->length);
        }
        if (attempt->reach == Reach::Unreachable)
            continue;
        const int fd = attempt->socket.fd();
        const Step step = waitFor(fd, POLLOUT, deadline);
        if (step == Step::TimedOut)
            return BusAnswer::Silent;
        if (step == Step::Failed || !connected(fd))
            continue;
        return handshake(fd, deadline);
    }
    return BusAnswer::Refuses;
}

void guardSessionBus(std::chrono::milliseconds patience)
{
    std::string session = environment("DBUS_SESSION_BUS_ADDRESS");
    if (session.empty() || session.rfind("autolaunch:", 0) == 0) {
        // Where libdbus looks before it would launch a bus of its own.
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        session.clear();
        if (!runtime.empty() && isSocket(runtime + "/bus"))
            session = "unix:path=" + escaped(runtime + "/bus");
    }
    if (session.empty() || probeBus(session, patience) == BusAnswer::Silent)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    const std::string accessibility = environment("AT_SPI_BUS_ADDRESS");
    if (!accessibility.empty() && probeBus(accessibility, patience) == BusAnswer::Silent)
        ::unsetenv("AT_SPI_BUS_ADDRESS");
}
