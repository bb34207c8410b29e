/*
 * Keeps the one current acquisition card of the process and swaps its driver library on demand. A
 * card index leads, through the table or a local override, to a library path; ChangeCarte releases
 * the old card, loads that library, creates the instance and announces it to the managers. The
 * static state behind Etat() is shared by all these functions. The PCI card is the exception: its
 * instance outlives a change of card and is reused until LiberePCI. The authorised cards are a
 * separate bit mask that ChangeCarte does not consult.
 */
#include "core/program/cartes.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/program/repertoireprive.h"
#include "core/program/chargeinterface.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "shared/acquisition.h"
#include "shared/edition.h"
#include "shared/traitement.h"

namespace {
struct TDescriptionCarte {
    const char* Valeur;
    const char* Affichage;
    const char* Fichier;
};

// Rows are reached by card index, so their order must follow TIndexCarte and a new index needs its
// row here. An empty file name means no driver to load. Three Q7 rows share one library;
// ChangeCarte sets the mode that tells Q7-B from the others.
constexpr TDescriptionCarte Cartes[NbIndexCarte] = {
    {"IC_Aucune", "Aucune", ""},
    {"IC_KaltoPCI", "Kalto-PCI", "libKaltoPCI.so"},
    {"IC_KaltoZELK", "Kalto-ZELK", "libKaltoZELK.so"},
    {"IC_KaltoHOMR", "Kalto-HOMR", "libKaltoHOMR.so"},
    {"IC_KaltoRX4", "Kalto-RX4", "libKaltoRX4.so"},
    {"IC_KaltoQ7", "Kalto-Q7", "libKaltoQ7.so"},
    {"IC_KaltoQ7BT", "Kalto-BT", "libKaltoQ7BT.so"},
    {"IC_KaltoQ7B", "Kalto-Q7-B", "libKaltoQ7.so"},
    {"IC_KaltoQ7_Plus", "Kalto-Q7+", "libKaltoQ7.so"},
};

// Bit k of autorisees stands for card index k. pci is a second reference that keeps the PCI
// instance alive after carte is dropped. While pretee is true, ChangeCarte selects no card
// whatever index it is given.
struct TEtatCartes {
    uint32_t autorisees = 0;
    TIndexCarte courante = IC_Aucune;
    ComPtr<ICarte> carte;
    ComPtr<ICarte> pci;
    std::string cheminDriver;
    bool pretee = false;
    TIndexCarte avantPret = IC_Aucune;
};

TEtatCartes& Etat() {
    static TEtatCartes e;
    return e;
}

// Turns an index outside the table, such as -1, into IC_Aucune, so lookups never read past the
// rows.
int32_t Borne(int32_t i) {
    return (i >= 0 && i < NbIndexCarte) ? i : IC_Aucune;
}

std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Trim(const std::string& t) {
    size_t d = t.find_first_not_of(" \t\r\n");
    if (d == std::string::npos) return {};
    size_t f = t.find_last_not_of(" \t\r\n");
    return t.substr(d, f - d + 1);
}

bool EditionAvecCarte() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    return r && r->FDEFINE_Carte;
}

// The pointer refers to a string owned by the local configuration; null means there is no override
// for this index.
const std::string* SurchargeLocale(int32_t aIndex) {
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    if (!l) return nullptr;
    switch (aIndex) {
    case IC_KaltoPCI:
        return &l->Nom_DLL_PCI();
    case IC_KaltoZELK:
        return &l->Nom_DLL_ZELK();
    case IC_KaltoHOMR:
        return &l->Nom_DLL_HOMR();
    case IC_KaltoRX4:
        return &l->Nom_DLL_RX4();
    case IC_KaltoQ7:
    case IC_KaltoQ7B:
    case IC_KaltoQ7_Plus:
        return &l->Nom_DLL_Q7();
    case IC_KaltoQ7BT:
        return &l->Nom_DLL_Q7BT();
    default:
        return nullptr;
    }
}
} // namespace

std::string NomValeurCarte(int32_t aIndex) {
    return Cartes[Borne(aIndex)].Valeur;
}

std::string NomAffichageCarte(int32_t aIndex) {
    return Borne(aIndex) == IC_Aucune ? MsgAucune() : std::string(Cartes[Borne(aIndex)].Affichage);
}

std::string FichierDriverCarte(int32_t aIndex) {
    return Cartes[Borne(aIndex)].Fichier;
}

// Replaces the whole mask. Names are trimmed, compared without regard to ASCII case and written
// without their "IC_" prefix: "kaltopci; KaltoQ7" sets bits 1 and 5, a mask of 34. Unknown or
// empty names are ignored, and a repeated name changes nothing.
void ChargeCartesAutorisees(const std::string& aListe) {
    uint32_t bits = 0;
    size_t d = 0;
    while (d <= aListe.size()) {
        size_t f = aListe.find(';', d);
        if (f == std::string::npos) f = aListe.size();
        const std::string nom = "IC_" + Majuscules(Trim(aListe.substr(d, f - d)));
        for (int32_t k = 0; k < NbIndexCarte; ++k)
            if (Majuscules(Cartes[k].Valeur) == nom) bits |= 1u << k;
        d = f + 1;
    }
    Etat().autorisees = bits;
}

std::string ListeCartesAutorisees() {
    std::string s;
    for (int32_t k = 0; k < NbIndexCarte; ++k)
        if (Etat().autorisees & (1u << k)) {
            if (!s.empty()) s += '\r';
            s += NomAffichageCarte(k);
        }
    return s.empty() ? NomAffichageCarte(IC_Aucune) : s;
}

// Rank among the authorised cards only, the inverse of CarteAutoriseeALaPosition: with bits 1 and
// 5 set, index 5 is at position 1, and position 1 gives back index 5. An unauthorised index gives
// -1.
int PositionCarteAutorisee(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= NbIndexCarte || !(Etat().autorisees & (1u << aIndex))) return -1;
    int rang = 0;
    for (int32_t k = 0; k < aIndex; ++k)
        if (Etat().autorisees & (1u << k)) ++rang;
    return rang;
}

TIndexCarte CarteAutoriseeALaPosition(int aPosition) {
    if (aPosition < 0) return IC_Aucune;
    int rang = 0;
    for (int32_t k = 0; k < NbIndexCarte; ++k)
        if (Etat().autorisees & (1u << k)) {
            if (rang == aPosition) return static_cast<TIndexCarte>(k);
            ++rang;
        }
    return IC_Aucune;
}

std::string CheminDriverCarte(int32_t aIndex) {
    aIndex = (aIndex >= 1 && aIndex <= 8) ? aIndex : IC_Aucune;
    // A local override is taken as the full path, without the object folder in front. For
    // IC_Aucune the result is the folder alone, so that folder must end with a slash for
    // ChangeCarte to find an empty file name.
    if (const std::string* s = SurchargeLocale(aIndex); s && !s->empty()) return *s;
    return NomsConfigurations().RepertoireObjetCOM + FichierDriverCarte(aIndex);
}

std::string CheminDriverCarteCourante() {
    return CheminDriverCarte(Etat().courante);
}

// Borrowed pointer, null when no card is loaded; ChangeCarte and LibereCarte drop the reference
// behind it.
ICarte* GetInstanceCarte() {
    return Etat().carte.Get();
}

TIndexCarte IndexCarteCourante() {
    return Etat().courante;
}

bool TIndexCarteEstPCI() {
    return Etat().courante == IC_KaltoPCI;
}
bool TIndexCarteEstZELK() {
    return Etat().courante == IC_KaltoZELK;
}
bool TIndexCarteEstRX4() {
    return Etat().courante == IC_KaltoRX4;
}
bool TIndexCarteEstQ7() {
    return Etat().courante == IC_KaltoQ7;
}
bool TIndexCarteEstQ7BT() {
    return Etat().courante == IC_KaltoQ7BT;
}
bool TIndexCarteEstQ7B() {
    return Etat().courante == IC_KaltoQ7B;
}
// False for Q7+, although it uses the same library.
bool TIndexCarteEstQ7OuQ7B() {
    return TIndexCarteEstQ7() || TIndexCarteEstQ7B();
}

void ChangeCarte(int32_t aIndex) {
    TEtatCartes& e = Etat();
    // Must come before courante and cheminDriver are overwritten: LibereCarte uses the old values
    // to decide what to clean and unload.
    if (e.carte) LibereCarte();
    e.carte = nullptr;
    e.courante = e.pretee ? IC_Aucune : static_cast<TIndexCarte>(Borne(aIndex));
    e.cheminDriver = CheminDriverCarteCourante();

    const size_t barre = e.cheminDriver.rfind('/');
    const std::string fichier =
        barre == std::string::npos ? e.cheminDriver : e.cheminDriver.substr(barre + 1);
    if (fichier.empty()) {
        e.carte = nullptr;
    } else if (e.courante == IC_KaltoPCI && e.pci) {
        e.carte = e.pci;
    } else {
        CoChargeInterface::Charge(e.cheminDriver, "Fct_Create", false);
        ComPtr<IUnknown> u;
        // By its path: the kind's library, even when another was loaded after it.
        CoChargeInterface::Create(u.Put(), e.cheminDriver);
        ComPtr<ICarte> carte = u.As<ICarte>();
        if (!carte)
            LeveErreurNiveau1(RemplaceS(i18n::_("Erreur de Chargement de la DLL \r\n%s"), e.cheminDriver));
        // The library is the same for these three kinds, so the mode is set every time: true for
        // Q7-B, false for Q7 and Q7+.
        if (e.courante == IC_KaltoQ7 || e.courante == IC_KaltoQ7B || e.courante == IC_KaltoQ7_Plus) {
            ComPtr<ICarte_Q7> q7 = carte.As<ICarte_Q7>();
            if (!q7)
                LeveErreurNiveau1(
                    RemplaceS(i18n::_("Erreur de Chargement de la DLL \r\n%s"), e.cheminDriver));
            OleCheck(q7->Mode_Q7B(ToWordBool(e.courante == IC_KaltoQ7B)));
        }
        // Stored only once every check has passed, so a driver that fails one never becomes the
        // current instance.
        e.carte = carte;
        if (e.courante == IC_KaltoPCI) e.pci = carte;
    }

    // The card gets its InitG before the managers are told of it. With no card they receive null.
    if (TGestionManager* g = GetGestionManager()) {
        if (e.carte) OleCheck(e.carte->InitG(g->FEdition.Get(), g->FTraitement.Get(), 0));
        if (g->FTraitement) OleCheck(g->FTraitement->ChangementCarte(e.carte.Get()));
        if (EditionAvecCarte() && g->FManagerAcquisition)
            OleCheck(g->FManagerAcquisition->ChangementCarte(e.carte.Get()));
    }
}

void LibereCarte() {
    if (!EditionAvecCarte()) return;
    TEtatCartes& e = Etat();
    // The managers are told there is no card before the instance is cleaned and its reference
    // dropped.
    if (TGestionManager* g = GetGestionManager()) {
        if (g->FTraitement) OleCheck(g->FTraitement->ChangementCarte(nullptr));
        if (g->FManagerAcquisition) OleCheck(g->FManagerAcquisition->ChangementCarte(nullptr));
    }
    const bool pci = e.courante == IC_KaltoPCI;
    if (!pci && e.carte) e.carte->CleanBeforeNil();
    e.carte = nullptr;
    // Unloading comes after the reference is dropped, since releasing the object runs code inside
    // that library. PCI skips both cleaning and unloading because pci still holds the instance.
    if (!pci && !e.cheminDriver.empty()) CoChargeInterface::Decharge(e.cheminDriver);
    // The path went with the card: a second release must not unload the PCI library still held.
    e.cheminDriver.clear();
    e.courante = IC_Aucune;
}

// Does the cleaning that LibereCarte leaves out for PCI. Release the current card first if it is
// the PCI one, or carte would still point to the cleaned instance. A second call does nothing.
void LiberePCI() {
    TEtatCartes& e = Etat();
    if (!e.pci) return;
    e.pci->CleanBeforeNil();
    e.pci = nullptr;
}

bool CartePretee() {
    return Etat().pretee;
}
// Only sets the flag; the loaded card stays until the next ChangeCarte.
void SetCartePretee(bool aPretee) {
    Etat().pretee = aPretee;
}
TIndexCarte IndexCarteAvantPret() {
    return Etat().avantPret;
}
void SetIndexCarteAvantPret(int32_t aIndex) {
    Etat().avantPret = static_cast<TIndexCarte>(Borne(aIndex));
}
