// The program's dispatcher of document notifications, against recording windows: which windows are
// refreshed for each code and in what order, the refresh step of code 17, and curve placement
// (code 48) through the real display manager.
#include "tests/document/aide_document.h"

#include "core/base/texte/fctguid.h"
#include "core/program/dispatch/dispatcheurnotifications.h"
#include "shared/affichages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>

namespace {

using Journal = std::vector<std::string>;

// Joins the three parameters of a notification with commas. An empty text leaves the last comma in
// place, so code 0 sent with 0, 0 and "" is journaled as "TraiterMessage(0,0,0,)".
std::string Texte(int32_t p1, int32_t p2, const std::string& p3) {
    return std::to_string(p1) + "," + std::to_string(p2) + "," + p3;
}

// Stands in for a graph window. Each action it receives adds one line, prefixed with the graph's
// name, to a journal shared with the other doubles, so a test can compare the order of calls
// across windows and not just within one.
class TGrapheTest : public IGrapheNotifie {
public:
    // The journal is held by reference and must outlive the graph. Without an identifier the graph
    // gets a zero GUID, which is enough except for code 48, whose tests match windows with the
    // display manager's graphs.
    TGrapheTest(std::string nom, Journal& j, TGUID idf = {}) : Nom(std::move(nom)), J(j), Idf(idf) {}
    TGUID IDFGraphique() override { return Idf; }
    void TraiterMessage(int32_t t, int32_t p1, int32_t p2, const std::string& p3) override {
        J.push_back(Nom + ".TraiterMessage(" + std::to_string(t) + "," + Texte(p1, p2, p3) + ")");
    }
    void AugmenterCalibrageOrdonnees(const std::string& c) override { J.push_back(Nom + ".AugOrd(" + c + ")"); }
    void AugmenterCalibrageAbscisse(const std::string& c) override { J.push_back(Nom + ".AugAbs(" + c + ")"); }
    void CalibragePlageCapteurUnAxe(bool s) override { J.push_back(Nom + ".CalibreUnAxe(" + (s ? "sec" : "princ") + ")"); }
    void CalibragePlageCapteur(bool p) override { J.push_back(Nom + ".CalibreCapteur(" + (p ? "propre" : "plage") + ")"); }
    void CalibreCourbeApresGlisser(const TGUID& c) override { J.push_back(Nom + ".ApresGlisser(" + GuidTexte(c) + ")"); }
    // The two identifiers are compared rather than both written out: "même" means that they are
    // equal. The two flags then give the side (sec or princ) and whether calibration was asked
    // for.
    void AjouteAffichage(const TGUID& c, const TGUID& a, bool s, bool cal) override {
        J.push_back(Nom + ".Ajoute(" + GuidTexte(c) + "," + (c == a ? "même" : "autre") + "," + (s ? "sec" : "princ") +
                    "," + (cal ? "calibre" : "non") + ")");
    }
    void TraceCourbe() override { J.push_back(Nom + ".TraceCourbe"); }
    // Answers yes unless the curve's GUID text was put in AutreAbscisse. The question leaves no
    // line in the journal, so expected journals don't show how many graphs were asked.
    bool AccepteAbscisseDe(const TGUID& c) override { return !AutreAbscisse.count(GuidTexte(c)); }

    std::string Nom;
    Journal& J;
    TGUID Idf;
    // Curves of another abscissa than the graph's.
    std::set<std::string> AutreAbscisse;
};

class TAfficheurTest : public IAfficheurNotifie {
public:
    explicit TAfficheurTest(Journal& j) : J(j) {}
    void RafraichirNomCouleurUnite() override { J.push_back("Aff.NomCouleurUnite"); }
    void ActualiserValeurs(int32_t p, bool a, const std::string& c) override {
        J.push_back("Aff.Actualiser(" + std::to_string(p) + "," + (a ? "1" : "0") + "," + c + ")");
    }
    void VerifierCourbeValide() override { J.push_back("Aff.VerifierCourbeValide"); }
    Journal& J;
};

class TPlanTest : public IPlanDeTravailNotifie {
public:
    explicit TPlanTest(Journal& j) : J(j), Afficheur(j) {}
    // Rebuilds the list at each call: visible graphs in number order, then the displays window.
    // Each entry fills one of its two pointers and leaves the other null. The pointers are
    // borrowed from the plan, which keeps ownership.
    std::vector<TFenetreVisible> FenetresVisibles() override {
        std::vector<TFenetreVisible> v;
        for (auto& g : Graphes)
            if (g.second) v.push_back({g.first.get(), nullptr});
        if (AfficheurVisible) v.push_back({nullptr, &Afficheur});
        return v;
    }
    // Numbers start at 1 and count hidden graphs too, so with G2 hidden Graphique(2) still returns
    // it. Zero, negative numbers and numbers past the end give null.
    IGrapheNotifie* Graphique(int n) override {
        return n >= 1 && n <= static_cast<int>(Graphes.size()) ? Graphes[static_cast<size_t>(n - 1)].first.get() : nullptr;
    }
    // The request is journaled before the limit is checked, so a refused window still leaves its
    // line. The limit of four counts hidden graphs as well.
    IGrapheNotifie* AjouteFenetreGraphique() override {
        J.push_back("Plan.AjouteFenetreGraphique");
        if (Graphes.size() >= 4) return nullptr;
        Ajoute(true);
        return Graphes.back().first.get();
    }
    // Depends on AAfficheur, not on AfficheurVisible: the displays window can exist here while
    // being absent from FenetresVisibles. Tests that want no trace of it among the visible windows
    // clear the second flag.
    IAfficheurNotifie* FenetreAfficheur() override { return AAfficheur ? &Afficheur : nullptr; }
    bool AFenetreTableur() override { return Tableur; }
    void RafraichirTableur() override { J.push_back("Plan.RafraichirTableur"); }
    void ModifierCalibrageAuto(int32_t c) override { J.push_back("Plan.CalibrageAuto(" + std::to_string(c) + ")"); }
    void ModifierCalibrageAuto_Scope(const std::string& v) override { J.push_back("Plan.Scope(" + v + ")"); }
    // A stream gives the short form of the number, "2.5" or "nan", where std::to_string would give
    // "2.500000".
    void ModifierCalibrageAuto_Chim(double v) override {
        std::ostringstream os;
        os << v;
        J.push_back("Plan.Chim(" + os.str() + ")");
    }
    void ModifierCalibrageAuto_Spec(const std::string& v) override { J.push_back("Plan.Spec(" + v + ")"); }
    void FermerFenetreVide() override { J.push_back("Plan.FermerFenetreVide"); }
    void MaximiserToutesLesFenetres() override { J.push_back("Plan.Maximiser"); }
    void RestorerToutesLesFenetres() override { J.push_back("Plan.Restorer"); }
    void MosaiqueAuto() override { J.push_back("Plan.MosaiqueAuto"); }
    void MosaiqueAutoSiUtile() override { J.push_back("Plan.MosaiqueAutoSiUtile"); }
    bool CaptureVideoOuverte() override { return Video; }
    void ActionCaptureVideo(bool d) override { J.push_back(std::string("Plan.Video(") + (d ? "start" : "stop") + ")"); }

    // The name is built from the size before insertion, so the first graph is G1. Names therefore
    // match the numbers Graphique accepts, as long as graphs are only appended or the whole list
    // is cleared.
    void Ajoute(bool visible, TGUID idf = {}) {
        Graphes.emplace_back(std::make_unique<TGrapheTest>("G" + std::to_string(Graphes.size() + 1), J, idf), visible);
    }

    Journal& J;
    // Pairs each graph with its visible flag. The graphs sit behind unique_ptr so that the raw
    // pointers handed out stay valid when the vector grows.
    std::vector<std::pair<std::unique_ptr<TGrapheTest>, bool>> Graphes;
    TAfficheurTest Afficheur;
    bool AAfficheur = true, AfficheurVisible = true, Tableur = true, Video = false;
};

// Stands in for the program around the dispatcher. Actions are journaled, while questions are
// answered from the public flags below without a journal line, so a test sets the flags and then
// reads which actions followed.
class TProgrammeTest : public IProgrammeNotifie {
public:
    explicit TProgrammeTest(Journal& j) : J(j), Plan(j) {}
    IPlanDeTravailNotifie* PlanDeTravail() override { return AvecPlan ? &Plan : nullptr; }
    IAffichages* Affichages() override { return Aff; }
    void TraiteMessagesEnAttente() override { J.push_back("Messages"); }
    double DureeEchantillonnage() override { return Periode; }
    // A fixed clock value, so the chronometer test can compare the recorded start with 12345
    // exactly.
    uint64_t TickCount() override { return 12345; }
    bool AFrameAcquisition() override { return FrameAcquisition; }
    bool AFrameEmission() override { return FrameEmission; }
    int32_t TypeCadencementActuel() override { return Cadencement; }
    bool ModeXYActif() override { return XYActif; }
    bool IsModeXYSelectionne() override { return XYSelectionne; }
    void LireParametreAcquisition() override { J.push_back("LireParametreAcquisition"); }
    void Selectunite() override { J.push_back("Selectunite"); }
    void MAJ_CourbeEmise() override { J.push_back("MAJ_CourbeEmise"); }
    void RafraichirPopupSortie() override { J.push_back("RafraichirPopupSortie"); }
    void TraiterAction(const std::string& a) override { J.push_back("Action(" + a + ")"); }
    void MAJ_Selection() override { J.push_back("MAJ_Selection"); }
    void AfficheStatut(const std::string& t) override { J.push_back("Statut(" + t + ")"); }
    // The visibility is written only when the second argument says that it counts: (5, false, ...)
    // gives "Jauge(5)", while (0, true, false) gives "Jauge(0,cachée)".
    void AfficheJauge(int32_t v, bool c, bool vis) override {
        J.push_back("Jauge(" + std::to_string(v) + (c ? (vis ? ",visible" : ",cachée") : "") + ")");
    }
    bool DetectionAutorisee() override { return Detection; }
    bool FermetureEnCours() override { return Fermeture; }
    void LanceMosaiqueAuto() override { J.push_back("LanceMosaiqueAuto"); }
    void DemarreMiniChronometre() override { J.push_back("DemarreMiniChronometre"); }
    bool TableauDeBordExiste() override { return TableauDeBord; }
    void DemandeMAJTableauDeBord() override { J.push_back("DemandeMAJTableauDeBord"); }
    void MAJTableauDeBord() override { J.push_back("MAJTableauDeBord"); }
    bool LanceCalculAuto() override { return CalculAuto; }
    // Can misbehave in two ways on demand. Reentrant sends another code 8 from inside the call, as
    // a window that pumps messages could; EchecDetection throws after the line is journaled.
    // Reentrant needs Dispatcheur to be set first.
    void AfficheDetectionCapteur(const std::string& c) override {
        J.push_back("DetectionCapteur(" + c + ")");
        if (Reentrant) Dispatcheur->Distribue(0, 0, "autre", 8);
        if (EchecDetection) throw std::runtime_error("échec");
    }
    void AfficheProprieteDe(const std::string& c) override { J.push_back("Propriete(" + c + ")"); }
    void DeplaceLesPointLoiCouple(const std::string& p) override { J.push_back("LoiCouple(" + p + ")"); }
    bool ChronometreActif() override { return Chrono; }
    void TickChronometre() override { J.push_back("TickChronometre"); }
    bool AnimationMoteurVisible() override { return Animation; }
    void AnimationMoteurEtatSuivant() override { J.push_back("AnimationMoteur"); }
    void ExecuterCalcul() override { J.push_back("ExecuterCalcul"); }
    void AfficheResultatLigne(int32_t l, const std::string& t) override {
        J.push_back("Resultat(" + std::to_string(l) + "," + t + ")");
    }
    void CalculAutomatiqueFFT() override { J.push_back("FFT"); }
    void RafraichirListeCourbes() override { J.push_back("ListeCourbes"); }
    void CourbeModifier(const std::string& c) override { J.push_back("CourbeModifier(" + c + ")"); }
    void VerifCourbe(const std::string& c) override { J.push_back("VerifCourbe(" + c + ")"); }
    void VerifieNomCourbe() override { J.push_back("VerifieNomCourbe"); }
    void AffichageModifie(bool a, int32_t p, bool v) override {
        J.push_back(std::string("AffichageModifie(") + (a ? "1" : "0") + "," + std::to_string(p) + "," +
                    (v ? "1" : "0") + ")");
    }
    void VerifieCourbe() override { J.push_back("VerifieCourbe"); }
    void TableurMAJ() override { J.push_back("TableurMAJ"); }
    void MoteurCalculNbPointDefaut(int32_t n) override { J.push_back("NbPointDefaut(" + std::to_string(n) + ")"); }

    Journal& J;
    TPlanTest Plan;
    // Borrowed pointer, null unless a test supplies a display manager. The code 48 fixture keeps
    // the owning reference.
    IAffichages* Aff = nullptr;
    // Back pointer used for the nested notification of AfficheDetectionCapteur. The fixture renews
    // it each time it builds a dispatcher.
    TDispatcheurNotifications* Dispatcheur = nullptr;
    bool AvecPlan = true, FrameAcquisition = false, FrameEmission = false, XYActif = false, XYSelectionne = false;
    bool Detection = true, Fermeture = false, TableauDeBord = false, CalculAuto = false, Chrono = false;
    bool Animation = false, Reentrant = false, EchecDetection = false;
    int32_t Cadencement = 0;
    // The default period of 1000 gives a refresh step of 100 points.
    double Periode = 1000;
};

// Base of most dispatcher tests. The program double, its windows and the test share one journal,
// and the dispatcher is built when the first notification is sent, which leaves the test free to
// set flags before that.
class DispatchTest : public ::testing::Test {
public:
    DispatchTest() : prg(j) {}
    // A dispatcher for an edition; the work plan holds graphs G1 (visible), G2 (hidden), G3 (visible).
    TDispatcheurNotifications& Dispatcheur(const TEditionDispatch& e) {
        // Replaces the current dispatcher, so its counters and marks start afresh. A reference
        // returned by an earlier call is no longer valid afterwards.
        d = std::make_unique<TDispatcheurNotifications>(prg, e);
        prg.Dispatcheur = d.get();
        return *d;
    }
    void Plan3Graphes() {
        prg.Plan.Ajoute(true);
        prg.Plan.Ajoute(false);
        prg.Plan.Ajoute(true);
    }
    // Sends one notification and returns what it caused. The edition counts only when no
    // dispatcher exists yet: to change edition, reset d or call Dispatcheur first. State kept by
    // the dispatcher carries over between calls, whereas the journal is emptied each time.
    Journal Lance(const TEditionDispatch& e, int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
        if (!d) Dispatcheur(e);
        j.clear();
        d->Distribue(p1, p2, p3, type);
        return j;
    }
    static TEditionDispatch Carte() {
        TEditionDispatch e;
        e.Carte = true;
        return e;
    }

    // Declaration order matters: the program refers to the journal and the dispatcher to the
    // program, so each is built after what it refers to and destroyed before it.
    Journal j;
    TProgrammeTest prg;
    std::unique_ptr<TDispatcheurNotifications> d;
};

} // namespace

// The expected steps follow 100000 / period, rounded to the nearest integer with halves going to
// the even one, and kept between 1 and 2147483647. A period of 250000 gives 0.4 and is raised to
// 1; 1e-9 gives 1e14 and is capped. Zero, negative and NaN periods give 1.
TEST(DispatchPas, RefreshStepFollowsSamplingPeriod) {
    struct Cas {
        double periode;
        int32_t pas;
    } cas[] = {
        {0.5, 200000}, {250000, 1}, {1000, 100}, {0, 1}, {-3, 1}, {NAN, 1}, {40000, 2}, // 2.5 goes to 2
        {28571.42857142857, 4},                                                          // 3.5 goes to 4
        {1e-9, 2147483647},
    };
    for (const Cas& c : cas) EXPECT_EQ(TDispatcheurNotifications::PasRafraichissement(c.periode), c.pas) << c.periode;
}

TEST(DispatchNombre, ReadsBothDecimalSeparators) {
    EXPECT_DOUBLE_EQ(TDispatcheurNotifications::LitNombre("7,25"), 7.25);
    EXPECT_DOUBLE_EQ(TDispatcheurNotifications::LitNombre("-0.5"), -0.5);
    // Text that is not exactly one number must give NaN rather than a partial value: "1,2,3" must
    // not be read as 1.2.
    for (const char* t : {"", "NAN", "nan", "abc", "1,2,3"})
        EXPECT_TRUE(std::isnan(TDispatcheurNotifications::LitNombre(t))) << t;
}

// Codes whose steps run in a fixed order after the graphs; the expected journals are the windows'
// calls in dispatch order (G1 and G3 visible, G2 hidden; displays window and spreadsheet present).
TEST_F(DispatchTest, EachCodeRefreshesItsWindowsInOrder) {
    Plan3Graphes();
    // These three answers are false by default in the double. Turning them on keeps steps that
    // depend on them from being missing from the table below.
    prg.FrameAcquisition = true;
    prg.FrameEmission = true;
    prg.TableauDeBord = true;
    const std::string g1 = "G1.TraiterMessage(", g3 = "G3.TraiterMessage(";
    // Three kinds of row stand out. Code 44 acts before the graphs are told, code 39 tells them
    // twice, and codes 6, 56 and 99 stop at the graphs. Code 56 does so because Carte() leaves
    // FeuilleCalcul unset; 99 stands for a code without steps of its own.
    struct Cas {
        int32_t type;
        std::string p3;
        Journal attendu;
    } cas[] = {
        {0, "", {g1 + "0,0,0,)", g3 + "0,0,0,)", "MAJTableauDeBord", "Plan.RafraichirTableur", "ListeCourbes",
                 "RafraichirPopupSortie", "Selectunite"}},
        {1, "", {g1 + "1,0,0,)", g3 + "1,0,0,)", "VerifieCourbe", "Aff.NomCouleurUnite", "VerifieNomCourbe",
                 "Plan.RafraichirTableur", "ListeCourbes", "RafraichirPopupSortie", "Selectunite"}},
        {2, "", {g1 + "2,0,0,)", g3 + "2,0,0,)", "Aff.NomCouleurUnite"}},
        {3, "c", {g1 + "3,0,0,c)", g3 + "3,0,0,c)", "Aff.VerifierCourbeValide", "VerifieCourbe", "VerifCourbe(c)",
                  "Plan.RafraichirTableur"}},
        {4, "c", {g1 + "4,0,0,c)", g3 + "4,0,0,c)", "AffichageModifie(0,-1,1)", "CourbeModifier(c)",
                  "MAJ_CourbeEmise", "Aff.Actualiser(-1,1,)", "Plan.RafraichirTableur"}},
        {5, "", {g1 + "5,0,0,)", g3 + "5,0,0,)", "ListeCourbes", "RafraichirPopupSortie", "Selectunite"}},
        {6, "", {g1 + "6,0,0,)", g3 + "6,0,0,)"}},
        {22, "c", {g1 + "22,0,0,c)", g3 + "22,0,0,c)", "Propriete(c)"}},
        {28, "", {g1 + "28,0,0,)", g3 + "28,0,0,)", "Plan.Maximiser"}},
        {29, "", {g1 + "29,0,0,)", g3 + "29,0,0,)", "Plan.Restorer"}},
        {35, "", {g1 + "35,0,0,)", g3 + "35,0,0,)", "Action(NouvelleFenetre1)"}},
        {36, "", {g1 + "36,0,0,)", g3 + "36,0,0,)", "Action(ChoixMosaique)"}},
        {37, "", {g1 + "37,0,0,)", g3 + "37,0,0,)", "DemandeMAJTableauDeBord"}},
        {39, "", {g1 + "39,0,0,)", g3 + "39,0,0,)", "ListeCourbes", g1 + "39,0,0,)", g3 + "39,0,0,)",
                  "Aff.Actualiser(-1,1,)"}},
        {44, "pts", {"LoiCouple(pts)", g1 + "44,0,0,pts)", g3 + "44,0,0,pts)"}},
        {47, "", {g1 + "47,0,0,)", g3 + "47,0,0,)", "Plan.FermerFenetreVide"}},
        {49, "", {g1 + "49,0,0,)", g3 + "49,0,0,)", "Plan.MosaiqueAuto"}},
        {50, "", {g1 + "50,0,0,)", g3 + "50,0,0,)", "Plan.MosaiqueAutoSiUtile"}},
        {52, "prêt", {g1 + "52,0,0,prêt)", g3 + "52,0,0,prêt)", "Statut(prêt)", "Messages"}},
        {56, "r", {g1 + "56,0,0,r)", g3 + "56,0,0,r)"}},
        {58, "", {g1 + "58,0,0,)", g3 + "58,0,0,)", "MAJ_Selection"}},
        {99, "x", {g1 + "99,0,0,x)", g3 + "99,0,0,x)"}},
    };
    for (const Cas& c : cas) {
        // Each row gets a new dispatcher, so a counter or mark left by one code can't alter the
        // journal of the next.
        d.reset();
        EXPECT_EQ(Lance(Carte(), 0, 0, c.p3, c.type), c.attendu) << "code " << c.type;
    }
}

// The displays window is listed after the graphs here, so its refresh follows theirs within a step.
TEST_F(DispatchTest, Code39TellsGraphsAgainAfterTheCurveList) {
    Plan3Graphes();
    // With the displays window out of the visible list, the final "Aff.Actualiser(-1,1,)" of the
    // table's row for code 39 disappears, although FenetreAfficheur would still return the window.
    prg.Plan.AfficheurVisible = false;
    EXPECT_EQ(Lance(Carte(), 0, 0, "", 39),
              (Journal{"G1.TraiterMessage(39,0,0,)", "G3.TraiterMessage(39,0,0,)", "ListeCourbes",
                       "G1.TraiterMessage(39,0,0,)", "G3.TraiterMessage(39,0,0,)"}));
}

TEST_F(DispatchTest, WithoutCardOrWorkPlanOnlyTheCardFreeStepsRun) {
    Plan3Graphes();
    // Both frames are present, so the steps missing below are missing because the edition has no
    // card. Against the table's row for code 1, the curve checks, the displays window, the output
    // popup and the unit selection are gone.
    prg.FrameAcquisition = true;
    prg.FrameEmission = true;
    EXPECT_EQ(Lance(TEditionDispatch{}, 0, 0, "", 1),
              (Journal{"G1.TraiterMessage(1,0,0,)", "G3.TraiterMessage(1,0,0,)", "Plan.RafraichirTableur",
                       "ListeCourbes"}));
    // The dispatcher built above stays in use, so this also shows that the work plan is asked for
    // again and not kept from earlier. Of code 3's steps, the two addressed to the program itself
    // remain.
    prg.AvecPlan = false;
    EXPECT_EQ(Lance(TEditionDispatch{}, 0, 0, "c", 3), (Journal{"VerifieCourbe", "VerifCourbe(c)"}));
}

TEST_F(DispatchTest, Code56GoesToTheCalculationSheetWhenTheEditionHasOne) {
    Plan3Graphes();
    TEditionDispatch e;
    e.FeuilleCalcul = true;
    // The first parameter is the result's line and the text is written as received. The visible
    // graphs are not told, unlike in an edition without the calculation sheet.
    EXPECT_EQ(Lance(e, 4, 0, "x = 3", 56), (Journal{"Resultat(4,x = 3)", "Messages"}));
    // A loop's burst of results: each written, the waiting events served only now and then.
    j.clear();
    // Distribue is called directly because Lance would empty the journal each time. Looking for
    // the last text, "x = 999", shows that sparing the event handling does not drop a result; the
    // bound of 500 leaves the exact rhythm open.
    for (int i = 0; i < 1000; ++i) d->Distribue(2, 0, "x = " + std::to_string(i), 56);
    EXPECT_EQ(std::count(j.begin(), j.end(), "Resultat(2,x = 999)"), 1);
    EXPECT_LT(std::count(j.begin(), j.end(), "Messages"), 500);
}

TEST_F(DispatchTest, Code55EndsTheRun) {
    Plan3Graphes();
    // An open video capture and automatic calculation are both off by default in the double; they
    // are needed for the full sequence expected below.
    prg.Plan.Video = true;
    prg.CalculAuto = true;
    TEditionDispatch e = Carte();
    e.FeuilleCalcul = true;
    e.FFT = true;
    e.CaptureVideo = true;
    // The first parameter, 1000, reaches the graphs and becomes the default point count. That
    // count is set before ExecuterCalcul, and the spreadsheet is refreshed last, once the
    // calculation and the FFT have run.
    EXPECT_EQ(Lance(e, 1000, 0, "", 55),
              (Journal{"G1.TraiterMessage(55,1000,0,)", "G3.TraiterMessage(55,1000,0,)", "Plan.Video(stop)",
                       "TableurMAJ", "NbPointDefaut(1000)", "ExecuterCalcul", "FFT", "Plan.RafraichirTableur"}));
}

TEST_F(DispatchTest, Code9CalibratesPerEdition) {
    prg.FrameAcquisition = true;
    TEditionDispatch e = Carte();
    e.Scope = e.Chim = e.Spec = true;
    // Scope and Spec receive the text as it came, "2,5", while Chim receives a number, hence "2.5"
    // in its line.
    EXPECT_EQ(Lance(e, 0, 0, "2,5", 9),
              (Journal{"Plan.Scope(2,5)", "Plan.Chim(2.5)", "Plan.Spec(2,5)", "LireParametreAcquisition"}));
    // Without this reset Lance would keep the first dispatcher and ignore the new edition.
    d.reset();
    TEditionDispatch chim;
    chim.Chim = true;
    // "NAN" is passed on as a NaN value instead of being dropped. Without a card the acquisition
    // parameters are not read again, even though the acquisition frame is still present.
    EXPECT_EQ(Lance(chim, 0, 0, "NAN", 9), (Journal{"Plan.Chim(nan)"}));
}

// The end-of-run counter: 1 after the start, one more per extension, or the chronometer's quotient.
TEST_F(DispatchTest, EndOfRunCounter) {
    Dispatcheur(Carte());
    // Code 53 starts a run and sets the counter to 1, leaving no line here. The two codes 51 that
    // follow raise it to 2 and 3, and the next 53 brings it back to 1.
    EXPECT_EQ(Lance(Carte(), 0, 0, "", 53), Journal{});
    EXPECT_EQ(Lance(Carte(), 0, 0, "", 51), Journal{"Plan.CalibrageAuto(2)"});
    EXPECT_EQ(Lance(Carte(), 0, 0, "", 51), Journal{"Plan.CalibrageAuto(3)"});
    EXPECT_EQ(Lance(Carte(), 0, 0, "", 53), Journal{});
    EXPECT_EQ(d->CompteurFinAcquisition(), 1);

    TEditionDispatch e = Carte();
    e.MiniChronometre = true;
    // Built explicitly because Lance would go on with the existing dispatcher, which has no mini
    // chronometer.
    Dispatcheur(e);
    // The end set before the start also becomes the step: code 53 copies 30 into
    // PasPourMiniChronometre and takes the clock's 12345 as the start.
    d->FinMiniChronometre = 30;
    EXPECT_EQ(Lance(e, 0, 0, "", 53), Journal{"DemarreMiniChronometre"});
    EXPECT_EQ(d->DebutMiniChronometre, 12345u);
    EXPECT_EQ(d->PasPourMiniChronometre, 30);
    // The extension adds one step to the end, 30 + 30 = 60, and the counter is the quotient 60 /
    // 30 = 2.
    EXPECT_EQ(Lance(e, 0, 0, "", 51), Journal{"Plan.CalibrageAuto(2)"});
    EXPECT_EQ(d->FinMiniChronometre, 60);
    // A zero step counts one more, as without the chronometer.
    d->PasPourMiniChronometre = 0;
    EXPECT_EQ(Lance(e, 0, 0, "", 51), Journal{"Plan.CalibrageAuto(3)"});
}

TEST_F(DispatchTest, NewSensorWindowIsNotReentered) {
    Plan3Graphes();
    // With no graphs left, the journals below hold just the program's own lines.
    prg.Plan.Graphes.clear();
    prg.Reentrant = true;
    // While "capteurs" is being shown, the double sends a second code 8 with "autre". Neither a
    // DetectionCapteur(autre) line nor a second LanceMosaiqueAuto may appear: the nested
    // notification is dropped whole.
    EXPECT_EQ(Lance(Carte(), 0, 0, "capteurs", 8), (Journal{"DetectionCapteur(capteurs)", "LanceMosaiqueAuto"}));
    // A failure clears the mark: the next notification shows the window again.
    prg.Reentrant = false;
    prg.EchecDetection = true;
    EXPECT_THROW(Lance(Carte(), 0, 0, "a", 8), std::runtime_error);
    prg.EchecDetection = false;
    EXPECT_EQ(Lance(Carte(), 0, 0, "b", 8), (Journal{"DetectionCapteur(b)", "LanceMosaiqueAuto"}));
    // While the program is closing, the sensor window is skipped but the tiling is still launched.
    // Once detection is no longer allowed, set just below, code 8 does nothing.
    prg.Fermeture = true;
    EXPECT_EQ(Lance(Carte(), 0, 0, "b", 8), (Journal{"LanceMosaiqueAuto"}));
    prg.Detection = false;
    EXPECT_EQ(Lance(Carte(), 0, 0, "b", 8), Journal{});
}

// Code 17 in the ordinary editions: displays every N-th point, axes grow only under the three
// conditions, pending messages every 100 N points for slow periods.
TEST_F(DispatchTest, Code17FollowsEveryNthPoint) {
    prg.Plan.Ajoute(true);
    prg.FrameAcquisition = true;
    prg.Periode = 0.5; // N = 200000
    // One point short of the step: the graph is told, as for each point here, but the displays
    // window waits for 200000.
    EXPECT_EQ(Lance(Carte(), 199999, 0, "y", 17), Journal{"G1.TraiterMessage(17,199999,0,y)"});
    EXPECT_EQ(Lance(Carte(), 200000, 0, "y", 17),
              (Journal{"G1.TraiterMessage(17,200000,0,y)", "Aff.Actualiser(200000,1,y)"}));
    // In XY timing every point refreshes.
    prg.XYActif = true;
    EXPECT_EQ(Lance(Carte(), 7, 0, "y", 17), (Journal{"G1.TraiterMessage(17,7,0,y)", "Aff.Actualiser(7,1,y)"}));
    prg.XYActif = false;

    prg.Periode = 250000; // N = 1, messages every 100 points, axes grow (P >= 20000)
    // Point 99 is a multiple of N = 1, so displays and axes follow, but it is not a multiple of
    // 100 and no pending messages are served. At point 100 they are, between the graph's message
    // and the growth of its axes.
    EXPECT_EQ(Lance(Carte(), 99, 0, "y", 17),
              (Journal{"G1.TraiterMessage(17,99,0,y)", "G1.AugOrd(y)", "G1.AugAbs(y)", "Aff.Actualiser(99,1,y)"}));
    EXPECT_EQ(Lance(Carte(), 100, 0, "y", 17),
              (Journal{"G1.TraiterMessage(17,100,0,y)", "Messages", "G1.AugOrd(y)", "G1.AugAbs(y)",
                       "Aff.Actualiser(100,1,y)"}));

    // Fast timing kinds: N = 1, axes grow only with bit 1 of the flags.
    prg.Periode = 10;
    // By the period alone N would be 100000 / 10 = 10000 and point 3 would not refresh. Timing
    // kind 5 brings the step down to 1.
    prg.Cadencement = 5;
    EXPECT_EQ(Lance(Carte(), 3, 0, "y", 17), (Journal{"G1.TraiterMessage(17,3,0,y)", "Aff.Actualiser(3,1,y)"}));
    // Flags of 2 mean that bit 1 is set, which makes the axes grow although the period is far
    // below 20000. The preceding call, with flags 0, leaves them alone.
    EXPECT_EQ(Lance(Carte(), 3, 2, "y", 17),
              (Journal{"G1.TraiterMessage(17,3,2,y)", "G1.AugOrd(y)", "G1.AugAbs(y)", "Aff.Actualiser(3,1,y)"}));
}

TEST_F(DispatchTest, Code17DisplaysOnlyOnMultiplesOfTheStep) {
    prg.Plan.Ajoute(true);
    prg.Plan.AfficheurVisible = true;
    prg.FrameAcquisition = true;
    prg.Periode = 1000; // N = 100
    // 150 is not a multiple of 100, so the displays window is left alone; 200 is, and refreshes
    // it. In neither case do the axes grow, since the period is short, no flag is set and the XY
    // page is not selected.
    EXPECT_EQ(Lance(Carte(), 150, 0, "y", 17), Journal{"G1.TraiterMessage(17,150,0,y)"});
    EXPECT_EQ(Lance(Carte(), 200, 0, "y", 17), (Journal{"G1.TraiterMessage(17,200,0,y)", "Aff.Actualiser(200,1,y)"}));
    // The XY page selected makes the axes grow.
    prg.XYSelectionne = true;
    EXPECT_EQ(Lance(Carte(), 300, 0, "y", 17),
              (Journal{"G1.TraiterMessage(17,300,0,y)", "G1.AugOrd(y)", "G1.AugAbs(y)", "Aff.Actualiser(300,1,y)"}));
}

TEST_F(DispatchTest, Code17InTheSpecialEditions) {
    prg.Plan.Ajoute(true);
    prg.FrameAcquisition = true;
    prg.Periode = 1000;
    TEditionDispatch chim = Carte();
    chim.Chim = true;
    // Point 7 is no multiple of the step of 100, yet this edition refreshes at once. The displays
    // window is expected twice in a row for the same point.
    EXPECT_EQ(Lance(chim, 7, 0, "y", 17),
              (Journal{"G1.TraiterMessage(17,7,0,y)", "Messages", "AffichageModifie(1,7,1)", "G1.AugOrd(y)",
                       "G1.AugAbs(y)", "Aff.Actualiser(7,1,y)", "Aff.Actualiser(7,1,y)"}));

    d.reset();
    TEditionDispatch spec = Carte();
    spec.Spec = true;
    // Point 0 with an empty text hides the gauge and refreshes the displays with flag 1. An
    // ordinary point such as 40 passes flag 0 instead, and is not held back by the step of 100.
    EXPECT_EQ(Lance(spec, 0, 0, "", 17), (Journal{"G1.TraiterMessage(17,0,0,)", "Jauge(0,cachée)",
                                                  "Aff.Actualiser(0,1,)"}));
    EXPECT_EQ(Lance(spec, 40, 0, "y", 17),
              (Journal{"G1.TraiterMessage(17,40,0,y)", "AffichageModifie(1,40,1)", "G1.AugOrd(y)", "G1.AugAbs(y)",
                       "Aff.Actualiser(40,0,y)"}));

    d.reset();
    TEditionDispatch scope;
    scope.Scope = true;
    // An empty text moves the gauge to the point number. With a text, at point 200, messages are
    // served and the display change is reported, but neither axes nor the displays window are
    // touched.
    EXPECT_EQ(Lance(scope, 5, 0, "", 17), (Journal{"G1.TraiterMessage(17,5,0,)", "Jauge(5)"}));
    EXPECT_EQ(Lance(scope, 200, 0, "y", 17),
              (Journal{"G1.TraiterMessage(17,200,0,y)", "Messages", "AffichageModifie(1,200,1)"}));

    // The stepper-motor animation advances on every tenth point, once per point.
    d.reset();
    TEditionDispatch moteur = Carte();
    moteur.Gkordavi = true;
    prg.Animation = true;
    // Removing the graphs and the displays window leaves the animation as the sole source of
    // journal lines.
    prg.Plan.Graphes.clear();
    prg.Plan.AfficheurVisible = false;
    // 20 is a multiple of ten and advances the motor. Sending it again does nothing, as it equals
    // the last animated point; 25 is skipped and leaves DernierPointAnime at 20.
    EXPECT_EQ(Lance(moteur, 20, 0, "y", 17), Journal{"AnimationMoteur"});
    EXPECT_EQ(Lance(moteur, 20, 0, "y", 17), Journal{});
    EXPECT_EQ(Lance(moteur, 25, 0, "y", 17), Journal{});
    EXPECT_EQ(d->DernierPointAnime(), 20);
}

// Codes 24 and 25: the display goes to the first, last or numbered graph.
TEST_F(DispatchTest, Codes24And25AddADisplay) {
    const std::string c = "{C0000000-0000-0000-0000-000000000003}";
    Plan3Graphes();
    prg.Plan.AfficheurVisible = false;
    // Takes out the message that graphs receive for each notification, so the expected journals
    // show just where the display went and how it was calibrated.
    auto sansGraphes = [](Journal j) {
        Journal r;
        for (auto& l : j)
            if (l.find(".TraiterMessage(") == std::string::npos) r.push_back(l);
        return r;
    };
    // First parameter 0 means the first suitable graph, and the display is added with calibration.
    // Code 24 uses the principal side; code 25, below, the secondary one.
    EXPECT_EQ(sansGraphes(Lance(Carte(), 0, 0, c, 24)), (Journal{"G1.Ajoute(" + c + ",même,princ,calibre)",
                                                                 "G1.TraceCourbe"}));
    EXPECT_EQ(sansGraphes(Lance(Carte(), 7, 888, c, 25)),
              (Journal{}));  // no fourth graph yet
    // Parameter -1 asks for the last graph. G2 is hidden, so only two graphs are visible and a new
    // window, G4, is opened for the curve. The second parameter 1 calibrates by range; 888,
    // further down, calibrates on the curve's own values.
    EXPECT_EQ(sansGraphes(Lance(Carte(), -1, 1, c, 25)),
              (Journal{"Plan.AjouteFenetreGraphique", "G4.Ajoute(" + c + ",même,sec,non)", "G4.CalibreCapteur(plage)",
                       "G4.TraceCourbe"}));
    EXPECT_EQ(sansGraphes(Lance(Carte(), 7, 888, c, 24)),
              (Journal{"G4.Ajoute(" + c + ",même,princ,non)", "G4.CalibreCapteur(propre)", "G4.TraceCourbe"}));
    // A graph named by number receives the display even when hidden, and no new window is opened.
    EXPECT_EQ(sansGraphes(Lance(Carte(), 2, 0, c, 24)), (Journal{"G2.Ajoute(" + c + ",même,princ,non)", "G2.TraceCourbe"}));
    // Four graphs visible: no fifth window is asked for.
    prg.Plan.Graphes[1].second = true;
    EXPECT_EQ(sansGraphes(Lance(Carte(), -1, 0, c, 24)), (Journal{"G4.Ajoute(" + c + ",même,princ,non)", "G4.TraceCourbe"}));
}

// Code 24 on the first graph: the first visible graph drawn against the curve's abscissa takes it; with
// none, a new graph window (none when four are shown).
TEST_F(DispatchTest, Code24GoesToAGraphOfTheCurvesAbscissa) {
    const std::string c = "{C0000000-0000-0000-0000-000000000003}";
    Plan3Graphes();
    prg.Plan.AfficheurVisible = false;
    auto sansGraphes = [](Journal j) {
        Journal r;
        for (auto& l : j)
            if (l.find(".TraiterMessage(") == std::string::npos) r.push_back(l);
        return r;
    };
    // G1 now refuses the curve's abscissa, so the search passes over it and over the hidden G2,
    // and stops at G3.
    prg.Plan.Graphes[0].first->AutreAbscisse.insert(c);
    EXPECT_EQ(sansGraphes(Lance(Carte(), 0, 0, c, 24)), (Journal{"G3.Ajoute(" + c + ",même,princ,calibre)",
                                                                 "G3.TraceCourbe"}));
    // The hidden graph 2 is not looked at.
    prg.Plan.Graphes[2].first->AutreAbscisse.insert(c);
    EXPECT_EQ(sansGraphes(Lance(Carte(), 0, 0, c, 25)),
              (Journal{"Plan.AjouteFenetreGraphique", "G4.Ajoute(" + c + ",même,sec,calibre)", "G4.TraceCourbe"}));
    prg.Plan.Graphes[3].first->AutreAbscisse.insert(c);
    // G2 becomes visible on the next line and would accept the curve if it were not listed here.
    // All four graphs then refuse, the request for a fifth window is journaled and returns null,
    // and no display is added.
    prg.Plan.Graphes[1].first->AutreAbscisse.insert(c);
    prg.Plan.Graphes[1].second = true;
    EXPECT_EQ(sansGraphes(Lance(Carte(), 0, 0, c, 24)), (Journal{"Plan.AjouteFenetreGraphique"}));
    // No graph shown at all: a new one.
    TProgrammeTest seul(j);
    // A separate dispatcher over an empty plan, writing to the same journal. Lance is bound to the
    // fixture's dispatcher, so the journal is emptied and the notification sent by hand.
    TDispatcheurNotifications d2(seul, Carte());
    j.clear();
    d2.Distribue(0, 0, c, 24);
    EXPECT_EQ(sansGraphes(j), (Journal{"Plan.AjouteFenetreGraphique", "G1.Ajoute(" + c + ",même,princ,calibre)",
                                       "G1.TraceCourbe"}));
}

TEST_F(DispatchTest, Code24InChemistryAddsMissingGraphWindows) {
    prg.Plan.Ajoute(true);
    prg.Plan.AAfficheur = false;
    prg.Plan.AfficheurVisible = false;
    TEditionDispatch chim;
    chim.Chim = true;
    const std::string c = "{C0000000-0000-0000-0000-000000000003}";
    Journal r = Lance(chim, 3, 0, c, 24);
    // The target is graph 3 and one graph exists, so two windows are opened, G2 and G3. The last
    // line shows that the curve was then drawn in the third, not in the first one created.
    EXPECT_EQ(std::count(r.begin(), r.end(), "Plan.AjouteFenetreGraphique"), 2);
    EXPECT_EQ(r.back(), "G3.TraceCourbe");
}

// Code 48 places a curve through the document's display manager, then calibrates as its flags say.
class Dispatch48Test : public DocumentTest {
public:
    // The base set-up comes first because it provides the document that the display manager is
    // taken from.
    void SetUp() override {
        DocumentTest::SetUp();
        OleCheck(edition->Affichages(affichages.Put()));
        // The manager and the work plan are given the same two identifiers, one per line for the
        // manager. This is how a graph named in a notification can be matched with the window that
        // has to redraw.
        OleCheck(affichages->Set_ListeGraphiques(GA + "\r\n" + GB));
        prg = std::make_unique<TProgrammeTest>(j);
        prg->Aff = affichages.Get();
        prg->Plan.Ajoute(true, TFctGuid::StringToGuidSecurise(GA));
        prg->Plan.Ajoute(true, TFctGuid::StringToGuidSecurise(GB));
        prg->Plan.AfficheurVisible = false;
        d = std::make_unique<TDispatcheurNotifications>(*prg, TEditionDispatch{});
    }
    // The display manager's reference is dropped before the base takes the document down, so
    // nothing here holds on to it during that step.
    void TearDown() override {
        affichages = nullptr;
        DocumentTest::TearDown();
    }
    std::string Idf(const ComPtr<ICourbe2D>& c) {
        TGUID g;
        OleCheck(c->Get_IDF(&g));
        return GuidTexte(g);
    }
    // Sends code 48 and leaves out the graphs' general message, keeping the calibration and
    // drawing calls.
    Journal Lance(int32_t p1, int32_t p2, const std::string& p3) {
        j.clear();
        d->Distribue(p1, p2, p3, 48);
        Journal r;
        for (auto& l : j)
            if (l.find(".TraiterMessage(") == std::string::npos) r.push_back(l);
        return r;
    }
    // Asks the real manager how many displays a graph holds, which checks that the curve was
    // placed and not merely that a window was redrawn.
    int32_t Nombre(const std::string& g) {
        int32_t n = 0;
        OleCheck(affichages->NbAffichage(TFctGuid::StringToGuidSecurise(g), &n));
        return n;
    }

    const std::string GA = "{A0000000-0000-0000-0000-000000000001}";
    const std::string GB = "{B0000000-0000-0000-0000-000000000002}";
    Journal j;
    ComPtr<IAffichages> affichages;
    std::unique_ptr<TProgrammeTest> prg;
    std::unique_ptr<TDispatcheurNotifications> d;
};

TEST_F(Dispatch48Test, PlacesTheCurveAndCalibratesAsFlagged) {
    auto u = Cree("U", 3);
    auto v = Cree("V", 3);
    const std::string iu = Idf(u), iv = Idf(v);
    // Mode 7 on the named graph B; bit 4 with the first curve of the side calibrates that side.
    EXPECT_EQ(Lance(7, 1 << 4, iu + "\r\n" + iu + "\r\n" + GB),
              (Journal{"G2.CalibreUnAxe(princ)", "G2.TraceCourbe"}));
    EXPECT_EQ(Nombre(GB), 1);
    // A second curve there: bit 4 no longer calibrates; bit 5 recalibrates for the curve; bit 1 puts it
    // on the secondary side, bit 2 calibrates it.
    EXPECT_EQ(Lance(7, (1 << 4) | (1 << 5), iv + "\n" + iv + "\n" + GB),
              (Journal{"G2.ApresGlisser(" + iv + ")", "G2.TraceCourbe"}));
    // The flags are 2 + 4 = 6. The curve goes to the secondary side of graph A, which is why "sec"
    // is calibrated here and "princ" was in the first call.
    EXPECT_EQ(Lance(7, (1 << 1) | (1 << 2), iv + "\n" + iv + "\n" + GA),
              (Journal{"G1.CalibreUnAxe(sec)", "G1.TraceCourbe"}));
    EXPECT_EQ(Nombre(GA), 1);
}

TEST_F(Dispatch48Test, OnlyThreeLinesPlaceACurve) {
    auto u = Cree("U", 3);
    const std::string iu = Idf(u);
    // Two lines, four lines and an empty text must each place nothing. Bit 2 is set so that a text
    // accepted by mistake would also leave a calibration line in the journal.
    for (const std::string& t : {iu + "\r\n" + iu, iu + "\n" + iu + "\n" + GA + "\nen trop", std::string()})
        EXPECT_EQ(Lance(7, 1 << 2, t), Journal{}) << t;
    EXPECT_EQ(Nombre(GA), 0);
    // A final line end adds no fourth line.
    EXPECT_EQ(Lance(7, 0, iu + "\n" + iu + "\n" + GA + "\n"), Journal{"G1.TraceCourbe"});
}
