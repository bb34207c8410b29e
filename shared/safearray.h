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
#include <mutex>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define PIROX_SAFEARRAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIROX_SAFEARRAY_ASAN 1
#endif
#endif
#ifdef PIROX_SAFEARRAY_ASAN
#include <sanitizer/asan_interface.h>
#endif

// The one missing value of the system (bit pattern FFF8000000000000, as in files written elsewhere).
inline constexpr double NaNPirox = std::bit_cast<double>(uint64_t{0xFFF8000000000000ull});

namespace safearray_detail {
inline constexpr size_t SeuilGrand = size_t{1} << 21;
inline size_t Arrondi(size_t octets) { return (octets + SeuilGrand - 1) & ~(SeuilGrand - 1); }

// Mid-size blocks (128 KB up to 2016 KB) are runs of 32 KB units inside 2 MB chunks aligned on 2 MB,
// with huge pages asked for: forty arrays of 800 KB take their first writes in twenty faults instead
// of eight thousand. Unit 0 of a chunk holds its header. Waste: under 32 KB per block and 32 KB per
// chunk; a chunk stays mapped while one of its blocks lives, so at worst a 128 KB block holds 2 MB.
inline constexpr size_t Unite = size_t{32} << 10;
inline constexpr unsigned NbUnites = SeuilGrand / Unite;
inline constexpr size_t SeuilMoyen = 4 * Unite;
inline constexpr size_t MaxMoyen = (NbUnites - 1) * Unite;

inline bool EstMoyen(size_t octets) { return octets >= SeuilMoyen && octets <= MaxMoyen; }

struct TListeTroncons;

// Bit k of `mot` is set while unit k is in use; bit 0 while a list holds the chunk. Whoever clears
// the last bit unmaps the chunk, so a block may be grown or freed by any module (each loaded
// module binds to its own list).
struct TTroncon {
    std::atomic<uint64_t> mot;
    TListeTroncons* liste;
    TTroncon* suivant;
};

// The chunks a module cuts its blocks from. An empty chunk is unmapped at once when its last block
// is freed in the module that holds it, else at that module's next allocation or free.
struct TListeTroncons {
    std::mutex verrou;
    TTroncon* premier = nullptr;
    bool fermee = false;
};

inline void Empoisonne([[maybe_unused]] void* p, [[maybe_unused]] size_t octets) {
#ifdef PIROX_SAFEARRAY_ASAN
    ASAN_POISON_MEMORY_REGION(p, octets);
#endif
}
inline void Desempoisonne([[maybe_unused]] void* p, [[maybe_unused]] size_t octets) {
#ifdef PIROX_SAFEARRAY_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, octets);
#endif
}

inline char* Unites(TTroncon* t, unsigned u) { return reinterpret_cast<char*>(t) + size_t{u} * Unite; }
// Units u to u + k - 1 (k < 64).
inline uint64_t Masque(unsigned u, unsigned k) { return ((uint64_t{1} << k) - 1) << u; }

inline void Demappe(TTroncon* t) {
    Desempoisonne(t, SeuilGrand);
    munmap(t, SeuilGrand);
}

// A fresh chunk aligned on 2 MB (the kernel usually aligns such mappings itself).
inline void* MappeTroncon() {
    void* p = mmap(nullptr, SeuilGrand, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    if (reinterpret_cast<uintptr_t>(p) & (SeuilGrand - 1)) {
        munmap(p, SeuilGrand);
        p = mmap(nullptr, 2 * SeuilGrand, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t debut = reinterpret_cast<uintptr_t>(p);
        const uintptr_t aligne = (debut + SeuilGrand - 1) & ~uintptr_t{SeuilGrand - 1};
        if (aligne > debut) munmap(p, aligne - debut);
        munmap(reinterpret_cast<void*>(aligne + SeuilGrand), debut + SeuilGrand - aligne);
        p = reinterpret_cast<void*>(aligne);
    }
    madvise(p, SeuilGrand, MADV_HUGEPAGE);
    Empoisonne(static_cast<char*>(p) + Unite, SeuilGrand - Unite);
    return p;
}

// Empty chunks of the list unmapped. The list's lock is held.
inline void Balaie(TListeTroncons& l) {
    for (TTroncon** q = &l.premier; *q;) {
        TTroncon* t = *q;
        uint64_t vide = 1;
        if (t->mot.compare_exchange_strong(vide, 0)) {
            *q = t->suivant;
            Demappe(t);
        } else {
            q = &t->suivant;
        }
    }
}

// When a module ends, its empty chunks are unmapped and the others left to their last block.
inline void FermeListe(TListeTroncons& l) {
    std::lock_guard verrou(l.verrou);
    for (TTroncon* t = l.premier; t;) {
        TTroncon* suivant = t->suivant;
        if (t->mot.fetch_and(~uint64_t{1}) == 1) Demappe(t);
        t = suivant;
    }
    l.premier = nullptr;
    l.fermee = true;
}

struct TFinListe {
    TListeTroncons* l;
    ~TFinListe() { FermeListe(*l); }
};

// This module's list: never destroyed (a thread may still free a block while the module ends).
inline TListeTroncons& ListeDuModule() {
    alignas(TListeTroncons) static unsigned char place[sizeof(TListeTroncons)];
    static TListeTroncons* l = new (place) TListeTroncons;
    static TFinListe fin{l};
    return *l;
}

// k consecutive free units (k <= 63) in a chunk, or -1.
inline int Place(uint64_t mot, unsigned k) {
    uint64_t libres = ~(mot | 1);
    for (unsigned pas = 1; pas < k && libres;) {
        const unsigned d = std::min(pas, k - pas);
        libres &= libres >> d;
        pas += d;
    }
    return libres ? std::countr_zero(libres) : -1;
}

// A block of k units, in the fullest chunk of the list it fits in.
inline void* AlloueMoyen(unsigned k, TListeTroncons& l) {
    std::lock_guard verrou(l.verrou);
    for (;;) {
        TTroncon* choisi = nullptr;
        uint64_t mot = 0;
        int u = -1, pleinesChoisi = -1;
        for (TTroncon* t = l.premier; t; t = t->suivant) {
            const uint64_t m = t->mot.load(std::memory_order_acquire);
            const int pleines = std::popcount(m);
            if (pleines <= pleinesChoisi) continue;
            const int v = Place(m, k);
            if (v < 0) continue;
            choisi = t;
            mot = m;
            u = v;
            pleinesChoisi = pleines;
        }
        if (!choisi) break;
        // Blocks freed meanwhile only clear bits: the run found is still free unless the word moved.
        if (choisi->mot.compare_exchange_strong(mot, mot | Masque(static_cast<unsigned>(u), k))) {
            Balaie(l);
            void* p = Unites(choisi, static_cast<unsigned>(u));
            Desempoisonne(p, size_t{k} * Unite);
            return p;
        }
    }
    // Once the module has ended, its new chunks belong to no list.
    TTroncon* t = new (MappeTroncon()) TTroncon{Masque(1, k) | (l.fermee ? 0 : 1), l.fermee ? nullptr : &l,
                                                l.fermee ? nullptr : l.premier};
    if (!l.fermee) l.premier = t;
    void* p = Unites(t, 1);
    Desempoisonne(p, size_t{k} * Unite);
    return p;
}

inline TTroncon* TronconDe(void* p) {
    return reinterpret_cast<TTroncon*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{SeuilGrand - 1});
}
inline unsigned UniteDe(void* p) {
    return static_cast<unsigned>((reinterpret_cast<uintptr_t>(p) & (SeuilGrand - 1)) / Unite);
}

// Grows a block in place when the units after it are free.
inline bool EtendMoyen(void* p, size_t ancienOctets, size_t octets) {
    TTroncon* t = TronconDe(p);
    const unsigned u = UniteDe(p), k = static_cast<unsigned>(ancienOctets / Unite),
                   n = static_cast<unsigned>(octets / Unite);
    if (u + n > NbUnites) return false;
    const uint64_t ajout = Masque(u + k, n - k);
    uint64_t mot = t->mot.load(std::memory_order_relaxed);
    do {
        if (mot & ajout) return false;
    } while (!t->mot.compare_exchange_weak(mot, mot | ajout));
    Desempoisonne(Unites(t, u + k), octets - ancienOctets);
    return true;
}

inline void LibereMoyen(void* p, size_t octets) {
    TTroncon* t = TronconDe(p);
    // Read while the block still holds the chunk.
    TListeTroncons* liste = t->liste;
    Empoisonne(p, octets);
    const uint64_t bits = Masque(UniteDe(p), static_cast<unsigned>(octets / Unite));
    const uint64_t reste = t->mot.fetch_and(~bits, std::memory_order_acq_rel) & ~bits;
    if (reste == 0) {
        Demappe(t);
    } else if (reste == 1 && liste == &ListeDuModule()) {
        std::lock_guard verrou(liste->verrou);
        Balaie(*liste);
    }
}

inline void Libere(void* p, size_t octets) {
    if (!p) return;
    if (octets < SeuilMoyen)
        std::free(p);
    else if (octets <= MaxMoyen)
        LibereMoyen(p, octets);
    else
        munmap(p, octets);
}

// Large blocks (more than 2016 KB) are mapped directly with transparent huge pages asked for, and
// growing moves their pages without copying them. Their `octets` is rounded up to 2 MB, a mid-size
// block's to 32 KB (the size to give back). Values up to the smaller size stay.
inline void* Alloue(void* ancien, size_t ancienOctets, size_t& octets) {
    if (ancien && octets <= ancienOctets && ancienOctets >= SeuilMoyen) {
        octets = ancienOctets;
        return ancien;
    }
    if (octets < SeuilMoyen && ancienOctets < SeuilMoyen) {
        void* p = std::realloc(ancien, octets);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p;
    if (octets <= MaxMoyen) {
        octets = (octets + Unite - 1) & ~(Unite - 1);
        if (ancien && EstMoyen(ancienOctets) && EtendMoyen(ancien, ancienOctets, octets)) return ancien;
        p = AlloueMoyen(static_cast<unsigned>(octets / Unite), ListeDuModule());
    } else {
        octets = Arrondi(octets);
        if (ancien && ancienOctets > MaxMoyen) {
            p = mremap(ancien, ancienOctets, octets, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) throw std::bad_alloc();
            madvise(p, octets, MADV_HUGEPAGE);
            return p;
        }
        p = mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        madvise(p, octets, MADV_HUGEPAGE);
    }
    if (ancien) {
        std::memcpy(p, ancien, std::min(ancienOctets, octets));
        Libere(ancien, ancienOctets);
    }
    return p;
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
    // locked; std::bad_alloc when memory runs out (the array is then unchanged). Room grows by half;
    // large blocks move without copying their pages, mid-size ones grow in place when they can.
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
    // Sizes to n within the room, writing nothing: the cells past the old size keep what the caller
    // wrote there through Data() (a large reader fills fresh memory once). The values do not move,
    // so a lock does not prevent it. False when n exceeds the room.
    bool Etend(size_t n) noexcept {
        if (n > capacite_) return false;
        taille_ = n;
        return true;
    }
    size_t Capacite() const noexcept { return capacite_; }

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
