/*
 * Keeps four sensor lists behind one catalogue object and answers calls that name a sensor by list
 * number, by GUID or by hardware identifier. Lire fills the file lists, moves the virtual sensors
 * out of the factory list, merges the factory list into the maker-user list and hands over the
 * sort step. Lists 1 and 2 are the ones reachable by number; the factory and virtual lists serve
 * reading, hardware lookup and filtering. The interface methods run their work inside SafeCall and
 * return its HRESULT, and the read-only flag is shared with the lists by address.
 */
#include "document/capteurs/capteurs.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "document/gestionnaires.h"

using namespace melvane;

namespace {
// A caller may pass null when it does not want the result. The value comes in by copy so that a
// string can be moved out.
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
// Translated names compared with the letters a to z in upper case.
int CompareNoms(const TCapteur& a, const TCapteur& b) { return MajusculesAscii(a.Nom()).compare(MajusculesAscii(b.Nom())); }

// Interface family filter: 2 is read as 0, -1 takes every sensor, other negative values none.
bool FamilleConvient(const TCapteur& c, int32_t carte) {
    if (carte == 2) carte = 0;
    if (carte == -1) return true;
    if (carte < 0) return false;
    return c.Carte() == carte;
}

ComPtr<TMiniManagerCapteurs> NouvelleListe(ICapteurs* capteurs, IEdition* edition, const WordBool* lectureSeule) {
    return ComPtr<TMiniManagerCapteurs>(new TMiniManagerCapteurs(capteurs, edition, lectureSeule));
}
} // namespace

// The three lists with files get the address of the read-only flag, so a later change needs no
// call to them. The virtual list gets null, as it has no files to protect.
TCapteurs::TCapteurs(IEdition* parent)
    : FListeCapteurTavomirelUsine(NouvelleListe(this, parent, &fLectureSeulement)),
      FListeCapteurTavomirelUser(NouvelleListe(this, parent, &fLectureSeulement)),
      FListeCapteurUser(NouvelleListe(this, parent, &fLectureSeulement)),
      FListeCapteurVirtuel(NouvelleListe(this, parent, nullptr)), FParent(parent) {}

TCapteurs::~TCapteurs() = default;

TMiniManagerCapteurs* TCapteurs::Liste(int32_t numero) const {
    if (numero == 1) return FListeCapteurTavomirelUser.Get();
    if (numero == 2) return FListeCapteurUser.Get();
    return nullptr;
}

// Turns a position among the sensors of one family into an index in the whole list. With families
// 0, 1, 0, carte 0 and position 1, the count reaches 2 at index 2, which is returned. List 2 is
// not filtered, so there position and index agree.
int32_t TCapteurs::IndexCarte(int32_t liste, int32_t position, int32_t carte) const {
    if (carte == -1) return position;
    const TMiniManagerCapteurs* l = Liste(liste);
    // Must not return: the list is dereferenced just below. With carte -1 the list number is not
    // checked at all.
    if (!l) LeveErreurType<ENumPointIncorrect>();
    int32_t compte = 0;
    for (int32_t i = 0; i < l->NbElement(); ++i) {
        if (liste == 2 || FamilleConvient(*l->Element(i), carte)) ++compte;
        if (compte == position + 1) return i;
    }
    // Too few matches gives the last index, or -1 for an empty list.
    return l->NbElement() - 1;
}

TCapteur* TCapteurs::RetrouveMateriel(int32_t idfMateriel, bool usine) const {
    // 0 means no hardware here, so sensors that carry 0 are not found by this lookup.
    if (idfMateriel == 0) return nullptr;
    // Searched first whatever usine says, since reading takes the virtual sensors out of the
    // factory list.
    if (TCapteur* v = FListeCapteurVirtuel->RetrouveMateriel(idfMateriel)) return v;
    return (usine ? FListeCapteurTavomirelUsine : FListeCapteurTavomirelUser)->RetrouveMateriel(idfMateriel);
}

void TCapteurs::TrierListes() {
    if (!FTrieActif) return;
    FListeCapteurTavomirelUser->Trier(CompareNoms);
    FListeCapteurUser->Trier(CompareNoms);
}

HRESULT TCapteurs::InfoFichier(const std::string& dossier) noexcept {
    return SafeCall([&] {
        std::string d = dossier;
        // The separator is added once, and an empty folder stays empty instead of becoming the
        // root "/".
        if (!d.empty() && d.back() != '/') d += '/';
        FListeCapteurTavomirelUsine->InfoFichier(d, "PCZ");
        FListeCapteurTavomirelUser->InfoFichier(d, "MCZ");
        FListeCapteurUser->InfoFichier(d, "PCU");
    });
}

// Redirects the two editable lists and leaves the factory list on the folder it already has.
HRESULT TCapteurs::InfoFichierUtilisateur(const std::string& dossier) noexcept {
    return SafeCall([&] {
        std::string d = dossier;
        if (!d.empty() && d.back() != '/') d += '/';
        FListeCapteurTavomirelUser->InfoFichier(d, "MCZ");
        FListeCapteurUser->InfoFichier(d, "PCU");
    });
}

HRESULT TCapteurs::NouveauCapteurUser(ICapteur** out) noexcept {
    // Cleared before the work starts, so a failure leaves null and not a stale pointer.
    if (out) *out = nullptr;
    return SafeCall([&] {
        TCapteur* c = FListeCapteurUser->Element(FListeCapteurUser->AjouteElement());
        ComOut(out, ComPtr<ICapteur>(c));
    });
}

HRESULT TCapteurs::IndexCapteur(TGUID idf, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FListeCapteurUser->IndexIDFElement(idf)); });
}

HRESULT TCapteurs::SupprimeCapteurUser(TGUID idf) noexcept {
    return SafeCall([&] {
        TMiniManagerCapteurs& user = *FListeCapteurUser;
        // In read-only mode, or with no folder set, the file is left alone but the sensor still
        // leaves the list in memory.
        if (!fLectureSeulement && !user.Repertoire().empty()) {
            // The path is worked out while the sensor is still in the list, because it is built
            // from the sensor itself. An unknown GUID falls back to a file named after that GUID.
            const TCapteur* c = user.Retrouve(idf);
            const std::string chemin =
                c ? user.Chemin(*c) : user.Repertoire() + GUIDToString(idf) + "." + user.Extension();
            std::error_code ec;
            // The error_code form does not throw on a file system error, so a missing or locked
            // file does not stop the removal from the list.
            std::filesystem::remove(chemin, ec);
        }
        user.SupprimeParIDF(idf);
    });
}

HRESULT TCapteurs::Get_CapteurListe(int32_t position, int32_t liste, int32_t carte, ICapteur** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        const TMiniManagerCapteurs* l = Liste(liste);
        // An unknown list leaves the output null; tested here because IndexCarte raises an error
        // for it.
        if (!l) return;
        ComOut(out, ComPtr<ICapteur>(l->Element(IndexCarte(liste, position, carte))));
    });
}

HRESULT TCapteurs::RetrouveCapteurEx(TGUID idf, ICapteur** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        // A GUID present in both lists gives the maker-user sensor. The factory and virtual lists
        // are not searched.
        TCapteur* c = FListeCapteurTavomirelUser->Retrouve(idf);
        if (!c) c = FListeCapteurUser->Retrouve(idf);
        ComOut(out, ComPtr<ICapteur>(c));
    });
}

HRESULT TCapteurs::Get_NbCapteurListe(int32_t liste, int32_t* out) noexcept {
    return SafeCall([&] {
        // List 0 stands for lists 1 and 2 together, and an unknown number counts 0.
        int32_t n = 0;
        if (liste == 0)
            n = FListeCapteurTavomirelUser->NbElement() + FListeCapteurUser->NbElement();
        else if (const TMiniManagerCapteurs* l = Liste(liste))
            n = l->NbElement();
        Sortie(out, n);
    });
}

HRESULT TCapteurs::EcrireCapteur(TGUID idf) noexcept {
    return SafeCall([&] {
        listefichiers::EcritUne(*FListeCapteurTavomirelUsine, *FListeCapteurTavomirelUser, *FListeCapteurUser, idf);
    });
}

std::vector<std::string> TCapteurs::LireListes() {
    std::vector<std::string> echecs;
    auto lit = [&](TMiniManagerCapteurs& l) {
        auto e = l.read();
        echecs.insert(echecs.end(), e.begin(), e.end());
    };
    lit(*FListeCapteurUser);
    lit(*FListeCapteurTavomirelUsine);
    // Virtual sensors are kept apart, in memory.
    FListeCapteurVirtuel->ViderListe();
    TMiniManagerCapteurs& usine = *FListeCapteurTavomirelUsine;
    // Walked from the end so that a removal does not shift the indexes still to visit.
    for (int32_t i = usine.NbElement() - 1; i >= 0; --i) {
        if (!usine.Element(i)->Virtuel()) continue;
        // Copied before the removal, which cleans the original.
        listefichiers::Copie(*FListeCapteurVirtuel, *usine.Element(i));
        usine.SupprimeElement(i);
    }
    lit(*FListeCapteurTavomirelUser);
    // Comes after both lists are read and the virtual sensors are gone from the factory list, so
    // this merge does not see them.
    listefichiers::Fusionne(usine, *FListeCapteurTavomirelUser);
    listefichiers::RenommeTout(*FListeCapteurUser);
    return echecs;
}

HRESULT TCapteurs::Lire() noexcept {
    return SafeCall([&] {
        listefichiers::LitCatalogue(
            FTrieActif, [&] { return LireListes(); }, [&] { TrierListes(); },
            i18n::_("Ces fichiers de capteurs sont illisibles et ont été ignorés :"));
    });
}

HRESULT TCapteurs::RetablirCapteurUsine(TGUID idf) noexcept {
    return SafeCall([&] { listefichiers::RetablitUsine(*FListeCapteurTavomirelUsine, *FListeCapteurTavomirelUser, idf); });
}

// The text holds one hardware identifier per line. With garder set the unlisted factory sensors
// go, otherwise the listed ones: "12\r\n15" with garder set keeps sensor 12 and drops sensor 20.
HRESULT TCapteurs::FiltreCapteursMateriel(const std::string& identifiants, WordBool garder) noexcept {
    return SafeCall([&] {
        std::vector<std::string> lignes;
        size_t d = 0;
        while (d < identifiants.size()) {
            size_t f = identifiants.find('\n', d);
            if (f == std::string::npos) f = identifiants.size();
            std::string l = identifiants.substr(d, f - d);
            while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
            while (!l.empty() && l.front() == ' ') l.erase(l.begin());
            lignes.push_back(l);
            // Steps over the line break; a final break adds no empty line.
            d = f + 1;
        }
        // Compared as text, so "012" does not match 12.
        auto listee = [&](int32_t h) { return std::find(lignes.begin(), lignes.end(), std::to_string(h)) != lignes.end(); };
        // Chosen first and removed afterwards, because removing during the walk would break the
        // iteration over the same list.
        std::vector<int32_t> choisis;
        for (const auto& c : FListeCapteurTavomirelUsine->Liste())
            if (listee(c->IDFHard()) != (garder != 0)) choisis.push_back(c->IDFHard());
        for (int32_t h : choisis) {
            const TCapteur* c = RetrouveMateriel(h, true);
            // Null for identifier 0, or when an earlier pass has already removed the sensor.
            if (!c) continue;
            // Copied out, as the sensor may be destroyed by the first removal while its GUID is
            // needed for all three.
            const TGUID idf = c->IDF();
            FListeCapteurTavomirelUsine->SupprimeParIDF(idf);
            FListeCapteurTavomirelUser->SupprimeParIDF(idf);
            FListeCapteurVirtuel->SupprimeParIDF(idf);
        }
    });
}

HRESULT TCapteurs::IndexCapteurCarte(int32_t liste, int32_t position, int32_t carte, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexCarte(liste, position, carte)); });
}

HRESULT TCapteurs::RetrouveCapteurMateriel(int32_t idfMateriel, WordBool usine, ICapteur** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICapteur>(RetrouveMateriel(idfMateriel, usine != 0))); });
}

// One name per line, each ended by a line break, the last included. For choix 1 or 2 the line
// number, from 0, is the position that IndexCarte expects for the same list and carte.
HRESULT TCapteurs::Get_ListeNoms(int32_t choix, int32_t carte, std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        if (choix == 0 || choix == 1)
            for (const auto& c : FListeCapteurTavomirelUser->Liste())
                if (FamilleConvient(*c, carte)) r += c->Nom() + "\r\n";
        if (choix == 0 || choix == 2)
            for (const auto& c : FListeCapteurUser->Liste()) r += c->Nom() + "\r\n";
        Sortie(out, std::move(r));
    });
}

HRESULT TCapteurs::Trier() noexcept {
    return SafeCall([&] { TrierListes(); });
}

HRESULT TCapteurs::CleanBeforeDestroy() noexcept {
    return SafeCall([&] {
        // The back pointer goes first; then each list drops its own pointers to the catalogue and
        // the document.
        FParent = nullptr;
        OleCheck(FListeCapteurTavomirelUsine->CleanBeforeDestroy());
        OleCheck(FListeCapteurTavomirelUser->CleanBeforeDestroy());
        OleCheck(FListeCapteurUser->CleanBeforeDestroy());
        OleCheck(FListeCapteurVirtuel->CleanBeforeDestroy());
    });
}

HRESULT TCapteurs::Set_LectureSeulement(WordBool v) noexcept {
    // Stored as one of two values whatever non-zero value comes in.
    return SafeCall([&] { fLectureSeulement = v ? WB_TRUE : WB_FALSE; });
}
HRESULT TCapteurs::Get_LectureSeulement(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, fLectureSeulement); });
}

HRESULT TCapteurs::ChargeFichier(const std::string& nomFichier) noexcept {
    return SafeCall([&] {
        // The import passes through a list tied to no catalogue, document or read-only flag.
        auto temporaire = NouvelleListe(nullptr, nullptr, nullptr);
        listefichiers::Importe(*temporaire, *FListeCapteurUser, nomFichier, "CapteurUser_Fichier");
        // Sorted directly, so this happens even when FTrieActif is false.
        FListeCapteurUser->Trier(CompareNoms);
    });
}

HRESULT TCapteurs::SauveFichierUser(const std::string& nomFichier) noexcept {
    // The tag must stay the one ChargeFichier passes, or exported files could not be imported
    // again.
    return SafeCall([&] { FListeCapteurUser->Ecrire(nomFichier, "CapteurUser_Fichier", false); });
}

namespace {
// Detach hands the reference to the caller; without it the temporary ComPtr would release the new
// catalogue on return.
IUnknown* FabriqueCapteurs(IEdition* racine) { return ComPtr<ICapteurs>(new TCapteurs(racine)).Detach(); }
const TEnregistreGestionnaire enregistrement(TGestionnaire::Capteurs, ICapteurs::IID, &FabriqueCapteurs);
} // namespace
