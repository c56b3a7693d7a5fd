#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace cd {

// Shared by an object and every reference to it, so that a reference reads null once the
// object is destroyed, however many copies of the reference exist.
struct LifeToken {
    bool alive = true;
};

// Base of scene objects and components: a name, an id and a life token.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return id_; }
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

protected:
    void MarkDead() { life_->alive = false; }
    friend class Runtime;

private:
    std::shared_ptr<LifeToken> life_;
    uint64_t id_;
};

} // namespace cd
