#include "base/Ref.h"

#include "base/Assert.h"

namespace eng {

void Ref::release() {
    if (!ENG_ASSERT(refCount_ > 0, "Ref::release() - reference count already zero")) return;
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Swap first: a destructor may auto-release new objects while we release.
    draining_.swap(objects_);
    for (Ref* object : draining_) object->release();
    draining_.clear();
}

} // namespace eng
