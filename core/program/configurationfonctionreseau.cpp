/*
 * Copies the shared configuration values into plain fields that the rest of the program can read
 * without a lookup or an exception. MAJ refills them in one pass, deriving the edition flags from
 * the software name and the others from keys or from those edition flags. A value changed through
 * SetValue alone reaches its field at the next MAJ, whereas the two setters here update both
 * together. The power and frequency modes also depend on the current card, so they are worked out
 * on request.
 */
#include "core/program/configurationfonctionreseau.h"

#include "core/program/cartes.h"

#include <cmath>

namespace {
std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
} // namespace

TConfiguration_Fonction_Reseau::TConfiguration_Fonction_Reseau(const std::string& aNomLogiciel,
                                                               const std::string& aNomFichier_Option,
                                                               const std::string& aNomFichier_Fonction)
    : TConfiguration_Fonction(aNomLogiciel, true, aNomFichier_Option, aNomFichier_Fonction) {
    FSaveOnDestroy = false;
}

// A key the edition does not declare, or whose value does not convert, reads as off / 0 here: the
// cached flags never stop the program.
bool TConfiguration_Fonction_Reseau::Booleen(TTypeFonction f) {
    try {
        return GetValueBoolean(f);
    } catch (const std::exception&) {
        return false;
    }
}

int32_t TConfiguration_Fonction_Reseau::Entier(TTypeFonction f) {
    try {
        return GetValueInteger(f);
    } catch (const std::exception&) {
        return 0;
    }
}

void TConfiguration_Fonction_Reseau::MAJ() {
    FDEFINE_Carte = Booleen(Fct_Carte);
    FMesureAutoReduit = Booleen(Fct_MesureAutoReduit);
    FModelisation_Estimation = Booleen(Fct_Modelisation_Estimation);
    FModedifferentiel = Booleen(Fct_Modedifferentiel);
    FMinichronometre = Booleen(Fct_Minichronometre);
    FDEFINE_Nerf = Booleen(Fct_Etudedesnerf);

    std::string nom = Majuscules(NomLogiciel());
    // Done before the comparison below, so the plain name sets FDEFINE_PRO.
    if (nom == "PIROX") nom = "PIROXPRO";
    // Same order as NomsEditions, since the loop pairs them by position: index 8 ties
    // FDEFINE_GKORDAVI to "PiroxKordavi". A name outside the table leaves the ten flags false.
    bool* editions[10] = {&FDEFINE_PRO,   &FDEFINE_BIO,  &FDEFINE_Junior, &FDEFINE_QXL,      &FDEFINE_CHIM,
                          &FDEFINE_SCOPE, &FDEFINE_SPEC, &FDEFINE_MOTEUR, &FDEFINE_GKORDAVI, &FDEFINE_VORSA};
    for (size_t k = 0; k < 10; ++k)
        *editions[k] = nom == Majuscules(NomsEditions[k]);
    // Must follow the loop, which has just set the edition flags combined here.
    FDEFINE_FrameAcquisition = FDEFINE_PRO || FDEFINE_BIO || FDEFINE_Junior || FDEFINE_QXL || FDEFINE_MOTEUR;
    FDEFINE_FrameEmmission = FDEFINE_PRO || FDEFINE_BIO || FDEFINE_Junior || FDEFINE_QXL;

    FDEFINE_FeuilleCalcul = Booleen(Fct_Feuilledecalcul);
    FDEFINE_TABLEUR = Booleen(Fct_Tableur);
    FDEFINE_AVI = Booleen(Fct_AVI);
    FDEFINE_AFFICHEUR = Booleen(Fct_Afficheurs);
    FDEFINE_MODELISATION = Booleen(Fct_Modelisation);
    // Taken from the edition, not from a key, as is FDEFINE_PasAFFICHEURAnalogique below.
    FDEFINE_PasChoixMosaique = FDEFINE_VORSA;
    FDEFINE_FFT = Booleen(Fct_FFT);
    FDEFINE_ExcecuterCorvalin = Booleen(Fct_ExcecuterCorvalin);
    FDEFINE_ExporterCorvalin = Booleen(Fct_ExporterCorvalin);
    FDEFINE_PasAFFICHEURAnalogique = FDEFINE_VORSA;
    FDEFINE_MARQUEURS_PRESENTS_SUR_AFFICHEUR = Booleen(Fct_Afficheurs_Marqueurvisible);
    FDEFINE_MODELISATION_GRAPHIQUE = Booleen(Fct_Modelisation_Graphique);
    FMarqueur_Acquisition = Booleen(Fct_MarqueurAcquisition);
    fCapture_Video = Booleen(Fct_CaptureVideo);
    FAcq_Temporel = Booleen(Fct_Temporelle);
    FAcq_Temporel_TRMS = Booleen(Fct_Temporelle_Trms);
    FAcq_Temporel_Periodique = Booleen(Fct_Temporelle_Periodique);
    FAcq_XY = Booleen(Fct_XY);
    FAcq_PasAPas_Normal = Booleen(Fct_PasaPas);
    FAcq_PasAPas_Titrage = Booleen(Fct_PasAPas_Titrage);
    FModuleSortie = Booleen(Fct_Sortie);
    FModuleLogique = Booleen(Fct_Logique);
    FArrondirTempsTotal = Booleen(Fct_ArrondirTempsTotal);
    FTypeNotation = Entier(Fct_TypeNotation);
    FDetectionCapteur = Booleen(Fct_DetectionCapteur);
    FNomSkin = GetValueString(Fct_NomSkin);
    fSeuilMin = Entier(Fct_SeuilMin);
    fSeuilMax = Entier(Fct_SeuilMax);
    double zero = 0;
    try {
        zero = GetValueDouble(Fct_SeuilZero);
    } catch (const std::exception&) {
        zero = 0;
    }
    // The key holds a number of decimals, turned into a threshold: 3 gives 0.001, 2.5 rounds to 2
    // and gives 0.01, 3.5 rounds to 4 and gives 0.0001. An unreadable key counts as 0 and gives 1.
    fSeuilZero = std::pow(10.0, -std::nearbyint(zero)); // halves to even (default rounding mode)
    FUnitesAutomatiques = Booleen(Fct_UnitesAutomatiques);
    FReticulePrecisionLimite = Booleen(Fct_ReticulePrecisionLimite);
    FAcq_Wattmetre = Booleen(Fct_Wattmetre);
    FAcq_Frequencemetre = Booleen(Fct_FrequenceMetre);
}

bool TConfiguration_Fonction_Reseau::Acq_Wattmetre() const {
    // The card is tested at each call, so a change of card takes effect without another MAJ.
    return FAcq_Wattmetre && TIndexCarteEstQ7();
}

bool TConfiguration_Fonction_Reseau::Acq_Frequencemetre() const {
    return FAcq_Frequencemetre && TIndexCarteEstRX4();
}

void TConfiguration_Fonction_Reseau::SetDetectionCapteur(bool b) {
    // Field and stored value change together; with the field alone, the next MAJ would bring the
    // old value back.
    FDetectionCapteur = b;
    SetValue(Fct_DetectionCapteur, b);
}

void TConfiguration_Fonction_Reseau::SetNomSkin(const std::string& nom) {
    FNomSkin = nom;
    SetValue(Fct_NomSkin, nom);
}
