// Application-wide handlers: how each error is shown, the idle work's steps and the pacing of the
// sensor look-up, and the sleep inhibitor.
#include "app/main/erreursapplication.h"
#include "shared/safecall.h"
#include "tests/app/application_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The code decides how the error is shown; the source is set apart because the constructor used
// here takes only the text and the code.
EOleSysError Ole(const std::string& texte, HRESULT code, const std::string& source = "") {
    EOleSysError e(texte, code);
    e.Source = source;
    return e;
}

// Stands in for the dialogues while it lives: each question is recorded as its type number, a
// colon and its text, and answered OK, so no test waits for a click.
struct Montre {
    std::vector<std::string> Vus;
    Montre() {
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue t, const std::string& texte, uint32_t) {
            Vus.push_back(std::to_string(static_cast<int>(t)) + ":" + texte);
            return reponse::OK;
        });
    }
    // The installed function holds this object's address, so it has to be taken out before the
    // object goes.
    ~Montre() { TQuestionneur::InstalleRepondeur({}); }
};

} // namespace

TEST(ErreursApplication, EachErrorShownByItsCode) {
    // For these errors, -1 gives an information, -2 a warning, -3 and -5 an error, and -4 nothing.
    // The source is put before the text for -5 but left out for -3. The two "Arrêt" texts stay
    // hidden although their codes would otherwise be shown.
    struct Cas {
        // An exception_ptr keeps the real type of each error, so one table can hold unrelated
        // classes without slicing them.
        std::exception_ptr erreur;
        bool afficher;
        TTypeDialogue type;
        std::string texte;
    } cas[] = {
        {std::make_exception_ptr(Ole("Info", -1)), true, TTypeDialogue::Information, "Info"},
        {std::make_exception_ptr(Ole("Attention", -2)), true, TTypeDialogue::Avertissement, "Attention"},
        {std::make_exception_ptr(Ole("Grave", -3, "source")), true, TTypeDialogue::Erreur, "Grave"},
        {std::make_exception_ptr(Ole("Autre", -5, "libDorvane")), true, TTypeDialogue::Erreur,
         "libDorvane\r\nAutre"},
        {std::make_exception_ptr(Ole("Silence", -4)), false, TTypeDialogue::Erreur, "Silence"},
        {std::make_exception_ptr(Ole("Arrêt", -3)), false, TTypeDialogue::Erreur, "Arrêt"},
        {std::make_exception_ptr(Ole("Arrêt par l'utilisateur", -1)), false, TTypeDialogue::Information,
         "Arrêt par l'utilisateur"},
        {std::make_exception_ptr(ExceptionTropDeMesuresAutos("Trop de mesures")), true,
         TTypeDialogue::Information, "Trop de mesures"},
        {std::make_exception_ptr(std::runtime_error("Panne")), true, TTypeDialogue::Erreur, "Panne"},
        {std::make_exception_ptr(EAbort()), false, TTypeDialogue::Erreur, ""},
        {std::make_exception_ptr(EArretUtilisateur()), false, TTypeDialogue::Erreur, ""},
        {std::make_exception_ptr(EArretUtilisateur("Arret Utilisateur")), false, TTypeDialogue::Erreur, ""},
    };
    for (const Cas& c : cas) {
        try {
            std::rethrow_exception(c.erreur);
        } catch (const std::exception& e) {
            const TRapportErreur r = AnalyseErreur(e);
            EXPECT_EQ(r.Afficher, c.afficher) << e.what();
            // The type and text of a hidden row are not compared; they only fill the table.
            if (c.afficher) {
                EXPECT_EQ(r.Type, c.type) << e.what();
                EXPECT_EQ(r.Texte, c.texte);
            }
        }
    }
}

TEST(ErreursApplication, NoActiveInputReachesTheChronometerAndIsShown) {
    AssureApplication();
    Montre montre;
    int chrono = 0;
    const TRapportErreur r = AnalyseErreur(Ole("Aucune voie active", -1));
    RapporteErreur(r, true, [&] { ++chrono; });
    RapporteErreur(r, false, [&] { ++chrono; });
    RapporteErreur(AnalyseErreur(Ole("Arrêt", -1)), true, [&] { ++chrono; });
    // Three reports, one call: the second passes false, and the third is an error that is not
    // shown, so it reaches neither the chronometer nor the dialogues. Hence two texts recorded
    // below.
    EXPECT_EQ(chrono, 1);
    EXPECT_EQ(montre.Vus, (std::vector<std::string>{"2:Aucune voie active", "2:Aucune voie active"}));
}

namespace {

// The queries answer from public flags and the actions write their name in J, so a test sets a
// situation and then compares the exact order of the steps.
class THoteTest : public IHoteInactif {
public:
    bool AcquisitionEnCours() override { return Acquisition; }
    bool FermetureEnCours() override { return Fermeture; }
    bool HubCree() override { return Hub; }
    void RejoueMessagesDifferes() override { J.push_back("Rejoue"); }
    bool AvecCarte() override { return Carte; }
    bool ApplicationActive() override { return Active; }
    void AfficheTexteRepos() override { J.push_back("Repos"); }
    void VerifieCarte() override { J.push_back("VerifieCarte"); }
    bool CartePresente() override { return Presente; }
    bool DetectionPermise() override { return Detection; }
    void ChercheCapteur() override { J.push_back("ChercheCapteur"); }
    void LitEtatModuleMoteur() override { J.push_back("Moteur"); }
    bool ModuleMoteur() override { return Moteur; }

    std::vector<std::string> J;
    bool Acquisition = false, Fermeture = false, Hub = true, Carte = true, Active = true, Presente = true;
    bool Detection = true, Moteur = false;
};

} // namespace

TEST(TravailInactif, StepsAndSensorLookUpPacing) {
    AssureApplication();
    THoteTest hote;
    // Takes the host by reference, so the host is declared first and destroyed last.
    TTravailInactif t(hote);
    t.Inactif();
    EXPECT_EQ(hote.J, (std::vector<std::string>{"Rejoue", "Repos", "VerifieCarte"}));
    EXPECT_TRUE(t.TimerActif());
    // Thirty expiries ask for one look-up, done at the next idle pass.
    for (int i = 0; i < TTravailInactif::ExpirationsParRecherche - 1; ++i) t.Expire();
    // Expire is called by hand rather than waiting for the timer. One expiry short of the limit,
    // nothing is requested yet.
    EXPECT_FALSE(t.LanceDetection());
    t.Expire();
    EXPECT_TRUE(t.LanceDetection());
    EXPECT_EQ(t.Compteur(), 0);
    hote.J.clear();
    hote.Moteur = true;
    t.Inactif();
    EXPECT_EQ(hote.J, (std::vector<std::string>{"Rejoue", "Repos", "VerifieCarte", "ChercheCapteur", "Moteur"}));
    // The idle pass has used up the request; without this, each later pass would search again.
    EXPECT_FALSE(t.LanceDetection());

    // Not the active application: messages replayed, no look-up.
    hote.J.clear();
    hote.Active = false;
    for (int i = 0; i < TTravailInactif::ExpirationsParRecherche; ++i) t.Expire();
    t.Inactif();
    EXPECT_EQ(hote.J, std::vector<std::string>{"Rejoue"});
    // The request is kept while the application is inactive, to be served by a later pass.
    EXPECT_TRUE(t.LanceDetection());
    // During an acquisition, while closing or before the hub: nothing.
    hote.J.clear();
    hote.Active = true;
    // Each flag is raised alone for one pass. J is not cleared in between, so the final check
    // covers both flags and the missing hub.
    for (auto* drapeau : {&hote.Acquisition, &hote.Fermeture}) {
        *drapeau = true;
        t.Inactif();
        *drapeau = false;
    }
    hote.Hub = false;
    t.Inactif();
    EXPECT_TRUE(hote.J.empty());
    // No card present: no look-up either.
    hote.Hub = true;
    hote.Presente = false;
    t.Inactif();
    // The card is checked before its presence is asked. Moteur is still true from above, so its
    // absence here shows that reading the motor module needs a card too.
    EXPECT_EQ(hote.J, (std::vector<std::string>{"Rejoue", "Repos", "VerifieCarte"}));
    EXPECT_TRUE(t.LanceDetection());
}

TEST(TravailInactif, RunsWhenTheEventLoopIsIdle) {
    AssureApplication();
    THoteTest hote;
    hote.Carte = false;
    TTravailInactif t(hote);
    t.Branche();
    // Ends the event loop after 30 ms; without it exec would not return.
    QTimer::singleShot(30, qApp, [] { qApp->quit(); });
    qApp->exec();
    ASSERT_FALSE(hote.J.empty());
    // Only the first entry is compared, as the number of idle passes in that time varies.
    EXPECT_EQ(hote.J.front(), "Rejoue");
}

TEST(RefusVeille, WithoutLogindDoesNothing) {
    AssureApplication();
    // Whether a lock is obtained depends on the machine, so the test only requires construction
    // and destruction to go through.
    TRefusVeille refus; // holds an inhibitor where logind runs, nothing elsewhere
    SUCCEED();
}
