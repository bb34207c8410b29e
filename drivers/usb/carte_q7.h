// The card object of the Q7 box: the framework's card filled with the box's eight inputs, its output,
// its four smart-sensor slots and its acquisition engine, over the engine that talks to the box; the
// box's own service operations; and the presence test that checks the firmware version and offers
// the update tool.
#pragma once

#include "drivers/framework/carte.h"
#include "drivers/usb/capteurq7.h"
#include "drivers/usb/consoleq7.h"
#include "drivers/usb/moteurkaltoq7.h"
#include "shared/consoleq7.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// Library-wide state of the card objects (the model text and the Q7B mode live in the link state).
struct TEtatCarteQ7 {
    bool DernierePresence = false;
    bool AvertissementFirmwareDonne = false;
    bool MiseAJourEnCours = false;
};
TEtatCarteQ7& EtatCarteQ7();

// The questions the library asks the user. Unset, they go to the program through the document's
// IEdition::QuestionReponse (none without a document: no confirmation, the warning unseen).
struct TDialoguesQ7 {
    // Confirmation with OK and Cancel: true for OK.
    std::function<bool(const std::string& texte, const std::string& titre)> Confirmation;
    std::function<void(const std::string& texte)> Avertissement;
};
void DefinirDialoguesQ7(TDialoguesQ7 dialogues);

// Folder of the installed program, where the update tools are looked for (the folder of the running
// executable unless set; empty: back to it).
void DefinirDossierProgrammeQ7(const std::string& dossier);
std::string DossierProgrammeQ7();

// The update tool a box needs, relative to the program's folder; empty when its firmware is
// acceptable. The version text is read as a decimal number ("-" ignored, "." or "," as the mark);
// an unreadable text counts as 0.
std::string OutilMiseAJourQ7(const std::string& typeCarte, const std::string& versionFirmware);

class TCarte_Q7 : public TCarte, public ICarte_Q7, public IOuvertureConsoleQ7 {
public:
    uint32_t AddRef() noexcept override { return DoAddRef(); }
    uint32_t Release() noexcept override { return DoRelease(); }
    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override;

    TCarte_Q7() = default;
    // Frees the engine, then the sensors, then the base card.
    ~TCarte_Q7() override;
    void Initialize() override;

    // The engine; raises while the update tool runs (no engine then).
    TMoteurKaltoQ7& Moteur() const;
    TCapteurQ7& Capteur(int slot) const { return *fCapteurQ7[static_cast<size_t>(slot)]; }

    bool PresentEx(bool aQ7_et_Q7B);
    void Init();
    void Init_Simple();

    // ICarte
    HRESULT Infos(TInfos* out) noexcept override { return TCarte::Infos(out); }
    HRESULT Present(WordBool* out) noexcept override;
    HRESULT Reset() noexcept override;
    HRESULT Entrees(int32_t index, IEntrees** out) noexcept override { return TCarte::Entrees(index, out); }
    HRESULT Sorties(int32_t index, ISorties** out) noexcept override { return TCarte::Sorties(index, out); }
    HRESULT Logiques(int32_t index, ILogiques** out) noexcept override {
        return TCarte::Logiques(index, out);
    }
    HRESULT Timers(int32_t index, ITimers** out) noexcept override { return TCarte::Timers(index, out); }
    HRESULT Acquisition(IAcquisition** out) noexcept override { return TCarte::Acquisition(out); }
    HRESULT OffsetCAN(int32_t index, double* out) noexcept override;
    HRESULT AmpliCAN(int32_t index, double* out) noexcept override;
    HRESULT OffsetDAC(int32_t index, double* out) noexcept override;
    HRESULT AmpliDAC(int32_t index, double* out) noexcept override;
    HRESULT Get_ValeurReelHorsCapteur(WordBool* out) noexcept override {
        return TCarte::Get_ValeurReelHorsCapteur(out);
    }
    HRESULT Set_ValeurReelHorsCapteur(WordBool valeur) noexcept override {
        return TCarte::Set_ValeurReelHorsCapteur(valeur);
    }
    HRESULT Set_Events(IAcquisitionEvents* events) noexcept override { return TCarte::Set_Events(events); }
    // The serial meter's messages are shown through the document while the card has one.
    HRESULT InitG(IEdition* edition, IUnknown* traitement, int32_t reserve) noexcept override;
    HRESULT CleanBeforeNil() noexcept override;

    // ICarte_Q7
    HRESULT Set_TimeOutAcquisition(int32_t secondes) noexcept override;
    HRESULT Capteurs(int32_t index, ICapteur_Q7** out) noexcept override;
    HRESULT Enumeration() noexcept override;
    HRESULT Console() noexcept override;
    HRESULT EtatSynchro(WordBool* out) noexcept override;
    HRESULT EtatRAM(WordBool* out) noexcept override;
    HRESULT ModeVeille() noexcept override;
    HRESULT CtrlSA2(int32_t valeur) noexcept override;
    HRESULT ReadCalibration(TCalibrageQ7* calibrage) noexcept override;
    HRESULT WriteCalibration(const TCalibrageQ7* calibrage) noexcept override;
    HRESULT StartCalib() noexcept override;
    HRESULT ProgFTDIVierge() noexcept override;
    HRESULT FTDIVierge(WordBool* out) noexcept override;
    HRESULT FTDINonVierge(WordBool* out) noexcept override;
    HRESULT AlimSurcharge(WordBool* out) noexcept override;
    HRESULT LireVoieAdrCpt(int32_t voie, int32_t* out) noexcept override;
    HRESULT TestExcept() noexcept override;
    HRESULT DesactiveTestFirmware() noexcept override;
    HRESULT Q7B(WordBool* out) noexcept override;
    HRESULT DonneTypeCarte(std::string* out) noexcept override;
    HRESULT Mode_Q7B(WordBool actif) noexcept override;
    HRESULT Present_Q7OuQ7B(WordBool* out) noexcept override;

    // IOuvertureConsoleQ7
    HRESULT Set_OuvreurConsole(TOuvreurConsoleQ7 ouvreur, void* contexte) noexcept override;
    // The console handed out, detached (its window told to close) before the engine goes.
    void FermerConsole();

    std::array<std::unique_ptr<TCapteurQ7>, 4> fCapteurQ7;
    bool TestVersionFirmWare = false;
    std::unique_ptr<TMoteurKaltoQ7> MoteurKaltoQ7;

private:
    // Range of input i for the model ("Q7+" or not).
    void RegleCalibre(int i, bool plus);
    // The conductimeter cell coefficient the identification read from the sensor.
    void RecoitCoefficientKRZ(double k);
    // The firmware offer of the presence test; false: the box counts as absent.
    bool VerifieFirmware();
    bool Confirme(const std::string& texte, const std::string& titre);
    void Avertit(const std::string& texte);
    TOuvreurConsoleQ7 fOuvreurConsole = nullptr;
    void* fContexteOuvreur = nullptr;
    ComPtr<TConsoleQ7> fConsole;
};
