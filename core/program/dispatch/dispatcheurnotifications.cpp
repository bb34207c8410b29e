/*
 * Spreads one notification, made of a type, two integers and a text, over the visible windows and
 * the program's own panels. Distribue is a sequence of separate tests rather than a switch: one
 * type may pass through several blocks, so their order is part of the behaviour. Visible graphs
 * get the message first, except for a calculation sheet result, which is handled alone and ends
 * the call. The edition flags decide which blocks apply, and the longer cases continue in
 * Code17Edition, Code17Carte, Code48 and Code24. Between calls the object keeps the stopwatch
 * counters, the last animated point, the time of the last sheet service and a mark against nested
 * detection.
 */
#include "core/program/dispatch/dispatcheurnotifications.h"

#include "core/base/texte/fctguid.h"
#include "core/base/texte/lignes.h"
#include "core/program/configurationfonctionreseau.h"
#include "shared/affichages.h"
#include "shared/safecall.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int32_t NombreMaxGraphiques = 4;

// Point 0 is a multiple of any non-zero step, so the first point passes the thinning. The 64-bit
// parameters take products such as 100 times n, where n may be the largest 32-bit value.
bool Multiple(int64_t valeur, int64_t pas) { return pas != 0 && valeur % pas == 0; }

bool CadencementRapide(int32_t type) { return type == 5 || type == 6; }

// Shifted as unsigned, so a negative value is read by its bit pattern. Bit 0 is the lowest: 6 has
// bits 1 and 2 set.
bool Bit(int32_t valeur, int bit) { return (static_cast<uint32_t>(valeur) >> bit) & 1u; }

std::vector<std::string> Lignes(const std::string& texte) { return LignesTexte(texte); }

// Keeps the order of FenetresVisibles, on which Code24 relies to take the last graph. The list is
// a snapshot: a window added later is not in it, and the pointers are not owned.
std::vector<IGrapheNotifie*> GraphesVisibles(IPlanDeTravailNotifie* plan) {
    std::vector<IGrapheNotifie*> graphes;
    if (!plan) return graphes;
    for (const TFenetreVisible& f : plan->FenetresVisibles())
        if (f.Graphe) graphes.push_back(f.Graphe);
    return graphes;
}

} // namespace

// Copies the flags, so a later change of the configuration is not seen until a new value is built
// from it.
TEditionDispatch TEditionDispatch::Depuis(const TConfiguration_Fonction_Reseau& c) {
    TEditionDispatch e;
    e.Carte = c.FDEFINE_Carte;
    e.FeuilleCalcul = c.FDEFINE_FeuilleCalcul;
    e.FFT = c.FDEFINE_FFT;
    e.Chim = c.FDEFINE_CHIM;
    e.Scope = c.FDEFINE_SCOPE;
    e.Spec = c.FDEFINE_SPEC;
    e.Gkordavi = c.FDEFINE_GKORDAVI;
    e.Vorsa = c.FDEFINE_VORSA;
    e.MiniChronometre = c.FMinichronometre;
    e.CaptureVideo = c.Capture_Video();
    return e;
}

int32_t TDispatcheurNotifications::PasRafraichissement(double periode) {
    // Written as a negation so that NaN also ends here, along with zero and negative periods.
    if (!(periode > 0)) return 1;
    const double q = 100000.0 / periode;
    // Checked before the conversion, since casting a double beyond the int32_t range is undefined.
    if (q >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    double r = std::floor(q);
    const double reste = q - r;
    // Rounds to the nearest integer, an exact half going to the even one: a period of 1000 gives
    // 100, and 40000 gives 2.5, hence 2. A period of 300000 rounds to 0 and is raised to 1, so the
    // step stays usable as a divisor.
    if (reste > 0.5 || (reste == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    return std::max<int32_t>(1, static_cast<int32_t>(r));
}

double TDispatcheurNotifications::LitNombre(const std::string& texte) {
    std::string t;
    for (char c : texte)
        if (c != ' ') t += (c == ',') ? '.' : c;
    double v = 0;
    const char* fin = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), fin, v);
    // The whole text must be a number: "12V" stops before the end and gives NaN, as do an empty
    // text and a leading plus sign, which from_chars does not accept.
    if (t.empty() || ec != std::errc() || p != fin || std::isnan(v)) return std::numeric_limits<double>::quiet_NaN();
    return v;
}

void TDispatcheurNotifications::AgrandirCalibrage(IGrapheNotifie& graphe, const std::string& courbe) {
    graphe.AugmenterCalibrageOrdonnees(courbe);
    graphe.AugmenterCalibrageAbscisse(courbe);
}

void TDispatcheurNotifications::Distribue(int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
    IProgrammeNotifie& prg = FProgramme;
    IPlanDeTravailNotifie* plan = prg.PlanDeTravail();

    // Done before the graphs get the same message, so they handle it with this call already made.
    if (type == 44) prg.DeplaceLesPointLoiCouple(p3);

    // Step between two refreshes for new points. It stays 1 outside the Carte edition, without an
    // acquisition frame (unless Gkordavi is set) and for pacing types 5 and 6; otherwise it
    // follows the sampling period.
    int32_t n = 1;
    if (type == 17 && FEdition.Carte) {
        if (FEdition.Gkordavi)
            n = PasRafraichissement(prg.DureeEchantillonnage());
        else if (prg.AFrameAcquisition())
            n = CadencementRapide(prg.TypeCadencementActuel()) ? 1 : PasRafraichissement(prg.DureeEchantillonnage());
    }

    // Without the calculation sheet, type 56 is an ordinary message and goes to the graphs.
    const bool resultatFeuille = type == 56 && FEdition.FeuilleCalcul;
    if (!resultatFeuille)
        for (IGrapheNotifie* g : GraphesVisibles(plan)) g->TraiterMessage(type, p1, p2, p3);
    if (resultatFeuille) {
        prg.AfficheResultatLigne(p1, p3);
        // A loop sends a result a pass: the window is kept answering, every 10 ms rather than every result.
        const auto maintenant = std::chrono::steady_clock::now();
        if (maintenant - FDernierServiceFeuille >= std::chrono::milliseconds(10)) {
            prg.TraiteMessagesEnAttente();
            // The clock is read again after the service, so the 10 ms run from its end; a long
            // service is not followed at once by another.
            FDernierServiceFeuille = std::chrono::steady_clock::now();
        }
        return;
    }

    if (type == 2 && plan)
        if (IAfficheurNotifie* a = plan->FenetreAfficheur()) a->RafraichirNomCouleurUnite();

    if (type == 35) prg.TraiterAction("NouvelleFenetre1");
    if (type == 36) prg.TraiterAction("ChoixMosaique");
    if (type == 58) prg.MAJ_Selection();

    // The editions are tested one by one, so several can react to the same message. Only Chim
    // reads the text as a number, and it receives NaN when the text is not one.
    if (type == 9) {
        if (FEdition.Scope && plan) plan->ModifierCalibrageAuto_Scope(p3);
        if (FEdition.Chim && plan) plan->ModifierCalibrageAuto_Chim(LitNombre(p3));
        if (FEdition.Spec && plan) plan->ModifierCalibrageAuto_Spec(p3);
        if (FEdition.Carte && prg.AFrameAcquisition()) prg.LireParametreAcquisition();
    }

    if (type == 22) prg.AfficheProprieteDe(p3);

    if (type == 8 && FEdition.Carte && prg.DetectionAutorisee() && !FDetectionEnCours) {
        // Holds the mark for the length of the block and clears it on the way out, even through an
        // exception. A type 8 that arrives while the detection is showing is thus skipped here
        // instead of opening a second one.
        struct Marque {
            bool& b;
            explicit Marque(bool& m) : b(m) { b = true; }
            ~Marque() { b = false; }
        } marque(FDetectionEnCours);
        // A closing program skips only the display; the automatic mosaic is still launched.
        if (!prg.FermetureEnCours()) prg.AfficheDetectionCapteur(p3);
        prg.LanceMosaiqueAuto();
    }

    if (type == 52) {
        prg.AfficheStatut(p3);
        prg.TraiteMessagesEnAttente();
    }

    if (plan) {
        if (type == 47) plan->FermerFenetreVide();
        if (type == 28) plan->MaximiserToutesLesFenetres();
        if (type == 29) plan->RestorerToutesLesFenetres();
    }

    if (type == 53) {
        if (FEdition.MiniChronometre) {
            DebutMiniChronometre = prg.TickCount();
            prg.DemarreMiniChronometre();
            // The current end becomes the step that type 51 adds each time: with 30, the following
            // ends are 60 and 90 and the count goes 2, 3. Without a stopwatch, or with a step of
            // 0, type 51 counts 2, 3 by plain increments from the 1 set below.
            PasPourMiniChronometre = FinMiniChronometre;
        }
        FCompteurFin = 1;
        if (FEdition.CaptureVideo && plan && plan->CaptureVideoOuverte()) plan->ActionCaptureVideo(true);
    }

    if (type == 17 && FEdition.Chim) {
        // The step n is shared by the blocks for type 17: each one that sets it replaces the
        // previous value, and Code17Carte gets what is left at the end.
        n = 1;
        prg.TraiteMessagesEnAttente();
        prg.AffichageModifie(true, p1, true);
        Code17Edition(p1, p3, true);
    }
    if (type == 17 && FEdition.Spec) {
        // A notification without a curve only moves the gauge.
        if (p3.empty()) {
            prg.AfficheJauge(p1, true, p1 > 0);
        } else {
            n = 100;
            if (Multiple(p1, 100)) prg.TraiteMessagesEnAttente();
            prg.AffichageModifie(true, p1, Multiple(p1, 20));
            // Called for each point, so the graph scales keep up, while the value displays follow
            // one point in 100. Point 120 passes the test on 20 above, but not this one.
            Code17Edition(p1, p3, Multiple(p1, 100));
        }
    }
    // Placed after Chim and Spec but before Scope, which can still set the step back to 100.
    if (FEdition.Vorsa) n = 1;
    if (type == 17 && FEdition.Scope) {
        if (p3.empty()) {
            prg.AfficheJauge(p1, false, false);
        } else {
            n = 100;
            if (Multiple(p1, 100)) prg.TraiteMessagesEnAttente();
            prg.AffichageModifie(true, p1, Multiple(p1, 20));
        }
    }
    if (type == 17 && FEdition.Carte) Code17Carte(p1, p2, p3, n);

    if (type == 51) {
        if (FEdition.MiniChronometre && PasPourMiniChronometre != 0) {
            FinMiniChronometre += PasPourMiniChronometre;
            FCompteurFin = FinMiniChronometre / PasPourMiniChronometre;
        } else {
            ++FCompteurFin;
        }
        // The count comes from the block above, so this call must follow the update.
        if (plan) plan->ModifierCalibrageAuto(FCompteurFin);
    }

    if (type == 48) Code48(p1, p2, p3);

    if (plan) {
        if (type == 49) plan->MosaiqueAuto();
        if (type == 50) plan->MosaiqueAutoSiUtile();
    }

    if (type == 24 || type == 25) Code24(p1, p2, p3, type == 25);

    if (type == 4) {
        prg.AffichageModifie(false, -1, true);
        prg.CourbeModifier(p3);
        if (prg.AFrameEmission()) prg.MAJ_CourbeEmise();
        if (plan)
            for (const TFenetreVisible& f : plan->FenetresVisibles())
                if (f.Afficheur) f.Afficheur->ActualiserValeurs(-1, true, std::string());
    }

    if (type == 3) {
        if (plan)
            for (const TFenetreVisible& f : plan->FenetresVisibles())
                if (f.Afficheur) f.Afficheur->VerifierCourbeValide();
        prg.VerifieCourbe();
        prg.VerifCourbe(p3);
    }

    // The order carries the results forward: the table is updated, the sheet calculates if
    // automatic calculation is on, then the FFT runs, and the table window is redrawn last to show
    // the outcome.
    if (type == 55) {
        if (FEdition.CaptureVideo && plan && plan->CaptureVideoOuverte()) plan->ActionCaptureVideo(false);
        prg.TableurMAJ();
        if (FEdition.FeuilleCalcul) {
            prg.MoteurCalculNbPointDefaut(p1);
            if (prg.LanceCalculAuto()) prg.ExecuterCalcul();
        }
        if (FEdition.FFT) prg.CalculAutomatiqueFFT();
        if (plan && plan->AFenetreTableur()) plan->RafraichirTableur();
    }

    if (type == 39) {
        prg.RafraichirListeCourbes();
        if (plan)
            for (const TFenetreVisible& f : plan->FenetresVisibles()) {
                if (f.Afficheur) f.Afficheur->ActualiserValeurs(-1, true, std::string());
                // The graphs already had this message in the general pass; they get it again once
                // the curve list is refreshed, this time without arguments.
                if (f.Graphe) f.Graphe->TraiterMessage(39, 0, 0, std::string());
            }
    }

    if (type == 1 && FEdition.Carte) {
        prg.VerifieCourbe();
        if (plan)
            if (IAfficheurNotifie* a = plan->FenetreAfficheur()) a->RafraichirNomCouleurUnite();
        prg.VerifieNomCourbe();
    }

    if (FEdition.Carte) {
        if (type == 37 && prg.TableauDeBordExiste()) prg.DemandeMAJTableauDeBord();
        if (type == 0 && prg.AFrameAcquisition()) prg.MAJTableauDeBord();
    }

    // Stands after the blocks for types 1, 3 and 4, so the table is redrawn once their checks and
    // changes are done.
    if ((type == 0 || type == 1 || type == 3 || type == 4) && plan && plan->AFenetreTableur())
        plan->RafraichirTableur();

    if (type == 0 || type == 1 || type == 5) {
        prg.RafraichirListeCourbes();
        if (FEdition.Carte && prg.AFrameEmission()) prg.RafraichirPopupSortie();
        if (FEdition.Carte && prg.AFrameAcquisition()) prg.Selectunite();
    }
}

// Chemistry and spectrometry: every visible window follows the new point.
void TDispatcheurNotifications::Code17Edition(int32_t p1, const std::string& p3, bool actualiserAfficheurs) {
    IPlanDeTravailNotifie* plan = FProgramme.PlanDeTravail();
    if (!plan) return;
    for (const TFenetreVisible& f : plan->FenetresVisibles()) {
        if (f.Afficheur) f.Afficheur->ActualiserValeurs(p1, actualiserAfficheurs, p3);
        if (f.Graphe) AgrandirCalibrage(*f.Graphe, p3);
    }
}

void TDispatcheurNotifications::Code17Carte(int32_t p1, int32_t p2, const std::string& p3, int32_t n) {
    IProgrammeNotifie& prg = FProgramme;
    // Advances one state per 10 points. Remembering the point keeps a second notification with the
    // same number from advancing it again.
    if (FEdition.Gkordavi && Multiple(p1, 10) && p1 != FDernierPointAnime && prg.AnimationMoteurVisible()) {
        prg.AnimationMoteurEtatSuivant();
        FDernierPointAnime = p1;
    }
    const bool frame = prg.AFrameAcquisition();
    const bool rapide = frame && CadencementRapide(prg.TypeCadencementActuel());
    // With a step of 100 the stopwatch ticks every 1000 points; with fast pacing it ticks on each
    // one.
    if (FEdition.MiniChronometre && frame && (Multiple(p1, 10LL * n) || rapide) && prg.ChronometreActif())
        prg.TickChronometre();
    const double periode = prg.DureeEchantillonnage();
    // From this period on PasRafraichissement gives 1, so with that step pending messages are
    // handled every 100 points.
    if (periode >= 100000 && Multiple(p1, 100LL * n)) prg.TraiteMessagesEnAttente();
    const bool xy = frame && prg.ModeXYActif();
    // Must stay ahead of the thinning below: the automatic measurements receive each point,
    // including those that are not drawn.
    prg.NouveauPointMesuresAuto(p1, p3);
    if (!(Multiple(p1, n) || xy)) return;
    IPlanDeTravailNotifie* plan = prg.PlanDeTravail();
    if (!plan) return;
    const bool toujours = FEdition.Vorsa || FEdition.Gkordavi;
    for (const TFenetreVisible& f : plan->FenetresVisibles()) {
        if (f.Afficheur) f.Afficheur->ActualiserValeurs(p1, Multiple(p1, n) || xy, p3);
        if (f.Graphe) {
            // Scales follow the data for slow sampling, 20000 or more, which means a step of 5 or
            // less. Faster sampling leaves them alone, except in the Vorsa and Gkordavi editions,
            // in XY mode, or with fast pacing when bit 1 of p2 asks for it.
            const bool agrandir = toujours || (frame && prg.IsModeXYSelectionne()) || periode >= 20000 ||
                                  (rapide && Bit(p2, 1));
            if (agrandir) AgrandirCalibrage(*f.Graphe, p3);
        }
    }
}

void TDispatcheurNotifications::Code48(int32_t p1, int32_t p2, const std::string& p3) {
    const std::vector<std::string> lignes = Lignes(p3);
    // Three lines are required: the curve, its abscissa and a text handed on to PlaceCourbe.
    // Anything else is ignored.
    if (lignes.size() != 3) return;
    IAffichages* affichages = FProgramme.Affichages();
    if (!affichages) return;
    const TGUID courbe = TFctGuid::StringToGuidSecurise(lignes[0]);
    const TGUID abscisse = TFctGuid::StringToGuidSecurise(lignes[1]);
    ComPtr<IAffichage> affichage;
    OleCheck(affichages->PlaceCourbe(courbe, abscisse, p1, lignes[2], ToWordBool(Bit(p2, 0)),
                                     ToWordBool(Bit(p2, 1)), ToWordBool(Bit(p2, 6)), ToWordBool(Bit(p2, 7)),
                                     affichage.Put()));
    if (!affichage) return;
    IPlanDeTravailNotifie* plan = FProgramme.PlanDeTravail();
    if (!plan) return;
    TGUID idfGraphique{};
    OleCheck(affichage->Get_IDFGraphique(&idfGraphique));
    // PlaceCourbe returns a display, not a window, so the graph is found by comparing identifiers.
    // Graphs are numbered from 1.
    IGrapheNotifie* graphe = nullptr;
    for (int i = 1; i <= NombreMaxGraphiques && !graphe; ++i)
        if (IGrapheNotifie* g = plan->Graphique(i); g && g->IDFGraphique() == idfGraphique) graphe = g;
    if (!graphe) return;
    WordBool principale = WB_TRUE;
    OleCheck(affichage->Get_OrdonneePrincipale(&principale));
    // Counted after the placement and only on the axis the curve went to, for the test on bit 4
    // below.
    int32_t nombre = 0;
    if (principale)
        OleCheck(affichages->NbAffichageOrdonneePrincipale(idfGraphique, &nombre));
    else
        OleCheck(affichages->NbAffichageOrdonneeSecondaire(idfGraphique, &nombre));
    // Bit 2 (value 4) calibrates in any case, bit 4 (value 16) only when the count is 1. The
    // argument is true for the secondary axis.
    if (Bit(p2, 2) || (Bit(p2, 4) && nombre == 1)) graphe->CalibragePlageCapteurUnAxe(!principale);
    if (Bit(p2, 5)) graphe->CalibreCourbeApresGlisser(courbe);
    // Drawn last, so that the trace uses the scales set just above.
    graphe->TraceCourbe();
}

void TDispatcheurNotifications::Code24(int32_t p1, int32_t p2, const std::string& p3, bool secondaire) {
    IPlanDeTravailNotifie* plan = FProgramme.PlanDeTravail();
    if (!plan) return;
    const TGUID courbe = TFctGuid::StringToGuidSecurise(p3);
    IGrapheNotifie* graphe = nullptr;
    if (p1 == 0) {
        // The first graph drawn against the curve's abscissa; a new one when none is (a step-by-step
        // curve never goes on a time graph).
        const auto graphes = GraphesVisibles(plan);
        const auto trouve = std::find_if(graphes.begin(), graphes.end(),
                                         [&](IGrapheNotifie* g) { return g->AccepteAbscisseDe(courbe); });
        graphe = trouve != graphes.end() ? *trouve : plan->AjouteFenetreGraphique();
        if (!graphe) return;
        graphe->AjouteAffichage(courbe, courbe, secondaire, true);
    } else if (p1 < 0) {
        // A negative p1 asks for a new graph while fewer than four are visible; after that the
        // last visible one is reused. The list is read again because the first one was taken
        // before the addition.
        if (GraphesVisibles(plan).size() < static_cast<size_t>(NombreMaxGraphiques)) plan->AjouteFenetreGraphique();
        const auto graphes = GraphesVisibles(plan);
        if (graphes.empty()) return;
        graphe = graphes.back();
        graphe->AjouteAffichage(courbe, courbe, secondaire, false);
    } else {
        // Numbers above 4 fall back on graph 4: p1 = 7 selects 4.
        const int numero = std::min(p1, NombreMaxGraphiques);
        // Chim and Scope open the missing windows first: for graph 3 with one window visible, two
        // are added. The number of tries is limited because an added window may not raise the
        // visible count.
        if (FEdition.Chim || FEdition.Scope)
            for (int essai = 0; essai < NombreMaxGraphiques &&
                                plan->FenetresVisibles().size() < static_cast<size_t>(numero); ++essai)
                if (!plan->AjouteFenetreGraphique()) break;
        graphe = plan->Graphique(numero);
        if (!graphe) return;
        graphe->AjouteAffichage(courbe, courbe, secondaire, false);
    }
    // A p2 of zero or less leaves the calibration as it is; a positive one applies it, with true
    // passed only for 888.
    if (p2 > 0) graphe->CalibragePlageCapteur(p2 == 888);
    graphe->TraceCourbe();
}
