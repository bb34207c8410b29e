/*
 * Writes reports on window 32 and on windows 33 to 37 as text lines for the script. Each report
 * fetches its window anew and takes the source and destination curves from the window's
 * TMemorisationTraitement; the Fourier reports also copy the curve data into vectors before
 * formatting it. The dispatcher at the end picks the report and tells the caller whether the line
 * was handled.
 */
#include "app/processing/scriptfourier.h"

#include "app/main/gestionfiche.h"
#include "app/processing/fichefft.h"
#include "app/processing/fichesynthese.h"
#include "app/processing/scripttraitement.h"
#include "shared/safecall.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Up to ten significant digits, so that 0.1 prints as 0.1 and not with the rounding noise of its
// binary form.
std::string Nombre(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.10g", v);
    return t;
}

// Read back to the same double.
std::string NombreExact(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.17g", v);
    return t;
}

// x chooses the abscissa, otherwise the ordinate is read. Without that variable n stays 0, the
// loop does not run and the vector is empty.
std::vector<double> Valeurs(const ComPtr<ICourbe2D>& c, bool x) {
    std::vector<double> r;
    const ComPtr<ICourbe1D> v = VariableTraitement(c, x);
    int32_t n = 0;
    if (v) OleCheck(v->Get_NbData(&n));
    // A negative count is taken as 0, because converting it to size_t would ask for an enormous
    // vector.
    r.resize(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) OleCheck(v->Get_Valeur(i, &r[static_cast<size_t>(i)]));
    return r;
}

// "fft": the Fourier window's state, its result and the abscissa of its largest line after line 0;
// "fft hauteur": the value of that line alone.
void RapportFFT(std::ostream& sortie, bool seulementHauteur) {
    auto* f = dynamic_cast<TFicheFFT*>(GestionFiche().Existante(32));
    if (!f) {
        sortie << "fft : pas de fenêtre\n";
        return;
    }
    const TMemorisationTraitement& m = f->Memoire();
    const ComPtr<ICourbe2D> r = m.FournirDestination();
    const std::vector<double> x = Valeurs(r, true), y = Valeurs(r, false);
    std::string pic = "-", hauteur = "-";
    if (y.size() > 1 && x.size() == y.size()) {
        // The search starts at the second value but the distance is taken from the first, so i
        // indexes the full vectors: y = 9, 1, 4, 2 gives i = 2.
        const size_t i = static_cast<size_t>(std::max_element(y.begin() + 1, y.end()) - y.begin());
        pic = Nombre(x[i]);
        hauteur = Nombre(y[i]);
    }
    if (seulementHauteur) {
        sortie << "fft hauteur " << hauteur << '\n';
        return;
    }
    sortie << "fft " << (f->isVisible() ? "visible" : "cachee") << " | source " << NomCourbeScript(m.GetSourceDirect())
           << " | resultat " << NomCourbeScript(r) << ' ' << y.size() << " | graphe " << NumeroGrapheScript(m.Destination())
           << " | pic " << pic << " | type " << f->TypeSpectre() << " | fenetre " << f->CBoxWind->currentIndex()
           << " | selection " << f->CBoxSelection->currentIndex() << " | plage "
           << f->bsSkinComboBoxTailleCalibrage->currentIndex() << " | recalcul " << f->CaseRecalcul->isChecked()
           << '\n';
}

// "fft echantillons": the samples the window analyses (its source's combined copy).
void RapportEchantillons(std::ostream& sortie) {
    auto* f = dynamic_cast<TFicheFFT*>(GestionFiche().Existante(32));
    // A missing window and a window without a source both end in the same "-" answer.
    const ComPtr<ICourbe2D> s = f ? f->Memoire().FournirSource() : nullptr;
    if (!s) {
        sortie << "fft echantillons -\n";
        return;
    }
    const std::vector<double> x = Valeurs(s, true), y = Valeurs(s, false);
    sortie << "fft echantillons " << y.size() << " | x";
    for (const double v : x)
        sortie << ' ' << NombreExact(v);
    sortie << " | y";
    for (const double v : y)
        sortie << ' ' << NombreExact(v);
    sortie << '\n';
}

// "synthese": one line per synthesis window made so far (choice 33, windows 34 to 37).
void RapportSynthese(std::ostream& sortie) {
    for (int n = 33; n <= 37; ++n) {
        TFicheBaseSkin* f = GestionFiche().Existante(n);
        // Windows not made yet are passed over, so the report may be empty.
        if (!f) continue;
        sortie << "synthese " << n << ' ' << (f->isVisible() ? "visible" : "cachee") << " | "
               << f->windowTitle().toStdString();
        if (auto* s = dynamic_cast<TFicheSyntheseBase*>(f)) {
            const TMemorisationTraitement& m = s->Memoire();
            const ComPtr<ICourbe2D> r = m.FournirDestination();
            // isHidden reads the button's own hidden state; isVisible would also be false whenever
            // the window around it is not shown.
            sortie << " | source " << NomCourbeScript(m.GetSourceDirect()) << " | resultat " << NomCourbeScript(r)
                   << ' ' << NbDataCourbe(r) << " | graphe " << NumeroGrapheScript(m.Destination()) << " | emission "
                   << !s->BoutonEmettreSyntheseModeGBF->isHidden();
        }
        sortie << '\n';
    }
}

} // namespace

bool ExecuteLigneFourier(const std::string& action, const std::string& reste, std::ostream& sortie) {
    // Tested before the general "fft" case, which would otherwise take this line and print the
    // state report.
    if (action == "fft" && reste == "echantillons")
        RapportEchantillons(sortie);
    else if (action == "fft")
        RapportFFT(sortie, reste == "hauteur");
    else if (action == "synthese")
        RapportSynthese(sortie);
    else
        return false;
    return true;
}
