#pragma once
// Reference counting: `create` functions hand out auto-released objects, owners keep them in RefPtr.
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    /// Drops one reference; deletes the object at zero.
    void release();
    /// Hands one reference to the current frame's pool, which releases it when drained.
    Ref* autorelease();
    int refCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    int refCount_ = 1;
};

/// Retaining pointer: holds one reference for as long as it points at the object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }

    RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

/// Builds, initialises and auto-releases an object; null when `init` answers false.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    if (!object->init()) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object) { objects_.push_back(object); }
    /// Releases every pooled reference (once per frame); objects pooled meanwhile wait for the next drain.
    void drain();
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

} // namespace eng
