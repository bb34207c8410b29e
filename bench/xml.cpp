// Object XML block of 8 curves of 100 000 values (16 hexadecimal digits per value): writing the
// block file, then reading it back, in bytes of UTF-16 text per second (goal: 100 MB/s each way).
#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// At 16 digits a value, the curves alone come to 8 × 100 000 × 16 = 12.8 million characters, or
// 25.6 MB in UTF-16 before any markup.
constexpr int NbCourbes = 8;
constexpr int NbValeurs = 100000;

class TVariableBench : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    std::string Nom;
    std::vector<double> Valeurs;

    int GetNbData() const { return static_cast<int>(Valeurs.size()); }
    // Sizes the vector and zeroes it, dropping earlier values; a negative count gives an empty
    // curve. SetDonnees fills only slots that exist, so this has to run before it.
    void SetNbData(int n) { Valeurs.assign(static_cast<size_t>(std::max(n, 0)), 0.0); }
    std::string GetDonnees() const {
        static constexpr char chiffres[] = "0123456789ABCDEF";
        std::string s(Valeurs.size() * 16, '0');
        char* p = s.data();
        for (double v : Valeurs) {
            uint64_t b = std::bit_cast<uint64_t>(v);
            // Fills the group from its last digit back, taking the low four bits each time, so the
            // text reads most significant digit first: 1.0 becomes 3FF0000000000000.
            for (int k = 15; k >= 0; --k, b >>= 4)
                p[k] = chiffres[b & 0xF];
            p += 16;
        }
        return s;
    }
    void SetDonnees(std::string s) {
        // The shorter side sets the limit: 40 characters fill at most two values, the 8 left over
        // are ignored, and slots without text keep their zeros.
        size_t n = std::min(Valeurs.size(), s.size() / 16);
        for (size_t i = 0; i < n; ++i) {
            uint64_t b = 0;
            for (size_t k = 0; k < 16; ++k) {
                char c = s[16 * i + k];
                // Setting bit 0x20 folds upper case to lower, so 'F' and 'f' both give 15.
                int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                b = (b << 4) | static_cast<uint64_t>(d & 0xF);
            }
            Valeurs[i] = std::bit_cast<double>(b);
        }
    }
};

const TClasseInfo& TVariableBench::StaticClassInfo() {
    using P = TProp<TVariableBench>;
    static const TClasseInfo info(
        "TVariableBench", &TCollectionItem::StaticClassInfo(), FabriqueDe<TVariableBench>,
        {
            P::ChaineLarge("Nom", &TVariableBench::Nom),
            P::Acces("NbData", tkInteger, "Integer", &TVariableBench::GetNbData, &TVariableBench::SetNbData),
            P::Acces("Donnees", tkWString, "WideString", &TVariableBench::GetDonnees,
                     &TVariableBench::SetDonnees),
        });
    return info;
}
// Runs during static initialisation; the class description is a local static built on first call,
// so it is ready whatever the order.
TEnregistreClasse enregistre(TVariableBench::StaticClassInfo());

class TBlocBench : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TBlocBench() : TClassSauvegarde(CreateSpeed) {}
    TCollection Courbes{TVariableBench::StaticClassInfo()};
};

const TClasseInfo& TBlocBench::StaticClassInfo() {
    using P = TProp<TBlocBench>;
    static const TClasseInfo info("TBlocBench", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<TBlocBench>,
                                  {P::Objet("Courbes", "TCollection", &TBlocBench::Courbes)});
    return info;
}

void Remplit(TBlocBench& bloc) {
    bloc.Courbes.Clear();
    for (int c = 0; c < NbCourbes; ++c) {
        auto* v = static_cast<TVariableBench*>(bloc.Courbes.Add());
        v->Nom = "Courbe " + std::to_string(c);
        v->Valeurs.resize(NbValeurs);
        // Curve c is the same sine shifted by c radians, within ±1000, so each run handles
        // identical data.
        for (int i = 0; i < NbValeurs; ++i)
            v->Valeurs[static_cast<size_t>(i)] = std::sin(0.001 * i + c) * 1e3;
    }
}

// The process id keeps simultaneous runs apart; both benchmarks of one run share the name, and
// each removes the file when done.
std::string Fichier() {
    return (std::filesystem::temp_directory_path() / ("pirox-bench-xml-" + std::to_string(getpid()) + ".xml"))
        .string();
}

void BM_EcrireBloc(benchmark::State& state) {
    TBlocBench bloc;
    Remplit(bloc);
    std::string f = Fichier();
    for (auto _ : state)
        bloc.Ecrire(f, "BLOC-COURBES", true);
    // Measured once after the loop and multiplied by the iterations, which relies on each pass
    // leaving a file of the same size.
    int64_t octets = static_cast<int64_t>(std::filesystem::file_size(f));
    state.SetBytesProcessed(state.iterations() * octets);
    state.counters["octets_UTF16"] = static_cast<double>(octets);
    std::remove(f.c_str());
}
// Rates use wall-clock time, so waiting on the disk counts as well as processor time.
BENCHMARK(BM_EcrireBloc)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LireBloc(benchmark::State& state) {
    TBlocBench source;
    Remplit(source);
    std::string f = Fichier();
    source.Ecrire(f, "BLOC-COURBES", true);
    int64_t octets = static_cast<int64_t>(std::filesystem::file_size(f));
    for (auto _ : state) {
        // A new block for each pass, so its construction and destruction are part of the measured
        // time.
        TBlocBench bloc;
        bloc.Lire(f, "BLOC-COURBES");
        // The count is tested first, so Items(7), the last curve, is reached only when all eight
        // exist. Exact comparison of doubles is right here because the hexadecimal text carries
        // their very bits.
        if (bloc.Courbes.Count() != NbCourbes ||
            static_cast<TVariableBench*>(bloc.Courbes.Items(7))->Valeurs !=
                static_cast<TVariableBench*>(source.Courbes.Items(7))->Valeurs)
            state.SkipWithError("bloc relu différent");
    }
    state.SetBytesProcessed(state.iterations() * octets);
    std::remove(f.c_str());
}
BENCHMARK(BM_LireBloc)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
