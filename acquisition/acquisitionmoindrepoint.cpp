/*
 * Runs a long acquisition in which the card is read sample after sample while the curves receive
 * few points. Deroule prepares inputs, filters and trigger, lets the filters settle, waits for the
 * trigger, then loops: UneLecture fills Tab_ValeurEntree and advances ValeurAbscisse,
 * DeciderPoints compares each channel with its fitted line, and Stocker writes the flagged points.
 * Two kinds of index must not be mixed: p is a position in ListeIndice, used for Tab_Filtre, while
 * c = ListeIndice[p] is the channel number, used for values, lines and curves.
 */
#include "acquisition/acquisitionmoindrepoint.h"

#include "acquisition/capteurdocument.h"
#include "acquisition/smp.h"
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "shared/capteurs.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>

namespace {
// Second-order low-pass of unit gain at zero frequency, for inputs whose sensor gives no filter.
const char* const FILTRE_DEFAUT =
    "0.00325920765369323¤1¤0.00651841530738646¤1.79898034800027¤0.00325920765369323¤-0.812017178615048¤"
    "NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN¤NAN";

// PrepareFiltres uses this list to choose the filter, and PrepareCapteurs repeats the same five
// identifiers to set indexLux, so a change here has to be made there too.
bool EstCapteurLumiere(int32_t id) {
    return id == 258 || id == 322 || id == 37 || id == 49 || id == 805;
}
bool EstCapteurO2(int32_t id) {
    return id == 302 || id == 303 || id == 1321 || id == 1833 || id == 40 || id == 41;
}
bool EstCapteurCO2PointParPoint(int32_t id) {
    return id == 305 || id == 306 || id == 826 || id == 1338;
}

std::string IDFCapteurY(ICourbe2D* c) {
    std::string s;
    OleCheck(c->Get_IDFCapteur(&s));
    return s;
}
} // namespace

// Allows 100 samples per second of run, kept between 500 and 5000: 20 s gives 2000, 2 s gives 500
// and 60 s gives 5000.
int32_t TAcquisitionMoindrePoint::ValeurMaxNbMesurePour(double tempsMax) {
    const double n = std::nearbyint(tempsMax * 100.0);
    // The negated comparison also sends a NaN duration to 500, before it can reach the integer
    // cast.
    if (!(n >= 500)) return 500;
    if (n > 5000) return 5000;
    return static_cast<int32_t>(n);
}

TAcquisitionMoindrePoint::TAcquisitionMoindrePoint(TSurnevo& parent, double aQualite, double aTempsMax,
                                                   int32_t aVoieDeclenchement, double aNiveauDeclanchemant,
                                                   int32_t aTypeDeclanchemant)
    : TCourseLongue(parent, aQualite, aTempsMax, aVoieDeclenchement, aNiveauDeclanchemant,
                    aTypeDeclanchemant) {
    ValeurMaxNbMesure = ValeurMaxNbMesurePour(aTempsMax);
}

void TAcquisitionMoindrePoint::Execute(TSurnevo& parent, double aQualite, double aTempsMax,
                                       int32_t aVoieDeclenchement, double aNiveauDeclanchemant,
                                       int32_t aTypeDeclanchemant) {
    TAcquisitionMoindrePoint course(parent, aQualite, aTempsMax, aVoieDeclenchement, aNiveauDeclanchemant,
                                    aTypeDeclanchemant);
    course.DerouleEtTermine();
}

void TAcquisitionMoindrePoint::Deroule() {
    AttendreF10Relache();
    for (auto& l : LMR)
        l.Init();
    PrepareVoies();
    PrepareCapteurs();
    ZELK = NomCarte() == "KALTO-ZELK";
    fQ7 = EstQ7();
    RegleCarte();
    PrepareCourbes();
    PrepareTolerances();
    PrepareFiltres();
    PrepareDeclenchement();

    OleCheck(FAcq->StartModeFast());
    FParent.FActiveEvent = true;
    // The start time and the count are reset together because UneLecture divides the time elapsed
    // since the one by the other to estimate the duration of a ZELK reading.
    AbscisseDebut = SMP::MyGetTickCount();
    ComptePointAcquis = 0;
    // These hundred readings are not stored; they let the filters settle. The first one starts
    // each filter on its own raw value.
    for (int32_t i = 0; i < 100; ++i) {
        UneLecture(i == 0);
        if (PiroxEscapeEnfonce()) throw EArretUtilisateur(i18n::_("Arret Utilisateur"));
    }
    AttendreDeclenchement();

    // Drops the energy summed while waiting for the trigger. The next reading refreshes the
    // channel values, and ValeurAbscisse is cleared after it because UneLecture advances the time.
    sEnergie = 0;
    UneLecture(false);
    ValeurAbscisse = 0;
    Avertir(0, 0, "", 53);
    AbscissePrec = SMP::MyGetTickCount();
    PremierPoint();
    AttendreF10PendantDepart();

    for (;;) {
        EtapesDuCycle();
        UneLecture(false);
        for (int32_t p = 0; p < NbVoie; ++p) {
            const size_t c = static_cast<size_t>(ListeIndice[p]);
            Tab_PtrSourceX[c] = ValeurAbscisse;
            Tab_PtrSourceY[c] = Tab_ValeurEntree[c];
            ++Tab_NBPointActu[c];
        }
        DeciderPoints();
        // Once the duration is reached, each channel gets a closing point even if it still follows
        // its line.
        Stocker(ValeurAbscisse >= fTempsMax);
        if (Fini()) break;
    }
}

// Records list positions, not channel numbers, because DeciderPoints and Stocker compare them with
// their own p. If two inputs are of one kind, the later one in the list wins; -1 means none.
void TAcquisitionMoindrePoint::PrepareCapteurs() {
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        const int32_t c = ListeIndice[p];
        if (c < 0 || c > 7) continue;
        ComPtr<IEntrees> e = Entree(c);
        int32_t id = 0;
        if (e) OleCheck(e->Get_idFCapteur(&id));
        if (id == 823 || id == 1335) fEthan[c] = true;
        if (EstCapteurO2(id)) indexO2 = p;
        if (EstCapteurCO2PointParPoint(id)) indexCO2 = p;
        if (id == 258 || id == 322 || id == 805 || id == 49 || id == 37) indexLux = p;
    }
}

void TAcquisitionMoindrePoint::RegleCarte() {
    // This period has to agree with the 0.001 s that UneLecture adds for an ordinary reading and
    // uses in the energy sum.
    OleCheck(FAcq->Set_DureeEchantillonnage(1000.0));
    OleCheck(FAcq->Set_ModePermanent(WB_TRUE));
    OleCheck(FAcq->Set_NombreDePoint(1000));
    // The card is given a trigger direction for types 2 and -2 alone. Types 1, -1 and 3 are
    // watched in software by AttendreDeclenchement, so the card gets 0 for them.
    const int32_t sens = (fTypeDeclanchemant == 2 || fTypeDeclanchemant == -2) ? fTypeDeclanchemant : 0;
    OleCheck(FAcq->Set_Declanchement(CreerDeclanchement(-1, sens, 0, 0.0)));
    OleCheck(FAcq->PreparerModeFast());
}

// Gives each analog input its real-time filter, stored by list position. Without FTraitement the
// table stays empty and UneLecture passes raw values through.
void TAcquisitionMoindrePoint::PrepareFiltres() {
    if (!FTraitement) return;
    bool tousLumiere = true, uneEntree = false;
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        const int32_t c = ListeIndice[p];
        if (c < 0 || c > 7) continue;
        uneEntree = true;
        OleCheck(FTraitement->CoFiltreTempsReel(Tab_Filtre[static_cast<size_t>(p)].Put()));
        std::string texte = FILTRE_DEFAUT;
        // The sensor's own coefficients are optional: a failed lookup must not stop the run, so
        // the default text is used instead.
        try {
            if (auto capteur = capteurdocument::ParIDF(
                    FEdition.Get(), IDFCapteurY(FParent.Tab_C[static_cast<size_t>(c)].Get())))
                if (!capteur->CoeefFiltre.empty()) texte = capteur->CoeefFiltre;
        } catch (...) {
            texte = FILTRE_DEFAUT;
        }
        if (Tab_Filtre[static_cast<size_t>(p)])
            OleCheck(Tab_Filtre[static_cast<size_t>(p)]->Set_ProprieteDuFiltre(texte));
        int32_t id = 0;
        if (ComPtr<IEntrees> e = Entree(c)) OleCheck(e->Get_idFCapteur(&id));
        if (!EstCapteurLumiere(id)) tousLumiere = false;
    }
    // When the run holds light sensors alone, one computed filter replaces the text set on each
    // input. A single input of another kind is enough to keep the individual filters.
    if (!uneEntree || !tousLumiere) return;
    ComPtr<ICalculFiltre> calcul;
    OleCheck(FTraitement->CoCalculFiltre(calcul.Put()));
    if (!calcul) return;
    std::string texte;
    OleCheck(calcul->CalculEx(1, 1, 1000.0, 10.0, 0.0, 2, &texte));
    for (auto& f : Tab_Filtre)
        if (f) OleCheck(f->Set_ProprieteDuFiltre(texte));
}

// Sets two thresholds so that small noise around the level does not start the run. With a level of
// 2.0 and a band of 1.9 to 2.1, type 1 arms below 1.8 and fires above 2.0, while type -1 arms
// above 2.2 and fires below 2.0.
void TAcquisitionMoindrePoint::PrepareDeclenchement() {
    const int32_t t = fTypeDeclanchemant;
    if (t != 1 && t != -1 && t != 3) return;
    int32_t p = -1;
    for (int32_t i = 0; i < NbAnalogique; ++i)
        if (ListeIndice[i] == fVoieDeclenchement) p = i;
    // A trigger input outside the run cannot fire: the run starts at once.
    if (p < 0) {
        fTypeDeclanchemant = 0;
        return;
    }
    double bas = 0, haut = 0;
    CalculerBande(p, fNiveauDeclanchemant, bas, haut);
    if (haut < bas) std::swap(bas, haut);
    if (t == 1) {
        Niveau1V = bas - (haut - fNiveauDeclanchemant);
        Niveau2V = fNiveauDeclanchemant;
    } else {
        Niveau2V = fNiveauDeclanchemant + (haut - bas);
        Niveau1V = fNiveauDeclanchemant;
    }
    Niveau1 = false;
}

// Reads until the condition holds. For types 1 and -1, Niveau1 remembers that the signal has been
// on the far side, so a signal already past the level at the start has to go back first.
void TAcquisitionMoindrePoint::AttendreDeclenchement() {
    const int32_t t = fTypeDeclanchemant;
    if (t != 1 && t != -1 && t != 3) return;
    const size_t c = static_cast<size_t>(fVoieDeclenchement);
    bool premier = true, dessous = false;
    for (;;) {
        SMP::VerifieArretUtilisateur();
        UneLecture(false);
        const double v = Tab_ValeurEntree[c];
        if (t == 1) {
            if (std::isnan(v) || v < Niveau1V) Niveau1 = true;
            if (Niveau1 && v > Niveau2V) return;
        } else if (t == -1) {
            if (v > Niveau2V) Niveau1 = true;
            if (Niveau1 && (std::isnan(v) || v < Niveau1V)) return;
        } else {
            // NaN counts as below the level, as in the two other types. The first reading fixes
            // the starting side, and the first one on the other side starts the run, whatever the
            // direction.
            const bool d = std::isnan(v) || v < fNiveauDeclanchemant;
            if (premier) {
                dessous = d;
                premier = false;
            } else if (d != dessous) {
                return;
            }
        }
    }
}

void TAcquisitionMoindrePoint::UneLecture(bool initFiltres) {
    TTab8Double lecture;
    int32_t n = 0;
    OleCheck(FAcq->Acquerir1PointFast(&lecture, &n));
    n = std::clamp(n, 0, std::min(NbAnalogique, 8));
    // A ZELK card is read 21 times per call and the last reading alone is kept, so the time step
    // is measured instead of being fixed at 1 ms.
    if (ZELK) {
        for (int i = 0; i < 20; ++i)
            OleCheck(FAcq->Acquerir1PointFast(&lecture, &n));
        n = std::clamp(n, 0, std::min(NbAnalogique, 8));
        ComptePointAcquis += 21 * n;
        const double ecoule = static_cast<double>(SMP::MyGetTickCount() - AbscisseDebut) / 1000000.0;
        // The estimate is left alone until more than 420 values are counted, then each call
        // averages it equally with the measured mean. With 2 channels at 4.77859E-5 s per value, a
        // call advances the time by 2 * 21 * 4.77859E-5, about 0.002 s.
        if (ComptePointAcquis > 420)
            sDureeLectureZELK =
                0.5 * sDureeLectureZELK + 0.5 * ecoule / static_cast<double>(ComptePointAcquis);
        ValeurAbscisse += n * sDureeLectureZELK * 21;
    } else {
        ValeurAbscisse += 0.001;
    }
    for (int32_t p = 0; p < n; ++p) {
        const size_t c = static_cast<size_t>(ListeIndice[p]);
        const double brut = lecture.Valeurs[p];
        IFiltreTempsReel* f = Tab_Filtre[static_cast<size_t>(p)].Get();
        if (initFiltres && f) OleCheck(f->InitSurConstante(brut));
        if ((Frequence_Actif && c == 3) || !f) {
            Tab_ValeurEntree[c] = brut;
        } else {
            double v = brut;
            OleCheck(f->FiltrePointAcquis(brut, &v));
            Tab_ValeurEntree[c] = v;
        }
    }
    const double u = Index_Wattmetre_U >= 0 ? Tab_ValeurEntree[FParent.FIndex_U] : NaNPirox;
    const double i = Index_Wattmetre_I >= 0 ? Tab_ValeurEntree[FParent.FIndex_I] : NaNPirox;
    if (Wattmetre_Actif) Tab_ValeurEntree[CANAL_PUISSANCE] = u * i;
    if (Joulemetre_Actif) {
        const double e = 0.001 * u * i;
        // A NaN product is skipped, because adding it once would leave the total NaN for the rest
        // of the run.
        if (!std::isnan(e)) sEnergie += e;
        Tab_ValeurEntree[CANAL_ENERGIE] = sEnergie;
    }
}

// Gives the interval around x that the measurement tolerance accepts. x is taken back to the
// analog quantity, moved by Tab_ErreurLSB steps either way and converted again, so the width
// follows the sensor's curve at that place.
void TAcquisitionMoindrePoint::CalculerBande(int32_t p, double x, double& bas, double& haut) {
    const int32_t c = ListeIndice[p];
    if (c == CANAL_PUISSANCE || c == CANAL_ENERGIE) {
        const double demi = Tab_ErreurLSB[c] * 0.0005;
        bas = x - demi;
        haut = x + demi;
    } else {
        ComPtr<IEntrees> e = Entree(c);
        ComPtr<ICalibres> calibre;
        OleCheck(e->CalibreActif(calibre.Put()));
        double xa = 0;
        OleCheck(e->ConvertirInverse(x, &xa));
        int32_t maxNum = 0;
        OleCheck(calibre->Get_MaxNumerique(&maxNum));
        const int32_t milieu = maxNum / 2;
        double a0 = 0, a1 = 0;
        OleCheck(e->NumeriqueToAnalogique(milieu, &a0));
        OleCheck(e->NumeriqueToAnalogique(milieu + 1, &a1));
        double pas = std::fabs(a0 - a1);
        // In frequency mode the step is twice the change in xa when its reciprocal shrinks by
        // 1E-8: about 0.02 for xa = 1000.
        if (Frequence_Actif && c == 3) pas = std::fabs(xa - 1 / (1 / xa - 1E-8)) * 2;
        // A zero or NaN step would give no usable band, so the calibre's span over 4095 replaces
        // it: -10 to 10 gives about 0.0049.
        if (pas == 0 || std::isnan(pas)) {
            double mn = 0, mx = 0;
            OleCheck(calibre->Get_MinAnalogique(&mn));
            OleCheck(calibre->Get_MaxAnalogique(&mx));
            pas = (mx - mn) / 4095;
        }
        if (c >= 0 && c < 8 && fEthan[c]) {
            bas = x - 0.005;
            haut = x + 0.005;
        } else {
            OleCheck(e->Convertir(xa + Tab_ErreurLSB[c] * pas, &haut));
            OleCheck(e->Convertir(xa - Tab_ErreurLSB[c] * pas, &bas));
        }
    }
    const double elargi = std::fabs(haut - bas) / 100;
    haut += elargi;
    bas -= elargi;
}

void TAcquisitionMoindrePoint::DeciderPoints() {
    bool unHors = false;
    for (int32_t p = 0; p < NbVoie; ++p) {
        const size_t c = static_cast<size_t>(ListeIndice[p]);
        const double t = Tab_PtrSourceX[c], y = Tab_PtrSourceY[c];
        const int32_t k = Tab_NBPointActu[c] - 1;
        bool hors = false;
        // A NaN breaks the line, which restarts with the next real value, but does not ask for a
        // point by itself. It is stored as NaN if a point is due for another reason.
        if (std::isnan(y)) {
            TabPointX[c] = t;
            TabPointY[c] = NaNPirox;
            LMR[c].Init();
        } else {
            double a = 0, b = 0, r = 0;
            LMR[c].Calcul(a, b, t, y, r);
            // A line of fewer than 2 samples (just after a missing value) is no model yet.
            if (k < 2 || LMR[c].NbPoint() < 2) {
                a = 0;
                b = y;
            } else if (k < ValeurMaxNbMesure) {
                double bas = 0, haut = 0;
                CalculerBande(p, a * t + b, bas, haut);
                double limite = fQ7 ? 1.0 : 0.5;
                if (Frequence_Actif && c == 3) limite = 5.0;
                hors = y < bas || y > haut || r > limite;
                const int32_t lux = indexLux >= 0 ? ListeIndice[indexLux] : -1;
                // Beside a CO2 or O2 sensor, the light channel drops the line test once it has two
                // valid points: it asks for a point when it is 500 or more from its last stored
                // value. After 1000, a reading of 1400 is ignored and 1500 is kept.
                if ((indexCO2 != -1 || indexO2 != -1) && p == indexLux && Tab_NBPointValide[lux] > 1) {
                    const double dernier = FParent.Tab_PtrCY[c][Tab_NBPointValide[c] - 1];
                    hors = std::fabs(dernier - y) >= 500;
                }
            } else {
                hors = true;
            }
            TabPointX[c] = t;
            // The stored value is the line's value at t, not the sample; the two agree while a = 0
            // and b = y.
            TabPointY[c] = a * t + b;
        }
        Tab_PointHorsModelisation[c] = hors;
        unHors = unHors || hors;
    }
    if (!unHors) return;
    // One departure makes all channels store a point at the same abscissa, so their lines must all
    // restart together.
    for (int32_t p = 0; p < NbVoie; ++p) {
        const size_t c = static_cast<size_t>(ListeIndice[p]);
        Tab_PointHorsModelisation[c] = true;
        LMR[c].Init();
    }
}

void TAcquisitionMoindrePoint::Stocker(bool tous) {
    std::vector<int32_t> stockes;
    for (int32_t p = 0; p < NbVoie; ++p) {
        const int32_t c = ListeIndice[p];
        if (!tous && !Tab_PointHorsModelisation[c]) continue;
        StockePoint(p, TabPointX[c], TabPointY[c]);
        Tab_NBPointActu[c] = 0;
        // The curve's LSB follows the CO2 range seen so far: 0.04 to 0.11 gives 0.07 / 7 = 0.01.
        // The first value gives a range of 0, hence the lower limit of 0.0035.
        if (p == indexCO2 && !std::isnan(TabPointY[c])) {
            MaxCO2 = std::max(MaxCO2, TabPointY[c]);
            MinCO2 = std::min(MinCO2, TabPointY[c]);
            ComPtr<ICourbe1D> y;
            OleCheck(FParent.Tab_C[static_cast<size_t>(c)]->Get_Y(y.Put()));
            OleCheck(y->Set_LSB(std::clamp((MaxCO2 - MinCO2) / 7, 0.0035, 0.025)));
        }
        stockes.push_back(p);
    }
    // Notifications wait until the whole row is stored, so none goes out while some channels still
    // lack their point.
    for (int32_t p : stockes)
        AvertirPoint(p);
}
