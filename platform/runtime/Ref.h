#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

#include "platform/runtime/Object.h"

namespace cd {

// A reference to a scene object or component that reads null once its target is destroyed
// (the platform's "== null" on destroyed objects). Scene files fill these by path.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.Token()) {}

    T* get() const { return (ptr_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferenced a null or destroyed reference");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? static_cast<const Object*>(target)->Life() : nullptr;
    }

    // For the reflection layer: the stored pointer and token, alive or not.
    T* Raw() const { return ptr_; }
    const std::shared_ptr<LifeToken>& Token() const { return life_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

} // namespace cd
