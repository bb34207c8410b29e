// Root of the acquisition service library (libSurnevo.so, export Fct_Create), as the program core
// reaches it. Slots follow the full interface in order; the acquisition library inserts the
// operations not declared here at their places.
#pragma once

#include "shared/elementbase.h"

#include <cstdint>
#include <string>

struct IEdition;
struct ICarte;

// As IFichierXML: its settings written and read with the document under "BLOC-ACQUISTION".
struct IManagerAcquisition : IFichierXML {
    PIROX_IID("{5E0A925F-2766-48D7-9CEE-7C50B1CFEA98}")
    // Description of the current card, for the status panel.
    virtual HRESULT Get_InfoCarte(std::string* out) noexcept = 0;
    // Clears the links between acquisition channels and document curves.
    virtual HRESULT Clear() noexcept = 0;
    virtual HRESULT Get_DetectionCapteurActive(WordBool* out) noexcept = 0;
    virtual HRESULT Set_DetectionCapteurActive(WordBool actif) noexcept = 0;
    // traitement: the processing root (queried as ITraitement).
    virtual HRESULT Init(IEdition* edition, IUnknown* traitement) noexcept = 0;
    virtual HRESULT ChargeLangue(int32_t codeLangue) noexcept = 0;
    // Detaches the previous card and its sink, attaches the new one (null: none).
    virtual HRESULT ChangementCarte(ICarte* carte) noexcept = 0;
    virtual HRESULT CleanBeforeNil() noexcept = 0;
};

extern "C" {
typedef void (*TFct_CreateAcquisition)(IUnknown** out);
}
