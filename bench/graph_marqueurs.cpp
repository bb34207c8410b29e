// A graph holding 200 000 acquisition markers (as opened from a sibling-program file): the markers
// drawn once with the whole graph (goal: under a second), and the graph's menu opened once (its
// marker submenu filled; 42 s when it held one item per marker). And the whole open of a
// sibling-program file of 200 000 markers as the main window does it: the work plan's graphs given
// to the reader, the file read into the document, the graphs drawn with the markers and their menu
// filled (goal: under a second). Its first repetition is the open in a fresh program; the next ones
// reuse the memory the previous document freed.
#include "banc.h"
#include "plan_hors_ecran.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/fichegraphique.h"
#include "app/main/managerplandetravail.h"
#include "core/program/fichiersce/importce.h"
#include "core/program/plandetravail/donneesplandetravail.h"
#include "shared/marqueurs.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int NbMarqueurs = 200'000;

struct Environnement : banc::TDocument {
    Environnement() {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        ReglagesGraphe().MarqueurAcquisition = true;
        ReglagesGraphe().FctMarqueurAcquisition = true;
        frame = std::make_unique<TFrameGraphique2D>();
        frame->resize(1600, 1000);
        frame->Resize();
        OleCheck(affichages->Set_ListeGraphiques(frame->Get_IDF() + "\r\n"));
        frame->AffectePlage(0, 500, -1, 1, -1, 1, false, false);
        // Four recordings of 50 000 markers 10 ms apart, only the last shown, as the sibling's file
        // reader leaves them.
        OleCheck(edition->Marqueurs(marqueurs.Put()));
        for (int r = 0; r < 4; ++r)
            for (int m = 0; m < NbMarqueurs / 4; ++m) {
                int32_t index = -1;
                OleCheck(marqueurs->Ajoute(&index));
                ComPtr<IMarqueur> mq;
                OleCheck(marqueurs->Get_Marqueur(index, mq.Put()));
                OleCheck(mq->Set_Nom("Acq" + std::to_string(r + 1) + "_M" + std::to_string(m + 1)));
                OleCheck(mq->Set_Temps((10 * m + r) / 1000.0));
                OleCheck(mq->Set_AfficheSurGraphique(frame->Get_IDF(), ToWordBool(r == 3)));
            }
        frame->GereFonctionDispo(true);
    }
    ~Environnement() {
        frame.reset();
        marqueurs = nullptr;
        DefinitServicesGraphe(nullptr, nullptr);
    }
    ComPtr<IMarqueurs> marqueurs;
    std::unique_ptr<TFrameGraphique2D> frame;
};

Environnement& Env() {
    static Environnement e;
    return e;
}

// The graph laid out and drawn whole, its markers with it.
void BM_GrapheTrace200000Marqueurs(benchmark::State& state) {
    Environnement& e = Env();
    for (auto _ : state) {
        e.frame->Resize();
        e.frame->TraceTotal();
    }
}
BENCHMARK(BM_GrapheTrace200000Marqueurs)->Unit(benchmark::kMillisecond);

// The graph's menu about to show, its marker submenu filled.
void BM_GrapheMenu200000Marqueurs(benchmark::State& state) {
    Environnement& e = Env();
    for (auto _ : state) {
        emit e.frame->PopupMenuGeneral->aboutToShow();
        benchmark::DoNotOptimize(e.frame->Marqueurdacquisition1->actions().size());
    }
}
BENCHMARK(BM_GrapheMenu200000Marqueurs)->Unit(benchmark::kMillisecond);

std::string Hexa(double v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return b;
}

// A sibling-program file of 200 000 markers over four recordings and one small curve.
std::string FichierMarqueurs() {
    const std::string nom =
        std::filesystem::temp_directory_path() / ("pirox-banc-plan-marqueurs-" + std::to_string(getpid()) + ".kce");
    std::ofstream f(nom, std::ios::binary);
    f << "[General]\nVersion=0.2\nCourbe_Acvite_0=1\nMarqueur=";
    for (int r = 0; r < 4; ++r) {
        if (r) f << "/";
        for (int m = 0; m < NbMarqueurs / 4; ++m) f << (m ? ";" : "") << 10 * m + r;
    }
    f << "\n\n[Courbe_0]\nNom=EA0\nNbCourbe=1\nNbDataCourbe_0=1\nDataY0_0=" << Hexa(1) << "\nDataX0_0=" << Hexa(0)
      << "\n";
    return nom;
}

// The main window's work plan over a document of its own, as the program starts: one graph window.
struct PlanDeTravail : banc::TDocument {
    PlanDeTravail() {
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        ReglagesGraphe().MarqueurAcquisition = true;
        ReglagesGraphe().FctMarqueurAcquisition = true;
        plan = banc::PlanHorsEcran(fond, classeur, liaison, 1600, 1000);
        OleCheck(edition->Marqueurs(marqueurs.Put()));
        fichier = FichierMarqueurs();
    }
    ~PlanDeTravail() {
        plan.reset();
        classeur.reset();
        fond.reset();
        marqueurs = nullptr;
        DefinitServicesGraphe(nullptr, nullptr);
        std::filesystem::remove(fichier);
    }
    // A new document: no curve, no marker, the work plan cleared.
    void Vide() {
        OleCheck(courbes->Vider());
        OleCheck(marqueurs->Vider());
        plan->Clear();
        QCoreApplication::processEvents();
    }
    // The main window's open of the sibling's curve file, then the graphs drawn and their menu filled.
    void Ouvre() {
        if (plan->NombreFicheGraphiqueVisible() == 0) plan->AjouterFenetre(TF_Graphique, true);
        TContexteImportCE contexte;
        for (int i = 0; i < 4; ++i)
            if (TFicheGraphique* g = plan->FournirGraphique(i))
                contexte.IDFGraphiques[static_cast<size_t>(i)] = g->FrameGraphique2D1->Get_IDF();
        contexte.GraphiquesVisibles = [this] { return plan->NombreFicheGraphiqueVisible(); };
        contexte.Mosaique = [this] { plan->MosaiqueAuto(); };
        contexte.Avertir = [](int32_t, int32_t, const std::string&, int32_t) {};
        LireFichierKCE(*edition, fichier, contexte);
        QCoreApplication::processEvents();
        for (int k = 0; TFicheGraphique* g = plan->FicheGraphiqueVisible(k); ++k) {
            g->FrameGraphique2D1->GereFonctionDispo(true);
            g->FrameGraphique2D1->Resize();
            g->FrameGraphique2D1->TraceTotal();
            emit g->FrameGraphique2D1->PopupMenuGeneral->aboutToShow();
        }
    }
    std::unique_ptr<QMdiArea> fond;
    std::unique_ptr<QTabBar> classeur;
    TLiaisonClasseurFenetre liaison;
    std::unique_ptr<TManagerPlanDeTravail> plan;
    ComPtr<IMarqueurs> marqueurs;
    std::string fichier;
};

void BM_OuvreKce200000MarqueursDansLePlan(benchmark::State& state) {
    PlanDeTravail e;
    for (auto _ : state) {
        state.PauseTiming();
        e.Vide();
        state.ResumeTiming();
        e.Ouvre();
    }
    int32_t n = 0;
    OleCheck(e.marqueurs->Get_NbElement(&n));
    if (n != NbMarqueurs) state.SkipWithError("markers lost");
    state.counters["graphes"] = e.plan->NombreFicheGraphiqueVisible();
}
BENCHMARK(BM_OuvreKce200000MarqueursDansLePlan)->Unit(benchmark::kMillisecond);

} // namespace
