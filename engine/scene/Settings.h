#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The game's own settings: values a build sets once for the whole game that
// are neither save data nor part of a scene (the advertising account and
// its placements, the store page, the physics layers). They live in one
// file, content/settings.json, which Game::init reads:
//
//   { "format": 1,
//     "adverts": { "gameId": "3150412", "placements": { "skipLevel": "rewardedVideo" } },
//     "store": { "packageId": "com.example.game" } }
//
// Each module declares the values it reads, with their type, before the
// file is read (from its registration function). The file is then checked
// against every declaration: a required value that is missing, or a value
// of the wrong type, is an error naming the file and the value's path, and
// the game does not start. A content folder with no settings file at all
// (a test's own scene list) has no settings: every value reads empty.
//
// Values are read at the moment of use by their dotted path.
class Settings {
public:
    enum class Kind { Text, Integer, Number, Bool, Object, Array };

    static Settings& instance();

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Declaring the same path twice keeps the last declaration.
    void declare(std::string path, Kind kind, bool required = true);

    // A section with a shape of its own, read by the module that owns it
    // (the physics layers). `check` looks at the file's section (null when
    // the file has none) and adds one line per problem, each naming the file
    // and the value's path; once the whole file is good, `apply` takes the
    // section in. clear() and a missing file apply null: the module's own
    // defaults.
    using SectionCheck = std::function<void(const nlohmann::json* section, const std::string& file,
                                            std::vector<std::string>& problems)>;
    using SectionApply = std::function<void(const nlohmann::json* section)>;
    void declareSection(std::string path, SectionCheck check, SectionApply apply);

    // Replaces the values with the file's. On an error nothing changes and
    // `error` holds one line per problem; a missing file is no error.
    bool load(const std::string& file, std::string& error);
    // The same from text in memory (`file` names it in messages).
    bool loadText(const std::string& file, const std::string& text, std::string& error);
    void clear();  // no values; the declarations stay

    // The value at `path` ("store.packageId"); empty, 0 or false when it is
    // missing or of another type.
    std::string text(std::string_view path) const;
    long long integer(std::string_view path) const;
    double number(std::string_view path) const;
    bool flag(std::string_view path) const;
    // For a section with a shape of its own; null when missing.
    const nlohmann::json* find(std::string_view path) const;

    // The file the values came from; empty when none was read.
    const std::string& file() const { return file_; }

private:
    struct Declaration {
        std::string path;
        Kind kind;
        bool required;
    };
    struct Section {
        std::string path;
        SectionCheck check;
        SectionApply apply;
    };
    std::vector<Declaration> declared_;
    std::vector<Section> sections_;
    std::unique_ptr<nlohmann::json> values_;
    std::string file_;
};

inline Settings& settings() { return Settings::instance(); }

}  // namespace engine
