// The PCI card object: its information record, differential pairs, logic ports, output, calibration
// values and sensor identifiers while sampling; and the library's entry.
#include "../chemins_construction.h"
#include "pci_banc.h"

#include <algorithm>

#include <dlfcn.h>

namespace {

// Unlike the register tests, this fixture keeps the writes made while the card was created; a test
// that counts writes clears them itself.
class CartePCI : public BancPCI {
protected:
    void SetUp() override {
        BancPCI::SetUp();
        Creer();
        ASSERT_TRUE(Present());
    }
    std::string Nom(int32_t n) {
        std::string s;
        OleCheck(Entree(n)->Get_Nom(&s));
        return s;
    }
    // Starting from -1 keeps a call that writes nothing from passing for range 0.
    int32_t Calibre(int32_t n) {
        int32_t k = -1;
        OleCheck(Entree(n)->Get_IndexCalibreActif(&k));
        return k;
    }
};

TEST_F(CartePCI, Informations) {
    TInfos i;
    OleCheck(carte->Infos(&i));
    EXPECT_EQ(i.Nom, "Kalto-PCI");
    EXPECT_EQ(i.Constructeur, "Tavomirel");
    EXPECT_EQ(i.NumSerie, "-");
    EXPECT_EQ(i.DateEtalonnage, "-");
    EXPECT_EQ(i.VersionFirmware, "-");
    EXPECT_EQ(i.NombreEntree, 8);
    EXPECT_EQ(i.NombreSortie, 1);
    EXPECT_EQ(i.NombreLogique, 4);
    EXPECT_EQ(i.NombreTimmer, 0);
    EXPECT_EQ(i.NbPointMaxParVoie, 16000);
    // The total is a limit of its own: it allows only five channels at 16000 points each, not all
    // eight.
    EXPECT_EQ(i.NbPointMaxTotal, 80000);
    EXPECT_EQ(i.NombreCan, 1);
    EXPECT_EQ(i.NombreDac, 1);
    EXPECT_TRUE(i.ModeDifferentielDispo);
    EXPECT_FALSE(i.PreTrig);
    EXPECT_FALSE(i.SynchroExterne2Front);
    EXPECT_FALSE(i.TrigPremiereVoie);
    EXPECT_EQ(i.NombreBlocLogiqueUtilisable, 1);
    EXPECT_FALSE(i.FrontIndifferent);
    EXPECT_TRUE(i.SynchroDispo);

    const char* calibres[4] = {"-10/+10", "-5/+5", "-2.5/+2.5", "-1/+1"};
    const double limites[4] = {10, 5, 2.5, 1};
    for (int32_t n = 0; n < 8; ++n) {
        EXPECT_EQ(Nom(n), "EA" + std::to_string(n));
        int32_t nb = 0;
        OleCheck(Entree(n)->Get_NombreCalibre(&nb));
        // The loop below asks for ranges 0 to 3, so a wrong count has to end the test here.
        ASSERT_EQ(nb, 4);
        for (int32_t k = 0; k < 4; ++k) {
            ICalibres* c = nullptr;
            OleCheck(Entree(n)->Calibres(k, &c));
            std::string nom;
            double mini = 0, maxi = 0;
            int32_t maxN = 0;
            OleCheck(c->Get_Nom(&nom));
            OleCheck(c->Get_MinAnalogique(&mini));
            OleCheck(c->Get_MaxAnalogique(&maxi));
            OleCheck(c->Get_MaxNumerique(&maxN));
            EXPECT_EQ(nom, calibres[k]);
            EXPECT_EQ(mini, -limites[k]);
            EXPECT_EQ(maxi, limites[k]);
            EXPECT_EQ(maxN, 4095);
        }
        OleCheck(Entree(n)->Get_NombreGain(&nb));
        EXPECT_EQ(nb, 1);
    }
    for (int32_t n = 0; n < 4; ++n) {
        ILogiques* l = nullptr;
        OleCheck(carte->Logiques(n, &l));
        ASSERT_NE(l, nullptr);
        std::string nom;
        int32_t bits = 0, possible = 0;
        OleCheck(l->Get_Nom(&nom));
        OleCheck(l->Get_NombreDeBit(&bits));
        OleCheck(l->Get_DirectionPossible(&possible));
        EXPECT_EQ(nom, "L" + std::to_string(n));
        EXPECT_EQ(bits, 4);
        // The first two ports report other possible directions than the last two.
        EXPECT_EQ(possible, n < 2 ? 2 : 3);
    }
    ISorties* s = nullptr;
    OleCheck(carte->Sorties(0, &s));
    std::string nom;
    OleCheck(s->Get_Nom(&nom));
    EXPECT_EQ(nom, "SA0");
    for (int32_t k : {0, 3, 7}) {
        // The -1 makes the first call of each pass prove that it writes its result. The card has
        // no calibration values to give, so all four stay at 0.
        double v = -1;
        OleCheck(carte->OffsetCAN(k, &v));
        EXPECT_EQ(v, 0.0);
        OleCheck(carte->AmpliCAN(k, &v));
        EXPECT_EQ(v, 0.0);
        OleCheck(carte->OffsetDAC(k, &v));
        EXPECT_EQ(v, 0.0);
        OleCheck(carte->AmpliDAC(k, &v));
        EXPECT_EQ(v, 0.0);
    }
}

// In differential mode input n is paired with input n + 4, and both share one range. The names
// follow the pair: EA04 is 0 with 4, EA26 is 2 with 6.
TEST_F(CartePCI, PairesDifferentielles) {
    OleCheck(Entree(1)->Set_IndexCalibreActif(2));
    // While the mode is off, a range set on input 1 leaves input 5 alone.
    EXPECT_EQ(Calibre(5), 0);
    OleCheck(acq->Set_ModeDifferentiel(0, WB_TRUE));
    // Turning the mode on aligns the partners.
    EXPECT_EQ(Calibre(5), 2);
    OleCheck(Entree(2)->Set_IndexCalibreActif(3));
    EXPECT_EQ(Calibre(6), 3);
    // The alignment works from either side of the pair: setting input 7 changes input 3.
    OleCheck(Entree(7)->Set_IndexCalibreActif(1));
    EXPECT_EQ(Calibre(3), 1);
    EXPECT_EQ(Nom(0), "EA04");
    EXPECT_EQ(Nom(2), "EA26");
    OleCheck(Entree(2)->Set_Nom("Tension"));
    // A name given by the user takes precedence over the pair's name, while the default name still
    // follows the mode.
    EXPECT_EQ(Nom(2), "Tension");
    std::string defaut;
    OleCheck(Entree(3)->Get_NomDefaut(&defaut));
    EXPECT_EQ(defaut, "EA37");
    WordBool d = WB_FALSE;
    // The mode was set through input 0 and is read through input 5: one setting serves the whole
    // card.
    OleCheck(acq->Get_ModeDifferentiel(5, &d));
    EXPECT_TRUE(d);
    EXPECT_TRUE(Moteur().ModeDifferentiel);

    // The card measures the pair's difference.
    sim->Signaux[1] = TSourceSignal::FaitContinu(1.5);
    sim->Signaux[5] = TSourceSignal::FaitContinu(0.5);
    Regler({1}, 10, 1000);
    Lier(1, 10);
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    const std::vector<uint32_t> controle = Ecrits(REG_PCI_CONTROLE);
    // Several control words are written before the start, so the search takes the first one with
    // the start bit. Bit 27 in it selects the differential measurement.
    const auto depart = std::find_if(controle.begin(), controle.end(), [](uint32_t v) { return v & 1; });
    ASSERT_NE(depart, controle.end());
    EXPECT_TRUE(*depart & 1u << 27);
    EXPECT_NEAR(Y(1)[3], 1.0, 0.01);

    // Leaving the mode separates the pairs without undoing the alignment: input 5 keeps range 2
    // when input 1 goes back to 0, and the plain names return.
    OleCheck(acq->Set_ModeDifferentiel(0, WB_FALSE));
    OleCheck(Entree(1)->Set_IndexCalibreActif(0));
    EXPECT_EQ(Calibre(5), 2);
    EXPECT_EQ(Nom(0), "EA0");
}

TEST_F(CartePCI, PortsLogiques) {
    ILogiques* l0 = nullptr;
    ILogiques* l1 = nullptr;
    OleCheck(carte->Logiques(0, &l0));
    OleCheck(carte->Logiques(1, &l1));
    OleCheck(l0->Set_Direction(1));
    OleCheck(l1->Set_Direction(1));
    int32_t v = -1;
    OleCheck(l0->Get_Direction(&v));
    EXPECT_EQ(v, 1);
    OleCheck(l0->Set_Valeur(0x9));
    OleCheck(l1->Set_Valeur(0x6));
    // Both ports share port B: the first drives the low four bits and the second the high four, so
    // 9 and 6 give 0x69.
    EXPECT_EQ(sim->SortiePortB(), 0x69);
    OleCheck(l1->Get_Valeur(&v));
    EXPECT_EQ(v, 6);
    OleCheck(l1->Set_Direction(0));
    // With the second port turned to input, its value comes from the high half of the pins, 0xA,
    // and no longer from the 6 written before.
    sim->EntreePortB = 0xA0;
    OleCheck(l1->Get_Valeur(&v));
    EXPECT_EQ(v, 0xA);
    OleCheck(l1->Get_DirectionBitABit(&v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(l1->Set_DirectionBitABit(0xF), S_OK);
    // Reset: port B an input at 0.
    OleCheck(carte->Reset());
    OleCheck(l0->Get_Direction(&v));
    EXPECT_EQ(v, 0);
}

// Outside an acquisition the output calls succeed but write no register, and the converter stays
// at 2048, the middle of its 12-bit range.
TEST_F(CartePCI, SortieSansEffetHorsAcquisition) {
    ISorties* s = nullptr;
    OleCheck(carte->Sorties(0, &s));
    sim->EffacerEcritures();
    EXPECT_EQ(s->Set_ValeurReel(5), S_OK);
    EXPECT_EQ(s->Set_ValeurEntier(4000), S_OK);
    EXPECT_EQ(s->Charge(), S_OK);
    EXPECT_EQ(s->TouteSortieON(), S_OK);
    EXPECT_EQ(s->TouteSortieOFF(), S_OK);
    EXPECT_TRUE(sim->Ecritures().empty());
    EXPECT_EQ(sim->ValeurDAC(), 2048);
}

TEST_F(CartePCI, IdentifiantsPendantLEchantillonnage) {
    // Inputs 0 to 3 carry the sensor codes. An identifier is 256 plus the code, so code 5 on input
    // 1 gives 261.
    sim->CodesCapteurs = {0, 5, 0, 0};
    int32_t id = 0;
    OleCheck(Entree(1)->Get_idFCapteur(&id));
    EXPECT_EQ(id, 261);
    // A single reading starts direct access: the table read before is kept.
    int32_t brut = 0;
    OleCheck(Entree(0)->Get_ValeurEntier(&brut));
    sim->CodesCapteurs = {0, 0, 0, 7};
    OleCheck(Entree(1)->Get_idFCapteur(&id));
    // The new codes are already in place, but they cannot be read while the card samples: input 1
    // still shows its old sensor and input 3 shows none.
    EXPECT_EQ(id, 261);
    OleCheck(Entree(3)->Get_idFCapteur(&id));
    EXPECT_EQ(id, 0);
    // Stopping the sampling lets the next request read the table again: input 3 gets 256 + 7 =
    // 263, and input 1, now without a code, gets 0.
    Moteur().StopperAcquisition();
    OleCheck(Entree(3)->Get_idFCapteur(&id));
    EXPECT_EQ(id, 263);
    OleCheck(Entree(7)->Get_idFCapteur(&id));
    // Input 7 takes the code of input 3, its partner, with 512 in place of 256: 512 + 7 = 519.
    EXPECT_EQ(id, 519);
    OleCheck(Entree(1)->Get_idFCapteur(&id));
    EXPECT_EQ(id, 0);
}

TEST_F(CartePCI, TemporisationEtDureesMinimales) {
    OleCheck(acq->Set_TemporisationMultiplexeur(3000));
    EXPECT_EQ(Moteur().LireTempo(), 3000);
    Regler({0, 1, PCI_VOIE_SORTIE}, 10, 1000);
    double d = 0;
    OleCheck(acq->Get_DureeEchantillonnageMin(&d));
    // Two inputs at 3 µs need only 6 µs, so the floor of 10 µs set by the output decides.
    EXPECT_DOUBLE_EQ(d, 10);
    OleCheck(acq->DureeTeMin(4, 0, &d));
    // Four inputs without an output: 4 * 3 µs.
    EXPECT_DOUBLE_EQ(d, 12);
    EXPECT_EQ(acq->NonImplemente2(4), S_OK);
    EXPECT_EQ(acq->RAZ(), S_OK);
}

// The library as the program loads it: Fct_Create gives a card, the simulated one standing in.
TEST(BibliothequePCI, FctCreateSurLaCarteSimulee) {
    DefinirAccesPCI(nullptr);
    void* lib = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libKaltoPCI.so"), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto creer = reinterpret_cast<TFct_CreateCarte>(dlsym(lib, "Fct_Create"));
    auto simule = reinterpret_cast<TFct_BoitierSimule>(dlsym(lib, "Fct_BoitierSimule"));
    ASSERT_NE(creer, nullptr);
    ASSERT_NE(simule, nullptr);
    IUnknown* brut = nullptr;
    creer(&brut);
    // Attach takes over the reference Fct_Create handed out without adding one; As then asks that
    // object for its card interface.
    ComPtr<ICarte> c = ComPtr<IUnknown>::Attach(brut).As<ICarte>();
    ASSERT_TRUE(c);
    WordBool present = WB_FALSE;
    OleCheck(c->Present(&present));
    EXPECT_TRUE(present);
    EXPECT_EQ(simule(BS_Etat, nullptr, nullptr), 1);
    TDemandeCapteurSimule d{2, CS_CompteGouttes, 0};
    EXPECT_EQ(simule(BS_Capteur, nullptr, &d), 1);
    IEntrees* e = nullptr;
    OleCheck(c->Entrees(2, &e));
    int32_t id = 0;
    OleCheck(e->Get_idFCapteur(&id));
    // The sensor plugged in through the library's own entry point is seen by the card: the drop
    // counter is code 9, and 256 + 9 = 265.
    EXPECT_EQ(id, 265);
    // The card is cleaned and released before the access layer is reset, so it never outlives the
    // access it works through.
    OleCheck(c->CleanBeforeNil());
    c = nullptr;
    DefinirAccesPCI(nullptr);
    // This test has no fixture, so it puts back the global state itself for the tests that follow.
    TableauIDFCapteurPCI().fill(0);
}
} // namespace
