#include "engine/render/SoftwareBlit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::soft {
namespace {

// d = s + d * (255 - alpha(s)) / 255, two channels per multiply, exactly
// rounded.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    std::uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    std::uint32_t inv = 255 - a;
    std::uint32_t rb = (d & 0x00ff00ffu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((d >> 8) & 0x00ff00ffu) * inv + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return s + (rb | ag);
}

inline std::uint32_t mul255(std::uint32_t v, std::uint32_t m) {
    std::uint32_t x = v * m + 128;
    return (x + (x >> 8)) >> 8;
}

// The source pixel times the tint; the colour factors already include the
// tint's alpha because the pixels are premultiplied.
struct Tint {
    bool identity;
    std::uint32_t r, g, b, a;
    explicit Tint(const std::uint8_t t[4])
        : identity(t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255),
          r(mul255(t[0], t[3])),
          g(mul255(t[1], t[3])),
          b(mul255(t[2], t[3])),
          a(t[3]) {}
    std::uint32_t apply(std::uint32_t s) const {
        return (mul255(s >> 24, a) << 24) | (mul255((s >> 16) & 0xff, r) << 16) |
               (mul255((s >> 8) & 0xff, g) << 8) | mul255(s & 0xff, b);
    }
};

#if defined(__SSE2__)
// over() on four pixels at once, in 16-bit lanes: the same rounding, so the
// result matches the scalar path bit for bit.
inline __m128i div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i inv = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    inv = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
    __m128i invLo = _mm_unpacklo_epi32(inv, inv), invHi = _mm_unpackhi_epi32(inv, inv);
    __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), invLo));
    __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), invHi));
    return _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
}

#endif

// One row: out[x] = over(tint(row[col[x]]), out[x]) for x in [x0, x1). Two
// loops, so that the untinted one (most sprites) stays small and tight.
template <bool Tinted>
void blendRowAs(std::uint32_t* out, const std::uint32_t* row, const int* col, int x0, int x1,
                const Tint& tint) {
    int x = x0;
#if defined(__SSE2__)
    const __m128i m = _mm_set_epi16(static_cast<short>(tint.a), static_cast<short>(tint.r),
                                    static_cast<short>(tint.g), static_cast<short>(tint.b),
                                    static_cast<short>(tint.a), static_cast<short>(tint.r),
                                    static_cast<short>(tint.g), static_cast<short>(tint.b));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= x1; x += 4) {
        __m128i s =
            _mm_set_epi32(static_cast<int>(row[col[x + 3]]), static_cast<int>(row[col[x + 2]]),
                          static_cast<int>(row[col[x + 1]]), static_cast<int>(row[col[x]]));
        __m128i* dst = reinterpret_cast<__m128i*>(out + x);
        // Most sprite pixels are fully clear or fully opaque: neither needs
        // the destination, whose load is what a frame mostly waits for. A
        // tint keeps clear pixels clear, and opaque ones opaque only at full
        // alpha.
        __m128i alpha = _mm_and_si128(s, alphaMask);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (clear == 0xFFFF) continue;
        if constexpr (Tinted) {
            // Tint and blend in one pass over 16-bit lanes (particles fade by
            // their tint, so this is their whole cost).
            __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), m));
            __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), m));
            const int solid =
                tint.a == 255 ? _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) : 0;
            if (solid == 0xFFFF || (clear | solid) == 0xFFFF) {
                s = _mm_packus_epi16(lo, hi);
                if (solid == 0xFFFF) {
                    _mm_storeu_si128(dst, s);
                } else {
                    alignas(16) std::uint32_t px[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(px), s);
                    for (int k = 0; k < 4; ++k)
                        if (solid & (1 << (4 * k))) out[x + k] = px[k];
                }
                continue;
            }
            // Each pixel's tinted alpha in its four lanes, then 255 minus it.
            const __m128i full = _mm_set1_epi16(255);
            __m128i invLo =
                _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF));
            __m128i invHi =
                _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF));
            __m128i d = _mm_loadu_si128(dst);
            lo = _mm_add_epi16(lo, div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), invLo)));
            hi = _mm_add_epi16(hi, div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), invHi)));
            _mm_storeu_si128(dst, _mm_packus_epi16(lo, hi));
            continue;
        } else {
            const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask));
            if (solid == 0xFFFF) {
                _mm_storeu_si128(dst, s);
            } else if ((clear | solid) == 0xFFFF) {
                // A hard edge: each pixel is clear or opaque, so the opaque ones
                // are written one by one and the destination is never read.
                alignas(16) std::uint32_t px[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(px), s);
                for (int k = 0; k < 4; ++k)
                    if (solid & (1 << (4 * k))) out[x + k] = px[k];
            } else {
                _mm_storeu_si128(dst, over4(s, _mm_loadu_si128(dst)));
            }
        }
    }
    if (!Tinted && x < x1) {
        // The last one to three pixels: clear and opaque ones (the edge of
        // most sprites) are settled here; only partial alpha goes on below.
        alignas(16) std::uint32_t px[4] = {0, 0, 0, 0};
        for (int k = 0; x + k < x1; ++k) px[k] = row[col[x + k]];
        __m128i alpha =
            _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(px)), alphaMask);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask));
        if ((clear | solid) == 0xFFFF) {
            for (int k = 0; x + k < x1; ++k)
                if (solid & (1 << (4 * k))) out[x + k] = px[k];
            return;
        }
    }
#endif
    for (; x < x1; ++x) {
        std::uint32_t p = row[col[x]];
        out[x] = over(Tinted ? tint.apply(p) : p, out[x]);
    }
}

void blendRow(std::uint32_t* out, const std::uint32_t* row, const int* col, int x0, int x1,
              const Tint& tint) {
    if (tint.identity)
        blendRowAs<false>(out, row, col, x0, x1, tint);
    else
        blendRowAs<true>(out, row, col, x0, x1, tint);
}

inline void prefetchSpan(const std::uint32_t* row, int x0, int x1) {
#if defined(__SSE2__)
    // One request per 64-byte line.
    for (int x = x0; x < x1; x += 16)
        _mm_prefetch(reinterpret_cast<const char*>(row + x), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + x1 - 1), _MM_HINT_T0);
#else
    (void)row;
    (void)x0;
    (void)x1;
#endif
}

// First pixel whose centre is at or after `edge`.
inline int firstCovered(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

void blitAxisAligned(const Target& t, const Source& src, const Quad& q, const Tint& tint) {
    int x0 = std::max(firstCovered(q.x), t.clipX0);
    int x1 = std::min(firstCovered(q.x + q.w), t.clipX1);
    int y0 = std::max(firstCovered(q.y), t.clipY0);
    int y1 = std::min(firstCovered(q.y + q.h), t.clipY1);
    if (x0 >= x1 || y0 >= y1) return;
    static thread_local std::vector<int> columns;
    columns.resize(static_cast<std::size_t>(x1 - x0));
    const float su = src.w / q.w, sv = src.h / q.h;
    for (int x = x0; x < x1; ++x) {
        int u = static_cast<int>((x + 0.5f - q.x) * su);
        u = std::clamp(u, 0, src.w - 1);
        columns[static_cast<std::size_t>(x - x0)] = src.x + (q.flipX ? src.w - 1 - u : u);
    }
    const int* col = columns.data() - x0;
    // Rows a few ahead are asked for early: sprites land all over the frame,
    // so their rows are rarely in the cache yet.
    constexpr int ahead = 3;
    for (int y = y0; y < std::min(y1, y0 + ahead); ++y)
        prefetchSpan(t.pixels + static_cast<std::size_t>(y) * t.pitch, x0, x1);
    for (int y = y0; y < y1; ++y) {
        if (y + ahead < y1)
            prefetchSpan(t.pixels + static_cast<std::size_t>(y + ahead) * t.pitch, x0, x1);
        int v = std::clamp(static_cast<int>((y + 0.5f - q.y) * sv), 0, src.h - 1);
        const int r = src.y + (q.flipY ? src.h - 1 - v : v);
        const std::uint32_t* row = src.pixels + static_cast<std::size_t>(r) * src.width;
        std::uint32_t* out = t.pixels + static_cast<std::size_t>(y) * t.pitch;
        blendRow(out, row, col, x0, x1, tint);
    }
}

void blitRotated(const Target& t, const Source& src, const Quad& q, const Tint& tint) {
    const float rad = q.angle * 3.14159265358979f / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    const float cx = q.x + q.centreX, cy = q.y + q.centreY;
    // The rotated corners bound the pixels to look at.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    const float lx[4] = {q.x, q.x + q.w, q.x + q.w, q.x};
    const float ly[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
    for (int i = 0; i < 4; ++i) {
        float dx = lx[i] - cx, dy = ly[i] - cy;
        float px = cx + dx * c - dy * s, py = cy + dx * s + dy * c;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    int x0 = std::max(firstCovered(minX), t.clipX0), x1 = std::min(firstCovered(maxX), t.clipX1);
    int y0 = std::max(firstCovered(minY), t.clipY0), y1 = std::min(firstCovered(maxY), t.clipY1);
    if (x0 >= x1 || y0 >= y1) return;
    const float su = src.w / q.w, sv = src.h / q.h;
    const float du = c * su, dv = -s * sv;
    static thread_local std::vector<int> index;
    index.resize(static_cast<std::size_t>(x1 - x0));
    for (int y = y0; y < y1; ++y) {
        // Back into the unrotated quad: local = R(-angle) (p - centre), in
        // source pixels, at the centre of the row's first pixel.
        float dx = x0 + 0.5f - cx, dy = y + 0.5f - cy;
        float u0 = (dx * c + dy * s + cx - q.x) * su;
        float v0 = (-dx * s + dy * c + cy - q.y) * sv;
        // The run of pixels whose sample falls inside the source: where
        // 0 <= u0 + du*i < w and 0 <= v0 + dv*i < h.
        float lo = 0.0f, hi = static_cast<float>(x1 - x0);
        auto limit = [&](float start, float step, float size) {
            if (step == 0.0f) {
                if (start < 0.0f || start >= size) hi = lo;  // the whole row misses
                return;
            }
            float a = (0.0f - start) / step, b = (size - start) / step;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        limit(u0, du, static_cast<float>(src.w));
        limit(v0, dv, static_cast<float>(src.h));
        int i0 = std::max(0, static_cast<int>(std::ceil(lo))), i1 = static_cast<int>(std::ceil(hi));
        i1 = std::min(i1, x1 - x0);
        if (i0 >= i1) continue;
        int* idx = index.data() - x0;
        for (int i = i0; i < i1; ++i) {
            // Clamped: the run's ends may sit a rounding error outside.
            int iu = std::clamp(static_cast<int>(u0 + du * i), 0, src.w - 1);
            int iv = std::clamp(static_cast<int>(v0 + dv * i), 0, src.h - 1);
            if (q.flipX) iu = src.w - 1 - iu;
            if (q.flipY) iv = src.h - 1 - iv;
            idx[x0 + i] = (src.y + iv) * src.width + src.x + iu;
        }
        std::uint32_t* out = t.pixels + static_cast<std::size_t>(y) * t.pitch;
        blendRow(out, src.pixels, idx, x0 + i0, x0 + i1, tint);
    }
}

}  // namespace

void blit(const Target& target, const Source& src, const Quad& quad, const std::uint8_t tint[4]) {
    if (!target.pixels || !src.pixels || src.w <= 0 || src.h <= 0 || quad.w <= 0 || quad.h <= 0)
        return;
    Tint t(tint);
    if (t.a == 0) return;
    if (quad.angle == 0.0f)
        blitAxisAligned(target, src, quad, t);
    else
        blitRotated(target, src, quad, t);
}

void fill(const Target& t, float x, float y, float w, float h, std::uint32_t argb) {
    if (!t.pixels || w <= 0 || h <= 0 || !(argb >> 24)) return;
    int x0 = std::max(firstCovered(x), t.clipX0), x1 = std::min(firstCovered(x + w), t.clipX1);
    int y0 = std::max(firstCovered(y), t.clipY0), y1 = std::min(firstCovered(y + h), t.clipY1);
    // Wholly beside the window or the clip, a row would run from x0 back to x1.
    if (x0 >= x1 || y0 >= y1) return;
    for (int py = y0; py < y1; ++py) {
        std::uint32_t* out = t.pixels + static_cast<std::size_t>(py) * t.pitch;
        if ((argb >> 24) == 255)
            std::fill(out + x0, out + x1, argb);
        else
            for (int px = x0; px < x1; ++px) out[px] = over(argb, out[px]);
    }
}

void premultiply(const std::uint8_t* rgba, std::uint32_t* argb, int count) {
    for (int i = 0; i < count; ++i, rgba += 4) {
        std::uint32_t a = rgba[3];
        argb[i] = (a << 24) | (mul255(rgba[0], a) << 16) | (mul255(rgba[1], a) << 8) |
                  mul255(rgba[2], a);
    }
}

}  // namespace engine::soft
