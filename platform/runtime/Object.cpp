/*
 * Numbers objects from 1 upward and ends their life tokens on destruction.
 */
#include "platform/runtime/Object.h"

namespace cd {
namespace {
uint64_t nextObjectId = 1;
}

Object::Object() : life_(std::make_shared<LifeToken>()), id_(nextObjectId++) {}

Object::~Object() {
    life_->alive = false;
}

} // namespace cd
