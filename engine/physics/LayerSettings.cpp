/*
 * Reads the layer names and the table of which layers meet from the settings, and applies them to
 * the current Layers. Both callbacks run the same read function into a fresh Table: the first
 * keeps only the problems found, the second drops the problems and applies the table. Names are
 * gathered before pairs, because a pair is stored as two positions in the name list.
 */
#include "engine/physics/LayerSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/scene/Settings.h"

namespace engine {
namespace {

using json = nlohmann::json;

struct Table {
    std::vector<std::string> names;
    struct Pair {
        int a, b;
        LayerMeet meet;
        // Path of the cell that gave this pair, quoted when a later cell disagrees with it.
        std::string where;
    };
    std::vector<Pair> pairs;
};

std::string shown(const json& v) {
    std::string s = v.dump();
    // Keeps a message short: a value of 41 characters or more is cut to 37 plus three dots, 40 in
    // all.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

int indexOf(const std::vector<std::string>& names, const std::string& n) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == n) return static_cast<int>(i);
    // Callers take a negative result as an unknown name, or as a name still free to add.
    return -1;
}

std::string listOf(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Reads the section into `t`, adding a line per problem.
void read(const json& section, const std::string& file, Table& t,
          std::vector<std::string>& problems) {
    auto problem = [&](const std::string& path, const std::string& what) {
        problems.push_back(file + ": error: \"" + path + "\": " + what);
    };
    if (!section.is_object()) {
        problem("physics", "must be an object, got " + shown(section));
        return;
    }
    for (auto it = section.begin(); it != section.end(); ++it)
        if (it.key() != "layers" && it.key() != "meet") problem("physics." + it.key(), "unknown key");
    auto layers = section.find("layers");
    if (layers == section.end() || !layers->is_array() || layers->empty()) {
        problem("physics.layers", "must be a list of layer names, the default layer first");
        // Without names no row of the meet table could be resolved, so reading stops here.
        return;
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        const json& n = (*layers)[i];
        const std::string path = "physics.layers[" + std::to_string(i) + "]";
        if (!n.is_string() || n.get<std::string>().empty()) {
            problem(path, "must be a layer name, got " + shown(n));
        } else if (indexOf(t.names, n.get<std::string>()) >= 0) {
            problem(path, "\"" + n.get<std::string>() + "\" is named twice");
        } else {
            // A name's position in this list is its layer number. A rejected entry takes no
            // position: if the second of three is bad, the third becomes layer 1.
            t.names.push_back(n.get<std::string>());
        }
    }
    // Reading goes on after this problem, so mistakes in the meet table are listed in the same
    // pass.
    if (t.names.size() > static_cast<std::size_t>(Layers::kMax))
        problem("physics.layers", "at most " + std::to_string(Layers::kMax) + " layers, got " +
                                      std::to_string(t.names.size()));
    auto meet = section.find("meet");
    // The meet table is optional; without it the names stand alone and no pairs are stored.
    if (meet == section.end()) return;
    if (!meet->is_object()) {
        problem("physics.meet", "must map layer names to the layers they meet, got " + shown(*meet));
        return;
    }
    for (auto row = meet->begin(); row != meet->end(); ++row) {
        const std::string rowPath = "physics.meet." + row.key();
        const int a = indexOf(t.names, row.key());
        if (a < 0) {
            problem(rowPath, "unknown layer \"" + row.key() + "\" (layers: " + listOf(t.names) + ")");
            // A bad row or cell is skipped on its own, so one pass reports the problems in the
            // others too.
            continue;
        }
        if (!row.value().is_object()) {
            problem(rowPath, "must map layer names to \"never\", \"dynamic\" or \"always\", got " +
                                 shown(row.value()));
            continue;
        }
        for (auto cell = row.value().begin(); cell != row.value().end(); ++cell) {
            const std::string path = rowPath + "." + cell.key();
            const int b = indexOf(t.names, cell.key());
            if (b < 0) {
                problem(path,
                        "unknown layer \"" + cell.key() + "\" (layers: " + listOf(t.names) + ")");
                continue;
            }
            const json& v = cell.value();
            // A value that is not a string becomes the empty word, matches none of the three
            // choices and is reported with its own text.
            const std::string word = v.is_string() ? v.get<std::string>() : "";
            LayerMeet m;
            if (word == "never") {
                m = LayerMeet::Never;
            } else if (word == "dynamic") {
                m = LayerMeet::Dynamic;
            } else if (word == "always") {
                m = LayerMeet::Always;
            } else {
                problem(path, "must be \"never\", \"dynamic\" or \"always\", got " + shown(v));
                continue;
            }
            // A pair has no direction, so both orders are compared. Writing "a.b" and "b.a" with
            // the same word is fine; "never" in one and "always" in the other is reported, naming
            // the earlier cell.
            for (const Table::Pair& p : t.pairs) {
                if (((p.a == a && p.b == b) || (p.a == b && p.b == a)) && p.meet != m)
                    problem(path, "says \"" + word + "\" but \"" + p.where + "\" says \"" +
                                      meetName(p.meet) + "\"");
            }
            // Stored even after a conflict, so setMeet is called for the later cell last.
            t.pairs.push_back({a, b, m, path});
        }
    }
}

}  // namespace

void declareLayerSettings() {
    settings().declareSection(
        "physics",
        [](const json* section, const std::string& file, std::vector<std::string>& problems) {
            // An absent section is no problem: the callback below resets the layers for it.
            if (!section) return;
            Table t;
            read(*section, file, t, problems);
        },
        [](const json* section) {
            Layers& layers = Layers::current();
            if (!section) {
                layers.reset();
                return;
            }
            Table t;
            std::vector<std::string> unused;
            // The file name is left empty because these messages are thrown away.
            read(*section, "", t, unused);
            layers.setNames(t.names);
            // The numbers in a pair are positions in the names just set.
            for (const Table::Pair& p : t.pairs) layers.setMeet(p.a, p.b, p.meet);
        });
}

}  // namespace engine
