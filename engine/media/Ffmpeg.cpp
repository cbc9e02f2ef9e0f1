#include "engine/media/Ffmpeg.h"

#include <dlfcn.h>

#include <mutex>

namespace engine::media {
namespace {

struct Loaded {
    Ffmpeg table;
    bool ok = false;
    std::string error;
};

std::string soname(const char* base, int major) {
    return std::string(base) + ".so." + std::to_string(major);
}

// The libraries stay open for the rest of the process: decoders may run on
// worker threads until exit, and unloading FFmpeg saves nothing worth that.
class Binder {
public:
    bool open(const std::string& name) {
        lib_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib_) fail("cannot load " + name + " (" + dlerror() + ")");
        name_ = name;
        return lib_ != nullptr;
    }
    template <class F>
    void bind(F& out, const char* symbol) {
        if (!lib_) return;
        out = reinterpret_cast<F>(dlsym(lib_, symbol));
        if (!out) fail(name_ + " has no " + symbol);
    }
    const std::string& error() const { return error_; }

private:
    void fail(const std::string& why) {
        if (error_.empty()) error_ = "FFmpeg: " + why;
    }
    void* lib_ = nullptr;
    std::string name_;
    std::string error_;
};

void load(Loaded& l) {
    Ffmpeg& f = l.table;
    Binder b;
    // Lowest first, so each finds the ones it needs already in place.
    if (b.open(soname("libavutil", LIBAVUTIL_VERSION_MAJOR))) {
        b.bind(f.av_frame_alloc, "av_frame_alloc");
        b.bind(f.av_frame_unref, "av_frame_unref");
        b.bind(f.av_frame_free, "av_frame_free");
        b.bind(f.av_strerror, "av_strerror");
        b.bind(f.av_channel_layout_uninit, "av_channel_layout_uninit");
        b.bind(f.av_channel_layout_default, "av_channel_layout_default");
        b.bind(f.av_log_set_level, "av_log_set_level");
    }
    if (b.open(soname("libswresample", LIBSWRESAMPLE_VERSION_MAJOR))) {
        b.bind(f.swr_alloc_set_opts2, "swr_alloc_set_opts2");
        b.bind(f.swr_init, "swr_init");
        b.bind(f.swr_get_out_samples, "swr_get_out_samples");
        b.bind(f.swr_convert, "swr_convert");
        b.bind(f.swr_free, "swr_free");
    }
    if (b.open(soname("libswscale", LIBSWSCALE_VERSION_MAJOR))) {
        b.bind(f.sws_getContext, "sws_getContext");
        b.bind(f.sws_scale, "sws_scale");
        b.bind(f.sws_freeContext, "sws_freeContext");
    }
    if (b.open(soname("libavcodec", LIBAVCODEC_VERSION_MAJOR))) {
        b.bind(f.avcodec_alloc_context3, "avcodec_alloc_context3");
        b.bind(f.avcodec_parameters_to_context, "avcodec_parameters_to_context");
        b.bind(f.avcodec_open2, "avcodec_open2");
        b.bind(f.avcodec_send_packet, "avcodec_send_packet");
        b.bind(f.avcodec_receive_frame, "avcodec_receive_frame");
        b.bind(f.avcodec_flush_buffers, "avcodec_flush_buffers");
        b.bind(f.avcodec_free_context, "avcodec_free_context");
        b.bind(f.av_packet_alloc, "av_packet_alloc");
        b.bind(f.av_packet_unref, "av_packet_unref");
        b.bind(f.av_packet_free, "av_packet_free");
    }
    if (b.open(soname("libavformat", LIBAVFORMAT_VERSION_MAJOR))) {
        b.bind(f.avformat_open_input, "avformat_open_input");
        b.bind(f.avformat_find_stream_info, "avformat_find_stream_info");
        b.bind(f.av_find_best_stream, "av_find_best_stream");
        b.bind(f.av_read_frame, "av_read_frame");
        b.bind(f.av_seek_frame, "av_seek_frame");
        b.bind(f.avformat_close_input, "avformat_close_input");
    }
    l.error = b.error();
    l.ok = l.error.empty();
    // FFmpeg's own notes (an Ogg stream's trimmed first samples, say) would
    // go straight to the terminal; every failure we care about comes back as
    // an error code and reaches our log with the file's name.
    if (l.ok) f.av_log_set_level(AV_LOG_ERROR);
}

Loaded& loaded() {
    static Loaded l;
    return l;
}

std::once_flag& once() {
    static std::once_flag f;
    return f;
}

}  // namespace

const Ffmpeg* ffmpeg(std::string& error) {
    std::call_once(once(), [] { load(loaded()); });
    if (!loaded().ok) {
        error = loaded().error;
        return nullptr;
    }
    return &loaded().table;
}

bool ffmpegLoaded() {
    // Asks the loader rather than our own flag, so that it also tells whether
    // something else pulled FFmpeg in.
    void* h = dlopen(soname("libavformat", LIBAVFORMAT_VERSION_MAJOR).c_str(),
                     RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

}  // namespace engine::media
