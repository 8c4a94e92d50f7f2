// Pictures read and decoded ahead on a thread of their own, so that the frame that builds a scene
// only uploads them (GL stays on the game thread). A scene asks for the next scene's pictures; the
// texture cache takes each when a sprite first needs it: ready, it is used as is; being decoded,
// the game thread waits for it; still queued, the game thread decodes it itself. No picture is
// decoded twice and none is used half made.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/picture.h"

namespace twig {

class ResourceSource;

class PictureLoader {
public:
    // What a prefetched picture becomes: border, borderedSide and borderedOpaqueSide as for
    // preparePicture.
    struct Shape {
        int border = 0, borderedSide = 0;
        int borderedOpaqueSide = std::numeric_limits<int>::max();
    };

    static PictureLoader& getInstance();
    ~PictureLoader();

    // Queues files (those not queued or ready already) behind what is queued; urgent ones go to
    // the front, in their order. Names are read from the resource source of the moment. epoch
    // is the asker's count (of scenes, say): dropBefore lets go by it.
    void prefetch(const std::vector<std::string>& files, Shape shape, uint64_t epoch, bool urgent = false);
    // The picture of file, prepared ahead or now on the calling thread. Never logs.
    PreparedPicture take(const std::string& file, Shape shape);
    // Lets go of the pictures (queued or ready) asked for by scenes before epoch.
    void dropBefore(uint64_t epoch);
    // Lets go of everything; a picture being decoded is waited for.
    void clear();
    // Blocks until nothing is queued or being decoded (tests and benchmarks).
    void waitUntilIdle();

    // Decoded pictures waiting to be taken; the thread stops decoding ahead past kMaxHeldBytes
    // (what nothing takes cannot pile up).
    static constexpr size_t kMaxHeldBytes = size_t(64) << 20;
    // The loader thread's name and its nice value: it yields the core to the game thread.
    static constexpr const char* kThreadName = "pw-pictures";
    static constexpr int kNice = 19;
    size_t getHeldBytes() const;
    size_t getQueuedCount() const;
    // Whether file is queued, being decoded or waiting to be taken.
    bool holds(const std::string& file) const;
    // Whether file is decoded and waiting to be taken (take would not decode it).
    bool isReady(const std::string& file) const;
    // Pictures decoded so far by the loader thread and by callers of take (the game thread).
    uint64_t getDecodedAhead() const;
    uint64_t getDecodedByCaller() const;

private:
    PictureLoader() = default;
    struct Entry {
        std::string file;
        std::shared_ptr<const ResourceSource> source;
        uint64_t generation = 0, epoch = 0;
        Shape shape;
        enum class State { Queued, Decoding, Ready } state = State::Queued;
        bool abandoned = false;  // let go of while being decoded: dropped when done
        PreparedPicture picture;
    };
    void run();
    void forget(std::map<std::string, Entry>::iterator it);

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // to the loader thread: work, room or stop
    std::condition_variable done_;  // to takers: a picture finished
    std::map<std::string, Entry> entries_;
    std::deque<std::string> queue_;
    size_t heldBytes_ = 0;
    uint64_t decodedAhead_ = 0, decodedByCaller_ = 0;
    bool decoding_ = false, stop_ = false;
    std::thread thread_;
};

}  // namespace twig
