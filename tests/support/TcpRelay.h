#pragma once
// A TCP relay on 127.0.0.1 between the program and a server, for the tests of a network that
// misbehaves: it passes bytes both ways, stalls (holds every byte as a hung server or a
// black-holed network would), cuts the connections at the server's next answer (the
// statement reached the server, its answer never reaches the program), or refuses new
// connections (closes them at once, as a server going away does).
#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class TcpRelay
{
public:
    enum class Mode { Pass, Stall, CutAtAnswer, Refuse };

    explicit TcpRelay(int targetPort) : m_target(targetPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (::pipe(m_wake) != 0)
            m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { run(); });
    }
    ~TcpRelay()
    {
        m_stop = true;
        wake();
        m_thread.join();
        for (const Pair &pair : m_pairs) {
            ::close(pair.client);
            ::close(pair.server);
        }
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    int port() const { return m_port; }
    void setMode(Mode mode)
    {
        {
            const std::lock_guard<std::mutex> lock(m_markerLock);
            m_armed = m_marker.isEmpty();
        }
        m_mode = mode;
        wake();
    }
    Mode mode() const { return m_mode; }
    // Cuts at the answer to the statement whose text holds the marker (the first statement
    // after CutAtAnswer is set, without one).
    void setCutMarker(const QByteArray &marker)
    {
        const std::lock_guard<std::mutex> lock(m_markerLock);
        m_marker = marker;
    }
    // The mode after a cut at an answer (Pass unless told).
    void setModeAfterCut(Mode mode) { m_afterCut = mode; }
    // How many connections were cut at an answer.
    int cuts() const { return m_cuts; }

private:
    struct Pair
    {
        int client;
        int server;
    };

    void wake()
    {
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], "x", 1);
    }

    int connectTarget() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_target));
        if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    // Moves what is readable from one side to the other; false when the pair is done. Arms
    // the cut when the bytes going to the server hold the marker.
    bool pass(int from, int to, bool toServer)
    {
        char buffer[65536];
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        {
            const std::lock_guard<std::mutex> lock(m_markerLock);
            if (toServer && !m_marker.isEmpty() && QByteArray::fromRawData(buffer, qsizetype(got)).contains(m_marker))
                m_armed = true;
        }
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> watch{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            const bool stalled = m_mode == Mode::Stall;
            for (const Pair &pair : m_pairs) {
                // A stalled relay reads nothing: the bytes wait, unacknowledged by anyone.
                watch.push_back({pair.client, short(stalled ? 0 : POLLIN), 0});
                watch.push_back({pair.server, short(stalled ? 0 : POLLIN), 0});
            }
            ::poll(watch.data(), nfds_t(watch.size()), 200);
            if (watch[0].revents) {
                char drain[64];
                [[maybe_unused]] const ssize_t drained = ::read(m_wake[0], drain, sizeof drain);
            }
            if (watch[1].revents & POLLIN) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                const int server = client >= 0 && m_mode != Mode::Refuse ? connectTarget() : -1;
                if (server >= 0)
                    m_pairs.push_back({client, server});
                else if (client >= 0)
                    ::close(client);
            }
            if (stalled)
                continue;
            std::vector<Pair> kept;
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                const Pair pair = m_pairs[i];
                bool alive = true;
                if (2 + 2 * i + 1 < watch.size()) {
                    const short fromClient = watch[2 + 2 * i].revents;
                    const short fromServer = watch[2 + 2 * i + 1].revents;
                    if (fromClient & (POLLIN | POLLHUP | POLLERR))
                        alive = pass(pair.client, pair.server, true);
                    if (alive && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
                        if (m_mode == Mode::CutAtAnswer && m_armed) {
                            m_armed = false;
                            alive = false;
                            ++m_cuts;
                            m_mode = m_afterCut.load();
                        } else {
                            alive = pass(pair.server, pair.client, false);
                        }
                    }
                }
                if (alive) {
                    kept.push_back(pair);
                } else {
                    ::close(pair.client);
                    ::close(pair.server);
                }
            }
            m_pairs = kept;
        }
    }

    int m_target;
    int m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<Mode> m_mode{Mode::Pass};
    std::atomic<Mode> m_afterCut{Mode::Pass};
    std::atomic<int> m_cuts{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_markerLock;
    QByteArray m_marker;
    std::atomic<bool> m_armed{true};
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};
