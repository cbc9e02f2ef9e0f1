// clipgen: draws the game's video clips with cairo and encodes them with
// libavcodec (the MPEG-4 Visual codec in an .mp4 file, which every FFmpeg build can
// both write and read):
//   test_clip.mp4  64 x 36, 10 frames at 10 fps: a moving square, for tests
//   intro.mp4      960 x 540, 6 s at 30 fps: a small planet with circling
//                  moons drifting through a star field, then the title
// Deterministic: bit-exact encoder flags, one thread, seeded random numbers.
//
//     clipgen <output directory>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rng {
    std::uint32_t s;
    explicit Rng(std::uint32_t seed) : s(seed) {}
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s >> 8) / 16777216.0;  // [0, 1)
    }
};

std::string averror(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Draws frame `index` of `count` into a cairo context of the clip's size.
using Painter = std::function<void(cairo_t*, int index, int count)>;

bool encode(const std::string& path, int width, int height, int fps, int frames, int quality,
            const Painter& paint) {
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s: error: %s\n", path.c_str(), what.c_str());
        return false;
    };
    AVFormatContext* oc = nullptr;
    int rc = avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str());
    if (rc < 0 || !oc) return fail("cannot make an mp4 file: " + averror(rc));
    oc->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return fail("this libavcodec has no MPEG-4 encoder");
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->time_base = {1, fps};
    c->framerate = {fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = fps;
    c->max_b_frames = 0;
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    c->global_quality = FF_QP2LAMBDA * quality;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(c, codec, nullptr)) < 0) return fail("encoder: " + averror(rc));
    avcodec_parameters_from_context(st->codecpar, c);
    st->time_base = c->time_base;
    if ((rc = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot write: " + averror(rc));
    if ((rc = avformat_write_header(oc, nullptr)) < 0) return fail("header: " + averror(rc));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    SwsContext* sws =
        sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                       SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();

    auto drain = [&]() {
        while (avcodec_receive_packet(c, pkt) == 0) {
            // Every frame lasts one tick; without it the last frame has no
            // length and the clip reads a frame short.
            pkt->duration = 1;
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i) {
        cairo_t* cr = cairo_create(surface);
        paint(cr, i, frames);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        av_frame_make_writable(frame);
        // Cairo's RGB24 is 32-bit native-endian xRGB: B, G, R, x in memory here.
        const uint8_t* src[1] = {cairo_image_surface_get_data(surface)};
        int srcStride[1] = {cairo_image_surface_get_stride(surface)};
        sws_scale(sws, src, srcStride, 0, height, frame->data, frame->linesize);
        frame->pts = i;
        if (avcodec_send_frame(c, frame) < 0) ok = false;
        drain();
    }
    avcodec_send_frame(c, nullptr);
    drain();
    av_write_trailer(oc);

    av_packet_free(&pkt);
    av_frame_free(&frame);
    sws_freeContext(sws);
    cairo_surface_destroy(surface);
    avcodec_free_context(&c);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok ? true : fail("encoding failed");
}

// ---------------------------------------------------------------- test clip

void paintTestClip(cairo_t* cr, int i, int count) {
    // A hue that changes every frame and a square that moves right, so a
    // decoder that drops or repeats frames shows it.
    double t = static_cast<double>(i) / count;
    cairo_set_source_rgb(cr, 0.1 + 0.8 * t, 0.2, 0.9 - 0.8 * t);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 4 + i * 5, 10, 12, 12);
    cairo_fill(cr);
}

// ---------------------------------------------------------------- intro

constexpr int kIntroW = 960, kIntroH = 540, kIntroFps = 30, kIntroFrames = 180;

struct Star {
    double x, y, size, bright, twinkle, phase, depth;
};

std::vector<Star> makeStars() {
    Rng rng(2024);
    std::vector<Star> stars;
    for (int i = 0; i < 420; ++i) {
        Star s;
        s.depth = 0.15 + 0.85 * rng.next() * rng.next();  // most stars far away
        s.x = rng.next() * kIntroW * 1.6;
        s.y = rng.next() * kIntroH;
        s.size = 0.5 + 1.6 * s.depth;
        s.bright = 0.35 + 0.65 * rng.next();
        s.twinkle = 1.5 + 3.0 * rng.next();
        s.phase = rng.next() * 2 * kPi;
        stars.push_back(s);
    }
    return stars;
}

double smooth(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void glow(cairo_t* cr, double x, double y, double r, double cr_, double cg, double cb, double a) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, cr_, cg, cb, a);
    cairo_pattern_add_color_stop_rgba(p, 1, cr_, cg, cb, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void sphere(cairo_t* cr, double x, double y, double r, const double light[3],
            const double dark[3]) {
    // Lit from the upper left; the far side falls into shadow.
    cairo_pattern_t* p =
        cairo_pattern_create_radial(x - r * 0.45, y - r * 0.45, r * 0.1, x, y, r * 1.05);
    cairo_pattern_add_color_stop_rgb(p, 0, light[0], light[1], light[2]);
    cairo_pattern_add_color_stop_rgb(p, 0.65, dark[0], dark[1], dark[2]);
    cairo_pattern_add_color_stop_rgb(p, 1, dark[0] * 0.25, dark[1] * 0.25, dark[2] * 0.3);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void planet(cairo_t* cr, double x, double y, double r, double t) {
    glow(cr, x, y, r * 1.6, 0.35, 0.75, 1.0, 0.28);  // atmosphere
    const double light[3] = {0.55, 0.95, 0.95};
    const double dark[3] = {0.10, 0.42, 0.62};
    sphere(cr, x, y, r, light, dark);
    // Cloud bands drift across the face, clipped to the disc.
    cairo_save(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_clip(cr);
    for (int b = 0; b < 5; ++b) {
        double by = y - r * 0.7 + b * r * 0.34;
        double shift = std::fmod(t * (12 + 5 * b), r * 2.0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.07 + 0.03 * (b % 2));
        for (int k = -1; k <= 1; ++k) {
            cairo_save(cr);
            cairo_translate(cr, x - r + shift + k * r * 2.0, by);
            cairo_scale(cr, r * 0.9, r * 0.07);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            cairo_fill(cr);
        }
    }
    // Night side.
    cairo_pattern_t* shade = cairo_pattern_create_linear(x - r, y - r, x + r, y + r);
    cairo_pattern_add_color_stop_rgba(shade, 0.45, 0, 0, 0.05, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1.0, 0, 0, 0.05, 0.65);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
}

struct Moon {
    double a, b, speed, phase, radius;
    double light[3], dark[3];
};

const Moon kMoons[] = {
    {150, 42, 1.10, 0.0, 14, {0.95, 0.92, 0.85}, {0.45, 0.42, 0.40}},
    {215, 60, 0.72, 2.1, 19, {1.00, 0.78, 0.55}, {0.55, 0.28, 0.18}},
    {110, 30, 1.65, 4.0, 10, {0.85, 0.85, 1.00}, {0.35, 0.35, 0.60}},
};

void moon(cairo_t* cr, double px, double py, const Moon& m, double t, bool front) {
    double th = m.phase + m.speed * t;
    double depth = std::sin(th);  // > 0: in front of the planet
    if ((depth > 0) != front) return;
    double x = px + m.a * std::cos(th);
    double y = py + m.b * depth;
    double r = m.radius * (0.85 + 0.15 * depth);
    sphere(cr, x, y, r, m.light, m.dark);
}

void orbit(cairo_t* cr, double px, double py, const Moon& m, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_scale(cr, m.a, m.b);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 0.7, 0.85, 1.0, alpha);
    cairo_stroke(cr);
}

void paintIntro(cairo_t* cr, int i, int count) {
    static const std::vector<Star> stars = makeStars();
    const double t = static_cast<double>(i) / kIntroFps;
    const double total = static_cast<double>(count) / kIntroFps;
    const double W = kIntroW, H = kIntroH;

    // Deep space, lighter toward the middle.
    cairo_pattern_t* bg = cairo_pattern_create_radial(W * 0.55, H * 0.5, 0, W * 0.55, H * 0.5, W * 0.75);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.07, 0.06, 0.16);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.01, 0.01, 0.03);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);

    // Nebulae drifting slowly.
    glow(cr, W * 0.25 - t * 6, H * 0.3, 300, 0.45, 0.15, 0.55, 0.22);
    glow(cr, W * 0.8 - t * 9, H * 0.75, 260, 0.10, 0.40, 0.55, 0.20);
    glow(cr, W * 0.6 - t * 4, H * 0.15, 200, 0.55, 0.25, 0.35, 0.12);

    // Stars: nearer ones slide by faster, and every one twinkles a little.
    for (const auto& s : stars) {
        double x = std::fmod(s.x - t * 40.0 * s.depth + W * 1.6, W * 1.6) - W * 0.3;
        double a = s.bright * (0.75 + 0.25 * std::sin(s.phase + t * s.twinkle));
        if (s.depth > 0.7) glow(cr, x, s.y, s.size * 4, 0.7, 0.8, 1.0, a * 0.25);
        cairo_set_source_rgba(cr, 0.9, 0.93, 1.0, a);
        cairo_arc(cr, x, s.y, s.size, 0, 2 * kPi);
        cairo_fill(cr);
    }

    // The planet drifts in from the left and settles a little left of
    // centre while the view closes in on it.
    double settle = smooth(0.0, 4.5, t);
    double px = W * (0.30 + 0.18 * settle);
    double py = H * (0.58 - 0.06 * settle);
    double zoom = 0.85 + 0.25 * settle;
    double title = smooth(3.8, 5.0, t);
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_scale(cr, zoom, zoom);
    cairo_translate(cr, -px, -py);
    for (const auto& m : kMoons) orbit(cr, px, py, m, 0.10 * (1 - 0.6 * title));
    for (const auto& m : kMoons) moon(cr, px, py, m, t, false);
    planet(cr, px, py, 62, t);
    for (const auto& m : kMoons) moon(cr, px, py, m, t, true);
    cairo_restore(cr);

    // The title rises into view over a soft veil.
    if (title > 0) {
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.04, 0.35 * title);
        cairo_paint(cr);
        cairo_select_font_face(cr, "Comfortaa", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 96);
        const char* text = "MOONWAKE";
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text, &ext);
        double tx = (W - ext.width) / 2 - ext.x_bearing;
        double ty = H * 0.5 + 20 * (1 - title) - ext.y_bearing / 2;
        for (int k = 3; k >= 1; --k) {  // glow: the text drawn wider and fainter
            cairo_move_to(cr, tx, ty);
            cairo_text_path(cr, text);
            cairo_set_line_width(cr, k * 6.0);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_source_rgba(cr, 0.4, 0.75, 1.0, 0.08 * title);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, tx, ty);
        cairo_set_source_rgba(cr, 0.93, 0.97, 1.0, title);
        cairo_show_text(cr, text);
    }

    // Fade in from black, and out again at the very end.
    double fade = smooth(0.0, 0.6, t) * (1 - smooth(total - 0.5, total, t + 1.0 / kIntroFps));
    if (fade < 1) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1 - fade);
        cairo_paint(cr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipgen <output directory>\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = encode((dir / "test_clip.mp4").string(), 64, 36, 10, 10, 4, paintTestClip) &&
              encode((dir / "intro.mp4").string(), kIntroW, kIntroH, kIntroFps, kIntroFrames, 4,
                     paintIntro);
    // Lets leak checkers (the sanitizer build runs this tool) see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return ok ? 0 : 1;
}
