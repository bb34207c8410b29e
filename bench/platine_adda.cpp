// The converter study board at full speed on the simulated RX4 box: a permanent automatic run of
// successive approximations into the document's four curves, 10,000 conversions per second or more.
// Its notifications go through the program's document callback, its pauses serve the application's
// events as the program's do; the events waiting in the application and the callback's deferred
// notifications are counted before and after the run: the run leaves no more than it found.
#include "app/rx4/platineadda.h"
#include "banc.h"
#include "core/program/callbackedition.h"
#include "drivers/rx4/rx4.h"
#include "sim/horlogesimulee.h"
#include "sim/rx4/boitierrx4simule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Every event the application delivers while it is installed.
class TCompteurEvenements : public QObject {
public:
    long long evenements = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++evenements;
        return false;
    }
};

// The main window as the callback sees it: the board acquires while a conversion runs.
class THotePlatine : public THoteCallBack {
public:
    TPlatineADDA* platine = nullptr;
    long long distribues = 0;
    void Distribue(int32_t, int32_t, const std::string&, int32_t) override { ++distribues; }
    bool AcquisitionEnCours() override { return platine && platine->EnConversion(); }
    int32_t MessageDlg(const std::string&, int32_t, uint32_t) override { return 1; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void AfficheErreur(const std::string&) override {}
    void AfficheMessage(const std::string&) override {}
};

// What waits: the application's posted events (delivered here and counted) and the callback's
// deferred notifications.
long long FileEnAttente(TCompteurEvenements& compteur, TCallBackEdition& cb) {
    const long long avant = compteur.evenements;
    QCoreApplication::sendPostedEvents();
    return compteur.evenements - avant + static_cast<long long>(cb.BoucleMessageAttente.Tampon.size());
}

} // namespace

static void BM_ConversionsApproximations(benchmark::State& state) {
    constexpr int kConversions = 20000;
    banc::ApplicationHorsEcran();
    TCompteurEvenements compteur;
    QCoreApplication::instance()->installEventFilter(&compteur);
    THorlogeSimulee horloge;
    TBoitierRX4Simule boitier(horloge, true);
    boitier.JournalActif(false);
    TPlatineADDASimulee p;
    p.Branchee = true;
    p.Entree = 1.7;
    boitier.DefinirPlatine(p);
    char modele[] = "/tmp/pirox-bench-platine-XXXXXX";
    const std::string dossier = mkdtemp(modele) ? modele : "";
    DefinirFabriqueDriverRX4([&] {
        TReglagesRX4 r;
        r.DossierVerrous = dossier + "/verrous";
        return std::make_unique<TRX4_Driver>(boitier, boitier, horloge, r);
    });
    {
        ComPtr<TCallBackEdition> cb = TExceptionCOM::Create<TCallBackEdition>();
        THotePlatine hote;
        cb->SetHote(&hote);
        banc::TDocument doc(cb.Get());
        TPlatineADDA platine;
        hote.platine = &platine;
        int resultats = 0;
        long long pompes = 0;
        platine.Environnement.Courbes = [&] { return doc.courbes; };
        platine.Environnement.Horloge = &horloge;
        platine.Environnement.Avertir = [&](int32_t p1, int32_t p2, const std::string& idf, int32_t type) {
            if (type == 17 && idf == platine.ListeGuid()[2]) ++resultats;
            cb->AvertirProgramme(p1, p2, idf, type);
        };
        platine.Environnement.TraitementInactif = [&] { cb->BoucleMessageAttente.Exexute(); };
        platine.Environnement.TraiterMessages = [&] {
            ++pompes;
            QCoreApplication::processEvents();
            if (resultats >= kConversions && platine.MachineConvertion() != MC_Idle)
                platine.SetMachineConvertion(MC_FinSouhaite);
        };
        platine.CreationDesCourbe();
        platine.ForcemajCarte();
        platine.LectureEtatVorsa(false);
        if (!platine.Present()) state.SkipWithError("platine absente");
        platine.SetAlgorithme(TA_Approximation);
        platine.SetVitesse(100);
        platine.SetModePermanent(true);
        const long long avant = FileEnAttente(compteur, *cb);
        long long apres = 0;
        const long long evenements = compteur.evenements;
        for (auto _ : state) {
            resultats = 0;
            platine.StartStopNextSequence();
            if (resultats < kConversions) state.SkipWithError("run interrompu");
            state.PauseTiming();
            apres = std::max(apres, FileEnAttente(compteur, *cb));
            state.ResumeTiming();
        }
        const double conversions = static_cast<double>(state.iterations()) * kConversions;
        state.counters["pompes par conversion"] = static_cast<double>(pompes) / conversions;
        state.counters["evenements par conversion"] =
            static_cast<double>(compteur.evenements - evenements) / conversions;
        state.counters["notifications par conversion"] = static_cast<double>(hote.distribues) / conversions;
        state.counters["file avant"] = static_cast<double>(avant);
        state.counters["file apres"] = static_cast<double>(apres);
        hote.platine = nullptr;
        cb->SetHote(nullptr);
    }
    QCoreApplication::instance()->removeEventFilter(&compteur);
    DefinirFabriqueDriverRX4({});
    std::error_code erreur;
    if (!dossier.empty()) std::filesystem::remove_all(dossier, erreur);
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_ConversionsApproximations)->Unit(benchmark::kMillisecond)->Iterations(2);
