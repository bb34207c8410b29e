/*
 * Loads the libraries, creates a root object from each and links them through their Init calls;
 * the other methods then reach the managers through the document root FEdition. gGestionManager
 * points to the hub from early in its construction until a failure or its destructor clears it.
 * The table kBlocs drives writing, reading and most of the emptying, so the order and ranks of its
 * rows matter to all three. Failed library calls are raised as exceptions through OleCheck; Lire
 * catches them block by block, while the teardown ignores the results.
 */
#include "core/program/gestionmanager.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "core/program/repertoireprive.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/chargeinterface.h"
#include "core/program/configurations.h"
#include "shared/affichages.h"
#include "shared/arrondie.h"
#include "shared/capteurs.h"
#include "shared/commentaires.h"
#include "shared/courbes.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/tableur.h"
#include "shared/unites.h"

#include <exception>

namespace {
TGestionManager* gGestionManager = nullptr;
// Not owned: the host must outlive its use here, or be replaced through SetHoteCallBack before it
// is destroyed.
THoteCallBack* gHote = nullptr;
std::function<void(const std::string&)> gInfo;
std::string gTexteInfo;

// The text is kept even when no display is installed, because Point builds the next text by adding
// a dot to the last one.
void Info(const std::string& texte) {
    gTexteInfo = texte;
    if (gInfo) gInfo(gTexteInfo);
}
void Point() {
    Info(gTexteInfo + ".");
}

// May be null, so callers test the result before reading a setting.
TConfiguration_Fonction_Reseau* Reseau() {
    return Configuration_Fonction_Reseau();
}

// A manager from its getter: the document interfaces derive singly from IUnknown, so the pointer
// handed out is the manager's IUnknown.
template <class I, class G> ComPtr<IUnknown> Gestionnaire(IEdition* e, G getter) {
    // Without a document root the result is an empty pointer, not an error; callers test for it.
    if (!e) return {};
    IUnknown* brut = nullptr;
    OleCheck((e->*getter)(reinterpret_cast<I**>(&brut)));
    // Attach takes over the reference the getter handed out, without counting a second one.
    return ComPtr<IUnknown>::Attach(brut);
}

template <class I, class G> ComPtr<I> GestionnaireType(IEdition* e, G getter) {
    ComPtr<I> r;
    if (!e) return r;
    OleCheck((e->*getter)(r.Put()));
    return r;
}

// The getter is a template argument, not a parameter, so that each instance is a plain function
// whose address fits TBloc::Objet.
template <class I, auto G> ComPtr<IUnknown> Bloc(const TGestionManager& g) {
    return Gestionnaire<I>(g.FEdition.Get(), G);
}
// Empty when the edition has no card, which makes Ecrire and Lire skip the row.
ComPtr<IUnknown> BlocAcquisition(const TGestionManager& g) {
    return ComPtr<IUnknown>(g.FManagerAcquisition);
}

// The document's blocks in the order they are written and emptied. Lecture: their rank when read back
// (the curves first, then what refers to them). Ligne: how a failed read names it (nullptr: its tag).
struct TBloc {
    // Consulted by Lire alone: SiMarqueurs needs FMarqueur_Acquisition and SiFeuille needs
    // FDEFINE_FeuilleCalcul in the configuration. Ecrire writes these blocks whatever the
    // settings.
    enum TLu { Toujours, SiMarqueurs, SiFeuille };
    const char* Tag;
    int Lecture;
    TLu Lu;
    ComPtr<IUnknown> (*Objet)(const TGestionManager&);
    std::string (*Ligne)();
};
// The Lecture ranks must be a permutation of 0 to 8 for the nine rows, since Lire uses them as
// array indexes: a duplicate would leave another slot unset, and a larger one would write outside
// the array. The arrows, for instance, are written second but read seventh (rank 6). A tag serves
// both to write and to read, so changing even its spelling would stop it matching files already
// written.
constexpr TBloc kBlocs[] = {
    {"BLOC-COURBES", 0, TBloc::Toujours, &Bloc<ICourbes2D, &IEdition::Courbes>, &MsgLesCourbes},
    {"BLOC-FLECHES", 6, TBloc::Toujours, &Bloc<IFleches, &IEdition::Fleches>, &MsgLesFleches},
    {"BLOC-COMMENTAIRES", 7, TBloc::Toujours, &Bloc<ICommentaires, &IEdition::Commentaires>, &MsgLesCommentaires},
    {"BLOC-AFFICHAGES", 8, TBloc::Toujours, &Bloc<IAffichages, &IEdition::Affichages>, &MsgLesAffichages},
    // Only with a card in the edition.
    {"BLOC-ACQUISTION", 1, TBloc::Toujours, &BlocAcquisition, &MsgLesLiaisonsCourbesEntrees},
    {"BLOC-CONSTANTE", 2, TBloc::Toujours, &Bloc<IConstantes, &IEdition::Constantes>, &MsgLesConstantes},
    {"BLOC-FORMULETABLEUR", 3, TBloc::Toujours, &Bloc<ITableur, &IEdition::Tableur>, &MsgLesFormulesDuTableur},
    {"BLOC-MARQUEURACQUISITION", 4, TBloc::SiMarqueurs, &Bloc<IMarqueurs, &IEdition::Marqueurs>, nullptr},
    {"BLOC-FORMULE FEUILLE CALCUL", 5, TBloc::SiFeuille, &Bloc<IFeuilleCalcul, &IEdition::FeuilleCalcul>,
     nullptr},
};
} // namespace

TGestionManager* GetGestionManager() {
    return gGestionManager;
}

void SetInfoDemarrage(std::function<void(const std::string&)> afficheur) {
    gInfo = std::move(afficheur);
}

THoteCallBack* GetHoteCallBack() {
    return gHote;
}

// Works before or after the hub is created: the host is stored for the next constructor, and a
// callback that already exists receives it at once.
void SetHoteCallBack(THoteCallBack* hote) {
    gHote = hote;
    if (gGestionManager && gGestionManager->fManagerMessage) gGestionManager->fManagerMessage->SetHote(hote);
}

// Choosing the paths comes first, then loading, creating the roots, checking them and linking
// them. Any exception after the hub is published goes through the catch block, because C++ does
// not run the destructor of an object whose constructor threw.
TGestionManager::TGestionManager() {
    Info(MsgCreationDesManagersCOM());
    Point();
    // Fixed here for the hub's whole life; the destructor and the other methods rely on it to know
    // whether the acquisition library takes part.
    fDefineCarte = Reseau() && Reseau()->FDEFINE_Carte;
    // The library names are appended without a separator, so this folder must end with its own.
    const std::string dossier = NomsConfigurations().RepertoireObjetCOM;
    fCheminEdition = dossier + "libMelvane.so";
    fCheminTraitement = dossier + "libDorvane.so";
    fCheminAcquisition = dossier + "libSurnevo.so";
    // Each path is overridden on its own: an empty local setting keeps the default of that library
    // only.
    if (TConfiguration_Fonction_Local* l = Configuration_Fonction_Local()) {
        if (!l->Nom_DLL_Edition().empty()) fCheminEdition = l->Nom_DLL_Edition();
        if (!l->Nom_DLL_Traitement().empty()) fCheminTraitement = l->Nom_DLL_Traitement();
        if (!l->Nom_DLL_Acquisition().empty()) fCheminAcquisition = l->Nom_DLL_Acquisition();
    }

    // From here GetGestionManager returns a hub still being built, whose roots stay empty until
    // the Create calls below.
    gGestionManager = this;
    try {
        CoChargeInterface::Charge(fCheminEdition, "Fct_Create", false);
        CoChargeInterface::Charge(fCheminTraitement, "Fct_Create", false);
        if (fDefineCarte) CoChargeInterface::Charge(fCheminAcquisition, "Fct_Create", false);
        Point();

        // fCallBack holds the counted reference; fManagerMessage is a plain pointer to the same
        // object and must be cleared along with it.
        fCallBack = TExceptionCOM::Create<TCallBackEdition>();
        fCallBack->SetHote(gHote);
        fManagerMessage = fCallBack.Get();
        Point();

        ComPtr<IUnknown> u;
        CoChargeInterface::Create(u.Put(), fCheminEdition);
        FEdition = u.As<IEdition>();
        CoChargeInterface::Create(u.Put(), fCheminTraitement);
        FTraitement = u.As<ITraitement>();
        if (fDefineCarte) {
            CoChargeInterface::Create(u.Put(), fCheminAcquisition);
            FManagerAcquisition = u.As<IManagerAcquisition>();
        }
        // As leaves the pointer empty when the created object does not offer the expected
        // interface, so creation alone does not prove that the library is the right one. The check
        // comes before the Init calls, which use these pointers.
        if (!FEdition)
            LeveErreurNiveau1(RemplaceS(i18n::_("Erreur de Chargement de la DLL \r\n%s"), fCheminEdition));
        if (!FTraitement)
            LeveErreurNiveau1(RemplaceS(i18n::_("Erreur de Chargement de la DLL \r\n%s"), fCheminTraitement));
        if (fDefineCarte && !FManagerAcquisition)
            LeveErreurNiveau1(
                RemplaceS(i18n::_("Erreur de Chargement de la DLL \r\n%s"), fCheminAcquisition));
        Point();

        // The document and processing roots are each given the other, so neither Init can run
        // before both exist. The acquisition root comes last because it needs the two others.
        OleCheck(FEdition->Init(FTraitement.Get(), fCallBack.Get()));
        OleCheck(FTraitement->Init(FEdition.Get()));
        if (fDefineCarte) OleCheck(FManagerAcquisition->Init(FEdition.Get(), FTraitement.Get()));
        Point();
    } catch (...) {
        // The roots know one another, so each is asked to clean up while all are still held, and
        // only then are the references dropped. Results are ignored here so that the first failure
        // is the one passed on.
        if (FEdition) FEdition->CleanBeforeNil();
        if (FManagerAcquisition) FManagerAcquisition->CleanBeforeNil();
        if (FTraitement) FTraitement->CleanBeforeNil();
        FTraitement = nullptr;
        FEdition = nullptr;
        FManagerAcquisition = nullptr;
        fManagerMessage = nullptr;
        fCallBack = nullptr;
        gGestionManager = nullptr;
        throw;
    }
}

TGestionManager::~TGestionManager() {
    // An exception leaving a destructor would end the program at once; wrapping each step
    // separately also lets the following ones run.
    auto Protege = [](auto&& f) {
        try {
            f();
        } catch (...) {
            // The end of the program goes on whatever a library answers.
        }
    };
    // The three roots clean up before any of them is released, since each may still refer to the
    // others.
    if (FEdition) FEdition->CleanBeforeNil();
    if (fDefineCarte && FManagerAcquisition) FManagerAcquisition->CleanBeforeNil();
    if (FTraitement) FTraitement->CleanBeforeNil();
    FTraitement = nullptr;
    FEdition = nullptr;
    FManagerAcquisition = nullptr;
    fManagerMessage = nullptr;
    fCallBack = nullptr;
    // The card is released after the acquisition manager that could use it, and while the
    // libraries are still loaded.
    if (fDefineCarte) Protege([] { LibereCarte(); });
    Protege([] { LiberePCI(); });
    // Cleared only after the card and PCI releases, so during them GetGestionManager still
    // answers, but with empty roots.
    gGestionManager = nullptr;
    // Must stay last: releasing an object runs code of the library it came from, so no reference
    // may be left when the libraries are unloaded.
    Protege([] { CoChargeInterface::DechargeAll(); });
}

// Stops at the first library that fails, which leaves the following ones in their previous
// language.
void TGestionManager::ChargeLangue(int32_t CodeLangue) {
    OleCheck(FEdition->ChargeLangue(CodeLangue));
    OleCheck(FTraitement->ChargeLangue(CodeLangue));
    if (fDefineCarte && FManagerAcquisition) OleCheck(FManagerAcquisition->ChargeLangue(CodeLangue));
}

namespace {
// A catalogue whose files were partly unreadable still loads the others; its warning is shown, the
// start goes on.
void LireCatalogue(const std::function<HRESULT()>& lire) {
    try {
        OleCheck(lire());
    } catch (const EOleSysError& e) {
        if (e.ErrorCode != CODE_AVERTISSEMENT) throw;
        if (gHote) gHote->AfficheErreur(e.what());
    }
}

// Hardware identifiers of the factory sensors each edition keeps or removes.
std::string ListeIdentifiants(std::initializer_list<int32_t> ids) {
    std::string r;
    for (int32_t id : ids) {
        if (!r.empty()) r += "\r\n";
        r += std::to_string(id);
    }
    return r;
}
} // namespace

// For each catalogue the file and the read-only mode are set before Lire, which takes no argument
// and so depends on what was given earlier. A missing manager is skipped, not treated as an error.
void TGestionManager::Init(const std::string& RepertoireCapteur, const std::string& RepertoireUnite,
                           const std::string& RepertoireCapteurUtilisateur) {
    TConfiguration_Fonction_Local* local = Configuration_Fonction_Local();
    // Stays false without a local layer or when the setting cannot be converted; true makes both
    // catalogues read-only.
    bool partage = false;
    if (local) {
        try {
            partage = local->GetValueBoolean(FctL_FichiersPartages);
        } catch (const EConvertError&) {
            partage = false;
        }
    }
    if (fDefineCarte) {
        ComPtr<ICapteurs> capteurs = FManagerCapteur();
        if (capteurs) {
            OleCheck(capteurs->InfoFichier(RepertoireCapteur));
            if (!RepertoireCapteurUtilisateur.empty())
                OleCheck(capteurs->InfoFichierUtilisateur(RepertoireCapteurUtilisateur));
            Point();
            OleCheck(capteurs->Set_LectureSeulement(ToWordBool(partage)));
            LireCatalogue([&] { return capteurs->Lire(); });
            TConfiguration_Fonction_Reseau* r = Reseau();
            // The first matching edition wins, so FDEFINE_MOTEUR takes precedence over
            // FDEFINE_VORSA, and that over the last group. An edition with none of these flags
            // gets no filter. The filter is applied once the catalogue has been read.
            if (r && r->FDEFINE_MOTEUR)
                OleCheck(capteurs->FiltreCapteursMateriel(
                    ListeIdentifiants({286, 542, 287, 543, 268, 524, 293, 549, 295, 551, 294, 550, 289, 545}), WB_TRUE));
            else if (r && r->FDEFINE_VORSA)
                OleCheck(capteurs->FiltreCapteursMateriel("", WB_TRUE));
            else if (r && (r->FDEFINE_PRO || r->FDEFINE_BIO || r->FDEFINE_Junior))
                OleCheck(capteurs->FiltreCapteursMateriel(ListeIdentifiants({510, 766}), WB_FALSE));
        } else {
            // Keeps the number of progress dots the same whether or not the sensor manager exists.
            Point();
        }
    }
    Point();
    ComPtr<IUnites> unites = FManagerUnite();
    if (unites) OleCheck(unites->InfoFichier(RepertoireUnite));
    Point();
    if (unites) {
        OleCheck(unites->Set_LectureSeulement(ToWordBool(partage)));
        LireCatalogue([&] { return unites->Lire(); });
    }
    Point();
    Point();
    AppliqueNotation();
}

// Does nothing without a processing root, a rounding object or a network configuration.
void TGestionManager::AppliqueNotation() {
    TConfiguration_Fonction_Reseau* r = Reseau();
    if (!FTraitement) return;
    IArrondie* arrondie = nullptr; // shared, not counted
    OleCheck(FTraitement->CoArrondie(&arrondie));
    if (arrondie && r) {
        bool zeroNonSignificatif = false;
        int32_t chiffres = 0, apresVirgule = 0;
        // All three settings are read before anything is applied, so one that cannot be converted
        // leaves the library's format whole, thresholds included.
        try {
            zeroNonSignificatif = r->GetValueBoolean(Fct_ZeroNonSignificatif);
            chiffres = r->GetValueInteger(Fct_NombreChiffresIngenieur);
            apresVirgule = r->GetValueInteger(Fct_NombreChiffresApresVirguleIngenieurIntelligente);
        } catch (const EConvertError&) {
            // An edition without number settings keeps the library's own.
            return;
        }
        OleCheck(arrondie->Applique(r->FTypeNotation, ToWordBool(zeroNonSignificatif), chiffres, apresVirgule,
                                    r->fSeuilMin, r->fSeuilMax, r->fSeuilZero));
    }
}

// Blocks are written in table order. Only the first one actually present passes nouveau as true,
// which starts the file; the others add to it. If the curves had no manager, the arrows would
// start the file instead.
void TGestionManager::Ecrire(const std::string& aNomFichier) {
    bool nouveau = true;
    for (const TBloc& b : kBlocs) {
        ComPtr<IFichierXML> f = b.Objet(*this).As<IFichierXML>();
        // A manager the library does not hold has no block.
        if (!f) continue;
        OleCheck(f->Write(aNomFichier, b.Tag, ToWordBool(nouveau)));
        nouveau = false;
    }
}

// Failures are collected, not raised. If the curves and the acquisition markers fail, the result
// is the text of MsgLesCourbes, CR LF, then "BLOC-MARQUEURACQUISITION" and CR LF, the tag standing
// in because that row has no Ligne.
std::string TGestionManager::Lire(const std::string& Data) {
    TConfiguration_Fonction_Reseau* r = Reseau();
    const bool marqueurs = r && r->FMarqueur_Acquisition;
    const bool feuille = r && r->FDEFINE_FeuilleCalcul;
    const TBloc* lectures[std::size(kBlocs)];
    // Puts the rows in reading order without a sort, each going straight to the slot of its rank.
    for (const TBloc& b : kBlocs) lectures[b.Lecture] = &b;
    std::string resultat;
    for (const TBloc* l : lectures) {
        if ((l->Lu == TBloc::SiMarqueurs && !marqueurs) || (l->Lu == TBloc::SiFeuille && !feuille)) continue;
        // One try for each block, so that a damaged one does not prevent those after it from being
        // read.
        try {
            ComPtr<IDataXML> d = l->Objet(*this).As<IDataXML>();
            if (!d) continue;
            // Each manager receives the whole document text and uses the tag to find its part.
            OleCheck(d->Set_DataXML(l->Tag, Data));
        } catch (...) {
            resultat += (l->Ligne ? l->Ligne() : std::string(l->Tag)) + "\r\n";
        }
    }
    return resultat;
}

void TGestionManager::Clear() {
    for (const TBloc& b : kBlocs) {
        // Acquisition is emptied at the end through its own Clear.
        if (b.Objet == &BlocAcquisition) continue;
        // A manager that does not offer IManagerBase is passed over here.
        if (ComPtr<IManagerBase> m = b.Objet(*this).As<IManagerBase>()) OleCheck(m->Vider());
    }
    IEdition* e = FEdition.Get();
    // The spreadsheet formulas and the calculation sheet empty themselves through their own interfaces.
    if (ComPtr<ITableur> t = Gestionnaire<ITableur>(e, &IEdition::Tableur).As<ITableur>()) OleCheck(t->Vider());
    if (ComPtr<IFeuilleCalcul> f = Gestionnaire<IFeuilleCalcul>(e, &IEdition::FeuilleCalcul).As<IFeuilleCalcul>())
        OleCheck(f->Vider());
    // Sensor detection is set after Clear, from what DetectionCapteurAutorisee answers at that
    // moment.
    if (fDefineCarte && FManagerAcquisition) {
        OleCheck(FManagerAcquisition->Clear());
        OleCheck(FManagerAcquisition->Set_DetectionCapteurActive(ToWordBool(DetectionCapteurAutorisee())));
    }
}

// Empty without a unit manager; a failed search raises, so callers must handle both outcomes.
ComPtr<IUnite> TGestionManager::IDFToUnite(const TGUID& idf) {
    ComPtr<IUnite> u;
    ComPtr<IUnites> unites = FManagerUnite();
    if (unites) OleCheck(unites->RetrouveUnite(idf, u.Put()));
    return u;
}

ComPtr<IUnite> TGestionManager::IDFToUnite(const std::string& idf) {
    return IDFToUnite(TFctGuid::StringToGuidSecurise(idf));
}

// This getter and those below ask the document root again at each call and return an empty pointer
// when there is no root. Results should be dropped before the hub is destroyed, since its
// destructor ends by unloading the libraries.
ComPtr<ICourbes2D> TGestionManager::FManagerCourbe2D() const {
    return GestionnaireType<ICourbes2D>(FEdition.Get(), &IEdition::Courbes);
}
ComPtr<IAffichages> TGestionManager::FManagerAffichage() const {
    return GestionnaireType<IAffichages>(FEdition.Get(), &IEdition::Affichages);
}
ComPtr<ICapteurs> TGestionManager::FManagerCapteur() const {
    return GestionnaireType<ICapteurs>(FEdition.Get(), &IEdition::Capteurs);
}
ComPtr<IUnites> TGestionManager::FManagerUnite() const {
    return GestionnaireType<IUnites>(FEdition.Get(), &IEdition::Unites);
}
ComPtr<IUnknown> TGestionManager::FManagerConstante() const {
    return Gestionnaire<IConstantes>(FEdition.Get(), &IEdition::Constantes);
}
ComPtr<ITableur> TGestionManager::FManagerFormule() const {
    return GestionnaireType<ITableur>(FEdition.Get(), &IEdition::Tableur);
}
ComPtr<IFeuilleCalcul> TGestionManager::FManagerFormuleFeuilleCalcul() const {
    return GestionnaireType<IFeuilleCalcul>(FEdition.Get(), &IEdition::FeuilleCalcul);
}
ComPtr<IMarqueurs> TGestionManager::FManagerMarqueurAcquisition() const {
    return GestionnaireType<IMarqueurs>(FEdition.Get(), &IEdition::Marqueurs);
}
ComPtr<IFleches> TGestionManager::FManagerFleche() const {
    return GestionnaireType<IFleches>(FEdition.Get(), &IEdition::Fleches);
}
ComPtr<ICommentaires> TGestionManager::FManagerCommentaire() const {
    return GestionnaireType<ICommentaires>(FEdition.Get(), &IEdition::Commentaires);
}
