// Sound-level measurement of a calibration step: 2000 raw samples of the sensor's input at 10 kHz,
// centred, band-pass filtered around 1 kHz, and the RMS value of the settled second half.
#include "drivers/framework/acquisition.h"
#include "drivers/usb/capteurq7.h"
#include "drivers/usb/carte_q7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/filtres.h"
#include "shared/traitement.h"

using i18n::_;

namespace {
constexpr int32_t kPoints = 2000;
constexpr int32_t kQueue = 1000;

// Returns a new curve of the document with both axes already sized to n. The sizing comes first
// because the run is later bound to the arrays of these axes, and the loops write them by index.
ComPtr<ICourbe2D> CourbeLibre(ICourbes2D* courbes, int32_t n) {
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->NouvelleCourbe2D(c.Put()));
    ComPtr<ICourbe1D> x, y;
    OleCheck(c->Get_X(x.Put()));
    OleCheck(c->Get_Y(y.Put()));
    OleCheck(x->Set_NbData(n));
    OleCheck(y->Set_NbData(n));
    return c;
}

ComPtr<ICourbe1D> Axe(ICourbe2D* c, bool abscisse) {
    ComPtr<ICourbe1D> a;
    OleCheck(abscisse ? c->Get_X(a.Put()) : c->Get_Y(a.Put()));
    return a;
}

double Valeur(ICourbe1D* c, int32_t i) {
    double v = 0;
    OleCheck(c->Get_Valeur(i, &v));
    return v;
}
} // namespace

// Both objects are needed: FTraitement makes the filter and FEdition the curves. The measurement
// calls this before it touches any setting of the card.
void TCapteurQ7::VerifieNiveauSonorePossible() const {
    if (!FParent->FTraitement || !FParent->FEdition)
        LeveErreurNiveau1(_("Mesure du niveau sonore impossible : le document ou la bibliothèque de traitement "
                            "n'est pas chargé"));
}

double TCapteurQ7::MesureNiveauSonore(int modeEtape) {
    VerifieNiveauSonorePossible();
    ITraitement* traitement = FParent->FTraitement.Get();
    IEdition* edition = FParent->FEdition.Get();
    ComPtr<ICalculFiltre> calcul;
    OleCheck(traitement->CoCalculFiltre(calcul.Put()));
    std::string coefficients;
    // The 10000 is the sampling rate in hertz and must agree with the 100 µs per point set before
    // the run; changing one alone would move the filter's band.
    OleCheck(calcul->CalculEx(1, 2, 10000, 998, 20, 2, &coefficients));
    ComPtr<IFiltreTempsReel> filtre;
    OleCheck(traitement->CoFiltreTempsReel(filtre.Put()));
    OleCheck(filtre->Set_ProprieteDuFiltre(coefficients));

    ComPtr<ICourbes2D> courbes;
    OleCheck(edition->Courbes(courbes.Put()));
    ComPtr<ICourbe2D> brute = CourbeLibre(courbes.Get(), kPoints);
    ComPtr<ICourbe2D> filtree = CourbeLibre(courbes.Get(), kPoints);
    ComPtr<ICourbe2D> queue = CourbeLibre(courbes.Get(), kQueue);

    // The sensor slots follow the four analogue inputs: slot 0 is input 4 (CPT1) and slot 2 is
    // input 6 (CPT3).
    const int32_t entree = index_Capteur + 4;
    IAcquisition* acquisition = FParent->fAcquisition.get();
    IEntrees* e = nullptr;
    OleCheck(FParent->Entrees(entree, &e));
    WordBool numerique = WB_FALSE;
    OleCheck(acquisition->Get_AcquisitionNumerique(&numerique));
    const int mode = FModeAcq;
    PSafeArray anciensX = nullptr, anciensY = nullptr;
    OleCheck(e->Get_DataX(&anciensX));
    OleCheck(e->Get_DataY(&anciensY));
    // The settings and bindings of the card come back whatever happens.
    struct TRestaure {
        TCapteurQ7& c;
        IAcquisition* a;
        IEntrees* e;
        WordBool numerique;
        int mode;
        PSafeArray x, y;
        // Runs on a normal return and when an OleCheck below throws. The results are ignored
        // because a destructor must not throw.
        ~TRestaure() {
            a->Set_AcquisitionNumerique(numerique);
            e->Set_DataX(x);
            e->Set_DataY(y);
            c.FModeAcq = mode;
        }
    } restaure{*this, acquisition, e, numerique, mode, anciensX, anciensY};

    // Changed once the guard exists, so that a failure from here on puts the former mode back. The
    // engine reads this field through the sensor's slot.
    FModeAcq = modeEtape;
    ComPtr<ICourbe1D> bx = Axe(brute.Get(), true), by = Axe(brute.Get(), false);
    PSafeArray dx = nullptr, dy = nullptr;
    OleCheck(bx->Get_Data(&dx));
    OleCheck(by->Get_Data(&dy));
    OleCheck(acquisition->Set_NombreDePoint(kPoints));
    OleCheck(acquisition->Set_DureeEchantillonnage(100));
    // The input is bound to the arrays of the raw curve, which is why the samples are read back
    // through bx and by after the run.
    OleCheck(e->Set_DataX(dx));
    OleCheck(e->Set_DataY(dy));
    OleCheck(acquisition->OrdreVoie_Vide());
    OleCheck(acquisition->OrdreVoie_Ajoute(entree));
    OleCheck(acquisition->Set_AcquisitionNumerique(WB_TRUE));
    OleCheck(acquisition->Preparer());
    int32_t n = 0;
    OleCheck(acquisition->Start(&n));
    OleCheck(acquisition->Stop());

    OleCheck(filtre->Reset());
    // The mean is removed before filtering, since a constant level would hit the filter as a step
    // and lengthen its settling. Readings of 510 and 514 have a mean of 512 and enter as -2 and
    // +2.
    double moyenne = 0;
    for (int32_t i = 0; i < kPoints; ++i) moyenne += Valeur(by.Get(), i);
    moyenne /= kPoints;
    ComPtr<ICourbe1D> fx = Axe(filtree.Get(), true), fy = Axe(filtree.Get(), false);
    // The filter works point by point and carries its state along, so the samples go through it
    // once, in order of acquisition, after the Reset above.
    for (int32_t i = 0; i < kPoints; ++i) {
        double v = 0;
        OleCheck(filtre->FiltrePointAcquis(Valeur(by.Get(), i) - moyenne, &v));
        OleCheck(fy->Set_Valeur(v, i));
        OleCheck(fx->Set_Valeur(Valeur(bx.Get(), i), i));
    }
    ComPtr<ICourbe1D> qx = Axe(queue.Get(), true), qy = Axe(queue.Get(), false);
    // Copies filtered points 1000 to 1999: i = 0 takes point 1000 and i = 999 takes point 1999.
    // The first 100 ms, where the filter is still settling, stay out of the RMS value.
    for (int32_t i = 0; i < kQueue; ++i) {
        OleCheck(qx->Set_Valeur(Valeur(fx.Get(), kPoints - kQueue + i), i));
        OleCheck(qy->Set_Valeur(Valeur(fy.Get(), kPoints - kQueue + i), i));
    }
    double efficace = 0;
    OleCheck(qy->Get_DataEff(&efficace));
    return efficace;
}
