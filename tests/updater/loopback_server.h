#pragma once
// A small HTTP/1.1 server on 127.0.0.1 with a port chosen by the system,
// serving fixed answers by path and recording what it was asked.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrel::testing {

class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        std::vector<uint8_t> body;
        std::string location;  // for redirects
    };
    struct Request {
        std::string path;
        std::string accept;
        std::string user_agent;
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const;
    void serve(const std::string& path, Answer answer);
    std::vector<Request> requests() const;

private:
    void accept_loop();
    void answer(int connection);

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    // Shared, so a large body is not copied for each request.
    std::map<std::string, std::shared_ptr<const Answer>> answers_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace tavrel::testing
