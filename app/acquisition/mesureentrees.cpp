/*
 * Reads one or two inputs of the card in fast mode, point by point, and gives the plain mean of
 * the values. Both readings first fetch the acquisition interface and yield 0 when no card is
 * present or no point is asked for. They then save the channel order and settings in a local
 * object, whose destructor puts them back on every way out, exceptions included. The last three
 * functions only do arithmetic on the numbers of paired inputs.
 */
#include "app/acquisition/mesureentrees.h"

#include "shared/runtime.h"
#include "core/program/cartes.h"
#include "shared/carte.h"
#include "shared/safecall.h"

#include <utility>
#include <vector>

namespace {

// An empty result stands for a null card or one that reports itself absent; callers test it before
// using it.
ComPtr<IAcquisition> Acquisition(ICarte* carte) {
    ComPtr<IAcquisition> a;
    if (!carte) return a;
    WordBool present = WB_FALSE;
    OleCheck(carte->Present(&present));
    if (!present) return a;
    OleCheck(carte->Acquisition(a.Put()));
    return a;
}

std::vector<int32_t> OrdreVoies(IAcquisition& a) {
    int32_t n = 0;
    OleCheck(a.Get_OrdreVoie_NombreTotal(&n));
    std::vector<int32_t> v;
    for (int32_t i = 0; i < n && i < 10; ++i) {
        int32_t voie = -1;
        OleCheck(a.Get_OrdreVoie_Liste(i, &voie));
        v.push_back(voie);
    }
    return v;
}

// Puts the saved channel order back, whatever happened meanwhile, and the settings a configured
// reading changed (period, points, permanent mode, trigger), so that the next acquisition finds the
// card as it was.
struct TRestaureOrdre {
    IAcquisition& a;
    std::vector<int32_t> ordre;
    double periode = 0;
    int32_t points = 0;
    WordBool permanent = WB_FALSE;
    TDeclanchement declanchement;
    TRestaureOrdre(IAcquisition& acquisition, std::vector<int32_t> o) : a(acquisition), ordre(std::move(o)) {
        OleCheck(a.Get_DureeEchantillonnage(&periode));
        OleCheck(a.Get_NombreDePoint(&points));
        OleCheck(a.Get_ModePermanent(&permanent));
        OleCheck(a.Get_Declanchement(&declanchement));
    }
    // Results are ignored here, since an exception leaving a destructor would end the program. The
    // order is emptied, then rebuilt entry by entry in its saved sequence; negative entries are
    // skipped.
    ~TRestaureOrdre() {
        a.OrdreVoie_Vide();
        for (int32_t v : ordre)
            if (v >= 0) a.OrdreVoie_Ajoute(v);
        a.Set_DureeEchantillonnage(periode);
        a.Set_NombreDePoint(points);
        a.Set_ModePermanent(permanent);
        a.Set_Declanchement(declanchement);
    }
};

void Configure(IAcquisition& a, double periode, int32_t nombre) {
    OleCheck(a.Set_DureeEchantillonnage(periode));
    OleCheck(a.Set_ModePermanent(WB_TRUE));
    OleCheck(a.Set_NombreDePoint(nombre));
    TDeclanchement d;
    d.Entree = -1;
    OleCheck(a.Set_Declanchement(d));
    // Preparation comes last, once period, mode, point count and trigger have been set.
    OleCheck(a.PreparerModeFast());
}

} // namespace

double MesureMoyenneEntree(ICarte* carte, int32_t entree, bool configurer, double periode, int32_t nombre) {
    const ComPtr<IAcquisition> a = Acquisition(carte);
    if (!a || nombre <= 0) return 0;
    TRestaureOrdre restaure(*a, OrdreVoies(*a));
    if (configurer) {
        OleCheck(a->OrdreVoie_Vide());
        OleCheck(a->OrdreVoie_Ajoute(entree));
        Configure(*a, periode, nombre);
    }
    OleCheck(a->StartModeFast());
    double somme = 0;
    for (int32_t i = 0; i < nombre; ++i) {
        if (i > 0) PiroxTraiterMessages();
        TTab8Double t;
        int32_t n = 0;
        // With n = 3 the value added is Valeurs[2]; a count of 0 or above 8 falls back to
        // Valeurs[0], which keeps the index within the table.
        OleCheck(a->Acquerir1PointFast(&t, &n));
        // The value of the input when the list holds it alone; otherwise the last one written.
        somme += t.Valeurs[static_cast<size_t>(n > 0 && n <= 8 ? n - 1 : 0)];
    }
    OleCheck(a->Stop());
    // The Q7 box and its variant B are stopped twice after a configured reading.
    if (configurer && (IndexCarteCourante() == IC_KaltoQ7 || IndexCarteCourante() == IC_KaltoQ7B))
        OleCheck(a->Stop());
    return somme / nombre;
}

void MesureMoyenneEntreeEx(ICarte* carte, int32_t entree1, int32_t entree2, double periode, int32_t nombre,
                           bool configurer, double& moyenne1, double& moyenne2) {
    moyenne1 = moyenne2 = 0;
    const ComPtr<IAcquisition> a = Acquisition(carte);
    if (!a || nombre <= 0) return;
    TRestaureOrdre restaure(*a, OrdreVoies(*a));
    // The order is set even when configurer is false, because the loop tells the two inputs apart
    // by position: entree1 in Valeurs[0], entree2 in Valeurs[1].
    OleCheck(a->OrdreVoie_Vide());
    OleCheck(a->OrdreVoie_Ajoute(entree1));
    OleCheck(a->OrdreVoie_Ajoute(entree2));
    if (configurer) Configure(*a, periode, 10);
    OleCheck(a->StartModeFast());
    double s1 = 0, s2 = 0;
    for (int32_t i = 0; i < nombre; ++i) {
        TTab8Double t;
        int32_t n = 0;
        OleCheck(a->Acquerir1PointFast(&t, &n));
        s1 += t.Valeurs[0];
        s2 += t.Valeurs[1];
    }
    OleCheck(a->Stop());
    moyenne1 = s1 / nombre;
    moyenne2 = s2 / nombre;
}

// The second modulo keeps the result in 0..3 for negative numbers too: 6 gives 2, and -1 gives 3.
// Pair 2 is then made of inputs 2 and 6.
int32_t IndexEntreeDiff(int32_t entree) {
    return ((entree % 4) + 4) % 4;
}
int32_t EntreeDiffPlus(int32_t paire) {
    return paire;
}
int32_t EntreeDiffMoins(int32_t paire) {
    return paire + 4;
}
