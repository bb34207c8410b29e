// Names of the inputs and keyboard ordinates as the curves will show them.
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "core/base/texte/fctguid.h"

using namespace textesacquisition;

namespace {
// Builds the text lists of names and units shown for the inputs and keyboard curves, one entry per
// line. FournirNomEntree_Ex does the main work: for an input it weighs the names from the bound
// curve, the card and the active modes, then AjusteNomDifferentiel settles the "_D" ending. The
// public methods wrap it or read the curves found through the FlisteIDF lists. Lines end with CR,
// except in the paired form, which uses CR LF.
bool FinitParD(const std::string& nom) { return nom.size() > 2 && nom.compare(nom.size() - 2, 2, "_D") == 0; }

// Counts bytes: a text of 12 stays whole, one of 13 becomes its first 12 followed by "..".
std::string Coupe12(const std::string& s) { return s.size() > 12 ? s.substr(0, 12) + ".." : s; }

std::string NomY(ICourbe2D* c, bool avecIndex) {
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    std::string nom;
    OleCheck(avecIndex ? y->Get_NomAvecIndex(&nom) : y->Get_Nom(&nom));
    return nom;
}

std::string UniteY(ICourbe2D* c) {
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    std::string u;
    OleCheck(y->Get_Unite(&u));
    return u;
}
} // namespace

// Takes "_D" off the name of an input that is not differential, except for "PRESSION_D" in upper
// or lower case. In differential mode it is added only to names that begin with TxtEA(), so
// "Tension" stays as it is. ParametreAcquistion_Ex treats a changed result as a reason to replace
// the curve, so a new rule here also affects which curves are kept.
std::string TSurnevo::AjusteNomDifferentiel(const std::string& nom, bool differentiel) {
    if (!differentiel && FinitParD(nom)) {
        if (Majuscules(nom) == "PRESSION_D") return nom;
        return nom.substr(0, nom.size() - 2);
    }
    if (differentiel && !FinitParD(nom)) {
        const std::string ea = TxtEA();
        if (nom.compare(0, ea.size(), ea) == 0) return nom + "_D";
    }
    return nom;
}

// In the full list, an input that the card or the identifier list lacks gives an empty line, so
// the rank of a line is its input number. With aUniquementActive the inactive inputs are skipped
// and that match is lost. Without a card the result is empty.
std::string TSurnevo::FournirNomEntree_Ex(bool aUniquementActive, bool aAvecIndex) const {
    if (!FCarte) return {};
    const int32_t nbEntrees = NombreEntree();
    const int32_t actives = VoiesEntreeDeLaListe();
    const bool q7 = EstQ7();
    const int32_t decalage = q7 ? 1 : 0;
    const std::string ea = TxtEA();
    std::string texte;
    for (int32_t i = 0; i < NB_VOIES; ++i) {
        const bool active = (actives >> i) & 1;
        if (aUniquementActive && !active) continue;
        if (i >= nbEntrees || i >= static_cast<int32_t>(FlisteIDFEntree.size())) {
            texte += "\r";
            continue;
        }
        const size_t ii = static_cast<size_t>(i);
        const std::string& ligneIdf = FlisteIDFEntree[ii];
        ComPtr<ICourbe2D> courbe = CourbeParTexte(ligneIdf);
        std::string nomCourbe, capteurCourbe;
        if (courbe) {
            nomCourbe = NomY(courbe.Get(), aAvecIndex);
            OleCheck(courbe->Get_IDFCapteur(&capteurCourbe));
        }
        ComPtr<IEntrees> entree = Entree(i);
        std::string nomEntree;
        int32_t idMateriel = -1;
        if (entree) {
            OleCheck(entree->Get_Nom(&nomEntree));
            OleCheck(entree->Get_idFCapteur(&idMateriel));
        }
        if (i == 3 && fModeFrequence) nomEntree = TxtFrequence();
        const std::string nomXY = i == FIndexPourXY ? FNomPourXY[ii] : std::string();
        // Falls back on the stored name when an identifier is recorded but no curve is found for
        // it.
        const std::string nomPerdu = (!ligneIdf.empty() && !courbe) ? FNomPourXY[ii] : std::string();
        std::string nomKRZ;
        const int32_t canal = CanalCapteur(i);
        const bool second = EstSecondeEntree(i);
        if (canal >= 0 && canal < NB_CANAUX_CAPTEUR && FModeKRZ[static_cast<size_t>(canal)] && !q7)
            nomKRZ = second ? TxtConductivite() : TxtConductance();
        std::string nomCO2;
        if (second && canal >= 0 && canal < NB_CANAUX_CAPTEUR && FModeCO2[static_cast<size_t>(canal)] &&
            EstCapteurCO2(idMateriel))
            nomCO2 = TxtCO2Dissous();
        std::optional<TCapteurDocument> capteurDoc = capteurdocument::ParIDF(FEdition.Get(), capteurCourbe);
        TGUID g;
        const bool sansCapteurCourbe =
            capteurCourbe.empty() || !TryStringToGUID(capteurCourbe, g) || g.IsNull();
        const bool utilisateur = idMateriel == 0 && CapteurUtilisateur(i) >= 0;
        // For input 1, the default names tested next are TxtEA() followed by "1" and, for a
        // differential pair, TxtEA() followed by "15_D".
        const bool differentiel = ModeDifferentiel(i);

        // A default name of the other differential state is stale.
        if ((nomCourbe == ea + std::to_string(i) ||
             nomCourbe == ea + std::to_string(i) + std::to_string(i + 4) + "_D") &&
            FinitParD(nomCourbe) != differentiel)
            nomCourbe.clear();
        if (nomCourbe.empty() && !nomPerdu.empty()) nomCourbe = nomPerdu;

        // From here a later assignment overrides an earlier one: number, input name, curve name,
        // conductance, dissolved CO2, and last the XY name.
        std::string ligne = std::to_string(i);
        if (!nomEntree.empty() && nomEntree != std::string(1, '\0')) ligne = nomEntree;
        // The curve's name fits when its document sensor has the input's hardware identifier, or
        // when the input reports 0.
        const bool capteurAccorde = capteurDoc ? (capteurDoc->IdMateriel == idMateriel || idMateriel == 0)
                                               : idMateriel == 0;
        if (!nomCourbe.empty() && active && !utilisateur && !CapteurUsrSurCptVoltmetre(i) && capteurAccorde)
            ligne = nomCourbe;
        // With a user sensor the curve's name is shown unless it begins with the default one,
        // whose number is shifted by 1 when q7 is true: input 2 is then compared with TxtEA()
        // followed by "3".
        if (!nomCourbe.empty() && utilisateur &&
            nomCourbe.substr(0, ea.size() + 1) != ea + std::to_string(i + decalage))
            ligne = nomCourbe;
        if (!nomCourbe.empty() && !capteurDoc && !courbe && nomCourbe == FNomPourXY[ii] && idMateriel != 0)
            ligne = nomCourbe;
        if (!nomCourbe.empty() && !active && sansCapteurCourbe) ligne = nomCourbe;
        if (!nomKRZ.empty()) ligne = nomKRZ;
        if (!nomCO2.empty()) ligne = nomCO2;
        if (!nomXY.empty()) ligne = nomXY;
        texte += AjusteNomDifferentiel(ligne, differentiel) + "\r";
    }
    return texte;
}

HRESULT TSurnevo::FournirNomEntree(std::string* out) noexcept {
    return SafeCall([&] { *out = FournirNomEntree_Ex(false, false); });
}
// Gives the same list as FournirNomEntree, which already puts a fitting curve name ahead of the
// input's.
HRESULT TSurnevo::FournirNomCourbeLieeEntree(std::string* out) noexcept {
    return SafeCall([&] { *out = FournirNomEntree_Ex(false, false); });
}
HRESULT TSurnevo::FournirNomEntreeActive(std::string* out) noexcept {
    return SafeCall([&] { *out = FournirNomEntree_Ex(true, false); });
}
HRESULT TSurnevo::FournirNomCourbeLieeEntreeActive(WordBool avecIndex, std::string* out) noexcept {
    return SafeCall([&] { *out = FournirNomEntree_Ex(true, avecIndex != 0); });
}

// Without paires the list is passed on unchanged. With it, there is one line per input of the
// card, and differential inputs are marked (+) or (-).
HRESULT TSurnevo::FournirNomCourbeLieeEntree_Ex(WordBool avecIndex, WordBool paires, std::string* out) noexcept {
    return SafeCall([&] {
        const std::string noms = FournirNomEntree_Ex(false, avecIndex != 0);
        if (!paires) {
            *out = noms;
            return;
        }
        const int32_t nb = NombreEntree();
        // Returning here also keeps nb / 2 from being zero in the modulo below.
        if (nb < 2) {
            // No pair on a card of fewer than two inputs: the plain names, CR LF ended.
            std::string t;
            for (const std::string& l : LignesDe(noms)) t += l + "\r\n";
            *out = t;
            return;
        }
        const std::vector<std::string> lignes = LignesDe(noms);
        auto ligne = [&](int32_t k) {
            return k < static_cast<int32_t>(lignes.size()) ? lignes[static_cast<size_t>(k)] : std::string();
        };
        std::string t;
        for (int32_t k = 0; k < nb; ++k) {
            const std::string propre = Coupe12(ligne(k));
            const std::string partenaire = Coupe12(ligne(k % (nb / 2)));
            std::string l = propre;
            if (ModeDifferentiel(k % 4)) l = k > 3 ? partenaire + " (-)" : propre + " (+)";
            t += l + "\r\n";
        }
        *out = t;
    });
}

// Goes through the active inputs in ascending order, like FournirNomEntreeActive. The curve's unit
// comes before the input's; the frequency mode and the step-by-step true-RMS state then override
// both.
HRESULT TSurnevo::FournirUniteCourbeLieeEntreeActive(std::string* out) noexcept {
    return SafeCall([&] {
        *out = "";
        if (!FCarte) return;
        const int32_t nb = NombreEntree();
        const int32_t actives = VoiesEntreeDeLaListe();
        std::string t;
        for (int32_t i = 0; i < nb; ++i) {
            if (!((actives >> i) & 1)) continue;
            std::string u;
            ComPtr<ICourbe2D> c = i < static_cast<int32_t>(FlisteIDFEntree.size())
                                      ? CourbeParTexte(FlisteIDFEntree[static_cast<size_t>(i)])
                                      : nullptr;
            ComPtr<IEntrees> e = Entree(i);
            if (c)
                u = UniteY(c.Get());
            else if (e)
                OleCheck(e->Get_Unite(&u));
            if (i == 3 && fModeFrequence) u = UNITE_FREQUENCE;
            if (fPasAPas_TRMS && EstCapteurSon(IdMateriel(i))) u = UNITE_DECIBEL;
            t += u + "\r";
        }
        *out = t;
    });
}

// Gives FNbClavier lines, the number kept from the last step-by-step pass. A missing curve gets
// the default name that CourbesClavier uses, numbered from 1.
HRESULT TSurnevo::FournirNomClavier(std::string* out) noexcept {
    return SafeCall([&] {
        std::string t;
        for (int32_t k = 0; k < FNbClavier; ++k) {
            ComPtr<ICourbe2D> c = k < static_cast<int32_t>(FlisteIDFClavier.size())
                                      ? CourbeParTexte(FlisteIDFClavier[static_cast<size_t>(k)])
                                      : nullptr;
            t += (c ? NomY(c.Get(), false) : TxtClavier() + " " + std::to_string(k + 1)) + "\r";
        }
        *out = t;
    });
}

// Stops at the first missing curve instead of counting to FNbClavier, so the list covers the
// unbroken series of existing curves from index 0.
HRESULT TSurnevo::FournirNomClavierPreparation(std::string* out) noexcept {
    return SafeCall([&] {
        std::string t;
        for (size_t k = 0; k < 8 && k < FlisteIDFClavier.size(); ++k) {
            ComPtr<ICourbe2D> c = CourbeParTexte(FlisteIDFClavier[k]);
            if (!c) break;
            t += NomY(c.Get(), false) + "\r";
        }
        *out = t;
    });
}

// Uses the same stopping rule as FournirNomClavierPreparation, so the units line up with its
// names.
HRESULT TSurnevo::FournirUniteEntreeClavier(std::string* out) noexcept {
    return SafeCall([&] {
        std::string t;
        for (const std::string& l : FlisteIDFClavier) {
            ComPtr<ICourbe2D> c = CourbeParTexte(l);
            if (!c) break;
            t += UniteY(c.Get()) + "\r";
        }
        *out = t;
    });
}
