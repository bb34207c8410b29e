// Calculation supplied by an outside library: its creation export (extern "C", the form of
// TFct_Create) hands out this interface; the program calls the calculation once, then releases it.
#pragma once

#include "shared/unknown.h"

#include <string>

struct IEdition;
struct ITraitement;
struct ICourbe2D;

struct IFonctionExterne : IUnknown {
    PIROX_IID("{17038CB5-B5FD-4CFE-9E4F-64ED8849AD76}")
    // Works on the document through its root and the processing root. aSource: the curve dropped as
    // source (nil when none). aParametres: the dialog's values separated by "¤". The arguments
    // aReserve1..4 are always nil.
    virtual HRESULT Calcul(IEdition* aEdition, ITraitement* aTraitement, ICourbe2D* aSource, IUnknown* aReserve1,
                           IUnknown* aReserve2, IUnknown* aReserve3, const std::string& aParametres,
                           IUnknown* aReserve4) noexcept = 0;
};
