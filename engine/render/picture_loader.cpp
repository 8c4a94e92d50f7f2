#include "engine/render/picture_loader.h"

#include <algorithm>

#include "engine/base/files.h"
#include "engine/base/resource_files.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace twig {
namespace {

// The same look-up as Files::openFile, on a source taken on the game thread.
PreparedPicture prepareFile(const std::string& file, const ResourceSource* source,
                            PictureLoader::Shape shape) {
    std::unique_ptr<ResourceFile> f;
    if (!file.empty()) f = file.front() == '/' ? openPlainFile(file) : source ? source->open(file) : nullptr;
    std::string bytes;
    if (!f || !f->readAll(bytes)) {
        PreparedPicture missing;
        missing.fault = PreparedPicture::Fault::NotFound;
        return missing;
    }
    return preparePicture(bytes, shape.border, shape.borderedSide, shape.borderedOpaqueSide);
}

}  // namespace

PictureLoader& PictureLoader::getInstance() {
    static PictureLoader instance;
    return instance;
}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the loader cannot miss it between testing its condition and going
        // to sleep. A decode under way finishes before the join returns.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PictureLoader::prefetch(const std::vector<std::string>& files, Shape shape, uint64_t epoch,
                             bool urgent) {
#ifdef __EMSCRIPTEN__
    return;  // one thread in a page: every picture is decoded when it is taken
#endif
    auto& fu = Files::getInstance();
    std::lock_guard lock(mutex_);
    std::vector<std::string> front;
    for (const std::string& file : files) {
        auto [it, fresh] = entries_.try_emplace(file);
        Entry& e = it->second;
        if (!fresh) {
            e.epoch = std::max(e.epoch, epoch);
            e.abandoned = false;
            if (!urgent || e.state != Entry::State::Queued) continue;
            std::erase(queue_, file);
            std::erase(front, file);  // a list may name a picture twice (pieces sharing one)
        } else {
            e.file = file;
            e.source = fu.getResourceSource();
            e.generation = fu.getSourceGeneration();
            e.epoch = epoch;
            e.shape = shape;
        }
        if (urgent)
            front.push_back(file);
        else
            queue_.push_back(file);
    }
    queue_.insert(queue_.begin(), front.begin(), front.end());
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

// Needs mutex_ held, and never a Decoding entry: run() still holds a reference to that one.
void PictureLoader::forget(std::map<std::string, Entry>::iterator it) {
    if (it->second.state == Entry::State::Queued) std::erase(queue_, it->first);
    if (it->second.state == Entry::State::Ready) heldBytes_ -= it->second.picture.pixels.size();
    entries_.erase(it);
}

PreparedPicture PictureLoader::take(const std::string& file, Shape shape) {
    auto& fu = Files::getInstance();
    {
        std::unique_lock lock(mutex_);
        auto it = entries_.find(file);
        if (it != entries_.end() && it->second.state == Entry::State::Decoding) {
            // Wanted after all: the loader thread must leave it for us.
            it->second.abandoned = false;
            done_.wait(lock, [&] { return it->second.state != Entry::State::Decoding; });
        }
        if (it != entries_.end()) {
            Entry& e = it->second;
            if (e.state == Entry::State::Ready && e.generation == fu.getSourceGeneration()) {
                PreparedPicture ready = std::move(e.picture);
                heldBytes_ -= ready.pixels.size();
                entries_.erase(it);
                wake_.notify_one();  // room for more
                return ready;
            }
            forget(it);  // still queued (decoded here instead), or read from an older source
        }
        ++decodedByCaller_;
    }
    return prepareFile(file, fu.getResourceSource().get(), shape);
}

void PictureLoader::dropBefore(uint64_t epoch) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        if (it->second.epoch < epoch) {
            if (it->second.state == Entry::State::Decoding)
                it->second.abandoned = true;
            else
                forget(it);
        }
        it = next;
    }
    wake_.notify_one();
}

void PictureLoader::clear() {
    std::unique_lock lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        if (it->second.state == Entry::State::Decoding)
            it->second.abandoned = true;
        else
            forget(it);
        it = next;
    }
    done_.wait(lock, [this] { return !decoding_; });
}

void PictureLoader::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // A full store counts as idle: the loader sleeps then, even with names queued.
    done_.wait(lock, [this] { return !decoding_ && (queue_.empty() || heldBytes_ >= kMaxHeldBytes); });
}

void PictureLoader::run() {
#if defined(__linux__)
    // Decoding ahead runs in the time the frames leave over: on one core, a frame that has to wait
    // for a decode is a frame late (a scene's arrival, where the next one's pictures are asked for).
    // A thread's own nice value on Linux and Android; the game thread waiting on a picture leaves
    // the core to it anyway.
    pthread_setname_np(pthread_self(), kThreadName);
    setpriority(PRIO_PROCESS, int(gettid()), kNice);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (!queue_.empty() && heldBytes_ < kMaxHeldBytes); });
        if (stop_) return;
        const std::string file = queue_.front();
        queue_.pop_front();
        Entry& e = entries_.at(file);  // a queued name always has its entry
        e.state = Entry::State::Decoding;
        decoding_ = true;
        const auto source = e.source;
        const Shape shape = e.shape;
        lock.unlock();
        PreparedPicture picture = prepareFile(file, source.get(), shape);
        lock.lock();
        // Entries being decoded are never erased, only marked abandoned.
        e.picture = std::move(picture);
        e.state = Entry::State::Ready;
        heldBytes_ += e.picture.pixels.size();
        if (e.abandoned) forget(entries_.find(file));
        decoding_ = false;
        ++decodedAhead_;
        done_.notify_all();
    }
}

size_t PictureLoader::getHeldBytes() const {
    std::lock_guard lock(mutex_);
    return heldBytes_;
}

// True for queued and decoding files as well as ready ones.
bool PictureLoader::holds(const std::string& file) const {
    std::lock_guard lock(mutex_);
    return entries_.count(file) != 0;
}

bool PictureLoader::isReady(const std::string& file) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(file);
    return it != entries_.end() && it->second.state == Entry::State::Ready &&
           it->second.generation == Files::getInstance().getSourceGeneration();
}

size_t PictureLoader::getQueuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Failed and abandoned decodes count too.
uint64_t PictureLoader::getDecodedAhead() const {
    std::lock_guard lock(mutex_);
    return decodedAhead_;
}

uint64_t PictureLoader::getDecodedByCaller() const {
    std::lock_guard lock(mutex_);
    return decodedByCaller_;
}

}  // namespace twig
