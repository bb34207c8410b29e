// Flow to volume: the running integral of a flow, with a small constant drift of the flow removed
// first (fitted as the slope of a line through the raw volume).
#include "core/base/erreurs/erreurs.h"
#include "processing/courbes/accescourbe.h"
#include "processing/courbes/traitementcourbe2d.h"
#include "processing/modelisation/modelisateur.h"
#include "processing/noyaux/integrales.h"
#include "processing/racine/etattraitement.h"
#include "shared/edition.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace acces_courbe;

namespace {

// A curve outside the document's list, cleaned before its last reference goes.
struct TCourbeTemporaire {
    ComPtr<ICourbe2D> courbe;
    explicit TCourbeTemporaire(ICourbes2D* courbes) {
        OleCheck(courbes->NouvelleCourbe2D(courbe.Put()));
        if (!courbe) LeveErreurType<EImpossibleCreer>();
    }
    ~TCourbeTemporaire() {
        if (courbe) courbe->CleanBeforeDestroy();
    }
    TCourbeTemporaire(const TCourbeTemporaire&) = delete;
    TCourbeTemporaire& operator=(const TCourbeTemporaire&) = delete;
};

} // namespace

HRESULT TTraitementCourbe2D::DebitToVolume(ICourbe2D* source, ICourbe2D* destination,
                                           double limiteDerive) noexcept {
    return SafeCall([&] {
        ComPtr<ICourbe1D> sx = Abscisse(source), sy = Ordonnee(source);
        Requise(destination);
        const int n = std::min(NbValeurs(sx.Get()), NbValeurs(sy.Get()));
        IEdition* edition = etat_traitement::Edition();
        ComPtr<ICourbes2D> courbes;
        if (edition) OleCheck(edition->Courbes(courbes.Put()));
        // The temporary curves come from the document.
        if (!courbes) LeveErreurType<EOperation>();

        std::vector<double> X = Lire(sx.Get(), n), debit = Lire(sy.Get(), n);
        std::vector<double> volume(static_cast<size_t>(n));
        double derive = 0;
        {
            TCourbeTemporaire brut(courbes.Get()), modele(courbes.Get());
            ComPtr<ICourbe1D> bx = Abscisse(brut.courbe.Get()), by = Ordonnee(brut.courbe.Get());
            Dimensionner(brut.courbe.Get(), n);
            CopierUnite(sx.Get(), bx.Get());
            CopierValeurs(sx.Get(), n, bx.Get());
            IntegraleCumulee(n, X.data(), debit.data(), volume.data());
            Ecrire(by.Get(), volume.data(), n);

            ComPtr<TModelisateur> m = TExceptionCOM::Create<TModelisateur>();
            OleCheck(m->Set_MessageActif(WB_FALSE));
            OleCheck(m->Set_TypeModele(2));
            OleCheck(m->Set_CourbeSource(brut.courbe.Get()));
            OleCheck(m->Set_CourbeCible(modele.courbe.Get()));
            WordBool valide = WB_FALSE;
            OleCheck(m->CalculerPremiereModelisation(&valide));
            OleCheck(m->RecalculerModele(brut.courbe.Get(), &valide));
            OleCheck(m->ExtraireParametre("a", &derive));
        }

        ComPtr<ICourbe1D> dx = Abscisse(destination);
        Dimensionner(destination, n);
        CopierUnite(sx.Get(), dx.Get());
        CopierValeurs(sx.Get(), n, dx.Get());
        // A larger drift is taken as real flow; a NaN drift corrects nothing.
        if (std::fabs(derive) <= limiteDerive) {
            for (double& d : debit)
                d -= derive;
            Ecrire(sy.Get(), debit.data(), n);
        }
        IntegraleCumulee(n, X.data(), debit.data(), volume.data());
        Ecrire(Ordonnee(destination).Get(), volume.data(), n);
    });
}
