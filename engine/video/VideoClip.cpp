/*
 * Probes a video file through FFmpeg and fills a VideoClip with its path, picture size, length and
 * frame rate, without decoding a picture. Each failure writes a message starting with the file
 * name to `error` and returns null, so a clip that is returned has a length above zero.
 */
#include "engine/video/VideoClip.h"

#include "engine/media/Ffmpeg.h"

namespace engine {

std::shared_ptr<VideoClip> VideoClip::load(const std::string& file, std::string& error) {
    std::string why;
    const media::Ffmpeg* ff = media::ffmpeg(why);
    if (!ff) {
        error = file + ": error: cannot open video: " + why;
        return nullptr;
    }
    AVFormatContext* fmt = nullptr;
    if (ff->avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0) {
        error = file + ": error: cannot open video";
        return nullptr;
    }
    // Closes the container on each return below. It is declared only after a successful open,
    // because avformat_open_input frees the context itself when it fails.
    struct Close {
        const media::Ffmpeg& ff;
        AVFormatContext*& f;
        ~Close() { ff.avformat_close_input(&f); }
    } close{*ff, fmt};
    if (ff->avformat_find_stream_info(fmt, nullptr) < 0) {
        error = file + ": error: cannot read video";
        return nullptr;
    }
    int s = ff->av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s < 0) {
        error = file + ": error: the file has no video stream";
        return nullptr;
    }
    const AVStream* st = fmt->streams[s];
    auto clip = std::make_shared<VideoClip>();
    clip->file = file;
    clip->width = st->codecpar->width;
    clip->height = st->codecpar->height;
    // The stream's own length is exact to its last frame; the container's
    // may include other streams.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        clip->length = static_cast<double>(st->duration) * av_q2d(st->time_base);
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        clip->length = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    // The average rate is preferred; a zero numerator means it is unknown. A rate of 30000/1001
    // gives about 29.97.
    AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) clip->frameRate = av_q2d(rate);
    // VideoPlayer::advance never reaches an end when the length is zero, so such a clip is refused
    // here.
    if (clip->length <= 0.0) {
        error = file + ": error: cannot tell how long the video is";
        return nullptr;
    }
    return clip;
}

}  // namespace engine
