// Column of doubles shared between the document and its users (drivers write samples in place).
// One dimension, lower bound 0. While locked it cannot be resized, so a pointer taken under a lock
// stays valid.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// The one missing value of the system (bit pattern FFF8000000000000, as in files written elsewhere).
inline constexpr double NaNPirox = std::bit_cast<double>(uint64_t{0xFFF8000000000000ull});

class TSafeArrayDouble {
public:
    TSafeArrayDouble() = default;
    explicit TSafeArrayDouble(size_t n) : valeurs_(n, NaNPirox) {}
    TSafeArrayDouble(const TSafeArrayDouble&) = delete;
    TSafeArrayDouble& operator=(const TSafeArrayDouble&) = delete;

    int32_t Length() const noexcept { return static_cast<int32_t>(valeurs_.size()); }
    size_t Size() const noexcept { return valeurs_.size(); }
    double* Data() noexcept { return valeurs_.data(); }
    const double* Data() const noexcept { return valeurs_.data(); }
    double& operator[](size_t i) noexcept { return valeurs_[i]; }
    double operator[](size_t i) const noexcept { return valeurs_[i]; }

    // Resizes in place: values up to the new size stay, new cells are NaN. Refused (false) while
    // locked; std::bad_alloc when memory runs out (the array is then unchanged).
    bool Redim(size_t n) {
        if (verrous_.load() != 0) return false;
        valeurs_.resize(n, NaNPirox);
        return true;
    }
    // Room for n values without moving them (growth one value at a time stays amortised constant).
    void Reserve(size_t n) {
        if (verrous_.load() == 0) valeurs_.reserve(n);
    }

    void Lock() noexcept { ++verrous_; }
    void Unlock() noexcept { --verrous_; }
    bool Locked() const noexcept { return verrous_.load() != 0; }

private:
    std::vector<double> valeurs_;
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
