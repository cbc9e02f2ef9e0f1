// artgen: paints every 2D picture of Moonwake into <out>/ as PNG files, with
// sidecar JSON files for pictures with non-default slicing or pivots, and a
// manifest of them all. Runs at build time; the output is the same every run.
//
//   artgen --out DIR [--contact-sheet FILE] [--only PREFIX] [--font-dir DIR] [--jobs N]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/PixelFile.h"
#include "engine/render/PngFile.h"
#include "tools/artgen/Catalog.h"
#include "tools/artgen/Draw.h"
#include "tools/artgen/Fonts.h"
#include "tools/artgen/Image.h"
#include "tools/artgen/Preview.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

// Zero `jobs` means one worker per hardware thread. An empty `only` takes every picture, and it is
// also the condition for writing the manifest.
struct Options {
    std::string out;
    std::string contactSheet;
    std::string only;
    int jobs{0};
    int sheetColumns{12};
    double sheetZoom{1.0};
    bool timings{false};
};

// A flag whose value is missing fails its own test and falls through to the last branch, so a
// closing `--out` is reported as incomplete rather than ignored. The font folder goes into the
// shared config() instead of `o`, since loadFonts takes it from there.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on past the value, so the loop does not read it again as a flag of its own.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (a == "--out" && (v = value())) o.out = *v;
        else if (a == "--contact-sheet" && (v = value())) o.contactSheet = *v;
        else if (a == "--only" && (v = value())) o.only = *v;
        else if (a == "--font-dir" && (v = value())) config().fontDir = *v;
        else if (a == "--jobs" && (v = value())) o.jobs = std::stoi(*v);
        else if (a == "--sheet-columns" && (v = value())) o.sheetColumns = std::stoi(*v);
        else if (a == "--sheet-zoom" && (v = value())) o.sheetZoom = std::stod(*v);
        else if (a == "--timings") o.timings = true;
        else {
            std::fprintf(stderr, "artgen: unknown or incomplete argument '%s'\n", a.c_str());
            return false;
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr,
                     "usage: artgen --out DIR [--contact-sheet FILE] [--only PREFIX] "
                     "[--font-dir DIR] [--jobs N] [--sheet-columns N] [--sheet-zoom Z] [--timings]\n");
        return false;
    }
    return true;
}

// One picture's entry in the manifest. Border and pivot appear only when they differ from the
// defaults, and the picture's own metadata is copied in last, so a key of the same name there
// would replace one set above.
nlohmann::json describe(const Asset& a) {
    nlohmann::json j;
    j["name"] = a.name;
    j["file"] = a.name + ".png";
    j["width"] = a.width;
    j["height"] = a.height;
    j["pixelsPerUnit"] = a.pixelsPerUnit;
    if (a.hasBorder()) j["border"] = a.border;
    if (a.pivotX != 0.5f || a.pivotY != 0.5f) j["pivot"] = {a.pivotX, a.pivotY};
    for (auto& [k, v] : a.meta.items()) j[k] = v;
    return j;
}

// Unlike the manifest entry, the sidecar states the pivot even when it is the centre.
nlohmann::json sidecar(const Asset& a) {
    nlohmann::json j;
    j["pixelsPerUnit"] = a.pixelsPerUnit;
    j["pivot"] = {a.pivotX, a.pivotY};
    if (a.hasBorder()) j["border"] = a.border;
    return j;
}

// Binary mode keeps each newline a single byte on every platform, so the text files come out the
// same wherever the tool runs.
bool writeText(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

// A grid of every picture on a checkerboard, each with its name: a quick way
// to look at the whole set at once.
void writeContactSheet(const std::vector<const Asset*>& assets, const std::vector<Image>& images,
                       const std::string& path, int cols, double zoom) {
    // At zoom 1 a thumbnail is 150 pixels and its cell 176: 13 are free on either side, 4 above
    // and 22 below, where the name goes.
    const int thumb = static_cast<int>(150 * zoom), cell = thumb + 26;
    // Rounded up, so a part-filled last row gets its space: 25 pictures in 12 columns give (25 +
    // 11) / 12 = 3 rows.
    int rows = static_cast<int>((assets.size() + cols - 1) / cols);
    Image sheet(cols * cell, rows * cell);
    cairo_t* cr = sheet.cr();
    draw::source(cr, hex(0x101018));
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (size_t i = 0; i < assets.size(); ++i) {
        double x = static_cast<double>(i % cols) * cell, y = static_cast<double>(i / cols) * cell;
        // Squares at the far edges are cut to the thumbnail: at zoom 0.75 it is 112 pixels wide,
        // so the last column of squares is only 2 wide.
        for (int cy = 0; cy < thumb; cy += 10)
            for (int cx = 0; cx < thumb; cx += 10) {
                draw::source(cr, ((cx + cy) / 10) % 2 ? hex(0x2a2a36) : hex(0x34343f));
                cairo_rectangle(cr, x + 13 + cx, y + 4 + cy, std::min(10, thumb - cx), std::min(10, thumb - cy));
                cairo_fill(cr);
            }
        const Image& img = images[i];
        // Shrinks to fit but never enlarges past `zoom`. At zoom 1 a 600 by 300 picture gets
        // min(1, 0.25, 0.5) = 0.25, becomes 150 by 75 and is centred with 37.5 pixels above it.
        double s = std::min(zoom, std::min(static_cast<double>(thumb) / img.width(),
                                          static_cast<double>(thumb) / img.height()));
        cairo_save(cr);
        cairo_translate(cr, x + 13 + (thumb - img.width() * s) / 2, y + 4 + (thumb - img.height() * s) / 2);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, img.surface(), 0, 0);
        // The filter belongs to the pattern that the call before has just made the source, so it
        // has to be set after it and again for each picture.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        draw::source(cr, hex(0xd0d0e0));
        cairo_move_to(cr, x + 13, y + thumb + 17);
        cairo_show_text(cr, assets[i]->name.c_str());
    }
    std::string err;
    // A failed sheet is only reported; the run goes on and its exit code stays the same.
    if (!sheet.writePng(path, err)) std::fprintf(stderr, "artgen: %s\n", err.c_str());
}

}  // namespace

// Beside each PNG, the same pixels packed for a fast start
// (engine/render/PixelFile.h): read back from the PNG just written, so that
// the game decodes exactly what the PNG holds.
static bool writePacked(const std::string& png, std::string& error) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!engine::png::read(png, rgba, w, h, error)) return false;
    return engine::pixels::write(engine::pixels::packedFor(png), rgba.data(), w, h, error);
}

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) return 2;

    std::string fontError;
    if (!loadFonts(config().fontDir, fontError)) {
        std::fprintf(stderr, "artgen: %s\n", fontError.c_str());
        return 1;
    }

    Catalog catalog;
    addPlayerArt(catalog);
    addPlanetArt(catalog);
    addObstacleArt(catalog);
    addHazardArt(catalog);
    addLevelArt(catalog);
    addBoosterArt(catalog);
    addBackgroundArt(catalog);
    addFxArt(catalog);
    addMenuArt(catalog);
    addUiArt(catalog);

    std::vector<const Asset*> todo;
    // The catalogue gets no more pictures after this point, so pointers into it can be kept.
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test.
    for (const Asset& a : catalog.assets())
        if (opt.only.empty() || a.name.rfind(opt.only, 0) == 0) todo.push_back(&a);

    fs::path out(opt.out);
    std::vector<Image> images;
    images.reserve(todo.size());
    for (const Asset* a : todo) images.emplace_back(a->width, a->height);
    std::vector<std::string> errors(todo.size());

    // Pictures are independent, so they are painted in parallel; each one's
    // pixels depend only on its own fixed seeds, never on the order of work.
    // Largest first, so no big picture is left for the end while other
    // workers sit idle.
    std::vector<size_t> order(todo.size());
    // Indices are sorted instead of the pictures, so results and error messages keep the
    // catalogue's order.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return static_cast<long>(todo[a]->width) * todo[a]->height > static_cast<long>(todo[b]->width) * todo[b]->height;
    });
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // The atomic counter gives each position to exactly one worker; a worker ends when it
        // draws one past the end.
        for (size_t k = next++; k < order.size(); k = next++) {
            size_t i = order[k];
            const Asset& a = *todo[i];
            auto t0 = std::chrono::steady_clock::now();
            a.paint(images[i]);
            auto t1 = std::chrono::steady_clock::now();
            fs::path file = out / (a.name + ".png");
            // With an error code the call does not throw, which matters because an exception
            // leaving a thread would end the program. If the folder is missing after all, writing
            // the PNG fails and is recorded.
            std::error_code ec;
            fs::create_directories(file.parent_path(), ec);
            // The packed copy is made from this PNG, so a failure here skips the rest of this
            // picture, while the worker carries on with the next.
            if (!images[i].writePng(file.string(), errors[i])) continue;
            if (!writePacked(file.string(), errors[i])) continue;
            if (a.needsSidecar() && !writeText(out / (a.name + ".json"), sidecar(a).dump(2) + "\n"))
                errors[i] = "cannot write sidecar of " + a.name;
            if (opt.timings) {
                auto t2 = std::chrono::steady_clock::now();
                using ms = std::chrono::duration<double, std::milli>;
                std::printf("%-28s paint %7.1f ms  png %7.1f ms\n", a.name.c_str(), ms(t1 - t0).count(),
                            ms(t2 - t1).count());
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; at least one worker must run or
    // nothing would be painted.
    int jobs = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (int t = 0; t < jobs; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    // Reported after all workers have joined, so messages do not mix and come in catalogue order.
    // One failure ends the run before the manifest is written.
    int failed = 0;
    for (size_t i = 0; i < todo.size(); ++i)
        if (!errors[i].empty()) {
            std::fprintf(stderr, "artgen: %s: %s\n", todo[i]->name.c_str(), errors[i].c_str());
            ++failed;
        }
    if (failed) return 1;

    if (!opt.contactSheet.empty()) {
        writeContactSheet(todo, images, opt.contactSheet, opt.sheetColumns, opt.sheetZoom);
        std::map<std::string, const Image*> byName;
        for (size_t i = 0; i < todo.size(); ++i) byName[todo[i]->name] = &images[i];
        // The two previews go beside the contact sheet; for a bare file name the parent path is
        // empty and they land in the current folder.
        fs::path sheet(opt.contactSheet);
        writePreviews(byName, (sheet.parent_path() / "preview_level.png").string(),
                      (sheet.parent_path() / "preview_menu.png").string());
    }

    // The manifest goes last: the build uses it as the sign that all art is there.
    if (opt.only.empty()) {
        nlohmann::json manifest;
        manifest["format"] = 1;
        manifest["pixelsPerUnit"] = 100;
        manifest["images"] = nlohmann::json::array();
        // Made an array from the start, so it is written as [] and not null when no picture has an
        // `effectTint`. Such pictures are in `images` as well.
        nlohmann::json skins = nlohmann::json::array();
        for (const Asset* a : todo) {
            manifest["images"].push_back(describe(*a));
            if (a->meta.contains("effectTint")) {
                nlohmann::json s = a->meta;
                s["sprite"] = a->name;
                skins.push_back(s);
            }
        }
        manifest["skins"] = skins;
        if (!writeText(out / "manifest.json", manifest.dump(2) + "\n")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", (out / "manifest.json").c_str());
            return 1;
        }
    }
    std::printf("artgen: wrote %zu images to %s\n", todo.size(), out.c_str());
    return 0;
}
