// A run that does not start leaves the document as it was: what its binding changed is put back.
#include "acquisition/surnevo.h"
#include "acquisition/textesacquisition.h"

#include "acquisition/courselongue.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"

#include <algorithm>
#include <cstring>

namespace {
ComPtr<ICourbe1D> Var(ICourbe2D* c, bool x) {
    ComPtr<ICourbe1D> v;
    OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    return v;
}

std::string IDFAffichage(IAffichages* affichages, int32_t index) {
    ComPtr<IAffichage> a;
    OleCheck(affichages->Get_Affichage(index, a.Put()));
    // A null display gives the text of a zeroed GUID instead of an error.
    TGUID g{};
    if (a) OleCheck(a->Get_IDF(&g));
    return GUIDToString(g);
}

// Compares bytes, not values: a NaN equals itself, so an unchanged variable holding one isn't
// taken for modified. In return, 0.0 and -0.0 differ.
bool MemesOctets(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

bool TSurnevo::TEtatVariable::Egale(const TEtatVariable& b) const {
    // Sizes are compared first because memcmp reads the same length on both sides. Empty vectors
    // skip it, as their data pointer may be null.
    return Valeurs.size() == b.Valeurs.size() &&
           (Valeurs.empty() ||
            std::memcmp(Valeurs.data(), b.Valeurs.data(), Valeurs.size() * sizeof(double)) == 0) &&
           Nom == b.Nom &&
           Unite == b.Unite && MemesOctets(MinPlage, b.MinPlage) && MemesOctets(MaxPlage, b.MaxPlage) &&
           MemesOctets(LSB, b.LSB);
}

TSurnevo::TEtatVariable TSurnevo::LitVariable(ICourbe1D* v) {
    TEtatVariable e;
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    PSafeArray a = nullptr;
    OleCheck(v->Get_Data(&a));
    if (a && n > 0) {
        // The copy is limited to the shorter of the announced count and the array: 100 points
        // announced with an array of 80 give 80 values. Without an array the list stays empty.
        const int32_t k = std::min(n, a->Length());
        e.Valeurs.assign(a->Data(), a->Data() + k);
    }
    OleCheck(v->Get_Nom(&e.Nom));
    OleCheck(v->Get_Unite(&e.Unite));
    OleCheck(v->Get_MinPlageCapteur(&e.MinPlage));
    OleCheck(v->Get_MaxPlageCapteur(&e.MaxPlage));
    OleCheck(v->Get_LSB(&e.LSB));
    return e;
}

void TSurnevo::EcritVariable(ICourbe1D* v, const TEtatVariable& e) {
    const int32_t n = static_cast<int32_t>(e.Valeurs.size());
    // The size is set before the array is fetched, because the values are copied straight into
    // that array and it must have room for them.
    OleCheck(v->Set_NbData(n));
    PSafeArray a = nullptr;
    OleCheck(v->Get_Data(&a));
    if (a && n > 0 && a->Length() >= n) std::memcpy(a->Data(), e.Valeurs.data(), e.Valeurs.size() * sizeof(double));
    std::string s;
    OleCheck(v->Get_Nom(&s));
    if (s != e.Nom) OleCheck(v->Set_Nom(e.Nom));
    OleCheck(v->Get_Unite(&s));
    if (s != e.Unite) OleCheck(v->Set_Unite(e.Unite));
    OleCheck(v->Set_MinPlageCapteur(e.MinPlage));
    OleCheck(v->Set_MaxPlageCapteur(e.MaxPlage));
    OleCheck(v->Set_LSB(e.LSB));
}

// Takes the state that RetablitAvantCourse compares with and puts back: identifier lists, cadence
// type, displays, curves present, and the contents of the listed curves.
TSurnevo::TEtatAvantCourse TSurnevo::MemoriseAvantCourse() const {
    TEtatAvantCourse etat;
    etat.Entree = FlisteIDFEntree;
    etat.Sup = FlisteIDFSup;
    etat.Clavier = FlisteIDFClavier;
    etat.TypeCadencementPrec = TypeCadencementPrec;
    etat.CourbesMontrees = FCourbesMontrees;
    if (ComPtr<IAffichages> affichages = Affichages()) {
        int32_t n = 0;
        OleCheck(affichages->Get_NbElement(&n));
        for (int32_t i = 0; i < n; ++i) etat.Affichages.insert(IDFAffichage(affichages.Get(), i));
    }
    ComPtr<ICourbes2D> courbes = Courbes();
    if (!courbes) return etat;
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->Get_Courbe(i, c.Put()));
        // The reference keeps the curve alive, so its address can't be reused by a new curve,
        // which the pointer comparison would then take for an old one.
        if (c) etat.Presentes.push_back(c);
    }
    // Only the curves the binding may take for the run.
    for (const std::vector<std::string>* liste : {&FlisteIDFEntree, &FlisteIDFSup, &FlisteIDFClavier})
        for (const std::string& idf : *liste) {
            ComPtr<ICourbe2D> c = CourbeParTexte(idf);
            if (!c) continue;
            TEtatCourbe e;
            e.Courbe = c;
            e.X = LitVariable(Var(c.Get(), true).Get());
            e.Y = LitVariable(Var(c.Get(), false).Get());
            OleCheck(c->Get_IDFCapteur(&e.Capteur));
            OleCheck(c->Get_IDFCapteurX(&e.CapteurX));
            etat.Courbes.push_back(std::move(e));
        }
    return etat;
}

// Removes what was added, then writes back the saved contents, and notifies last, once lists and
// curves agree again.
void TSurnevo::RetablitAvantCourse(const TEtatAvantCourse& etat) {
    ComPtr<ICourbes2D> courbes = Courbes();
    bool change = false;
    if (courbes) {
        // The curves the run made go.
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        // The new curves are collected first and removed afterwards, since removing one inside the
        // loop would shift the indexes still to be read.
        std::vector<ComPtr<ICourbe2D>> nouvelles;
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->Get_Courbe(i, c.Put()));
            if (c && std::none_of(etat.Presentes.begin(), etat.Presentes.end(),
                                  [&](const ComPtr<ICourbe2D>& p) { return p.Get() == c.Get(); }))
                nouvelles.push_back(c);
        }
        for (const ComPtr<ICourbe2D>& c : nouvelles)
            OleCheck(courbes->SupprimerCourbe(c.Get()));
        change = !nouvelles.empty();
        for (const TEtatCourbe& e : etat.Courbes) {
            int32_t index = -1;
            OleCheck(courbes->IndexElement(e.Courbe.Get(), &index));
            // A saved curve that has left the document is skipped, not put back.
            if (index < 0) continue;
            for (bool x : {true, false}) {
                ComPtr<ICourbe1D> v = Var(e.Courbe.Get(), x);
                const TEtatVariable& avant = x ? e.X : e.Y;
                // Variables that are still identical are not written, so they don't cause a
                // notification.
                if (LitVariable(v.Get()).Egale(avant)) continue;
                EcritVariable(v.Get(), avant);
                change = true;
            }
            std::string capteur, capteurX;
            OleCheck(e.Courbe->Get_IDFCapteur(&capteur));
            OleCheck(e.Courbe->Get_IDFCapteurX(&capteurX));
            if (capteur != e.Capteur) OleCheck(e.Courbe->Set_IDFCapteur(e.Capteur));
            if (capteurX != e.CapteurX) OleCheck(e.Courbe->Set_IDFCapteurX(e.CapteurX));
        }
    }
    // The displays the run's preparation added (a kept curve placed again on a graph) go too.
    if (ComPtr<IAffichages> affichages = Affichages()) {
        int32_t n = 0;
        OleCheck(affichages->Get_NbElement(&n));
        // Goes backwards because a removal shifts the displays that follow: once number 2 is gone,
        // the former 3 takes its place, but it has already been examined.
        for (int32_t i = n - 1; i >= 0; --i)
            if (etat.Affichages.count(IDFAffichage(affichages.Get(), i)) == 0) {
                OleCheck(affichages->Supprime(i));
                change = true;
            }
    }
    // Put back even when there is no curve collection, as these fields belong to the object
    // itself.
    FlisteIDFEntree = etat.Entree;
    FlisteIDFSup = etat.Sup;
    FlisteIDFClavier = etat.Clavier;
    TypeCadencementPrec = etat.TypeCadencementPrec;
    FCourbesMontrees = etat.CourbesMontrees;
    // The windows show the curves again as they are.
    if (change) Avertir(0, 0, "", 4);
}

// Runs course between a snapshot and its possible restoration. The snapshot is taken outside the
// try: if it fails, course isn't run and the error goes straight to the caller.
void TSurnevo::GardeDocument(const std::function<void()>& course) {
    fEtatGarde = std::make_unique<TEtatAvantCourse>(MemoriseAvantCourse());
    fPointsStockes = 0;
    // -1 means that no kept count has been given; the number of stored points is then used.
    fPointsConserves = -1;
    try {
        course();
    } catch (...) {
        std::exception_ptr erreur = std::current_exception();
        // Taken out of the member first, so no snapshot remains there during the restoration or
        // after the error. If the run has already emptied the member, nothing is restored.
        const std::unique_ptr<TEtatAvantCourse> etat = std::move(fEtatGarde);
        const int32_t conserves = fPointsConserves >= 0 ? fPointsConserves : fPointsStockes;
        // Below two points the document is put back, unless the user stopped the run. With 500
        // points stored and 1 kept it is restored; with 500 stored and no kept count it stays as
        // it is.
        if (etat && conserves < 2 && !TCourseLongue::EstArretUtilisateur(erreur)) {
            try {
                RetablitAvantCourse(*etat);
                // The error is replaced only once the restoration has succeeded. If that throws,
                // its own error is dropped and the one from the run is passed on.
                erreur = textesacquisition::RienEnregistre(erreur);
            } catch (...) {
            }
        }
        std::rethrow_exception(erreur);
    }
    // After a run without error the snapshot is dropped, which also releases the curves it held.
    fEtatGarde.reset();
}
