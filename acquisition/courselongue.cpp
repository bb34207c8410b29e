/*
 * Carries the steps shared by the long runs, from reading the card's channel list to closing the
 * curves. PrepareVoies comes first, since curves and tolerances are laid out from NbVoie and
 * ListeIndice; points are then stored through locked pointers and announced to the document. A
 * position p runs over the channels of this run, and ListeIndice[p] gives the channel number that
 * indexes the parent's curves and most Tab_ arrays. DerouleEtTermine wraps the derived Deroule so
 * that Terminer closes the run after a success, a user stop or an error.
 */
#include "acquisition/courselongue.h"

#include "acquisition/capteurdocument.h"
#include "acquisition/smp.h"
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>

namespace {
ComPtr<ICourbe1D> Var(ICourbe2D* c, bool x) {
    ComPtr<ICourbe1D> v;
    OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}
} // namespace

TCourseLongue::TCourseLongue(TSurnevo& parent, double qualite, double tempsMax, int32_t voieDeclenchement,
                             double niveauDeclenchement, int32_t typeDeclenchement)
    : FParent(parent), FCarte(parent.FCarte), FEdition(parent.FEdition),
      FTraitement(ComPtr<IUnknown>(parent.FTraitement).As<ITraitement>()), fQualite(qualite),
      fTempsMax(tempsMax), TotalDepart(tempsMax), fVoieDeclenchement(voieDeclenchement),
      fNiveauDeclanchemant(niveauDeclenchement), fTypeDeclanchemant(typeDeclenchement) {
    if (FCarte) OleCheck(FCarte->Acquisition(FAcq.Put()));
    std::fill(std::begin(ListeIndice), std::end(ListeIndice), -1);
    // NaN marks a channel that has no reading yet, which 0 could not do.
    std::fill(std::begin(Tab_ValeurEntree), std::end(Tab_ValeurEntree), NaNPirox);
}

// Covers a run destroyed before Terminer; after Terminer the list is empty, so no array is
// unlocked twice.
TCourseLongue::~TCourseLongue() {
    for (PSafeArray a : fVerrous)
        a->Unlock();
}

bool TCourseLongue::EstArretUtilisateur(std::exception_ptr e) {
    // A stop asked because the box was pulled out is a failure of the run, not the user's stop.
    if (!e || PiroxArretDebranchement()) return false;
    try {
        std::rethrow_exception(e);
    } catch (const EArretUtilisateur&) {
        return true;
    } catch (const EOleSysError& o) {
        return o.ErrorCode == CODE_ARRET;
    } catch (...) {
    }
    return false;
}

void TCourseLongue::Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
    if (FEdition) OleCheck(FEdition->Avertir(p1, p2, p3, type));
}

// Gives an empty pointer without a card or outside channels 0 to 7, which includes the computed
// power and energy.
ComPtr<IEntrees> TCourseLongue::Entree(int32_t canal) const {
    ComPtr<IEntrees> e;
    if (FCarte && canal >= 0 && canal < 8) OleCheck(FCarte->Entrees(canal, e.Put()));
    return e;
}

std::string TCourseLongue::NomCarte() const {
    if (!FCarte) return {};
    TInfos infos;
    OleCheck(FCarte->Infos(&infos));
    return textesacquisition::Majuscules(infos.Nom);
}

// A match at position 0 accepts names that go on after the prefix, whereas EstRX4 wants the whole
// name.
bool TCourseLongue::EstQ7() const {
    return NomCarte().rfind("KALTO-Q7", 0) == 0;
}
bool TCourseLongue::EstRX4() const {
    return NomCarte() == "KALTO-RX4";
}

// The second call is made for its side effect: with the key up it clears the once-per-press latch,
// so the next press counts as a new one.
void TCourseLongue::AttendreF10Relache() {
    PiroxAttendRelachement(&PiroxAllongementEnfonce);
    SMP::VerifieAllongementAcquisition();
}

void TCourseLongue::PrepareVoies() {
    OleCheck(FAcq->Get_DureeEchantillonnage(&MemoriseValeurTe));
    // Set only once the period has been read, so Terminer cannot write back the initial 0.
    TeMemorise = true;
    OleCheck(FAcq->Get_OrdreVoie_NombreEntreeAnalogique(&NbAnalogique));
    NbAnalogique = std::clamp(NbAnalogique, 0, 8);
    // Power and energy are computed from the inputs the wattmeter reads; they exist only where the
    // binding made their curves.
    Wattmetre_Actif = FParent.Wattmetre && FParent.Tab_C[CANAL_PUISSANCE];
    Joulemetre_Actif = FParent.Joulemetre && FParent.Tab_C[CANAL_ENERGIE];
    Frequence_Actif = FParent.fModeFrequence;
    // Turns channel numbers into positions: if the list is 2, 0 and FIndex_U is 0,
    // Index_Wattmetre_U becomes 1.
    for (int32_t p = 0; p < NbAnalogique; ++p) {
        int32_t v = -1;
        OleCheck(FAcq->Get_OrdreVoie_Liste(p, &v));
        ListeIndice[p] = v;
        if (v == FParent.FIndex_U) Index_Wattmetre_U = p;
        if (v == FParent.FIndex_I) Index_Wattmetre_I = p;
        if (v == 3) Index_Frequence = p;
    }
    // Computed channels follow the inputs without a gap: with 3 inputs, power takes position 3,
    // energy position 4, and NbVoie ends at 5. With energy alone, it takes position 3.
    NbVoie = NbAnalogique;
    if (Wattmetre_Actif) {
        Index_Courbe_Watt = NbVoie;
        ListeIndice[NbVoie++] = CANAL_PUISSANCE;
    }
    if (Joulemetre_Actif) {
        Index_Courbe_Joule = NbVoie;
        ListeIndice[NbVoie++] = CANAL_ENERGIE;
    }
}

void TCourseLongue::PrepareCourbes() {
    fIDF.assign(static_cast<size_t>(NbVoie), std::string());
    for (int32_t p = 0; p < NbVoie; ++p) {
        const int32_t c = ListeIndice[p];
        ComPtr<ICourbe2D> courbe = c >= 0 ? FParent.Tab_C[static_cast<size_t>(c)] : nullptr;
        if (!courbe) throw EOleSysError(i18n::_("Aucune voie active"), CODE_INFORMATION);
        double* ptr[2] = {};
        for (int x = 0; x < 2; ++x) {
            ComPtr<ICourbe1D> v = Var(courbe.Get(), x == 0);
            OleCheck(v->Set_NbData(0));
            OleCheck(v->Set_NbData(TAILLE_COURBE));
            PSafeArray a = nullptr;
            OleCheck(v->Get_Data(&a));
            if (!a) throw EOleSysError(i18n::_("Aucune voie active"), CODE_INFORMATION);
            a->Lock();
            // Recorded right after the lock, so that a later failure still finds the array to
            // unlock. The direct pointer is used only while this lock is held.
            fVerrous.push_back(a);
            ptr[x] = a->Data();
        }
        FParent.Tab_PtrCX[static_cast<size_t>(c)] = ptr[0];
        FParent.Tab_PtrCY[static_cast<size_t>(c)] = ptr[1];
        TGUID g;
        OleCheck(courbe->Get_IDF(&g));
        fIDF[static_cast<size_t>(p)] = GUIDToString(g);
    }
    // Reached only when every channel has its curve; Terminer cuts curves and reports points on
    // this condition.
    fCourbesPreparees = true;
}

void TCourseLongue::PrepareTolerances() {
    for (int32_t p = 0; p < NbVoie; ++p) {
        const int32_t c = ListeIndice[p];
        // Fallback when the sensor is not found or its lookup fails: 2.5 steps scaled by the
        // quality, so 5 for a quality of 2. A missing definition therefore does not end the run.
        double e = 2.5 * fQualite;
        try {
            std::string idf;
            OleCheck(FParent.Tab_C[static_cast<size_t>(c)]->Get_IDFCapteur(&idf));
            if (auto capteur = capteurdocument::ParIDF(FEdition.Get(), idf))
                e = capteur->ErreurLSB * fQualite;
        } catch (...) {
            e = 2.5 * fQualite;
        }
        Tab_ErreurLSB[c] = e;
    }
}

void TCourseLongue::StockePoint(int32_t p, double x, double y) {
    const size_t c = static_cast<size_t>(ListeIndice[p]);
    const int32_t i = Tab_NBPointValide[c];
    // A full curve drops the point silently, which keeps the write inside the locked array.
    if (i >= TAILLE_COURBE) return;
    FParent.Tab_PtrCX[c][i] = x;
    FParent.Tab_PtrCY[c][i] = y;
    Tab_NBPointValide[c] = i + 1;
}

void TCourseLongue::AvertirPoint(int32_t p) {
    const int32_t c = ListeIndice[p];
    const bool derniere = p == NbVoie - 1;
    int32_t drapeaux = (Tab_NBPointValide[c] == 1 && derniere) ? 1 : 0;
    const int64_t maintenant = SMP::MyGetTickCount();
    // Flag 2 goes out once more than a second has passed on the microsecond clock. Only the last
    // channel moves the reference time, so the channels announced before it are measured against
    // the same one. A first point on the last channel, past the second, gives 1 + 2 = 3.
    if (maintenant - AbscissePrec > 1000000) {
        drapeaux += 2;
        if (derniere) AbscissePrec = maintenant;
    }
    Avertir(Tab_NBPointValide[c] - 1, drapeaux, fIDF[static_cast<size_t>(p)], 17);
}

// Stores the whole row before sending a message, so the receiver finds each channel's point in
// place at the first one. Tab_ValeurEntree must be filled beforehand.
void TCourseLongue::PremierPoint() {
    for (int32_t p = 0; p < NbVoie; ++p)
        StockePoint(p, 0.0, Tab_ValeurEntree[ListeIndice[p]]);
    for (int32_t p = 0; p < NbVoie; ++p)
        AvertirPoint(p);
}

void TCourseLongue::AttendreF10PendantDepart() {
    PiroxAttendRelachement(&PiroxAllongementEnfonce);
}

void TCourseLongue::EtapesDuCycle() {
    FParent.SMP_VerifieMarqueur(ValeurAbscisse);
    SMP::VerifieArretUtilisateur();
    if (SMP::VerifieAllongementAcquisition()) {
        // Each press adds the initial duration, not the current one: 60 becomes 120, then 180.
        fTempsMax += TotalDepart;
        Avertir(0, 0, FloatToStr(fTempsMax), 51);
    }
}

// The fullest channel decides, since channels may hold different numbers of points.
bool TCourseLongue::Fini() const {
    int32_t plus = 0;
    for (int32_t p = 0; p < NbVoie; ++p)
        plus = std::max(plus, Tab_NBPointValide[ListeIndice[p]]);
    return plus >= NB_POINT_MAX || ValeurAbscisse >= fTempsMax;
}

void TCourseLongue::DerouleEtTermine() {
    std::exception_ptr erreur;
    try {
        Deroule();
    } catch (...) {
        erreur = std::current_exception();
    }
    Terminer(erreur);
}

void TCourseLongue::Terminer(std::exception_ptr erreur) {
    // Lets the remaining steps run after one fails, and keeps the first error, which is the one
    // that reaches the caller.
    auto garde = [&](auto&& etape) {
        try {
            etape();
        } catch (...) {
            if (!erreur) erreur = std::current_exception();
        }
    };
    // Runs first, while the curves are still locked and their direct pointers usable.
    garde([&] { FinSpecifique(); });
    // The locks go before Set_NbData resizes the arrays below.
    for (PSafeArray a : fVerrous)
        a->Unlock();
    fVerrous.clear();
    if (fCourbesPreparees) {
        for (int32_t p = 0; p < NbVoie; ++p) {
            const int32_t c = ListeIndice[p];
            ComPtr<ICourbe2D> courbe = FParent.Tab_C[static_cast<size_t>(c)];
            if (!courbe) continue;
            garde([&] {
                for (bool x : {true, false})
                    OleCheck(Var(courbe.Get(), x)->Set_NbData(Tab_NBPointValide[c]));
            });
        }
    }
    // These pointers lead into arrays that have just been unlocked and resized, so they must not
    // outlive this point.
    FParent.Tab_PtrCX.fill(nullptr);
    FParent.Tab_PtrCY.fill(nullptr);
    garde([&] {
        if (FAcq) OleCheck(FAcq->Stop());
    });
    garde([&] { Avertir(0, 0, "", 55); });
    garde([&] { Avertir(0, 0, "", 4); });
    garde([&] {
        if (FAcq && TeMemorise) OleCheck(FAcq->Set_DureeEchantillonnage(MemoriseValeurTe));
    });
    if (fCourbesPreparees) {
        int32_t conserves = 0;
        // Takes the longest curve, not a sum: 40, 40 and 12 points give 40.
        for (int32_t p = 0; p < NbVoie; ++p)
            conserves = std::max(conserves, Tab_NBPointValide[ListeIndice[p]]);
        erreur = textesacquisition::AvecPointsConserves(erreur, conserves);
        FParent.NotePointsStockes(conserves);
        FParent.NotePointsConserves(conserves);
    }
    const bool arret = EstArretUtilisateur(erreur);
    if (arret) {
        garde([&] { Avertir(0, 0, "", 4); });
        // The test is repeated because it also depends on the box still being connected; if it was
        // pulled out meanwhile, the error is kept and rethrown.
        if (EstArretUtilisateur(erreur)) erreur = nullptr;
    }
    garde([&] {
        if (FAcq) OleCheck(FAcq->Stop());
    });
    for (auto& c : FParent.Tab_C)
        c = nullptr;
    garde([&] { FParent.DetacheTableauxEntrees(); });
    // Comes last, so the curves and input arrays are already released when the caller sees the
    // error.
    if (erreur) std::rethrow_exception(erreur);
}
