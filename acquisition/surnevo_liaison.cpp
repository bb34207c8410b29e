// Acquisition settings: the card's channel list and one document curve per active input, with the
// names, units and properties of the acquired curves.
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"

#include <cmath>

using namespace textesacquisition;

namespace {
// Brings the document's curves into line with the acquisition settings and hands their arrays to
// the card for a run. ParametreAcquisition makes a preparatory pass through
// ParametreAcquistion_Ex, then rebuilds the card's channel list; a run calls the same function
// again with aPreparationDefinitive set. A pass works out the abscissa, then keeps, replaces or
// deletes the curve of an input by comparing it with the sensor and modes now in force, and goes
// on to the power, energy and keyboard curves. Identifiers held as text in the FlisteIDF lists
// link one pass to the next.
ComPtr<ICourbe1D> VarX(ICourbe2D* c) {
    ComPtr<ICourbe1D> v;
    OleCheck(c->Get_X(v.Put()));
    return v;
}
ComPtr<ICourbe1D> VarY(ICourbe2D* c) {
    ComPtr<ICourbe1D> v;
    OleCheck(c->Get_Y(v.Put()));
    return v;
}
int32_t NbPoints(ICourbe2D* c) {
    int32_t n = 0;
    OleCheck(c->NbData(&n));
    return n;
}
// Takes the getter as a member pointer, so the same error check serves the name and the unit.
std::string Texte(ICourbe1D* v, HRESULT (ICourbe1D::*lire)(std::string*) noexcept) {
    std::string s;
    OleCheck((v->*lire)(&s));
    return s;
}
std::string IDFTexte(ICourbe2D* c) {
    TGUID g;
    OleCheck(c->Get_IDF(&g));
    return GUIDToString(g);
}
std::string CapteurY(ICourbe2D* c) {
    std::string s;
    OleCheck(c->Get_IDFCapteur(&s));
    return s;
}
void Plage(ICourbe1D* v, double min, double max) {
    OleCheck(v->Set_MinPlageCapteur(min));
    OleCheck(v->Set_MaxPlageCapteur(max));
}
// Leaves min and max untouched when the input has no active calibre, so callers set both to NaN
// first and read NaN as no known range.
void PlageCalibreActif(IEntrees* e, double& min, double& max) {
    ComPtr<ICalibres> cal;
    OleCheck(e->CalibreActif(cal.Put()));
    if (!cal) return;
    OleCheck(cal->Get_MinAnalogique(&min));
    OleCheck(cal->Get_MaxAnalogique(&max));
}
} // namespace

// Refused during a run, because the pass takes the arrays back from the card and can delete
// curves. FAjouteCourbe is stored before the pass, which reads it to decide whether filled curves
// go on a change of mode class; LanceCourseLongue reads it again at the start of a run.
HRESULT TSurnevo::ParametreAcquisition(int32_t voieActive, int32_t typeCadencement, int32_t nbClavier,
                                       int32_t indexXYAbscisse, int32_t indexXYReference,
                                       WordBool ajouterLesCourbes, const std::string& nomAbscissePasAPas,
                                       const std::string& uniteAbscissePasAPas, int32_t indexAbscisseInstrumente,
                                       bool ajouteCourbe, int32_t sortieActive) noexcept {
    return SafeCall([&] {
        if (FEnAcquisition)
            throw EOleSysError(_("Réglages impossibles pendant une acquisition"), CODE_INFORMATION);
        FAjouteCourbe = ajouteCourbe;
        ParametreAcquistion_Ex(voieActive, typeCadencement, nbClavier, indexXYAbscisse, indexXYReference,
                               ajouterLesCourbes != 0, nomAbscissePasAPas, uniteAbscissePasAPas, false, false,
                               indexAbscisseInstrumente, false);
        // The settings above are applied even when the card is missing or absent; what follows
        // needs the hardware.
        if (!FCarte) return;
        WordBool present = WB_FALSE;
        OleCheck(FCarte->Present(&present));
        if (!present) return;
        ComPtr<IAcquisition> a = Acq();
        // The list is rebuilt from empty, inputs first in ascending order, then outputs offset by
        // 16. With enough channels, voieActive = 5 and sortieActive = 2 give the order 0, 2, 17.
        OleCheck(a->OrdreVoie_Vide());
        const int32_t nbE = NombreEntree(), nbS = NombreSortie();
        for (int32_t n = 0; n < nbE; ++n)
            if (voieActive & (1 << n)) OleCheck(a->OrdreVoie_Ajoute(n));
        for (int32_t n = 0; n < nbS; ++n)
            if (sortieActive & (1 << n)) OleCheck(a->OrdreVoie_Ajoute(16 + n));
    });
}

// Works from the input indexes that ParametreAcquistion_Ex stores just before the call, so
// FNumeroVoie_AbscisseInstrumente and FIndexPourXY must be set first. The range stays NaN except
// in step-by-step mode when the name comes from the input itself. Name and unit may both come back
// empty.
TSurnevo::TAbscisse TSurnevo::CalculeAbscisse(int32_t mode, const std::string& nomTape,
                                              const std::string& uniteTape) const {
    TAbscisse a{"", "", NaNPirox, NaNPirox};
    switch (mode) {
    case TC_PasAPas: {
        const int32_t n = FNumeroVoie_AbscisseInstrumente;
        // No input measures the abscissa, so the name and unit given by the caller are used.
        if (n < 0) {
            a.Nom = nomTape;
            a.Unite = uniteTape;
            break;
        }
        if (n == 3 && fModeFrequence) {
            a.Nom = TxtFrequence_();
            a.Unite = UNITE_FREQUENCE;
            break;
        }
        const size_t i = static_cast<size_t>(n);
        ComPtr<IEntrees> e = Entree(n);
        // A name stored in FNomPourXY wins over the input's own, and in that case the range is not
        // read from the calibre.
        if (!FNomPourXY[i].empty()) {
            a.Nom = FNomPourXY[i];
        } else if (e) {
            const int32_t canal = CanalCapteur(n);
            if (canal >= 0 && canal < NB_CANAUX_CAPTEUR && FModeKRZ[static_cast<size_t>(canal)]) {
                const bool second = EstSecondeEntree(n);
                a.Nom = second ? TxtConductivite() : TxtConductance();
                a.Unite = second ? UNITE_CONDUCTIVITE : UNITE_CONDUCTANCE;
            } else {
                OleCheck(e->Get_Nom(&a.Nom));
                PlageCalibreActif(e.Get(), a.Min, a.Max);
            }
        } else {
            a.Nom = nomTape;
        }
        // The conductance modes have already set the unit. Otherwise the order is the stored unit,
        // the input's unit, then the caller's.
        if (a.Unite.empty()) {
            if (!FUnitePourXY[i].empty())
                a.Unite = FUnitePourXY[i];
            else if (e)
                OleCheck(e->Get_Unite(&a.Unite));
            if (a.Unite.empty()) a.Unite = uniteTape;
        }
        break;
    }
    case TC_XY: {
        const int32_t n = FIndexPourXY;
        if (n < 0) {
            a.Nom = TxtX();
            break;
        }
        if (n == 3 && fModeFrequence) {
            a.Nom = TxtFrequence_();
            a.Unite = UNITE_FREQUENCE;
            break;
        }
        const size_t i = static_cast<size_t>(n);
        const int32_t canal = CanalCapteur(n);
        const bool krz = canal >= 0 && canal < NB_CANAUX_CAPTEUR && FModeKRZ[static_cast<size_t>(canal)];
        // The conductance names apply here only when EstQ7 is false. Otherwise the input is
        // handled as an ordinary one, with TxtX as the last resort for its name.
        if (!krz || EstQ7()) {
            ComPtr<IEntrees> e = Entree(n);
            if (!FNomPourXY[i].empty())
                a.Nom = FNomPourXY[i];
            else if (e)
                OleCheck(e->Get_Nom(&a.Nom));
            if (a.Nom.empty()) a.Nom = TxtX();
            if (!FUnitePourXY[i].empty())
                a.Unite = FUnitePourXY[i];
            else if (e)
                OleCheck(e->Get_Unite(&a.Unite));
        } else {
            const bool second = EstSecondeEntree(n);
            a.Nom = second ? TxtConductivite() : TxtConductance();
            a.Unite = second ? UNITE_CONDUCTIVITE : UNITE_CONDUCTANCE;
        }
        break;
    }
    // Nothing is filled in for this mode; ParametreAcquistion_Ex substitutes TxtX when it creates
    // a curve.
    case TC_Autre: break;
    // The remaining modes run against time. Without a card the name and unit stay empty.
    default:
        if (FCarte) {
            a.Nom = TxtTemps();
            a.Unite = UNITE_TEMPS;
        }
    }
    return a;
}

// Starts from the name list that the caller read before changing any curve, or from an empty name
// if n lies past its end, then corrects it for the modes in force.
std::string TSurnevo::NomNouvelleCourbe(int32_t n, const std::vector<std::string>& noms, bool co2Change) const {
    std::string nom = n < static_cast<int32_t>(noms.size()) ? noms[static_cast<size_t>(n)] : std::string();
    const int32_t canal = CanalCapteur(n);
    const bool modeCO2 = canal >= 0 && canal < NB_CANAUX_CAPTEUR && FModeCO2[static_cast<size_t>(canal)];
    const bool co2 = EstCapteurCO2(IdMateriel(n));
    const bool second = EstSecondeEntree(n);
    // After the dissolved mode is switched off, the list may still carry the name of the old
    // dissolved-CO2 curve, so the input's own name is read instead.
    if (co2 && !modeCO2 && second && co2Change) {
        if (ComPtr<IEntrees> e = Entree(n)) OleCheck(e->Get_Nom(&nom));
    } else if (co2 && modeCO2 && second) {
        nom = TxtCO2Dissous();
    } else if (fModeFrequence && n == 3) {
        nom = TxtFrequence_();
    }
    return nom;
}

std::string TSurnevo::UniteNouvelleCourbe(int32_t n) const {
    std::string unite;
    if (ComPtr<IEntrees> e = Entree(n)) OleCheck(e->Get_Unite(&unite));
    const int32_t canal = CanalCapteur(n);
    const bool valide = canal >= 0 && canal < NB_CANAUX_CAPTEUR;
    const bool second = EstSecondeEntree(n);
    // The first matching case wins. The unit stored in FUnitePourXY replaces plain volts only, so
    // an input that reports another unit keeps it.
    if (valide && FModeKRZ[static_cast<size_t>(canal)] && !EstQ7())
        unite = second ? UNITE_CONDUCTIVITE : UNITE_CONDUCTANCE;
    else if (valide && FModeCO2[static_cast<size_t>(canal)] && second && EstCapteurCO2(IdMateriel(n)))
        unite = UNITE_CO2_DISSOUS;
    else if (fModeFrequence && n == 3)
        unite = UNITE_FREQUENCE;
    else if (EgauxSansCasse(unite, UNITE_VOLT) && !FUnitePourXY[static_cast<size_t>(n)].empty())
        unite = FUnitePourXY[static_cast<size_t>(n)];
    return unite;
}

// Writes the sensor identifiers, range and LSB on a new or a kept curve. The order matters: the
// old Y sensor is read before Set_IDFCapteur overwrites it, and the frequency values come after
// the general ones in order to replace them.
void TSurnevo::ProprietesCourbe(ICourbe2D* c, int32_t n, int32_t mode, const std::optional<TCapteurDocument>& capteur,
                                const std::optional<TCapteurDocument>& capteurAbscisse) {
    ComPtr<ICourbe1D> x = VarX(c), y = VarY(c);
    std::string idfX;
    // A document sensor on the abscissa input takes precedence; without one, a fixed identifier
    // tells the kind of abscissa. TC_Autre leaves the text empty.
    if ((mode == TC_PasAPas || mode == TC_XY) && capteurAbscisse)
        idfX = capteurAbscisse->IDFTexte;
    else if (mode == TC_PasAPas)
        idfX = IDF_X_PASAPAS;
    else if (mode == TC_XY)
        idfX = IDF_X_ENTREE;
    else if (mode != TC_Autre)
        idfX = IDF_X_TEMPS;
    OleCheck(c->Set_IDFCapteurX(idfX));

    ComPtr<IEntrees> e = Entree(n);
    double min = NaNPirox, max = NaNPirox;
    if (e) PlageCalibreActif(e.Get(), min, max);
    const std::string capteurAvant = CapteurY(c);
    // A curve that already carries a sensor keeps its range here; the others take the active
    // calibre, or NaN if there is none.
    if (capteurAvant.empty() || EgauxSansCasse(capteurAvant, IDF_NUL)) Plage(y.Get(), min, max);
    // The sensor's scale is divided into 1024 steps when EstQ7 is true: a scale from 0 to 100
    // gives 100 / 1024, about 0.098 per step.
    if (capteur && EstQ7()) {
        OleCheck(y->Set_LSB((capteur->EchelleMax - capteur->EchelleMin) / 1024.0));
    } else if (capteur) {
        double lsb = 0;
        OleCheck(y->Get_LSB(&lsb));
        OleCheck(y->Set_LSB((capteur->EchelleMax - capteur->EchelleMin) * lsb / 10.0));
    } else if (!std::isnan(min) && !std::isnan(max)) {
        // Without a sensor the active calibre is divided into 4096 steps: -10 to 10 gives 20 /
        // 4096, about 0.0049.
        OleCheck(y->Set_LSB((max - min) / 4096.0));
    }
    if (fModeFrequence && n == 3) {
        Plage(y.Get(), 2000.0, 10000000.0);
        OleCheck(y->Set_LSB(10.0));
    }
    OleCheck(c->Set_IDFCapteur(capteur ? capteur->IDFTexte : IDF_NUL));
    // CalculeAbscisse leaves the range NaN in XY mode, so an abscissa input with hardware
    // identifier 0 and no document sensor gets it from its active calibre here.
    if (mode == TC_XY && !capteurAbscisse && FIndexPourXY >= 0 && IdMateriel(FIndexPourXY) == 0) {
        double xmin = NaNPirox, xmax = NaNPirox;
        if (ComPtr<IEntrees> ex = Entree(FIndexPourXY)) PlageCalibreActif(ex.Get(), xmin, xmax);
        Plage(x.Get(), xmin, xmax);
    }
    // The first identifier of a pair is stored as the second. ParametreAcquistion_Ex allows for
    // this with paireA and paireB; otherwise it would see a changed sensor at the next pass and
    // replace the curve.
    const std::string cy = CapteurY(c);
    if (EgauxSansCasse(cy, PAIRE_A_1))
        OleCheck(c->Set_IDFCapteur(PAIRE_A_2));
    else if (EgauxSansCasse(cy, PAIRE_B_1))
        OleCheck(c->Set_IDFCapteur(PAIRE_B_2));
}

// Returns null when there is no FEdition, so the result must be tested before use.
ComPtr<IAffichages> TSurnevo::Affichages() const {
    ComPtr<IAffichages> affichages;
    if (FEdition) OleCheck(FEdition->Affichages(affichages.Put()));
    return affichages;
}

// Answers false when the displays cannot be consulted or the curve is null, so true means that the
// curve was looked up and no display was found.
bool TSurnevo::SansAffichage(ICourbe2D* c) const {
    ComPtr<IAffichages> affichages = Affichages();
    if (!affichages || !c) return false;
    TGUID idf;
    OleCheck(c->Get_IDF(&idf));
    ComPtr<IAffichage> a;
    OleCheck(affichages->Get_AffichageCourbe(idf, 0, a.Put()));
    return !a;
}

// Builds a notice of three CR LF ended lines: the new identifier twice, then texte. For genre 3 or
// 4 a valid previous identifier is appended to the third line after "¤"; for genre 1 it takes the
// place of that line. An empty, malformed or null identifier counts as no previous curve.
void TSurnevo::Avertir48(int32_t genre, int32_t flags, const std::string& idfNouvelle, const std::string& texte,
                         const std::string& idfPrec) {
    std::string troisieme = texte;
    TGUID g;
    const bool precValide = !idfPrec.empty() && TryStringToGUID(idfPrec, g) && !g.IsNull();
    if ((genre == 3 || genre == 4) && precValide)
        troisieme = texte + "¤" + idfPrec;
    else if (genre == 1 && precValide)
        troisieme = idfPrec;
    Avertir(genre, flags, idfNouvelle + "\r\n" + idfNouvelle + "\r\n" + troisieme + "\r\n", 48);
}

// Called with aPreparationDefinitive false for the settings and true at the start of a run. Both
// passes settle which curves exist, but only the definitive one sizes the arrays, gives them to
// the card and leaves the input curves in Tab_C. aOnlySA stops the input loop from deleting curves
// and leaves Tab_CourbeSup unbound.
void TSurnevo::ParametreAcquistion_Ex(int32_t aVoieActive, int32_t aTypeCadencement, int32_t aNbClavier,
                                      int32_t aIndexXYAbscisse, int32_t, bool aAjouterLesCourbes,
                                      const std::string& aNomAbscissePasAPas,
                                      const std::string& aUniteAbscissePasAPas, bool aVideLesCourbe,
                                      bool aPreparationDefinitive, int32_t aIndexAbscisseIntrumente, bool aOnlySA) {
    const int32_t mode = aTypeCadencement;
    MemVoieActive = aVoieActive;
    const int32_t nbE = NombreEntree();
    if (FCarte) {
        // The lists can only grow here, so the identifiers of curves made in earlier passes are
        // kept; new places start at IDF_NUL.
        if (FlisteIDFEntree.size() < static_cast<size_t>(nbE)) FlisteIDFEntree.resize(static_cast<size_t>(nbE), IDF_NUL);
        const size_t nbS = static_cast<size_t>(NombreSortie());
        if (FlisteIDFSortie.size() < nbS) FlisteIDFSortie.resize(nbS, IDF_NUL);
    }
    if (FlisteIDFClavier.size() < 8) FlisteIDFClavier.resize(8, IDF_NUL);
    if (FlisteIDFSup.size() < 8) FlisteIDFSup.resize(8, IDF_NUL);
    std::array<TinfoPourAffichage, NB_VOIES> infos{};

    RechercheCapteurs();
    EtablirLiaisonEntreeCapteur();
    // Read before the input loop, because these names come partly from the curves that the loop
    // may delete or replace.
    const std::vector<std::string> noms = LignesDe(FournirNomEntree_Ex(false, false));

    FIndexPourXY = -1;
    if (mode == TC_XY) {
        // A result outside 0 to NB_VOIES - 1 becomes -1, since later code uses the index on
        // per-input arrays and takes a negative one as no input.
        const int32_t n = RangVersEntree(aVoieActive, aIndexXYAbscisse);
        FIndexPourXY = (n >= 0 && n < NB_VOIES) ? n : -1;
    }
    FNumeroVoie_AbscisseInstrumente = -1;
    if (mode == TC_PasAPas && aIndexAbscisseIntrumente >= 0 && aIndexAbscisseIntrumente < nbE)
        FNumeroVoie_AbscisseInstrumente = aIndexAbscisseIntrumente;

    TAbscisse abscisse = CalculeAbscisse(mode, aNomAbscissePasAPas, aUniteAbscissePasAPas);
    // CourbesClavier does nothing on a blank abscissa name, so step-by-step mode gets a default
    // one here.
    if (mode == TC_PasAPas && Trim(abscisse.Nom).empty()) abscisse.Nom = TxtX();
    int32_t nbPoints = 0;
    // The number of points is asked for only when a timed run is about to start; elsewhere it
    // stays 0. A negative answer is taken as 0.
    if (mode != TC_PasAPas && mode != TC_XY && mode != TC_Autre && aPreparationDefinitive && FCarte)
        OleCheck(Acq()->Get_NombreDePoint(&nbPoints));
    nbPoints = std::max(nbPoints, 0);

    // Sensor of the input that serves as abscissa, shared by the curves of this pass. It stays
    // empty when no input plays that part.
    std::optional<TCapteurDocument> capteurAbscisse;
    const int32_t entreeAbscisse =
        mode == TC_PasAPas ? FNumeroVoie_AbscisseInstrumente : (mode == TC_XY ? FIndexPourXY : -1);
    if (entreeAbscisse >= 0) capteurAbscisse = CapteurDeLEntree(entreeAbscisse, false);

    const bool q7 = EstQ7();
    FIndex_I = 3;
    FIndex_U = 2;
    // Counting down makes the lowest matching input win: if 5 and 7 both match, FIndex_I becomes 7
    // and then 5. With no match it stays 3.
    if (q7)
        for (int32_t n = nbE - 1; n >= 4; --n)
            if (EstCapteurCourantWattmetre(IdMateriel(n))) FIndex_I = n;

    ComPtr<ICourbes2D> courbes = Courbes();
    const bool classeChange = ChangementClasse(TypeCadencementPrec, mode);
    const bool trms = mode == TC_TRMS || (mode == TC_PasAPas && fPasAPas_TRMS);

    // Each input goes through the same order: compare its curve with the current state, decide on
    // a replacement, delete what is no longer wanted, then create or update the curve and bind its
    // arrays. The later steps rely on courbe being null once its link has been dropped.
    for (int32_t i = 0; FCarte && i < nbE; ++i) {
        const size_t ii = static_cast<size_t>(i);
        ComPtr<ICourbe2D> courbe = CourbeParTexte(FlisteIDFEntree[ii]);
        std::optional<TCapteurDocument> capteur = CapteurDeLEntree(i, true);
        ComPtr<IEntrees> entree = Entree(i);
        const int32_t idMateriel = IdMateriel(i);
        const bool actif = (aVoieActive >> i) & 1;
        const bool abscisseIci = (mode == TC_XY && i == FIndexPourXY) ||
                                 (mode == TC_PasAPas && i == aIndexAbscisseIntrumente);
        const int32_t points = courbe ? NbPoints(courbe.Get()) : 0;
        const bool vide = courbe && points == 0;
        const std::string capteurCourbe = courbe ? CapteurY(courbe.Get()) : std::string();
        const bool capteurChange = courbe && capteur && !EgauxSansCasse(capteur->IDFTexte, capteurCourbe);
        // ProprietesCourbe stores the second identifier of a pair for a sensor that has the first,
        // so this mismatch is expected and must not count as a change.
        const bool paireA = courbe && capteur && EgauxSansCasse(capteur->IDFTexte, PAIRE_A_1) &&
                            EgauxSansCasse(capteurCourbe, PAIRE_A_2);
        const bool paireB = courbe && capteur && EgauxSansCasse(capteur->IDFTexte, PAIRE_B_1) &&
                            EgauxSansCasse(capteurCourbe, PAIRE_B_2);
        const int32_t canal = CanalCapteur(i);
        const bool canalValide = canal >= 0 && canal < NB_CANAUX_CAPTEUR;
        std::string uniteY = courbe ? Texte(VarY(courbe.Get()).Get(), &ICourbe1D::Get_Unite) : std::string();
        // The unit of the existing curve tells which mode it was made in. A curve in
        // UNITE_CO2_DISSOUS with the mode now off compares true with false and must be replaced.
        const bool co2Change = courbe && EstCapteurCO2(idMateriel) && canalValide &&
                               EgauxSansCasse(uniteY, UNITE_CO2_DISSOUS) != FModeCO2[static_cast<size_t>(canal)];
        const bool freqChange =
            i == 3 && courbe && points > 0 && EgauxSansCasse(uniteY, UNITE_FREQUENCE) != fModeFrequence;
        bool nomChange = false;
        if (courbe) {
            const std::string nomY = Texte(VarY(courbe.Get()).Get(), &ICourbe1D::Get_Nom);
            // AjusteNomDifferentiel returns the name unchanged when it suits the input, so a
            // difference means that the differential state has changed: "Tension_D" on an input no
            // longer differential becomes "Tension".
            nomChange = nomY != AjusteNomDifferentiel(nomY, ModeDifferentiel(i));
        }
        // capteurChange needs a sensor on the input now, so a curve whose sensor has gone is
        // detected separately.
        const bool capteurPerdu = courbe && !capteur && !EgauxSansCasse(capteurCourbe, IDF_NUL);
        // The current and voltage inputs of a power or energy measurement still get their curves,
        // but no display notice is prepared for them.
        const bool puissance = (Wattmetre || Joulemetre) && q7 && (i == FIndex_I || i == FIndex_U);
        const bool remplacer = (capteurChange && !paireA && !paireB) || co2Change || capteurPerdu || nomChange ||
                               freqChange || (courbe && classeChange);

        // The sound-level sensor follows the true-RMS flag on a kept curve.
        if (!remplacer && courbe && q7 && EstCapteurSon(idMateriel)) {
            const std::string voulue = trms ? UNITE_DECIBEL : UNITE_VOLT;
            if (!EgauxSansCasse(uniteY, voulue)) {
                ComPtr<ICourbe1D> y = VarY(courbe.Get());
                OleCheck(y->Set_Unite(voulue));
                if (trms)
                    Plage(y.Get(), 40.0, 100.0);
                else
                    Plage(y.Get(), -10.0, 10.0);
                Avertir(1, 1, "", 46);
            }
        }
        // The points taken in the other mode stay in the document: the link is dropped without
        // deleting the curve, and the null courbe leads to a new one below if the input is active.
        if (freqChange) {
            FlisteIDFEntree[ii] = IDF_NUL;
            courbe = nullptr;
        }
        // An empty curve of input 3 follows the frequency-meter mode.
        if (i == 3 && courbe && points == 0 && EgauxSansCasse(uniteY, UNITE_FREQUENCE) != fModeFrequence) {
            ComPtr<ICourbe1D> y = VarY(courbe.Get());
            if (fModeFrequence) {
                OleCheck(y->Set_Nom(TxtFrequence_()));
                OleCheck(y->Set_Unite(UNITE_FREQUENCE));
                Plage(y.Get(), 2000.0, 1000000.0);
                OleCheck(y->Set_LSB(10.0));
            } else {
                OleCheck(y->Set_Nom(TxtEA() + "3"));
                OleCheck(y->Set_Unite(UNITE_VOLT));
                Plage(y.Get(), -25.0, 25.0);
                OleCheck(y->Set_LSB(20.0 / 4095.0));
            }
        }
        // Empty curves go when the input is the abscissa, is inactive or needs a new curve. Curves
        // with points go only on a class change with FAjouteCourbe off; in the other replacements
        // they stay in the document and merely lose their link.
        if (!aOnlySA && ((vide && (abscisseIci || !actif || remplacer)) ||
                         (remplacer && classeChange && !FAjouteCourbe))) {
            // courbe is already null here after a frequency change.
            if (courbe) OleCheck(courbes->SupprimerCourbe(courbe.Get()));
            FlisteIDFEntree[ii] = IDF_NUL;
            courbe = nullptr;
        }
        if (actif && !abscisseIci) {
            const bool avecPoints = courbe && NbPoints(courbe.Get()) > 0;
            // With aAjouterLesCourbes, a curve holding 200 points gets a new one beside it, while
            // an empty curve is reused. This lets the curve made by a settings pass serve for the
            // run that follows.
            const bool nouvelle = !courbe || remplacer || (aAjouterLesCourbes && avecPoints);
            if (nouvelle) {
                // Noted only when the new curve is added beside one that is still valid; the
                // notice then names both. A replaced curve is not mentioned.
                if (courbe && !remplacer && !puissance) infos[ii].idfCourbePrec = IDFTexte(courbe.Get());
                const std::string nom = NomNouvelleCourbe(i, noms, co2Change);
                const std::string unite = UniteNouvelleCourbe(i);
                ComPtr<ICourbe2D> nouvelleCourbe;
                // The document refuses a curve without abscissa name (mode 7 gives none).
                OleCheck(courbes->CreationCourbe2DEx(nom, Trim(abscisse.Nom).empty() ? TxtX() : abscisse.Nom, unite, abscisse.Unite, nbPoints, WB_TRUE,
                                                     WB_TRUE, nouvelleCourbe.Put()));
                ComPtr<ICourbe1D> yN = VarY(nouvelleCourbe.Get());
                // The old curve is still in the document here. Its style passes to the new one
                // unless the sensor changed, and the colours must differ so that the two can be
                // told apart.
                if (courbe) {
                    ComPtr<ICourbe1D> yA = VarY(courbe.Get());
                    if (!capteurChange) {
                        int32_t style = 0;
                        OleCheck(yA->Get_Style(&style));
                        OleCheck(yN->Set_Style(style));
                    }
                    TColor ancienne = 0, couleur = 0;
                    OleCheck(yA->Get_Couleur(&ancienne));
                    OleCheck(yN->Get_Couleur(&couleur));
                    if (couleur == ancienne) {
                        // The automatic colours cycle: a different one comes within one turn.
                        for (int essai = 0; essai < 64 && couleur == ancienne; ++essai)
                            OleCheck(courbes->GetCouleurAuto(&couleur));
                        OleCheck(yN->Set_Couleur(couleur));
                        Avertir(0, 0, IDFTexte(nouvelleCourbe.Get()), 1);
                    }
                }
                Plage(VarX(nouvelleCourbe.Get()).Get(), abscisse.Min, abscisse.Max);
                FlisteIDFEntree[ii] = IDFTexte(nouvelleCourbe.Get());
                courbe = nouvelleCourbe;
            } else if (mode == TC_PasAPas || mode == TC_XY) {
                ComPtr<ICourbe1D> x = VarX(courbe.Get());
                OleCheck(x->Set_Nom(abscisse.Nom));
                OleCheck(x->Set_Unite(abscisse.Unite));
            }
            // The same unit switch for a sound-level sensor used as abscissa. The identifier
            // tested is the one already on the curve, since ProprietesCourbe writes the current
            // one further down.
            if (!remplacer && q7) {
                std::string idfX;
                OleCheck(courbe->Get_IDFCapteurX(&idfX));
                if (EgauxSansCasse(idfX, CAPTEUR_SON_X1) || EgauxSansCasse(idfX, CAPTEUR_SON_X2)) {
                    const bool trmsX = mode == TC_PasAPas && fPasAPas_TRMS;
                    const std::string voulue = trmsX ? UNITE_DECIBEL : UNITE_VOLT;
                    ComPtr<ICourbe1D> x = VarX(courbe.Get());
                    if (!EgauxSansCasse(Texte(x.Get(), &ICourbe1D::Get_Unite), voulue)) {
                        OleCheck(x->Set_Unite(voulue));
                        if (trmsX)
                            Plage(x.Get(), 40.0, 100.0);
                        else
                            Plage(x.Get(), -10.0, 10.0);
                        Avertir(1, 1, "", 46);
                    }
                }
            }
            ProprietesCourbe(courbe.Get(), i, mode, capteur, capteurAbscisse);
            // A kept curve that a graph showed at the last run and none shows now (its graph closed) is
            // placed again for the run, as a new one would be.
            const bool remontrer = aPreparationDefinitive && !nouvelle &&
                                   FCourbesMontrees.count(IDFTexte(courbe.Get())) > 0 && SansAffichage(courbe.Get());
            // For the other inputs idfCourbe stays null, and the notice loop at the end skips
            // them.
            if ((nouvelle || remontrer) && !puissance) {
                OleCheck(courbe->Get_IDF(&infos[ii].idfCourbe));
                // Read back after ProprietesCourbe, which may have stored the second identifier of
                // a pair.
                infos[ii].idfCapteur = CapteurY(courbe.Get());
            }
            ComPtr<ICourbe1D> x = VarX(courbe.Get()), y = VarY(courbe.Get());
            // Step-by-step curves are not resized here, so the points they hold remain. In XY mode
            // nbPoints is 0, so a definitive pass starts from empty arrays.
            if (mode != TC_PasAPas) {
                if (aVideLesCourbe) {
                    OleCheck(x->Set_NbData(0));
                    OleCheck(y->Set_NbData(0));
                }
                if (aPreparationDefinitive) {
                    OleCheck(x->Set_NbData(nbPoints));
                    OleCheck(y->Set_NbData(nbPoints));
                }
            }
            // The card gets the curve's arrays only for a run; between runs it holds none, so that
            // nothing the document frees or resizes stays in its hands.
            if (aPreparationDefinitive && entree) {
                // Fetched after the resizing above, so that the card gets the arrays at their
                // final size.
                PSafeArray dx = nullptr, dy = nullptr;
                OleCheck(x->Get_Data(&dx));
                OleCheck(y->Get_Data(&dy));
                OleCheck(entree->Set_DataX(dx));
                OleCheck(entree->Set_DataY(dy));
            }
            Tab_C[ii] = courbe;
        } else if (entree) {
            // An inactive input, or the one used as abscissa, has no curve of its own to fill.
            OleCheck(entree->Set_DataX(nullptr));
            OleCheck(entree->Set_DataY(nullptr));
        }
        // Outside a run the links are released again, even for the inputs just processed.
        if (!aPreparationDefinitive) {
            Tab_C[ii] = nullptr;
            if (entree) {
                OleCheck(entree->Set_DataX(nullptr));
                OleCheck(entree->Set_DataY(nullptr));
            }
        }
    }

    CourbesSupplementaires(aAjouterLesCourbes, aPreparationDefinitive, aOnlySA, mode);
    CourbesClavier(mode, aNbClavier, abscisse.Nom, abscisse.Unite, aAjouterLesCourbes, aPreparationDefinitive);
    // FournirNomClavier counts up to this value, so the other modes leave the last step-by-step
    // number in place.
    if (mode == TC_PasAPas) FNbClavier = aNbClavier;

    // Sent after the curves of all inputs have been dealt with. Flag 4 goes with a curve that has
    // no previous one and flag 8 with a step-by-step curve added beside an earlier one; in the
    // other modes an added curve gets 0.
    for (int32_t i = 0; i < NB_VOIES; ++i) {
        const TinfoPourAffichage& r = infos[static_cast<size_t>(i)];
        if (r.idfCourbe.IsNull()) continue;
        int32_t flags = 0;
        if (r.idfCourbePrec.empty())
            flags |= 4;
        else if (mode == TC_PasAPas)
            flags |= 8;
        Avertir48(3, flags, GUIDToString(r.idfCourbe), r.idfCapteur, r.idfCourbePrec);
    }
    if (aPreparationDefinitive) {
        // Rebuilt from the curves bound for this run that have a display now. The next definitive
        // pass uses the set to find those whose graph has since been closed.
        FCourbesMontrees.clear();
        for (int32_t i = 0; i < NB_VOIES; ++i)
            if (const ComPtr<ICourbe2D>& c = Tab_C[static_cast<size_t>(i)]; c && !SansAffichage(c.Get()))
                FCourbesMontrees.insert(IDFTexte(c.Get()));
    }
    // Stored last: if a step above throws, the next call still compares with the old mode and sees
    // the change of class.
    TypeCadencementPrec = aTypeCadencement;
}

// Index 0 is the power curve and index 1 the energy curve; both are required only when EstQ7 is
// true. The other six places are never filled here, but an empty curve found in them is deleted.
// Power and energy use places 8 and 9 of Tab_C.
void TSurnevo::CourbesSupplementaires(bool ajouter, bool definitive, bool onlySA, int32_t mode) {
    ComPtr<ICourbes2D> courbes = Courbes();
    const bool q7 = EstQ7();
    const bool trms = mode == TC_TRMS || (mode == TC_PasAPas && fPasAPas_TRMS);
    for (size_t k = 0; k < 8; ++k) {
        ComPtr<ICourbe2D> c = CourbeParTexte(FlisteIDFSup[k]);
        const bool requise = (k == 0 && Wattmetre && q7) || (k == 1 && Joulemetre && q7);
        const int32_t points = c ? NbPoints(c.Get()) : 0;
        if (c && points == 0 && !requise) {
            OleCheck(courbes->SupprimerCourbe(c.Get()));
            FlisteIDFSup[k] = IDF_NUL;
            Tab_CourbeSup[k] = nullptr;
            continue;
        }
        // When no curve is to be added, the kept power curve follows the true-RMS state. If it
        // holds points, its unit changes only in a definitive pass.
        if (c && k == 0 && !ajouter && (points == 0 || definitive)) {
            ComPtr<ICourbe1D> y = VarY(c.Get());
            const std::string voulue = trms ? UNITE_PUISSANCE_TRMS : UNITE_PUISSANCE;
            if (!EgauxSansCasse(Texte(y.Get(), &ICourbe1D::Get_Unite), voulue)) OleCheck(y->Set_Unite(voulue));
        }
        const size_t place = k == 0 ? 8 : 9;
        if (requise && (!c || ajouter)) {
            ComPtr<ICourbe2D> n;
            OleCheck(courbes->CreationCourbe2DEx(k == 0 ? TxtPuissance() : TxtEnergie(), TxtTemps(),
                                                 k == 0 ? (trms ? UNITE_PUISSANCE_TRMS : UNITE_PUISSANCE)
                                                        : UNITE_ENERGIE,
                                                 UNITE_TEMPS, 0, WB_TRUE, WB_TRUE, n.Put()));
            OleCheck(n->Set_IDFCapteurX(IDF_X_TEMPS));
            ComPtr<ICourbe1D> y = VarY(n.Get());
            OleCheck(y->Set_LSB(0.001));
            Plage(y.Get(), 0.0, k == 0 ? 2.5 : 25.0);
            Tab_C[place] = n;
            FlisteIDFSup[k] = IDFTexte(n.Get());
            Avertir48(3, 4, FlisteIDFSup[k], "", "");
            c = n;
        } else if (requise && c) {
            ComPtr<ICourbe1D> x = VarX(c.Get());
            OleCheck(x->Set_Nom(TxtTemps()));
            OleCheck(x->Set_Unite(UNITE_TEMPS));
            Tab_C[place] = c;
        }
        // Bound only in a definitive pass without aOnlySA. Otherwise the curve is still found
        // through its identifier in FlisteIDFSup.
        Tab_CourbeSup[k] = (definitive && !onlySA) ? c : nullptr;
        if (!definitive && requise) Tab_C[place] = nullptr;
    }
}

// Keyboard curves belong to step-by-step mode. In the other modes the empty ones are deleted and
// all eight places are unbound, while curves with points stay in the document and keep their
// identifier in the list.
void TSurnevo::CourbesClavier(int32_t mode, int32_t nbClavier, const std::string& nomAbscisse,
                              const std::string& uniteAbscisse, bool ajouter, bool definitive) {
    ComPtr<ICourbes2D> courbes = Courbes();
    for (size_t k = 0; k < 8; ++k) {
        ComPtr<ICourbe2D> c = CourbeParTexte(FlisteIDFClavier[k]);
        const int32_t points = c ? NbPoints(c.Get()) : 0;
        if (mode != TC_PasAPas) {
            if (c && points == 0) {
                OleCheck(courbes->SupprimerCourbe(c.Get()));
                FlisteIDFClavier[k] = IDF_NUL;
            }
            Tab_CourbeClavier[k] = nullptr;
            continue;
        }
        // The document refuses a curve without an abscissa name, so this place is left as it
        // stands.
        if (Trim(nomAbscisse).empty()) continue;
        // nbClavier = 2 requires places 0 and 1, whose new curves are numbered 1 and 2 in their
        // names.
        const bool requise = static_cast<int32_t>(k) < nbClavier;
        if (c && points == 0 && !requise) {
            OleCheck(courbes->SupprimerCourbe(c.Get()));
            FlisteIDFClavier[k] = IDF_NUL;
            Tab_CourbeClavier[k] = nullptr;
            continue;
        }
        // A still-empty curve (made at an earlier binding of this run) takes the points: one curve per run.
        if (requise && (!c || (ajouter && points > 0))) {
            ComPtr<ICourbe2D> n;
            OleCheck(courbes->CreationCourbe2DEx(TxtClavier() + " " + std::to_string(k + 1), nomAbscisse, "",
                                                 uniteAbscisse, 0, WB_TRUE, WB_TRUE, n.Put()));
            FlisteIDFClavier[k] = IDFTexte(n.Get());
            Avertir(0, 0, FlisteIDFClavier[k], 24);
            c = n;
        } else if (requise && c) {
            ComPtr<ICourbe1D> x = VarX(c.Get());
            OleCheck(x->Set_Nom(nomAbscisse));
            OleCheck(x->Set_Unite(uniteAbscisse));
        }
        // Bound for a run only, like the input curves.
        Tab_CourbeClavier[k] = (requise && definitive) ? c : nullptr;
    }
}
