// A card driver of the tests: FIXTURE_Q7 1 gives the Q7 box (ICarte_Q7), 0 the PCI card.
#include "shared/carte.h"
#include "shared/edition.h"
#include "tests/core/fixtures_hub/journal.h"

namespace {
// Being at namespace scope, this object is built when the library is loaded and destroyed when it
// is unloaded, so its " charge" and " decharge" lines frame those of the cards created in between.
// FIXTURE_NOM starts each line, which tells apart libraries that share one journal file.
const TJournalChargement chargement(FIXTURE_NOM);

#if FIXTURE_Q7
using TRacine = ICarte_Q7;
#else
using TRacine = ICarte;
#endif

// Stands in for a card with no hardware behind it: channel indices and settings are ignored and
// queries give fixed answers. Creation, destruction, InitG, CleanBeforeNil and, in the Q7 build,
// Mode_Q7B leave a journal line, from which a test can check the order of calls. TRacine is chosen
// at compile time, so one source yields both kinds of card.
class TCarteFixture : public TExceptionCOM, public TRacine {
public:
#if FIXTURE_Q7
    PIROX_COM_OBJECT(ICarte_Q7, ICarte)
#else
    PIROX_COM_OBJECT(ICarte)
#endif
    TCarteFixture() {
        Journal(std::string(FIXTURE_NOM) + " create");
    }
    ~TCarteFixture() override {
        Journal(std::string(FIXTURE_NOM) + " detruit");
    }

    HRESULT Infos(TInfos* out) noexcept override {
        // The structure is filled in a local and copied out in one assignment, so the caller's
        // copy is not touched while the name is being built. The method is noexcept, so an
        // exception leaving it would end the process; the string work therefore stays inside
        // SafeCall.
        return SafeCall([&] {
            TInfos i;
            i.Nom = FIXTURE_NOM;
            i.NbPointMaxParVoie = 1000;
            *out = i;
        });
    }
    HRESULT Present(WordBool* out) noexcept override {
        return SafeCall([&] { *out = WB_TRUE; });
    }
    HRESULT Reset() noexcept override {
        return S_OK;
    }
    // This and the next four getters report success with a null pointer whatever the index, so a
    // caller has to test the pointer and not just the HRESULT.
    HRESULT Entrees(int32_t, IEntrees** out) noexcept override {
        return Rien(out);
    }
    HRESULT Sorties(int32_t, ISorties** out) noexcept override {
        return Rien(out);
    }
    HRESULT Logiques(int32_t, ILogiques** out) noexcept override {
        return Rien(out);
    }
    HRESULT Timers(int32_t, ITimers** out) noexcept override {
        return Rien(out);
    }
    HRESULT Acquisition(IAcquisition** out) noexcept override {
        return Rien(out);
    }
    HRESULT OffsetCAN(int32_t, double* out) noexcept override {
        return Zero(out);
    }
    HRESULT AmpliCAN(int32_t, double* out) noexcept override {
        return Zero(out);
    }
    HRESULT OffsetDAC(int32_t, double* out) noexcept override {
        return Zero(out);
    }
    HRESULT AmpliDAC(int32_t, double* out) noexcept override {
        return Zero(out);
    }
    HRESULT Get_ValeurReelHorsCapteur(WordBool* out) noexcept override {
        return SafeCall([&] { *out = WB_FALSE; });
    }
    HRESULT Set_ValeurReelHorsCapteur(WordBool) noexcept override {
        return S_OK;
    }
    HRESULT Set_Events(IAcquisitionEvents*) noexcept override {
        return S_OK;
    }
    // Both pointers are held until CleanBeforeNil, and either may be null. The line shows which
    // ones came: both give " InitG edition traitement" after the name, an edition alone gives "
    // InitG edition".
    HRESULT InitG(IEdition* edition, IUnknown* traitement, int32_t) noexcept override {
        return SafeCall([&] {
            fEdition = edition;
            fTraitement = traitement;
            Journal(std::string(FIXTURE_NOM) + " InitG" + (edition ? " edition" : "") +
                    (traitement ? " traitement" : ""));
        });
    }
    // Drops what InitG stored, so that the card no longer keeps the edition or the processing
    // object alive. The line is written after the two releases, so anything journaled by an object
    // they destroy comes before it.
    HRESULT CleanBeforeNil() noexcept override {
        return SafeCall([&] {
            fEdition = nullptr;
            fTraitement = nullptr;
            Journal(std::string(FIXTURE_NOM) + " CleanBeforeNil");
        });
    }
#if FIXTURE_Q7
    HRESULT Set_TimeOutAcquisition(int32_t) noexcept override { return S_OK; }
    HRESULT Capteurs(int32_t, ICapteur_Q7** out) noexcept override { return Rien(out); }
    HRESULT Enumeration() noexcept override { return S_OK; }
    HRESULT Console() noexcept override {
        return S_OK;
    }
    HRESULT EtatSynchro(WordBool* out) noexcept override { return Faux(out); }
    HRESULT EtatRAM(WordBool* out) noexcept override { return Faux(out); }
    HRESULT ModeVeille() noexcept override { return S_OK; }
    HRESULT CtrlSA2(int32_t) noexcept override { return S_OK; }
    HRESULT ReadCalibration(TCalibrageQ7*) noexcept override { return S_OK; }
    HRESULT WriteCalibration(const TCalibrageQ7*) noexcept override { return S_OK; }
    HRESULT StartCalib() noexcept override { return S_OK; }
    HRESULT ProgFTDIVierge() noexcept override { return S_OK; }
    HRESULT FTDIVierge(WordBool* out) noexcept override { return Faux(out); }
    HRESULT FTDINonVierge(WordBool* out) noexcept override { return Faux(out); }
    HRESULT AlimSurcharge(WordBool* out) noexcept override { return Faux(out); }
    // Writes its zero directly because the Zero helper takes a double pointer.
    HRESULT LireVoieAdrCpt(int32_t, int32_t* out) noexcept override {
        if (out) *out = 0;
        return S_OK;
    }
    HRESULT TestExcept() noexcept override { return S_OK; }
    HRESULT DesactiveTestFirmware() noexcept override { return S_OK; }
    HRESULT Q7B(WordBool* out) noexcept override { return Faux(out); }
    HRESULT DonneTypeCarte(std::string* out) noexcept override {
        return SafeCall([&] { *out = "Q7+6MHz"; });
    }
    // Journals the flag as "1" for any nonzero value and "0" otherwise; no mode is stored, so Q7B
    // still answers false afterwards.
    HRESULT Mode_Q7B(WordBool actif) noexcept override {
        return SafeCall([&] { Journal(std::string(FIXTURE_NOM) + " Mode_Q7B " + (actif ? "1" : "0")); });
    }
    HRESULT Present_Q7OuQ7B(WordBool* out) noexcept override {
        if (out) *out = WB_TRUE;
        return S_OK;
    }
#endif

private:
    // T is deduced from the caller's pointer, so one helper serves every interface type. A null
    // out is accepted and still gives S_OK.
    template <class T> static HRESULT Rien(T** out) {
        if (out) *out = nullptr;
        return S_OK;
    }
    static HRESULT Faux(WordBool* out) {
        if (out) *out = WB_FALSE;
        return S_OK;
    }
    static HRESULT Zero(double* out) {
        if (out) *out = 0;
        return S_OK;
    }
    // Set by InitG and cleared by CleanBeforeNil. No method calls through these two; they are only
    // held, as a real holder of references would.
    ComPtr<IEdition> fEdition;
    ComPtr<IUnknown> fTraitement;
};
} // namespace

// A null out creates nothing. Otherwise Detach hands the reference over to the caller, who must
// release it; without it the ComPtr would release the card on return. The cast goes through ICarte
// to settle which base the IUnknown pointer is taken from, the class having several.
FIXTURE_EXPORT void Fct_Create(IUnknown** out) {
    if (!out) return;
    ComPtr<TCarteFixture> c = TExceptionCOM::Create<TCarteFixture>();
    *out = static_cast<ICarte*>(c.Detach());
}
