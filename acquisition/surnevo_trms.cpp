// True-RMS run started by the main window, and the sound-level curves switched between volts and
// decibels after the step-by-step true-RMS option.
#include "acquisition/acquisitiontrms.h"
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include <cmath>

using namespace textesacquisition;

HRESULT TSurnevo::StartTRMS(double qualite, double tempsMax, int32_t voieDeclenchement,
                            double niveauDeclenchement, int32_t typeDeclenchement) noexcept {
    return SafeCall([&] {
        // LanceCourseLongue is given the measuring work as a callback. The acquisition passed to
        // it goes unused, since Execute works from this object, and the time limit is handed to
        // both.
        LanceCourseLongue(tempsMax, TC_TRMS, [&](IAcquisition&) {
            TAcquisitionTRMS::Execute(*this, qualite, tempsMax, voieDeclenchement, niveauDeclenchement,
                                      typeDeclenchement);
        });
    });
}

HRESULT TSurnevo::RefreshCourbe_PAP_TRMS() noexcept {
    return SafeCall([&] {
        if (!FCarte) return;
        const int32_t nb = NombreEntree();
        // The loop below indexes this list by input, so it is first filled up with null
        // identifiers; it is never shortened.
        while (static_cast<int32_t>(FlisteIDFEntree.size()) < nb)
            FlisteIDFEntree.push_back(IDF_NUL);
        if (!EstQ7()) return;
        // Switches an axis only if its unit belongs to the other mode, so a repeated call changes
        // nothing and sends no notice. With the option on, volts become decibels from 40 to 100;
        // with it off, decibels become volts from -10 to 10.
        auto bascule = [&](ICourbe2D* c, bool x) {
            ComPtr<ICourbe1D> v;
            OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
            std::string unite;
            OleCheck(v->Get_Unite(&unite));
            if (fPasAPas_TRMS && EgauxSansCasse(unite, UNITE_VOLT)) {
                OleCheck(v->Set_Unite(UNITE_DECIBEL));
                OleCheck(v->Set_MaxPlageCapteur(100.0));
                OleCheck(v->Set_MinPlageCapteur(40.0));
            } else if (!fPasAPas_TRMS && EgauxSansCasse(unite, UNITE_DECIBEL)) {
                OleCheck(v->Set_Unite(UNITE_VOLT));
                OleCheck(v->Set_MaxPlageCapteur(10.0));
                OleCheck(v->Set_MinPlageCapteur(-10.0));
            } else {
                return;
            }
            Avertir(1, 1, "", 41);
            int32_t n = 0;
            OleCheck(c->NbData(&n));
            if (n == 0) Avertir(1, 1, "", 46);
        };
        for (int32_t i = 0; i < nb; ++i) {
            ComPtr<ICourbe2D> c = CourbeParTexte(FlisteIDFEntree[static_cast<size_t>(i)]);
            if (!c) continue;
            std::string capteurX;
            OleCheck(c->Get_IDFCapteurX(&capteurX));
            // Abscissa and ordinate are tested apart, the first by the curve's own sensor
            // identifier, the second by the hardware on input i, so one curve may have both
            // switched.
            if (EgauxSansCasse(capteurX, CAPTEUR_SON_X1) || EgauxSansCasse(capteurX, CAPTEUR_SON_X2))
                bascule(c.Get(), true);
            if (EstCapteurSon(IdMateriel(i))) bascule(c.Get(), false);
        }
    });
}
