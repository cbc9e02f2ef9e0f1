#include "engine/store/StoreCommand.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <system_error>

#include "engine/store/Store.h"

namespace engine {
namespace {

constexpr const char* kUsage =
    "usage: moonwake store list\n"
    "       moonwake store get KEY\n"
    "       moonwake store set KEY int|float|string VALUE\n"
    "       moonwake store delete KEY\n"
    "       moonwake store erase-all\n";

// std::to_chars: the shortest text that reads back as the same number, with
// a '.' whatever the locale of `out` says.
template <class T>
std::string number(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string text(const Store::Value& v) {
    switch (static_cast<Store::Type>(v.index())) {
        case Store::Type::Int:
            return number(std::get<std::int32_t>(v));
        case Store::Type::Float:
            return number(std::get<float>(v));
        case Store::Type::String:
            return std::get<std::string>(v);
    }
    return "";
}

// `list` prints one entry per line, so a tab, line break or backslash inside
// a key or text is written as \t, \n, \r or \\.
std::string escaped(const std::string& s) {
    std::string o;
    o.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\':
                o += "\\\\";
                break;
            case '\t':
                o += "\\t";
                break;
            case '\n':
                o += "\\n";
                break;
            case '\r':
                o += "\\r";
                break;
            default:
                o += c;
        }
    }
    return o;
}

// The whole of `s` must be the number; "12x", "" and " 1" are refused.
template <class T>
bool parse(const std::string& s, T& v, std::string& why) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, v);
    if (r.ec == std::errc::result_out_of_range) {
        why = "out of range";
        return false;
    }
    if (r.ec != std::errc() || r.ptr != end) {
        why = "not a number";
        return false;
    }
    return true;
}

bool parseValue(const std::string& type, const std::string& raw, Store::Value& v,
                std::ostream& err) {
    std::string why;
    if (type == "int") {
        std::int32_t i = 0;
        if (parse(raw, i, why)) {
            v = i;
            return true;
        }
        err << "moonwake store: \"" << raw << "\" is not a valid int (" << why
            << "; expected a decimal integer from -2147483648 to 2147483647)\n";
        return false;
    }
    if (type == "float") {
        float f = 0.0f;
        // from_chars also reads "nan": a value unequal to itself, which no
        // comparison in the game handles and whose conversion to an integer
        // is undefined. Infinity is kept: it compares, and prints back.
        if (parse(raw, f, why) && std::isnan(f)) {
            why = "not a number";
        } else if (why.empty()) {
            v = f;
            return true;
        }
        err << "moonwake store: \"" << raw << "\" is not a valid float (" << why
            << "; expected a number such as 0.5, -3 or 1e-3 within 32-bit float range)\n";
        return false;
    }
    if (type == "string") {
        v = raw;
        return true;
    }
    err << "moonwake store: unknown type \"" << type << "\" (expected int, float or string)\n";
    return false;
}

int usage(std::ostream& err, const std::string& problem) {
    err << "moonwake store: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int runStoreCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(err, "missing subcommand");
    const std::string& cmd = args[0];
    struct Shape {
        const char* name;
        std::size_t words;  // including the subcommand
    };
    static const Shape shapes[] = {
        {"list", 1}, {"get", 2}, {"set", 4}, {"delete", 2}, {"erase-all", 1}};
    const Shape* shape = nullptr;
    for (const Shape& s : shapes) {
        if (cmd == s.name) shape = &s;
    }
    if (!shape) return usage(err, "unknown subcommand \"" + cmd + "\"");
    if (args.size() != shape->words) {
        return usage(err, cmd + " takes " + std::to_string(shape->words - 1) + " argument" +
                              (shape->words == 2 ? "" : "s") + ", got " +
                              std::to_string(args.size() - 1));
    }
    // Checked before the file is touched, so a typo never creates a save.
    Store::Value value;
    if (cmd == "set" && !parseValue(args[2], args[3], value, err)) return 2;

    const std::string dir = dataDir.empty() ? defaultDataDir() : dataDir;
    const std::string path = Store::fileIn(dir);
    // Reading changes nothing in the folder; writing must reach the file.
    const bool reads = cmd == "list" || cmd == "get";
    std::string opened;
    std::unique_ptr<Store> store =
        Store::open(dir, &opened, reads ? Store::Access::Read : Store::Access::Edit);
    if (!store) {
        err << "moonwake store: " << opened << "\n";
        return 1;
    }
    if (!opened.empty()) err << "moonwake store: " << opened << "\n";

    auto committed = [&](bool applied) {
        if (applied && store->flush()) return 0;
        err << "moonwake store: cannot write " << path << ": "
            << (store->lastError().empty() ? "the change was refused" : store->lastError()) << "\n";
        return 1;
    };

    if (cmd == "list") {
        std::vector<Store::Row> rows = store->rows();
        if (rows.empty()) err << "moonwake store: the save in " << path << " is empty\n";
        for (const Store::Row& r : rows) {
            out << escaped(r.key) << '\t' << r.type << '\t'
                << escaped(r.value ? text(*r.value) : r.text) << '\n';
            if (!r.fits) {
                err << "moonwake store: \"" << escaped(r.key) << "\" is recorded as " << r.recorded
                    << " but holds " << (r.type == "int" ? "an " : "a ") << r.type
                    << "; the game reads it as missing\n";
            }
        }
        return 0;
    }
    if (cmd == "get" || cmd == "delete") {
        const std::string& key = args[1];
        Store::Value v;
        if (!store->get(key, v)) {
            // A hand-edited row the game cannot read is still there to delete.
            for (const Store::Row& r : store->rows()) {
                if (r.key != key) continue;
                if (cmd == "delete") return committed(store->deleteKey(key));
                err << "moonwake store: \"" << escaped(key) << "\" is recorded as " << r.recorded
                    << " but holds " << (r.type == "int" ? "an " : "a ") << r.type
                    << "; the game reads it as missing\n";
                return 1;
            }
            err << "moonwake store: no key \"" << key << "\" in " << path << "\n";
            return 1;
        }
        if (cmd == "get") {
            out << text(v) << '\n';
            return 0;
        }
        return committed(store->deleteKey(key));
    }
    if (cmd == "set") return committed(store->set(args[1], value));
    return committed(store->deleteAll());  // erase-all
}

}  // namespace engine
