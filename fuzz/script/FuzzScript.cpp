// The input-script reader: any text reads or is refused with a message
// naming a line; a script that reads is written back line by line (as
// `moonwake --record` writes: pointer, key, pad and app events) and reads as
// the same events; its first frames drive Input without fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/Require.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

using fuzz::require;

namespace {

constexpr long long kFramesFed = 200;

using Entry = engine::ScriptedInput::Entry;

// An entry as the recorder hears it, for the writer.
engine::Input::RecordedEvent recorded(const Entry& e) {
    switch (e.kind) {
        case Entry::Kind::Key: return e.key;
        case Entry::Kind::Pad: return e.pad;
        case Entry::Kind::App: return e.app;
        case Entry::Kind::Pointer: break;
    }
    return e.event;
}

std::string written(const Entry& e) { return engine::ScriptedInput::line(e.frame, recorded(e)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = engine::ScriptedInput::parse(text, "fuzz.input", error);
    if (!script) {
        require(error.find("fuzz.input:") == 0, "a refused script without a message naming it");
        return 0;
    }
    require(error.empty(), "a script that reads, with an error");
    const auto& entries = script->entries();
    for (std::size_t i = 1; i < entries.size(); ++i)
        require(entries[i - 1].frame <= entries[i].frame, "events out of frame order");
    if (entries.size() <= 20000) {
        std::string text;
        for (const auto& e : entries) text += written(e) + "\n";
        auto back = engine::ScriptedInput::parse(text, "written.input", error);
        require(back != nullptr, "a written script does not read back");
        require(back->entries().size() == entries.size(), "a written script reads as another length");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& a = entries[i].event;
            const auto& b = back->entries()[i].event;
            require(entries[i].frame == back->entries()[i].frame && entries[i].kind == back->entries()[i].kind &&
                        a.kind == b.kind && a.id == b.id && a.position.x == b.position.x &&
                        a.position.y == b.position.y && written(entries[i]) == written(back->entries()[i]),
                    "a written event reads back as another");
        }
    }
    engine::Input input;
    input.setScript(script);
    for (long long f = 0; f < kFramesFed && !script->finished(); ++f) {
        input.beginFrame();
        for (int t = 0; t < input.touchCount(); ++t) (void)input.touch(t).position;
    }
    return 0;
}
