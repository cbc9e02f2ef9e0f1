/*
 * Turns search reports into one SVG chart of four stacked panels: difficulty, share of sampled
 * drags destroyed, solution length and closest approach. The sampled attempts are reduced to a
 * share destroyed, and that share with the solution's drag count gives the difficulty. The drawing
 * code walks the levels twice for each panel, first to fit the vertical scale and then to plot
 * points, so both passes read values through the same function pointer. Nothing is kept between
 * calls, and levels not marked known are skipped in both passes.
 */
#include "tools/autopilot/DifficultyPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace autopilot {
namespace {

constexpr int kWidth = 960, kPanelHeight = 170, kLeft = 70, kRight = 20, kTop = 40;
// Horizontal positions are laid out for levels 1 to 70. kPanels also bounds the indexing of the
// panel table, so the two must change together.
constexpr int kLevels = 70, kPerSector = 10, kPanels = 4;

struct Panel {
    const char* title;
    const char* unit;
    const char* colour;
    double (*value)(const Report&);
    double top;  // the axis's top value, at least
    bool spread = false;  // with a bar over the searches' middle half
};

double shareOf(long long destroyed, long long attempts) {
    return attempts ? static_cast<double>(destroyed) / static_cast<double>(attempts) : 0.0;
}

// Treats each drag as surviving with chance 1 − share, so the chance of getting through all of
// them is exp(−result). With 40 drags and a share of 0.05 the result is 40 × 0.0513, about 2.05.
// The cap at 0.99 keeps the logarithm finite when every sample was destroyed.
double crashesOver(int drags, double share) { return drags * -std::log1p(-std::min(share, 0.99)); }

// Between the two figures nearest the quantile, in proportion.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // A fractional index into the sorted values: for eight values and q = 0.25 it is 1.75, so the
    // result lies three quarters of the way from v[1] to v[2].
    const double at = std::clamp(q, 0.0, 1.0) * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at)), hi = static_cast<std::size_t>(std::ceil(at));
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}
double level(const Report& r) { return difficulty(r); }
double share(const Report& r) { return 100.0 * sampledShare(r); }
double seconds(const Report& r) { return r.finishFrame / 60.0; }
double closest(const Report& r) { return r.closestApproach; }

// The axis's top: four ticks of 1, 2, 2.5 or 5 times a power of ten.
double roundedTop(double top) {
    // The top must be above zero for the logarithm. A top of 7.35 gives a step of 1.84, which
    // rounds up to 2 and makes the axis end at 8.
    const double step = top / 4;
    const double ten = std::pow(10.0, std::floor(std::log10(step)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * ten >= step * 0.999) return 4 * m * ten;
    return top;
}

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4g", v);
    return b;
}

}  // namespace

// Adds up the counts before dividing, so a seed with more attempts would weigh more. Gives 0 when
// nothing was sampled.
double sampledShare(const Report& r) {
    long long attempts = 0, destroyed = 0;
    for (const Sampling& s : r.sampled) {
        attempts += s.attempts;
        destroyed += s.destroyed;
    }
    return shareOf(destroyed, attempts);
}

double difficulty(const Report& r) { return crashesOver(r.drags, sampledShare(r)); }

// The drag count is the same for every seed, so the spread comes only from their differing shares
// destroyed.
double seedQuantile(const Report& r, double q) {
    std::vector<double> v;
    for (const Sampling& s : r.sampled) v.push_back(crashesOver(r.drags, shareOf(s.destroyed, s.attempts)));
    return quantile(v, q);
}

std::string difficultySvg(const std::vector<LevelFigures>& levels) {
    const Panel panels[] = {
        {"difficulty: crashes to expect on the way, drags × −ln(1 − share destroyed) (bars: the middle half of the "
         "seeds)",
         "", "#f0b43c",
         level, 1, true},
        {"drags sampled along the solution destroyed", "%", "#e0527a", share, 10},
        {"solution length", "s", "#4f8be0", seconds, 5},
        {"closest approach to an obstacle", "world units", "#3bb08f", closest, 0.5},
    };
    const int height = kTop + kPanels * (kPanelHeight + 30) + 30;
    const double plotW = kWidth - kLeft - kRight;
    // Half a slot back puts a level in the middle of its slot, which leaves the sector lines on
    // slot edges: level 10 is at about 188, the line at 194 and level 11 at 201.
    auto xOf = [&](int level) { return kLeft + plotW * (level - 0.5) / kLevels; };
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << kWidth << " " << height << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#0d0b1e\"/>\n"
      << "<text x=\"" << kLeft << "\" y=\"24\" fill=\"#e8e4ff\" font-size=\"15\">Moonwake: difficulty by level "
      << "(drags the autopilot sampled along each kept solution)</text>\n";
    for (int p = 0; p < kPanels; ++p) {
        const Panel& panel = panels[p];
        const int y0 = kTop + p * (kPanelHeight + 30) + 20;
        double top = panel.top;
        // Fits the scale to the bars' upper ends as well as the points, with 5% headroom. Values
        // that are not finite are left out, since one would spoil the scale for the whole panel.
        for (const auto& l : levels) {
            if (!l.known) continue;
            for (double v : {panel.value(l.report), panel.spread ? seedQuantile(l.report, 0.75) : 0.0})
                if (std::isfinite(v)) top = std::max(top, v * 1.05);
        }
        top = roundedTop(top);
        // SVG's y grows downwards, so zero sits at the panel's bottom edge and larger values are
        // subtracted from it. Clamping holds values outside the axis at the panel's edges.
        auto yOf = [&](double v) { return y0 + kPanelHeight - kPanelHeight * std::clamp(v / top, 0.0, 1.0); };
        s << "<text x=\"" << kLeft << "\" y=\"" << y0 - 6 << "\" fill=\"#c8c2f0\">" << panel.title
          << (*panel.unit ? std::string(" (") + panel.unit + ")" : "") << "</text>\n";
        s << "<rect x=\"" << kLeft << "\" y=\"" << y0 << "\" width=\"" << plotW << "\" height=\"" << kPanelHeight
          << "\" fill=\"#15122e\" stroke=\"#3a3466\"/>\n";
        for (int t = 0; t <= 4; ++t) {
            const double v = top * t / 4;
            s << "<text x=\"" << kLeft - 6 << "\" y=\"" << yOf(v) + 4 << "\" fill=\"#8f88c0\" text-anchor=\"end\">"
              << number(v) << "</text>\n";
        }
        for (int sector = 1; sector < kLevels / kPerSector; ++sector) {
            const double x = kLeft + plotW * sector * kPerSector / kLevels;
            s << "<line x1=\"" << x << "\" y1=\"" << y0 << "\" x2=\"" << x << "\" y2=\"" << y0 + kPanelHeight
              << "\" stroke=\"#3a3466\" stroke-dasharray=\"3 3\"/>\n";
        }
        // One line per sector: the curve starts again at each.
        std::string path;
        int lastSector = -1;
        for (const auto& l : levels) {
            if (!l.known) continue;
            // Level 1 is scene 2. Taking one off before dividing keeps level 10 in the first
            // sector and starts the second at level 11.
            const int level = l.scene - 1;
            const int sector = (level - 1) / kPerSector;
            const double x = xOf(level), y = yOf(panel.value(l.report));
            // A move starts a new stroke when the sector changes, otherwise a line joins the
            // previous known level, bridging any skipped ones. The points are joined in the order
            // given, so the levels need to arrive sorted by scene.
            path += (sector != lastSector ? " M" : " L") + number(x) + " " + number(y);
            lastSector = sector;
            if (panel.spread)
                s << "<line x1=\"" << number(x) << "\" y1=\"" << number(yOf(seedQuantile(l.report, 0.25)))
                  << "\" x2=\"" << number(x) << "\" y2=\"" << number(yOf(seedQuantile(l.report, 0.75)))
                  << "\" stroke=\"" << panel.colour << "\" stroke-opacity=\"0.45\" stroke-width=\"5\"/>\n";
            s << "<circle cx=\"" << number(x) << "\" cy=\"" << number(y) << "\" r=\"3\" fill=\"" << panel.colour
              << "\"><title>level " << level << ": " << number(panel.value(l.report)) << " " << panel.unit
              << "</title></circle>\n";
        }
        // The path begins with a space that substr drops. With no known level it is empty, and
        // substr(1) would throw.
        if (!path.empty())
            s << "<path d=\"" << path.substr(1) << "\" fill=\"none\" stroke=\"" << panel.colour
              << "\" stroke-width=\"1.5\"/>\n";
    }
    const int axisY = kTop + kPanels * (kPanelHeight + 30) + 6;
    // Labels 1, then 10, 20 and so on to 70: the first stride is 9 to land on the tens.
    for (int level = 1; level <= kLevels; level += (level == 1 ? 9 : 10)) {
        s << "<text x=\"" << number(xOf(level)) << "\" y=\"" << axisY << "\" fill=\"#8f88c0\" text-anchor=\"middle\">"
          << level << "</text>\n";
    }
    s << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << axisY + 16
      << "\" fill=\"#8f88c0\" text-anchor=\"middle\">level (sectors of ten between the dashed lines; levels without "
         "a solution yet are left out)</text>\n";
    s << "</svg>\n";
    return s.str();
}

}  // namespace autopilot
