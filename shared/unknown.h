// Reference-counted interfaces crossing library boundaries: the base interface, a counted pointer,
// and the base object every exported object derives from.
#pragma once

#include "shared/guid.h"
#include "shared/safecall.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#define PIROX_IID(text)                                                                                   \
    static constexpr TGUID IID = GuidLiteral(text);

struct IUnknown {
    PIROX_IID("{00000000-0000-0000-C000-000000000046}")
    virtual HRESULT QueryInterface(const TGUID& iid, void** out) noexcept = 0;
    virtual uint32_t AddRef() noexcept = 0;
    virtual uint32_t Release() noexcept = 0;

protected:
    ~IUnknown() = default;
};

// Counted pointer to an interface (AddRef on copy, Release on reset).
template <class T> class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    ComPtr(T* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) noexcept : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) noexcept : ComPtr(static_cast<T*>(o.Get())) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& o) noexcept {
        ComPtr(o).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept {
        ComPtr(std::move(o)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p) noexcept {
        ComPtr(p).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    void Reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }
    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator==(const ComPtr& o) const noexcept { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }

    // Address for an out-parameter: releases what is held first.
    T** Put() noexcept {
        Reset();
        return &p_;
    }
    // Takes ownership of a pointer that already carries a reference for us.
    static ComPtr Attach(T* p) noexcept {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    T* Detach() noexcept { return std::exchange(p_, nullptr); }

    // QueryInterface by the target's identifier; empty when the object does not offer it.
    template <class U> ComPtr<U> As() const noexcept {
        ComPtr<U> r;
        if (p_) {
            void* out = nullptr;
            if (p_->QueryInterface(U::IID, &out) == S_OK) r = ComPtr<U>::Attach(static_cast<U*>(out));
        }
        return r;
    }

private:
    T* p_ = nullptr;
};

// Hands out a new reference through an out-parameter (the caller owns it).
template <class T, class U> inline void ComOut(T** out, const ComPtr<U>& p) noexcept {
    if (!out) return;
    *out = p.Get();
    if (*out) (*out)->AddRef();
}

// Reference-counted base. Derived classes list their interfaces in QueryInterface through
// QueryInterfaceImpl<I1, I2, ...>(this, iid, out).
class TInterface_Object {
public:
    TInterface_Object() = default;
    TInterface_Object(const TInterface_Object&) = delete;
    TInterface_Object& operator=(const TInterface_Object&) = delete;
    virtual ~TInterface_Object() = default;

    uint32_t DoAddRef() noexcept { return ++refCount_; }
    uint32_t DoRelease() noexcept {
        uint32_t n = --refCount_;
        if (n == 0) delete this;
        return n;
    }
    uint32_t RefCount() const noexcept { return refCount_; }

private:
    std::atomic<uint32_t> refCount_{0};
};

namespace com_detail {
template <class Obj, class I, class... Rest> bool Find(Obj* self, const TGUID& iid, void** out) {
    if (iid == I::IID) {
        *out = static_cast<I*>(self);
        return true;
    }
    if constexpr (sizeof...(Rest) > 0) return Find<Obj, Rest...>(self, iid, out);
    return false;
}
} // namespace com_detail

// Answers IUnknown through the first listed interface, then each listed interface by its identifier.
template <class First, class... Rest, class Obj>
HRESULT QueryInterfaceImpl(Obj* self, const TGUID& iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::IID) {
        *out = static_cast<IUnknown*>(static_cast<First*>(self));
    } else if (!com_detail::Find<Obj, First, Rest...>(self, iid, out)) {
        return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(*reinterpret_cast<First**>(out))->AddRef();
    return S_OK;
}

// Declares AddRef/Release/QueryInterface for a class deriving from TInterface_Object and the
// listed interfaces.
#define PIROX_COM_OBJECT(...)                                                                             \
    uint32_t AddRef() noexcept override { return DoAddRef(); }                                           \
    uint32_t Release() noexcept override { return DoRelease(); }                                         \
    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override {                             \
        return QueryInterfaceImpl<__VA_ARGS__>(this, iid, out);                                            \
    }

// Base of every object crossing a library boundary: built, then Initialize'd.
class TExceptionCOM : public TInterface_Object {
public:
    // Builds an object and runs its Initialize; the result holds one reference.
    template <class T, class... Args> static ComPtr<T> Create(Args&&... args) {
        ComPtr<T> p(new T(std::forward<Args>(args)...));
        p->Initialize();
        return p;
    }
    virtual void Initialize() {}
};
