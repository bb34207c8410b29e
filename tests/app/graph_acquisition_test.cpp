// A live acquisition from the simulated Q7 box into a graph frame, through the libraries the program
// loads (document, processing, acquisition, Q7 driver over its simulated box) and the program's
// dispatcher of notifications: each new point shows at once without a full redraw, the axes grow
// only under the dispatcher's conditions, and the full redraw at the end shows the same points.
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "core/program/dispatch/dispatcheurnotifications.h"
#include "shared/acquisition.h"
#include "shared/carte.h"
#include "tests/app/graph_environnement.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The graph window of the work plan, reduced to its frame.
class TGrapheFrame : public IGrapheNotifie {
public:
    // Keeps a plain pointer that this class never deletes, so the frame must outlive the adapter.
    explicit TGrapheFrame(TFrameGraphique2D* f) : F(f) {}
    TGUID IDFGraphique() override { return TFctGuid::StringToGuidSecurise(F->Get_IDF()); }
    // Forwards the notification to the frame first, then, for type 17 (a new point), compares the
    // count of full redraws and runs the test's hook. The hook therefore sees the graph as it
    // stands after the point was handled.
    void TraiterMessage(int32_t t, int32_t p1, int32_t p2, const std::string& p3) override {
        // Taken before forwarding, so a difference afterwards can come only from the handling of
        // this one message. Redraws caused by a later growth of the axes fall outside the two
        // readings and are not counted.
        const int traces = F->FeuilleGraphique->NombreTraceTotal;
        F->TraiterMessage(t, p1, p2, p3);
        if (t != 17) return;
        if (F->FeuilleGraphique->NombreTraceTotal != traces) ++RedessinsSurPoint;
        if (ApresPoint) ApresPoint(p1, p2, p3);
    }
    // Ordinate and abscissa growth share one counter; the test asks only whether the dispatcher
    // called for growth, not on which axis.
    void AugmenterCalibrageOrdonnees(const std::string& c) override {
        ++Agrandissements;
        F->AugmenterCalibrageOrdonnees(c);
    }
    void AugmenterCalibrageAbscisse(const std::string& c) override {
        ++Agrandissements;
        F->AugmenterCalibrageAbscisse(c);
    }
    // The flag is negated on the way to the frame, as in AjouteAffichage; passing it straight
    // through would act on the other ordinate axis.
    void CalibragePlageCapteurUnAxe(bool secondaire) override { F->CalibragePlageCapteurUnAxe(!secondaire, false); }
    void CalibragePlageCapteur(bool) override { F->CalibragePlageCapteur(false); }
    void CalibreCourbeApresGlisser(const TGUID&) override {}
    // The frame takes its arguments in another order and form: identifiers become text, the axis
    // flag is negated and comes before the abscissa, and two extra flags stay false.
    void AjouteAffichage(const TGUID& c, const TGUID& a, bool secondaire, bool calibre) override {
        F->AjouteAffichage(GUIDToString(c), !secondaire, GUIDToString(a), false, false, calibre);
    }
    void TraceCourbe() override { F->TraceCourbe(); }

    TFrameGraphique2D* F;
    int Agrandissements = 0;
    int RedessinsSurPoint = 0;
    // Empty outside a run. The test fills it with a lambda that holds references to its local
    // variables, so it must be emptied before those go out of scope.
    std::function<void(int32_t, int32_t, const std::string&)> ApresPoint;
};

// A work plan holding a single graph window, number 1. Requests for another graph, a new one or a
// display window get a null pointer, so whatever the dispatcher does to a graph through this plan
// lands on the frame under test.
class TPlanUnGraphe : public IPlanDeTravailNotifie {
public:
    explicit TPlanUnGraphe(IGrapheNotifie* g) : G(g) {}
    std::vector<TFenetreVisible> FenetresVisibles() override { return {{G, nullptr}}; }
    IGrapheNotifie* Graphique(int n) override { return n == 1 ? G : nullptr; }
    IGrapheNotifie* AjouteFenetreGraphique() override { return nullptr; }
    IAfficheurNotifie* FenetreAfficheur() override { return nullptr; }
    bool AFenetreTableur() override { return false; }
    void RafraichirTableur() override {}
    void ModifierCalibrageAuto(int32_t) override {}
    void ModifierCalibrageAuto_Scope(const std::string&) override {}
    void ModifierCalibrageAuto_Chim(double) override {}
    void ModifierCalibrageAuto_Spec(const std::string&) override {}
    void FermerFenetreVide() override {}
    void MaximiserToutesLesFenetres() override {}
    void RestorerToutesLesFenetres() override {}
    void MosaiqueAuto() override {}
    void MosaiqueAutoSiUtile() override {}
    bool CaptureVideoOuverte() override { return false; }
    void ActionCaptureVideo(bool) override {}
    IGrapheNotifie* G;
};

// The main window during a timed run started from its acquisition panel.
class TProgrammeAcquisition : public IProgrammeNotifie {
public:
    TProgrammeAcquisition(IPlanDeTravailNotifie* p, IAffichages* a) : Plan(p), Aff(a) {}
    IPlanDeTravailNotifie* PlanDeTravail() override { return Plan; }
    IAffichages* Affichages() override { return Aff; }
    // Start does not return until the run is over, so Qt's pending events are handled during the
    // run only when this is called.
    void TraiteMessagesEnAttente() override { QCoreApplication::processEvents(); }
    // The dispatcher learns the period from here, not from the driver; Prepare writes the same
    // value in both places.
    double DureeEchantillonnage() override { return Periode; }
    // The clock stands still: a delay computed from two readings is zero.
    uint64_t TickCount() override { return 0; }
    bool AFrameAcquisition() override { return true; }
    bool AFrameEmission() override { return false; }
    // Must stay the same timing type as the one Prepare gives to ParametreAcquisition, or the
    // dispatcher would be told of another kind of run than the one under way.
    int32_t TypeCadencementActuel() override { return TC_TemporelAvance; }
    bool ModeXYActif() override { return false; }
    bool IsModeXYSelectionne() override { return false; }
    void LireParametreAcquisition() override {}
    void Selectunite() override {}
    void MAJ_CourbeEmise() override {}
    void RafraichirPopupSortie() override {}
    void TraiterAction(const std::string&) override {}
    void MAJ_Selection() override {}
    void AfficheStatut(const std::string&) override {}
    void AfficheJauge(int32_t, bool, bool) override {}
    bool DetectionAutorisee() override { return false; }
    bool FermetureEnCours() override { return false; }
    void LanceMosaiqueAuto() override {}
    void DemarreMiniChronometre() override {}
    bool TableauDeBordExiste() override { return false; }
    void DemandeMAJTableauDeBord() override {}
    void MAJTableauDeBord() override {}
    bool LanceCalculAuto() override { return false; }
    void AfficheDetectionCapteur(const std::string&) override {}
    void AfficheProprieteDe(const std::string&) override {}
    void DeplaceLesPointLoiCouple(const std::string&) override {}
    bool ChronometreActif() override { return false; }
    void TickChronometre() override {}
    bool AnimationMoteurVisible() override { return false; }
    void AnimationMoteurEtatSuivant() override {}
    void ExecuterCalcul() override {}
    void AfficheResultatLigne(int32_t, const std::string&) override {}
    void CalculAutomatiqueFFT() override {}
    void RafraichirListeCourbes() override {}
    void CourbeModifier(const std::string&) override {}
    void VerifCourbe(const std::string&) override {}
    void VerifieNomCourbe() override {}
    void AffichageModifie(bool, int32_t, bool) override {}
    void VerifieCourbe() override {}
    void TableurMAJ() override {}
    void MoteurCalculNbPointDefaut(int32_t) override {}
    IPlanDeTravailNotifie* Plan;
    IAffichages* Aff;
    double Periode = 0;
};

// Abscissa bounds, then ordinate bounds. Plages() and the test cases fill it by position, so the
// order of the fields matters.
struct TPlages {
    double x0, x1, y0, y1;
};

// Wires the chain that the test observes: the acquisition libraries notify the document's
// callback, which hands the message to the dispatcher, which reaches the frame through the
// programme, the plan and the graph adapter. Prepare then sets up a run and collects its four
// curves, and the remaining methods turn a channel and a point into a pixel and a colour to
// compare with the image.
class AcquisitionQ7 : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        // A fatal failure in the base class ends only the base's SetUp, so it has to be tested
        // here before its objects are used.
        if (HasFatalFailure()) return;
        f = Frame(400, 300);
        OleCheck(affichages->ActiveGraphique(TFctGuid::StringToGuidSecurise(f->Get_IDF())));
        // Each adapter keeps a bare pointer or reference to the one built before it, hence this
        // order of creation.
        graphe = std::make_unique<TGrapheFrame>(f);
        plan = std::make_unique<TPlanUnGraphe>(graphe.get());
        programme = std::make_unique<TProgrammeAcquisition>(plan.get(), affichages.Get());
        TEditionDispatch e;
        e.Carte = true;
        dispatcheur = std::make_unique<TDispatcheurNotifications>(*programme, e);
        // The callback captures this fixture and uses the dispatcher; TearDown removes it before
        // anything else is released.
        callback->Reaction = [this](const TAvertissement& a) { dispatcheur->Distribue(a.P1, a.P2, a.P3, a.Type); };
        manager = CreeRacine("libSurnevo.so").As<IManagerAcquisition>();
        ASSERT_TRUE(manager);
        // The manager receives the document and processing objects before it is given the card.
        OleCheck(manager->Init(edition.Get(), traitement.Get()));
        carte = CreeRacine("libKaltoQ7.so").As<ICarte>();
        ASSERT_TRUE(carte) << "Q7 driver library";
        OleCheck(carte->Acquisition(acquisition.Put()));
        OleCheck(manager->ChangementCarte(carte.Get()));
    }
    // Also runs when SetUp stopped halfway, hence the null checks. The callback goes first so that
    // notifications sent during the cleaning no longer reach the dispatcher; manager and card are
    // cleaned before their pointers are dropped, and the acquisition obtained from the card is
    // released before the card.
    void TearDown() override {
        if (callback) callback->Reaction = nullptr;
        if (manager) manager->CleanBeforeNil();
        manager = nullptr;
        acquisition = nullptr;
        if (carte) carte->CleanBeforeNil();
        carte = nullptr;
        EnvironnementGraphe::TearDown();
    }

    // Inputs EA0 to EA3 (the box's sine, square, ramp and looped output), n points every te µs.
    void Prepare(int32_t n, double te) {
        // The mask 0b1111 has four bits set, for the four inputs whose curves the loop below
        // fetches by index.
        OleCheck(manager->ParametreAcquisition(0b1111, TC_TemporelAvance, 0, -1, -1, WB_TRUE, "", "", -1, false, 0));
        OleCheck(acquisition->Set_NombreDePoint(n));
        OleCheck(acquisition->Set_DureeEchantillonnage(te));
        programme->Periode = te;
        for (int32_t e = 0; e < 4; ++e) {
            std::string idf;
            OleCheck(manager->IDFCourbe(e, &idf));
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
            // A failure here leaves only this method, so the test checks afterwards that it has
            // four channels.
            ASSERT_TRUE(c) << e;
            // Curves and identifiers are added in step: the same index in both lists is the
            // input's number.
            voies.push_back(c);
            idfs.push_back(idf);
        }
    }
    // A copy of the present scales, so that earlier and later states can be compared. The
    // secondary ordinate is not included.
    TPlages Plages() const {
        TFeuilleGraphique& s = *f->FeuilleGraphique;
        return {s.MinAbscisse(), s.MaxAbscisse(), s.MinOrdonneePrincipale(), s.MaxOrdonneePrincipale()};
    }
    // An unknown identifier gives the size of the list, 4 once Prepare is done, which the caller
    // rejects by requiring a result below 4.
    int Voie(const std::string& idf) const {
        return static_cast<int>(std::find(idfs.begin(), idfs.end(), idf) - idfs.begin());
    }
    // Place of channel v's display in the drawing order of the graph.
    int Rang(int v) const {
        const TTab_AffichageSimple& t = f->FeuilleGraphique->GestionCourbes()->Tab_AffichageSimple;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i].Cy.Get() == voies[static_cast<size_t>(v)].Get()) return static_cast<int>(i);
        ADD_FAILURE() << "channel " << v << " not shown";
        return -1;
    }
    QRgb Couleur(int v) const {
        TColor c = 0;
        OleCheck(Variable(voies[static_cast<size_t>(v)], false)->Get_Couleur(&c));
        // The mask drops the alpha byte so that the value can be compared with a pixel's bare red,
        // green and blue.
        return CouleurQt(c).rgb() & 0xFFFFFFu;
    }
    // Pixel of point i of channel v on the centre pane at the present scales; false outside it.
    bool Position(int v, int i, QPoint& p) const {
        double x = 0, y = 0;
        OleCheck(Variable(voies[static_cast<size_t>(v)], true)->Get_Valeur(i, &x));
        OleCheck(Variable(voies[static_cast<size_t>(v)], false)->Get_Valeur(i, &y));
        TEnsembleAdaptation& a = *f->FeuilleGraphique->FAdaptation;
        const TTab_AffichageSimple& t = f->FeuilleGraphique->GestionCourbes()->Tab_AffichageSimple;
        // The ordinate is converted on the axis that the channel's display uses, principal or
        // secondary; the other axis could give another row.
        p = QPoint(a.AbscisseReelToPixel(x),
                   a.OrdonneeReelToPixel(y, t[static_cast<size_t>(Rang(v))].OrdonneePrincipale));
        return p.x() >= 0 && p.y() >= 0 && p.x() < f->ImageFlickerCentre->width() &&
               p.y() < f->ImageFlickerCentre->height();
    }

    TFrameGraphique2D* f = nullptr;
    // Members are destroyed in reverse order of declaration, so the dispatcher goes before the
    // programme, the plan and the graph it reaches. Keep this order.
    std::unique_ptr<TGrapheFrame> graphe;
    std::unique_ptr<TPlanUnGraphe> plan;
    std::unique_ptr<TProgrammeAcquisition> programme;
    std::unique_ptr<TDispatcheurNotifications> dispatcheur;
    ComPtr<IManagerAcquisition> manager;
    ComPtr<ICarte> carte;
    ComPtr<IAcquisition> acquisition;
    std::vector<ComPtr<ICourbe2D>> voies;
    std::vector<std::string> idfs;
};

TEST_F(AcquisitionQ7, EveryPointShowsAtOnceAndTheAxesGrowAsTheDispatcherSays) {
    struct Cas {
        int32_t points;
        double te;
        bool croissance; // a period of 20 ms or more: the axes grow live, every 100 ms / te points
        TPlages depart;
        // Fewest points that must fall inside the pane, live and after the final redraw; without
        // it the pixel checks could pass by never looking at a point.
        int vusMin;
    };
    // In the first case 30 points 20 ms apart end near 0.58 s while the axis stops at 0.05 s. In
    // the second, 80 points 5 ms apart end near 0.395 s and the axis stays at 0.2 s: about 40
    // points on each of four channels can be seen, some 160, of which 120 are required.
    for (const Cas& k : {Cas{30, 20000, true, {0, 0.05, -1, 1}, 2}, Cas{80, 5000, false, {0, 0.2, -12, 12}, 120}}) {
        SCOPED_TRACE(k.te);
        // Both cases share one fixture. Without emptying these lists, indexes 0 to 3 would still
        // name the curves of the first run.
        voies.clear();
        idfs.clear();
        OleCheck(manager->Clear());
        Prepare(k.points, k.te);
        ASSERT_EQ(voies.size(), 4u);
        std::set<QRgb> couleurs;
        for (int v = 0; v < 4; ++v) couleurs.insert(Couleur(v));
        // The pixel checks recognise a channel by its colour alone, so two equal colours would
        // hide a missing point.
        ASSERT_EQ(couleurs.size(), 4u) << "each channel its own colour";
        // The abscissa starts too short for the run (and, to grow, the ordinate too narrow).
        f->AffectePlage(k.depart.x0, k.depart.x1, k.depart.y0, k.depart.y1, -1, 1, false, false);
        const TPlages debut = Plages();
        // Reset after the range has been set, so that only growth during this run counts.
        graphe->Agrandissements = 0;

        int vus = 0, manques = 0, points = 0;
        std::vector<std::pair<int32_t, TPlages>> plages;
        graphe->RedessinsSurPoint = 0;
        // Called during Start for each new point, once the frame has handled it. It looks at the
        // image as displayed at that moment, then records the scales next to the point's index.
        graphe->ApresPoint = [&](int32_t p1, int32_t, const std::string& p3) {
            ++points;
            const int v = Voie(p3);
            // A failure leaves only the lambda; the run goes on.
            ASSERT_LT(v, 4);
            QPoint p;
            // Point 0 is left out, as in the final check, and a point outside the pane has no
            // pixel to read.
            if (p1 > 0 && Position(v, p1, p)) {
                ++vus;
                if (Pixel(f->ImageFlickerCentre->ImageAffichee(), p.x(), p.y()) != Couleur(v)) ++manques;
            }
            plages.emplace_back(p1, Plages());
        };
        int32_t n = 0;
        OleCheck(manager->Start(&n));
        // The lambda refers to variables of this loop pass and must not be called after it.
        graphe->ApresPoint = nullptr;
        EXPECT_EQ(n, k.points);
        // One notification per channel and per point: 120 in the first case, 320 in the second.
        EXPECT_EQ(points, 4 * k.points);
        EXPECT_EQ(manques, 0) << vus << " points seen";
        EXPECT_GE(vus, k.vusMin);
        // No notification of a new point redraws the graph: only the growth of the axes does.
        EXPECT_EQ(graphe->RedessinsSurPoint, 0);

        const TPlages fin = Plages();
        if (k.croissance) {
            // Grown during the run, never shrunk, right after the points the dispatcher's step
            // names (every 100 ms / te = 5 points), up to the abscissa of the last of them.
            EXPECT_GT(graphe->Agrandissements, 0);
            int changements = 0;
            // Compares the scales recorded at successive notifications. The left bound is checked
            // once, at the end.
            for (size_t i = 1; i < plages.size(); ++i) {
                const TPlages& a = plages[i - 1].second;
                const TPlages& b = plages[i].second;
                EXPECT_GE(b.x1, a.x1);
                EXPECT_LE(b.y0, a.y0);
                EXPECT_GE(b.y1, a.y1);
                if (b.x1 != a.x1 || b.y0 != a.y0 || b.y1 != a.y1) {
                    ++changements;
                    // The axes grow after the hook has run for a point, so the change first shows
                    // in the following record. Growth caused by point 5 appears in entry i, and
                    // entry i - 1 holds the index 5, a multiple of the step.
                    EXPECT_EQ(plages[i - 1].first % 5, 0) << "grown after point " << plages[i - 1].first;
                }
            }
            // The checks in the loop would also pass if nothing had moved; this asks for growth in
            // several stages.
            EXPECT_GT(changements, 2);
            double xmax = 0;
            // Integer division gives the last multiple of 5: for 30 points, 29 / 5 * 5 = 25.
            // Points 26 to 29 come after the last step, so the axis is not required to reach them.
            OleCheck(Variable(voies[0], true)->Get_Valeur((k.points - 1) / 5 * 5, &xmax));
            EXPECT_GE(fin.x1, xmax);
            EXPECT_LT(fin.y0, debut.y0);
            EXPECT_GT(fin.y1, debut.y1);
            EXPECT_EQ(fin.x0, debut.x0);
        } else {
            // A faster period: the dispatcher leaves the axes as they were.
            EXPECT_EQ(graphe->Agrandissements, 0);
            EXPECT_EQ(fin.x1, debut.x1);
            EXPECT_EQ(fin.y0, debut.y0);
            EXPECT_EQ(fin.y1, debut.y1);
        }

        // After the end the full redraw holds every point on the curve layer: in its channel's
        // colour, or in that of a channel drawn over it (the drawing order of the displays).
        const QImage& calque = *f->ImageFlickerCentre->GetCalque(0);
        int dedans = 0;
        for (int v = 0; v < 4; ++v)
            for (int i = 1; i < k.points; ++i) {
                QPoint p;
                if (!Position(v, i, p)) continue;
                ++dedans;
                const QRgb c = Pixel(calque, p.x(), p.y());
                bool couvert = false;
                // The comparison of ranks includes the channel itself. The colour of a channel
                // drawn earlier is not accepted, since that would mean the point is missing from
                // the curve on top.
                for (int w = 0; w < 4; ++w) couvert = couvert || (Rang(w) >= Rang(v) && c == Couleur(w));
                // The abscissa's name is written over the curves, black (smoothed to greys) on a white
                // box at the bottom right.
                const bool gris = qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
                // Greys are accepted only in the right half of the last 30 rows, so that a grey
                // pixel elsewhere still fails.
                const bool boiteNom = p.x() >= calque.width() / 2 && p.y() >= calque.height() - 30;
                couvert = couvert || c == 0xFFFFFFu || (gris && boiteNom);
                EXPECT_TRUE(couvert) << "channel " << v << " point " << i << " at " << p.x() << "," << p.y() << " pixel "
                                     << std::hex << c;
            }
        EXPECT_GE(dedans, k.vusMin);
        EXPECT_TRUE(f->ImageFlickerCentre->DirectVide());
    }
}

} // namespace
