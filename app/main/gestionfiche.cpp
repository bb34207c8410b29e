/*
 * Makes the program's windows on demand, owns them, passes curve changes on to those that exist,
 * and saves and reads their blocks in the document. A window's number is its position in three
 * parallel arrays: the descriptions of Table, the factories of Fabriques and the pointers of
 * TableauDeFiche. Lire hands each block to its window, or keeps the block's text when no window
 * can be made, and Ecrire later writes whichever of the two it finds. The factories live outside
 * the registry object, so they outlast both Init and LibereGestionFiche.
 */
#include "app/main/gestionfiche.h"

#include "app/graph/fichelettregrecque.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/xml/fichierblocs.h"

#include <memory>
#include <utility>

namespace {

// Built on the first call, so a class can be registered at any time, even during static
// initialisation.
std::array<TGestionFiche::TFabrique, TGestionFiche::NombreFiches>& Fabriques() {
    static std::array<TGestionFiche::TFabrique, TGestionFiche::NombreFiches> f;
    return f;
}

// Apart from GestionFiche so that LibereGestionFiche can empty the pointer without first making a
// registry.
std::unique_ptr<TGestionFiche>& Registre() {
    static std::unique_ptr<TGestionFiche> r;
    return r;
}

// Tested before the casts to size_t, which would turn -1 into a huge index.
bool IndexValide(int n) { return n >= 0 && n < TGestionFiche::NombreFiches; }

// The element of a tag in a document text, "<tag " to "</tag>"; empty when absent.
std::string Element(const std::string& texte, const std::string& tag) {
    // The space after the tag matters: "<BLOC-DERIVEE " does not match "<BLOC-DERIVEESECONDE ".
    const std::string ouvrante = "<" + tag + " ", fermante = "</" + tag + ">";
    size_t d = texte.find(ouvrante);
    // "<BLOC-X " also begins "<BLOC-X FICHE ": skip those for the window's own tag.
    while (d != std::string::npos && tag.find(" FICHE") == std::string::npos &&
           texte.compare(d + ouvrante.size(), 6, "FICHE ") == 0)
        d = texte.find(ouvrante, d + 1);
    if (d == std::string::npos) return {};
    // Searched from d, so that a closing tag standing before the element is not taken. An element
    // left unclosed counts as absent.
    const size_t f = texte.find(fermante, d);
    if (f == std::string::npos) return {};
    return texte.substr(d, f + fermante.size() - d);
}

} // namespace

const std::array<TDataPourFiche, TGestionFiche::NombreFiches>& TGestionFiche::Table() {
    // The order fixes the window numbers, so an insertion shifts the ones after it. NombreFiches
    // must follow the list: missing entries would hold null pointers, from which Ecrire and Lire
    // would build a std::string. The block names are looked for in documents, so a renamed one is
    // no longer found in those already saved. N_ just marks the text; Lire translates it.
    static const std::array<TDataPourFiche, NombreFiches> t = {{
        {"TFicheCapteur", "", ""},
        {"TFicheMosaique", "", ""},
        {"TFicheProprieteCourbe", "", ""},
        {"TFicheOption", "", ""},
        {"TFicheFeuilleDeNote", "BLOC-FEUILLE DE NOTE", N_("La feuille de notes")},
        {"TFicheUnite", "", ""},
        {"TFicheDerivee", "BLOC-DERIVEE", N_("La fiche dérivée")},
        {"TFicheCalculDroite", "BLOC-CALCULDROITE", N_("La fiche Calcul de droite")},
        {"TFicheIntegrale", "BLOC-INTEGRALE", N_("La fiche intégrale")},
        {"TFicheMarqueurAcquisition", "", ""},
        {"TFicheStatistique", "BLOC-STATISTIQUE", N_("La fiche statistiques")},
        {"TFicheFrequenceCaridiaque", "BLOC-FREQUENCE CARDIAQUE", N_("La fiche fréquence cardiaque")},
        {"TFicheDebitToVolume", "BLOC-DEBIT VOLUME", N_("La fiche de conversion du débit en volume")},
        {"TFicheDebitToCycleRespiratoire", "BLOC-DEBIT CYCLE RESPIRATOIRE",
         N_("La fiche de conversion du débit en cycle respiratoire")},
        {"TFicheChronometre", "BLOC CHRONOMETRE", N_("Le chronomètre")},
        {"TFicheAVI", "BLOC-AVI", N_("Le réglage de l'AVI")},
        {"TFicheLissage", "BLOC-LISSAGE", N_("Le lissage")},
        {"TFicheVolumeAirCumul", "BLOC-VolumeAirCumul", N_("La fiche du volume d'air cumulé")},
        {"TFicheO2Cumul", "BLOC-O2Cumul", N_("La fiche du O2 cumulé")},
        {"TFicheVO2Cumul", "BLOC-VO2Cumul", N_("La fiche du VO2 cumulé")},
        {"TFicheVO2Max", "BLOC-VO2Max", N_("La fiche du VO2Max")},
        {"TFicheDetecteurCrete", "BLOC-DETECTEUR DE CRETE", N_("La fiche détecteur de crêtes")},
        {"TFicheModelisation", "BLOC-MODELISATION", N_("La modélisation")},
        {"TFicheLogique", "", ""},
        {"TFicheTimer", "", ""},
        {"TFicheO2Consomme", "BLOC-O2Consomme", N_("La fiche du O2 consommé")},
        {"TFicheFiltrage", "BLOC-Filtrage", N_("La fiche de filtrage")},
        {"TFicheIntensiteRespiratoire", "BLOC-IntensiteRespiratoire", N_("La fiche de l'intensité respiratoire")},
        {"TFicheRotationLibre", "BLOC-RotationLibre", N_("la fiche de rotation libre")},
        {"TFicheAnimationMoteur", "BLOC-ANIMATION MOTEUR", N_("la fiche d'animation du moteur")},
        {"TFicheDeriveeSeconde", "BLOC-DERIVEESECONDE", N_("La fiche dérivée seconde")},
        {"TFicheVecteurs", "BLOC-VECTEURS", N_("Les vecteurs")},
        {"TFicheFFT", "BLOC-FFT", N_("La fiche de la FFT")},
        {"TFicheChoixSynthese", "BLOC-SYNTHESE-CHOIX", N_("La fiche choix Synthèse")},
        {"TFicheSyntheseSinusCosinus", "BLOC-SYNTHESE-SINUS-COSINUS", N_("La fiche Synthèse depuis séries sinus et cosinus")},
        {"TFicheSyntheseNouveauSpectre", "BLOC-SYNTHESE-NOUVEAU-SPECTRE", N_("La fiche Synthèse depuis nouveau spectre")},
        {"TFicheSyntheseAmpliArgument", "BLOC-SYNTHESE-AMPLITUDE-PHASE", N_("La fiche Synthèse depuis amplitude et phase")},
        {"TFicheSyntheseCourbe", "BLOC-SYNTHESE-COURBE", N_("La fiche Synthèse depuis Courbe")},
        {"TFicheEquaDiff", "BLOC-EQUADIFF", N_("La fiche des équations différentielles")},
        {"TFicheProprieteConstante", "", ""},
        {"TFicheInterpolation", "BLOC-Interpolation", N_("la fiche interpolation")},
        {"TFicheTriCourbe", "BLOC-Tri Courbe", N_("la fiche de tri des courbes")},
        {"TFicheRampe", "BLOC-Rampe", N_("la fiche de remplissage par rampe")},
        {"TFicheSpectrogramme", "BLOC-Spectrogramme", N_("la fiche spectrogramme")},
        {"TFicheCinetiqueSpectrale", "BLOC-Cinetique Spectrale", N_("la fiche cinétique spectrale")},
        {"TFicheSipper", "", ""},
        {"TFicheSpectreTempsReel", "", ""},
        {"TFicheConcentrationDeduite", "BLOC-CONCENTRATIONDEDUITE", N_("La fiche Concentration déduite")},
    }};
    return t;
}

TGestionFiche::TFabrique TGestionFiche::EnregistreClasse(int n, TFabrique fabrique) {
    if (!IndexValide(n)) return {};
    // The former factory goes back to the caller, who can restore it later. A window already made
    // stays as it is.
    return std::exchange(Fabriques()[static_cast<size_t>(n)], std::move(fabrique));
}

bool TGestionFiche::ClasseEnregistree(int n) { return IndexValide(n) && Fabriques()[static_cast<size_t>(n)]; }

TGestionFiche::~TGestionFiche() { Init(); }

TFicheBaseSkin* TGestionFiche::Existante(int n) const {
    return IndexValide(n) ? TableauDeFiche[static_cast<size_t>(n)] : nullptr;
}

TFicheBaseSkin* TGestionFiche::FicheParIndex(int n) {
    if (!IndexValide(n)) return nullptr;
    // A reference to the slot, so the assignment below stores the window. The slot is still null
    // while the factory runs: a factory that asked for its own number would recurse without end.
    // If it gives null, the next call tries again.
    TFicheBaseSkin*& f = TableauDeFiche[static_cast<size_t>(n)];
    if (!f && Fabriques()[static_cast<size_t>(n)]) {
        f = Fabriques()[static_cast<size_t>(n)]();
        if (f) {
            // The table keeps a raw pointer, so closing must hide the window and not destroy it.
            f->CacherALaFermeture = true;
            // From now on the window writes its own block, and the text kept for it is obsolete.
            FBlocsConserves.erase(n);
            AffecteMenuLettresGrecques(f);
        }
    }
    return f;
}

// Like the three methods below, reaches just the windows already made; none is created to be told.
void TGestionFiche::VerifieNomCourbe() {
    for (TFicheBaseSkin* f : TableauDeFiche)
        if (f) f->VerifieNomCourbe();
}

void TGestionFiche::VerifCourbe(const std::string& aIDF) {
    for (TFicheBaseSkin* f : TableauDeFiche)
        if (f) f->VerifieCourbe(aIDF);
}

void TGestionFiche::CourbeModifier(const std::string& aString) {
    for (TFicheBaseSkin* f : TableauDeFiche)
        if (f) f->CourbeModifier(aString);
}

void TGestionFiche::MettreAJourNotation() {
    for (TFicheBaseSkin* f : TableauDeFiche)
        if (f) f->MettreAJourNotation();
}

void TGestionFiche::Ecrire(const std::string& aNomFichier) {
    for (int n = 0; n < NombreFiches; ++n) {
        const std::string tag = Table()[static_cast<size_t>(n)].NomBlocENR;
        if (tag.empty()) continue;
        // A window that exists takes precedence over a kept block; with neither, nothing is
        // written for this number.
        if (TFicheBaseSkin* f = TableauDeFiche[static_cast<size_t>(n)]) {
            f->Ecrire(aNomFichier, tag, false);
        } else if (auto it = FBlocsConserves.find(n); it != FBlocsConserves.end()) {
            fichierblocs::EcritFichier(aNomFichier, {it->second}, false);
        }
    }
}

std::string TGestionFiche::Lire(const std::string& aTexte) {
    std::string erreurs;
    // Blocks kept from a former document must not end up in this one. The windows are not emptied
    // here: one whose tag is absent keeps its contents until Init.
    FBlocsConserves.clear();
    for (int n = 0; n < NombreFiches; ++n) {
        const TDataPourFiche& d = Table()[static_cast<size_t>(n)];
        const std::string tag = d.NomBlocENR;
        // A plain substring test that spares making windows for nothing. It does not prove that
        // the block is there: "BLOC-DERIVEE" is also found inside "BLOC-DERIVEESECONDE".
        if (tag.empty() || aTexte.find(tag) == std::string::npos) continue;
        // One try per window: a failure in its creation or its reading adds a line to the report,
        // and the loop goes on with the next number.
        try {
            if (TFicheBaseSkin* f = FicheParIndex(n)) {
                f->Lire(aTexte, tag);
            } else {
                // Two elements may belong to a window, "BLOC-X FICHE" and "BLOC-X". They are kept
                // as one text, in that order, and either may be missing.
                const std::string blocs = Element(aTexte, tag + " FICHE") + Element(aTexte, tag);
                if (!blocs.empty()) FBlocsConserves[n] = blocs;
            }
        } catch (const std::exception&) {
            erreurs += i18n::_(d.ErreurENR) + "\r\n";
        }
    }
    return erreurs;
}

void TGestionFiche::Init() {
    // By reference, so that the slot itself becomes null and FicheParIndex makes a new window next
    // time. Pointers obtained earlier from FicheParIndex or Existante dangle after this.
    for (TFicheBaseSkin*& f : TableauDeFiche) {
        delete f;
        f = nullptr;
    }
    FBlocsConserves.clear();
}

TGestionFiche& GestionFiche() {
    // Also makes a new, empty registry after LibereGestionFiche; a reference taken before that
    // call must not be used again.
    if (!Registre()) Registre() = std::make_unique<TGestionFiche>();
    return *Registre();
}

// Deletes the windows at a moment the program chooses, through the destructor and Init, instead of
// leaving them to static destruction. Does nothing when no registry was made.
void LibereGestionFiche() { Registre().reset(); }
