// Point-by-point run started by the main window, and the marker key of the long runs.
#include "acquisition/acquisitionmoindrepoint.h"
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "shared/marqueurs.h"
#include "shared/runtime.h"

#include <cmath>

using namespace textesacquisition;

// Runs a long acquisition within a common frame and marks points of it on a key press.
// LanceCourseLongue refuses a second run, sets the two flags, checks for an active analogue input
// and a finite positive duration, then makes the definitive curve preparation before it calls
// execute. The TFin guard resets both flags on every way out, including the errors thrown after
// they are set. StartMoindrePoint supplies the run itself as the callback.
void TSurnevo::LanceCourseLongue(double tempsMax, int32_t typeCadencement,
                                 const std::function<void(IAcquisition&)>& execute) {
    if (FEnAcquisition) RefusAcquisitionEnCours();
    FEnAcquisition = true;
    FEmpecheDetectionCapteur = true;
    struct TFin {
        TSurnevo& s;
        ~TFin() {
            s.FEnAcquisition = false;
            s.FEmpecheDetectionCapteur = false;
        }
    } fin{*this};
    ComPtr<IAcquisition> a = Acq();
    int32_t nb = 0;
    if (a) OleCheck(a->Get_OrdreVoie_NombreEntreeAnalogique(&nb));
    if (nb < 1) throw EOleSysError(_("Aucune voie active"), CODE_INFORMATION);
    // A duration that is not a number would never end the run.
    if (!(tempsMax > 0) || !std::isfinite(tempsMax))
        throw EOleSysError(_("Durée d'acquisition incorrecte"), CODE_INFORMATION);
    GardeDocument([&] {
        ParametreAcquistion_Ex(VoiesEntreeDeLaListe(), typeCadencement, 0, -1, -1, FAjouteCourbe, "", "", true,
                               true, -1, false);
        execute(*a);
    });
}

HRESULT TSurnevo::StartMoindrePoint(double qualite, double tempsMax, int32_t voieDeclenchement,
                                    double niveauDeclenchement, int32_t typeDeclenchement) noexcept {
    return SafeCall([&] {
        LanceCourseLongue(tempsMax, TC_TemporelAvance, [&](IAcquisition& a) {
            TDeclanchement d;
            OleCheck(a.Get_Declanchement(&d));
            // A direction of 2 or -2 set on the card replaces the caller's typeDeclenchement;
            // other directions leave it alone.
            if (d.Sens == 2 || d.Sens == -2) typeDeclenchement = d.Sens;
            AppliqueModesCapteurs();
            TAcquisitionMoindrePoint::Execute(*this, qualite, tempsMax, voieDeclenchement, niveauDeclenchement,
                                              typeDeclenchement);
        });
    });
}

void TSurnevo::SMP_VerifieMarqueur(double aValeurAbscisse) {
    if (!PiroxMarqueurEnfonce() || !FEdition) return;
    ComPtr<IMarqueurs> marqueurs;
    OleCheck(FEdition->Marqueurs(marqueurs.Put()));
    if (marqueurs) {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->MarqueurLibre(m.Put()));
        if (m) OleCheck(m->Set_Temps(aValeurAbscisse));
    }
    Avertir(0, 0, "", 38);
    // Waiting for the release keeps one key press from setting several markers.
    PiroxAttendRelachement(&PiroxMarqueurEnfonce);
}
