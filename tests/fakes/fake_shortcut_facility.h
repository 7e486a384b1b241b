#pragma once
// A global-shortcut facility that keeps its registrations in memory and can
// be told to refuse particular shortcuts or the clearing of all of them.
#include <algorithm>
#include <vector>

#include "platform/interfaces.h"

namespace tavrel::fakes {

class FakeShortcutFacility : public ShortcutFacility {
public:
    Status unregister_all() override {
        if (refuse_clearing) return make_error("the shortcut service is gone");
        registered.clear();
        return {};
    }

    Status register_shortcut(const Shortcut& shortcut) override {
        if (std::find(refused.begin(), refused.end(), shortcut) != refused.end()) {
            return make_error("refused by the system");
        }
        if (std::find(registered.begin(), registered.end(), shortcut) != registered.end()) {
            return make_error("already registered");
        }
        registered.push_back(shortcut);
        return {};
    }

    Status unregister_shortcut(const Shortcut& shortcut) override {
        std::erase(registered, shortcut);
        return {};
    }

    std::vector<Shortcut> registered;
    std::vector<Shortcut> refused;
    bool refuse_clearing = false;
};

}  // namespace tavrel::fakes
