// Speed of the text import: a CSV file of 100 MB with 5 columns read into 4 curves of a document.
// Goal: at least 50 MB/s. Then the import window's own reading of a file of 1,000,000 rows.
#include "banc.h"
#include "processing/importexport/class_import.h"
#include "processing/racine/etattraitement.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/importexport.h"
#include "shared/traitement.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

extern "C" void Fct_Create(IUnknown** out); // the processing library's export

namespace {
struct TDocumentBanc {
    void* melvane = nullptr;
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ICourbes2D> courbes;
    TDocumentBanc() {
        edition = banc::Racine("libMelvane.so", &melvane).As<IEdition>();
        IUnknown* brut = nullptr;
        Fct_Create(&brut);
        traitement = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        OleCheck(edition->Init(traitement.Get(), nullptr));
        OleCheck(traitement->Init(edition.Get()));
        OleCheck(edition->Courbes(courbes.Put()));
    }
};

// t;U1;U2;U3;U4 with a decimal comma, as a spreadsheet writes it, up to 100 MB.
std::string FichierCsv() {
    const std::string nom = std::filesystem::temp_directory_path() / "pirox-banc-import.csv";
    if (std::filesystem::exists(nom) && std::filesystem::file_size(nom) >= 100'000'000) return nom;
    std::ofstream f(nom, std::ios::binary);
    f << "t;U1;U2;U3;U4\r\n";
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> loi(-10, 10);
    char ligne[160];
    size_t total = 0;
    for (long i = 0; total < 100'000'000; ++i) {
        int n = std::snprintf(ligne, sizeof ligne, "%.4f;%.9f;%.9f;%.6g;%.12f\r\n", i * 1e-4, loi(gen), loi(gen),
                              loi(gen), loi(gen));
        for (int k = 0; k < n; ++k)
            if (ligne[k] == '.') ligne[k] = ',';
        f.write(ligne, n);
        total += static_cast<size_t>(n);
    }
    return nom;
}

void BM_ImportCsv(benchmark::State& state) {
    TDocumentBanc doc;
    const std::string nom = FichierCsv();
    const auto taille = static_cast<int64_t>(std::filesystem::file_size(nom));
    for (auto _ : state) {
        std::string liste;
        TClass_Import::Import(nom, liste, "t\r\nU1\r\nU2\r\nU3\r\nU4\r\n", "0\r\n1\r\n0\r\n2\r\n0\r\n3\r\n0\r\n4\r\n",
                              false, false);
        state.PauseTiming();
        OleCheck(doc.courbes->Vider());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * taille);
    OleCheck(doc.traitement->CleanBeforeNil());
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

namespace {
// The import window's work on a file of 1,000,000 rows and 4 columns: the names read, then three
// curves sharing the first column as abscissa, through the processing library's import service.
// Goal: under 2 s.
std::string FichierQuatreColonnes() {
    const std::string nom = std::filesystem::temp_directory_path() / "pirox-banc-import-4x1M.csv";
    if (std::filesystem::exists(nom) && std::filesystem::file_size(nom) > 30'000'000) return nom;
    std::ofstream f(nom, std::ios::binary);
    f << "t;a;b;c\r\n";
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> loi(-100, 100);
    char ligne[160];
    for (long i = 0; i < 1'000'000; ++i) {
        const int n =
            std::snprintf(ligne, sizeof ligne, "%.3f;%.8f;%.8f;%.8f\r\n", i * 1e-3, loi(gen), loi(gen), loi(gen));
        f.write(ligne, n);
    }
    return nom;
}

void BM_ImportFenetre1MLignes4Colonnes(benchmark::State& state) {
    TDocumentBanc doc;
    const std::string nom = FichierQuatreColonnes();
    ComPtr<IImport> import;
    OleCheck(doc.traitement->CoImport(import.Put()));
    for (auto _ : state) {
        std::string noms;
        WordBool ok = WB_FALSE;
        OleCheck(import->LireEnTete(nom, ';', &noms, &ok));
        std::string liste;
        OleCheck(import->Import(nom, &liste, noms, "0\r\n1\r\n0\r\n2\r\n0\r\n3\r\n", WB_FALSE, ToWordBool(!ok)));
        state.PauseTiming();
        int32_t n = 0;
        OleCheck(doc.courbes->Get_NbElement(&n));
        if (n != 3) state.SkipWithError("curves missing");
        OleCheck(doc.courbes->Vider());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
    OleCheck(doc.traitement->CleanBeforeNil());
}
BENCHMARK(BM_ImportFenetre1MLignes4Colonnes)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
