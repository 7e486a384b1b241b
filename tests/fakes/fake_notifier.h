#pragma once
#include <string>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

struct PostedNotification {
    std::string title;
    std::string body;
};

class FakeNotifier : public Notifier {
public:
    std::vector<PostedNotification> posted;
    bool fail = false;  // the facility refuses, after recording the attempt

    Status notify(const std::string& title, const std::string& body) override {
        posted.push_back({title, body});
        if (fail) return make_error("notifications are switched off");
        return {};
    }
};

}  // namespace tavrel::fakes
