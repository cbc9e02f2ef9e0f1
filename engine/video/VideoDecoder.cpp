/*
 * Turns a video file into timed RGBA frames on a worker thread. open() prepares the FFmpeg state
 * on the caller's thread and must succeed before start() does anything; run() then calls
 * decodeNext() and queues the results in ready_. takeFrameDue() removes frames from that queue by
 * time, and used buffers travel back through spare_ to be filled again. The mutex guards both
 * containers, while the FFmpeg state needs no lock because only the worker uses it after the
 * start.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/media/Ffmpeg.h"

#include <cstdio>

namespace engine {

struct VideoDecoder::Impl {
    const media::Ffmpeg& ff;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    double startTime = 0.0;  // the stream's first timestamp, in seconds
    double loopOffset = 0.0;  // seconds added per completed loop
    double lastTime = -1.0;
    bool draining = false;    // end of file reached; the codec gives what it holds

    explicit Impl(const media::Ffmpeg& f) : ff(f) {}
    // Also runs for an Impl that open() gave up on halfway; these FFmpeg free functions accept
    // pointers that are still null.
    ~Impl() {
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        ff.sws_freeContext(scaler);
        ff.avcodec_free_context(&codec);
        ff.avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder() = default;

// The worker uses impl_ and the queues, so it has to be joined before the members are destroyed.
VideoDecoder::~VideoDecoder() { stop(); }

bool VideoDecoder::open(const std::string& file, std::string& error) {
    std::string why;
    const media::Ffmpeg* ff = media::ffmpeg(why);
    if (!ff) {
        error = file + ": error: cannot open video: " + why;
        return false;
    }
    // Built in a local and moved into impl_ only at the very end, so a failed first open leaves
    // impl_ null and start() does nothing.
    auto d = std::make_unique<Impl>(*ff);
    if (ff->avformat_open_input(&d->format, file.c_str(), nullptr, nullptr) < 0 ||
        ff->avformat_find_stream_info(d->format, nullptr) < 0) {
        error = file + ": error: cannot open video";
        return false;
    }
    const AVCodec* decoder = nullptr;
    d->stream = ff->av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d->stream < 0 || !decoder) {
        error = file + ": error: no video stream the decoder knows";
        return false;
    }
    AVStream* st = d->format->streams[d->stream];
    d->codec = ff->avcodec_alloc_context3(decoder);
    ff->avcodec_parameters_to_context(d->codec, st->codecpar);
    // One thread: the worker is already off the main thread, and the clips are
    // small enough (960 x 540 decodes at hundreds of frames a second).
    d->codec->thread_count = 1;
    if (ff->avcodec_open2(d->codec, decoder, nullptr) < 0) {
        error = file + ": error: cannot start the video decoder";
        return false;
    }
    width_ = d->codec->width;
    height_ = d->codec->height;
    d->timeBase = av_q2d(st->time_base);
    // Some streams do not begin at timestamp zero. This offset is subtracted in decodeNext() so
    // that playback starts at 0.
    d->startTime = st->start_time != AV_NOPTS_VALUE ? st->start_time * d->timeBase : 0.0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        length_ = static_cast<double>(st->duration) * d->timeBase;
    else if (d->format->duration != AV_NOPTS_VALUE)
        length_ = static_cast<double>(d->format->duration) / AV_TIME_BASE;
    d->scaler = ff->sws_getContext(width_, height_, d->codec->pix_fmt, width_, height_,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->scaler || width_ <= 0 || height_ <= 0) {
        error = file + ": error: cannot convert this video's pictures to RGBA";
        return false;
    }
    d->packet = ff->av_packet_alloc();
    d->frame = ff->av_frame_alloc();
    impl_ = std::move(d);
    return true;
}

void VideoDecoder::start(bool loop) {
    // A joinable worker means start() was already called without a stop(), even if that worker has
    // since run out of frames.
    if (!impl_ || worker_.joinable()) return;
    loop_ = loop;
    stopping_ = false;
    finished_ = false;
    worker_ = std::thread([this] { run(); });
}

// Wakes a worker that waits for room in the queue, then blocks until it has left run(); a decode
// in progress is completed first. Without a worker, nothing is joined.
void VideoDecoder::stop() {
    stopping_ = true;
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Asks the codec for a picture first and feeds it one packet only when it reports EAGAIN,
// repeating until a picture comes out. Returns false at the end of a clip that does not loop, or
// on a decoding error.
bool VideoDecoder::decodeNext(VideoFrame& out) {
    Impl& d = *impl_;
    const media::Ffmpeg& ff = d.ff;
    for (;;) {
        int rc = ff.avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            int64_t pts = d.frame->best_effort_timestamp;
            // With a time base of 1/1000 and a start of 40, a timestamp of 80 becomes 0.08 - 0.04
            // = 0.04 s. In the second round of a 10 s clip the same picture gets 10.04 s. A frame
            // without a timestamp is placed 1/30 s after the previous one when the length is
            // known.
            double t = pts != AV_NOPTS_VALUE ? pts * d.timeBase - d.startTime
                                             : d.lastTime + (length_ > 0 ? 1.0 / 30 : 0.0);
            d.lastTime = t;
            out.width = width_;
            out.height = height_;
            out.time = t + d.loopOffset;
            out.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
            uint8_t* dst[1] = {out.rgba.data()};
            int dstStride[1] = {width_ * 4};
            ff.sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, height_, dst, dstStride);
            ff.av_frame_unref(d.frame);
            return true;
        }
        // Comes only once the codec has given out the pictures it still held after the end of the
        // file.
        if (rc == AVERROR_EOF) {
            if (!loop_) return false;
            // Around again: back to the first frame, times continue.
            ff.av_seek_frame(d.format, d.stream, 0, AVSEEK_FLAG_BACKWARD);
            // A drained codec takes no more packets until it is flushed.
            ff.avcodec_flush_buffers(d.codec);
            d.loopOffset += length_;
            d.draining = false;
            d.lastTime = -1.0;
            continue;
        }
        if (rc != AVERROR(EAGAIN)) return false;
        if (d.draining) return false;
        // The codec wants more input.
        rc = ff.av_read_frame(d.format, d.packet);
        if (rc < 0) {
            // A null packet tells the codec that no input follows, so it releases the pictures it
            // kept back for reordering.
            ff.avcodec_send_packet(d.codec, nullptr);
            d.draining = true;
            continue;
        }
        // Packets of other streams, such as sound, are read and dropped.
        if (d.packet->stream_index == d.stream) ff.avcodec_send_packet(d.codec, d.packet);
        ff.av_packet_unref(d.packet);
    }
}

void VideoDecoder::run() {
    while (!stopping_) {
        std::unique_ptr<VideoFrame> frame;
        {
            std::unique_lock lock(mutex_);
            // Sleeps while kQueued frames are ready, which bounds both the memory used and how far
            // decoding runs ahead.
            wake_.wait(lock, [&] { return stopping_ || ready_.size() < kQueued; });
            if (stopping_) break;
            if (!spare_.empty()) {
                frame = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        // Allocation and decoding happen outside the lock, so the main thread never waits for a
        // picture to be decoded.
        if (!frame) frame = std::make_unique<VideoFrame>();
        if (!decodeNext(*frame)) {
            // Frames already in ready_ stay there and can still be taken after this.
            finished_ = true;
            break;
        }
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(frame));
    }
}

std::unique_ptr<VideoFrame> VideoDecoder::takeFrameDue(double time) {
    std::unique_ptr<VideoFrame> due;
    {
        std::lock_guard lock(mutex_);
        // With frames at 0.00, 0.04 and 0.08 and a time of 0.05, the first goes to spare_, the
        // second is returned and the third stays queued. The small margin keeps rounding from
        // delaying a frame that is due exactly now.
        while (!ready_.empty() && ready_.front()->time <= time + 1e-6) {
            if (due) spare_.push_back(std::move(due));
            due = std::move(ready_.front());
            ready_.pop_front();
        }
    }
    // Taking a frame made room, so a worker waiting on a full queue can go on.
    if (due) wake_.notify_all();
    return due;
}

void VideoDecoder::recycle(std::unique_ptr<VideoFrame> frame) {
    if (!frame) return;
    std::lock_guard lock(mutex_);
    // Beyond kQueued spares the frame is simply freed. Null is accepted because the player has no
    // earlier picture to hand back the first time.
    if (spare_.size() < kQueued) spare_.push_back(std::move(frame));
}

}  // namespace engine
