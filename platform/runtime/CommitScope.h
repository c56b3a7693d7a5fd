#pragma once

namespace cd {

// The writes to stored settings made while the game's code runs for one event (a callback, a
// sequence step, a button, a trigger, an animation, web or ad event, a scenario command) land
// together or not at all. Every place that calls into the game's code opens a scope:
//
//   CommitScope scope;
//   component->OnTriggerEnter(other);
//
// Scopes nest (a button shows a panel and the panel's OnEnable runs inside the button's
// handler); only the outermost one commits, as it closes, so a purchase's debit and the
// ownership written after a nested callback are one record.
//
// The runtime knows nothing of the store: whoever provides the settings (the store, as it is
// installed) sets the commit hook the outermost scope calls.
class CommitScope {
public:
    // A plain function: it runs after every outermost callback, several thousand times a frame.
    using CommitHook = void (*)();

    CommitScope() noexcept { ++depth_; }
    ~CommitScope() {
        if (--depth_ == 0 && hook_) {
            hook_();
        }
    }
    CommitScope(const CommitScope&) = delete;
    CommitScope& operator=(const CommitScope&) = delete;

    // How many scopes are open: 0 outside any event.
    static int Depth() { return depth_; }
    // Called each time the outermost scope closes (null: nothing to commit). Replaces the hook
    // set before.
    static void SetCommitHook(CommitHook hook) { hook_ = hook; }

    // Makes the code it spans a unit of its own even inside an open scope (a frame stepped by
    // a scenario command or a test): the writes made so far commit first, and every scope
    // opened inside is outermost again.
    class Detached {
    public:
        Detached();
        ~Detached();
        Detached(const Detached&) = delete;
        Detached& operator=(const Detached&) = delete;

    private:
        int outerDepth_;
    };

private:
    static inline int depth_ = 0;
    static inline CommitHook hook_ = nullptr;
};

} // namespace cd
