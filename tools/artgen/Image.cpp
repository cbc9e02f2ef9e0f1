/*
 * Owns a cairo surface and its context, and mixes cairo drawing with direct work on the surface's
 * memory. Methods that touch pixels flush the surface first, and those that write mark it dirty
 * afterwards, so cairo's view and the raw memory agree. Pixels are 32-bit words with alpha in the
 * top byte and premultiplied colour below, and the writers here keep colour no larger than alpha.
 * Export reverses the premultiplication, spreads colour into nearby transparent pixels and passes
 * rows to libpng. A moved-from image holds null handles and is fit only for destruction or
 * assignment.
 */
#include "tools/artgen/Image.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "tools/artgen/Noise.h"

namespace artgen {

namespace {

// libpng reports errors by longjmp, so the function that calls it holds
// nothing with a destructor between setjmp and its return (the optimiser may
// otherwise keep such locals in registers the jump clobbers).
bool writeRows(png_structp png, png_infop info, FILE* f, const uint8_t* rgba, int w, int h,
               bool opaque, uint8_t* line) {
    // An error in a libpng call below jumps back here and becomes a false return, so this has to
    // come first. The caller owns the structs, the file and the row buffer and releases them in
    // either case.
    if (setjmp(png_jmpbuf(png))) return false;
    const int channels = opaque ? 3 : 4;
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        // Copying 3 of the 4 bytes is what drops alpha for opaque pictures. The buffer must hold w
        // * channels bytes.
        for (int x = 0; x < w; ++x)
            std::memcpy(&line[static_cast<size_t>(x) * channels],
                        &rgba[(static_cast<size_t>(y) * w + x) * 4], channels);
        png_write_row(png, line);
    }
    png_write_end(png, nullptr);
    return true;
}

// Rounds to the nearest level instead of truncating: 0.5 becomes 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// One box pass over a line of premultiplied channels, `stride` apart.
void boxLine(uint32_t* line, int count, int stride, int radius, std::vector<uint32_t>& tmp) {
    tmp.resize(count);
    // The line is overwritten in place while the window still needs the old values, so it reads
    // from this copy. Here stride counts pixels, not bytes.
    for (int i = 0; i < count; ++i) tmp[i] = line[i * stride];
    int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int idx, int sign) {
        idx = std::clamp(idx, 0, count - 1);
        uint32_t p = tmp[idx];
        for (int c = 0; c < 4; ++c) sum[c] += sign * static_cast<int>((p >> (8 * c)) & 0xff);
    };
    // Edges count as transparent for the blur, so shapes near a border fade out
    // instead of smearing the edge pixel.
    auto addEdge = [&](int idx, int sign) {
        if (idx < 0 || idx >= count) return;
        add(idx, sign);
    };
    // Fills the window for pixel 0. After that each step adds one pixel and drops one, so the cost
    // per pixel doesn't grow with the radius. With radius 1, the channel values 0, 90, 0 become
    // 30, 30, 30.
    for (int i = -radius; i <= radius; ++i) addEdge(i, 1);
    for (int i = 0; i < count; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            // Half the window is added to round to nearest. The divisor stays the full window at
            // the borders too, which is what makes absent pixels count as transparent.
            uint32_t v = static_cast<uint32_t>((sum[c] + window / 2) / window);
            out |= std::min(v, 255u) << (8 * c);
        }
        line[i * stride] = out;
        // Turns the window around i into the one around i + 1.
        addEdge(i - radius, -1);
        addEdge(i + radius + 1, 1);
    }
}

}  // namespace

// Members are initialised in the order the class declares them, so surf must stay declared before
// context, which is created from it. A new surface starts fully transparent.
Image::Image(int width, int height)
    : w(width),
      h(height),
      surf(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(surf)) {}

Image::~Image() {
    // The handles are null after a move.
    if (context) cairo_destroy(context);
    if (surf) cairo_surface_destroy(surf);
}

Image::Image(Image&& o) noexcept : w(o.w), h(o.h), surf(o.surf), context(o.context) {
    // Clearing the source leaves one owner, so its destructor doesn't release the same handles
    // again.
    o.surf = nullptr;
    o.context = nullptr;
}

Image& Image::operator=(Image&& o) noexcept {
    // Without this test a self-move would destroy the handles it is about to keep.
    if (this != &o) {
        if (context) cairo_destroy(context);
        if (surf) cairo_surface_destroy(surf);
        w = o.w;
        h = o.h;
        surf = o.surf;
        context = o.context;
        o.surf = nullptr;
        o.context = nullptr;
    }
    return *this;
}

// Averages the samples of a pixel and composites the result over what is already there. samples
// must be at least 1, since its square is a divisor.
void Image::shade(const Shader& colour, int samples) {
    cairo_surface_flush(surf);
    unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    float inv = 1.0f / static_cast<float>(samples * samples);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            float pr = 0, pg = 0, pb = 0, pa = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at the centres of equal sub-cells: 0.5 for one sample, 0.25 and
                    // 0.75 for two.
                    float fx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / samples;
                    float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / samples;
                    Rgba c = colour(fx, fy);
                    float a = clamp01(c.a);
                    // Colour is weighted by alpha before averaging, so transparent samples add no
                    // tint. One opaque red sample among four gives red 0.25 with alpha 0.25, which
                    // is still pure red.
                    pr += clamp01(c.r) * a;
                    pg += clamp01(c.g) * a;
                    pb += clamp01(c.b) * a;
                    pa += a;
                }
            pr *= inv;
            pg *= inv;
            pb *= inv;
            pa *= inv;
            // Pixels the shader leaves empty keep their exact old value and receive no dither.
            if (pa <= 0.0f) continue;
            uint32_t d = row[x];
            float da = static_cast<float>((d >> 24) & 0xff) / 255.0f;
            float dr = static_cast<float>((d >> 16) & 0xff) / 255.0f;
            float dg = static_cast<float>((d >> 8) & 0xff) / 255.0f;
            float db = static_cast<float>(d & 0xff) / 255.0f;
            float k = 1.0f - pa;
            float dither = (pixelHash(x, y) - 0.5f) / 255.0f;
            float oa = pa + da * k;
            // The picture below shows through by 1 - pa. The dither goes to colour only, and the
            // cap at oa stops it from lifting a channel above alpha, which would break the
            // premultiplied format.
            float orr = std::min(pr + dr * k + dither, oa);
            float og = std::min(pg + dg * k + dither, oa);
            float ob = std::min(pb + db * k + dither, oa);
            row[x] = (static_cast<uint32_t>(toByte(oa)) << 24) |
                     (static_cast<uint32_t>(toByte(orr)) << 16) |
                     (static_cast<uint32_t>(toByte(og)) << 8) | toByte(ob);
        }
    }
    cairo_surface_mark_dirty(surf);
}

void Image::blur(float radius) {
    if (radius < 0.5f) return;
    cairo_surface_flush(surf);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surf));
    int stride = cairo_image_surface_get_stride(surf) / 4;
    // Three box passes of this half-width approximate a Gaussian of sigma = radius / 2.
    float sigma = radius / 2.0f;
    // Three boxes of width n have a variance of (n * n - 1) / 4, which gives the square root as
    // the width for a wanted sigma. For radius 8, sigma is 4, the root is about 8.06, box becomes
    // 4 and the window covers 9 pixels.
    int box =
        std::max(1, static_cast<int>(std::lround(std::sqrt(sigma * sigma * 4.0f + 1.0f) / 2.0f)));
    std::vector<uint32_t> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        // Blurring rows and then columns equals a square box at far less cost. Columns use the row
        // length as their step.
        for (int y = 0; y < h; ++y) boxLine(data + y * stride, w, 1, box, tmp);
        for (int x = 0; x < w; ++x) boxLine(data + x, h, stride, box, tmp);
    }
    cairo_surface_mark_dirty(surf);
}

Image Image::copy() const {
    Image out(w, h);
    // The new surface is transparent, so painting over it reproduces the pixels.
    out.paint(*this);
    return out;
}

void Image::paint(const Image& other, double x, double y, double alpha) {
    // Restoring afterwards keeps the temporary source out of later drawing. The context's current
    // clip and transform still apply to this paint.
    cairo_save(context);
    cairo_set_source_surface(context, other.surf, x, y);
    cairo_paint_with_alpha(context, alpha);
    cairo_restore(context);
}

void Image::paintMask(const Image& mask, double x, double y, const Rgba& c) {
    cairo_save(context);
    cairo_set_source_rgba(context, c.r, c.g, c.b, c.a);
    cairo_mask_surface(context, mask.surf, x, y);
    cairo_restore(context);
}

void Image::fade(float k) {
    cairo_surface_flush(surf);
    unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x], out = 0;
            for (int c = 0; c < 4; ++c) {
                // Scaling all four channels alike keeps the visible hue: alpha 200 with red 100 at
                // k = 0.5 gives 100 and 50. Values of k above 1 saturate at 255.
                float v = static_cast<float>((p >> (8 * c)) & 0xff) * k;
                out |= static_cast<uint32_t>(std::clamp(std::lround(v), 0l, 255l)) << (8 * c);
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surf);
}

// The coordinates are not checked, so they must lie inside the picture.
Rgba Image::pixel(int x, int y) const {
    cairo_surface_flush(surf);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    float a = static_cast<float>((p >> 24) & 0xff) / 255.0f;
    // Returns before the divisions by alpha below.
    if (a <= 0) return {0, 0, 0, 0};
    return {static_cast<float>((p >> 16) & 0xff) / 255.0f / a,
            static_cast<float>((p >> 8) & 0xff) / 255.0f / a,
            static_cast<float>(p & 0xff) / 255.0f / a, a};
}

bool Image::isOpaque() const {
    cairo_surface_flush(surf);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

bool Image::writePng(const std::string& path, std::string& error) const {
    cairo_surface_flush(surf);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    bool opaque = isOpaque();
    int channels = opaque ? 3 : 4;

    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    // A depth of -1 marks a pixel no colour has reached; painted pixels start at 0 and seed the
    // search together.
    std::vector<int> depth(static_cast<size_t>(w) * h, -1);
    std::deque<int> frontier;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint8_t* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                uint32_t v = (p >> (16 - 8 * c)) & 0xff;
                // Divides alpha back out with rounding: a stored 64 at alpha 128 gives (16320 +
                // 64) / 128 = 128. The cap covers a channel that exceeds its alpha.
                o[c] = static_cast<uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
            }
            o[3] = static_cast<uint8_t>(a);
            depth[static_cast<size_t>(y) * w + x] = 0;
            frontier.push_back(y * w + x);
        }
    }
    // Bleed colour a few pixels into the transparent surroundings (breadth
    // first, so each pixel takes its nearest painted neighbour's colour).
    const int bleed = 3;
    while (!frontier.empty()) {
        int i = frontier.front();
        frontier.pop_front();
        int d = depth[i];
        // Pixels at depth 3 have received colour but pass none on, so the bleed is 3 steps wide,
        // counted along rows and columns.
        if (d >= bleed) continue;
        int x = i % w, y = i / w;
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
            int j = ny[k] * w + nx[k];
            if (depth[j] >= 0) continue;
            depth[j] = d + 1;
            // Copies colour only; alpha stays 0, so the pixel remains invisible.
            std::memcpy(&rgba[static_cast<size_t>(j) * 4], &rgba[static_cast<size_t>(i) * 4], 3);
            frontier.push_back(j);
        }
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> line(static_cast<size_t>(w) * channels);
    // The null checks come first, so writeRows runs only with both structs created.
    const bool written =
        png && info && writeRows(png, info, f, rgba.data(), w, h, opaque, line.data());
    // Runs on success and failure alike, and accepts structs that were not created.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        std::fclose(f);
        error = "libpng failed writing " + path;
        return false;
    }
    // Buffered data may reach the disk only now, so a full disk can first show up as a failed
    // close.
    if (std::fclose(f) != 0) {
        error = "cannot finish writing " + path;
        return false;
    }
    return true;
}

}  // namespace artgen
