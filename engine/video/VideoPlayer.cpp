/*
 * Runs the playback clock of a clip and raises its end event. onUpdate() feeds unscaled frame time
 * to advance(), which moves the clock, swaps in the picture that is due and detects the end. The
 * clock does not depend on the decoder, so playback ends on time even when no pictures are
 * decoded. VideoSystem is told when playback starts and when it stops.
 */
#include "engine/video/VideoPlayer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoSystem.h"

namespace engine {

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::reflect(Reflector& r) {
    field(r, "clip", clip);
    field(r, "playOnAwake", playOnAwake);
    field(r, "isLooping", isLooping);
    field(r, "skipOnTap", skipOnTap);
    field(r, "onEnd", onEnd);
}

int VideoPlayer::addEndHandler(EndHandler handler) {
    // Ids count up and are not handed out again after a removal, so an old id cannot remove a
    // newer handler.
    int id = nextHandler_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
}

void VideoPlayer::removeEndHandler(int id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

VideoSystem& VideoPlayer::video() const { return object().world().ensureSystem<VideoSystem>(); }

double VideoPlayer::length() const { return clip ? clip->length : 0.0; }

void VideoPlayer::onEnable() {
    if (playOnAwake && clip) play();
}

void VideoPlayer::onUpdate() {
    // A clip counts from the frame after the one that started it, whichever
    // hook or routine started it.
    if (object().world().time().frameCount == startFrame_) return;
    advance(object().world().time().unscaledDeltaTime);
}

void VideoPlayer::onDisable() { stop(); }
void VideoPlayer::onDestroy() { stop(); }

void VideoPlayer::play() {
    if (playing_) {
        paused_ = false;
        return;
    }
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    elapsed_ = 0.0;
    startFrame_ = object().world().time().frameCount;
    if (video().decodes()) {
        decoder_ = std::make_unique<VideoDecoder>();
        std::string error;
        if (decoder_->open(clip->file, error)) {
            decoder_->start(isLooping);
        } else {
            // Keeps time without pictures, so the end event still comes.
            std::fprintf(stderr, "%s\n", error.c_str());
            decoder_.reset();
        }
    }
    video().started(*this);
}

void VideoPlayer::pause() {
    if (playing_) paused_ = true;
}

void VideoPlayer::stop() {
    bool was = playing_;
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    elapsed_ = 0.0;
    // Destroying the decoder joins its worker, so this can wait for the picture being decoded.
    decoder_.reset();
    frame_.reset();
    // Disabling and destroying both lead here; the check reports a stop only if a clip was playing
    // or paused.
    if (was) video().stopped(*this);
}

void VideoPlayer::skip() {
    if (!playing_) return;
    // Playback is finished before the handlers run, so a handler that calls play() starts from the
    // beginning and is not undone afterwards.
    finishPlayback();
    raiseEnd();
}

void VideoPlayer::finishPlayback() {
    playing_ = false;
    paused_ = false;
    time_ = length();
    decoder_.reset();  // the last picture stays in frame_
    video().stopped(*this);
}

void VideoPlayer::raiseEnd() {
    // Handlers may stop, restart or remove handlers: walk a copy.
    auto handlers = handlers_;
    // A handler removed by an earlier one in this walk is still called this time.
    for (auto& h : handlers) h.fn(*this);
    for (const auto& call : onEnd) {
        std::string error;
        if (!invoke(call, &error))
            std::fprintf(stderr, "video: end event of \"%s\": %s\n", object().name().c_str(),
                         error.c_str());
    }
}

void VideoPlayer::advance(double dt) {
    // Written as a negation so that a NaN step is rejected along with zero and negative ones.
    if (!playing_ || paused_ || !(dt > 0.0)) return;
    elapsed_ += dt;
    time_ += dt;
    if (decoder_) {
        // Asks with elapsed_, not time_, because the decoder's frame times keep growing across
        // loops while time_ wraps.
        if (auto f = decoder_->takeFrameDue(elapsed_)) {
            decoder_->recycle(std::move(frame_));
            frame_ = std::move(f);
        }
    }
    double len = length();
    // The margin absorbs rounding in the summed steps, which could otherwise put the end one frame
    // late.
    if (len <= 0.0 || time_ + 1e-9 < len) return;
    if (isLooping) {
        // Keeps the overshoot: 10.02 s in a 10 s clip continues at 0.02. A single step across
        // several loop points raises one end event.
        time_ = std::fmod(time_, len);
    } else {
        finishPlayback();
    }
    raiseEnd();
}

}  // namespace engine
