// Column of doubles shared between the document and its users (drivers write samples in place).
// One dimension, lower bound 0. While locked it cannot be resized, so a pointer taken under a lock
// stays valid.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

// The one missing value of the system (bit pattern FFF8000000000000, as in files written elsewhere).
inline constexpr double NaNPirox = std::bit_cast<double>(uint64_t{0xFFF8000000000000ull});

namespace safearray_detail {
inline constexpr size_t SeuilGrand = size_t{1} << 21;
inline size_t Arrondi(size_t octets) { return (octets + SeuilGrand - 1) & ~(SeuilGrand - 1); }

// Large blocks (2 MB and more) are mapped directly with transparent huge pages asked for: the first
// touches of a long column then cost one page fault per 2 MB instead of one per 4 KB, and growing moves
// the pages without copying them. `octets` of a large block is rounded up to 2 MB (the size to give back).
inline void* Alloue(void* ancien, size_t ancienOctets, size_t& octets) {
    if (octets < SeuilGrand) {
        void* p = std::realloc(ancien, octets);
        if (!p) throw std::bad_alloc();
        return p;
    }
    octets = Arrondi(octets);
    void* p;
    if (ancien && ancienOctets >= SeuilGrand) {
        p = mremap(ancien, ancienOctets, octets, MREMAP_MAYMOVE);
    } else {
        p = mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED && ancien) {
            std::memcpy(p, ancien, ancienOctets);
            std::free(ancien);
        }
    }
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, octets, MADV_HUGEPAGE);
    return p;
}
inline void Libere(void* p, size_t octets) {
    if (!p) return;
    if (octets >= SeuilGrand)
        munmap(p, octets);
    else
        std::free(p);
}

// A scratch buffer of trivial values, allocated as above.
template <class T> class TTampon {
public:
    explicit TTampon(size_t n) : octets_(n * sizeof(T)) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        p_ = static_cast<T*>(Alloue(nullptr, 0, octets_));
    }
    ~TTampon() { Libere(p_, octets_); }
    TTampon(const TTampon&) = delete;
    TTampon& operator=(const TTampon&) = delete;
    T* Data() noexcept { return p_; }

private:
    size_t octets_;
    T* p_;
};
} // namespace safearray_detail

class TSafeArrayDouble {
public:
    TSafeArrayDouble() = default;
    explicit TSafeArrayDouble(size_t n) {
        if (!Redim(n)) throw std::bad_alloc();
    }
    TSafeArrayDouble(const TSafeArrayDouble&) = delete;
    TSafeArrayDouble& operator=(const TSafeArrayDouble&) = delete;
    ~TSafeArrayDouble() { safearray_detail::Libere(valeurs_, capacite_ * sizeof(double)); }

    int32_t Length() const noexcept { return static_cast<int32_t>(taille_); }
    size_t Size() const noexcept { return taille_; }
    double* Data() noexcept { return valeurs_; }
    const double* Data() const noexcept { return valeurs_; }
    double& operator[](size_t i) noexcept { return valeurs_[i]; }
    double operator[](size_t i) const noexcept { return valeurs_[i]; }

    // Resizes in place: values up to the new size stay, new cells are NaN. Refused (false) while
    // locked; std::bad_alloc when memory runs out (the array is then unchanged). Room grows by
    // doubling, through realloc, which moves large blocks without copying them.
    bool Redim(size_t n) {
        if (verrous_.load(std::memory_order_relaxed) != 0) return false;
        if (n > capacite_) Agrandit(std::max(n, capacite_ + capacite_ / 2 + 16));
        if (n > taille_) std::fill(valeurs_ + taille_, valeurs_ + n, NaNPirox);
        taille_ = n;
        return true;
    }
    // Room for n values without moving them.
    void Reserve(size_t n) {
        if (verrous_.load() == 0 && n > capacite_) Agrandit(n);
    }

    void Lock() noexcept { ++verrous_; }
    void Unlock() noexcept { --verrous_; }
    bool Locked() const noexcept { return verrous_.load() != 0; }

private:
    void Agrandit(size_t capacite) {
        if (capacite > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
        size_t octets = capacite * sizeof(double);
        valeurs_ = static_cast<double*>(safearray_detail::Alloue(valeurs_, capacite_ * sizeof(double), octets));
        capacite_ = octets / sizeof(double);
    }

    double* valeurs_ = nullptr;
    size_t taille_ = 0;
    size_t capacite_ = 0;
    std::atomic<int32_t> verrous_{0};
};

using PSafeArray = TSafeArrayDouble*;

// Holds a lock on an array for a scope.
class TSafeArrayLock {
public:
    explicit TSafeArrayLock(PSafeArray a) noexcept : a_(a) {
        if (a_) a_->Lock();
    }
    ~TSafeArrayLock() {
        if (a_) a_->Unlock();
    }
    TSafeArrayLock(const TSafeArrayLock&) = delete;
    TSafeArrayLock& operator=(const TSafeArrayLock&) = delete;

private:
    PSafeArray a_;
};
