/*
 * Builds signals from spectra: those computed from a source curve, or one created empty for the
 * user to shape. A full calculation makes the spectra, cuts them to half, runs the synthesis into
 * the destination and records checksums of the spectra. CourbesSourcesModidiees compares these
 * with the present values, and RelanceSynthese repeats the synthesis alone, so that edits to a
 * spectrum are not overwritten by a new transform. The choice window turns a type from 0 to 3 into
 * a registry number, which must match the registrations at the end.
 */
#include "app/graph/nomcourbe.h"
#include "app/processing/fichesynthese.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/pointeur.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "app/processing/fichefft.h"
#include "app/processing/plantraitement.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurations.h"
#include "core/program/routines/routinescourbes.h"
#include "shared/affichages.h"
#include "shared/fourier.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A missing processing service raises a warning here, so callers go on without testing for it.
// ObjetSynthese works the same way.
ComPtr<IFFT> ObjetFFT() {
    ITraitement* t = TraitementGraphe();
    if (!t) LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));
    ComPtr<IFFT> f;
    OleCheck(t->CoFFT(f.Put()));
    return f;
}

ComPtr<ISynthese> ObjetSynthese() {
    ITraitement* t = TraitementGraphe();
    if (!t) LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));
    ComPtr<ISynthese> s;
    OleCheck(t->CoSynthese(s.Put()));
    return s;
}

// Without a curve the null identifier comes back, which the callers treat as no curve.
TGUID IDFDe(const ComPtr<ICourbe2D>& c) {
    TGUID g{};
    if (c) OleCheck(c->Get_IDF(&g));
    return g;
}

// The getter is passed as a member pointer, so one helper reads names as well as units. Without a
// variable the text is empty.
std::string Texte(const ComPtr<ICourbe1D>& v, HRESULT (ICourbe1D::*lire)(std::string*) noexcept) {
    std::string s;
    if (v) OleCheck(((*v).*lire)(&s));
    return s;
}

// The spectrum keeps its first half (the upper half mirrors it).
void GardeMoitie(const ComPtr<ICourbe2D>& c) {
    const ComPtr<ICourbe1D> x = VariableTraitement(c, true), y = VariableTraitement(c, false);
    int32_t n = 0;
    OleCheck(x->Get_NbData(&n));
    // Lines 0 .. N/2 - 1 of an even N; of an odd N, lines up to (N - 1)/2 are all harmonics.
    OleCheck(x->Set_NbData((n + 1) / 2));
    // The length is read back from x and given to y, so both end with the same count: 1024 lines
    // become 512, and 5 become 3.
    OleCheck(x->Get_NbData(&n));
    OleCheck(y->Set_NbData(n));
}

// Both bounds at -1 stand for no selection, as when the window closes.
void SelectionSource(const ComPtr<ICourbe2D>& direct, int32_t debut, int32_t fin) {
    if (!direct) return;
    OleCheck(direct->Set_DebutSelection(debut));
    OleCheck(direct->Set_FinSelection(fin));
}

// The sampling step is the gap between the first two abscissas, so the curve is taken as evenly
// sampled: 0 and 0.002 give 0.002. Fewer than two points give 0.
double Pas(const ComPtr<ICourbe2D>& c) {
    const ComPtr<ICourbe1D> x = VariableTraitement(c, true);
    int32_t n = 0;
    OleCheck(x->Get_NbData(&n));
    if (n < 2) return 0;
    double a = 0, b = 0;
    OleCheck(x->Get_Valeur(0, &a));
    OleCheck(x->Get_Valeur(1, &b));
    return b - a;
}

const TGUID& ClasseSpectre() {
    static const TGUID g = TFctGuid::StringToGuidSecurise(IDFClasseSpectre);
    return g;
}

// Held in a function so that it exists on first use, whenever the installation takes place.
TFicheSyntheseNouveauSpectre::TChoixPlage& ChoixPlage() {
    static TFicheSyntheseNouveauSpectre::TChoixPlage f;
    return f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// From the spectra of a curve

TFicheSyntheseDepuisSpectres::TFicheSyntheseDepuisSpectres(int aType, QWidget* parent)
    : TFicheSyntheseBase(parent), FType(aType) {
    // Types 0, 1 and 3 are registered with this class; type 2 belongs to the new-spectrum window.
    setWindowTitle(Q(i18n::_(aType == 0   ? "Synthèse depuis Courbe"
                             : aType == 1 ? N_("Synthèse depuis séries")
                                          : N_("Synthèse depuis amplitude et phase"))));
    BoutonCalcul->show();
    // For type 0, the pointers on the spectra are switched on only when the run created a new
    // curve.
    connect(BoutonCalcul, &QPushButton::clicked, this, [this] {
        ExecuteAction([this] {
            BoutonCalculValideSynthese();
            if (FType == 0 && NouvelleCourbe) ActivePointeursSpectres(true);
        });
    });
    Memoire().SetNomDefautNouveau(MsgSyntheseDe());
    // No range is known until a transform has returned one.
    Mem_debut = Mem_Fin = -1;
    GroupBoxSequenceChangeRollUpState();
    if (FType == 0) ActivePointeursSpectres(false);
}

TFicheSyntheseDepuisSpectres::~TFicheSyntheseDepuisSpectres() {
    // The argument curve is made only by CalculSpectres, so it can still be null here.
    if (FCourbeArgument) FCourbeArgument->CleanBeforeDestroy();
}

void TFicheSyntheseDepuisSpectres::showEvent(QShowEvent* e) {
    TFicheSyntheseBase::showEvent(e);
    ExecuteAction([this] { RestaureSelection(); });
}

void TFicheSyntheseDepuisSpectres::RestaureSelection() {
    // The range used by the last transform is marked on the source while the window is open.
    // closeEvent removes the mark but keeps Mem_debut and Mem_Fin, so showing the window again
    // brings it back.
    if (ComPtr<ICourbe2D> direct = Memoire().GetSourceDirect()) {
        SelectionSource(direct, Mem_debut, Mem_Fin);
        AvertirGraphe(0, 0, "", 2);
    }
}

void TFicheSyntheseDepuisSpectres::closeEvent(QCloseEvent* e) {
    TFicheSyntheseBase::closeEvent(e);
    ExecuteAction([this] {
        if (ComPtr<ICourbe2D> direct = Memoire().GetSourceDirect()) {
            SelectionSource(direct, -1, -1);
            AvertirGraphe(0, 0, "", 2);
        }
    });
}

void TFicheSyntheseDepuisSpectres::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    TFicheSyntheseBase::PanelSourceDragDrop(aInfo);
    // The stored range belonged to the former source and means nothing on the new one.
    Mem_debut = Mem_Fin = -1;
}

void TFicheSyntheseDepuisSpectres::GroupBoxSequenceChangeRollUpState() {
    // The curves to watch are set before the base class runs its part. Type 0 has only one,
    // because its argument curve is a private work curve.
    IDF_PourCourbeMem1 = IDFCourbe1();
    IDF_PourCourbeMem2 = FType == 0 ? TGUID{} : FIDF2;
    TFicheSyntheseBase::GroupBoxSequenceChangeRollUpState();
}

void TFicheSyntheseDepuisSpectres::Calcul() {
    // Emptied at the start so that a failure removes only curves made by this run, never spectra
    // kept from an earlier one.
    FCourbesCreees.clear();
    // The identifiers are overwritten during the run. Putting them back after a failure keeps them
    // from naming curves that have just been deleted.
    const TGUID avant[3] = {fIDFAmplitude, FIDF1, FIDF2};
    try {
        TFicheSyntheseBase::Calcul();
        if (FType == 0)
            CalculSpectres();
        else
            CalculSpectresEtSynthese();
    } catch (...) {
        // A calculation that fails leaves none of the spectra it made.
        if (ComPtr<ICourbes2D> courbes = ManagerCourbes())
            for (const TGUID& g : FCourbesCreees)
                if (ComPtr<ICourbe2D> c = Courbe(g)) courbes->SupprimerCourbe(c.Get());
        // The graphs are told only when something was deleted.
        if (!FCourbesCreees.empty()) AvertirGraphe(0, 0, "", 5);
        FCourbesCreees.clear();
        fIDFAmplitude = avant[0];
        FIDF1 = avant[1];
        FIDF2 = avant[2];
        throw;
    }
    // On success the new spectra stay, so they leave the list of curves to remove.
    FCourbesCreees.clear();
}

// Both branches start from the spectra as they stand and run no transform, so changes made to them
// by hand survive.
void TFicheSyntheseDepuisSpectres::RelanceSynthese() {
    if (FType == 0)
        CalculDepuisSpectre();
    else
        LancerCalculApresModifSpectre();
}

// A missing curve counts as unchanged, since there is nothing to compare. Type 0 compares the
// source and its amplitude; the other types compare their two spectra only, though the source must
// exist.
bool TFicheSyntheseDepuisSpectres::CourbesSourcesModidiees() {
    const ComPtr<ICourbe2D> s = Courbe(Memoire().Source());
    if (FType == 0) {
        const ComPtr<ICourbe2D> a = Courbe(fIDFAmplitude);
        if (!s || !a) return false;
        return CRCValeurs(s, true) != fCRCChaineSourceX || CRCValeurs(s, false) != fCRCChaineSourceY ||
               CRCValeurs(a, true) != fCRCChaineSource2X || CRCValeurs(a, false) != fCRCChaineSource2Y;
    }
    const ComPtr<ICourbe2D> c1 = Courbe(FIDF1), c2 = Courbe(FIDF2);
    if (!s || !c1 || !c2) return false;
    return CRCValeurs(c1, true) != CRC1X || CRCValeurs(c1, false) != CRC1Y || CRCValeurs(c2, true) != CRC2X ||
           CRCValeurs(c2, false) != CRC2Y;
}

// Spectrum curve k (1 or 2) of the series and amplitude-and-phase windows: the one named after the
// source when it exists (a transform follows), else a new one.
ComPtr<ICourbe2D> TFicheSyntheseDepuisSpectres::CourbeSpectre(int k, bool transforme) {
    TMemorisationTraitement& m = Memoire();
    const ComPtr<ICourbe2D> s = m.FournirSource();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!s || !courbes) return nullptr;
    const bool serie = FType == 1;
    const std::string prefixe = serie ? (k == 1 ? MsgSerieSinusDe() : MsgSerieCosinusDe())
                                      : (k == 1 ? MsgAmplitudeDe() : MsgArgumentDe());
    const TGUID& idf = k == 1 ? FIDF1 : FIDF2;
    // The index is taken off the name, because the search below uses the prefix followed by the
    // bare source name.
    const std::string nomSource =
        RetourneNomSansIndexation(Texte(VariableTraitement(s, false), &ICourbe1D::Get_NomAvecIndex));
    ComPtr<ICourbe2D> c;
    if (transforme) {
        // The search by name takes place only once an earlier run has recorded an identifier. A
        // first run therefore makes new curves, and so does a source whose name leads to no
        // existing spectrum.
        if (!idf.IsNull() && courbes->RechercherCourbe(prefixe + nomSource, c.Put()) != S_OK) c = nullptr;
    } else if (!idf.IsNull()) {
        // Without a transform the recorded curve itself is needed. If it has been deleted, null is
        // returned and the caller stops, as a new empty spectrum would replace the user's.
        c = Courbe(idf);
        if (!c) return nullptr;
    }
    if (c) return c;
    // Both series and the amplitude are in volts; only the second curve outside the series type is
    // an argument.
    const std::string unite = (serie || k == 1) ? IDFUniteVolt : IDFUniteArgument;
    OleCheck(courbes->CreationCourbe2DEx(prefixe + m.SourceToXYGuid(), NomCourbeTraduit("Fréquence"), unite, IDFUniteFrequence,
                                         NbDataCourbe(s), WB_FALSE, WB_TRUE, c.Put()));
    // Recorded straight after creation, so that a failure in the settings that follow still gets
    // the curve removed by Calcul.
    FCourbesCreees.push_back(IDFDe(c));
    OleCheck(VariableTraitement(c, false)->Set_Style(8));
    OleCheck(c->Set_ClassDeCourbe(ClasseSpectre()));
    return c;
}

// The result takes the number of points and the sampling step of the source, so it covers the same
// length of time. The type decides whether the two curves are read as series or as amplitude and
// phase.
void TFicheSyntheseDepuisSpectres::Synthese(const ComPtr<ICourbe2D>& c1, const ComPtr<ICourbe2D>& c2) {
    const ComPtr<ICourbe2D> s = Memoire().FournirSource(), d = Memoire().FournirDestination();
    if (!s || !d) return;
    const ComPtr<ISynthese> sy = ObjetSynthese();
    const int32_t n = NbDataCourbe(s);
    if (FType == 1)
        OleCheck(sy->NonRapideDepuisSerie(c1.Get(), c2.Get(), d.Get(), n, Pas(s)));
    else
        OleCheck(sy->NonRapideDepuisAmplitudeEtPhase(c1.Get(), c2.Get(), d.Get(), n, Pas(s)));
}

// Chooses ordinate ranges that keep the two spectra apart when they are drawn over each other: the
// first is pushed to the top, the second to the bottom. The abscissa range is simply that of the
// data.
void TFicheSyntheseDepuisSpectres::PlagesAffichage(const ComPtr<ICourbe2D>& c1, const ComPtr<ICourbe2D>& c2) {
    for (int k = 0; k < 2; ++k) {
        const ComPtr<ICourbe2D>& c = k == 0 ? c1 : c2;
        const ComPtr<ICourbe1D> x = VariableTraitement(c, true), y = VariableTraitement(c, false);
        double mini = 0, maxi = 0;
        OleCheck(x->Get_DataMin(&mini));
        OleCheck(x->Get_DataMax(&maxi));
        OleCheck(x->Set_MinPlageCapteur(mini));
        OleCheck(x->Set_MaxPlageCapteur(maxi));
        OleCheck(y->Get_DataMin(&mini));
        OleCheck(y->Get_DataMax(&maxi));
        const double r = std::abs(maxi - mini), M = std::max(std::abs(maxi), std::abs(mini));
        const double s = std::abs(mini) + std::abs(maxi);
        if (k == 0) {
            // Room is added below. Data from 0 to 4 give r, M and s equal to 4, hence a range of
            // -12.4 to 4.2, and the curve fills the top quarter.
            OleCheck(y->Set_MinPlageCapteur(-M - 2 * s - 0.1 * r));
            OleCheck(y->Set_MaxPlageCapteur(M + 0.05 * r));
        } else {
            // Room is added above. Data from -3 to 3 give r = 6, M = 3 and s = 6, hence a range of
            // -3.3 to 15.6, and the curve stays in the bottom third.
            OleCheck(y->Set_MinPlageCapteur(-M - 0.05 * r));
            OleCheck(y->Set_MaxPlageCapteur(M + 2 * s + 0.1 * r));
        }
    }
}

// Takes the present spectra as the reference for CourbesSourcesModidiees. It must follow each
// synthesis, or the same edit would be reported again.
void TFicheSyntheseDepuisSpectres::EnregistreCRC() {
    const ComPtr<ICourbe2D> c1 = Courbe(FIDF1), c2 = Courbe(FIDF2);
    CRC1X = CRCValeurs(c1, true);
    CRC1Y = CRCValeurs(c1, false);
    CRC2X = CRCValeurs(c2, true);
    CRC2Y = CRCValeurs(c2, false);
}

void TFicheSyntheseDepuisSpectres::CalculSpectresEtSynthese() {
    if (!ValiderCalcul(1)) return;
    TMemorisationTraitement& m = Memoire();
    const ComPtr<ICourbe2D> s = m.FournirSource();
    const ComPtr<ICourbe2D> c1 = CourbeSpectre(1, true), c2 = CourbeSpectre(2, true);
    if (!c1 || !c2) return;
    // Calcul has kept the former identifiers, so they can be replaced before the transforms have
    // succeeded.
    FIDF1 = IDFDe(c1);
    FIDF2 = IDFDe(c2);
    const ComPtr<IFFT> fft = ObjetFFT();
    int32_t debut = 0, fin = NbDataCourbe(s) - 1;
    double d1 = 0, d2 = 0;
    // The transform kinds go in pairs: 3 and 4 give the sine and cosine series, 0 and 2 the
    // amplitude and argument.
    const int32_t type1 = FType == 1 ? 3 : 0, type2 = FType == 1 ? 4 : 2;
    OleCheck(fft->Execute(s.Get(), c1.Get(), type1, 0, 1, &debut, &fin, 1, &d1, &d2));
    GardeMoitie(c1);
    // debut and fin are passed by address. The range they hold after the first transform is
    // remembered, marked on the source and handed to the second, so both spectra start from the
    // same range.
    Mem_debut = debut;
    Mem_Fin = fin;
    SelectionSource(m.GetSourceDirect(), debut, fin);
    OleCheck(fft->Execute(s.Get(), c2.Get(), type2, 0, 1, &debut, &fin, 1, &d1, &d2));
    GardeMoitie(c2);
    Synthese(c1, c2);
    PlagesAffichage(c1, c2);
    if (ComPtr<IAffichages> a = ManagerAffichages())
        for (const TGUID& g : {FIDF1, FIDF2}) {
            ComPtr<IAffichage> af;
            // A spectrum already displayed somewhere stays where it is; only one that is shown
            // nowhere, in a run that makes a new curve, is given a place.
            const bool montree = a->Get_AffichageCourbe(g, 0, af.Put()) == S_OK && af;
            if (!montree && NouvelleCourbe)
                MemoriseEmplacementCourbe(g, g, 1, "", "", false, false, false, false, false, false, false, false);
        }
    AvertirGraphe(7, 0, GUIDToString(FIDF1), 46);
    AvertirGraphe(7, 0, GUIDToString(FIDF2), 46);
    if (FType != 1 || NouvelleCourbe) ActivePointeurs({GUIDToString(FIDF1), GUIDToString(FIDF2)});
    ApresCalcul();
    // Comes last, so the reference describes the spectra the synthesis has used.
    EnregistreCRC();
}

// Runs the synthesis again from spectra that may have been edited. It does not pass through
// Calcul, so it does its own preparation and tells the graphs itself at the end.
void TFicheSyntheseDepuisSpectres::LancerCalculApresModifSpectre() {
    PreEffectuerCalcul();
    if (!ValiderCalcul(1)) return;
    const ComPtr<ICourbe2D> c1 = CourbeSpectre(1, false), c2 = CourbeSpectre(2, false);
    if (!c1 || !c2) return;
    // Recorded again because CourbeSpectre makes a new curve when no identifier was known.
    FIDF1 = IDFDe(c1);
    FIDF2 = IDFDe(c2);
    Synthese(c1, c2);
    ApresCalcul();
    EnregistreCRC();
    AvertirGraphe(0, 0, "", 4);
}

void TFicheSyntheseDepuisSpectres::CalculSpectres() {
    // Raises CalculEnCours for the whole method and lowers it on every exit, thrown errors
    // included. CalculDepuisSpectre reads it to leave out its own message to the graphs.
    struct EnCours {
        bool& b;
        explicit EnCours(bool& v) : b(v) { b = true; }
        ~EnCours() { b = false; }
    } enCours(CalculEnCours);
    TMemorisationTraitement& m = Memoire();
    const ComPtr<ICourbe2D> s = m.FournirSource();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!s || !courbes) return;
    const ComPtr<ICourbe1D> sx = VariableTraitement(s, true), sy = VariableTraitement(s, false);
    ComPtr<ICourbe2D> a = Courbe(fIDFAmplitude);
    // Noted before the curve is made, as the pointer no longer tells afterwards. Only a new
    // amplitude curve is given a place on a graph below.
    const bool creee = !a;
    if (creee) {
        OleCheck(courbes->CreationCourbe2D(MsgAmplitudeDe() + m.SourceToXYGuid(), NbDataCourbe(s), a.Put()));
        fIDFAmplitude = IDFDe(a);
        FCourbesCreees.push_back(fIDFAmplitude);
    }
    FicheToMemorisation();
    m.ValidationDuTraitement(GetDataTraitementSpecifique(), false);
    const ComPtr<IFFT> fft = ObjetFFT();
    const ComPtr<ICourbe1D> ax = VariableTraitement(a, true), ay = VariableTraitement(a, false);
    OleCheck(ay->Set_Style(8));
    OleCheck(ay->Set_LSB(1e-9));
    OleCheck(ax->Set_Nom(NomCourbeTraduit("Fréquence")));
    OleCheck(ax->Set_Unite(IDFUniteFrequence));
    // An amplitude is measured in the unit of the signal it comes from.
    OleCheck(ay->Set_Unite(Texte(sy, &ICourbe1D::Get_Unite)));
    OleCheck(a->Set_ClassDeCourbe(ClasseSpectre()));
    if (creee)
        MemoriseEmplacementCourbe(fIDFAmplitude, fIDFAmplitude, 4, IDFClasseSpectre, "", false, false, false, false,
                                  false, true, false, false);
    AvertirGraphe(0, 0, "", 50);

    const ComPtr<ICourbe2D> d = m.FournirDestination();
    if (!d) return;
    const ComPtr<ICourbe1D> dx = VariableTraitement(d, true), dy = VariableTraitement(d, false);
    OleCheck(dy->Set_Unite(Texte(sy, &ICourbe1D::Get_Unite)));
    OleCheck(dy->Set_LSB(1e-9));
    OleCheck(dx->Set_Nom(Texte(sx, &ICourbe1D::Get_Nom)));
    OleCheck(dx->Set_Unite(Texte(sx, &ICourbe1D::Get_Unite)));
    if (ComPtr<IAffichages> af = ManagerAffichages()) {
        const TGUID g = IDFDe(d);
        ComPtr<IAffichage> ad, as;
        // A result that has no display yet goes to the graph that shows the source. If the source
        // is not displayed either, the result is placed without reference to a graph.
        if (af->Get_AffichageCourbe(g, 0, ad.Put()) != S_OK || !ad) {
            if (af->Get_AffichageCourbe(m.Source(), 0, as.Put()) == S_OK && as) {
                TGUID graphe{};
                WordBool principale = WB_TRUE;
                int32_t prefixe = 0;
                OleCheck(as->Get_IDFGraphique(&graphe));
                OleCheck(as->Get_OrdonneePrincipale(&principale));
                OleCheck(as->Get_PrefixeUnite(&prefixe));
                // The graph's identifier and the unit prefix travel in one text, joined by the
                // separator character.
                MemoriseEmplacementCourbe(g, g, 7, GUIDToString(graphe) + "¤" + std::to_string(prefixe), "", true,
                                          !principale, false, false, false, false, false, false);
            } else {
                MemoriseEmplacementCourbe(g, g, 1, "", "", true, false, false, false, false, true, false, false);
            }
            AvertirGraphe(0, 0, "", 50);
        }
    }
    // Made once and kept, since CalculDepuisSpectre needs the phases again when only the amplitude
    // has been edited. It is a work curve, cleaned up by the destructor.
    if (!FCourbeArgument) {
        FCourbeArgument = CourbeDeTravail();
        OleCheck(VariableTraitement(FCourbeArgument, false)->Set_Nom(NomCourbeTraduit("Argument")));
        OleCheck(VariableTraitement(FCourbeArgument, false)->Set_Unite(IDFUniteArgument));
    }
    // The bounds go in as -1 and are read back after the call; the second transform then receives
    // the range the first one left.
    int32_t debut = -1, fin = -1;
    double d1 = 0, d2 = 0;
    OleCheck(fft->Execute(s.Get(), a.Get(), 0, 0, 1, &debut, &fin, 1, &d1, &d2));
    GardeMoitie(a);
    Mem_debut = debut;
    Mem_Fin = fin;
    SelectionSource(m.GetSourceDirect(), debut, fin);
    AvertirGraphe(0, 0, GUIDToString(fIDFAmplitude), 40);
    OleCheck(fft->Execute(s.Get(), FCourbeArgument.Get(), 2, 0, 1, &debut, &fin, 1, &d1, &d2));
    GardeMoitie(FCourbeArgument);
    // The synthesis runs while CalculEnCours is still raised.
    CalculDepuisSpectre();
}

void TFicheSyntheseDepuisSpectres::CalculDepuisSpectre() {
    const ComPtr<ICourbe2D> a = Courbe(fIDFAmplitude);
    // Nothing can be done before CalculSpectres has made both the amplitude and the argument.
    if (!a || !FCourbeArgument) return;
    const ComPtr<ICourbe2D> s = Memoire().FournirSource(), d = Memoire().FournirDestination();
    if (!s || !d) return;
    OleCheck(ObjetSynthese()->NonRapideDepuisAmplitudeEtPhase(a.Get(), FCourbeArgument.Get(), d.Get(),
                                                             NbDataCourbe(s), Pas(s)));
    ApresCalcul();
    // The amplitude as used becomes the new reference, so the next check reports only later edits.
    fCRCChaineSource2X = CRCValeurs(a, true);
    fCRCChaineSource2Y = CRCValeurs(a, false);
    // Inside CalculSpectres the message is left out; after an edit of the spectrum this method is
    // called alone and must send it.
    if (!CalculEnCours) AvertirGraphe(0, 0, "", 4);
}

// ---------------------------------------------------------------------------------------------
// From a new spectrum

void TFicheSyntheseNouveauSpectre::InstalleChoixPlage(TChoixPlage f) {
    // The function installed takes the place of the dialog in bsSkinButton1Click. It receives the
    // present range and returns one from 0 to 4; any other value cancels.
    ChoixPlage() = std::move(f);
}

TFicheSyntheseNouveauSpectre::TFicheSyntheseNouveauSpectre(QWidget* parent) : TFicheSyntheseBase(parent) {
    setWindowTitle(Q(i18n::_("Synthèse depuis nouveau spectre")));
    // Source and destination are made by the window itself, so there is nothing to drop on these
    // panels.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelSource, bsSkinPanelSource, LabelDestination,
                                                      bsSkinPanelDestination})
        w->hide();
    bsSkinGroupBoxAvance->setTitle(Q(i18n::_("Paramètres")));
    LabelTemps->setText(Q(i18n::_("Nombre de périodes du fondamental :")));
    EditNbPoints->setValue(1024);
    EditTemps->setText("3");
    bsSkinButton1 = new QPushButton(Q(i18n::_("Créer un nouveau Spectre")), ZoneSpecifique);
    bsSkinButton1->setObjectName("bsSkinButton1");
    bsSkinButton1->setToolTip(Q(i18n::_("Lancer le calcul")));
    LayoutSpecifique->insertWidget(0, bsSkinButton1);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteAction([this] { bsSkinButton1Click(); }); });
    FPlageSelectionnee = 2;
    FModeChoixFrequence = true;
    {
        // The box is opened without its signals, so no handler runs while the window is still
        // being built.
        const QSignalBlocker b(bsSkinGroupBoxAvance);
        bsSkinGroupBoxAvance->setChecked(true);
    }
    Memoire().SetNomDefautNouveau(MsgSyntheseDe());
    // Hidden before the buttons are placed, so the layout is worked out without it.
    BoutonEmettreSignalModeGBF->hide();
    PlaceBoutonsEmission();
    GroupBoxSequenceChangeRollUpState();
}

void TFicheSyntheseNouveauSpectre::bsSkinButton1Click() {
    if (FModeChoixFrequence) {
        int choix = -1;
        if (ChoixPlage()) {
            choix = ChoixPlage()(FPlageSelectionnee);
        } else {
            QDialog d(this);
            d.setWindowTitle(Q(i18n::_("Plage de fréquence")));
            auto* l = new QVBoxLayout(&d);
            l->addWidget(new QLabel(Q(i18n::_("Sélectionner la plage de fréquence à utiliser")), &d));
            auto* liste = new QListWidget(&d);
            liste->setObjectName("ListePlage");
            for (const char* t : {N_("0 à 100 Hz"), N_("0 à 1 kHz"), N_("0 à 10 kHz"), N_("0 à 100 kHz"), N_("0 à 1 MHz")})
                liste->addItem(Q(i18n::_(t)));
            liste->setCurrentRow(FPlageSelectionnee);
            l->addWidget(liste);
            auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
            connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
            connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
            l->addWidget(b);
            if (d.exec() == QDialog::Accepted) choix = liste->currentRow();
        }
        // A cancelled dialog leaves -1. Anything outside the five ranges ends here, with the
        // former range kept and no spectrum made.
        if (choix < 0 || choix > 4) return;
        FPlageSelectionnee = choix;
    }
    CreeNouveauSpectre();
    ActivePointeursSpectres(true);
}

void TFicheSyntheseNouveauSpectre::CreeNouveauSpectre() {
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!courbes) return;
    TMemorisationTraitement& m = Memoire();
    const int32_t n = EditNbPoints->value();
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2DEx(MsgNouvelleAmplitude(), NomCourbeTraduit("Fréquence"), GUIDToString(TGUID{}),
                                         IDFUniteFrequence, n, WB_FALSE, WB_TRUE, c.Put()));
    const ComPtr<ICourbe1D> cx = VariableTraitement(c, true), cy = VariableTraitement(c, false);
    OleCheck(c->Set_ClassDeCourbe(ClasseSpectre()));
    // A new spectrum holds only zeros, so its data give no extent to derive a range from; a fixed
    // one gives room to draw in.
    OleCheck(cy->Set_MinPlageCapteur(-10));
    OleCheck(cy->Set_MaxPlageCapteur(10));
    OleCheck(cy->Set_Unite(IDFUniteVolt));
    OleCheck(cy->Set_LSB(1e-9));
    OleCheck(cy->Set_Style(8));
    const TGUID gs = IDFDe(c);
    // The former spectrum is no longer watched.
    IDF_TEmpo = TGUID{};
    // The spectrum serves as the source for both abscissa and ordinate.
    m.SetSourceX(gs);
    m.SetSource(gs);
    // The step follows the range: choice 2 gives 10 Hz, so 1024 lines reach 10230 Hz, and choice 0
    // gives 0.1 Hz, reaching 102.3 Hz.
    const double pas = std::pow(10.0, FPlageSelectionnee - 1);
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n), 0.0);
    for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = i * pas;
    // Raised while the values are written and lowered on both paths, so a failed write does not
    // leave the window marked as busy.
    CalculEnCours = true;
    try {
        EcritValeursUnMessage(cx, x);
        EcritValeursUnMessage(cy, y);
    } catch (...) {
        CalculEnCours = false;
        throw;
    }
    CalculEnCours = false;
    // The result curve is made for the first spectrum only; later spectra reuse it while it
    // exists.
    if (!m.FournirDestination()) {
        ComPtr<ICourbe2D> d;
        OleCheck(courbes->CreationCourbe2DEx(m.FuturNomDestination(true), NomCourbeTraduit("Temps"), IDFUniteVolt, IDFUniteTemps, n,
                                             WB_FALSE, WB_TRUE, d.Put()));
        // The destination is recorded before the validation, which is told by its last argument
        // whether the curve is new.
        m.SetDestination(IDFDe(d));
        m.ValidationDuTraitement(GetDataTraitementSpecifique(), true);
        const ComPtr<ICourbe1D> dx = VariableTraitement(d, true), dy = VariableTraitement(d, false);
        OleCheck(dy->Set_Unite(IDFUniteVolt));
        OleCheck(dy->Set_LSB(1e-9));
        OleCheck(dx->Set_Nom(NomCourbeTraduit("Temps")));
        OleCheck(dx->Set_Unite(IDFUniteTemps));
        const TGUID gd = IDFDe(d);
        MemoriseEmplacementCourbe(gd, gd, 1, "", "", false, false, false, false, true, true, false, false);
    } else {
        m.ValidationDuTraitement(GetDataTraitementSpecifique(), false);
    }
    // Watching starts again only now that the spectrum is filled and the destination exists.
    IDF_TEmpo = gs;
    MemoriseEmplacementCourbe(gs, gs, 1, GUIDToString(gs), "", false, false, false, false, false, true, false, false);
    AvertirGraphe(1, 0, GUIDToString(gs), 46);
    AvertirGraphe(0, 0, GUIDToString(gs), 46);
    // Comes after the spectrum has been placed and announced, because it works on the displays
    // found for it.
    SepareOrdonnees(gs);
    AvertirGraphe(0, 0, "", 50);
    MAJFiche();
    BoutonCalculValideSynthese();
}

void TFicheSyntheseNouveauSpectre::SepareOrdonnees(const TGUID& aSpectre) {
    const std::string texte = GUIDToString(aSpectre);
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a) return;
    std::vector<TGUID> graphes;
    // The displays of the curve are walked by rank until none is found. A graph is noted once even
    // if it shows the curve several times, so its range is widened once only.
    for (int32_t k = 0;; ++k) {
        ComPtr<IAffichage> af;
        if (a->Get_AffichageCourbe(aSpectre, k, af.Put()) != S_OK || !af) break;
        TGUID g{};
        OleCheck(af->Get_IDFGraphique(&g));
        if (std::find(graphes.begin(), graphes.end(), g) == graphes.end()) graphes.push_back(g);
    }
    for (const TGUID& g : graphes) {
        TFrameGraphique2D* f = RechercheGraphique2DTraitement(GUIDToString(g));
        // Graphs that are gone or hidden are passed over.
        if (!f || !f->isVisible()) continue;
        TGestionCourbes* gc = f->FeuilleGraphique->GestionCourbes();
        // The ranges below suit a spectrum on the secondary ordinate; on the principal one nothing
        // is changed.
        if (!gc->CourbePresente(texte) || gc->CourbeSurOrdonnePrincipale(texte)) continue;
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0, y2min = 0, y2max = 0;
        gc->CalibrageGlobal(xmin, xmax, ymin, ymax, y2min, y2max, true, false, false, false);
        const double ea = std::abs(ymax - ymin), ec = std::abs(y2max - y2min);
        // The principal curves go to the upper half and the secondary ones to the lower. Principal
        // data from 0 to 10 get -11 to 10.5, and secondary data from 0 to 4 get -0.2 to 8.4, so
        // each stops just short of the middle.
        f->FeuilleGraphique->AffectePlage(xmin, xmax, ymin - 1.1 * ea, ymax + 0.05 * ea, y2min - 0.05 * ec, y2max + 1.1 * ec, true,
                         false);
    }
}

// The spectrum is itself the source here, so comparing the source's checksums is enough. A deleted
// spectrum counts as unchanged.
bool TFicheSyntheseNouveauSpectre::CourbesSourcesModidiees() {
    const ComPtr<ICourbe2D> s = Courbe(Memoire().Source());
    if (!s) return false;
    return CRCValeurs(s, true) != fCRCChaineSourceX || CRCValeurs(s, false) != fCRCChaineSourceY;
}

void TFicheSyntheseNouveauSpectre::GroupBoxSequenceChangeRollUpState() {
    // IDF_TEmpo is null while a new spectrum is being filled, so the curve is not watched half
    // written.
    IDF_PourCourbeMem1 = IDF_TEmpo;
    IDF_PourCourbeMem2 = TGUID{};
    TFicheSyntheseBase::GroupBoxSequenceChangeRollUpState();
}

void TFicheSyntheseNouveauSpectre::Calcul() {
    SyntheseNouveauSpectre();
    BoutonCalculValideSynthese();
}

double TFicheSyntheseNouveauSpectre::FrequenceFondamentale(const ComPtr<ICourbe2D>& aSpectre) {
    const ComPtr<ICourbe1D> x = VariableTraitement(aSpectre, true), y = VariableTraitement(aSpectre, false);
    int32_t n = 0;
    OleCheck(y->Get_NbData(&n));
    if (n < 2) return 0;
    int32_t meilleure = 1;
    double plusGrand = 0;
    for (int32_t i = 1; i < n; ++i) {
        double v = 0;
        OleCheck(y->Get_Valeur(i, &v));
        if (std::abs(v) > plusGrand) {
            plusGrand = std::abs(v);
            meilleure = i;
        }
    }
    double f = 0;
    OleCheck(x->Get_Valeur(meilleure, &f));
    return f;
}

void TFicheSyntheseNouveauSpectre::SyntheseNouveauSpectre() {
    if (!ValiderCalcul(1)) return;
    TMemorisationTraitement& m = Memoire();
    const ComPtr<ICourbe2D> s = m.FournirSource(), d = m.FournirDestination();
    if (!s || !d) return;
    // A drawn spectrum has no phases, so a work curve with zero for every line stands in for them.
    ComPtr<ICourbe2D> phase = CourbeDeTravail();
    TLiberationCourbe liberation(phase);
    const int32_t ns = NbDataCourbe(s);
    const int32_t nb = EditNbPoints->value();
    std::vector<double> px(static_cast<size_t>(ns), 0.0), py(static_cast<size_t>(ns), 0.0);
    // The number of points may have been changed since the spectrum was made; the smaller count
    // keeps the index inside the vector.
    for (int32_t i = 0; i < std::min(nb, ns); ++i) px[static_cast<size_t>(i)] = 10.0 * i;
    EcritValeursUnMessage(VariableTraitement(phase, true), px);
    EcritValeursUnMessage(VariableTraitement(phase, false), py);
    const double f0 = FrequenceFondamentale(s);
    if (f0 != 0) {
        // The duration is a number of periods of the fundamental, shared out over the points: 50
        // Hz, 3 periods and 1024 points give 0.06 / 1024, about 58.6 microseconds.
        const double te = (1 / f0) * Temps() / nb;
        OleCheck(ObjetSynthese()->NonRapideDepuisAmplitudeEtPhase(s.Get(), phase.Get(), d.Get(), nb, te));
    } else {
        // Without a fundamental the step would divide by zero, so the result is set to zeros over
        // its present length.
        const ComPtr<ICourbe1D> dy = VariableTraitement(d, false);
        int32_t n = 0;
        OleCheck(dy->Get_NbData(&n));
        EcritValeursUnMessage(dy, std::vector<double>(static_cast<size_t>(std::max(n, 0)), 0.0));
    }
    AvertirGraphe(0, 0, GUIDToString(IDFDe(d)), 40);
    ApresCalcul();
}

// ---------------------------------------------------------------------------------------------
// The choice

int NumeroFicheSynthese(int aType) {
    // Types and registry numbers do not follow the same order, so a type must pass through here
    // and not be added to a base. Any other value gives 33, the choice window itself.
    switch (aType) {
    case 0: return 37;
    case 1: return 34;
    case 2: return 35;
    case 3: return 36;
    default: return 33;
    }
}

TFicheChoixSynthese::TFicheChoixSynthese(QWidget* parent) : TFicheBaseSkin(parent) {
    setWindowTitle(Q(i18n::_("Choix du type de synthèse harmonique")));
    CacherALaFermeture = true;
    const char* panneaux[] = {"bsSkinPanelDepuisCourbe", "bsSkinPanelDepuisSinusCosinus",
                              "bsSkinPanelDepuisAmplitudePhase", "bsSkinPanelDepuisNouveauSpectre"};
    const char* boutons[] = {"BoutonDepuisCourbe", "BoutonDepuisSerieSinCos", "BoutonAmplitudePhase",
                             "BoutonDepuisNouveauSpectre"};
    const std::string textes[] = {MsgSyntheseSimplifiee(), MsgSyntheseSinusCosinus(), MsgSyntheseAmplitudeArgument(),
                                  MsgCreationSignalParSynthese()};
    // The panel order and the synthesis type each button opens.
    const int types[] = {0, 1, 3, 2};
    // Names, texts, types and keys are read with the same index, so a change of panel order must
    // be made in all the arrays.
    const TTypeFonction cles[] = {Fct_Synthese_Depuisunecourbe, Fct_Synthese_Depuissinuscosinus,
                                  Fct_Synthese_Depuisamplitudeetphase, Fct_Synthese_Depuisnouveauspectre};
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    int visibles = 0;
    for (size_t i = 0; i < 4; ++i) {
        Panneaux[i] = new QFrame(this);
        Panneaux[i]->setObjectName(panneaux[i]);
        Panneaux[i]->setFrameShape(QFrame::StyledPanel);
        auto* l = new QHBoxLayout(Panneaux[i]);
        l->addWidget(new QLabel(Panneaux[i]));
        // The texts carry carriage returns, which are reduced to plain line feeds for the button.
        Boutons[i] = new QPushButton(Q(textes[i]).replace("\r\n", "\n"), Panneaux[i]);
        Boutons[i]->setObjectName(boutons[i]);
        l->addWidget(Boutons[i], 1);
        // Copied for each turn of the loop, so every button's handler keeps its own type.
        const int type = types[i];
        connect(Boutons[i], &QPushButton::clicked, this, [this, type] { Choisit(type); });
        // Without a configuration all the panels are shown; otherwise each one depends on its own
        // key.
        const bool visible = !r || r->GetValueBoolean(cles[i]);
        Panneaux[i]->setVisible(visible);
        if (!visible) continue;
        // Placed by the number of panels shown so far, so a hidden one leaves no gap: if the
        // second is hidden, the third takes its position.
        Panneaux[i]->setGeometry(8, visibles * HauteurPanneau + 8, 360, HauteurPanneau - 4);
        ++visibles;
    }
    CheckBoxMemoriserChoix = new QCheckBox(Q(i18n::_("Mémoriser le choix")), this);
    CheckBoxMemoriserChoix->setObjectName("CheckBoxMemoriserChoix");
    // Placed after the loop, when the number of visible panels is known; the window's height then
    // follows from it.
    CheckBoxMemoriserChoix->setGeometry(8, visibles * HauteurPanneau + 20, 360, 24);
    setFixedSize(376, CheckBoxMemoriserChoix->y() + 70);
}

void TFicheChoixSynthese::Choisit(int aType) {
    const int choisie = NumeroFicheSynthese(aType);
    // Closes the windows of the other three types, so that one kind of synthesis is open at a
    // time. The chosen one is skipped and keeps its state.
    for (int t = 0; t < 4; ++t)
        if (const int n = NumeroFicheSynthese(t); n != choisie)
            if (TFicheBaseSkin* f = GestionFiche().Existante(n)) f->close();
    if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(choisie)) {
        f->show();
        f->raise();
    }
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau()) {
        // The type is saved even with the box unticked, but AfficherFicheSynthese reads it only
        // when the flag is set.
        r->SetValue(Fct_SyntheseMemorisee, CheckBoxMemoriserChoix->isChecked());
        r->SetValue(Fct_TypeSynthese, aType);
    }
    if (TFicheMainBase* m = TFicheMainBase::Instance()) m->SaveOPT();
    close();
}

void AfficherFicheSynthese() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    if (m) m->fSauvegardeOk = false;
    // Opens the choice window unless a choice was remembered. A remembered type outside 0 to 3
    // also leads back to it.
    int numero = 33;
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
        r && r->GetValueBoolean(Fct_SyntheseMemorisee))
        numero = NumeroFicheSynthese(r->GetValueInteger(Fct_TypeSynthese));
    if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(numero)) {
        f->show();
        f->raise();
    }
}

void EnregistreFichesFourier() {
    static bool fait = false;
    if (fait) return;
    // Set before the registrations, so neither the factories nor the menu action are installed
    // twice.
    fait = true;
    TGestionFiche::EnregistreClasse(32, [] { return new TFicheFFT(); });
    TGestionFiche::EnregistreClasse(33, [] { return new TFicheChoixSynthese(); });
    // The numbers must agree with NumeroFicheSynthese: type 1 is 34, type 2 is 35, type 3 is 36
    // and type 0 is 37.
    TGestionFiche::EnregistreClasse(34, [] { return new TFicheSyntheseDepuisSpectres(1); });
    TGestionFiche::EnregistreClasse(35, [] { return new TFicheSyntheseNouveauSpectre(); });
    TGestionFiche::EnregistreClasse(36, [] { return new TFicheSyntheseDepuisSpectres(3); });
    TGestionFiche::EnregistreClasse(37, [] { return new TFicheSyntheseDepuisSpectres(0); });
    TMenuPrincipal::EnregistreAction("Synthese1", [] { AfficherFicheSynthese(); });
    // Installed as a callback, so the pointer code can have the synthesis sequences stopped
    // without knowing these windows.
    TPointeur::InstalleSurActivation([] { StopSequencesSynthese(); });
}
