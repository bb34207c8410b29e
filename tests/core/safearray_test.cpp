// Value arrays: resizing across the block sizes, refusals, several threads, memory given back.
#include "shared/safearray.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <latch>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {
using namespace safearray_detail;

constexpr size_t kParOctet = sizeof(double);

// Is the page at p mapped?
bool Mappe(const void* p) {
    unsigned char etat;
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{4095});
    return mincore(page, 4096, &etat) == 0 || errno != ENOMEM;
}

std::set<TTroncon*> TronconsListes(TListeTroncons& l) {
    std::lock_guard verrou(l.verrou);
    std::set<TTroncon*> r;
    for (TTroncon* t = l.premier; t; t = t->suivant) r.insert(t);
    return r;
}

// Values i * 0.5 below `avant`, NaN from there up to the size.
void Verifie(const TSafeArrayDouble& a, size_t avant, const char* cas, size_t etape) {
    for (size_t i = 0; i < a.Size(); ++i) {
        if (i < avant) {
            ASSERT_EQ(a[i], static_cast<double>(i) * 0.5) << cas << " step " << etape << " cell " << i;
        } else {
            ASSERT_EQ(std::bit_cast<uint64_t>(a[i]), std::bit_cast<uint64_t>(NaNPirox))
                << cas << " step " << etape << " cell " << i;
        }
    }
}
} // namespace

// Each path of sizes crosses the small (malloc), mid-size (chunk units) and large (own mapping)
// blocks and their edges: kept values stay, new cells are the missing value, even where a shrink
// left old values in the room.
TEST(SafeArray, RedimensionnementsAuTraversDesTailles) {
    const size_t moyenMin = SeuilMoyen / kParOctet, moyenMax = MaxMoyen / kParOctet,
                 grand = SeuilGrand / kParOctet;
    const struct Cas {
        const char* nom;
        std::vector<size_t> tailles;
    } cas[] = {
        {"petit vers moyen", {10, moyenMin - 1, moyenMin, moyenMin + 1}},
        {"moyen en place", {moyenMin, moyenMin + 4096, 50'000, 100'000, moyenMax}},
        {"moyen vers grand", {100'000, moyenMax, moyenMax + 1, grand, grand + 1, 3 * grand}},
        {"petit vers grand", {3, 400'000, 1'200'000}},
        {"reduit puis regrandit", {100'000, 5, 0, 90'000, 100'000, 16}},
        {"grand puis petit", {grand + 7, 64, moyenMin - 1, grand + 8}},
    };
    for (const auto& c : cas) {
        TSafeArrayDouble a;
        size_t avant = 0;
        for (size_t etape = 0; etape < c.tailles.size(); ++etape) {
            const size_t n = c.tailles[etape];
            ASSERT_TRUE(a.Redim(n)) << c.nom;
            ASSERT_EQ(a.Size(), n) << c.nom;
            Verifie(a, std::min(avant, n), c.nom, etape);
            if (HasFatalFailure()) return;
            for (size_t i = 0; i < n; ++i) a[i] = static_cast<double>(i) * 0.5;
            avant = n;
        }
    }
}

// Blocks of one list share a chunk; a block grows in place while the units after it are free.
TEST(SafeArray, BlocsMoyensPartagentUnTronconEtGrandissentEnPlace) {
    TListeTroncons liste;
    void* a = AlloueMoyen(4, liste);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % Unite, 0u);
    EXPECT_TRUE(EtendMoyen(a, 4 * Unite, 6 * Unite));
    void* b = AlloueMoyen(4, liste);
    EXPECT_EQ(TronconDe(b), TronconDe(a));
    EXPECT_EQ(static_cast<char*>(b), static_cast<char*>(a) + 6 * Unite);
    EXPECT_FALSE(EtendMoyen(a, 6 * Unite, 7 * Unite));
    // 53 units left: a block of 54 takes a new chunk, one of 53 the last units of the first.
    void* c = AlloueMoyen(54, liste);
    EXPECT_NE(TronconDe(c), TronconDe(a));
    void* d = AlloueMoyen(53, liste);
    EXPECT_EQ(TronconDe(d), TronconDe(a));
    EXPECT_FALSE(EtendMoyen(c, 54 * Unite, 64 * Unite));
    const std::pair<void*, size_t> blocs[] = {{a, 6}, {b, 4}, {c, 54}, {d, 53}};
    for (auto [p, k] : blocs) Libere(p, k * Unite);
    FermeListe(liste);
    EXPECT_FALSE(Mappe(TronconDe(a)));
    EXPECT_FALSE(Mappe(TronconDe(c)));
}

// A locked array refuses any resize and keeps its room; running out of memory throws and leaves the
// array as it was.
TEST(SafeArray, VerrouEtManqueDeMemoireLaissentLeTableauIntact) {
    for (size_t n : {size_t{100}, size_t{100'000}, size_t{300'000}}) {
        TSafeArrayDouble a(n);
        for (size_t i = 0; i < n; ++i) a[i] = static_cast<double>(i) * 0.5;
        const double* data = a.Data();
        {
            TSafeArrayLock verrou(&a);
            EXPECT_FALSE(a.Redim(n * 3)) << n;
            EXPECT_FALSE(a.Redim(1)) << n;
            a.Reserve(n * 3);
            EXPECT_EQ(a.Data(), data) << n;
        }
        EXPECT_THROW(a.Redim(size_t{1} << 56), std::bad_alloc) << n;
        EXPECT_THROW(a.Redim(SIZE_MAX / 2), std::bad_alloc) << n;
        ASSERT_EQ(a.Size(), n);
        EXPECT_EQ(a.Data(), data) << n;
        Verifie(a, n, "intact", 0);
    }
}

// Threads allocate, grow and free arrays of every size, some freed by another thread than the one
// that made them; every array keeps its own values, and every chunk made is unmapped at the end.
TEST(SafeArray, PlusieursThreadsPuisMemoireRendue) {
    TListeTroncons& liste = ListeDuModule();
    const auto avant = TronconsListes(liste);
    constexpr int kThreads = 6, kTours = 150;
    std::vector<std::vector<std::unique_ptr<TSafeArrayDouble>>> confies(kThreads);
    std::mutex verrouConfies;
    std::set<TTroncon*> vus;
    std::mutex verrouVus;
    // Every thread started before any chunk comes and goes: no stack lands where a chunk was.
    std::latch depart(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            depart.arrive_and_wait();
            std::mt19937 alea(static_cast<unsigned>(t) + 1);
            const size_t tailles[] = {100, 16'000, 16'384, 20'000, 100'000, 200'000, 252'000, 300'000};
            std::vector<std::unique_ptr<TSafeArrayDouble>> miens;
            std::set<TTroncon*> troncons;
            for (int tour = 0; tour < kTours; ++tour) {
                const size_t n = tailles[alea() % std::size(tailles)];
                auto a = std::make_unique<TSafeArrayDouble>(n);
                const double marque = t * 1000 + tour;
                for (size_t i = 0; i < n; i += 97) (*a)[i] = marque;
                if (alea() % 3 == 0) {
                    const size_t m = n + n / 2;
                    a->Redim(m);
                    if (std::isnan((*a)[m - 1]) == false) ADD_FAILURE() << "new cell not missing";
                }
                if (a->Size() * kParOctet >= SeuilMoyen) troncons.insert(TronconDe(a->Data()));
                for (size_t i = 0; i < n; i += 97)
                    if ((*a)[i] != marque) {
                        ADD_FAILURE() << "value lost in thread " << t;
                        break;
                    }
                miens.push_back(std::move(a));
                if (miens.size() > 8) {
                    const size_t k = alea() % miens.size();
                    if (alea() % 2) {
                        std::lock_guard verrou(verrouConfies);
                        confies[(static_cast<size_t>(t) + 1) % kThreads].push_back(std::move(miens[k]));
                    }
                    miens.erase(miens.begin() + static_cast<std::ptrdiff_t>(k));
                }
                std::vector<std::unique_ptr<TSafeArrayDouble>> recus;
                {
                    std::lock_guard verrou(verrouConfies);
                    recus.swap(confies[static_cast<size_t>(t)]);
                }
                recus.clear();
            }
            miens.clear();
            std::lock_guard verrou(verrouVus);
            vus.insert(troncons.begin(), troncons.end());
        });
    for (auto& th : threads) th.join();
    confies.clear();
    EXPECT_EQ(TronconsListes(liste), avant);
    size_t rendus = 0;
    for (TTroncon* t : vus)
        if (!avant.count(t)) {
            EXPECT_FALSE(Mappe(t)) << static_cast<void*>(t);
            ++rendus;
        }
    EXPECT_GT(rendus, 0u);
}

// A block of another module's list freed here: its empty chunk waits for that module's next call,
// and once that module has ended, the last block freed unmaps its chunk.
TEST(SafeArray, BlocsDUnAutreModule) {
    TListeTroncons autre;
    void* p = AlloueMoyen(5, autre);
    void* q = AlloueMoyen(59, autre);
    ASSERT_NE(TronconDe(q), TronconDe(p));
    Libere(p, 5 * Unite);
    EXPECT_TRUE(Mappe(TronconDe(p)));
    void* r = AlloueMoyen(4, autre);
    EXPECT_EQ(TronconDe(r), TronconDe(q));
    EXPECT_FALSE(Mappe(TronconDe(p)));
    FermeListe(autre);
    EXPECT_EQ(autre.premier, nullptr);
    Libere(q, 59 * Unite);
    EXPECT_TRUE(Mappe(TronconDe(r)));
    Libere(r, 4 * Unite);
    EXPECT_FALSE(Mappe(TronconDe(r)));
    // A module that has ended still gives blocks, from chunks no list holds.
    void* s = AlloueMoyen(4, autre);
    EXPECT_EQ(autre.premier, nullptr);
    Libere(s, 4 * Unite);
    EXPECT_FALSE(Mappe(TronconDe(s)));
}
