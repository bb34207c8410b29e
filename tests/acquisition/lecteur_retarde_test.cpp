// A good stream of the simulated Q7 box read by a reader that falls behind, as the program's thread does
// on a busy machine: held up right after the chip hands it bytes (between the two bytes of a word, or
// with a whole word waiting), its status calls answering a little late. Nothing is wrong with the
// stream, so every paced run ends whole with every value the box's own; the reader's delays are steps
// of the simulated clock, the same on every machine.
#include "tests/acquisition/banc_q7reel.h"

#include <cmath>

namespace {

// The box's USB chip as a late reader meets it: each call goes to the box; while a run streams, the
// reader is held up (the simulated clock moves on) after each read that brought bytes, and a status
// call that finds bytes answers that much later (a word has come since, the next one not yet).
class TLienRetarde final : public IPeripheriqueFTDI {
public:
    TLienRetarde(std::shared_ptr<TBoitierQ7Simule> boite, THorlogeSimulee& horloge)
        : fBoite(std::move(boite)), fHorloge(horloge) {}

    uint64_t EtatTardif = 0;
    uint64_t ApresLecture = 0;

    FT_STATUS Open(int index) override { return fBoite->Open(index); }
    FT_STATUS OpenEx(const char* description, uint32_t flags) override {
        return fBoite->OpenEx(description, flags);
    }
    FT_STATUS Close() override { return fBoite->Close(); }
    FT_STATUS Read(uint8_t* buffer, uint32_t n, uint32_t* lus) override {
        const FT_STATUS s = fBoite->Read(buffer, n, lus);
        if (*lus > 0 && fBoite->AcquisitionEnCours()) fHorloge.Avancer(ApresLecture);
        return s;
    }
    FT_STATUS Write(const uint8_t* buffer, uint32_t n, uint32_t* ecrits) override {
        return fBoite->Write(buffer, n, ecrits);
    }
    FT_STATUS SetBaudRate(uint32_t baud) override { return fBoite->SetBaudRate(baud); }
    FT_STATUS SetDataCharacteristics(uint8_t bits, uint8_t stop, uint8_t parite) override {
        return fBoite->SetDataCharacteristics(bits, stop, parite);
    }
    FT_STATUS SetFlowControl(uint16_t flux, uint8_t xon, uint8_t xoff) override {
        return fBoite->SetFlowControl(flux, xon, xoff);
    }
    FT_STATUS SetRts() override { return fBoite->SetRts(); }
    FT_STATUS SetChars(uint8_t evenement, uint8_t evenementActif, uint8_t erreur,
                       uint8_t erreurActif) override {
        return fBoite->SetChars(evenement, evenementActif, erreur, erreurActif);
    }
    FT_STATUS Purge(uint32_t masque) override { return fBoite->Purge(masque); }
    FT_STATUS SetTimeouts(uint32_t lectureMs, uint32_t ecritureMs) override {
        return fBoite->SetTimeouts(lectureMs, ecritureMs);
    }
    FT_STATUS GetQueueStatus(uint32_t* enAttente) override {
        const FT_STATUS s = fBoite->GetQueueStatus(enAttente);
        if (s != FT_OK || *enAttente == 0 || EtatTardif == 0 || !fBoite->AcquisitionEnCours()) return s;
        fHorloge.Avancer(EtatTardif);
        return fBoite->GetQueueStatus(enAttente);
    }
    FT_STATUS CyclePort() override { return fBoite->CyclePort(); }
    FT_STATUS EE_Program(const TProgrammeEEPROMFTDI& programme) override {
        return fBoite->EE_Program(programme);
    }
    FT_STATUS SetLatencyTimer(uint8_t ms) override { return fBoite->SetLatencyTimer(ms); }

private:
    std::shared_ptr<TBoitierQ7Simule> fBoite;
    THorlogeSimulee& fHorloge;
};

} // namespace

class LecteurRetardeQ7 : public BancQ7Reel {
public:
    std::shared_ptr<IPeripheriqueFTDI> Lien() override {
        if (!lien) lien = std::make_shared<TLienRetarde>(boite, horloge);
        return lien;
    }
    void SetUp() override {
        BancQ7Reel::SetUp();
        PiroxSetEscapeHook(&TEchapApresPoints::Presse);
    }
    void TearDown() override {
        TEchapApresPoints::Avant = -1;
        lien = nullptr;
        BancQ7Reel::TearDown();
    }


    // A timed run of the first `entrees` inputs: the failure's message (empty on success); every
    // curve holds `points` points, each the box's sample of its own input at its own time.
    std::string Temporelle(int32_t entrees, int32_t points, double te) {
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        Parametre((1 << entrees) - 1);
        Regle(points, te);
        int32_t n = 0;
        const std::string message = Echec(manager->Start(&n));
        for (int32_t e = 0; e < entrees; ++e) {
            ComPtr<ICourbe2D> c = CourbeDe(e);
            EXPECT_TRUE(c) << "entrée " << e;
            if (!c) continue;
            EXPECT_EQ(Points(c), points) << "entrée " << e;
            int32_t faux = 0;
            for (int32_t i = 0; i < Points(c); ++i)
                if (std::fabs(Valeur(c, false, i) - Attendu(e, i)) > 1e-9) ++faux;
            EXPECT_EQ(faux, 0) << "entrée " << e;
        }
        return message;
    }

    // An event-driven run (abscissa EA0, ordinate EA1) stopped after 60 points: each point kept is one
    // point of the box's stream, in order.
    std::string Evenementielle() {
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        Parametre(0b11, TC_XY, false, 0, 0);
        OleCheck(acquisition->Set_Declanchement(TDeclanchement{-1, 0, 0, 0}));
        OleCheck(acquisition->Set_DureeEchantillonnage(1000.0));
        TEchapApresPoints::Vus = 0;
        TEchapApresPoints::Avant = 60;
        rappel->Reaction = [](int32_t type) {
            if (type == 17) ++TEchapApresPoints::Vus;
        };
        const std::string message = Echec(manager->StartEvenementiel(0, 1, 0.0));
        rappel->Reaction = nullptr;
        TEchapApresPoints::Avant = -1;
        EXPECT_GE(PointsDuFluxEnOrdre(CourbeDe(1)), 2);
        return message;
    }

    std::shared_ptr<TLienRetarde> lien;
};

// Every paced kind of stream (one word a point at 1 ms, the program's plain run; two and three words a
// point; the endless stream of an event-driven run) read by a reader held up in each of the ways a busy
// machine holds it: a good run is never refused, and keeps every point right.
TEST_F(LecteurRetardeQ7, FluxSainLuEnRetardNEstJamaisRefuse) {
    boite->Sources = {TSourceSignal::FaitSinus(2.0, 37.0), TSourceSignal::FaitRampe(3.0, 13.0),
                      TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
    struct TRetard {
        const char* nom;
        uint64_t etatTardif, apresLecture;
    };
    // A status 10 µs late: the first word of a point there, the next still on its way.
    const TRetard retards[] = {
        {"0,3 ms après chaque lecture", 0, 300},
        {"2,5 ms après chaque lecture", 0, 2500},
        {"0,3 ms après chaque lecture, états en retard de 10 µs", 10, 300},
    };
    struct TCourse {
        const char* nom;
        std::function<std::string(LecteurRetardeQ7&)> lancer;
    };
    const TCourse courses[] = {
        {"EA1, 1000 points à 1 ms", [](LecteurRetardeQ7& b) { return b.Temporelle(1, 1000, 1000); }},
        {"EA1 et EA2, 200 points à 2 ms", [](LecteurRetardeQ7& b) { return b.Temporelle(2, 200, 2000); }},
        {"EA1 à EA3, 100 points à 5 ms", [](LecteurRetardeQ7& b) { return b.Temporelle(3, 100, 5000); }},
        {"sur événement à 1 ms", [](LecteurRetardeQ7& b) { return b.Evenementielle(); }},
    };
    for (const TRetard& r : retards)
        for (const TCourse& c : courses) {
            SCOPED_TRACE(std::string(c.nom) + ", lecteur retenu " + r.nom);
            DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
            lien->EtatTardif = r.etatTardif;
            lien->ApresLecture = r.apresLecture;
            EXPECT_EQ(c.lancer(*this), "");
            lien->EtatTardif = lien->ApresLecture = 0;
            EXPECT_FALSE(boite->AcquisitionEnCours());
        }
}
