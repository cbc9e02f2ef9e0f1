#pragma once
#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace fakes {

// Records the addresses the game asks to open and answers with `result`
// (true unless the test says otherwise). Installed as the game's opener
// while it lives. It does not check the address: the checks are the
// desktop opener's, tested on their own.
class FakeUrlOpener : public engine::platform::UrlOpener {
public:
    FakeUrlOpener() { previous_ = engine::platform::setUrlOpener(this); }
    ~FakeUrlOpener() override { engine::platform::setUrlOpener(previous_); }
    FakeUrlOpener(const FakeUrlOpener&) = delete;
    FakeUrlOpener& operator=(const FakeUrlOpener&) = delete;

    bool open(const std::string& url) override {
        opened.push_back(url);
        return result;
    }

    std::vector<std::string> opened;
    bool result = true;

private:
    engine::platform::UrlOpener* previous_ = nullptr;
};

}  // namespace fakes
