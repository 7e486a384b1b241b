/*
 * Decides which URLs the updater may contact. The scheme is compared in lower case, the host is
 * cut out of the rest, and plain HTTP passes only if that host is a loopback one.
 */
#include "updater/http_client.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tavrel {
namespace {

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The host of an absolute URL without user info and port; IPv6 keeps its brackets.
std::string host_of(std::string_view rest) {
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // "[::1]:8080" gives "[::1]". If the closing bracket is missing, npos + 1 wraps to 0 and the
    // host is empty, which matches nothing.
    if (authority.starts_with("[")) return lowercase(authority.substr(0, authority.find(']') + 1));
    return lowercase(authority.substr(0, authority.find(':')));
}

bool is_loopback_ipv4(std::string_view host) {
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3 && host.back() != '.';
}

}  // namespace

bool update_url_allowed(const std::string& url) {
    std::string lowered = lowercase(url);
    if (lowered.starts_with("https://")) return !host_of(std::string_view(url).substr(8)).empty();
    if (!lowered.starts_with("http://")) return false;
    std::string host = host_of(std::string_view(url).substr(7));
    return host == "localhost" || host == "[::1]" || is_loopback_ipv4(host);
}

}  // namespace tavrel
