/*
 * Implements the acquisition root, which links the card, the document's curves and the saved
 * settings. Init brings the document and the processing service, ChangementCarte the card; lists
 * of curve identifiers then tie inputs, outputs and keys to curves that are looked up in the
 * document on demand. Helpers such as Acq and Entree give an empty pointer without a card, so many
 * settings can be changed with none present. Bodies that can throw run inside SafeCall, which
 * turns exceptions into an HRESULT. The sink and the inputs' data arrays are detached from the
 * card before it is let go.
 */
#include "acquisition/surnevo.h"

#include "acquisition/callbackacquisition.h"
#include "acquisition/textesacquisition.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/base/texte/lignes.h"
#include "shared/traitement.h"

#include <algorithm>
#include <stdexcept>

using namespace textesacquisition;

const TClasseInfo& TSurnevo::StaticClassInfo() {
    using P = TProp<TSurnevo>;
    using C = TSurnevo;
    auto texte = [](const char* nom, std::string (C::*lire)() const, void (C::*ecrire)(const std::string&)) {
        return P::Acces(nom, tkWString, "WideString", lire, ecrire);
    };
    auto booleen = [](const char* nom, bool (C::*lire)() const, void (C::*ecrire)(bool)) {
        return P::Acces(nom, tkEnumeration, "Boolean", lire, ecrire, {"False", "True"});
    };
    // Built once, on the first call, and chained to the base class's table. Each entry pairs a
    // saved name with its getter and setter, so renaming an entry cuts the link with documents
    // already saved under the old name.
    static const TClasseInfo info("TSurnevo", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
                                  {
                                      texte("ListeIDFEntree", &C::GetListeIDFEntree, &C::SetListeIDFEntree),
                                      texte("ListeIDFSortie", &C::GetListeIDFSortie, &C::SetListeIDFSortie),
                                      texte("ListeIDFClavier", &C::GetListeIDFClavier, &C::SetListeIDFClavier),
                                      texte("ListeIDFSup", &C::GetListeIDFSup, &C::SetListeIDFSup),
                                      texte("Liste_NomPourXY", &C::GetListeNomPourXY, &C::SetListeNomPourXY),
                                      texte("Liste_UnitePourXY", &C::GetListeUnitePourXY,
                                            &C::SetListeUnitePourXY),
                                      texte("ListeIDFCapteur", &C::GetListeIDFCapteur, &C::SetListeIDFCapteur),
                                      texte("NomCarte", &C::GetNomCarte, &C::SetNomCarte),
                                      booleen("PAP_TRMS", &C::GetPAP_TRMS, &C::SetPAP_TRMS),
                                      booleen("PAP_Moyenne", &C::GetPAP_Moyenne, &C::SetPAP_Moyenne),
                                      texte("ListeGUIDCapteur", &C::GetListeGUIDCapteur,
                                            &C::SetListeGUIDCapteur),
                                  });
    return info;
}

// The sink receives this object while it is still being built and merely keeps the pointer. Clear
// runs here without a card, so it leaves the identifier lists empty.
TSurnevo::TSurnevo() : FCallBackAcquisition(std::make_unique<TCallBackAcquisition>(this)) {
    FTableauIdfCapteurUser.fill(-1);
    Clear();
}

// After CleanBeforeNil there is no card left, and both steps then do nothing.
TSurnevo::~TSurnevo() {
    // The card must not keep a sink that is about to go.
    if (FCarte) FCarte->Set_Events(nullptr);
    DetacheTableauxEntrees();
}

// ---- text lists

namespace {
// Ends each line with CR LF, the last one included: a and b give a, CR LF, b, CR LF. An empty list
// gives an empty text.
std::string TexteListe(const std::vector<std::string>& lignes) {
    std::string t;
    for (const std::string& l : lignes) t += l + "\r\n";
    return t;
}
} // namespace

std::vector<std::string> textesacquisition::LignesDe(const std::string& texte) { return LignesTexte(texte); }

// ---- creation, wiring, card change

HRESULT TSurnevo::Clear() noexcept {
    return SafeCall([&] {
        TypeCadencementPrec = TC_TemporelAvance;
        FModeKRZ.fill(false);
        FDecalage_CO2.fill(0.0);
        FModeCO2.fill(false);
        FTableauIdfCapteur.fill(0);
        FTableauIdfCapteurUser.fill(-1);
        FTableauGuidCapteurUser.fill(GUID_NULL);
        // With a card, the lists keep their length and their lines go back to IDF_NUL: all the
        // inputs, at most 2 outputs and at most 8 keyboard lines. Without a card they are left as
        // they are.
        if (FCarte) {
            for (std::string& l : FlisteIDFEntree) l = IDF_NUL;
            for (size_t i = 0; i < 2 && i < FlisteIDFSortie.size(); ++i) FlisteIDFSortie[i] = IDF_NUL;
            for (size_t i = 0; i < 8 && i < FlisteIDFClavier.size(); ++i) FlisteIDFClavier[i] = IDF_NUL;
        }
        // -1 means that no input serves as the abscissa, which makes PourLesAbscissesXY return at
        // once.
        FIndexPourXY = -1;
        for (int32_t i = 0; i < 8; ++i) {
            FNomPourXY[static_cast<size_t>(i)].clear();
            FUnitePourXY[static_cast<size_t>(i)].clear();
        }
    });
}

HRESULT TSurnevo::Init(IEdition* edition, IUnknown* traitement) noexcept {
    return SafeCall([&] {
        FEdition = edition;
        FTraitement = traitement;
        ComPtr<ITraitement> t = ComPtr<IUnknown>(traitement).As<ITraitement>();
        // The document and the service are already stored at this point; a service without
        // ITraitement only leaves the step-by-step filters uncreated.
        if (!t) return;
        // Smoothing of the step-by-step readings: second-order low-pass Bessel at a quarter of the
        // sampling frequency.
        ComPtr<ICalculFiltre> calcul;
        OleCheck(t->CoCalculFiltre(calcul.Put()));
        std::string coefficients;
        if (calcul) OleCheck(calcul->CalculEx(1, 1, 4.0, 0.25, 0.0, 2, &coefficients));
        // A second Init keeps the filters made by the first, recognised by the first slot being
        // filled.
        if (Tab_FiltrePasAPas[0]) return;
        // Each slot gets a filter object of its own, all with the same coefficients, so the
        // readings of one channel do not mix with another's.
        for (ComPtr<IFiltreTempsReel>& f : Tab_FiltrePasAPas) {
            OleCheck(t->CoFiltreTempsReel(f.Put()));
            if (f) OleCheck(f->Set_ProprieteDuFiltre(coefficients));
        }
    });
}

// Takes a Windows language identifier. 0 keeps the current language, and a value outside the three
// tested, such as 1036, selects French.
HRESULT TSurnevo::ChargeLangue(int32_t codeLangue) noexcept {
    return SafeCall([&] {
        if (codeLangue == 0) return;
        const char* code = "fr";
        if (codeLangue == 1025)
            code = "ar";
        else if (codeLangue == 1033)
            code = "en";
        else if (codeLangue == 1034)
            code = "es";
        i18n::UtiliseLangue(code);
    });
}

HRESULT TSurnevo::ChangementCarte(ICarte* carte) noexcept {
    return SafeCall([&] {
        // The refusal comes before anything is touched, so a running acquisition keeps its card,
        // its sink and its arrays.
        if (FEnAcquisition) throw EOleSysError(_("Impossible de changer de centrale pendant une acquisition"),
                                               CODE_INFORMATION);
        // The old card is unhooked while FCarte still points to it, because DetacheTableauxEntrees
        // reaches the inputs through that field.
        if (FCarte) {
            DetacheTableauxEntrees();
            FCarte->Set_Events(nullptr);
            FCarte = nullptr;
        }
        // A null card is accepted and leaves the root without one; the sink is connected and the
        // lists are extended only for a real card.
        FCarte = carte;
        if (FCarte) {
            OleCheck(FCarte->Set_Events(FCallBackAcquisition.get()));
            FlisteIDFEntree.insert(FlisteIDFEntree.end(), 8, IDF_NUL);
            FlisteIDFSortie.insert(FlisteIDFSortie.end(), 2, IDF_NUL);
            FlisteIDFClavier.insert(FlisteIDFClavier.end(), 8, IDF_NUL);
        }
    });
}

// Drops the references to curves, filters, card, document and service while the object itself
// lives on. The card is unhooked first, since that needs FCarte; a second call finds nothing left
// to release.
HRESULT TSurnevo::CleanBeforeNil() noexcept {
    return SafeCall([&] {
        if (FCarte) {
            DetacheTableauxEntrees();
            FCarte->Set_Events(nullptr);
        }
        for (auto& c : Tab_C) c = nullptr;
        for (auto& c : Tab_CourbeSup) c = nullptr;
        for (auto& c : Tab_CourbeClavier) c = nullptr;
        for (auto& f : Tab_FiltrePasAPas) f = nullptr;
        FCarte = nullptr;
        FEdition = nullptr;
        FTraitement = nullptr;
    });
}

// ---- simple accessors

HRESULT TSurnevo::Get_CartePresente(WordBool* out) noexcept {
    return SafeCall([&] {
        WordBool present = WB_FALSE;
        // The card is asked again at each call, because a card object can exist while its box is
        // unplugged; FCarteOK keeps the last answer.
        if (FCarte) OleCheck(FCarte->Present(&present));
        FCarteOK = present != 0;
        *out = ToWordBool(FCarteOK);
    });
}

HRESULT TSurnevo::Get_InfoCarte(std::string* out) noexcept {
    return SafeCall([&] {
        WordBool present = WB_FALSE;
        if (FCarte) OleCheck(FCarte->Present(&present));
        // The same text covers both cases, no card object and a card object that reports its box
        // absent.
        if (!present) {
            *out = _("AUCUNE CENTRALE");
            return;
        }
        const TInfos infos = InfosCarte();
        *out = infos.Nom + " - " + infos.Constructeur;
    });
}

HRESULT TSurnevo::Get_AjouteCourbe(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(FAjouteCourbe); }); }
HRESULT TSurnevo::Set_AjouteCourbe(WordBool v) noexcept { return SafeCall([&] { FAjouteCourbe = v != 0; }); }
HRESULT TSurnevo::Get_DetectionCapteurActive(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FDetectionCapteurActive); });
}
HRESULT TSurnevo::Set_DetectionCapteurActive(WordBool v) noexcept {
    return SafeCall([&] { FDetectionCapteurActive = v != 0; });
}

namespace {
// Checks the range while the number is still signed: converted first, -1 would become a huge
// index. The exception becomes an error code in the caller's SafeCall.
size_t Canal(int32_t canal) {
    if (canal < 0 || canal >= TSurnevo::NB_CANAUX_CAPTEUR)
        throw EOleSysError(RemplaceS(_("Canal de capteur incorrect : %s (0 à 3)"), std::to_string(canal)),
                           CODE_INFORMATION);
    return static_cast<size_t>(canal);
}
// Same check as Canal, for the larger arrays of abscissa names and units.
size_t EntreeXY(int32_t entree) {
    if (entree < 0 || entree >= TSurnevo::NB_VOIES)
        throw EOleSysError(RemplaceS(_("Numéro d'entrée incorrect : %s (0 à 15)"), std::to_string(entree)),
                           CODE_INFORMATION);
    return static_cast<size_t>(entree);
}
} // namespace

HRESULT TSurnevo::Get_ModeKRZ(int32_t canal, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModeKRZ[Canal(canal)]); });
}
HRESULT TSurnevo::Set_ModeKRZ(int32_t canal, WordBool v) noexcept {
    return SafeCall([&] { FModeKRZ[Canal(canal)] = v != 0; });
}
// This coefficient lives in the card, not in this object: without a card the call succeeds and
// leaves *out as the caller set it.
HRESULT TSurnevo::Get_k_KRZ(int32_t canal, double* out) noexcept {
    return SafeCall([&] {
        if (ComPtr<IAcquisition> a = Acq()) OleCheck(a->Get_k_KRZ(canal, out));
    });
}
HRESULT TSurnevo::Set_k_KRZ(int32_t canal, double v) noexcept {
    return SafeCall([&] {
        if (ComPtr<IAcquisition> a = Acq()) OleCheck(a->Set_k_KRZ(canal, v));
    });
}
HRESULT TSurnevo::Get_ModeCO2(int32_t canal, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModeCO2[Canal(canal)]); });
}
HRESULT TSurnevo::Set_ModeCO2(int32_t canal, WordBool v) noexcept {
    return SafeCall([&] {
        // Canal validates the number before the card is called, and the local copy holds the
        // setting even when there is no card.
        FModeCO2[Canal(canal)] = v != 0;
        if (ComPtr<IAcquisition> a = Acq()) OleCheck(a->Set_ModeCO2(canal, v));
    });
}
HRESULT TSurnevo::Get_Decalage_CO2(int32_t canal, double* out) noexcept {
    return SafeCall([&] { *out = FDecalage_CO2[Canal(canal)]; });
}
HRESULT TSurnevo::Set_Decalage_CO2(int32_t canal, double v) noexcept {
    return SafeCall([&] {
        // Kept locally as well, so Get_Decalage_CO2 answers without asking the card.
        FDecalage_CO2[Canal(canal)] = v;
        if (ComPtr<IAcquisition> a = Acq()) OleCheck(a->Set_Decalage_CO2(canal, v));
    });
}

HRESULT TSurnevo::Get_NomPourXY(int32_t entree, std::string* out) noexcept {
    return SafeCall([&] { *out = FNomPourXY[EntreeXY(entree)]; });
}
HRESULT TSurnevo::Get_UnitePourXY(int32_t entree, std::string* out) noexcept {
    return SafeCall([&] { *out = FUnitePourXY[EntreeXY(entree)]; });
}

// Runs the action on the X axis of each input's curve, except the input chosen as abscissa. With 4
// inputs and FIndexPourXY at 2, it visits inputs 0, 1 and 3. Nothing happens while the abscissa
// has no name, and inputs whose line leads to no curve are passed over.
void TSurnevo::PourLesAbscissesXY(const std::function<void(ICourbe1D&)>& action) {
    if (!FCarte || FIndexPourXY < 0 || FNomPourXY[static_cast<size_t>(FIndexPourXY)].empty()) return;
    // The saved list may be shorter than the card's input count, so the smaller of the two bounds
    // the loop.
    const int32_t nb = std::min<int32_t>(NombreEntree(), static_cast<int32_t>(FlisteIDFEntree.size()));
    for (int32_t j = 0; j < nb; ++j) {
        if (j == FIndexPourXY) continue;
        if (ComPtr<ICourbe2D> c = CourbeParTexte(FlisteIDFEntree[static_cast<size_t>(j)])) {
            ComPtr<ICourbe1D> x;
            OleCheck(c->Get_X(x.Put()));
            action(*x.Get());
        }
    }
}

HRESULT TSurnevo::Set_NomPourXY(int32_t entree, const std::string& nom) noexcept {
    return SafeCall([&] {
        FNomPourXY[EntreeXY(entree)] = nom;
        // The axes receive the name of the abscissa input, which is not necessarily the entry just
        // changed: setting entry 5 while FIndexPourXY is 2 writes name 2 again.
        PourLesAbscissesXY([&](ICourbe1D& x) { OleCheck(x.Set_Nom(FNomPourXY[static_cast<size_t>(FIndexPourXY)])); });
    });
}

HRESULT TSurnevo::Set_UnitePourXY(int32_t entree, const std::string& unite) noexcept {
    return SafeCall([&] {
        FUnitePourXY[EntreeXY(entree)] = unite;
        // The shared walk tests the abscissa's name, not its unit, so a unit reaches the curves
        // only once a name has been given.
        PourLesAbscissesXY(
            [&](ICourbe1D& x) { OleCheck(x.Set_Unite(FUnitePourXY[static_cast<size_t>(FIndexPourXY)])); });
    });
}

HRESULT TSurnevo::Get_TypeCadencementPrec(int32_t* out) noexcept { return SafeCall([&] { *out = TypeCadencementPrec; }); }
HRESULT TSurnevo::Set_TypeCadencementPrec(int32_t v) noexcept { return SafeCall([&] { TypeCadencementPrec = v; }); }
HRESULT TSurnevo::Get_Wattmetre(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(Wattmetre); }); }
HRESULT TSurnevo::Set_Wattmetre(WordBool v) noexcept { return SafeCall([&] { Wattmetre = v != 0; }); }
HRESULT TSurnevo::Get_Joulemetre(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(Joulemetre); }); }
HRESULT TSurnevo::Set_Joulemetre(WordBool v) noexcept { return SafeCall([&] { Joulemetre = v != 0; }); }
HRESULT TSurnevo::Get_PasApas_TRMS(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(fPasAPas_TRMS); }); }
HRESULT TSurnevo::Set_PasApas_TRMS(WordBool v) noexcept { return SafeCall([&] { fPasAPas_TRMS = v != 0; }); }
HRESULT TSurnevo::Get_PasApas_Moyenne(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(fPasAPas_Moyenne); });
}
HRESULT TSurnevo::Set_PasApas_Moyenne(WordBool v) noexcept { return SafeCall([&] { fPasAPas_Moyenne = v != 0; }); }
HRESULT TSurnevo::Get_ModeFrequence(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(fModeFrequence); }); }
HRESULT TSurnevo::Set_ModeFrequence(WordBool v) noexcept { return SafeCall([&] { fModeFrequence = v != 0; }); }

// An index outside the list gives an empty text and a success code, unlike IDF_CourbeSortie, which
// reports an error.
HRESULT TSurnevo::IDFCourbe(int32_t index, std::string* out) noexcept {
    return SafeCall([&] {
        *out = (index >= 0 && index < static_cast<int32_t>(FlisteIDFEntree.size()))
                   ? FlisteIDFEntree[static_cast<size_t>(index)]
                   : std::string();
    });
}

HRESULT TSurnevo::RechercheIDFCourbe(const std::string& idf, int32_t* out) noexcept {
    return SafeCall([&] {
        *out = -1;
        // Both sides are put in upper case, so the hexadecimal digits match whatever their case.
        // With duplicates, the lowest index is returned.
        const std::string cherche = Majuscules(idf);
        for (size_t i = 0; i < FlisteIDFEntree.size(); ++i)
            if (Majuscules(FlisteIDFEntree[i]) == cherche) {
                *out = static_cast<int32_t>(i);
                return;
            }
    });
}

HRESULT TSurnevo::FournirIDFCourbeLieeEntree(std::string* out) noexcept {
    return SafeCall([&] {
        std::string t;
        // Lines end with CR alone here, not with the CR LF used by TexteListe for the saved lists.
        for (const std::string& l : FlisteIDFEntree) t += l + "\r";
        *out = t;
    });
}

HRESULT TSurnevo::FournirIDFCourbeLieeEntreeEx(bool avecSup, std::string* out) noexcept {
    return SafeCall([&] {
        std::string t;
        for (const std::string& l : FlisteIDFEntree) t += l + "\r";
        // The added lines end with CR LF after input lines that end with CR, so whoever splits
        // this text must accept both endings.
        if (avecSup) t += TexteListe(FlisteIDFSup);
        *out = t;
    });
}

HRESULT TSurnevo::IDF_CourbeSortie(int32_t index, TGUID* out) noexcept {
    return SafeCall([&] {
        if (index < 0 || index >= static_cast<int32_t>(FlisteIDFSortie.size()))
            throw EOleSysError(RemplaceS(_("Sortie inexistante : %s"), std::to_string(index)), CODE_INFORMATION);
        TGUID g;
        // Parsed into a local value, so *out is written only when the index and the text are both
        // valid.
        if (!TryStringToGUID(FlisteIDFSortie[static_cast<size_t>(index)], g))
            throw EConvertError(RemplaceS(_("Identifiant de courbe incorrect : %s"),
                                          FlisteIDFSortie[static_cast<size_t>(index)]));
        *out = g;
    });
}

// ---- card and document helpers

ComPtr<IAcquisition> TSurnevo::Acq() const {
    ComPtr<IAcquisition> a;
    if (FCarte) OleCheck(FCarte->Acquisition(a.Put()));
    return a;
}

TInfos TSurnevo::InfosCarte() const {
    TInfos i;
    if (FCarte) OleCheck(FCarte->Infos(&i));
    return i;
}

// The count reported by the card is held between 0 and NB_VOIES, because it bounds loops over
// arrays of that size and shifts in bit masks.
int32_t TSurnevo::NombreEntree() const { return FCarte ? std::clamp(InfosCarte().NombreEntree, 0, NB_VOIES) : 0; }
int32_t TSurnevo::NombreSortie() const { return FCarte ? std::clamp(InfosCarte().NombreSortie, 0, NB_VOIES) : 0; }

ComPtr<IEntrees> TSurnevo::Entree(int32_t n) const {
    ComPtr<IEntrees> e;
    if (FCarte && n >= 0) OleCheck(FCarte->Entrees(n, e.Put()));
    return e;
}

bool TSurnevo::EstQ7() const { return FCarte && Majuscules(InfosCarte().Nom).substr(0, 8) == "KALTO-Q7"; }
bool TSurnevo::EstRX4() const { return FCarte && Majuscules(InfosCarte().Nom) == "KALTO-RX4"; }

// -1 stands for no card or no such input; otherwise the card's own sensor number is returned.
int32_t TSurnevo::IdMateriel(int32_t n) const {
    int32_t id = -1;
    if (ComPtr<IEntrees> e = Entree(n)) OleCheck(e->Get_idFCapteur(&id));
    return id;
}

bool TSurnevo::ModeDifferentiel(int32_t entree) const {
    ComPtr<IAcquisition> a = Acq();
    if (!a || entree < 0) return false;
    WordBool d = WB_FALSE;
    // Inputs four apart share one setting: input 5 reads the setting of input 1.
    OleCheck(a->Get_ModeDifferentiel(entree % 4, &d));
    return d != 0;
}

// Returns the card's whole channel list in its own order, of which the analog inputs searched by
// NumeroVoieToIndex are the first places. The count is limited to NB_PLACES_ORDRE_VOIE before the
// places are read.
std::vector<int32_t> TSurnevo::OrdreVoie() const {
    std::vector<int32_t> voies;
    ComPtr<IAcquisition> a = Acq();
    if (!a) return voies;
    int32_t nb = 0;
    OleCheck(a->Get_OrdreVoie_NombreTotal(&nb));
    nb = std::clamp(nb, 0, NB_PLACES_ORDRE_VOIE);
    for (int32_t p = 0; p < nb; ++p) {
        int32_t v = -1;
        OleCheck(a->Get_OrdreVoie_Liste(p, &v));
        voies.push_back(v);
    }
    return voies;
}

// Builds a mask with one bit per input in the list: inputs 0, 2 and 5 give 1 + 4 + 32 = 37. Order
// and duplicates leave no trace, and numbers outside the range are skipped, since shifting by a
// negative amount is undefined.
int32_t TSurnevo::VoiesEntreeDeLaListe() const {
    int32_t m = 0;
    for (int32_t v : OrdreVoie())
        if (v >= 0 && v < NB_VOIES) m |= 1 << v;
    return m;
}

// Finds the input that holds a given rank among the set bits of the mask. With mask 37 and at
// least 6 inputs, rank 0 gives 0, rank 1 gives 2 and rank 2 gives 5; rank 3 gives -1.
int32_t TSurnevo::RangVersEntree(int32_t masque, int32_t rang) const {
    if (rang < 0 || rang >= NB_VOIES) return -1;
    int32_t compte = 0;
    const int32_t nb = NombreEntree();
    for (int32_t n = 0; n < nb; ++n) {
        if (masque & (1 << n)) ++compte;
        // The count first reaches rang + 1 on the input whose bit raised it, so the loop stops
        // there and not on a later unset bit.
        if (compte == rang + 1) return n;
    }
    return -1;
}

// Gives the place of an input among the analog places of the list, or -1 when it is not in it. If
// the list is 4, 1, input 1 gives 1 and input 0 gives -1.
int32_t TSurnevo::NumeroVoieToIndex(int32_t numeroVoie) const {
    ComPtr<IAcquisition> a = Acq();
    if (!a || numeroVoie < 0) return -1;
    int32_t nb = 0;
    OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&nb));
    for (int32_t p = 0; p < std::min(nb, NB_PLACES_ORDRE_VOIE); ++p) {
        int32_t v = -1;
        OleCheck(a->Get_OrdreVoie_Liste(p, &v));
        if (v == numeroVoie) return p;
    }
    return -1;
}

// Makes the card's inputs forget the arrays they write to, which must happen before those arrays
// or the card are released. It needs FCarte, so callers run it before clearing that field.
void TSurnevo::DetacheTableauxEntrees() {
    if (!FCarte) return;
    const int32_t nb = NombreEntree();
    for (int32_t n = 0; n < nb; ++n)
        if (ComPtr<IEntrees> e = Entree(n)) {
            // The results are not checked, so an input that refuses does not keep the following
            // ones from being detached.
            e->Set_DataX(nullptr);
            e->Set_DataY(nullptr);
        }
}

ComPtr<ICourbes2D> TSurnevo::Courbes() const {
    ComPtr<ICourbes2D> c;
    if (FEdition) OleCheck(FEdition->Courbes(c.Put()));
    return c;
}

// A malformed or null identifier, and a root without a document, give an empty pointer instead of
// an error; callers treat that as an unbound line.
ComPtr<ICourbe2D> TSurnevo::CourbeParTexte(const std::string& idf) const {
    TGUID g;
    if (!TryStringToGUID(idf, g) || g.IsNull()) return nullptr;
    ComPtr<ICourbes2D> courbes = Courbes();
    if (!courbes) return nullptr;
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->RechercherCourbeParIDF(g, c.Put()));
    return c;
}

void TSurnevo::Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
    if (FEdition) OleCheck(FEdition->Avertir(p1, p2, p3, type));
}

// ---- persistence

void TSurnevo::BeforeSet() {
    TInterface_ObjectSauvegarde::BeforeSet();
    // Starts from cleared settings, so a property missing from the text being read does not keep
    // its value from the previous document. Clear reports failure by code, and OleCheck turns that
    // back into an exception.
    OleCheck(Clear());
    FPremiereDtectionApresLectureFicher = true;
}

HRESULT TSurnevo::Get_DataXML(const std::string& tag, std::string* out) noexcept {
    return SafeCall([&] { *out = GetDataXML(tag); });
}
HRESULT TSurnevo::Set_DataXML(const std::string& tag, const std::string& texte) noexcept {
    return SafeCall([&] { SetDataXML(tag, texte); });
}
HRESULT TSurnevo::CleanBeforeDestroy() noexcept { return S_OK; }
HRESULT TSurnevo::Read(const std::string& nomFichier, const std::string& tag) noexcept {
    return SafeCall([&] { Lire(nomFichier, tag); });
}
HRESULT TSurnevo::Write(const std::string& nomFichier, const std::string& tag, WordBool ecraser) noexcept {
    return SafeCall([&] { Ecrire(nomFichier, tag, ecraser != 0); });
}

namespace {
// Only lengthens: 3 lines asked to be 8 gain 5 of IDF_NUL, while 10 lines stay 10.
void Complete(std::vector<std::string>& l, size_t taille) {
    if (l.size() < taille) l.resize(taille, IDF_NUL);
}
// Writes the marker line, then one line per entry, empty ones included, so that the position of a
// line tells which entry it belongs to.
std::string ListeDeTableau(const std::array<std::string, TSurnevo::NB_VOIES>& t) {
    std::string s = "---\r\n";
    for (const std::string& e : t) s += e + "\r\n";
    return s;
}
void TableauDeListe(std::array<std::string, TSurnevo::NB_VOIES>& t, const std::string& texte) {
    // Line 0 is the "---" marker; lines past the array are dropped.
    const std::vector<std::string> lignes = LignesDe(texte);
    for (size_t k = 1; k < lignes.size() && k - 1 < t.size(); ++k) t[k - 1] = lignes[k];
}
} // namespace

std::string TSurnevo::GetListeIDFEntree() const { return TexteListe(FlisteIDFEntree); }
void TSurnevo::SetListeIDFEntree(const std::string& texte) {
    FlisteIDFEntree = LignesDe(texte);
    // The number of inputs is known only through the card; without one, the list keeps the length
    // it was read with.
    if (FCarte) Complete(FlisteIDFEntree, static_cast<size_t>(NombreEntree()));
}
std::string TSurnevo::GetListeIDFSortie() const { return TexteListe(FlisteIDFSortie); }
void TSurnevo::SetListeIDFSortie(const std::string& texte) {
    FlisteIDFSortie = LignesDe(texte);
    // At least two lines are kept, so outputs 0 and 1 have an entry even after an empty text is
    // read.
    Complete(FlisteIDFSortie, 2);
}
std::string TSurnevo::GetListeIDFClavier() const { return TexteListe(FlisteIDFClavier); }
void TSurnevo::SetListeIDFClavier(const std::string& texte) {
    // Only the 8 keyboard curves are bound: a saved list keeps 8 lines, so it does not grow by 8
    // lines on each opening and saving.
    FlisteIDFClavier = LignesDe(texte);
    FlisteIDFClavier.resize(8, IDF_NUL);
}
std::string TSurnevo::GetListeIDFSup() const { return TexteListe(FlisteIDFSup); }
void TSurnevo::SetListeIDFSup(const std::string& texte) {
    FlisteIDFSup = LignesDe(texte);
    Complete(FlisteIDFSup, 8);
}
std::string TSurnevo::GetListeNomPourXY() const { return ListeDeTableau(FNomPourXY); }
void TSurnevo::SetListeNomPourXY(const std::string& texte) { TableauDeListe(FNomPourXY, texte); }
std::string TSurnevo::GetListeUnitePourXY() const { return ListeDeTableau(FUnitePourXY); }
void TSurnevo::SetListeUnitePourXY(const std::string& texte) { TableauDeListe(FUnitePourXY, texte); }
// One decimal number per line, in channel order.
std::string TSurnevo::GetListeIDFCapteur() const {
    std::string s;
    for (int32_t v : FTableauIdfCapteur) s += std::to_string(v) + "\r\n";
    return s;
}
// The name comes from the card connected now; without one, an empty name is given.
std::string TSurnevo::GetNomCarte() const { return FCarte ? InfosCarte().Nom : std::string(); }
std::string TSurnevo::GetListeGUIDCapteur() const {
    std::string s;
    for (const TGUID& g : FTableauGuidCapteurUser) s += GUIDToString(g) + "\r\n";
    return s;
}
void TSurnevo::SetListeGUIDCapteur(const std::string& texte) {
    const std::vector<std::string> lignes = LignesDe(texte);
    // Surplus lines are ignored, and channels without a line keep the value they had.
    for (size_t i = 0; i < lignes.size() && i < FTableauGuidCapteurUser.size(); ++i)
        FTableauGuidCapteurUser[i] = TFctGuid::StringToGuidSecurise(lignes[i]);
}
