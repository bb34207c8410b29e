// Speed of the text import: CSV files of 100, 200 and 400 MB with 5 columns read into 4 curves of a
// document, beside a plain from_chars reader of the same file (goal: at most 1.3 times its time). Then the import window's own reading of a file of 1,000,000 rows.
#include "banc.h"
#include "processing/importexport/class_import.h"
#include "processing/racine/etattraitement.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/importexport.h"
#include "shared/traitement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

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

// t;U1;U2;U3;U4 with a decimal comma, as a spreadsheet writes it, of that many MB (100: the file of
// the earlier runs).
std::string FichierCsv(int mo = 100) {
    const std::string nom = std::filesystem::temp_directory_path() /
                            (mo == 100 ? std::string("pirox-banc-import.csv")
                                       : "pirox-banc-import-" + std::to_string(mo) + "Mo.csv");
    const size_t octets = static_cast<size_t>(mo) * 1'000'000;
    if (std::filesystem::exists(nom) && std::filesystem::file_size(nom) >= octets) return nom;
    std::ofstream f(nom, std::ios::binary);
    f << "t;U1;U2;U3;U4\r\n";
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> loi(-10, 10);
    char ligne[160];
    size_t total = 0;
    for (long i = 0; total < octets; ++i) {
        int n = std::snprintf(ligne, sizeof ligne, "%.4f;%.9f;%.9f;%.6g;%.12f\r\n", i * 1e-4, loi(gen), loi(gen),
                              loi(gen), loi(gen));
        for (int k = 0; k < n; ++k)
            if (ligne[k] == '.') ligne[k] = ',';
        f.write(ligne, n);
        total += static_cast<size_t>(n);
    }
    return nom;
}

// Processor time of the process (system time included: the faults of fresh pages), in seconds; a
// loaded machine disturbs it less than the elapsed time.
double TempsProcesseur() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The reference: a plain reader of the same file into the same 8 arrays (4 curves, the first column
// as each one's abscissa), fresh arrays each time, each cell's comma made a point and read by
// std::from_chars. Mean processor seconds of a read.
double LectureSimple(const std::string& nom, int fois) {
    const int fd = open(nom.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    const size_t taille = std::filesystem::file_size(nom);
    void* carte = mmap(nullptr, taille, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (carte == MAP_FAILED) return 0;
    const char* texte = static_cast<const char*>(carte);
    const char* fin = texte + taille;
    double total = 0;
    for (int k = 0; k < fois; ++k) {
        const double debut = TempsProcesseur();
        const size_t lignes = static_cast<size_t>(std::count(texte, fin, '\n'));
        std::unique_ptr<double[]> tableaux[8];
        for (auto& t : tableaux)
            t.reset(new double[lignes]);
        const char* p = static_cast<const char*>(std::memchr(texte, '\n', taille)) + 1;
        size_t i = 0;
        char cellule[64];
        while (p < fin && i < lignes) {
            double v[5];
            for (int c = 0; c < 5; ++c) {
                size_t n = 0;
                for (; p < fin && *p != ';' && *p != '\r' && *p != '\n' && n < sizeof cellule; ++p)
                    cellule[n++] = *p == ',' ? '.' : *p;
                std::from_chars(cellule, cellule + n, v[c]);
                if (p < fin && *p == ';') ++p;
            }
            while (p < fin && *p != '\n') ++p;
            ++p;
            for (int c = 0; c < 4; ++c) {
                tableaux[2 * c][i] = v[0];
                tableaux[2 * c + 1][i] = v[c + 1];
            }
            ++i;
        }
        benchmark::DoNotOptimize(tableaux[7][i - 1]);
        total += TempsProcesseur() - debut;
    }
    munmap(carte, taille);
    return total / fois;
}

// The import of a file of 100, 200 or 400 MB; counter "rapport": a read's mean processor time over
// the plain reader's, measured in the same run (goal: at most 1.3).
void BM_ImportCsv(benchmark::State& state) {
    TDocumentBanc doc;
    const std::string nom = FichierCsv(static_cast<int>(state.range(0)));
    const auto taille = static_cast<int64_t>(std::filesystem::file_size(nom));
    const double reference = LectureSimple(nom, 3);
    double total = 0;
    for (auto _ : state) {
        const double debut = TempsProcesseur();
        std::string liste;
        TClass_Import::Import(nom, liste, "t\r\nU1\r\nU2\r\nU3\r\nU4\r\n", "0\r\n1\r\n0\r\n2\r\n0\r\n3\r\n0\r\n4\r\n",
                              false, false);
        total += TempsProcesseur() - debut;
        state.PauseTiming();
        OleCheck(doc.courbes->Vider());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * taille);
    state.counters["lecteur_ms"] = reference * 1e3;
    state.counters["rapport"] = total / static_cast<double>(state.iterations()) / reference;
    OleCheck(doc.traitement->CleanBeforeNil());
}
BENCHMARK(BM_ImportCsv)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);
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
