#include "document/base/fctsafearrayofdouble.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {
// A growth of at least this many bytes has its new pages faulted in by one call: each fault taken
// while filling them one 4 KB page after the other is dear, the more so on a virtual machine.
constexpr size_t kPrepareMinimum = size_t{64} << 10;

// The pages of [debut, debut + octets) faulted in writable at once, their content kept. A kernel
// without it leaves the faults to the writes.
void Prepare(void* debut, size_t octets) {
#ifdef MADV_POPULATE_WRITE
    static std::atomic<bool> refuse{false};
    static const long page = sysconf(_SC_PAGESIZE);
    if (octets < kPrepareMinimum || refuse.load(std::memory_order_relaxed) || page <= 0) return;
    const auto p = static_cast<uintptr_t>(page);
    const uintptr_t a = (reinterpret_cast<uintptr_t>(debut) + p - 1) / p * p;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(debut) + octets) / p * p;
    if (b <= a) return;
    if (madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
        refuse.store(true, std::memory_order_relaxed);
#else
    (void)debut;
    (void)octets;
#endif
}

// Huge pages asked for are given: the system's setting for them is not "never".
bool PagesGeantes() {
    static const bool oui = [] {
        std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string reglage;
        return std::getline(f, reglage) && reglage.find("[never]") == std::string::npos;
    }();
    return oui;
}
} // namespace

std::unique_ptr<TSafeArrayDouble> TFctSafeArrayOfDouble::CreatePSA(int64_t taille) {
    auto a = std::make_unique<TSafeArrayDouble>();
    if (!RedimPSA(a.get(), taille)) throw std::bad_alloc();
    return a;
}

bool TFctSafeArrayOfDouble::RedimPSA(TSafeArrayDouble* a, int64_t taille) {
    if (!a) return false;
    const size_t n = taille > 0 ? static_cast<size_t>(taille) : 0, avant = a->Size();
    if (n > avant && (n - avant) * sizeof(double) >= kPrepareMinimum && !a->Locked()) {
        // Room as the array's own growth makes it, then its new part made present, unless it lies on
        // huge pages: their first write takes one fault per 2 MB, and the fill is that write.
        a->Reserve(std::max(n, avant + avant / 2 + 16));
        if (n * sizeof(double) < safearray_detail::SeuilMoyen || !PagesGeantes())
            Prepare(a->Data() + avant, (n - avant) * sizeof(double));
    }
    return a->Redim(n);
}

std::unique_ptr<TSafeArrayDouble> TFctSafeArrayOfDouble::SansNan(const TSafeArrayDouble* a) {
    size_t n = 0;
    const size_t total = a ? a->Size() : 0;
    for (size_t i = 0; i < total; ++i)
        if (std::isfinite((*a)[i])) ++n;
    auto r = CreatePSA(static_cast<int64_t>(n));
    size_t k = 0;
    for (size_t i = 0; i < total; ++i)
        if (std::isfinite((*a)[i])) (*r)[k++] = (*a)[i];
    return r;
}

namespace {
// Searches a crossing of the mean from p (never past fin). True when one is found at p.
bool Croisement(const double* v, int64_t& p, int64_t fin, bool bas, double m, double s) {
    // NaN compares false, so a NaN stops each wait: as the comparisons of the original loops.
    if (bas) {
        while (p < fin && v[p] >= s) ++p;
        while (p < fin && v[p] < m) ++p;
        return p < fin && v[p] > m;
    }
    while (p < fin && v[p] <= s) ++p;
    while (p < fin && v[p] > m) ++p;
    return p < fin && v[p] < m;
}
} // namespace

bool DetectionPeriodes(const double* v, int64_t debut, int64_t fin, double hysteresisMin, int64_t& nb,
                       double moyenne, int64_t& indexDebut, int64_t& indexFin) {
    indexDebut = -1;
    indexFin = -1;
    if (fin < debut) return false;
    const bool illimite = nb == 0;
    double m = moyenne;
    if (illimite) {
        double somme = 0;
        for (int64_t i = debut; i <= fin; ++i) somme += v[i];
        m = somme / static_cast<double>(fin - debut + 1);
    }
    double mini = std::numeric_limits<double>::infinity(), maxi = -mini;
    for (int64_t i = debut; i <= fin; ++i)
        if (std::isfinite(v[i])) {
            mini = std::min(mini, v[i]);
            maxi = std::max(maxi, v[i]);
        }
    const bool bas = !(v[debut] >= m);
    const double etendue = std::isfinite(maxi - mini) ? std::fabs(maxi - mini) : 0.0;
    const double h = std::max({std::fabs(m) * 0.01, etendue * 0.01, hysteresisMin});
    const double s = bas ? m - h : m + h;
    int64_t p = debut;
    if (!Croisement(v, p, fin, bas, m, s)) return false;
    const int64_t start = p;
    int64_t fini = -1, compte = 0;
    int64_t reste = nb;
    p = start + 2;
    while ((illimite || reste > 0) && p < fin) {
        if (Croisement(v, p, fin, bas, m, s) && p > start + 2) {
            fini = p;
            ++compte;
            if (!illimite) --reste;
        }
        ++p;
    }
    if (compte > 0 && (illimite || reste == 0)) {
        indexDebut = start;
        indexFin = fini;
        nb = compte;
        return true;
    }
    return false;
}

bool TFctSafeArrayOfDouble::MiniMaxi(const TSafeArrayDouble* a, double& mini, double& maxi) {
    const size_t total = a ? a->Size() : 0;
    const double* v = total ? a->Data() : nullptr;
    size_t i = 0;
    while (i < total && !std::isfinite(v[i])) ++i;
    if (i == total) return false;
    double mn = v[i], mx = v[i];
    for (; i < total; ++i)
        if (std::isfinite(v[i])) {
            mn = std::min(mn, v[i]);
            mx = std::max(mx, v[i]);
        }
    mini = mn;
    maxi = mx;
    return true;
}

void TFctSafeArrayOfDouble::CalculerMiniMaxi(const TSafeArrayDouble* a, double& mini, double& maxi, double& moy,
                                             double& eff) {
    auto finies = SansNan(a);
    const int64_t n = finies->Length();
    if (n == 0) return;
    const double* v = finies->Data();
    double mn = v[0], mx = v[0], somme = 0;
    for (int64_t i = 0; i < n; ++i) {
        mn = std::min(mn, v[i]);
        mx = std::max(mx, v[i]);
        somme += v[i];
    }
    mini = mn;
    maxi = mx;
    moy = somme / static_cast<double>(n);
    eff = std::numeric_limits<double>::quiet_NaN();
    if (n > 1) {
        int64_t nb = 0, d = -1, f = -1;
        if (DetectionPeriodes(v, 0, n - 1, 0.015, nb, 0, d, f)) {
            double s2 = 0;
            for (int64_t i = d; i <= f; ++i) s2 += v[i] * v[i];
            eff = std::sqrt(s2 / static_cast<double>(f - d + 1));
        }
    }
    if (std::isnan(eff)) eff = NaNPirox;
}
