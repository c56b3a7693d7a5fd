/*
 * Checks downloaded PNG and JPEG bytes before handing them to the texture decoder, either directly
 * or through a single worker thread. A background job travels from the queue to the worker and
 * then to a finished list, where it waits until the collecting thread runs its callback. One mutex
 * guards both lists, the counters and the flags, and it is released during decoding and during
 * callbacks. A generation number stamped on each job tells results of cancelled work from current
 * ones.
 */
#include "platform/web/Picture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace cd {
namespace {

// Carries the input to the worker and the result back, so the callback travels with its bytes and
// is called only by Collect.
struct Job {
    uint64_t generation = 0;
    std::vector<uint8_t> bytes;
    Picture::DecodeDone done;
    std::shared_ptr<Texture> texture;
    std::string error;
};

// One thread decodes, one job at a time: icons arrive one after the other anyway, and a
// single thread keeps a burst of pictures from competing with the game for every core.
class DecodeThread {
public:
    // Jobs still queued are abandoned, since the worker tests the stop flag before the queue. A
    // decode already running is waited for.
    ~DecodeThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Push(Job job) {
        std::lock_guard lock(mutex_);
        // The thread starts with the first job, so a program that decodes nothing in the
        // background never creates it.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
        // Stamped under the lock, replacing whatever the caller put there, so a job belongs to the
        // generation current when it was queued.
        job.generation = generation_;
        queued_.push_back(std::move(job));
        ++pending_;
        wake_.notify_one();
    }

    size_t Collect() {
        std::deque<Job> finished;
        {
            std::lock_guard lock(mutex_);
            // Swapping the list out lets the callbacks run without the lock; a callback may then
            // queue another picture, which would deadlock on this mutex otherwise.
            finished.swap(finished_);
            pending_ -= finished.size();
        }
        for (Job& job : finished) {
            job.done(std::move(job.texture), job.error);
        }
        return finished.size();
    }

    size_t Pending() {
        std::lock_guard lock(mutex_);
        // Counts a job from Push until Collect takes it, so decoded pictures awaiting their
        // callback are included.
        return pending_;
    }

    void Cancel() {
        std::unique_lock lock(mutex_);
        // Raising the generation first makes the worker discard the result it is working on: a job
        // stamped 3 no longer matches once this is 4.
        ++generation_;
        idle_.wait(lock, [this] { return !busy_; });
        queued_.clear();
        finished_.clear();
        pending_ = 0;
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (stopping_) {
                return;
            }
            Job job = std::move(queued_.front());
            queued_.pop_front();
            busy_ = true;
            // Decoding runs unlocked, so Push, Collect and Pending do not wait for a large
            // picture.
            lock.unlock();
            job.texture = Picture::Decode(job.bytes, job.error);
            job.bytes.clear();
            lock.lock();
            busy_ = false;
            if (job.generation == generation_) {
                finished_.push_back(std::move(job));
            }
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queued_;
    std::deque<Job> finished_;
    size_t pending_ = 0;
    uint64_t generation_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

DecodeThread& Decoder() {
    static DecodeThread thread;
    return thread;
}

uint32_t BigEndian32(const uint8_t* p) {
    // Each byte is widened to 32 bits before its shift, so a top byte of 0x80 or more does not
    // overflow a signed int.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Every PNG chunk must lie within the bytes: the decoder reserves a chunk's stated length before
// reading it, so a small file claiming a 2 GB chunk would take 2 GB.
bool PngChunksFit(std::span<const uint8_t> bytes) {
    // Chunks start after the 8-byte signature. Each takes 12 bytes besides its data (length, type
    // and checksum), so a 13-byte IHDR puts the next chunk at 8 + 12 + 13 = 33.
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        uint64_t length = BigEndian32(&bytes[at]);
        bool end = std::equal(bytes.begin() + static_cast<long>(at) + 4,
                              bytes.begin() + static_cast<long>(at) + 8, "IEND");
        if (at + 12 + length > bytes.size()) {
            return false;
        }
        at += 12 + length;
        // Bytes after IEND are ignored. Without an IEND, the chunks must end exactly at the end of
        // the data.
        if (end) {
            return true;
        }
    }
    return at == bytes.size();
}

// The size a PNG's header states is read directly: the decoder's own header reading refuses a
// huge PNG with a reason that later format probes overwrite.
bool ReadSize(std::span<const uint8_t> bytes, int& w, int& h) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.begin())) {
        uint32_t width = BigEndian32(&bytes[16]), height = BigEndian32(&bytes[20]);
        // Clamped before the cast: 0xFFFFFFFF would otherwise become -1, whereas 2147483647 is
        // refused as too large with a sensible number in the message.
        w = static_cast<int>(std::min<uint32_t>(width, INT32_MAX));
        h = static_cast<int>(std::min<uint32_t>(height, INT32_MAX));
        return std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR");
    }
    int channels = 0;
    // The signature test keeps out the other formats that stb_image would recognise.
    bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    return jpeg && stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                         &channels) != 0;
}

} // namespace

std::shared_ptr<Texture> Picture::Decode(std::span<const uint8_t> bytes, std::string& error) {
    // stb_image takes its length as an int, so longer input is refused before the casts.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    int w = 0, h = 0;
    if (!ReadSize(bytes, w, h)) {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) {
        error = "the picture's header claims " + std::to_string(w) + "x" + std::to_string(h) +
                " pixels, a size over " + std::to_string(kMaxDimension) + "x" +
                std::to_string(kMaxDimension);
        return nullptr;
    }
    // ReadSize has accepted the bytes, so a first byte of 0x89 means PNG; a JPEG starts with 0xFF.
    if (bytes[0] == 0x89 && !PngChunksFit(bytes)) {
        error = "the picture is cut short or corrupt";
        return nullptr;
    }
    return Texture::Decode(bytes, error);
}

void Picture::DecodeInBackground(std::vector<uint8_t> bytes, DecodeDone done) {
    Decoder().Push(Job{0, std::move(bytes), std::move(done), nullptr, {}});
}

size_t Picture::CollectDecoded() {
    return Decoder().Collect();
}

size_t Picture::Pending() {
    return Decoder().Pending();
}

void Picture::CancelAll() {
    Decoder().Cancel();
}

} // namespace cd
