// Sensors of the inputs: detection of changes, linking of each input to its sensor, user sensors.
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "core/base/texte/fctguid.h"

using namespace textesacquisition;

namespace {
// Library-wide: a search never runs inside another one.
bool gRechercheEnCours = false;

// Bit word of the detection text of notification 8.
class TFlagCapteur {
public:
    explicit TFlagCapteur(int32_t v = 0) : fValeur(v) {}
    // Sets or clears one bit and leaves the others alone, so the order of the calls for one input
    // doesn't matter.
    void SetByIndex(int bit, bool v) {
        if (v)
            fValeur |= 1 << bit;
        else
            fValeur &= ~(1 << bit);
    }
    bool GetByIndex(int bit) const { return (fValeur >> bit) & 1; }
    int32_t Valeur() const { return fValeur; }

private:
    int32_t fValeur;
};
} // namespace

// Inputs share a channel in pairs. On an RX4 the pairs don't follow the channel order: 2 and 3 are
// on channel 2, 4 and 5 on channel 1. Elsewhere the channel repeats every four inputs, so input 6
// is on channel 2. The result is -1 for a negative number and, on an RX4, for anything above 7.
int32_t TSurnevo::CanalCapteur(int32_t n) const {
    if (EstRX4()) {
        switch (n) {
        case 0:
        case 1: return 0;
        case 2:
        case 3: return 2;
        case 4:
        case 5: return 1;
        case 6:
        case 7: return 3;
        default: return -1;
        }
    }
    return n >= 0 ? n % 4 : -1;
}

bool TSurnevo::EstSecondeEntree(int32_t n) const {
    // In the RX4 pairs of CanalCapteur the first input is 0, 2, 5 or 7, so the order is reversed
    // in the pairs 4-5 and 6-7. The range isn't checked here: any other number, even -1, counts as
    // a second input.
    if (EstRX4()) return !(n == 0 || n == 2 || n == 5 || n == 7);
    return n > 3;
}

int32_t TSurnevo::CapteurUtilisateur(int32_t n) const {
    if (n < 0 || n >= NB_VOIES) return -1;
    const size_t i = static_cast<size_t>(n);
    int32_t k = FTableauIdfCapteurUser[i];
    // A stored GUID takes precedence over the stored index: the position is looked up again in the
    // document at each call, and the index only serves while the GUID is null.
    if (!FTableauGuidCapteurUser[i].IsNull()) k = capteurdocument::IndexUtilisateur(FEdition.Get(), FTableauGuidCapteurUser[i]);
    return k;
}

// On a voltmeter the user sensor chosen for the input takes the place of the detected one; this is
// the test for that case.
bool TSurnevo::CapteurUsrSurCptVoltmetre(int32_t n) const {
    return IdMateriel(n) == ID_VOLTMETRE && CapteurUtilisateur(n) >= 0;
}

std::optional<TCapteurDocument> TSurnevo::CapteurDeLEntree(int32_t n, bool avecVoltmetre) const {
    // The hardware sensor comes from the code kept by the last search, whereas the voltmeter test
    // below reads the identifier again. The number n must already be a valid input.
    std::optional<TCapteurDocument> c =
        capteurdocument::Materiel(FEdition.Get(), FTableauIdfCapteur[static_cast<size_t>(n)]);
    const int32_t k = CapteurUtilisateur(n);
    const bool voltmetre = avecVoltmetre && CapteurUsrSurCptVoltmetre(n);
    if ((!c && k >= 0) || voltmetre) {
        std::optional<TCapteurDocument> u = capteurdocument::Utilisateur(FEdition.Get(), k);
        // In the voltmeter case a missing user sensor keeps the found one.
        if (u || !voltmetre) c = u;
    }
    return c;
}

HRESULT TSurnevo::Get_CapteurUtilisateur(int32_t entree, int32_t* out) noexcept {
    return SafeCall([&] {
        // The method is noexcept, so the error has to be thrown inside SafeCall.
        if (entree < 0 || entree >= NB_VOIES)
            throw EOleSysError(RemplaceS(_("Numéro d'entrée incorrect : %s (0 à 15)"), std::to_string(entree)),
                               CODE_INFORMATION);
        *out = CapteurUtilisateur(entree);
    });
}

HRESULT TSurnevo::Set_CapteurUtilisateur(int32_t entree, int32_t index) noexcept {
    return SafeCall([&] {
        if (entree < 0 || entree >= NB_VOIES)
            throw EOleSysError(RemplaceS(_("Numéro d'entrée incorrect : %s (0 à 15)"), std::to_string(entree)),
                               CODE_INFORMATION);
        const size_t i = static_cast<size_t>(entree);
        FTableauIdfCapteurUser[i] = index;
        // Index and GUID are written together because CapteurUtilisateur reads the GUID first. If
        // no user sensor has this index, the null GUID makes it return the index just stored, not
        // the previous sensor.
        std::optional<TCapteurDocument> u = capteurdocument::Utilisateur(FEdition.Get(), index);
        FTableauGuidCapteurUser[i] = u ? u->IDF : GUID_NULL;
    });
}

HRESULT TSurnevo::ChercheCapteur() noexcept {
    return SafeCall([&] { RechercheCapteurs(); });
}

// Compares the code of each input with the one kept from the previous search. If one differs, the
// inputs are linked again and notification 8 is sent.
void TSurnevo::RechercheCapteurs() {
    if (gRechercheEnCours || !FDetectionCapteurActive) return;
    // Reset before the card test, so that without a card the count is 0 and not that of an earlier
    // search.
    fNombreAncienCapteur = 0;
    if (!FCarteOK || FEmpecheDetectionCapteur) return;
    gRechercheEnCours = true;
    // The global flag stops searches from every object, this one only those of this object. Both
    // are lowered after the catch, so a failure doesn't block later searches.
    FEmpecheDetectionCapteur = true;
    try {
        std::string texteIdf, texteFlags;
        const int32_t nb = NombreEntree();
        for (int32_t n = 0; n < nb; ++n) {
            const size_t i = static_cast<size_t>(n);
            TFlagCapteur flags;
            const int32_t materiel = IdMateriel(n);
            int32_t code = materiel;
            const int32_t k = CapteurUtilisateur(n);
            // A user sensor only gives the code when no hardware is identified: user sensor 3
            // gives 65539.
            if (code == 0 && k >= 0) code = 65536 + k;
            // Bit 0 means changed, bit 1 user sensor, bit 2 hardware. A sensor just plugged in
            // gives 1 + 4 = 5, a user sensor just chosen 1 + 2 = 3, an input still empty 0.
            flags.SetByIndex(0, FTableauIdfCapteur[i] != code);
            flags.SetByIndex(2, code != 0 && materiel == code);
            flags.SetByIndex(1, code != 0 && code == 65536 + k);
            std::optional<TCapteurDocument> c = capteurdocument::Materiel(FEdition.Get(), code);
            if (!c && k >= 0) c = capteurdocument::Utilisateur(FEdition.Get(), k);
            if (c && !c->Virtuel && !flags.GetByIndex(0)) ++fNombreAncienCapteur;
            // Stays raised if a later input throws, so the next search still does the linking even
            // though the codes already stored no longer differ.
            if (flags.GetByIndex(0)) FNouveauCapteur = true;
            texteIdf += std::to_string(code) + "\r";
            texteFlags += std::to_string(flags.Valeur()) + "\r";
            FTableauIdfCapteur[i] = code;
        }
        if (FNouveauCapteur) {
            FNouveauCapteur = false;
            EtablirLiaisonEntreeCapteur();
            // Sent after the linking, so the inputs already carry their new names. Flags come
            // first, then the codes, each value ended by a carriage return: a new sensor of code
            // 12 on input 0 and nothing on input 1 give "5\r0\r/12\r0\r".
            Avertir(0, 0, texteFlags + "/" + texteIdf, 8);
        }
    } catch (...) {
        // A failed search is retried at the next idle time.
    }
    FEmpecheDetectionCapteur = false;
    gRechercheEnCours = false;
}

void TSurnevo::EtablirLiaisonEntreeCapteur() {
    if (!FCarte) return;
    const int32_t nb = NombreEntree();
    for (int32_t n = 0; n < nb; ++n) {
        const size_t i = static_cast<size_t>(n);
        ComPtr<IEntrees> e = Entree(n);
        if (!e) continue;
        std::optional<TCapteurDocument> c;
        // With detection off, c stays empty and the user sensor, if there is one, is used.
        if (FDetectionCapteurActive) c = capteurdocument::Materiel(FEdition.Get(), IdMateriel(n));
        // A code of -1 drops the user sensor of the input. GUID and index must both go before
        // CapteurUtilisateur is called, or it would still find the sensor.
        if (FTableauIdfCapteur[i] == -1 && FTableauIdfCapteurUser[i] >= 0) {
            FTableauGuidCapteurUser[i] = GUID_NULL;
            FTableauIdfCapteurUser[i] = -1;
        }
        const int32_t k = CapteurUtilisateur(n);
        const bool voltmetre = CapteurUsrSurCptVoltmetre(n);
        if ((!c && k >= 0) || voltmetre) {
            std::optional<TCapteurDocument> u = capteurdocument::Utilisateur(FEdition.Get(), k);
            if (u || !voltmetre) c = u;
        }
        std::string nomActuel;
        // Read before Set_Nom, since the tests below compare the old name with the new one.
        OleCheck(e->Get_Nom(&nomActuel));
        if (c && !c->Virtuel) {
            OleCheck(e->Set_Formule(c->Formule));
            OleCheck(e->Set_ListeCoeff(c->ListeCoeff));
            OleCheck(e->Set_FormuleInverse(c->FormuleInverse));
            OleCheck(e->Set_ListeCoeffInverse(c->ListeCoeffInverse));
            // The XY name and unit belong to the previous sensor once the name changes. The first
            // linking after a file is read keeps them.
            if (nomActuel != c->NomCourbe && !FPremiereDtectionApresLectureFicher) {
                FNomPourXY[i].clear();
                FUnitePourXY[i].clear();
            }
            OleCheck(e->Set_Nom(c->NomCourbe));
            OleCheck(e->Set_Unite(c->UniteCourbe));
        } else {
            std::string nomDefaut;
            OleCheck(e->Get_NomDefaut(&nomDefaut));
            const std::string ea = TxtEA() + std::to_string(n);
            // Only the first three characters are compared, so a default name that starts like the
            // numbered input text leaves the XY name and unit in place.
            if (nomDefaut.substr(0, 3) != ea.substr(0, 3) && nomActuel != nomDefaut) {
                FNomPourXY[i].clear();
                FUnitePourXY[i].clear();
            }
            OleCheck(e->Set_Nom(nomDefaut));
            OleCheck(e->Set_Unite(nomDefaut == "I" ? UNITE_AMPERE : UNITE_VOLT));
            // Without a sensor, or with a virtual one, no conversion formula of an earlier sensor
            // may remain.
            OleCheck(e->Set_Formule(""));
            OleCheck(e->Set_FormuleInverse(""));
        }
    }
    // Lowered after the loop so that the exemption covers all the inputs; a call without a card
    // returns earlier and leaves it for the next one.
    FPremiereDtectionApresLectureFicher = false;
}

HRESULT TSurnevo::AvertissementSuppr(int32_t typeCadencement, WordBool* out) noexcept {
    return SafeCall([&] {
        *out = WB_FALSE;
        if (!FCarte || FAjouteCourbe || !ChangementClasse(TypeCadencementPrec, typeCadencement)) return;
        // The curve list may be shorter than the number of inputs, hence the smaller of the two.
        const int32_t nb = std::min<int32_t>(NombreEntree(), static_cast<int32_t>(FlisteIDFEntree.size()));
        for (int32_t n = 0; n < nb; ++n) {
            ComPtr<ICourbe2D> c = CourbeParTexte(FlisteIDFEntree[static_cast<size_t>(n)]);
            int32_t points = 0;
            if (c) OleCheck(c->NbData(&points));
            if (points > 0) {
                *out = WB_TRUE;
                return;
            }
        }
    });
}

// Step by step and XY are each a class of their own, and the other modes form a single one. Going
// from step by step to XY is a change, going between two ordinary modes is not, and TC_Autre on
// either side never is.
bool TSurnevo::ChangementClasse(int32_t avant, int32_t apres) {
    if (avant == TC_Autre || apres == TC_Autre) return false;
    auto classe = [](int32_t m) { return (m == TC_PasAPas || m == TC_XY) ? m : 0; };
    return classe(avant) != classe(apres);
}
