// The Q7 driver library and its card object: Fct_Create, the information record and ranges by
// model, the firmware offer at its version boundaries, the Q7B mode, the service operations on the
// USB chip, and the libftdi1 backend with no box plugged.
#include "../chemins_construction.h"
#include "drivers/usb/peripheriquelibftdi.h"
#include "q7_banc_carte.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

using CarteQ7 = BancCarteQ7;

namespace {
// A file that cannot be opened gives an empty string, not an exception, so a missing file shows up
// as a failed comparison in the calling test.
std::string Lire(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A stand-in update tool that writes its arguments into a log beside it.
void OutilDeRemplacement(const fs::path& dossier, const std::string& nom) {
    fs::create_directories(dossier / "UpdateQ7");
    const fs::path outil = dossier / "UpdateQ7" / nom;
    // The script appends one line per start: the argument count, then the arguments in brackets. A
    // start with no argument writes "0 []". Because it appends, an exact comparison of the log
    // also proves how many times the tool ran. The temporary stream closes at the end of this
    // statement, so the script is complete on disk before it is made executable.
    std::ofstream(outil) << "#!/bin/sh\necho \"$# [$*]\" >> \"$(dirname \"$0\")/journal.txt\"\n";
    fs::permissions(outil, fs::perms::owner_all);
}

// Collects the texts passed to the two dialog hooks; reponse is the answer handed back to a
// question. Assigning a fresh TDialogues empties both lists and sets the answer back to yes.
struct TDialogues {
    std::vector<std::string> questions, avertissements;
    bool reponse = true;
};
} // namespace

TEST_F(CarteQ7, FctCreateDonneLaCarteDuBoitier) {
    Liberer();
    // RTLD_NOW resolves the library's undefined functions at load time, so a missing one gives a
    // null handle and a dlerror text here, not a failure at some later call. RTLD_LOCAL keeps its
    // symbols out of the global scope, so the entry point has to be looked up through this handle.
    void* h = dlopen((std::string(CheminConstruction()) + "/lib/pirox/ObjetCOM/libKaltoQ7.so").c_str(),
                     RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto creer = reinterpret_cast<TFct_CreateCarte>(dlsym(h, "Fct_Create"));
    ASSERT_NE(creer, nullptr);
    IUnknown* brut = nullptr;
    creer(&brut);
    ComPtr<ICarte_Q7> q7 = ComPtr<IUnknown>::Attach(brut).As<ICarte_Q7>();
    ASSERT_TRUE(q7);
    ComPtr<ICarte> c = q7.As<ICarte>();
    ASSERT_TRUE(c);
    TInfos infos;
    OleCheck(c->Infos(&infos));
    // Until a presence test runs Init again, the card reports no either-edge trigger.
    EXPECT_EQ(infos.FrontIndifferent, WB_FALSE);
    EXPECT_EQ(infos.SynchroDispo, WB_TRUE);
    // Preset to the opposite of the expected answer, so the check passes only if the call really
    // writes the result.
    WordBool present = WB_FALSE;
    OleCheck(q7->Present(&present));
    EXPECT_TRUE(present);
    // The record is asked for a second time because Present changes what it says: the either-edge
    // flag goes from false to true between the two calls.
    OleCheck(c->Infos(&infos));
    EXPECT_EQ(infos.FrontIndifferent, WB_TRUE);
    EXPECT_EQ(infos.Nom, "Kalto-Q7+2MHz");
    EXPECT_EQ(infos.NumSerie, "Q7-2+00123");
    EXPECT_EQ(infos.VersionFirmware, "3.15");
    EXPECT_EQ(q7->TestExcept(), E_UNEXPECTED);
    ICapteur_Q7* capteur = nullptr;
    // Sensor slots run from 0 to 3, so 4 is the first index to be refused and 3 the last to be
    // accepted.
    EXPECT_EQ(q7->Capteurs(4, &capteur), CODE_ERREUR);
    OleCheck(q7->Capteurs(3, &capteur));
    EXPECT_NE(capteur, nullptr);
    // Both interface pointers are released before dlclose, since the code that runs on release
    // lives in the library. Unloading first would leave these calls pointing at unmapped code.
    c = nullptr;
    q7 = nullptr;
    dlclose(h);
}

TEST_F(CarteQ7, EnregistrementEtCalibresParModele) {
    struct Cas {
        const char* modele;
        bool q7b;
        const char* nom;
        const char* calibre;
        // Upper bound of the voltage inputs, which is not always the one in the range's label: the
        // "Q7+" models are labelled -10/+10 V but reach 11, while the other two reach the 25 they
        // show.
        double max;
    };
    for (Cas c : {Cas{"Q7-", false, "Kalto-Q7", "-25/+25 V", 25},
                  Cas{"Q7+2MHz", false, "Kalto-Q7+2MHz", "-10/+10 V", 11},
                  Cas{"Q7+6MHz", false, "Kalto-Q7+6MHz", "-10/+10 V", 11},
                  Cas{"Q7+500kHz", false, "Kalto-Q7+500kHz", "-10/+10 V", 11},
                  Cas{"Q7B", true, "Kalto-Q7-B", "-25/+25 V", 25}}) {
        SCOPED_TRACE(c.modele);
        BrancherCarte(TModeleQ7Simule::Preset(c.modele), c.q7b);
        ASSERT_TRUE(Present());
        TInfos i;
        OleCheck(carte->Infos(&i));
        EXPECT_EQ(i.Nom, c.nom);
        EXPECT_EQ(i.Constructeur, "Tavomirel");
        EXPECT_EQ(i.NombreEntree, 8);
        EXPECT_EQ(i.NombreSortie, 1);
        EXPECT_EQ(i.NbPointMaxParVoie, 32000);
        EXPECT_EQ(i.PreTrig, WB_TRUE);
        EXPECT_EQ(i.DateEtalonnage, "15/03/2024");
        struct Entree {
            int n;
            const char* nom;
            const char* calibre;
            double min, max;
            int32_t brutMax;
        };
        // Samples the kinds of input among the eight: two voltage inputs that follow the model's
        // range, the current input, and the last counter input. For "Q7+2MHz", EA1 must span -11
        // to 11 with a raw maximum of 4095, while CPT4 spans 0 to 1024 with 1023 whatever the
        // model.
        for (Entree e :
             {Entree{0, "EA1", c.calibre, -c.max, c.max, 4095},
              Entree{2, "EA3", c.calibre, -c.max, c.max, 4095},
              Entree{3, "I", "-0.1/+0.1 A", -0.1, 0.1, 4095}, Entree{7, "CPT4", "+0/+1 V", 0, 1024, 1023}}) {
            IEntrees* entree = nullptr;
            OleCheck(carte->Entrees(e.n, &entree));
            std::string nom;
            OleCheck(entree->Get_Nom(&nom));
            EXPECT_EQ(nom, e.nom);
            ICalibres* cal = nullptr;
            OleCheck(entree->Calibres(0, &cal));
            ASSERT_NE(cal, nullptr);
            double mini = 0, maxi = 0;
            int32_t brut = 0;
            OleCheck(cal->Get_Nom(&nom));
            OleCheck(cal->Get_MinAnalogique(&mini));
            OleCheck(cal->Get_MaxAnalogique(&maxi));
            OleCheck(cal->Get_MaxNumerique(&brut));
            EXPECT_EQ(nom, e.calibre) << e.nom;
            EXPECT_DOUBLE_EQ(mini, e.min) << e.nom;
            EXPECT_DOUBLE_EQ(maxi, e.max) << e.nom;
            EXPECT_EQ(brut, e.brutMax) << e.nom;
            IGains* g = nullptr;
            OleCheck(entree->Gains(0, &g));
            OleCheck(g->Get_Nom(&nom));
            EXPECT_EQ(nom, "1");
        }
        std::string type;
        OleCheck(carte->DonneTypeCarte(&type));
        EXPECT_EQ(type, c.modele);
        WordBool q7b = WB_FALSE;
        OleCheck(carte->Q7B(&q7b));
        // The flag is compared with zero, so the check does not depend on which non-zero value
        // stands for true.
        EXPECT_EQ(q7b != 0, c.q7b);
    }
}

TEST_F(CarteQ7, ModeQ7BSansBoitier) {
    Liberer();
    // The box is unplugged and the known model cleared before the new card is created, so the Q7B
    // name, type and 25 V range checked below can come only from Mode_Q7B.
    boite->Debrancher();
    // As in a library just loaded: no model known.
    EtatLiaisonQ7().TypeCarteQ7.clear();
    Creer();
    OleCheck(carte->Mode_Q7B(WB_TRUE));
    TInfos i;
    OleCheck(carte->Infos(&i));
    EXPECT_EQ(i.Nom, "Kalto-Q7-B");
    std::string type;
    OleCheck(carte->DonneTypeCarte(&type));
    EXPECT_EQ(type, "Q7B");
    IEntrees* e = nullptr;
    OleCheck(carte->Entrees(0, &e));
    ICalibres* cal = nullptr;
    OleCheck(e->Calibres(0, &cal));
    double maxi = 0;
    OleCheck(cal->Get_MaxAnalogique(&maxi));
    EXPECT_DOUBLE_EQ(maxi, 25.0);
    // Choosing the mode settles what the card describes, not whether a box answers: presence stays
    // false.
    EXPECT_FALSE(Present());
}

TEST_F(CarteQ7, OutilDeMiseAJourSelonModeleEtVersion) {
    struct Cas {
        const char* modele;
        const char* version;
        const char* outil;
    };
    // For the "Q7+" models and the Q7B, 2.06 and 3.14 are the two ends of the span that gets the
    // 3.15 tool. A comma separates parts like a dot: "2,10" is 2 then 10, hence after 2.06,
    // whereas "2,5" comes before it. The "Q7-" has its own limit: 1.09 gets the 1.10 tool, but in
    // 1.095 the second part is 95, already past 10. An unreadable version such as "illisible"
    // still gets the tool on a "Q7-".
    for (Cas c : {Cas{"Q7+2MHz", "2.05", ""}, Cas{"Q7+2MHz", "2.06", "UpdateQ7/Update_Kalto-Q7_3.15"},
                  Cas{"Q7+2MHz", "3.14", "UpdateQ7/Update_Kalto-Q7_3.15"}, Cas{"Q7+2MHz", "3.15", ""},
                  Cas{"Q7B", "2,10", "UpdateQ7/Update_Kalto-Q7_3.15"}, Cas{"Q7B", "2,5", ""},
                  // Part by part, as the update tool compares: 3.2 and 3.9 come before 3.15.
                  Cas{"Q7+6MHz", "3.2", "UpdateQ7/Update_Kalto-Q7_3.15"},
                  Cas{"Q7+2MHz", "3.9", "UpdateQ7/Update_Kalto-Q7_3.15"}, Cas{"Q7+2MHz", "3.16", ""},
                  Cas{"Q7+2MHz", "3.1-5", ""}, Cas{"Q7+2MHz", "1e99", ""},
                  Cas{"Q7-", "1e99", "UpdateQ7/Update_Kalto-Q7_1.10"},
                  Cas{"Q7-", "1.09", "UpdateQ7/Update_Kalto-Q7_1.10"}, Cas{"Q7-", "1.095", ""},
                  Cas{"Q7-", "1.10", ""}, Cas{"Q7-", "illisible", "UpdateQ7/Update_Kalto-Q7_1.10"},
                  Cas{"---", "", "UpdateQ7/Update_Kalto-Q7_1.10"}}) {
        EXPECT_EQ(OutilMiseAJourQ7(c.modele, c.version), c.outil) << c.modele << " " << c.version;
    }
}

TEST_F(CarteQ7, OffreDeMiseAJourUneFoisParConnexion) {
    // The process number keeps runs going on at the same time apart. Clearing the folder first
    // matters because the log is only ever appended to.
    const fs::path dossier = fs::temp_directory_path() / ("pirox_q7_" + std::to_string(getpid()));
    fs::remove_all(dossier);
    OutilDeRemplacement(dossier, "Update_Kalto-Q7_3.15");
    DefinirDossierProgrammeQ7(dossier.string());
    // Static because the two hooks are lambdas without capture and can reach only objects of
    // static duration. It is reset at once, since a static keeps its content if the test is
    // repeated in one process.
    static TDialogues d;
    d = TDialogues{};
    DefinirDialoguesQ7({[](const std::string& texte, const std::string& titre) {
                            d.questions.push_back(titre + ": " + texte);
                            return d.reponse;
                        },
                        [](const std::string& texte) { d.avertissements.push_back(texte); }});
    {
        SCOPED_TRACE("annulée");
        // Version 3.00 lies within the span that gets the 3.15 tool. Presence is tested twice but
        // one question is expected: a refusal holds for the whole connection, and the box counts
        // as absent meanwhile.
        BrancherCarte(TModeleQ7Simule::Preset("Q7+2MHz", "3.00"));
        d.reponse = false;
        EXPECT_FALSE(Present());
        EXPECT_FALSE(Present());
        ASSERT_EQ(d.questions.size(), 1u);
        EXPECT_EQ(d.questions[0], "Update KaltoQ7: La version Firmware de la Kalto-Q7 est obsolète.\r\n"
                                  "Cliquer sur ok pour effectuer la mise à jour");
        EXPECT_FALSE(fs::exists(dossier / "UpdateQ7" / "journal.txt"));
    }
    {
        SCOPED_TRACE("acceptée");
        BrancherCarte(TModeleQ7Simule::Preset("Q7+2MHz", "2.06"));
        d = TDialogues{};
        EXPECT_FALSE(Present());
        ASSERT_EQ(d.questions.size(), 1u);
        // Started once, with no argument; the engine is back afterwards.
        EXPECT_EQ(Lire(dossier / "UpdateQ7" / "journal.txt"), "0 []\n");
        ASSERT_NE(carte->MoteurKaltoQ7, nullptr);
        EXPECT_FALSE(EtatCarteQ7().MiseAJourEnCours);
        EXPECT_FALSE(Present());
        EXPECT_EQ(d.questions.size(), 1u);
        // The box's firmware is now acceptable: present and initialised.
        boite->Modele().VersionFirmware = "3.15";
        // Makes the next presence test initialise again, so that the new version is taken into
        // account without a new connection.
        EtatMoteurQ7().ReinitNecessaire = true;
        EXPECT_TRUE(Present());
        TInfos i;
        OleCheck(carte->Infos(&i));
        EXPECT_EQ(i.VersionFirmware, "3.15");
    }
    {
        SCOPED_TRACE("outil absent");
        // Version 1.05 of this model calls for the 1.10 tool, but only the 3.15 one was put in the
        // folder. The card then warns instead of asking, and also just once for two presence
        // tests.
        BrancherCarte(TModeleQ7Simule::Preset("Q7-", "1.05"));
        d = TDialogues{};
        EXPECT_FALSE(Present());
        EXPECT_FALSE(Present());
        EXPECT_TRUE(d.questions.empty());
        EXPECT_EQ(d.avertissements,
                  std::vector<std::string>{"La version Firmware de la Kalto-Q7 est obsolète.\r\n"
                                           "Veuillez effectuer la mise à jour."});
        // Without the check an old box is present and initialised.
        OleCheck(carte->DesactiveTestFirmware());
        EXPECT_TRUE(Present());
        TInfos i;
        OleCheck(carte->Infos(&i));
        EXPECT_EQ(i.VersionFirmware, "1.05");
        EXPECT_EQ(i.FrontIndifferent, WB_TRUE);
    }
    {
        SCOPED_TRACE("boîtier par défaut");
        BrancherCarte(TModeleQ7Simule::ParDefaut());
        d = TDialogues{};
        EXPECT_TRUE(Present());
        EXPECT_TRUE(d.questions.empty());
        EXPECT_TRUE(d.avertissements.empty());
    }
    fs::remove_all(dossier);
}

TEST_F(CarteQ7, LesOutilsSontCherchesPresDuProgramme) {
    // readlink writes no terminating zero. The zeroed array, with one byte held back in the call,
    // keeps the path terminated.
    char lien[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", lien, sizeof lien - 1), 0);
    EXPECT_EQ(DossierProgrammeQ7(), fs::path(lien).parent_path().string());
}

TEST_F(CarteQ7, ServicesDuBoitier) {
    ASSERT_TRUE(Present());
    boite->Sources[1] = TSourceSignal::FaitContinu(3.0);
    int32_t brut = 0;
    // Channel 2 of this call is the source at index 1, whereas Entrees, BrutEntree and Sources
    // count from 0.
    OleCheck(carte->LireVoieAdrCpt(2, &brut));
    EXPECT_EQ(brut, boite->BrutEntree(1, 3.0));
    IEntrees* e = nullptr;
    OleCheck(carte->Entrees(1, &e));
    double v = 0;
    OleCheck(e->Get_ValeurReel(&v));
    // The value has been through the converter's whole steps, so it is compared within a tolerance
    // taken from the engine.
    EXPECT_NEAR(v, 3.0, carte->Moteur().AmpliCAN(1));
    ISorties* s = nullptr;
    OleCheck(carte->Sorties(0, &s));
    OleCheck(s->Set_ValeurReel(1.5));
    EXPECT_EQ(boite->ValeurDAC(), carte->Moteur().DAC_AnalogiqueToNumerique(1.5));
    // An output without X array loads nothing and succeeds.
    EXPECT_EQ(s->Charge(), S_OK);
    WordBool etat = WB_FALSE;
    OleCheck(carte->EtatRAM(&etat));
    EXPECT_TRUE(etat);
    OleCheck(carte->AlimSurcharge(&etat));
    EXPECT_FALSE(etat);
    OleCheck(carte->CtrlSA2(0x12));
    EXPECT_EQ(boite->Commandes().back(), "10012");
    TCalibrageQ7 cal{};
    OleCheck(carte->ReadCalibration(&cal));
    EXPECT_EQ(cal.TexteNumeroSerie().substr(0, 10), "Q7-2+00123");
    OleCheck(carte->ModeVeille());
    EXPECT_TRUE(boite->Endormi());
    // The box's chip is programmed: it is not blank and is never rewritten.
    OleCheck(carte->FTDIVierge(&etat));
    EXPECT_FALSE(etat);
    EXPECT_EQ(carte->ProgFTDIVierge(), CODE_ERREUR);
    EXPECT_TRUE(JournalDe("EE_Program").empty());
}

TEST_F(CarteQ7, SansBoitierParLibFTDI) {
    Liberer();
    LibererFTDI();
    DefinirFabriqueFTDI([] { return std::shared_ptr<IPeripheriqueFTDI>(TPeripheriqueLibFTDI::Charger()); });
    DefinirHorlogeQ7(nullptr);
    DefinirEcheanceAcquisition(TickQ7() + 60000);
    Creer();
    EXPECT_FALSE(Present());
    WordBool etat = WB_TRUE;
    // With no box both questions, blank and not blank, are answered with false, so a false from
    // one of them must not be read as a yes to the other.
    OleCheck(carte->FTDINonVierge(&etat));
    EXPECT_FALSE(etat);
    OleCheck(carte->FTDIVierge(&etat));
    EXPECT_FALSE(etat);
    EXPECT_EQ(carte->ProgFTDIVierge(), CODE_ERREUR);
    TErrorInfo info;
    PiroxGetErrorInfo(&info);
    EXPECT_EQ(info.Description, "Impossible d'accéder à la carte");
    Regler({0}, 100, 100);
    Lier(0, 100);
    int32_t n = 0;
    EXPECT_EQ(Lancer(n), CODE_INFORMATION);
    EXPECT_EQ(erreur, "Le boîtier Kalto-Q7 ne répond pas");
    EXPECT_TRUE(puits->Journal.empty());
}

// Without a box and without any other choice, the library runs the program's default simulated box
// (a "Q7+2MHz" with firmware 3.15: no update offer), paced by the real clock; the environment can
// turn it off.
TEST_F(CarteQ7, SansBoitierLaBibliothequePrendLeBoitierSimule) {
    Liberer();
    LibererFTDI();
    DefinirFabriqueFTDI(nullptr);
    DefinirHorlogeQ7(nullptr);
    DefinirEcheanceAcquisition(TickQ7() + 60000);
    static int dialogues;
    dialogues = 0;
    // The comma operator counts the question, then declines it. Zero at the end thus means that
    // neither hook was called.
    DefinirDialoguesQ7({[](const std::string&, const std::string&) { return ++dialogues, false; },
                        [](const std::string&) { ++dialogues; }});
    void* h = dlopen((std::string(CheminConstruction()) + "/lib/pirox/ObjetCOM/libKaltoQ7.so").c_str(),
                     RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto fct = reinterpret_cast<TFct_CreateCarte>(dlsym(h, "Fct_Create"));
    ASSERT_NE(fct, nullptr);
    auto creer = [fct] {
        IUnknown* brut = nullptr;
        fct(&brut);
        return ComPtr<IUnknown>::Attach(brut).As<ICarte_Q7>();
    };
    {
        ComPtr<ICarte_Q7> q7 = creer();
        ASSERT_TRUE(q7);
        WordBool present = WB_FALSE;
        OleCheck(q7->Present(&present));
        EXPECT_TRUE(present);
        std::string type;
        OleCheck(q7->DonneTypeCarte(&type));
        EXPECT_EQ(type, "Q7+2MHz");
        EXPECT_EQ(dialogues, 0);
    }
    // The first card has left its scope by now. Backend, factory, card state and engine state are
    // all put back to their starting values, so the second card makes its choice of box afresh,
    // this time with the variable set.
    LibererFTDI();
    DefinirFabriqueFTDI(nullptr);
    EtatCarteQ7() = TEtatCarteQ7{};
    EtatMoteurQ7() = TEtatMoteurQ7{};
    setenv("PIROX_BOITIER_SIMULE", "0", 1);
    {
        ComPtr<ICarte_Q7> q7 = creer();
        ASSERT_TRUE(q7);
        WordBool present = WB_TRUE;
        OleCheck(q7->Present(&present));
        EXPECT_FALSE(present);
    }
    // The variable belongs to the whole process and would otherwise change the tests that run
    // afterwards.
    unsetenv("PIROX_BOITIER_SIMULE");
    LibererFTDI();
    dlclose(h);
}
