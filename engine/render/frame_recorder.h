// Records what the frame loop draws, for benchmarks that replay the game's frames on another
// renderer: each frame's queue as it stands before it runs (pictures, corners, texture
// coordinates, colours, blends), the pictures it samples and the screen after the last frame.
// Made only when the environment asks for it; the renderer then calls it twice a frame.
//
//   PW_RECORD_FRAMES="FIRST,COUNT,DIR"
//
// records frames FIRST to FIRST + COUNT - 1 of the frame loop (0 is its first frame) into DIR:
//   frames.bin        per frame: a FrameHeader, then per command a DrawHeader and its quads
//   texture_N.png     every texture the frames sample, straight alpha, read once the last frame
//                     is recorded (rows in texture order: v = 0 is the first row)
//   screen.png        the screen as the last recorded frame left it
//   done              written last: the recording is whole
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace twig {

class Renderer;
class Texture;

class FrameRecorder {
public:
    static constexpr uint32_t kFrameMagic = 0x52465750;  // "PWFR"
    // The file's layout (host byte order: it is read back on the same machine).
    struct FrameHeader {
        uint32_t magic = kFrameMagic;
        uint32_t commands = 0;
        float projectionWidth = 0, projectionHeight = 0;  // points the screen spans
        float clear[4] = {};                              // the clear colour, straight
    };
    enum : int32_t { kNoTexture = -1, kCustomCommand = -2 };
    struct DrawHeader {
        int32_t texture = kNoTexture;        // texture_N.png, or one of the two above
        uint8_t blendSrc = 0, blendDst = 0;  // BlendFactor values
        uint8_t ownProgram = 0;              // 1: a program other than the three stock ones
        uint8_t pad = 0;
        uint32_t quads = 0;  // Quad structs that follow
    };

    // Null unless PW_RECORD_FRAMES asks for a recording (and its folder can be written).
    static std::unique_ptr<FrameRecorder> fromEnvironment();
    FrameRecorder(int first, int count, std::string dir);
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // The frame's queue, before it runs.
    void queued(const Renderer& r);
    // After the frame is drawn: on the last recorded frame, the screen and the pictures.
    void drawn(Renderer& r);

private:
    int textureIndex(Texture* t);
    void finishRecording(Renderer& r);
    int first_, count_, frame_ = -1;
    bool recordingThisFrame_ = false, finished_ = false;
    std::string dir_;
    std::FILE* out_ = nullptr;
    // Retained until they are read back, so a picture let go mid-recording is still there.
    std::vector<Texture*> textures_;
};

}  // namespace twig
