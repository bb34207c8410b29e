// Step-by-step mode on the Q7 card over the simulated box: points at typed or measured abscissas on
// every input and keyboard curve, an earlier step rewritten in place, the smoothing filter with
// averaging on and off, true-RMS steps, live values ("---" for none) and the refusal without
// anything to record.
#include "tests/acquisition/banc_q7reel.h"

#include "shared/capteurs.h"

#include <cmath>

class PasAPas : public BancQ7Reel {
public:
    void SetUp() override {
        BancQ7Reel::SetUp();
        boite->Sources = {TSourceSignal::FaitContinu(1.0), TSourceSignal::FaitContinu(-2.0),
                          TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
    }
    void Prepare(int32_t voies, int32_t clavier, int32_t abscisseInstrumentee = -1) {
        OleCheck(manager->ParametreAcquisition(voies, TC_PasAPas, clavier, -1, -1, WB_FALSE, "Volume", "",
                                               abscisseInstrumentee, false, 0));
        OleCheck(manager->PreparePasAPas(clavier, "Volume", "", abscisseInstrumentee));
    }
    int32_t Suivant(const std::string& clavier, const std::string& x) {
        int32_t n = -2;
        OleCheck(manager->SuivantPasAPas(clavier, x, WB_FALSE, &n));
        return n;
    }
    ComPtr<ICourbe2D> Clavier(int32_t k) {
        std::string xml;
        OleCheck(manager->Get_DataXML("BLOC-ACQUISTION", &xml));
        const size_t d = xml.find("<LISTEIDFCLAVIER>"), f = xml.find("</LISTEIDFCLAVIER>");
        if (d == std::string::npos || f == std::string::npos) return nullptr;
        const std::vector<std::string> l = Lignes(xml.substr(d + 17, f - d - 17));
        return static_cast<size_t>(k) < l.size() ? Courbe(l[static_cast<size_t>(k)]) : nullptr;
    }
    static double Nombre(std::string s) {
        for (char& c : s)
            if (c == ',') c = '.';
        return std::stod(s);
    }
};

TEST_F(PasAPas, PointsAuxAbscissesTapeesSurEntreesEtClavierPuisReecriture) {
    Prepare(0b11, 2);
    ComPtr<ICourbe2D> e0 = Courbe(IDF(0)), e1 = Courbe(IDF(1)), k0 = Clavier(0), k1 = Clavier(1);
    ASSERT_TRUE(e0 && e1 && k0 && k1);
    EXPECT_EQ(Suivant("10\r\n20\r\n", "1.5"), 0);
    // A missing keyboard line and a decimal comma.
    EXPECT_EQ(Suivant("11\r\n", "2,5"), 1);
    EXPECT_EQ(Colonne(e0, true), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(Colonne(k0, true), (std::vector<double>{1.5, 2.5}));
    EXPECT_NEAR(Valeur(e0, false, 1), 1.0, PasConvertisseur(0));
    EXPECT_NEAR(Valeur(e1, false, 0), -2.0, PasConvertisseur(1));
    EXPECT_EQ(Valeur(k0, false, 0), 10.0);
    EXPECT_EQ(Valeur(k0, false, 1), 11.0);
    EXPECT_EQ(Valeur(k1, false, 0), 20.0);
    EXPECT_TRUE(std::isnan(Valeur(k1, false, 1)));
    int32_t n = 0;
    OleCheck(manager->NbDataActuPasAPas(&n));
    EXPECT_EQ(n, 2);

    // The last step rewritten in place.
    OleCheck(manager->PrecedantPasAPas("12\r\n21\r\n", "3", WB_FALSE, -1));
    EXPECT_EQ(Points(e0), 2);
    EXPECT_EQ(Colonne(e1, true), (std::vector<double>{1.5, 3.0}));
    EXPECT_EQ(Colonne(k1, false), (std::vector<double>{20.0, 21.0}));
    std::string clavier, abscisse;
    OleCheck(manager->ValeurPrecedantPasAPas(&clavier, &abscisse, -1));
    EXPECT_EQ(Nombre(abscisse), 3.0);
    EXPECT_EQ(Lignes(clavier), (std::vector<std::string>{"12", "21"}));
    OleCheck(manager->ValeurPrecedantPasAPas(&clavier, &abscisse, -2));
    EXPECT_EQ(Nombre(abscisse), 1.5);

    // A typed abscissa that is not a number is a missing value, not an error.
    EXPECT_EQ(Suivant("1\r\n2\r\n", "abc"), 2);
    EXPECT_TRUE(std::isnan(Valeur(e0, true, 2)));
    OleCheck(manager->TerminePasApas());
    // The mode is over: a timed run may start.
    Parametre(0b1);
    Regle(10, 1000);
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 10);
}

TEST_F(PasAPas, AbscisseMesureeSurUneEntree) {
    Prepare(0b11, 0, 1);
    EXPECT_EQ(Suivant("", "99"), 0);
    ComPtr<ICourbe2D> e0 = Courbe(IDF(0));
    ASSERT_TRUE(e0);
    EXPECT_NEAR(Valeur(e0, true, 0), -2.0, PasConvertisseur(1));
    EXPECT_NEAR(Valeur(e0, false, 0), 1.0, PasConvertisseur(0));
    OleCheck(manager->TerminePasApas());
}

TEST_F(PasAPas, FiltreMoyenneEtValeurEfficace) {
    struct Cas {
        const char* quoi;
        bool moyenne, trms;
    };
    boite->Sources[0] = TSourceSignal::FaitSinus(2.0, 50.0);
    boite->Sources[1] = TSourceSignal::FaitContinu(1.0);
    for (const Cas& c :
         {Cas{"brut", false, false}, Cas{"moyenne", true, false}, Cas{"efficace", false, true}}) {
        SCOPED_TRACE(c.quoi);
        OleCheck(manager->Set_PasApas_Moyenne(ToWordBool(c.moyenne)));
        OleCheck(manager->Set_PasApas_TRMS(ToWordBool(c.trms)));
        Prepare(0b11, 0);
        Suivant("", "0");
        ComPtr<ICourbe2D> e1 = Courbe(IDF(1)), e0 = Courbe(IDF(0));
        ASSERT_TRUE(e0 && e1);
        const double y1 = Valeur(e1, false, Points(e1) - 1);
        if (c.trms) {
            // The sine's RMS value; a constant has no period.
            EXPECT_NEAR(Valeur(e0, false, Points(e0) - 1), std::sqrt(2.0), 0.005 * std::sqrt(2.0));
            EXPECT_TRUE(std::isnan(y1));
        } else if (c.moyenne) {
            // The smoothing filter starts from rest: its first output is well below the input.
            EXPECT_GT(y1, 0.0);
            EXPECT_LT(y1, 0.9);
        } else {
            EXPECT_NEAR(y1, 1.0, PasConvertisseur(1));
        }
        OleCheck(manager->TerminePasApas());
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
    }
}

TEST_F(PasAPas, ValeursDirectesEtTiretsPourUneValeurAbsente) {
    // A user sensor whose formula has no value for the input's voltage.
    ComPtr<ICapteurs> catalogue;
    OleCheck(edition->Capteurs(catalogue.Put()));
    ASSERT_TRUE(catalogue);
    ComPtr<ICapteur> capteur;
    OleCheck(catalogue->NouveauCapteurUser(capteur.Put()));
    OleCheck(capteur->Set_NomCourbe("Racine"));
    OleCheck(capteur->Set_Formule("sqrt(x-100)"));
    OleCheck(manager->Set_CapteurUtilisateur(1, 0));
    Prepare(0b11, 0);
    std::string s;
    OleCheck(manager->ValeurEntreePasAPas(WB_FALSE, &s));
    const std::vector<std::string> l = Lignes(s);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NEAR(Nombre(l[0]), 1.0, PasConvertisseur(0));
    EXPECT_EQ(l[1], "---");
    EXPECT_EQ(s.back(), '\r');
    OleCheck(manager->TerminePasApas());
}

TEST_F(PasAPas, RienAEnregistrer) {
    HRESULT code = 0;
    EXPECT_EQ(Echec(manager->PreparePasAPas(0, "Volume", "", -1), &code), "Aucune voie active");
    EXPECT_EQ(code, CODE_INFORMATION);
    // Nothing stays busy: a timed run goes.
    Parametre(0b1);
    Regle(5, 1000);
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 5);
    // Without any step curve there is no earlier step to read.
    OleCheck(manager->Clear());
    OleCheck(courbes->Vider());
    std::string a, b;
    EXPECT_NE(Echec(manager->ValeurPrecedantPasAPas(&a, &b, -1)), "");
}

// A single true-RMS measurement of the sound-level sensor is given in dB on the Q7 box; the input
// with a sine gives its RMS value.
TEST_F(PasAPas, MesureEfficaceUniqueDuSonometreEnDecibels) {
    TCapteurSimule son = TCapteurSimule::Fait(0x4321, 43, 0.001f, -0.512f);
    son.Script = [](double t) {
        return static_cast<int>(std::lround(512 + 300 * std::sin(2 * 3.141592653589793 * 50 * t)));
    };
    boite->Capteur(0) = son;
    boite->Sources[0] = TSourceSignal::FaitSinusPhase(2.0, 50.0, 0.7);
    ComPtr<IEntrees> e0;
    OleCheck(carte->Entrees(0, e0.Put()));
    int32_t id = 0;
    OleCheck(e0->Get_idFCapteur(&id));
    Prepare(0b10001, 0);
    std::string s;
    OleCheck(manager->ValeurEntreePasAPas(WB_TRUE, &s));
    const std::vector<std::string> l = Lignes(s);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NEAR(Nombre(l[0]), std::sqrt(2.0), 0.005 * std::sqrt(2.0));
    EXPECT_NEAR(Nombre(l[1]), 20 * std::log10(0.3 / std::sqrt(2.0) / 2E-5), 0.2);
    // The card is left without the measurement's arrays.
    ComPtr<IEntrees> e4;
    OleCheck(carte->Entrees(4, e4.Put()));
    PSafeArray a = reinterpret_cast<PSafeArray>(1);
    OleCheck(e4->Get_DataY(&a));
    EXPECT_EQ(a, nullptr);
    OleCheck(manager->TerminePasApas());
}

// A conductimeter smart sensor in conductimeter mode: the step's value of its input is the ratio
// of the sensor's factory measurements in modes 1 and 0.
TEST_F(PasAPas, ConductimetreIntelligentRapportDesDeuxMesures) {
    boite->Capteur(0) = TCapteurSimule::Fait(0x5678, 33, 0.01f, 0.0f);
    TCapteurSimule* capteur = &boite->Capteur(0);
    capteur->Script = [capteur](double) { return capteur->Mode == 1 ? 600 : 300; };
    ComPtr<IEntrees> e0;
    OleCheck(carte->Entrees(0, e0.Put()));
    int32_t id = 0;
    OleCheck(e0->Get_idFCapteur(&id));
    Prepare(0b10001, 0);
    OleCheck(acquisition->Set_ModeKRZ(0, WB_TRUE));
    EXPECT_EQ(Suivant("", "1"), 0);
    ComPtr<ICourbe2D> c = Courbe(IDF(4));
    ASSERT_TRUE(c);
    EXPECT_NEAR(Valeur(c, false, 0), 2.0, 1e-9);
    // Input 0 keeps its own reading.
    EXPECT_NEAR(Valeur(Courbe(IDF(0)), false, 0), 1.0, PasConvertisseur(0));
    OleCheck(manager->TerminePasApas());
}

// Runs on keyboard ordinates, on inputs, on both, with "Ajouter les courbes" ticked or not, each run
// bound by the panel first: a run makes one keyboard curve at most (the panel's still-empty one takes
// the points), shown once, and the inputs as many curves; a second run adds a curve only when ticked.
TEST_F(PasAPas, UneCourbeClavierParCourse) {
    struct Cas {
        const char* quoi;
        int32_t voies, clavier;
        bool ajoute;
    };
    auto compte = [&](const std::string& debut) {
        int32_t n = 0, total = 0;
        OleCheck(courbes->Get_NbElement(&total));
        for (int32_t i = 0; i < total; ++i) {
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->Get_Courbe(i, c.Put()));
            if (c && Nom(c).rfind(debut, 0) == 0) ++n;
        }
        return n;
    };
    for (const Cas& c : {Cas{"clavier", 0, 1, false}, Cas{"clavier, ajout", 0, 1, true},
                         Cas{"entrée", 0b1, 0, false}, Cas{"entrée, ajout", 0b1, 0, true},
                         Cas{"les deux", 0b1, 2, false}, Cas{"les deux, ajout", 0b1, 2, true}}) {
        SCOPED_TRACE(c.quoi);
        for (int course = 1; course <= 2; ++course) {
            SCOPED_TRACE(course);
            rappel->Notifications.clear();
            OleCheck(manager->ParametreAcquisition(c.voies, TC_PasAPas, c.clavier, -1, -1, WB_FALSE, "Volume", "",
                                                   -1, c.ajoute, 0));
            OleCheck(manager->PreparePasAPas(c.clavier, "Volume", "", -1));
            // An unticked second run goes on after the first one's steps.
            const int32_t premier = c.ajoute || course == 1 ? 0 : 2;
            EXPECT_EQ(Suivant("1\r\n2\r\n", "0"), premier);
            EXPECT_EQ(Suivant("3\r\n4\r\n", "1"), premier + 1);
            OleCheck(manager->TerminePasApas());
            const int32_t attendues = c.ajoute ? course : 1;
            EXPECT_EQ(compte("Clavier"), c.clavier * attendues);
            EXPECT_EQ(compte("EA1"), c.voies ? attendues : 0);
            // Each new keyboard curve is shown once; only the new ones are.
            EXPECT_EQ(DeType(24).size(), static_cast<size_t>(course == 1 || c.ajoute ? c.clavier : 0));
            for (int32_t k = 0; k < c.clavier; ++k) {
                ComPtr<ICourbe2D> courbe = Clavier(k);
                ASSERT_TRUE(courbe);
                // The run's curve took its two steps (the unticked second run adds two more).
                EXPECT_EQ(Points(courbe), c.ajoute || course == 1 ? 2 : 4);
                EXPECT_EQ(Valeur(courbe, false, 0), 1.0 + k);
                EXPECT_EQ(Nom(courbe, true), "Volume");
            }
        }
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
    }
}
