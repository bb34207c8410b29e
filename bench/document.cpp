// Speed goals of the document library: appending values one by one, sorting a curve, saving and
// reading the block of curves, and saving and opening a whole document through the program's file
// layer beside plain loops that write and read the same hexadecimal digits; large files opened in a
// time that grows with their size.
#include "references_document.h"
#include "core/base/texte/fctguid.h"
#include "core/base/xml/fichierblocs.h"
#include "shared/arrondie.h"
#include "shared/capteurs.h"
#include "shared/commentaires.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/tableur.h"
#include "shared/traitement.h"
#include "shared/unites.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {
using banc::Colonnes;
using banc::Enregistre;
using banc::Fichier;
using banc::Ouvre;
using banc::ReferenceEcriture;
using banc::TDocument;
using banc::Variable;

// Appending 10 million values one by one to a variable (goal: amortised constant, under 100 ms).
void BM_AjoutUnParUn(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TDocument doc;
        ComPtr<ICourbe1D> v;
        OleCheck(doc.courbes->NouvelleCourbe1D(v.Put()));
        OleCheck(v->Set_ActiveMessage(WB_FALSE));
        state.ResumeTiming();
        for (int32_t i = 0; i < n; ++i) v->Set_Valeur(i * 0.5, i);
        state.PauseTiming();
        v->CleanBeforeDestroy();
        v = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AjoutUnParUn)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// Sorting a curve of 1 million points by abscissa (goal: under 150 ms).
void BM_TriCourbe(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TDocument doc;
    ComPtr<ICourbe2D> c;
    OleCheck(doc.courbes->CreationCourbe2D("U", n, c.Put()));
    PSafeArray x = nullptr, y = nullptr;
    OleCheck(Variable(c, false)->Get_Data(&x));
    OleCheck(Variable(c, true)->Get_Data(&y));
    std::mt19937_64 alea(42);
    std::uniform_real_distribution<double> loi(-1e3, 1e3);
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < n; ++i) {
            (*x)[static_cast<size_t>(i)] = loi(alea);
            (*y)[static_cast<size_t>(i)] = i;
        }
        state.ResumeTiming();
        OleCheck(c->Trier(WB_TRUE));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TriCourbe)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

constexpr int NbCourbes = 8;

void Remplit(TDocument& doc, int32_t n) {
    std::mt19937_64 alea(7);
    std::normal_distribution<double> loi(0, 1);
    for (int k = 0; k < NbCourbes; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(doc.courbes->CreationCourbe2D("C" + std::to_string(k), n, c.Put()));
        PSafeArray x = nullptr, y = nullptr;
        OleCheck(Variable(c, false)->Get_Data(&x));
        OleCheck(Variable(c, true)->Get_Data(&y));
        for (int32_t i = 0; i < n; ++i) {
            (*x)[static_cast<size_t>(i)] = i * 1e-3;
            (*y)[static_cast<size_t>(i)] = loi(alea);
        }
    }
}

// Saving the block of 8 curves of 1 million points and reading it into another document.
void BM_SauveEtLitBlocCourbes(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TDocument source;
    Remplit(source, n);
    for (auto _ : state) {
        TDocument cible;
        std::string bloc;
        OleCheck(source.courbes->Get_DataXML("BLOC-COURBES", &bloc));
        OleCheck(cible.courbes->Set_DataXML("BLOC-COURBES", bloc));
        benchmark::DoNotOptimize(bloc.data());
        state.PauseTiming();
        bloc.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NbCourbes * 2 * int64_t{n});
}
BENCHMARK(BM_SauveEtLitBlocCourbes)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Reference: a plain loop writing the same hexadecimal text (goal: the block within 3 times this).
void BM_ReferenceTexteHexadecimal(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TDocument source;
    Remplit(source, n);
    std::vector<PSafeArray> colonnes;
    for (int k = 0; k < NbCourbes; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->Get_Courbe(k, c.Put()));
        for (bool y : {false, true}) {
            PSafeArray a = nullptr;
            OleCheck(Variable(c, y)->Get_Data(&a));
            colonnes.push_back(a);
        }
    }
    for (auto _ : state) {
        std::string texte;
        for (PSafeArray a : colonnes) {
            char buf[17];
            for (size_t i = 0; i < a->Size(); ++i) {
                uint64_t b;
                std::memcpy(&b, a->Data() + i, 8);
                std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(b));
                texte.append(buf, 16);
            }
        }
        benchmark::DoNotOptimize(texte.data());
    }
    state.SetItemsProcessed(state.iterations() * NbCourbes * 2 * int64_t{n});
}
BENCHMARK(BM_ReferenceTexteHexadecimal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
// ---- Whole documents: 8 curves of n points (abscissa and ordinate each), saved as the program saves
// them (a new file, synced, renamed over the old one) and opened as the program opens them (the file
// decoded, its blocks checked, each block read). The plain loops beside them write the same hexadecimal
// digits as UTF-16LE into a file and sync it, and read them back into values; each benchmark times its
// reference in the same iterations and reports both and their ratio.

// Plain reader into the given columns.
void ReferenceLecture(const std::string& nom, std::vector<std::vector<double>>& colonnes) {
    std::vector<std::span<double>> vues(colonnes.begin(), colonnes.end());
    banc::ReferenceLecture(nom, vues);
}

double Secondes(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Rapport(benchmark::State& state, double programme, double reference) {
    const double n = static_cast<double>(state.iterations());
    state.counters["programme_ms"] = 1e3 * programme / n;
    state.counters["reference_ms"] = 1e3 * reference / n;
    state.counters["rapport"] = programme / reference;
}

// Saving the document (the reference writes and syncs the same digits in the same iterations).
void BM_EnregistrementDocument(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TDocument source;
    Remplit(source, n);
    const std::vector<PSafeArray> colonnes = Colonnes(*source.courbes);
    const std::string document = Fichier("document.pirox"), reference = Fichier("reference.hex");
    double programme = 0, plain = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Enregistre(*source.edition, document);
        programme += Secondes(std::chrono::steady_clock::now() - t0);
        state.PauseTiming();
        const auto t1 = std::chrono::steady_clock::now();
        ReferenceEcriture(colonnes, reference);
        plain += Secondes(std::chrono::steady_clock::now() - t1);
        state.ResumeTiming();
    }
    std::error_code ec;
    state.counters["octets"] = static_cast<double>(std::filesystem::file_size(document, ec));
    std::filesystem::remove(document, ec);
    std::filesystem::remove(reference, ec);
    Rapport(state, programme, plain);
    state.SetItemsProcessed(state.iterations() * NbCourbes * 2 * int64_t{n});
}
BENCHMARK(BM_EnregistrementDocument)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the saved document into another document (the reference reads the same digits back).
void BM_OuvertureDocument(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::string document = Fichier("ouvert.pirox"), reference = Fichier("ouvert.hex");
    std::vector<std::vector<double>> lues(2 * NbCourbes, std::vector<double>(static_cast<size_t>(n)));
    {
        TDocument source;
        Remplit(source, n);
        Enregistre(*source.edition, document);
        ReferenceEcriture(Colonnes(*source.courbes), reference);
    }
    TDocument cible;
    double programme = 0, plain = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Ouvre(*cible.edition, document);
        programme += Secondes(std::chrono::steady_clock::now() - t0);
        state.PauseTiming();
        const auto t1 = std::chrono::steady_clock::now();
        ReferenceLecture(reference, lues);
        plain += Secondes(std::chrono::steady_clock::now() - t1);
        benchmark::DoNotOptimize(lues.back().data());
        state.ResumeTiming();
    }
    int32_t nb = 0;
    OleCheck(cible.courbes->Get_NbElement(&nb));
    if (nb != NbCourbes) state.SkipWithError("courbes perdues");
    std::error_code ec;
    std::filesystem::remove(document, ec);
    std::filesystem::remove(reference, ec);
    Rapport(state, programme, plain);
    state.SetItemsProcessed(state.iterations() * NbCourbes * 2 * int64_t{n});
}
BENCHMARK(BM_OuvertureDocument)->Arg(1'000'000)->Arg(2'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
// ---- Large files the open must answer in a time that grows with their size (goal: a few seconds a
// gibibyte, under 3 s/GiB) with its memory bounded by what the curves need (goal: under 300 MiB): a
// sparse document whose curves announce 2 000 000 000 values each over a hole of range(1) GiB, and a
// text file without byte-order mark of that size (its lines at both ends, a hole between). Each is
// opened as the program opens it (read in pieces, the document's block openings looked for); a refusal
// is an answer. Reported: seconds a gibibyte, whether it was refused, the process's peak memory.
long PicMemoireMio() {
    std::ifstream statut("/proc/self/status");
    for (std::string l; std::getline(statut, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::strtol(l.c_str() + 6, nullptr, 10) / 1024;
    return -1;
}

// A sparse file: these bytes at its start, those at its end, a hole between.
void Creux(const std::string& nom, const std::string& debut, const std::string& fin, uint64_t taille) {
    std::filesystem::remove(nom);
    std::ofstream(nom, std::ios::binary).write(debut.data(), static_cast<std::streamsize>(debut.size()));
    std::filesystem::resize_file(nom, taille - fin.size());
    std::ofstream(nom, std::ios::binary | std::ios::app).write(fin.data(), static_cast<std::streamsize>(fin.size()));
}

void BM_OuvertureGrandFichier(benchmark::State& state) {
    const bool document = state.range(0) == 0;
    const uint64_t taille = static_cast<uint64_t>(state.range(1)) << 30;
    const std::string nom = Fichier(document ? "creux.pirox" : "texte.pirox");
    if (document) {
        const std::string source = Fichier("source.pirox");
        {
            TDocument d;
            Remplit(d, static_cast<int32_t>(fichierdocument::MinValeursColonne));
            Enregistre(*d.edition, source);
        }
        std::string texte;
        bool ansi = false;
        if (!fichierdocument::Lit(source, texte, ansi)) state.SkipWithError("document absent");
        std::filesystem::remove(source);
        // The first curve announcing 2 000 000 000 values, its values the hole, the rest after it.
        const size_t nb = texte.find("<NBDATA>"), finNb = texte.find("</NBDATA>", nb);
        const size_t donnees = texte.find("<DONNEES>", finNb), finDonnees = texte.find("</DONNEES>", donnees);
        if (finDonnees == std::string::npos) {
            state.SkipWithError("document sans valeurs");
            return;
        }
        std::string tete("\xFF\xFE"), queue;
        fichierblocs::AjouteUtf16LE(tete, texte.substr(0, nb) + "<NBDATA>2000000000" +
                                                 texte.substr(finNb, donnees + 9 - finNb));
        fichierblocs::AjouteUtf16LE(queue, texte.substr(finDonnees));
        Creux(nom, tete, queue, taille);
    } else {
        std::string lignes;
        while (lignes.size() < (size_t{8} << 20)) lignes += "Mesures du 12 mars, groupe B : 1,25 V ; 3,5 mA\r\n";
        Creux(nom, lignes, lignes.substr(0, 1 << 20), taille);
    }
    double secondes = 0;
    int refus = 0;
    for (auto _ : state) {
        fichierdocument::TSuiviLecture suivi;
        for (const TBlocLibrairie& b : BlocsEcrits) suivi.Ouvertures.push_back(std::string("<") + b.Tag + " ");
        fichierdocument::TColonnesLues colonnes;
        std::string texte;
        bool ansi = false;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            if (!fichierdocument::LitParColonnes(nom, texte, ansi, {}, colonnes, {}, &suivi)) ++refus;
        } catch (const std::exception&) {
            ++refus;
        }
        secondes += Secondes(std::chrono::steady_clock::now() - t0);
        benchmark::DoNotOptimize(texte.data());
    }
    std::filesystem::remove(nom);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["s_par_Gio"] = secondes / iterations / static_cast<double>(state.range(1));
    state.counters["refuse"] = refus / iterations;
    state.counters["pic_Mio"] = static_cast<double>(PicMemoireMio());
}
BENCHMARK(BM_OuvertureGrandFichier)
    ->Args({0, 2})->Args({0, 16})->Args({0, 64})->Args({1, 2})->Args({1, 16})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// A value and its unit as the spreadsheet's cells write them (a prefix or a power of ten, the
// kilogram's tonnes), over the factory units; range(0) 0 engineering, 1 hybrid notation.
void BM_ValeurAvecUnite(benchmark::State& state) {
    const bool hybride = state.range(0) == 1;
    TDocument doc;
    banc::LitUnitesUsine(*doc.edition.Get());
    ComPtr<IUnites> unites;
    OleCheck(doc.edition->Unites(unites.Put()));
    IArrondie* arrondie = nullptr;
    OleCheck(doc.traitement->CoArrondie(&arrondie));
    OleCheck(arrondie->Applique(hybride ? 1 : 0, 0, 4, 3, -3, 4, 1e-16));
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> m(-10, 10);
    std::uniform_int_distribution<int> e(-8, 8);
    std::vector<double> valeurs(1024);
    for (double& x : valeurs) x = m(gen) * std::pow(10.0, e(gen));
    const std::string idf[] = {GUIDToString(IDF_UniteVolt), GUIDToString(IDF_UniteKilogramme),
                               GUIDToString(GUID_NULL)};
    size_t i = 0;
    std::string t;
    for (auto _ : state) {
        // A column at a time: one unit for a run of values.
        OleCheck(unites->FormatValeurEx(valeurs[i & 1023], idf[(i >> 6) % 3], -1, hybride ? WB_TRUE : WB_FALSE,
                                        WB_FALSE, &t));
        benchmark::DoNotOptimize(t);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValeurAvecUnite)->Arg(0)->Arg(1);
} // namespace
