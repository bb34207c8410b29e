/*
 * Wraps the runtime's clock and key tests for the long runs. The F10 latch is static, so all runs
 * share it and a key still held from one run is not counted again in the next.
 */
#include "acquisition/smp.h"

#include "core/base/langue/i18n.h"
#include "shared/runtime.h"
#include "shared/safecall.h"

#include <algorithm>

int64_t SMP::MyGetTickCount() {
    return static_cast<int64_t>(PiroxMicroSecondes());
}

void SMP::VerifieArretUtilisateur() {
    if (PiroxEscapeEnfonce()) throw EArretUtilisateur(i18n::_("Arrêt par l'utilisateur"));
}

bool SMP::VerifieAllongementAcquisition() {
    if (!PiroxAllongementEnfonce()) {
        fF10Enfonce = false;
        return false;
    }
    // A key held over three calls gives true, false, false; a call made with the key up rearms the
    // test.
    if (fF10Enfonce) return false;
    fF10Enfonce = true;
    return true;
}

void SMP::CopyTableau(const double (&source)[16], double (&destination)[16]) {
    std::copy(std::begin(source), std::end(source), std::begin(destination));
}

TDeclanchement CreerDeclanchement(int32_t entree, int32_t sens, int32_t preTrigger, double niveau) {
    TDeclanchement d;
    d.Entree = entree;
    d.Sens = sens;
    d.PreTrigger = preTrigger;
    d.Niveau = niveau;
    return d;
}
