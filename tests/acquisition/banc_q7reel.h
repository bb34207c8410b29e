// Bench of whole acquisitions: the real document and processing libraries loaded with dlopen as the
// program loads them, the acquisition library, and the Q7 card of the driver library over the
// simulated box, on the simulated clock (a run takes no real time). The program's hooks (Escape,
// F10, F12, message pumping) are scripted through plain functions.
#pragma once

#include "../chemins_construction.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7.h"
#include "shared/traitement.h"
#include "sim/boitierq7simule.h"
#include "tests/acquisition/banc_acquisition.h"

#include <cmath>
#include <memory>

// Keys held down while set, and the number of times the events were pumped.
inline bool gQ7Echap = false;
inline bool gQ7F10 = false;
inline bool gQ7F12 = false;
inline long long gQ7Pompages = 0;
// The library's clock follows the simulated one.
inline THorlogeSimulee* gQ7Horloge = nullptr;
inline unsigned long long HorlogeQ7Test() {
    return gQ7Horloge ? gQ7Horloge->MicroSecondes() : 0;
}

// Escape pressed once, at the first key poll after a test's count of points seen reaches Avant (points,
// not polls: the preparation's command exchanges poll the key too).
struct TEchapApresPoints {
    static inline int Avant = -1;
    static inline int Vus = 0;
    static bool Presse() {
        if (Avant < 0 || Vus < Avant) return false;
        Avant = -1;
        return true;
    }
};

class BancQ7Reel : public BancAcquisition {
public:
    // What the driver opens as its USB chip: the box itself, or a test's link in front of it.
    virtual std::shared_ptr<IPeripheriqueFTDI> Lien() { return boite; }

    void SetUp() override {
        bibTraitement = dlopen(CHEMIN_COM("libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(bibTraitement) << dlerror();
        IUnknown* brut = nullptr;
        reinterpret_cast<TFct_CreateTraitement>(dlsym(bibTraitement, "Fct_Create"))(&brut);
        traitement = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        ASSERT_TRUE(traitement);
        edition = ChargeRacine(CHEMIN_COM("libMelvane.so"), bibDocument).As<IEdition>();
        ASSERT_TRUE(edition);
        rappel = TExceptionCOM::Create<TCallBackEnregistreur>();
        OleCheck(edition->Init(traitement.Get(), rappel.Get()));
        OleCheck(traitement->Init(edition.Get()));
        OleCheck(edition->Courbes(courbes.Put()));
        manager = ChargeRacine(CHEMIN_COM("libSurnevo.so"), bibAcquisition).As<IManagerAcquisition>();
        ASSERT_TRUE(manager);
        OleCheck(manager->Init(edition.Get(), traitement.Get()));

        gQ7Echap = gQ7F10 = gQ7F12 = false;
        gQ7Pompages = 0;
        PiroxSetEscapeHook([] { return gQ7Echap; });
        PiroxSetMarqueurHook([] { return gQ7F12; });
        PiroxSetPumpHook([] { ++gQ7Pompages; });
        PiroxSetAllongementHook([] { return gQ7F10; });
        gQ7Horloge = &horloge;
        PiroxSetHorlogeHook(&HorlogeQ7Test);

        boite = std::make_shared<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
        DefinirHorlogeQ7(&horloge);
        DefinirFabriqueFTDI([this] { return Lien(); });
        DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
        q7 = TCarte::Creer<TCarte_Q7>();
        carte = ComPtr<ICarte>(static_cast<ICarte_Q7*>(q7.Get()));
        OleCheck(carte->InitG(edition.Get(), traitement.Get(), 0));
        WordBool present = WB_FALSE;
        OleCheck(carte->Present(&present));
        ASSERT_EQ(present, WB_TRUE);
        OleCheck(carte->Acquisition(acquisition.Put()));
        OleCheck(manager->ChangementCarte(carte.Get()));
    }

    void TearDown() override {
        PiroxSetEscapeHook(nullptr);
        PiroxSetMarqueurHook(nullptr);
        PiroxSetPumpHook(nullptr);
        PiroxSetAllongementHook(nullptr);
        PiroxSetHorlogeHook(nullptr);
        gQ7Horloge = nullptr;
        if (manager) manager->CleanBeforeNil();
        manager = nullptr;
        acquisition = nullptr;
        if (carte) carte->CleanBeforeNil();
        carte = nullptr;
        q7 = nullptr;
        LibererFTDI();
        DefinirFabriqueFTDI(nullptr);
        DefinirHorlogeQ7(nullptr);
        DefinirEcheanceAcquisition(0);
        courbes = nullptr;
        if (traitement) traitement->CleanBeforeNil();
        traitement = nullptr;
        if (edition) edition->CleanBeforeNil();
        edition = nullptr;
        rappel = nullptr;
        for (void* b : {bibAcquisition, bibTraitement, bibDocument})
            if (b) dlclose(b);
        bibAcquisition = bibTraitement = bibDocument = nullptr;
    }

    // One converter step of input n in volts, from its active range.
    double PasConvertisseur(int32_t n) {
        ComPtr<IEntrees> e;
        OleCheck(carte->Entrees(n, e.Put()));
        ComPtr<ICalibres> c;
        OleCheck(e->CalibreActif(c.Put()));
        double mn = 0, mx = 0;
        int32_t nmin = 0, nmax = 0;
        OleCheck(c->Get_MinAnalogique(&mn));
        OleCheck(c->Get_MaxAnalogique(&mx));
        OleCheck(c->Get_MinNumerique(&nmin));
        OleCheck(c->Get_MaxNumerique(&nmax));
        return (mx - mn) / std::max(1, nmax - nmin);
    }

    // What the driver makes of input e's sample at point i of the box's last run.
    double Attendu(int32_t e, int64_t i) {
        const double tp = static_cast<double>(boite->DebutAcquisition()) +
                          static_cast<double>(i) * boite->PeriodeAcquisition();
        return q7->Moteur().CAN_NumeriqueToAnalogique(boite->ValeurCode(2 * e, tp * 1e-6), e);
    }
    // The curve of input e, if it has one.
    ComPtr<ICourbe2D> CourbeDe(int32_t e) {
        const std::string idf = IDF(e);
        return idf == NUL ? nullptr : Courbe(idf);
    }

    // An event-driven run's curve (abscissa EA0, ordinate EA1): each point is one point of the box's
    // stream, in order, both values of that same point. Its number of points.
    int32_t PointsDuFluxEnOrdre(const ComPtr<ICourbe2D>& c) {
        const int32_t n = c ? Points(c) : 0;
        int64_t j = 0;
        for (int32_t k = 0; k < n; ++k) {
            const double x = Valeur(c, true, k), y = Valeur(c, false, k);
            bool trouve = false;
            for (; j < 100000 && !trouve; ++j)
                trouve = std::fabs(Attendu(0, j) - x) < 1e-9 && std::fabs(Attendu(1, j) - y) < 1e-9;
            EXPECT_TRUE(trouve) << "point " << k << " (" << x << ", " << y << ") absent du flux du boîtier";
            if (!trouve) break;
        }
        return n;
    }

    // Seconds of the box's clock now.
    double Maintenant() { return static_cast<double>(horloge.MicroSecondes()) * 1e-6; }
    static std::vector<double> Colonne(const ComPtr<ICourbe2D>& c, bool x) {
        std::vector<double> r;
        for (int32_t i = 0; i < Points(c); ++i)
            r.push_back(Valeur(c, x, i));
        return r;
    }

    void* bibTraitement = nullptr;
    ComPtr<ITraitement> traitement;
    THorlogeSimulee horloge;
    std::shared_ptr<TBoitierQ7Simule> boite;
    ComPtr<TCarte_Q7> q7;
};
