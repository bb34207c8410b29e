// An acquisition library of the tests: the root records its calls and keeps its settings block as
// text ("BLOC-ACQUISTION" written and read with the document). A block holding "PANNE" fails to read.
#include "core/base/xml/fichierblocs.h"
#include "shared/acquisition.h"
#include "shared/carte.h"
#include "shared/edition.h"
#include "tests/core/fixtures_hub/journal.h"

#include <stdexcept>

namespace {
const TJournalChargement chargement("Surnevo");

class TAcquisitionFixture : public TExceptionCOM, public IManagerAcquisition {
public:
    PIROX_COM_OBJECT(IManagerAcquisition, IFichierXML, IDataXML)
    ~TAcquisitionFixture() override { Journal("Surnevo detruit"); }

    HRESULT Get_DataXML(const std::string& tag, std::string* out) noexcept override {
        return SafeCall([&] { *out = Bloc(tag); });
    }
    HRESULT Set_DataXML(const std::string& tag, const std::string& texte) noexcept override {
        return SafeCall([&] {
            const std::string debut = "<" + tag + " ", fin = "</" + tag + ">";
            const size_t d = texte.find(debut);
            if (d == std::string::npos) return;
            const size_t f = texte.find(fin, d);
            if (f == std::string::npos) throw std::runtime_error("bloc incomplet");
            const size_t g = texte.find("<DATA>", d), h = texte.find("</DATA>", d);
            if (g == std::string::npos || h == std::string::npos || h > f)
                throw std::runtime_error("bloc abîmé");
            const std::string data = texte.substr(g + 6, h - g - 6);
            if (data.find("PANNE") != std::string::npos) throw std::runtime_error("panne");
            fData = data;
            Journal("Surnevo lu " + fData);
        });
    }
    HRESULT CleanBeforeDestroy() noexcept override { return S_OK; }
    HRESULT Read(const std::string&, const std::string&) noexcept override { return S_OK; }
    HRESULT Write(const std::string& nomFichier, const std::string& tag, WordBool ecraser) noexcept override {
        return SafeCall([&] {
            fichierblocs::EcritFichier(nomFichier, {Bloc(tag)}, ecraser != 0);
            Journal("Surnevo ecrit " + tag);
        });
    }
    HRESULT Get_InfoCarte(std::string* out) noexcept override {
        return SafeCall([&] { *out = "fixture"; });
    }
    HRESULT Clear() noexcept override {
        Journal("Surnevo Clear");
        return S_OK;
    }
    HRESULT Get_DetectionCapteurActive(WordBool* out) noexcept override {
        return SafeCall([&] { *out = fDetection; });
    }
    HRESULT Set_DetectionCapteurActive(WordBool actif) noexcept override {
        fDetection = actif;
        Journal(std::string("Surnevo Detection ") + (actif ? "1" : "0"));
        return S_OK;
    }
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
    HRESULT ChangementCarte(ICarte* carte) noexcept override {
        Journal(std::string("Surnevo ChangementCarte ") + (carte ? "carte" : "aucune"));
        return S_OK;
    }
    HRESULT CleanBeforeNil() noexcept override {
        fEdition = nullptr;
        fTraitement = nullptr;
        Journal("Surnevo CleanBeforeNil");
        return S_OK;
    }

    std::string fData = "reglages";

private:
    std::string Bloc(const std::string& tag) const {
        return "<" + tag + " TYPE=\"TSurnevo\">\r\n <DATA>" + fData + "</DATA>\r\n</" + tag + ">\r\n";
    }
    WordBool fDetection = WB_FALSE;
    ComPtr<IEdition> fEdition;
    ComPtr<IUnknown> fTraitement;
};
} // namespace

FIXTURE_EXPORT void Fct_Create(IUnknown** out) {
    if (!out) return;
    ComPtr<TAcquisitionFixture> a = TExceptionCOM::Create<TAcquisitionFixture>();
    *out = static_cast<IManagerAcquisition*>(a.Detach());
}
