/*
 * Turns a sound file into 16-bit stereo samples at 44100 Hz and hands them out at a requested
 * pitch. Loading tries the direct WAV reader first and falls back to FFmpeg, which runs at once
 * or, while a DecodingAhead handle is alive, on a thread owned by the clip. That thread fills in
 * the samples and then sets ready_; it has to be joined before its error is read and logged.
 * Pitched copies are made on demand from the finished samples and cached per clip.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/media/Ffmpeg.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// ---------------------------------------------------------------- WAV
//
// The game's own sounds are WAV files already in the mixer's format (16-bit
// PCM, stereo, 44100 Hz): their samples are the file's bytes. Reading those
// directly keeps FFmpeg out of every start-up; any other file (another rate,
// mono, float, compressed, Ogg) goes to FFmpeg, loaded for it.

std::uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more cannot run into the
    // sign bit of an int. The bytes 44 AC 00 00 give 0x0000AC44, which is 44100.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// NotMixerFormat is no error: it also covers a file that is missing, cut short or malformed, so
// that the FFmpeg path makes the final judgement and words the message.
enum class Wav { Read, NotMixerFormat };

// Reads `file` when it is a RIFF WAVE in the mixer's format; anything else
// is left to the general decoder.
Wav readMixerWav(const std::string& file, Pcm& out) {
    // The file's bytes are the samples only on a little-endian machine.
    if constexpr (std::endian::native != std::endian::little) return Wav::NotMixerFormat;
    // A file that does not open needs no check of its own, since the first read then fails.
    std::ifstream in(file, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) ||
        std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return Wav::NotMixerFormat;
    bool formatOk = false;
    // Walks the chunks in file order until the samples are found. Each pass consumes at least a
    // header of eight bytes, so the loop ends at the latest when the file does.
    for (;;) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) return Wav::NotMixerFormat;
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            // The fields checked below reach up to byte 15, hence the minimum of 16; the maximum
            // keeps the read inside the buffer.
            if (size < 16 || size > sizeof fmt ||
                !in.read(reinterpret_cast<char*>(fmt), static_cast<std::streamsize>(size)))
                return Wav::NotMixerFormat;
            std::uint16_t tag = le16(fmt);
            // WAVE_FORMAT_EXTENSIBLE names its real format in a GUID whose
            // first two bytes are the plain tag.
            if (tag == 0xfffe && size >= 26) tag = le16(fmt + 24);
            // Besides the tag, channels and rate, a frame must take 4 bytes (two channels of 2
            // bytes) with 16 bits per sample. Only then can the data be copied without converting
            // it.
            formatOk = tag == 1 && le16(fmt + 2) == AudioClip::channels &&
                       le32(fmt + 4) == static_cast<std::uint32_t>(AudioClip::sampleRate) &&
                       le16(fmt + 12) == 2 * AudioClip::channels && le16(fmt + 14) == 16;
            if (!formatOk) return Wav::NotMixerFormat;
            // RIFF pads chunks to an even length without counting the pad byte in the size;
            // missing it would put the next header one byte off.
            if (size & 1) in.ignore(1);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!formatOk) return Wav::NotMixerFormat;  // data before its format
            const std::size_t frameBytes = 2 * AudioClip::channels;
            // The division drops an incomplete last frame: 4410 bytes give 1102 frames, and 4408
            // bytes are read.
            const std::size_t frames = size / frameBytes;
            // A file cut short (or a streamed one whose header gives no
            // length) is the general decoder's to judge: it keeps what is
            // there.
            const auto at = in.tellg();
            // The length is measured before the buffer is sized, so a header that promises more
            // than the file holds cannot cause a huge allocation.
            in.seekg(0, std::ios::end);
            const auto end = in.tellg();
            in.seekg(at);
            if (at < 0 || end < at ||
                static_cast<std::size_t>(end - at) < frames * frameBytes)
                return Wav::NotMixerFormat;
            out.resize(frames * AudioClip::channels);
            if (!in.read(reinterpret_cast<char*>(out.data()),
                         static_cast<std::streamsize>(frames * frameBytes)))
                return Wav::NotMixerFormat;
            return Wav::Read;
        } else {
            // Chunks of other kinds are skipped with their pad byte: a size of 27 skips 28. If the
            // size runs past the end of the file, the next header read fails and ends the loop.
            in.ignore(static_cast<std::streamsize>(size) + (size & 1));
            if (!in) return Wav::NotMixerFormat;
        }
    }
}

// ---------------------------------------------------------------- FFmpeg

// Owns the FFmpeg objects of one decode, whatever way it ends.
struct Decode {
    const media::Ffmpeg& ff;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    explicit Decode(const media::Ffmpeg& f) : ff(f) {}
    // Each of these calls accepts a pointer that is still null, so decodeFile can return at any
    // step, however few of the objects it has made.
    ~Decode() {
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        ff.swr_free(&resampler);
        ff.avcodec_free_context(&codec);
        ff.avformat_close_input(&format);
    }
    std::string averror(int code) const {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {};
        ff.av_strerror(code, buf, sizeof buf);
        return buf;
    }
};

// Converts one decoded frame (or, with null, what the resampler still holds)
// and appends it to `out`.
bool convert(Decode& d, const AVFrame* frame, Pcm& out) {
    const media::Ffmpeg& ff = d.ff;
    int inSamples = frame ? frame->nb_samples : 0;
    // This is an upper bound on what the call can produce, not the exact count. The output grows
    // by it and is trimmed afterwards to the frames really written; at 48000 Hz, 1024 frames come
    // to about 941.
    int room = ff.swr_get_out_samples(d.resampler, inSamples);
    if (room <= 0) return true;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room) * AudioClip::channels);
    // Taken after the resize, which may have moved the buffer. One pointer is enough because the
    // output format is interleaved.
    auto* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    int got = ff.swr_convert(d.resampler, &dst, room,
                          frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                          inSamples);
    if (got < 0) return false;
    out.resize(at + static_cast<std::size_t>(got) * AudioClip::channels);
    return true;
}

// Appends the whole decoded sound to `out`. On failure `out` may hold part of it, or unwritten
// room from convert, so the caller must discard it.
bool decodeFile(const std::string& file, Pcm& out, std::string& error) {
    std::string why;
    const media::Ffmpeg* f = media::ffmpeg(why);
    if (!f) {
        error = file + ": error: cannot decode this sound: " + why;
        return false;
    }
    const media::Ffmpeg& ff = *f;
    Decode d(ff);
    int rc = ff.avformat_open_input(&d.format, file.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = file + ": error: cannot open sound: " + d.averror(rc);
        return false;
    }
    if ((rc = ff.avformat_find_stream_info(d.format, nullptr)) < 0) {
        error = file + ": error: cannot read sound: " + d.averror(rc);
        return false;
    }
    const AVCodec* decoder = nullptr;
    int stream = ff.av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        error = file + ": error: no audio stream the decoder knows";
        return false;
    }
    d.codec = ff.avcodec_alloc_context3(decoder);
    ff.avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar);
    if ((rc = ff.avcodec_open2(d.codec, decoder, nullptr)) < 0) {
        error = file + ": error: cannot start the audio decoder: " + d.averror(rc);
        return false;
    }
    // WAV files without a channel mask say only how many channels they have.
    if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // The count is read first because uninit clears the layout. The default for that count
        // then gives the resampler named channels to mix from, such as mono for 1.
        int n = d.codec->ch_layout.nb_channels;
        ff.av_channel_layout_uninit(&d.codec->ch_layout);
        ff.av_channel_layout_default(&d.codec->ch_layout, n);
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    rc = ff.swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, AudioClip::sampleRate,
                             &d.codec->ch_layout, d.codec->sample_fmt, d.codec->sample_rate, 0,
                             nullptr);
    if (rc < 0 || ff.swr_init(d.resampler) < 0) {
        error = file + ": error: cannot convert this sound to 44100 Hz stereo";
        return false;
    }
    d.packet = ff.av_packet_alloc();
    d.frame = ff.av_frame_alloc();

    // One packet can yield no frame, one or several, so frames are taken until the decoder has
    // none to give. False means that a conversion failed; the frame is released first in either
    // case.
    auto drain = [&]() {
        while (ff.avcodec_receive_frame(d.codec, d.frame) == 0) {
            bool ok = convert(d, d.frame, out);
            ff.av_frame_unref(d.frame);
            if (!ok) return false;
        }
        return true;
    };
    // Packets of other streams, such as a cover picture, are passed over but still released, since
    // each read hands over a new reference. A packet the decoder refuses fails the whole sound
    // rather than leaving a gap in it.
    while (ff.av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == stream) {
            if (ff.avcodec_send_packet(d.codec, d.packet) < 0) {
                ff.av_packet_unref(d.packet);
                error = file + ": error: the sound data is damaged";
                return false;
            }
            if (!drain()) {
                ff.av_packet_unref(d.packet);
                error = file + ": error: cannot convert the sound";
                return false;
            }
        }
        ff.av_packet_unref(d.packet);
    }
    // The null packet tells the decoder that the input is over, so it gives up the frames it held
    // back. Only after those have passed through the resampler is its own remainder flushed; the
    // other order would lose or misplace the tail of the sound.
    ff.avcodec_send_packet(d.codec, nullptr);
    if (!drain() || !convert(d, nullptr, out)) {
        error = file + ": error: cannot convert the sound";
        return false;
    }
    return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, Pcm samples)
    : name_(std::move(name)), samples_(std::make_shared<const Pcm>(std::move(samples))) {}

// Makes a clip whose samples are still to come: both flags stay false until the decoder thread has
// finished and been joined.
AudioClip::AudioClip(std::string name) : name_(std::move(name)), ready_(false), joined_(false) {}

AudioClip::~AudioClip() {
    // The thread writes into this object, so it must end before the members go. Dropping the last
    // reference to a clip can therefore wait for a decode.
    if (decoder_.joinable()) decoder_.join();
}

namespace {
int decodingAheadHolders = 0;  // AudioClip::DecodingAhead handles alive; main thread only
}  // namespace

// A count rather than a flag, so handles may overlap: with two alive, ending one leaves decoding
// ahead switched on. Clips already being decoded are not affected.
AudioClip::DecodingAhead::DecodingAhead() { ++decodingAheadHolders; }
AudioClip::DecodingAhead::~DecodingAhead() { --decodingAheadHolders; }

std::shared_ptr<AudioClip> AudioClip::decodedBy(std::string name,
                                                std::function<bool(Pcm&, std::string&)> decode) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name)));
    AudioClip* c = clip.get();
    // The thread holds a plain pointer, kept valid by the join in the destructor. A shared_ptr
    // here could make the thread the last owner, and the clip would then try to join the thread
    // from within itself.
    c->decoder_ = std::thread([c, decode = std::move(decode)] {
        Pcm pcm;
        std::string error;
        if (!decode(pcm, error) || pcm.empty()) {
            if (error.empty()) error = c->name_ + ": error: the sound has no samples";
            c->decodeError_ = error;
            // A failed decode becomes a single silent frame, one zero per channel, so whoever uses
            // the clip still finds samples. The message waits in decodeError_ for finishNow().
            pcm.assign(static_cast<std::size_t>(channels), 0);
        }
        c->samples_ = std::make_shared<const Pcm>(std::move(pcm));
        // Set last, with release order: a thread that sees true through an acquire load also sees
        // the samples stored before it.
        c->ready_.store(true, std::memory_order_release);
    });
    return clip;
}

// Must run only once per decoded clip, as joining a thread a second time throws. After the join
// the error text can be read without a lock, and it is logged on the calling thread instead of the
// decoder's.
void AudioClip::finishNow() const {
    decoder_.join();
    joined_ = true;
    if (!decodeError_.empty()) log::error("%s", decodeError_.c_str());
}

// Failure shows in two ways. Decoded at once, a bad file returns null and sets `error`; decoded
// ahead, the caller gets a clip in any case, and the failure is logged when that clip is finished.
std::shared_ptr<AudioClip> AudioClip::load(const std::string& file, std::string& error) {
    Pcm pcm;
    std::string name = std::filesystem::path(file).stem().string();
    if (readMixerWav(file, pcm) != Wav::Read) {
        // The WAV reader may have sized the buffer before giving up.
        pcm.clear();
        // The file name is captured by value because the thread goes on after this call has
        // returned.
        if (decodingAheadHolders > 0)
            return decodedBy(std::move(name), [file](Pcm& out, std::string& why) {
                if (!decodeFile(file, out, why)) return false;
                if (out.empty()) why = file + ": error: the sound has no samples";
                return !out.empty();
            });
        if (!decodeFile(file, pcm, error)) return nullptr;
    }
    if (pcm.empty()) {
        error = file + ": error: the sound has no samples";
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm));
}

float AudioClip::clampPitch(float pitch) {
    if (!(pitch >= kMinPitch)) return kMinPitch;  // NaN too
    return pitch > kMaxPitch ? kMaxPitch : pitch;
}

std::shared_ptr<const Pcm> AudioClip::atPitch(float pitch) const {
    // The decoder thread may still be writing samples_, so they are not touched before it is done.
    finish();
    // Pitches are told apart in thousandths: 1.2599 becomes key 1260 and is resampled at 1.26, so
    // near-equal requests share one copy. Anything that rounds to 1000, such as 1.0004, gets the
    // original samples without a copy.
    int key = static_cast<int>(std::lround(clampPitch(pitch) * 1000.0f));
    if (key == 1000) return samples_;
    // The slot is filled without a lock here, so calls for the same clip must not overlap.
    auto& slot = pitched_[key];
    if (!slot)
        slot = std::make_shared<const Pcm>(resampleForPitch(*samples_, channels, key / 1000.0f));
    return slot;
}

// Resamples interleaved frames by linear interpolation, changing length and pitch together: at
// 1.5, 44100 frames become 29400. `channels` must not be zero, and empty input gives empty output.
Pcm resampleForPitch(std::span<const std::int16_t> in, int channels, float pitch) {
    std::size_t inFrames = in.size() / static_cast<std::size_t>(channels);
    if (inFrames == 0) return {};
    pitch = AudioClip::clampPitch(pitch);
    auto outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) / pitch));
    // A single frame at a pitch above 2 would otherwise round to no frames at all.
    outFrames = std::max<std::size_t>(outFrames, 1);
    Pcm out(outFrames * static_cast<std::size_t>(channels));
    const std::size_t last = inFrames - 1;
    for (std::size_t i = 0; i < outFrames; ++i) {
        double pos = static_cast<double>(i) * pitch;
        // Output frame 1 at pitch 1.5 reads position 1.5, halfway between input frames 1 and 2, so
        // values 100 and 300 give 200. Both indexes stop at the last frame: with 3 frames at pitch
        // 0.5, output frame 5 reads position 2.5 and repeats frame 2.
        auto a = std::min(static_cast<std::size_t>(pos), last);
        std::size_t b = std::min(a + 1, last);
        double t = pos - static_cast<double>(a);
        if (t > 1.0) t = 1.0;  // past the end: hold the last sample
        for (int c = 0; c < channels; ++c) {
            double va = in[a * channels + c];
            double vb = in[b * channels + c];
            // The weight lies between 0 and 1, so the result stays between its two neighbours and
            // always fits 16 bits.
            out[i * channels + c] = static_cast<std::int16_t>(std::lround(va + (vb - va) * t));
        }
    }
    return out;
}

}  // namespace engine
