// Displays and automatic measures following a live acquisition of 100 000 points a second on 4
// channels: four displays and four measurement windows, one per channel, told of every point as the
// notification dispatcher tells them. Goals: "charge" (processor seconds per second of acquisition)
// well below 1, so that the event queue never grows; refreshes and showings coalesced to about 25 a
// second per window; and the measures' cost per point ("ns/point") the same for 1 and 4 seconds.
#include "banc.h"
#include "app/acquisition/ficheafficheur.h"
#include "app/acquisition/mesureautomatique.h"
#include "app/graph/servicesgraphe.h"
#include "app/processing/gestionobjetcom.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Environnement : banc::TDocument {
    Environnement() {
        banc::LitUnitesUsine(*edition.Get());
        banc::ApplicationHorsEcran();
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        CreationGestionObjetCOM(traitement.Get());
    }
    ~Environnement() {
        manager.reset();
        fiche.reset();
        LibereGestionObjetCOM();
        DefinitServicesGraphe(nullptr, nullptr);
    }
    // A curve of n points as an acquisition makes it: NaN ahead of the newest point.
    ComPtr<ICourbe2D> Courbe(int c, int n) {
        ComPtr<ICourbe2D> k;
        OleCheck(courbes->CreationCourbe2DEx("EA" + std::to_string(c), "t", "", "", n, WB_FALSE, WB_TRUE,
                                             k.Put()));
        ComPtr<ICourbe1D> x, y;
        OleCheck(k->Get_X(x.Put()));
        OleCheck(k->Get_Y(y.Put()));
        OleCheck(x->Set_NbData(n));
        OleCheck(y->Set_NbData(n));
        for (int i = 0; i < n; ++i) {
            OleCheck(x->Set_Valeur(i * 1e-5, i));
            OleCheck(y->Set_Valeur(std::numeric_limits<double>::quiet_NaN(), i));
        }
        return k;
    }
    std::unique_ptr<TFicheAfficheur> fiche;
    std::unique_ptr<TManagerMesureAuto> manager;
};

// range(0) seconds of acquisition at 100 000 points a second on 4 channels.
void BM_AfficheursEtMesures100kParSeconde4Voies(benchmark::State& state) {
    Environnement e;
    const int secondes = static_cast<int>(state.range(0));
    const int n = 100000 * secondes;
    std::vector<ComPtr<ICourbe2D>> voies;
    std::vector<PSafeArray> ordonnees;
    std::vector<std::string> noms;
    e.fiche = std::make_unique<TFicheAfficheur>();
    e.fiche->resize(800, 600);
    e.fiche->show();
    e.fiche->Affectation(4, TM_Carre);
    e.manager = std::make_unique<TManagerMesureAuto>();
    for (int c = 0; c < 4; ++c) {
        voies.push_back(e.Courbe(c, n));
        ComPtr<ICourbe1D> y;
        OleCheck(voies.back()->Get_Y(y.Put()));
        PSafeArray donnees = nullptr;
        OleCheck(y->Get_Data(&donnees));
        ordonnees.push_back(donnees);
        TGUID g{};
        OleCheck(voies.back()->Get_IDF(&g));
        noms.push_back(GUIDToString(g));
        e.fiche->FrameDigit[static_cast<size_t>(c)]->LieeData(g, TD_CourbeY);
        e.manager->AjouterMesureAuto()->DeposeCourbe(noms.back());
    }
    QCoreApplication::processEvents();
    double charge = 0, mur = 0, mesures = 0;
    int rafraichissements = 0, affichages = 0;
    for (auto _ : state) {
        const std::clock_t debut = std::clock();
        const auto debutMur = std::chrono::steady_clock::now();
        const int r0 = e.fiche->NombreRafraichissements();
        int a0 = 0;
        for (int c = 0; c < 4; ++c)
            a0 += e.manager->Fiche(c)->NombreAffichages();
        std::chrono::duration<double> tempsMesures{0};
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 4; ++c) {
                // Written into the curve's array as the acquisition library writes a point.
                (*ordonnees[static_cast<size_t>(c)])[static_cast<size_t>(i)] = std::sin(i * 1e-3 + c);
                const auto t0 = std::chrono::steady_clock::now();
                e.manager->NouveauPoint(noms[static_cast<size_t>(c)], i);
                tempsMesures += std::chrono::steady_clock::now() - t0;
                e.fiche->ActualiserValeurs(i, true, noms[static_cast<size_t>(c)]);
            }
            // The driver pumps the events as an acquisition does.
            if (i % 500 == 0) QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        charge = static_cast<double>(std::clock() - debut) / CLOCKS_PER_SEC / secondes;
        mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debutMur).count();
        rafraichissements = e.fiche->NombreRafraichissements() - r0;
        affichages = -a0;
        for (int c = 0; c < 4; ++c)
            affichages += e.manager->Fiche(c)->NombreAffichages();
        mesures = tempsMesures.count() * 1e9 / (4.0 * n);
    }
    state.counters["charge"] = charge;
    state.counters["rafraichissements/s"] = mur > 0 ? rafraichissements / mur : 0;
    state.counters["affichages/s/fenetre"] = mur > 0 ? affichages / mur / 4 : 0;
    state.counters["ns/point"] = mesures;
}
BENCHMARK(BM_AfficheursEtMesures100kParSeconde4Voies)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
