// Speed of reading the sibling program's curve files: four curves of 100,000 points (one recording
// each) read from a ".kce" file, alone and into a document. Goal: under 500 ms. And a file of 200,000
// acquisition markers (four recordings) opened into a document. Goal: under a second.
#include "banc.h"
#include "core/program/fichiersce/courbesce.h"
#include "core/program/fichiersce/importce.h"
#include "shared/marqueurs.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Times the import of curve files that the benchmarks generate themselves. Two builders write a
// text file into the temporary folder, with doubles encoded by Hexa, and return its path. One
// benchmark parses the curve file into a bare TCourbes_CE; the other two run LireFichierKCE into a
// document that is emptied before each pass. Files are built before the timing loops, so
// generation is not measured.
constexpr int NbPoints = 100'000;

// Writes the 64 bits of the double as 16 upper-case hex digits, highest first, so no decimal
// rounding occurs: 1.0 gives 3FF0000000000000. The 17th char of the buffer holds the terminating
// zero.
std::string Hexa(double v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return b;
}

// The layout of the sibling's writer: 16 values a chunk, X and Y of each recording.
std::string FichierKce() {
    const std::string nom = std::filesystem::temp_directory_path() / "pirox-banc-courbes.kce";
    // A file left by an earlier run is reused as it stands, so a change to NbPoints or to the
    // layout below takes effect only once that file is deleted.
    if (std::filesystem::exists(nom)) return nom;
    std::ofstream f(nom, std::ios::binary);
    f << "[General]\nVersion=0.2\n";
    for (int j = 0; j < 4; ++j) f << "Courbe_Acvite_" << j << "=1\n";
    f << "Marqueur=100;200\n\n";
    for (int j = 0; j < 4; ++j) {
        f << "[Courbe_" << j << "]\nNom=EA" << j << "\nUnite=V\nIDFCapteur=0\nCouleur=255\n"
          << "Guid_Unite={BE8C061A-92EB-4234-8DAD-CA2018A2143C}\nAmpli_Unite=1\nNbCourbe=1\n"
          << "MinY_0=-10\nMaxY_0=10\nMinX_0=0\nMaxX_0=1\nNbDataCourbe_0=" << NbPoints << "\n";
        for (const char axe : {'Y', 'X'}) {
            std::string ligne;
            for (int i = 0; i < NbPoints; ++i) {
                // Each multiple of 16 writes out the finished chunk and starts the next: i = 16
                // writes chunk 0 and opens chunk 1. At i = 0 there is nothing to write yet.
                if (i % 16 == 0) {
                    if (i) f << ligne << "\n";
                    ligne = "Data" + std::string(1, axe) + "0_" + std::to_string(i / 16) + "=";
                }
                ligne += Hexa(axe == 'X' ? i * 1e-5 : std::sin(i * 0.001 * (j + 1)));
            }
            // The loop writes a chunk only when the next one starts, so the last, number 6249, is
            // written here.
            f << ligne << "\n";
        }
        f << "\n";
    }
    return nom;
}

void BM_LireKce(benchmark::State& state) {
    const std::string nom = FichierKce();
    for (auto _ : state) {
        TCourbes_CE c;
        c.Lire(nom);
        // Reading the last Y of the fourth curve keeps the parse from being optimized away; it
        // relies on four curves with data.
        benchmark::DoNotOptimize(c.C[3].Enregistrements[0].fTabDataY.back());
    }
}
BENCHMARK(BM_LireKce)->Unit(benchmark::kMillisecond);

void BM_OuvreKceDansDocument(benchmark::State& state) {
    const std::string nom = FichierKce();
    void* melvane = nullptr;
    ComPtr<IEdition> edition = banc::Racine("libMelvane.so", &melvane).As<IEdition>();
    OleCheck(edition->Init(nullptr, nullptr));
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition->Courbes(courbes.Put()));
    TContexteImportCE contexte;
    contexte.Avertir = [](int32_t, int32_t, const std::string&, int32_t) {};
    for (auto _ : state) {
        // Emptying the document is left out of the timing; without it, curves would pile up from
        // one pass to the next.
        state.PauseTiming();
        OleCheck(courbes->Vider());
        state.ResumeTiming();
        LireFichierKCE(*edition, nom, contexte);
    }
    courbes = nullptr;
    OleCheck(edition->CleanBeforeNil());
}
BENCHMARK(BM_OuvreKceDansDocument)->Unit(benchmark::kMillisecond);

// 200,000 markers over four recordings, one small curve.
std::string FichierMarqueurs() {
    const std::string nom = std::filesystem::temp_directory_path() / "pirox-banc-marqueurs.kce";
    if (std::filesystem::exists(nom)) return nom;
    std::ofstream f(nom, std::ios::binary);
    f << "[General]\nVersion=0.2\nCourbe_Acvite_0=1\nMarqueur=";
    for (int r = 0; r < 4; ++r) {
        if (r) f << "/";
        // Recordings are separated by "/" and markers by ";". Recording 2 holds 2, 12, 22 and so
        // on up to 499992.
        for (int m = 0; m < 50'000; ++m)
            f << (m ? ";" : "") << 10 * m + r;
    }
    f << "\n\n[Courbe_0]\nNom=EA0\nNbCourbe=1\nNbDataCourbe_0=1\nDataY0_0=" << Hexa(1)
      << "\nDataX0_0=" << Hexa(0) << "\n";
    return nom;
}

void BM_OuvreKce200000Marqueurs(benchmark::State& state) {
    const std::string nom = FichierMarqueurs();
    void* melvane = nullptr;
    ComPtr<IEdition> edition = banc::Racine("libMelvane.so", &melvane).As<IEdition>();
    OleCheck(edition->Init(nullptr, nullptr));
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition->Courbes(courbes.Put()));
    ComPtr<IMarqueurs> marqueurs;
    OleCheck(edition->Marqueurs(marqueurs.Put()));
    TContexteImportCE contexte;
    contexte.IDFGraphiques = {"{G1}", "{G2}", "{G3}", "{G4}"};
    contexte.Avertir = [](int32_t, int32_t, const std::string&, int32_t) {};
    for (auto _ : state) {
        state.PauseTiming();
        OleCheck(courbes->Vider());
        // Markers are emptied too, so the count checked after the loop is that of the last pass
        // alone.
        OleCheck(marqueurs->Vider());
        state.ResumeTiming();
        LireFichierKCE(*edition, nom, contexte);
    }
    int32_t n = 0;
    OleCheck(marqueurs->Get_NbElement(&n));
    if (n != 200'000) state.SkipWithError("markers lost");
    // The document's child interfaces are released before the document is cleaned.
    courbes = nullptr;
    marqueurs = nullptr;
    OleCheck(edition->CleanBeforeNil());
}
BENCHMARK(BM_OuvreKce200000Marqueurs)->Unit(benchmark::kMillisecond);

} // namespace
