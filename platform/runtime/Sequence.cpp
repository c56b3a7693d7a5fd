/*
 * Runs coroutines as timed sequences that wait for scaled time, real time, a later frame or a
 * condition. Start runs a task up to its first wait, and ResumeDue continues those whose wait is
 * over. Stopping only marks a sequence as cancelled; its frame is destroyed in Collect, so a
 * sequence can stop itself or others while it runs.
 */
#include "platform/runtime/Sequence.h"

#include <algorithm>

#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

namespace detail {
double ScaledNow() {
    return Runtime::Current().clock().time;
}
double RealNow() {
    return Runtime::Current().RealTime();
}
uint64_t FrameNow() {
    return Runtime::Current().clock().frameCount;
}
} // namespace detail

// Rethrows to learn the type and logs it, so an exception ends its own sequence and does not reach
// the scheduler's caller.
void TaskPromiseBase::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A timed sequence threw: ") + e.what());
    } catch (...) {
        Log::Error("A timed sequence threw an unknown exception");
    }
    if (state) {
        state->finished = true;
    }
}

bool Sequence::IsRunning() const {
    // Looked up by id, so a handle that outlives its sequence simply reports false.
    return id_ != 0 && Runtime::Exists() && Runtime::Current().scheduler().IsRunning(id_);
}

Scheduler::~Scheduler() {
    Clear();
}

Sequence Scheduler::Start(Component* owner, Task<> task) {
    if (!task.Valid()) {
        return {};
    }
    auto state = std::make_unique<SequenceState>();
    SequenceState* s = state.get();
    s->owner = owner;
    s->id = nextId_++;
    auto handle = task.Release();
    handle.promise().state = s;
    s->root = handle;
    s->resume = handle;
    // Registered and counted before the first run, so code in the task can already find and stop
    // its own sequence.
    states_.push_back(std::move(state));
    if (owner) {
        ++owner->liveSequences_;
    }
    // A started sequence runs at once until its first wait.
    Run(*s);
    return Sequence(s->id);
}

void Scheduler::Run(SequenceState& s) {
    CommitScope scope;
    // Cleared before resuming, so an old wait cannot fire again; with None, ResumeDue leaves the
    // sequence alone.
    s.kind = WaitKind::None;
    s.running = true;
    s.resume.resume();
    s.running = false;
    if (s.finished) {
        needsCollect_ = true;
    }
}

void Scheduler::Stop(uint64_t id) {
    for (auto& s : states_) {
        if (s->id == id && !s->finished) {
            s->cancelled = true;
            needsCollect_ = true;
        }
    }
}

void Scheduler::StopAllOf(Component* owner) {
    // The count drops only in Collect, so zero means there is nothing left to scan for.
    if (owner->liveSequences_ == 0) {
        return;
    }
    for (auto& s : states_) {
        if (s->owner == owner && !s->finished) {
            s->cancelled = true;
            needsCollect_ = true;
        }
    }
}

bool Scheduler::IsRunning(uint64_t id) const {
    return std::any_of(states_.begin(), states_.end(), [id](const auto& s) {
        return s->id == id && !s->finished && !s->cancelled;
    });
}

void Scheduler::ResumeDue(double scaledNow, double realNow, uint64_t frame) {
    // Sequences started during this pass have already run to their first wait.
    const size_t count = states_.size();
    for (size_t i = 0; i < count; ++i) {
        SequenceState& s = *states_[i];
        if (s.finished || s.cancelled) {
            continue;
        }
        bool due = false;
        switch (s.kind) {
        case WaitKind::ScaledTime:
            // The small margin absorbs rounding, so a time that falls just short of wakeAt does
            // not cost another pass.
            due = scaledNow + 1e-9 >= s.wakeAt;
            break;
        case WaitKind::RealTime:
            due = realNow + 1e-9 >= s.wakeAt;
            break;
        case WaitKind::NextFrame:
            // Strictly later: with wakeAt 100, frame 100 still waits and frame 101 is due.
            due = static_cast<double>(frame) > s.wakeAt;
            break;
        case WaitKind::Condition:
            due = s.condition();
            break;
        case WaitKind::None:
            due = false;
            break;
        }
        if (due) {
            if (s.kind == WaitKind::Condition) {
                s.condition = nullptr;
            }
            Run(s);
        }
    }
    Collect();
}

void Scheduler::Collect() {
    if (!needsCollect_) {
        return;
    }
    needsCollect_ = false;
    // Destroying a frame may run destructors that stop other sequences: take them out first.
    std::vector<std::unique_ptr<SequenceState>> ended;
    auto keep = std::stable_partition(states_.begin(), states_.end(), [](const auto& s) {
        // A running sequence stays even when cancelled, since destroying a coroutine that is not
        // suspended is undefined.
        return !(s->finished || s->cancelled) || s->running;
    });
    for (auto it = keep; it != states_.end(); ++it) {
        ended.push_back(std::move(*it));
    }
    states_.erase(keep, states_.end());
    for (auto& s : ended) {
        if (s->owner) {
            --s->owner->liveSequences_;
        }
        if (s->root) {
            s->root.destroy();
        }
    }
}

void Scheduler::Clear() {
    for (auto& s : states_) {
        s->cancelled = true;
    }
    needsCollect_ = true;
    Collect();
}

} // namespace cd
