/*
 * Writes the renderer's draw queue to frames.bin for a chosen run of frames, then saves the
 * sampled textures and the screen as PNGs. queued() must come before drawn() in each frame: it
 * advances the frame counter and sets the flag drawn() reads. Textures are numbered as the queue
 * first mentions them, and the list holds a reference to each until finishRecording() has saved
 * them.
 */
#include "engine/render/frame_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/picture.h"
#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace twig {

namespace {

// Premultiplied rows back to straight alpha, as a PNG holds them.
void unpremultiply(std::string& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = (unsigned char)rgba[i + 3];
        // Full alpha needs no change, and zero alpha has no colour to recover and would divide by
        // zero.
        if (a == 255 || a == 0) continue;
        for (size_t k = 0; k < 3; ++k) {
            const unsigned c = (unsigned char)rgba[i + k];
            // Rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. The cap matters
            // when a colour exceeds its alpha, where the quotient passes 255.
            rgba[i + k] = char(std::min(255u, (c * 255u + a / 2) / a));
        }
    }
}

}  // namespace

std::unique_ptr<FrameRecorder> FrameRecorder::fromEnvironment() {
    const char* ask = std::getenv("PW_RECORD_FRAMES");
    if (!ask || !*ask) return nullptr;
    int first = 0, count = 0, used = 0;
    // %n is not counted in the result, so 2 is a full match, and used stays 0 if the second comma
    // is missing. "10,5,/tmp/x" sets used to 5, where the folder starts.
    if (std::sscanf(ask, "%d,%d,%n", &first, &count, &used) < 2 || used == 0 || first < 0 || count <= 0) {
        log("twig", "PW_RECORD_FRAMES wants FIRST,COUNT,DIR; not recording");
        return nullptr;
    }
    auto recorder = std::make_unique<FrameRecorder>(first, count, std::string(ask + used));
    if (!recorder->out_) return nullptr;
    return recorder;
}

FrameRecorder::FrameRecorder(int first, int count, std::string dir)
    : first_(first), count_(count), dir_(std::move(dir)) {
    out_ = std::fopen((dir_ + "/frames.bin").c_str(), "wb");
    if (!out_) log("twig", "cannot write the recording into %s", dir_.c_str());
}

// After a finished recording both members are already empty; this cleans up one cut short.
FrameRecorder::~FrameRecorder() {
    if (out_) std::fclose(out_);
    for (Texture* t : textures_) t->release();
}

// The index is the position in textures_ and also names the PNG, so entries must keep their order
// until the files are written.
int FrameRecorder::textureIndex(Texture* t) {
    auto at = std::find(textures_.begin(), textures_.end(), t);
    if (at != textures_.end()) return int(at - textures_.begin());
    t->retain();
    textures_.push_back(t);
    return int(textures_.size()) - 1;
}

void FrameRecorder::queued(const Renderer& r) {
    ++frame_;
    // frame_ starts at -1, so the first call is frame 0. With first 10 and count 5, frames 10 to
    // 14 are recorded.
    recordingThisFrame_ = !finished_ && out_ && frame_ >= first_ && frame_ < first_ + count_;
    if (!recordingThisFrame_) return;
    FrameHeader frame;
    frame.commands = uint32_t(r.commands_.size());
    frame.projectionWidth = r.projection_.width;
    frame.projectionHeight = r.projection_.height;
    const RgbaF c = r.clearColor_;
    frame.clear[0] = c.r, frame.clear[1] = c.g, frame.clear[2] = c.b, frame.clear[3] = c.a;
    std::fwrite(&frame, sizeof frame, 1, out_);
    auto& programs = ProgramCache::getInstance();
    for (const Renderer::Command& command : r.commands_) {
        DrawHeader draw;
        if (!command.hasQuads()) {
            // A command without quads still gets a header, with quads left at 0, so the number of
            // headers matches frame.commands.
            draw.texture = kCustomCommand;
            std::fwrite(&draw, sizeof draw, 1, out_);
            continue;
        }
        draw.texture = command.texture ? textureIndex(command.texture) : kNoTexture;
        draw.blendSrc = uint8_t(command.blend.src);
        draw.blendDst = uint8_t(command.blend.dst);
        draw.ownProgram = command.program && command.program != programs.positionTextureColor() &&
                          command.program != programs.positionColor() &&
                          command.program != programs.positionTexture();
        draw.quads = uint32_t(command.count);
        std::fwrite(&draw, sizeof draw, 1, out_);
        std::fwrite(&r.quads_[command.first], sizeof(Quad), command.count, out_);
    }
}

void FrameRecorder::drawn(Renderer& r) {
    if (!recordingThisFrame_ || frame_ != first_ + count_ - 1) return;
    finishRecording(r);
}

void FrameRecorder::finishRecording(Renderer& r) {
    finished_ = true;
    // Clearing out_ keeps the destructor from closing the file again.
    std::fclose(out_);
    out_ = nullptr;
    std::string rgba;
    int w = 0, h = 0;
    if (r.readScreenPixels(rgba, w, h))
        writePNG(dir_ + "/screen.png", reinterpret_cast<const unsigned char*>(rgba.data()), w, h);
    // Read at the end: a picture written into a page's free room leaves the page's version as it
    // was, so the last state holds every picture the frames showed.
    for (size_t i = 0; i < textures_.size(); ++i) {
        Texture* t = textures_[i];
        if (!t->readPixels(rgba)) {
            log("twig", "recording: texture %zu cannot be read back", i);
            // Skipping leaves a gap in the file numbers, so later textures still match their
            // indices in frames.bin.
            continue;
        }
        unpremultiply(rgba);
        writePNG(dir_ + "/texture_" + std::to_string(i) + ".png",
                 reinterpret_cast<const unsigned char*>(rgba.data()), t->getPixelsWide(), t->getPixelsHigh());
    }
    for (Texture* t : textures_) t->release();
    // Emptied so the destructor does not release them a second time.
    textures_.clear();
    if (std::FILE* done = std::fopen((dir_ + "/done").c_str(), "w")) {
        std::fprintf(done, "%d %d\n", first_, count_);
        std::fclose(done);
    }
    log("twig", "recorded frames %d to %d into %s", first_, first_ + count_ - 1, dir_.c_str());
}

}  // namespace twig
