/*
 * Gives the framework's inputs, ranges, logic ports and output their PCI behaviour, mostly by
 * passing calls on to the card's engine. A reading starts as the engine's raw word and goes
 * through the base class conversions, with the CO2 offset added to or taken from the result where
 * it applies. Range changes run the base setter first and then have direct access restarted. The
 * methods are noexcept and report through an HRESULT, hence the SafeCall around the bodies that
 * can throw.
 */
#include "drivers/pci/entree_pci.h"

#include "drivers/pci/carte_pci.h"

TEntree_PCI::TEntree_PCI(TCarte_PCI* aParent) : TEntree(aParent), FCartePCI(aParent) {}

// Only the standard name is extended, so a renamed input keeps its name: in differential mode
// input 1 turns "EA1" into "EA15", for the pair 1 and 5.
std::string TEntree_PCI::NomDifferentiel(const std::string& nom) const {
    if (FCartePCI->ModeDifferentiel() && nom == "EA" + std::to_string(FNumeroEntree))
        return nom + std::to_string(FNumeroEntree + 4);
    return nom;
}

HRESULT TEntree_PCI::Get_Nom(std::string* out) noexcept {
    return SafeCall([&] { *out = NomDifferentiel(FNom); });
}

HRESULT TEntree_PCI::Get_NomDefaut(std::string* out) noexcept {
    return SafeCall([&] { *out = NomDifferentiel(FNomDefaut); });
}

// ValeurVoie starts direct access if it is not running, so a simple read can stop a run in
// progress.
HRESULT TEntree_PCI::Get_ValeurEntier(int32_t* out) noexcept {
    return SafeCall([&] { *out = FCartePCI->MoteurKaltoPCI->ValeurVoie(FNumeroEntree); });
}

HRESULT TEntree_PCI::Get_ValeurReel(double* out) noexcept {
    return SafeCall([&] {
        int32_t brut = 0;
        OleCheck(Get_ValeurEntier(&brut));
        double v = VersAnalogique(brut);
        // With FValeurReelHorsCapteur set, the value stays as VersAnalogique gives it, before the
        // sensor conversion.
        if (!FCartePCI->FValeurReelHorsCapteur) v = VersGrandeur(v);
        *out = v;
    });
}

HRESULT TEntree_PCI::Get_idFCapteur(int32_t* out) noexcept {
    return SafeCall([&] {
        TypeTableauIDFCapteur& t = TableauIDFCapteurPCI();
        // The identifiers are read again only while the card is not sampling; during sampling the
        // table's last values are returned.
        if (!FCartePCI->MoteurKaltoPCI->Echantillonne() && FCartePCI->Bora)
            FCartePCI->Bora->lireLesValeurIDF(t);
        *out = FNumeroEntree >= 0 && FNumeroEntree < 8 ? t[static_cast<size_t>(FNumeroEntree)] : 0;
    });
}

// Leaves decalage untouched when it returns false.
bool TEntree_PCI::DecaleCO2(double& decalage) const {
    const TAcquisition* a = FCartePCI->fAcquisition.get();
    if (!a || FNumeroEntree < 4 || FNumeroEntree > 7) return false;
    const size_t k = static_cast<size_t>(TAcquisition::Connecteur(FNumeroEntree));
    if (!a->fModeCO2[k]) return false;
    decalage = a->fDecalage_CO2[k];
    return true;
}

HRESULT TEntree_PCI::Convertir(double valeur, double* out) noexcept {
    return SafeCall([&] {
        OleCheck(TEntree::Convertir(valeur, out));
        double d = 0;
        if (DecaleCO2(d)) *out -= d;
    });
}

// Adds the offset before the base inverse, mirroring Convertir: with an offset of 400, a base
// result of 1000 reads 600, and 600 goes back in as 1000.
HRESULT TEntree_PCI::ConvertirInverse(double valeur, double* out) noexcept {
    return SafeCall([&] {
        double d = 0;
        if (DecaleCO2(d)) valeur += d;
        OleCheck(TEntree::ConvertirInverse(valeur, out));
    });
}

HRESULT TEntree_PCI::Set_IndexCalibreActif(int32_t index) noexcept {
    return SafeCall([&] {
        // Read before the base setter replaces it. The partner input is aligned before the
        // restart, so that one restart takes in both ranges.
        const int32_t avant = LesCalibres() ? LesCalibres()->FIndexActif : -1;
        OleCheck(TEntree::Set_IndexCalibreActif(index));
        FCartePCI->AssureCoheranceCalibrePourModeDiff(FNumeroEntree, index);
        if (avant != index) FCartePCI->RelanceAccesDirect();
    });
}

TCalibre_PCI::TCalibre_PCI(TCarte_PCI* aParent) : TCalibre(aParent), FCartePCI(aParent) {}

HRESULT TCalibre_PCI::Set_Actif(WordBool actif) noexcept {
    return SafeCall([&] {
        OleCheck(TCalibre::Set_Actif(actif));
        FCartePCI->RelanceAccesDirect();
    });
}

TLogique_PCI::TLogique_PCI(TCarte_PCI* aParent) : TLogique(aParent), FCartePCI(aParent) {}

HRESULT TLogique_PCI::Get_Direction(int32_t* out) noexcept {
    return SafeCall([&] { *out = FCartePCI->MoteurKaltoPCI->LireSensPort(FNumeroPort); });
}
HRESULT TLogique_PCI::Set_Direction(int32_t direction) noexcept {
    return SafeCall([&] { FCartePCI->MoteurKaltoPCI->ProgrammerSensPort(FNumeroPort, direction); });
}
HRESULT TLogique_PCI::Get_Valeur(int32_t* out) noexcept {
    return SafeCall([&] { *out = FCartePCI->MoteurKaltoPCI->LirePort(FNumeroPort); });
}
HRESULT TLogique_PCI::Set_Valeur(int32_t valeur) noexcept {
    return SafeCall([&] { FCartePCI->MoteurKaltoPCI->EcrirePort(FNumeroPort, valeur); });
}
HRESULT TLogique_PCI::Get_DirectionBitABit(int32_t* out) noexcept {
    // Direction per bit is not offered: it reads 0, and setting it is accepted without effect.
    return SafeCall([&] { *out = 0; });
}
HRESULT TLogique_PCI::Set_DirectionBitABit(int32_t) noexcept {
    return S_OK;
}

TSortie_PCI::TSortie_PCI(TCarte_PCI* aParent) : TSortie(aParent) {}

// This and the setters below report success and do nothing.
HRESULT TSortie_PCI::Charge() noexcept {
    return S_OK;
}
HRESULT TSortie_PCI::Set_ValeurEntier(int32_t) noexcept {
    return S_OK;
}
HRESULT TSortie_PCI::Set_ValeurReel(double) noexcept {
    return S_OK;
}
HRESULT TSortie_PCI::TouteSortieOFF() noexcept {
    return S_OK;
}
HRESULT TSortie_PCI::TouteSortieON() noexcept {
    return S_OK;
}
