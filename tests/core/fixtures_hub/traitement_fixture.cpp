// A processing library of the tests: the root records its wiring, language, card and release, and
// its shared rounding object records the settings applied.
#include "shared/arrondie.h"
#include "shared/carte.h"
#include "shared/edition.h"
#include "shared/traitement.h"
#include "tests/core/fixtures_hub/journal.h"

#include <cstdio>

namespace {
// Writes "Dorvane charge" when the library is loaded and "Dorvane decharge" when it is unloaded.
const TJournalChargement chargement("Dorvane");

// Shared and not counted, as the library's own.
class TArrondieFixture : public IArrondie {
public:
    // Refuses every identifier, IUnknown included, and clears the output, so no other interface
    // can be reached from the rounding object.
    HRESULT QueryInterface(const TGUID&, void** out) noexcept override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counting does nothing because the object has static storage: a holder that releases it must
    // not cause a delete. The returned 0 therefore says nothing about its lifetime.
    uint32_t AddRef() noexcept override { return 0; }
    uint32_t Release() noexcept override { return 0; }
    // Apart from Applique, the calls of this interface succeed without writing their outputs, so a
    // caller reads back whatever it had put there.
    HRESULT AuQuart(double, int32_t, double*) noexcept override { return S_OK; }
    HRESULT NotationIngenieur(double, uint8_t, int16_t, std::string*) noexcept override { return S_OK; }
    HRESULT NotationIngenieurSansArrondi(double, int16_t, std::string*) noexcept override { return S_OK; }
    HRESULT Notation(double, std::string*) noexcept override { return S_OK; }
    HRESULT NotationHybride(double, int32_t, int32_t, int32_t, int16_t, int32_t, int16_t,
                            std::string*) noexcept override {
        return S_OK;
    }
    // The only rounding call that leaves a trace. Values 1 to 6 and 0.5 give "Dorvane Applique 1 2
    // 3 4 5 6 0.5".
    HRESULT Applique(int32_t a, int16_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                     double g) noexcept override {
        char ligne[200];
        // The buffer is ample: 17 characters of prefix, six integers of at most 11 characters each
        // with a space, and at most 13 for %g make 102. The int16_t is promoted to int, hence %d;
        // %g keeps six significant digits, so close values of g can look the same in the journal.
        std::snprintf(ligne, sizeof ligne, "Dorvane Applique %d %d %d %d %d %d %g", a, b, c, d, e, f, g);
        Journal(ligne);
        return S_OK;
    }
    HRESULT RecupereParametreNotation(int32_t*, int16_t*, int32_t*, int32_t*, int32_t*,
                                      int32_t*) noexcept override {
        return S_OK;
    }
    HRESULT NotationEx(long double, int32_t, int16_t, int16_t, int32_t, int16_t,
                       std::string*) noexcept override {
        return S_OK;
    }
    HRESULT QuelPuissance(double, int32_t*) noexcept override { return S_OK; }
    HRESULT QuelPuissanceAutoriseModeHybide(double, int32_t*) noexcept override { return S_OK; }
    HRESULT AuDixieme(double, int32_t, double*) noexcept override { return S_OK; }
    HRESULT Notation_AvecPrecision(double, int32_t, int16_t, std::string*) noexcept override { return S_OK; }
};
// One instance serves every root created by this library, so its address stays valid after a root
// is destroyed, but not after the library is unloaded.
TArrondieFixture gArrondie;

// The root object handed to the host. It offers the shared rounding object and answers null for
// its other sub-objects; the calls that wire it up each add a journal line, which makes their
// order and arguments checkable.
class TTraitementFixture : public TExceptionCOM, public ITraitement {
public:
    PIROX_COM_OBJECT(ITraitement)
    ~TTraitementFixture() override { Journal("Dorvane detruit"); }

    // Gives out the shared object without AddRef, since its count does nothing; a later Release by
    // the caller is equally without effect. The out pointer must be valid.
    HRESULT CoArrondie(IArrondie** out) noexcept override {
        *out = &gArrondie;
        return S_OK;
    }
    // From here to CoFonctionCalcul, each getter succeeds with a null pointer, which the caller
    // must be ready to receive.
    HRESULT CoMoteurCalcul(IMoteurCalcul** out) noexcept override { return Rien(out); }
    HRESULT CoTraitementCourbe2D(ITraitementCourbe2D** out) noexcept override { return Rien(out); }
    HRESULT CoTraitementSpecifique(ITraitementSpecifique** out) noexcept override { return Rien(out); }
    HRESULT CoMesuresAutomatiques(IMesuresAutomatiques** out) noexcept override { return Rien(out); }
    HRESULT CoModelisateur(IModelisateur** out) noexcept override { return Rien(out); }
    HRESULT CoImport(IImport** out) noexcept override { return Rien(out); }
    HRESULT CoExport(IExport** out) noexcept override { return Rien(out); }
    HRESULT CoAdaptationReelToReel(IAdaptationReelToReel** out) noexcept override { return Rien(out); }
    HRESULT CoDivers(IDivers** out) noexcept override { return Rien(out); }
    HRESULT CoCalculFiltre(ICalculFiltre** out) noexcept override { return Rien(out); }
    HRESULT CoFiltreTempsReel(IFiltreTempsReel** out) noexcept override { return Rien(out); }
    HRESULT CoFiltrePostAcquisition(IFiltrePostAcquisition** out) noexcept override { return Rien(out); }
    HRESULT CoFFT(IFFT** out) noexcept override { return Rien(out); }
    HRESULT CoSynthese(ISynthese** out) noexcept override { return Rien(out); }
    HRESULT CoFonctionCalcul(IFonctionCalcul** out) noexcept override { return Rien(out); }
    // Keeps the edition until CleanBeforeNil. The journal reads "Dorvane Init edition" when one is
    // given and "Dorvane Init" when it is null.
    HRESULT Init(IEdition* edition) noexcept override {
        fEdition = edition;
        Journal(std::string("Dorvane Init") + (edition ? " edition" : ""));
        return S_OK;
    }
    HRESULT ChargeLangue(int32_t code) noexcept override {
        Journal("Dorvane ChargeLangue " + std::to_string(code));
        return S_OK;
    }
    // Records only whether a card was given. The pointer is not stored, so this object never
    // prolongs the life of a card.
    HRESULT ChangementCarte(ICarte* carte) noexcept override {
        Journal(std::string("Dorvane ChangementCarte ") + (carte ? "carte" : "aucune"));
        return S_OK;
    }
    // Lets go of the edition before writing the line, so anything journaled by that release
    // appears first.
    HRESULT CleanBeforeNil() noexcept override {
        fEdition = nullptr;
        Journal("Dorvane CleanBeforeNil");
        return S_OK;
    }

private:
    template <class T> static HRESULT Rien(T** out) {
        if (out) *out = nullptr;
        return S_OK;
    }
    // Held from Init to CleanBeforeNil and never called through.
    ComPtr<IEdition> fEdition;
};
} // namespace

// Exported with C linkage, so a loader can find it by its plain name, the same one the card
// fixture uses. The detached reference belongs to the caller, who must release it.
FIXTURE_EXPORT void Fct_Create(IUnknown** out) {
    if (!out) return;
    ComPtr<TTraitementFixture> t = TExceptionCOM::Create<TTraitementFixture>();
    *out = static_cast<ITraitement*>(t.Detach());
}
