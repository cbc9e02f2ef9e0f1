#include "engine/audio/AudioClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine {

namespace {

// Owns the FFmpeg objects of one decode, whatever way it ends.
struct Decode {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Decode() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

std::string averror(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Converts one decoded frame (or, with null, what the resampler still holds)
// and appends it to `out`.
bool convert(Decode& d, const AVFrame* frame, Pcm& out) {
    int inSamples = frame ? frame->nb_samples : 0;
    int room = swr_get_out_samples(d.resampler, inSamples);
    if (room <= 0) return true;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room) * AudioClip::channels);
    auto* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    int got = swr_convert(d.resampler, &dst, room,
                          frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                          inSamples);
    if (got < 0) return false;
    out.resize(at + static_cast<std::size_t>(got) * AudioClip::channels);
    return true;
}

bool decodeFile(const std::string& file, Pcm& out, std::string& error) {
    Decode d;
    int rc = avformat_open_input(&d.format, file.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = file + ": error: cannot open sound: " + averror(rc);
        return false;
    }
    if ((rc = avformat_find_stream_info(d.format, nullptr)) < 0) {
        error = file + ": error: cannot read sound: " + averror(rc);
        return false;
    }
    const AVCodec* decoder = nullptr;
    int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        error = file + ": error: no audio stream the decoder knows";
        return false;
    }
    d.codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar);
    if ((rc = avcodec_open2(d.codec, decoder, nullptr)) < 0) {
        error = file + ": error: cannot start the audio decoder: " + averror(rc);
        return false;
    }
    // WAV files without a channel mask say only how many channels they have.
    if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        int n = d.codec->ch_layout.nb_channels;
        av_channel_layout_uninit(&d.codec->ch_layout);
        av_channel_layout_default(&d.codec->ch_layout, n);
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    rc = swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, AudioClip::sampleRate,
                             &d.codec->ch_layout, d.codec->sample_fmt, d.codec->sample_rate, 0,
                             nullptr);
    if (rc < 0 || swr_init(d.resampler) < 0) {
        error = file + ": error: cannot convert this sound to 44100 Hz stereo";
        return false;
    }
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();

    auto drain = [&]() {
        while (avcodec_receive_frame(d.codec, d.frame) == 0) {
            bool ok = convert(d, d.frame, out);
            av_frame_unref(d.frame);
            if (!ok) return false;
        }
        return true;
    };
    while (av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == stream) {
            if (avcodec_send_packet(d.codec, d.packet) < 0) {
                av_packet_unref(d.packet);
                error = file + ": error: the sound data is damaged";
                return false;
            }
            if (!drain()) {
                av_packet_unref(d.packet);
                error = file + ": error: cannot convert the sound";
                return false;
            }
        }
        av_packet_unref(d.packet);
    }
    avcodec_send_packet(d.codec, nullptr);
    if (!drain() || !convert(d, nullptr, out)) {
        error = file + ": error: cannot convert the sound";
        return false;
    }
    return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, Pcm samples)
    : name_(std::move(name)), samples_(std::make_shared<const Pcm>(std::move(samples))) {}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& file, std::string& error) {
    Pcm pcm;
    if (!decodeFile(file, pcm, error)) return nullptr;
    if (pcm.empty()) {
        error = file + ": error: the sound has no samples";
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::filesystem::path(file).stem().string(),
                                       std::move(pcm));
}

float AudioClip::clampPitch(float pitch) {
    if (!(pitch >= kMinPitch)) return kMinPitch;  // NaN too
    return pitch > kMaxPitch ? kMaxPitch : pitch;
}

std::shared_ptr<const Pcm> AudioClip::atPitch(float pitch) const {
    int key = static_cast<int>(std::lround(clampPitch(pitch) * 1000.0f));
    if (key == 1000) return samples_;
    auto& slot = pitched_[key];
    if (!slot)
        slot = std::make_shared<const Pcm>(resampleForPitch(*samples_, channels, key / 1000.0f));
    return slot;
}

Pcm resampleForPitch(std::span<const std::int16_t> in, int channels, float pitch) {
    std::size_t inFrames = in.size() / static_cast<std::size_t>(channels);
    if (inFrames == 0) return {};
    pitch = AudioClip::clampPitch(pitch);
    auto outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) / pitch));
    outFrames = std::max<std::size_t>(outFrames, 1);
    Pcm out(outFrames * static_cast<std::size_t>(channels));
    const std::size_t last = inFrames - 1;
    for (std::size_t i = 0; i < outFrames; ++i) {
        double pos = static_cast<double>(i) * pitch;
        auto a = std::min(static_cast<std::size_t>(pos), last);
        std::size_t b = std::min(a + 1, last);
        double t = pos - static_cast<double>(a);
        if (t > 1.0) t = 1.0;  // past the end: hold the last sample
        for (int c = 0; c < channels; ++c) {
            double va = in[a * channels + c];
            double vb = in[b * channels + c];
            out[i * channels + c] = static_cast<std::int16_t>(std::lround(va + (vb - va) * t));
        }
    }
    return out;
}

}  // namespace engine
