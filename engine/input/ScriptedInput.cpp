/*
 * Turns a text script into a frame-ordered list of input events, hands them to Input a frame at a
 * time, and writes single events back in the same format. load() reads the file and passes its
 * text to parse(), which gives each line its own LineParser, expands the line into entries and
 * sorts them once the lines are read. One bad line rejects the whole script, so a caller gets
 * either a complete script or nullptr with the messages. After that feed() walks the entries with
 * a cursor, next_, against a frame counter, frame_, and each call counts as one frame.
 */
#include "engine/input/ScriptedInput.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// What one script may ask for. A script is written by hand or by a test; these
// bounds are far beyond either, and keep a broken or hostile file from
// overflowing a frame count or asking for gigabytes of events.
constexpr long long kMaxFrame = 10'000'000;      // about 46 hours at 60 frames a second
// Also the longest hold of a key or button line.
constexpr long long kMaxDragFrames = 100'000;
constexpr std::size_t kMaxEvents = 1'000'000;    // about 40 MB of entries
constexpr std::uintmax_t kMaxBytes = 16u << 20;  // far more than a million events' lines
constexpr float kMaxCoordinate = 100'000.0f;     // fifty screens off the edge
// Lines past this many are still counted, and the total is reported at the end.
constexpr std::size_t kErrorsShown = 10;
constexpr long long kMaxPad = 7;
// Quoted in error messages only; the keywords accepted are those of the if chain in parse(), so a
// new one must be added in both places.
constexpr const char* kKinds =
    "down, move, up, tap, drag, key, keydown, keyup, button, buttondown, buttonup, stick, "
    "connect, disconnect or app";

// '\r' counts as a blank, so a file with CRLF line ends reads the same as one with LF. The words
// are views into the caller's text and hold no copy.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be used up: "12x" stops at the 'x' and is refused, though `out` has been
// written by then. An overflowing number comes back as an error in ec.
bool parseInt(std::string_view s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan"; isfinite() turns both away.
bool parseFloat(std::string_view s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Whether a line starts with its frame ("12 down ...") rather than its
// keyword ("drag 12 ..."): anything that looks like a number.
bool looksNumeric(std::string_view s) {
    // '+' and '.' are let in although no valid frame starts with them, so that "+5 down 1 2" is
    // reported as a bad frame and not as an unknown keyword.
    char c = s.empty() ? 'x' : s[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// One line's parse; the first problem found ends it.
class LineParser {
public:
    // The words are views, so the text they were cut from must outlive the parser, as must `name`,
    // which is kept by reference.
    LineParser(const std::string& name, int line, std::vector<std::string_view> words)
        : name_(name), line_(line), words_(std::move(words)) {}

    // Set by each check that returns false. Callers chain the checks with &&, so the first failure
    // stops the chain and its message stays here.
    std::string error;

    bool frame(std::size_t i, long long& out) {
        if (!present(i, "a frame number")) return false;
        if (!parseInt(words_[i], out) || out < 0 || out > kMaxFrame)
            return fail("frame must be a whole number from 0 to " + std::to_string(kMaxFrame), i);
        return true;
    }
    bool count(std::size_t i, long long& out) {
        if (!present(i, "a number of frames")) return false;
        if (!parseInt(words_[i], out) || out < 1 || out > kMaxDragFrames)
            return fail("number of frames must be a whole number from 1 to " +
                            std::to_string(kMaxDragFrames),
                        i);
        return true;
    }
    bool coord(std::size_t i, float& out, const char* what) {
        if (!present(i, what)) return false;
        if (!parseFloat(words_[i], out)) return fail(std::string(what) + " must be a number", i);
        // The limit is spelled out in the message below, so a change to kMaxCoordinate has to be
        // made there too.
        if (std::fabs(out) > kMaxCoordinate)
            return fail(std::string(what) + " must lie from -100000 to 100000", i);
        return true;
    }
    // The optional finger id at `i`, and nothing after it.
    bool tail(std::size_t i, int& id) {
        // Set before the look at the words, so a line without an id means finger 0.
        id = 0;
        if (i < words_.size()) {
            long long v = 0;
            if (!parseInt(words_[i], v) || v < 0 || v > 1000)
                return fail("finger id must be a whole number from 0 to 1000", i);
            id = static_cast<int>(v);
            // Steps past the id, so that the test below catches a word after it; with no id, `i`
            // is already at the end.
            ++i;
        }
        if (i < words_.size()) return fail("unexpected extra word", i);
        return true;
    }
    // A name from `names` at `i`, by its index.
    template <class E>
    bool named(std::size_t i, const char* what, E& out) {
        if (!present(i, what)) return false;
        // The value of E{} does not matter; its type picks the enumNames() overload, so one
        // template serves keys, pad buttons and app events.
        const auto names = enumNames(E{});
        for (std::size_t n = 0; n < names.size(); ++n)
            if (words_[i] == names[n]) {
                // The position in the table is the enum's value, which holds only while both are
                // in the same order.
                out = static_cast<E>(n);
                return true;
            }
        std::string list;
        // Joins the names as "a, b or c": nothing before the first, " or " before the last and a
        // comma before the others.
        for (std::size_t n = 0; n < names.size(); ++n)
            list += std::string(n ? (n + 1 == names.size() ? " or " : ", ") : "") + names[n];
        return fail(std::string(what) + " must be " + list, i);
    }
    // An optional whole number at `i` in [lo, hi] (`def` when left out).
    bool optional(std::size_t i, const char* what, long long lo, long long hi, long long def,
                  long long& out) {
        // A word that is there but wrong is an error and does not fall back to `def`. Optional
        // words are told apart by position alone, so giving a button's pad means giving its frames
        // first, as in "30 button a 1 2" for pad 2.
        out = def;
        if (i >= words_.size()) return true;
        if (!parseInt(words_[i], out) || out < lo || out > hi)
            return fail(std::string(what) + " must be a whole number from " + std::to_string(lo) +
                            " to " + std::to_string(hi),
                        i);
        return true;
    }
    bool end(std::size_t i) {
        if (i < words_.size()) return fail("unexpected extra word", i);
        return true;
    }
    // A stick's axis, -1 to 1.
    bool axis(std::size_t i, float& out, const char* what) {
        if (!present(i, what)) return false;
        // from_chars has already ruled out NaN through parseFloat(), so the two comparisons are
        // enough to bound the value.
        if (!parseFloat(words_[i], out) || out < -1.0f || out > 1.0f)
            return fail(std::string(what) + " must be a number from -1 to 1", i);
        return true;
    }

    // Quotes the word at `i`, which must exist. Returns false so that a check can report and fail
    // in one return statement.
    bool fail(const std::string& what, std::size_t i) {
        error = prefix() + what + ", got \"" + std::string(words_[i]) + "\"";
        return false;
    }
    // For a problem that belongs to the line as a whole, such as an end frame worked out from two
    // words.
    bool failLine(const std::string& what) {
        error = prefix() + what;
        return false;
    }

private:
    // Run before a required word is read, since words_[i] has no bounds check of its own.
    bool present(std::size_t i, const char* what) {
        if (i < words_.size()) return true;
        error = prefix() + "missing " + what + " (expected " + usage() + ")";
        return false;
    }
    std::string prefix() const { return name_ + ":" + std::to_string(line_) + ": error: "; }
    static const char* usage() {
        return "\"<frame> down|move|up|tap <x> <y> [id]\", "
               "\"<frame> drag <frames> <x0> <y0> <x1> <y1> [id]\", "
               "\"<frame> key|keydown|keyup <key>\", \"<frame> button|buttondown|buttonup "
               "<button>\", \"<frame> stick <x> <y>\", \"<frame> connect|disconnect\" or "
               "\"<frame> app <event>\"";
    }

    const std::string& name_;
    int line_;
    std::vector<std::string_view> words_;
};

PointerEvent touchEvent(PointerEvent::Kind kind, Vec2 at, int id) {
    PointerEvent e;
    e.kind = kind;
    e.position = at;
    e.id = id;
    e.source = PointerEvent::Source::Touch;
    return e;
}

}  // namespace

std::shared_ptr<ScriptedInput> ScriptedInput::load(const std::string& path, std::string& error) {
    std::error_code ec;
    // Asked first because on some systems a folder can be opened as a stream, and would then read
    // as an empty script. The error_code overload keeps a failed query from throwing.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": error: is a folder, not an input script";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": error: cannot open the input script";
        return nullptr;
    }
    // Checked before reading, so an oversized file is not pulled into memory. If the size cannot
    // be had, the check is passed over and parse() measures the text instead.
    if (auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxBytes) {
        error = path + ": error: the input script is " + std::to_string(size) +
                " bytes; at most " + std::to_string(kMaxBytes) + " are read";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The temporary string lives until parse() returns, which is long enough: entries hold values
    // and no views into the text.
    return parse(text.str(), path, error);
}

std::shared_ptr<ScriptedInput> ScriptedInput::parse(std::string_view text, const std::string& name,
                                                    std::string& error) {
    auto script = std::make_shared<ScriptedInput>();
    std::vector<std::string> errors;
    std::size_t errorCount = 0;
    if (text.size() > kMaxBytes) {
        error = name + ": error: the input script is " + std::to_string(text.size()) +
                " bytes; at most " + std::to_string(kMaxBytes) + " are read";
        return nullptr;
    }
    int lineNo = 0;  // a 16 MB file has fewer lines than an int counts
    std::size_t pos = 0;
    // `<=` gives the text after the last newline its turn, even when it is empty. Setting pos to
    // end + 1 then goes past the size and ends the loop. Empty text therefore gives a valid script
    // with no entries.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Cut before splitting, so a '#' directly after a word ends that word.
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = splitWords(line);
        if (w.empty()) continue;

        // "<frame> kind ..." or "kind <frame> ..."
        std::size_t kindAt = 1, frameAt = 0;
        // Swaps only the first two words, so the operands start at index 2 in either order. A lone
        // word keeps kindAt at 1, past the end, and gets the "after the frame" message below.
        if (!looksNumeric(w[0]) && w.size() > 1) {
            kindAt = 0;
            frameAt = 1;
        }
        LineParser p(name, lineNo, w);
        // Collected apart from the script, so the event limit can be checked before a line's
        // entries are added.
        std::vector<Entry> made;
        // Every kind of line becomes entries of one shape: its frame, its
        // kind and the line it came from.
        auto entry = [&](long long frame, Entry::Kind kind) -> Entry& {
            Entry& n = made.emplace_back();
            n.frame = frame;
            n.kind = kind;
            n.line = lineNo;
            return n;
        };
        auto add = [&](long long frame, PointerEvent e) {
            entry(frame, Entry::Kind::Pointer).event = e;
        };
        auto addKey = [&](long long frame, Key k, bool down) {
            entry(frame, Entry::Kind::Key).key = {k, down};
        };
        auto addPad = [&](long long frame, PadEvent e) { entry(frame, Entry::Kind::Pad).pad = e; };
        auto padEvent = [](PadEvent::Kind kind, long long pad) {
            PadEvent e;
            e.kind = kind;
            e.pad = static_cast<int>(pad);
            return e;
        };
        // True when the release would fall past the last frame, with the message already set:
        // failLine() returns false, and the `!` turns that into true. Put it last in a chain, once
        // both numbers are known to be valid.
        auto heldTooLong = [&](long long frame, long long frames) {
            return frame + frames > kMaxFrame &&
                   !p.failLine("the press ends after frame " + std::to_string(kMaxFrame));
        };
        bool ok = true;
        long long frame = 0;
        if (kindAt >= w.size()) {
            ok = p.fail(std::string("expected ") + kKinds + " after the frame", 0);
        } else {
            std::string_view kind = w[kindAt];
            if (kind == "down" || kind == "move" || kind == "up" || kind == "tap") {
                Vec2 at;
                int id = 0;
                ok = p.frame(frameAt, frame) && p.coord(2, at.x, "x") && p.coord(3, at.y, "y") &&
                     p.tail(4, id);
                if (ok && kind == "tap") {
                    // The up goes one frame later so that the press is seen for a frame.
                    add(frame, touchEvent(PointerEvent::Kind::Down, at, id));
                    add(frame + 1, touchEvent(PointerEvent::Kind::Up, at, id));
                } else if (ok) {
                    auto k = kind == "down" ? PointerEvent::Kind::Down
                             : kind == "up" ? PointerEvent::Kind::Up
                                            : PointerEvent::Kind::Move;
                    add(frame, touchEvent(k, at, id));
                }
            } else if (kind == "drag") {
                long long frames = 0;
                Vec2 a, b;
                int id = 0;
                ok = p.frame(frameAt, frame) && p.count(2, frames) && p.coord(3, a.x, "x0") &&
                     p.coord(4, a.y, "y0") && p.coord(5, b.x, "x1") && p.coord(6, b.y, "y1") &&
                     p.tail(7, id);
                // The extra 1 is the frame of the up, which follows the last move.
                if (ok && frame + frames + 1 > kMaxFrame)
                    ok = p.failLine("the drag ends after frame " + std::to_string(kMaxFrame));
                if (ok) {
                    add(frame, touchEvent(PointerEvent::Kind::Down, a, id));
                    // Starts at 1 because the down already stands at the start point. "10 drag 4
                    // 100 0 500 0" goes down at x 100 in frame 10, moves to 200, 300, 400 and 500
                    // in frames 11 to 14, and lifts in frame 15.
                    for (long long k = 1; k <= frames; ++k) {
                        float t = static_cast<float>(k) / static_cast<float>(frames);
                        add(frame + k, touchEvent(PointerEvent::Kind::Move, a + (b - a) * t, id));
                    }
                    add(frame + frames + 1, touchEvent(PointerEvent::Kind::Up, b, id));
                }
            } else if (kind == "key" || kind == "keydown" || kind == "keyup") {
                Key k{};
                long long frames = 1;
                ok = p.frame(frameAt, frame) && p.named(2, "key", k);
                if (ok && kind == "key") {
                    ok = p.optional(3, "number of frames", 1, kMaxDragFrames, 1, frames) &&
                         p.end(4) && !heldTooLong(frame, frames);
                    if (ok) {
                        addKey(frame, k, true);
                        // The release is in the first frame after the hold: "20 key right 5" goes
                        // down in frame 20 and up in frame 25, so it is held for frames 20 to 24.
                        addKey(frame + frames, k, false);
                    }
                } else if (ok) {
                    ok = p.end(3);
                    if (ok) addKey(frame, k, kind == "keydown");
                }
            } else if (kind == "button" || kind == "buttondown" || kind == "buttonup") {
                PadButton b{};
                long long frames = 1, pad = 0;
                ok = p.frame(frameAt, frame) && p.named(2, "button", b);
                if (ok && kind == "button") {
                    ok = p.optional(3, "number of frames", 1, kMaxDragFrames, 1, frames) &&
                         p.optional(4, "pad", 0, kMaxPad, 0, pad) && p.end(5) &&
                         !heldTooLong(frame, frames);
                    if (ok) {
                        PadEvent e = padEvent(PadEvent::Kind::ButtonDown, pad);
                        e.button = b;
                        addPad(frame, e);
                        // The same event is used again, so the release carries the button and pad
                        // of the press.
                        e.kind = PadEvent::Kind::ButtonUp;
                        addPad(frame + frames, e);
                    }
                } else if (ok) {
                    ok = p.optional(3, "pad", 0, kMaxPad, 0, pad) && p.end(4);
                    if (ok) {
                        PadEvent e = padEvent(kind == "buttondown" ? PadEvent::Kind::ButtonDown
                                                                   : PadEvent::Kind::ButtonUp,
                                              pad);
                        e.button = b;
                        addPad(frame, e);
                    }
                }
            } else if (kind == "stick") {
                Vec2 at;
                long long pad = 0;
                ok = p.frame(frameAt, frame) && p.axis(2, at.x, "x") && p.axis(3, at.y, "y") &&
                     p.optional(4, "pad", 0, kMaxPad, 0, pad) && p.end(5);
                if (ok) {
                    PadEvent e = padEvent(PadEvent::Kind::Stick, pad);
                    e.stick = at;
                    addPad(frame, e);
                }
            } else if (kind == "connect" || kind == "disconnect") {
                long long pad = 0;
                ok = p.frame(frameAt, frame) && p.optional(2, "pad", 0, kMaxPad, 0, pad) && p.end(3);
                if (ok)
                    addPad(frame, padEvent(kind == "connect" ? PadEvent::Kind::Connected
                                                             : PadEvent::Kind::Disconnected,
                                           pad));
            } else if (kind == "app") {
                platform::AppEvent a{};
                ok = p.frame(frameAt, frame) && p.named(2, "app event", a) && p.end(3);
                if (ok) entry(frame, Entry::Kind::App).app = a;
            } else {
                ok = p.fail(std::string("expected ") + kKinds, kindAt);
            }
        }
        // Tested before the insert, so entries_ does not grow past the limit. One line makes at
        // most 100002 entries, from the longest drag, which also bounds `made`.
        if (ok && script->entries_.size() + made.size() > kMaxEvents) {
            // Every later line would fail the same way; stop here.
            p.failLine("the script makes more than " + std::to_string(kMaxEvents) +
                       " events (a drag makes one per frame)");
            errors.push_back(p.error);
            ++errorCount;
            break;
        }
        if (ok) {
            script->entries_.insert(script->entries_.end(), made.begin(), made.end());
        } else {
            // A file that is not a script at all would print a line for each
            // of its lines; the first few show what is wrong.
            if (errors.size() < kErrorsShown) errors.push_back(p.error);
            ++errorCount;
        }
    }
    // Reading goes on after a bad line so that one run shows several mistakes. With 14 bad lines
    // the text holds ten messages, "... and 4 more" and a closing "14 errors".
    if (errorCount) {
        error.clear();
        for (const std::string& e : errors) error += e + "\n";
        if (errorCount > errors.size())
            error += name + ": ... and " + std::to_string(errorCount - errors.size()) + " more\n";
        error += name + ": " + std::to_string(errorCount) +
                 (errorCount == 1 ? " error" : " errors") + ", input script not loaded";
        return nullptr;
    }
    // Lines may come in any frame order, and a drag reaches into frames that later lines also use.
    // feed() and lastFrame() both rely on the sorted order. The sort must be stable to keep file
    // order within a frame, for instance a stick line ahead of a button line.
    std::stable_sort(script->entries_.begin(), script->entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
    error.clear();
    return script;
}

void ScriptedInput::feed(Input& input) {
    // Queues what is due and stops at the first later entry, which is enough because the entries
    // are sorted. A frame may queue nothing or many events.
    while (next_ < entries_.size() && entries_[next_].frame <= frame_) {
        const Entry& e = entries_[next_];
        switch (e.kind) {
            case Entry::Kind::Pointer: input.pushPointer(e.event); break;
            case Entry::Kind::Key: input.pushKey(e.key); break;
            case Entry::Kind::Pad: input.pushPad(e.pad); break;
            case Entry::Kind::App: input.pushAppEvent(e.app); break;
        }
        ++next_;
    }
    // Counts up even when nothing was queued, and after the end of the script, so the gaps between
    // entries keep their length.
    ++frame_;
}

}  // namespace engine

namespace engine {

namespace {

// Short where that is exact (real pointers sit on whole pixels), every
// digit where it is not, so a played-back run is the recorded one.
std::string number(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    // Reads the short form back to see whether it lost anything: 930.5 stays "930.5", while 0.25
    // does not survive one decimal and is written in full. Nine significant digits are enough to
    // restore any finite float exactly.
    if (std::strtof(b, nullptr) != v) std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

template <class E>
const char* nameOf(E value) {
    // Reads the name tables the other way round from named(), so what is written here is a name
    // the parser knows. `value` must be a real member and not Count, as the index is unchecked.
    return enumNames(E{})[static_cast<std::size_t>(value)];
}

}  // namespace

std::string ScriptedInput::line(long long frame, const PointerEvent& e) {
    const char* kind = e.kind == PointerEvent::Kind::Down   ? "down"
                       : e.kind == PointerEvent::Kind::Move ? "move"
                                                            : "up";
    // The id is written even when it is 0, though the parser would take that as the default.
    return std::to_string(frame) + " " + kind + " " + number(e.position.x) + " " + number(e.position.y) + " " +
           std::to_string(e.id);
}

std::string ScriptedInput::line(long long frame, const Input::RecordedEvent& event) {
    const std::string at = std::to_string(frame) + " ";
    // Passing *p picks the PointerEvent overload, an exact match, and so does not call this one
    // again.
    if (const auto* p = std::get_if<PointerEvent>(&event)) return line(frame, *p);
    if (const auto* k = std::get_if<KeyEvent>(&event))
        return at + (k->down ? "keydown " : "keyup ") + nameOf(k->key);
    if (const auto* a = std::get_if<platform::AppEvent>(&event)) return at + "app " + nameOf(*a);
    // The alternative left after the three tests above; std::get would throw if the variant held
    // something else.
    const PadEvent& e = std::get<PadEvent>(event);
    const std::string pad = " " + std::to_string(e.pad);
    switch (e.kind) {
        case PadEvent::Kind::Connected: return at + "connect" + pad;
        case PadEvent::Kind::Disconnected: return at + "disconnect" + pad;
        case PadEvent::Kind::ButtonDown: return at + "buttondown " + nameOf(e.button) + pad;
        case PadEvent::Kind::ButtonUp: return at + "buttonup " + nameOf(e.button) + pad;
        // Leaves the switch for the return below, which writes both axes through number() so that
        // they read back unchanged.
        case PadEvent::Kind::Stick: break;
    }
    return at + "stick " + number(e.stick.x) + " " + number(e.stick.y) + pad;
}

}  // namespace engine
