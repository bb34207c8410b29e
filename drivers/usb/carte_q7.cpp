/*
 * Presents the Q7 box as an acquisition card: it builds the engine, four sensors, eight inputs and
 * one output, and passes most interface calls on to the engine. The sensors outlive the engine,
 * which holds pointers to their slots and can be destroyed and rebuilt around a firmware update.
 * Presence polling drives that update and refreshes the card's identity when the box appears.
 * Calls that need the engine go through Moteur(), which raises while there is none, and SafeCall
 * keeps exceptions from leaving the noexcept methods. The link state, the presence state and the
 * dialogue hooks belong to the program, not to one card.
 */
#include "drivers/usb/carte_q7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/usb/acquisition_q7.h"
#include "drivers/usb/consoleq7.h"
#include "drivers/usb/entree_q7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7_ex.h"
#include "drivers/usb/rs232_2004.h"
#include "drivers/usb/sortie_q7.h"
#include "drivers/usb/versionfirmware.h"
#include "shared/edition.h"
#include "shared/identifiants_materiel.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>

using i18n::_;

namespace {
// Both hooks are empty until DefinirDialoguesQ7 is called; Confirme and Avertit then fall back on
// the document.
TDialoguesQ7 gDialogues;
std::string gDossierProgramme;

bool CommencePar(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}
// Reads the model text of the shared link state, which the engine refreshes when it reads the
// serial number; a caller that needs the current model calls NumSerie first.
bool ModelePlus() {
    return CommencePar(EtatLiaisonQ7().TypeCarteQ7, "Q7+");
}

// Buttons of the program's message boxes (bit n: n-th of Yes, No, OK, Cancel) and its answer for OK.
constexpr int32_t kBoutonOK = 1 << 2;
// A confirmation offers both buttons with the mask 4 | 8 = 12.
constexpr int32_t kBoutonAnnuler = 1 << 3;
constexpr int32_t kReponseOK = 1;
constexpr int32_t kDialogueAvertissement = 0;
constexpr int32_t kDialogueConfirmation = 3;
} // namespace

// One state for the whole program, created at the first call, so two card objects share the last
// presence seen and the warning already given.
TEtatCarteQ7& EtatCarteQ7() {
    static TEtatCarteQ7 etat;
    return etat;
}

void DefinirDialoguesQ7(TDialoguesQ7 dialogues) {
    gDialogues = std::move(dialogues);
}

void DefinirDossierProgrammeQ7(const std::string& dossier) {
    gDossierProgramme = dossier;
}

// The folder that was set wins; otherwise the folder of the running executable is taken from
// /proc. An empty result means the folder is unknown, and VerifieFirmware then launches nothing.
std::string DossierProgrammeQ7() {
    if (!gDossierProgramme.empty()) return gDossierProgramme;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string OutilMiseAJourQ7(const std::string& typeCarte, const std::string& versionFirmware) {
    // Read and compared as the update tool does (part by part), so that a box is offered a tool
    // exactly when that tool would update it; a text that does not read counts as 0.
    std::string sansTirets;
    // Dashes go wherever they stand: "3.1-4" is read as 3.14.
    for (char c : versionFirmware)
        if (c != '-') sansTirets += c;
    std::vector<uint32_t> version;
    if (!LireVersionPointee(sansTirets, version)) version = {0};
    auto avant = [&](const std::vector<uint32_t>& borne) { return CompareVersions(version, borne) < 0; };
    const std::string debut = typeCarte.substr(0, 3);
    if (debut == "Q7+" || debut == "Q7B") {
        // The range includes 2.6 and excludes 3.15. Version 3.2 lies inside it, because the parts
        // are compared as numbers and 2 is less than 15. An older 2.5, or an unreadable text
        // counted as 0, gets no tool here.
        if (!avant({2, 6}) && avant({3, 15})) return "UpdateQ7/Update_Kalto-Q7_3.15";
        return {};
    }
    if (avant({1, 10})) return "UpdateQ7/Update_Kalto-Q7_1.10";
    return {};
}

// ICarte is answered here, through the ICarte_Q7 base, and the remaining interfaces by the common
// helper. The reference is added before the pointer is handed out, as COM requires.
HRESULT TCarte_Q7::QueryInterface(const TGUID& iid, void** out) noexcept {
    if (out && iid == ICarte::IID) {
        *out = static_cast<ICarte*>(static_cast<ICarte_Q7*>(this));
        AddRef();
        return S_OK;
    }
    return QueryInterfaceImpl<ICarte_Q7, IOuvertureConsoleQ7>(this, iid, out);
}

namespace {
// The card whose document shows the serial meter's messages.
std::atomic<TCarte_Q7*> gCarteMessagesSerie{nullptr};

// Removes the display function only if this card is still the one that installed it. If a second
// card took over in the meantime, destroying the first leaves the second's messages working. The
// local copy is needed because a failed exchange overwrites its expected value.
void LibereMessagesSerie(TCarte_Q7* carte) {
    TCarte_Q7* attendue = carte;
    if (gCarteMessagesSerie.compare_exchange_strong(attendue, nullptr)) DefinirAfficheurMessagesSerie(nullptr);
}
} // namespace

// The last card initialised with a document receives the messages. The function installed captures
// this, so it has to be removed before the card dies, which CleanBeforeNil and the destructor both
// see to.
HRESULT TCarte_Q7::InitG(IEdition* edition, IUnknown* traitement, int32_t reserve) noexcept {
    const HRESULT hr = TCarte::InitG(edition, traitement, reserve);
    if (Succeeded(hr) && edition) {
        gCarteMessagesSerie = this;
        DefinirAfficheurMessagesSerie([this](const std::string& texte) { Avertit(texte); });
    }
    return hr;
}

HRESULT TCarte_Q7::CleanBeforeNil() noexcept {
    LibereMessagesSerie(this);
    FermerConsole();
    return TCarte::CleanBeforeNil();
}

TCarte_Q7::~TCarte_Q7() {
    LibereMessagesSerie(this);
    // The console was created on a reference to the engine, so it is detached before the engine is
    // destroyed.
    FermerConsole();
    // The engine's run state and the sensors go before the inputs that point at them.
    fAcquisition.reset();
    MoteurKaltoQ7.reset();
    for (auto& c : fCapteurQ7)
        c.reset();
}

// The pointer is null while VerifieFirmware runs the update tool, and stays null if the engine
// could not be rebuilt afterwards.
TMoteurKaltoQ7& TCarte_Q7::Moteur() const {
    if (!MoteurKaltoQ7) LeveErreurNiveau1(_("Le boîtier Kalto-Q7 est en cours de mise à jour"));
    return *MoteurKaltoQ7;
}

// The engine can call this before Initialize has created the acquisition object; the value is then
// dropped.
void TCarte_Q7::RecoitCoefficientKRZ(double k) {
    // The settings only: the sensor already holds the value.
    if (fAcquisition) fAcquisition->fk_KRZ[0] = k;
}

// Does nothing when the input or its range is not there yet, so it may be called before Initialize
// has finished. Inputs 0 to 2 depend on the model: a plus box spreads 22 V over 4095 steps, about
// 5.4 mV each, and the others 50 V, about 12.2 mV each.
void TCarte_Q7::RegleCalibre(int i, bool plus) {
    TEntree* e = FEntrees ? FEntrees->Item(i) : nullptr;
    TCalibre* c = e && e->LesCalibres() ? e->LesCalibres()->Item(0) : nullptr;
    if (!c) return;
    if (i < 3) {
        if (plus)
            c->Init("-10/+10 V", -11.0, 11.0, 0, 4095);
        else
            c->Init("-25/+25 V", -25.0, 25.0, 0, 4095);
    } else if (i == 3) {
        c->Init("-0.1/+0.1 A", -0.1, 0.1, 0, 4095);
    } else {
        c->Init("+0/+1 V", 0.0, 1024.0, 0, 1023);
    }
}

// The order matters: the sensors exist before the engine that receives their slots, the engine
// before the serial number read, and that read before the ranges are chosen.
void TCarte_Q7::Initialize() {
    TCarte::Initialize();
    Init_Simple();
    TestVersionFirmWare = true;
    for (int s = 0; s < 4; ++s)
        fCapteurQ7[static_cast<size_t>(s)] = std::make_unique<TCapteurQ7>(this, s);
    MoteurKaltoQ7 = std::make_unique<TMoteurKaltoQ7>(this);
    for (int s = 0; s < 4; ++s)
        MoteurKaltoQ7->DefinirCapteur(s, &fCapteurQ7[static_cast<size_t>(s)]->Slot());
    MoteurKaltoQ7->CoefficientKRZ = [this](double k) { RecoitCoefficientKRZ(k); };

    static const char* const kNoms[8] = {"EA1", "EA2", "EA3", "I", "CPT1", "CPT2", "CPT3", "CPT4"};
    FEntrees = std::make_unique<TEntrees>();
    // The serial number read refreshes the model text, which chooses the ranges.
    MoteurKaltoQ7->NumSerie();
    const bool plus = ModelePlus();
    for (int i = 0; i < 8; ++i) {
        auto e = std::make_unique<TEntree_Q7>(this);
        e->Init(i, kNoms[i], kNoms[i], "");
        auto calibres = std::make_unique<TCalibres>(this, i);
        // An empty range is placed first; RegleCalibre fills it in at the end of the loop, once
        // the input can be found through FEntrees.
        calibres->Place(0, new TCalibre(this));
        e->AssigneCalibres(std::move(calibres));
        auto gains = std::make_unique<TGains>();
        auto g = std::make_unique<TGain>();
        g->Init("1", 1.0);
        gains->Place(0, g.release());
        e->AssigneGains(std::move(gains));
        // The list takes over the input released here, as the range and gain lists do with their
        // items.
        FEntrees->Place(i, e.release());
        RegleCalibre(i, plus);
    }
    FLogiques = std::make_unique<TLogiques>();
    FTimers = std::make_unique<TTimers>();
    FSorties = std::make_unique<TSorties>();
    auto s = std::make_unique<TSortie_Q7>(this);
    s->Init(0, "SA1", -5.0, 5.0, 0, 4095);
    FSorties->Place(0, s.release());

    auto acquisition = std::make_unique<TAcquisition_Q7>(this);
    acquisition->AssigneOrdreVoie(std::make_unique<TOrdreVoie>(this));
    fAcquisition = std::move(acquisition);
    Init();
}

// Uses nothing but the shared link state, so it also works without an engine. For a plus model the
// text after "Q7" is appended to the name: "Q7+" gives "Kalto-Q7+".
void TCarte_Q7::Init_Simple() {
    TEtatLiaisonQ7& l = EtatLiaisonQ7();
    if (ModelePlus())
        FInfo.Nom = "Kalto-Q7" + l.TypeCarteQ7.substr(2);
    else
        FInfo.Nom = l.ModeQ7B ? "Kalto-Q7-B" : "Kalto-Q7";
    FInfo.Constructeur = "Tavomirel";
    FInfo.NombreEntree = 8;
    FInfo.NombreSortie = 1;
    FInfo.NombreLogique = 0;
    FInfo.NombreTimmer = 0;
    FInfo.NombreCan = 1;
    FInfo.NombreDac = 1;
    FInfo.NbPointMaxParVoie = 32000;
    FInfo.NbPointMaxTotal = 32000;
    FInfo.SynchroExterne2Front = WB_FALSE;
    FInfo.ModeDifferentielDispo = WB_FALSE;
    FInfo.NombreBlocLogiqueUtilisable = 0;
    FInfo.TrigPremiereVoie = WB_FALSE;
    FInfo.PreTrig = WB_TRUE;
    FInfo.FrontIndifferent = WB_TRUE;
}

void TCarte_Q7::Init() {
    Init_Simple();
    // Without an engine the fixed characteristics are still filled in, and the serial number,
    // calibration date and firmware version keep their former values.
    if (!MoteurKaltoQ7) return;
    FInfo.NumSerie = MoteurKaltoQ7->NumSerie();
    FInfo.DateEtalonnage = MoteurKaltoQ7->DateEtalonnage();
    FInfo.VersionFirmware = MoteurKaltoQ7->VersionFirmware();
    // The serial number read may have changed the model text, and with it the name.
    Init_Simple();
}

// The hook is asked first, then the document. With neither, or when the document's question fails,
// the answer is no, so neither the update nor the chip programming starts without an explicit OK.
bool TCarte_Q7::Confirme(const std::string& texte, const std::string& titre) {
    if (gDialogues.Confirmation) return gDialogues.Confirmation(texte, titre);
    if (!FEdition) return false;
    int32_t reponse = 0;
    WordBool accepte = WB_FALSE;
    std::string valeur;
    int32_t reserve = 0;
    if (Failed(FEdition->QuestionReponse(0, kDialogueConfirmation, kBoutonOK | kBoutonAnnuler, texte,
                                         &reponse, &accepte, &valeur, &reserve)))
        return false;
    return reponse == kReponseOK;
}

// Also shows the serial meter's messages, through the function installed by InitG. Without a hook
// or a document the message is dropped, and a failure to show it is ignored.
void TCarte_Q7::Avertit(const std::string& texte) {
    if (gDialogues.Avertissement) {
        gDialogues.Avertissement(texte);
        return;
    }
    if (!FEdition) return;
    int32_t reponse = 0;
    WordBool accepte = WB_FALSE;
    std::string valeur;
    int32_t reserve = 0;
    FEdition->QuestionReponse(0, kDialogueAvertissement, kBoutonOK, texte, &reponse, &accepte, &valeur,
                              &reserve);
}

// Returns true only when no update tool applies to the box. Even after the tool has run it returns
// false: the box counts as absent for this poll, and a later poll judges it again on the version
// then known. The shared flag keeps the question or warning from coming back at each poll, and is
// cleared once a box needing no update is seen.
bool TCarte_Q7::VerifieFirmware() {
    TEtatCarteQ7& etat = EtatCarteQ7();
    const std::string outil = OutilMiseAJourQ7(EtatLiaisonQ7().TypeCarteQ7, EtatMoteurQ7().VersionFirmware);
    if (outil.empty()) {
        etat.AvertissementFirmwareDonne = false;
        return true;
    }
    if (!etat.AvertissementFirmwareDonne) {
        // Next to the installed program, never in the current folder.
        const std::string chemin = DossierProgrammeQ7() + "/" + outil;
        std::error_code ec;
        if (!DossierProgrammeQ7().empty() && std::filesystem::is_regular_file(chemin, ec)) {
            if (Confirme("La version Firmware de la Kalto-Q7 est obsolète.\r\nCliquer sur ok pour effectuer "
                         "la mise à jour",
                         "Update KaltoQ7")) {
                // While this is set PresentEx answers false at once, so no poll reaches the engine
                // being replaced.
                etat.MiseAJourEnCours = true;
                // The tool opens the box on its own link.
                FermerConsole();
                MoteurKaltoQ7.reset();
                // A tool that fails to start or to finish does not stop here: the engine has to be
                // rebuilt in either case.
                try {
                    LancerEtAttendre(chemin, "", 1);
                } catch (...) {
                }
                try {
                    MoteurKaltoQ7 = std::make_unique<TMoteurKaltoQ7>(this);
                    // The sensors were kept during the update, but the new engine knows nothing of
                    // them, so their slots and the coefficient callback are connected again as in
                    // Initialize.
                    for (int s = 0; s < 4; ++s)
                        MoteurKaltoQ7->DefinirCapteur(s, &fCapteurQ7[static_cast<size_t>(s)]->Slot());
                    MoteurKaltoQ7->CoefficientKRZ = [this](double k) { RecoitCoefficientKRZ(k); };
                } catch (...) {
                    // Without this, a failed rebuild would leave the shared flag set and every
                    // later poll would report the box absent, for other cards too.
                    etat.MiseAJourEnCours = false;
                    throw;
                }
                etat.MiseAJourEnCours = false;
            }
        } else {
            Avertit(
                _("La version Firmware de la Kalto-Q7 est obsolète.\r\nVeuillez effectuer la mise à jour."));
        }
    }
    etat.AvertissementFirmwareDonne = true;
    return false;
}

// Acts on the change from absent to present: the firmware check and Init run then, and later polls
// that still find the box just return true. A box refused by the check is stored as absent, so the
// next poll checks it again. The early return leaves the stored presence as it was.
bool TCarte_Q7::PresentEx(bool aQ7_et_Q7B) {
    TEtatCarteQ7& etat = EtatCarteQ7();
    if (etat.MiseAJourEnCours || !MoteurKaltoQ7) return false;
    bool present = MoteurKaltoQ7->SystemePresentEx(aQ7_et_Q7B);
    if (present && !etat.DernierePresence && TestVersionFirmWare) present = VerifieFirmware();
    if (present && !etat.DernierePresence) Init();
    etat.DernierePresence = present;
    return present;
}

HRESULT TCarte_Q7::Present(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(PresentEx(false)); });
}

HRESULT TCarte_Q7::Present_Q7OuQ7B(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(PresentEx(true)); });
}

// The engine goes first: if it is missing or its reset raises, the sensors keep their serial
// numbers.
HRESULT TCarte_Q7::Reset() noexcept {
    return SafeCall([&] {
        Moteur().Reset();
        for (auto& c : fCapteurQ7)
            c->Reset();
    });
}

HRESULT TCarte_Q7::OffsetCAN(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = Moteur().OffsetCAN(index); });
}

HRESULT TCarte_Q7::AmpliCAN(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = Moteur().AmpliCAN(index); });
}

// The box has a single analogue output, so the index is ignored here and in AmpliDAC.
HRESULT TCarte_Q7::OffsetDAC(int32_t, double* out) noexcept {
    return SafeCall([&] { *out = Moteur().OffsetDAC(); });
}
HRESULT TCarte_Q7::AmpliDAC(int32_t, double* out) noexcept {
    return SafeCall([&] { *out = Moteur().AmpliDAC(); });
}

HRESULT TCarte_Q7::Set_TimeOutAcquisition(int32_t secondes) noexcept {
    return SafeCall([&] {
        // The wait for each next sample of a run; the wait for its trigger is not cut.
        DefinirDelaiEchantillon(secondes <= 0 ? 0 : static_cast<uint64_t>(secondes) * 1000);
    });
}

// The pointer is lent: the card keeps ownership of the sensor and no reference is added, so it
// must not be used after the card is gone. A bad index leaves a null pointer in the result and
// raises.
HRESULT TCarte_Q7::Capteurs(int32_t index, ICapteur_Q7** out) noexcept {
    return SafeCall([&] {
        *out = nullptr;
        if (index < 0 || index > 3) LeveErreurNiveau1(_("Emplacement de capteur inexistant (0 à 3)"));
        *out = fCapteurQ7[static_cast<size_t>(index)].get();
    });
}

HRESULT TCarte_Q7::Enumeration() noexcept {
    return SafeCall([&] { Moteur().CPT_RunEnumeration(false); });
}

HRESULT TCarte_Q7::Console() noexcept {
    return SafeCall([&] {
        if (!fOuvreurConsole) LeveErreurNiveau3(_("La console de service du boîtier n'est pas disponible"));
        // The engine is fetched before the previous window is closed, so that a missing engine
        // raises and leaves that window alone.
        TMoteurKaltoQ7& moteur = Moteur();
        // One console at a time: the previous window closes first.
        FermerConsole();
        fConsole = TExceptionCOM::Create<TConsoleQ7>(moteur);
        fOuvreurConsole(fConsole.Get(), fContexteOuvreur);
    });
}

// The context is stored as given and passed back to the opener by Console, so it must stay valid
// as long as the opener is set. A null opener makes Console raise.
HRESULT TCarte_Q7::Set_OuvreurConsole(TOuvreurConsoleQ7 ouvreur, void* contexte) noexcept {
    fOuvreurConsole = ouvreur;
    fContexteOuvreur = contexte;
    return S_OK;
}

// The pointer is moved out before Detacher runs, so a nested or second call finds no console and
// does nothing.
void TCarte_Q7::FermerConsole() {
    if (ComPtr<TConsoleQ7> c = std::move(fConsole)) c->Detacher();
}

HRESULT TCarte_Q7::EtatSynchro(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(Moteur().EtatSynchro()); });
}

HRESULT TCarte_Q7::EtatRAM(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(Moteur().EtatRAM()); });
}
HRESULT TCarte_Q7::ModeVeille() noexcept {
    return SafeCall([&] { Moteur().ModeVeille(); });
}
HRESULT TCarte_Q7::CtrlSA2(int32_t valeur) noexcept {
    return SafeCall([&] { Moteur().ReglageZeroDAc(valeur); });
}

HRESULT TCarte_Q7::ReadCalibration(TCalibrageQ7* calibrage) noexcept {
    return SafeCall([&] {
        if (!calibrage) LeveErreurNiveau1(_("Enregistrement de calibration absent"));
        Moteur().fQ7->ReadCalibration(*calibrage);
    });
}

HRESULT TCarte_Q7::WriteCalibration(const TCalibrageQ7* calibrage) noexcept {
    return SafeCall([&] {
        if (!calibrage) LeveErreurNiveau1(_("Enregistrement de calibration absent"));
        Moteur().fQ7->WriteCalibration(*calibrage);
    });
}

HRESULT TCarte_Q7::StartCalib() noexcept {
    return SafeCall([&] { Moteur().Start(); });
}

HRESULT TCarte_Q7::FTDIVierge(WordBool* out) noexcept {
    return SafeCall([&] {
        *out = WB_FALSE;
        std::shared_ptr<IPeripheriqueFTDI> f = NouvelAccesFTDI();
        // No chip, or one that cannot be opened, gives false. It is closed again before the next
        // attempt because an open device cannot be opened a second time.
        if (!f || f->Open(0) != FT_OK) return;
        f->Close();
        const char* autre = EtatLiaisonQ7().ModeQ7B ? materiel::Q7_DESCRIPTION : materiel::Q7B_DESCRIPTION;
        const bool ouvert = f->OpenEx(autre, FT_OPEN_BY_DESCRIPTION) == FT_OK;
        if (ouvert) f->Close();
        *out = ToWordBool(!ouvert);
    });
}

// Goes from checks to writing: a chip must be reachable, it must answer to neither description,
// and the user must agree. A refusal ends the call without an error and without any change.
HRESULT TCarte_Q7::ProgFTDIVierge() noexcept {
    return SafeCall([&] {
        // A handle of its own: the box's link stays as it is.
        std::shared_ptr<IPeripheriqueFTDI> f = NouvelAccesFTDI();
        if (!f || f->Open(0) != FT_OK) LeveErreurNiveau1(_("Impossible d'accéder à la carte"));
        f->Close();
        // Only a chip that answers to neither of the box's descriptions counts as blank (a programmed
        // box is left alone), and nothing is written before the user confirms.
        for (const char* d : {materiel::Q7_DESCRIPTION, materiel::Q7B_DESCRIPTION}) {
            if (f->OpenEx(d, FT_OPEN_BY_DESCRIPTION) == FT_OK) {
                f->Close();
                LeveErreurNiveau1(_("La puce USB du boîtier est déjà programmée : rien n'a été changé"));
            }
        }
        if (!Confirme(_("Programmer la puce USB vierge du boîtier ?"), "Kalto-Q7")) return;
        // The chip was closed during the checks and the question, so it is opened again here and
        // may have been unplugged since.
        if (f->Open(0) != FT_OK) LeveErreurNiveau1(_("Impossible d'accéder à la carte"));
        const bool q7b = EtatLiaisonQ7().ModeQ7B;
        TProgrammeEEPROMFTDI p;
        // The D2XX library expects exactly these two signatures at the head of an EEPROM record.
        p.Signature1 = 0;
        p.Signature2 = 0xFFFFFFFFu;
        p.Version = 0;
        p.VendorId = materiel::Q7_ID_VENDEUR;
        p.ProductId = q7b ? materiel::Q7B_ID_PRODUIT : materiel::Q7_ID_PRODUIT;
        p.Manufacturer = "Tavomirel";
        p.ManufacturerId = "00";
        p.Description = q7b ? materiel::Q7B_DESCRIPTION : materiel::Q7_DESCRIPTION;
        p.SerialNumber = "00000001";
        // The record is kept in the shared link state before the write, so it is there even if the
        // write fails.
        EtatLiaisonQ7().ProgrammeEEPROM = p;
        if (f->EE_Program(p) != FT_OK) {
            f->Close();
            LeveErreurNiveau1(_("Impossible de programmer le FTDI"));
        }
        // Makes the chip enumerate again, as unplugging it would; the host reads the new
        // identifiers and description at that moment.
        f->CyclePort();
        if (f->Close() != FT_OK) LeveErreurNiveau1(_("Impossible de fermer la carte"));
    });
}

// The answer comes from opening the box's link, so asking the question can itself open it.
HRESULT TCarte_Q7::FTDINonVierge(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(OuvrirLiaisonQ7()); });
}

HRESULT TCarte_Q7::AlimSurcharge(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(Moteur().AlimSurcharge()); });
}

HRESULT TCarte_Q7::LireVoieAdrCpt(int32_t voie, int32_t* out) noexcept {
    return SafeCall([&] { *out = Moteur().ValeurVoie(voie); });
}

// Throws on purpose, to let a caller see how an exception comes back through SafeCall.
HRESULT TCarte_Q7::TestExcept() noexcept {
    return SafeCall([] { throw std::runtime_error("test"); });
}

// PresentEx then accepts a box with old firmware without a question. Initialize turns the check on
// again.
HRESULT TCarte_Q7::DesactiveTestFirmware() noexcept {
    TestVersionFirmWare = false;
    return S_OK;
}

HRESULT TCarte_Q7::Q7B(WordBool* out) noexcept {
    if (out) *out = ToWordBool(EtatLiaisonQ7().ModeQ7B);
    return S_OK;
}

HRESULT TCarte_Q7::DonneTypeCarte(std::string* out) noexcept {
    return SafeCall([&] { *out = EtatLiaisonQ7().TypeCarteQ7; });
}

// Switching on sets the model text directly and needs no engine; switching off reads the serial
// number so that the box gives its model text again, which raises without an engine.
HRESULT TCarte_Q7::Mode_Q7B(WordBool actif) noexcept {
    return SafeCall([&] {
        TEtatLiaisonQ7& l = EtatLiaisonQ7();
        l.ModeQ7B = actif != 0;
        if (l.ModeQ7B)
            l.TypeCarteQ7 = "Q7B";
        else
            Moteur().NumSerie();
        // The ranges were chosen in Initialize, perhaps before a plus model was recognised, so
        // they are set again here. In Q7B mode the text is "Q7B", the test fails and the ranges
        // stay as they are.
        if (ModelePlus())
            for (int i = 0; i < 8; ++i)
                RegleCalibre(i, true);
        // Comes last because the card's name is built from the mode and model text just set; Q7B
        // mode gives "Kalto-Q7-B".
        Init_Simple();
    });
}
