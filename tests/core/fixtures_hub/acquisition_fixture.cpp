// An acquisition library of the tests: the root records its calls and keeps its settings block as
// text ("BLOC-ACQUISTION" written and read with the document). A block holding "PANNE" fails to read.
#include "core/base/xml/fichierblocs.h"
#include "shared/acquisition.h"
#include "shared/carte.h"
#include "shared/edition.h"
#include "tests/core/fixtures_hub/journal.h"

#include <stdexcept>

namespace {
// Being at namespace scope, this object is constructed when the library is loaded, before
// Fct_Create can be called, and destroyed when it is unloaded.
const TJournalChargement chargement("Surnevo");

// Stands in for an acquisition library: Fct_Create hands the object out, Init gives it its two
// partners and CleanBeforeNil takes them away. The settings are a single text, fData, which
// Set_DataXML fills from a document and Bloc wraps again for Get_DataXML and Write. The calls of
// interest leave a line in the journal whose wording and order are the observable result, so
// changing one changes what a test reads there.
class TAcquisitionFixture : public TExceptionCOM, public IManagerAcquisition {
public:
    PIROX_COM_OBJECT(IManagerAcquisition, IFichierXML, IDataXML)
    ~TAcquisitionFixture() override { Journal("Surnevo detruit"); }

    // The method is noexcept, so an exception leaving it would end the program; the work runs
    // inside SafeCall, whose HRESULT is returned instead.
    HRESULT Get_DataXML(const std::string& tag, std::string* out) noexcept override {
        return SafeCall([&] { *out = Bloc(tag); });
    }
    // Finds the block named by the tag, checks that it is whole, and only then replaces the
    // settings. Each check comes before the assignment, so a failed read leaves fData as it was
    // and writes no journal line.
    HRESULT Set_DataXML(const std::string& tag, const std::string& texte) noexcept override {
        return SafeCall([&] {
            // The space after the tag keeps a longer name that starts the same way from matching.
            // It also requires an attribute to follow, which Bloc provides with TYPE.
            const std::string debut = "<" + tag + " ", fin = "</" + tag + ">";
            const size_t d = texte.find(debut);
            // A document without this block is not an error: the call succeeds, the current
            // settings stay and nothing is logged.
            if (d == std::string::npos) return;
            // The search for the closing tag starts at the opening one, so an earlier closing tag
            // in the text is not taken for this block's.
            const size_t f = texte.find(fin, d);
            if (f == std::string::npos) throw std::runtime_error("bloc incomplet");
            const size_t g = texte.find("<DATA>", d), h = texte.find("</DATA>", d);
            // A data end lying beyond the block's own end belongs to a later block, so this one
            // counts as damaged.
            if (g == std::string::npos || h == std::string::npos || h > f)
                throw std::runtime_error("bloc abîmé");
            // The 6 is the length of the opening DATA tag. With that tag at 10 and the closing one
            // at 19, the data starts at 16 and has 19 - 10 - 6 = 3 characters.
            const std::string data = texte.substr(g + 6, h - g - 6);
            // Lets a test provoke a failure from the document alone: the block is well formed, yet
            // reading it throws.
            if (data.find("PANNE") != std::string::npos) throw std::runtime_error("panne");
            fData = data;
            Journal("Surnevo lu " + fData);
        });
    }
    HRESULT CleanBeforeDestroy() noexcept override { return S_OK; }
    HRESULT Read(const std::string&, const std::string&) noexcept override { return S_OK; }
    // The file receives the single block that Get_DataXML would return for the same tag. The
    // journal line comes after the writing, so a write that throws leaves no trace of success.
    HRESULT Write(const std::string& nomFichier, const std::string& tag, WordBool ecraser) noexcept override {
        return SafeCall([&] {
            fichierblocs::EcritFichier(nomFichier, {Bloc(tag)}, ecraser != 0);
            Journal("Surnevo ecrit " + tag);
        });
    }
    HRESULT Get_InfoCarte(std::string* out) noexcept override {
        return SafeCall([&] { *out = "fixture"; });
    }
    // Only the call is recorded: the settings in fData survive a Clear and would still be written
    // afterwards.
    HRESULT Clear() noexcept override {
        Journal("Surnevo Clear");
        return S_OK;
    }
    HRESULT Get_DetectionCapteurActive(WordBool* out) noexcept override {
        return SafeCall([&] { *out = fDetection; });
    }
    // The value is kept exactly as received and handed back by the getter; the journal reduces it
    // to 1 for anything but zero.
    HRESULT Set_DetectionCapteurActive(WordBool actif) noexcept override {
        fDetection = actif;
        Journal(std::string("Surnevo Detection ") + (actif ? "1" : "0"));
        return S_OK;
    }
    // Either pointer may be null, and the journal names only those that were given: an edition
    // alone logs "Surnevo Init edition". Both are held until CleanBeforeNil or the end of the
    // object.
    HRESULT Init(IEdition* edition, IUnknown* traitement) noexcept override {
        fEdition = edition;
        fTraitement = traitement;
        Journal(std::string("Surnevo Init") + (edition ? " edition" : "") +
                (traitement ? " traitement" : ""));
        return S_OK;
    }
    HRESULT ChargeLangue(int32_t code) noexcept override {
        Journal("Surnevo ChargeLangue " + std::to_string(code));
        return S_OK;
    }
    // The card is not kept; the journal only tells whether there was one, so a null pointer is a
    // normal argument meaning that none is left.
    HRESULT ChangementCarte(ICarte* carte) noexcept override {
        Journal(std::string("Surnevo ChangementCarte ") + (carte ? "carte" : "aucune"));
        return S_OK;
    }
    // Gives up both references before the owner drops this object. Should one of the partners hold
    // this object in turn, the references would form a circle and none of them would be freed.
    HRESULT CleanBeforeNil() noexcept override {
        fEdition = nullptr;
        fTraitement = nullptr;
        Journal("Surnevo CleanBeforeNil");
        return S_OK;
    }

    // The rest of the interface: the hub does not call it.
    HRESULT Get_CartePresente(WordBool* out) noexcept override { return Rien(out); }
    HRESULT Start(int32_t* out) noexcept override { return Rien(out); }
    HRESULT Get_AjouteCourbe(WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_AjouteCourbe(WordBool) noexcept override { return S_OK; }
    HRESULT ChercheCapteur() noexcept override { return S_OK; }
    HRESULT AutoSet() noexcept override { return S_OK; }
    // The curve comes back null although the result is S_OK, so a caller has to test the pointer
    // and not just the result.
    HRESULT PrepareSortie(int32_t, int32_t, ICourbe2D** out) noexcept override { return Rien(out); }
    HRESULT StartEvenementiel(int32_t, int32_t, double) noexcept override { return S_OK; }
    HRESULT StartMoindrePoint(double, double, int32_t, double, int32_t) noexcept override { return S_OK; }
    HRESULT PreparePasAPas(int32_t, const std::string&, const std::string&, int32_t) noexcept override { return S_OK; }
    HRESULT SuivantPasAPas(const std::string&, const std::string&, WordBool, int32_t* out) noexcept override {
        return Rien(out);
    }
    HRESULT PrecedantPasAPas(const std::string&, const std::string&, WordBool, int32_t) noexcept override {
        return S_OK;
    }
    HRESULT TerminePasApas() noexcept override { return S_OK; }
    HRESULT ValeurEntreePasAPas(WordBool, std::string* out) noexcept override { return Rien(out); }
    // There are two outputs to blank; the first result can be dropped because Rien returns nothing
    // but S_OK.
    HRESULT ValeurPrecedantPasAPas(std::string* clavier, std::string* abscisse, int32_t) noexcept override {
        Rien(clavier);
        return Rien(abscisse);
    }
    HRESULT NbDataActuPasAPas(int32_t* out) noexcept override { return Rien(out); }
    HRESULT StartTRMS(double, double, int32_t, double, int32_t) noexcept override { return S_OK; }
    HRESULT RefreshCourbe_PAP_TRMS() noexcept override { return S_OK; }
    HRESULT FournirNomEntree(std::string* out) noexcept override { return Rien(out); }
    HRESULT FournirNomClavier(std::string* out) noexcept override { return Rien(out); }
    HRESULT Get_CapteurUtilisateur(int32_t, int32_t* out) noexcept override { return Rien(out); }
    HRESULT Set_CapteurUtilisateur(int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT ParametreAcquisition(int32_t, int32_t, int32_t, int32_t, int32_t, WordBool, const std::string&,
                                 const std::string&, int32_t, bool, int32_t) noexcept override {
        return S_OK;
    }
    HRESULT IDFCourbe(int32_t, std::string* out) noexcept override { return Rien(out); }
    HRESULT FournirNomEntreeActive(std::string* out) noexcept override { return Rien(out); }
    HRESULT FournirNomClavierPreparation(std::string* out) noexcept override { return Rien(out); }
    HRESULT Get_ModeKRZ(int32_t, WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_ModeKRZ(int32_t, WordBool) noexcept override { return S_OK; }
    HRESULT Get_k_KRZ(int32_t, double*) noexcept override { return S_OK; }
    HRESULT Set_k_KRZ(int32_t, double) noexcept override { return S_OK; }
    HRESULT Get_ModeCO2(int32_t, WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_ModeCO2(int32_t, WordBool) noexcept override { return S_OK; }
    HRESULT Get_Decalage_CO2(int32_t, double* out) noexcept override { return Rien(out); }
    HRESULT Set_Decalage_CO2(int32_t, double) noexcept override { return S_OK; }
    HRESULT FournirNomCourbeLieeEntree(std::string* out) noexcept override { return Rien(out); }
    HRESULT FournirNomCourbeLieeEntreeActive(WordBool, std::string* out) noexcept override { return Rien(out); }
    HRESULT Get_NomPourXY(int32_t, std::string* out) noexcept override { return Rien(out); }
    HRESULT Set_NomPourXY(int32_t, const std::string&) noexcept override { return S_OK; }
    HRESULT Get_UnitePourXY(int32_t, std::string* out) noexcept override { return Rien(out); }
    HRESULT Set_UnitePourXY(int32_t, const std::string&) noexcept override { return S_OK; }
    HRESULT FournirUniteCourbeLieeEntreeActive(std::string* out) noexcept override { return Rien(out); }
    HRESULT FournirUniteEntreeClavier(std::string* out) noexcept override { return Rien(out); }
    HRESULT PrepareSortieNerf(int32_t, int32_t, bool, ICourbe2D** out) noexcept override { return Rien(out); }
    HRESULT AvertissementSuppr(int32_t, WordBool* out) noexcept override { return Rien(out); }
    HRESULT Get_TypeCadencementPrec(int32_t* out) noexcept override { return Rien(out); }
    HRESULT Set_TypeCadencementPrec(int32_t) noexcept override { return S_OK; }
    HRESULT SartOnlySA() noexcept override { return S_OK; }
    HRESULT FournirIDFCourbeLieeEntree(std::string* out) noexcept override { return Rien(out); }
    HRESULT FournirIDFCourbeLieeEntreeEx(bool, std::string* out) noexcept override { return Rien(out); }
    HRESULT Get_Wattmetre(WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_Wattmetre(WordBool) noexcept override { return S_OK; }
    HRESULT Get_Joulemetre(WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_Joulemetre(WordBool) noexcept override { return S_OK; }
    HRESULT Get_PasApas_TRMS(WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_PasApas_TRMS(WordBool) noexcept override { return S_OK; }
    HRESULT Get_PasApas_Moyenne(WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_PasApas_Moyenne(WordBool) noexcept override { return S_OK; }
    HRESULT RechercheIDFCourbe(const std::string&, int32_t* out) noexcept override { return Rien(out); }
    HRESULT FournirNomCourbeLieeEntree_Ex(WordBool, WordBool, std::string* out) noexcept override {
        return Rien(out);
    }
    HRESULT Get_ModeFrequence(WordBool* out) noexcept override { return Rien(out); }
    HRESULT Set_ModeFrequence(WordBool) noexcept override { return S_OK; }
    HRESULT IDF_CourbeSortie(int32_t, TGUID* out) noexcept override { return Rien(out); }

    // The starting text is not empty, so a document saved before any settings were read already
    // carries a recognisable block.
    std::string fData = "reglages";

private:
    // Gives an output its blank value (0, an empty text, a null pointer, a zeroed TGUID) and
    // reports success, so that the caller does not read an uninitialised variable. T follows from
    // the argument: for an ICourbe2D** it is ICourbe2D*, hence null. A missing output is accepted.
    template <class T> static HRESULT Rien(T* out) {
        if (out) *out = T{};
        return S_OK;
    }
    // The layout must match what Set_DataXML looks for: a space right after the tag, then the DATA
    // pair before the closing tag. Changing one without the other would break the round trip
    // through a document.
    std::string Bloc(const std::string& tag) const {
        return "<" + tag + " TYPE=\"TSurnevo\">\r\n <DATA>" + fData + "</DATA>\r\n</" + tag + ">\r\n";
    }
    WordBool fDetection = WB_FALSE;
    // These smart pointers hold a reference of their own, so both partners stay alive while this
    // object may use them.
    ComPtr<IEdition> fEdition;
    ComPtr<IUnknown> fTraitement;
};
} // namespace

// This is how the hub obtains the root object; with a null output there is nowhere to put it, so
// nothing is created.
FIXTURE_EXPORT void Fct_Create(IUnknown** out) {
    if (!out) return;
    // Detach passes the reference on to the caller, who must release it; without it the smart
    // pointer would release the object on return and leave the caller a dead pointer. The cast
    // settles which base interface the IUnknown pointer is taken from.
    ComPtr<TAcquisitionFixture> a = TExceptionCOM::Create<TAcquisitionFixture>();
    *out = static_cast<IManagerAcquisition*>(a.Detach());
}
