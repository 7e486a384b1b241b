/*
 * Serves fixed HTTP answers on the loopback interface from one background thread and records the
 * requests it gets. The constructor binds and listens before it starts the thread, so a client can
 * connect as soon as the object exists. Tests add answers and read the log from their own thread
 * while the server thread does the reverse, so a mutex guards both. Connections are handled one
 * after the other, each closed after a single answer.
 */
#include "updater/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tavrel::testing {
namespace {

// Finds a header whatever its case by searching a lowered copy; the name itself must be passed in
// lower case. Lowering keeps the length, so offsets in the copy hold in the original, whose case
// the value keeps. An absent header gives an empty string.
std::string header_value(const std::string& head, const std::string& name) {
    std::string lowered = head;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = lowered.find("\r\n" + name + ":");
    if (at == std::string::npos) return "";
    // The 3 covers the line break before the name and the colon after it.
    size_t start = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(start, head.find("\r\n", start) - start);
}

void send_all(int connection, const char* data, size_t size) {
    while (size > 0) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error here instead of a SIGPIPE that would end the test program.
        ssize_t sent = ::send(connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below then reads it back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("loopback server could not listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, since accept_loop uses listener_ at once.
    thread_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    // The flag is set before the shutdown wakes the blocked accept, so the loop sees it and ends
    // instead of accepting again.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // The listener is closed after the join, so the thread cannot call accept on a descriptor that
    // is gone.
    thread_.join();
    ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Replaces an earlier answer for the same path. A reply being sent holds its own shared pointer,
// so it finishes with the old answer.
void LoopbackServer::serve(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::make_shared<const Answer>(std::move(answer));
}

// Returns a copy, as the server thread may add to the list once the lock is released.
std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::accept_loop() {
    while (!stopping_) {
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

void LoopbackServer::answer(int connection) {
    std::string head;
    char buffer[4096];
    // The head may arrive in pieces, so it is collected up to the blank line. A client that hangs
    // up earlier gets no answer and is not recorded.
    while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        head.append(buffer, static_cast<size_t>(got));
    }
    // The path lies between the first two spaces: "GET /a HTTP/1.1" gives "/a". A query string
    // would stay part of it.
    size_t path_start = head.find(' ') + 1;
    std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
    static const auto not_found = std::make_shared<const Answer>(Answer{404, {}, ""});
    std::shared_ptr<const Answer> reply = not_found;
    {
        // The lock covers the log and the lookup but not the sending, so a slow client does not
        // block serve() or requests(). Paths without an answer are logged too.
        std::lock_guard lock(mutex_);
        requests_.push_back({path, header_value(head, "accept"), header_value(head, "user-agent")});
        if (auto it = answers_.find(path); it != answers_.end()) reply = it->second;
    }
    std::string response = "HTTP/1.1 " + std::to_string(reply->status) +
                           " Status\r\nContent-Length: " + std::to_string(reply->body.size()) +
                           "\r\nConnection: close\r\n";
    if (!reply->location.empty()) response += "Location: " + reply->location + "\r\n";
    response += "\r\n";
    send_all(connection, response.data(), response.size());
    send_all(connection, reinterpret_cast<const char*>(reply->body.data()), reply->body.size());
}

}  // namespace tavrel::testing
