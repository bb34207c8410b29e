/*
 * Answers two script commands by driving or describing windows 43 and 44, both reached through the
 * base class TFiche3DBase. The command name selects the window; the rest of the line is tested for
 * a drop, then for a calculation, and any other text falls through to a one-line report built from
 * the 3D curve of the window's plotter.
 */
#include "app/processing/scriptfiches3d.h"

#include "app/graph/imageflicker.h"
#include "app/main/gestionfiche.h"
#include "app/processing/depotcourbe.h"
#include "app/processing/fichecinetiquespectrale.h"
#include "app/processing/fichespectrogramme.h"

#include <cstdio>
#include <vector>

namespace {

std::string Nombre(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.10g", v);
    return t;
}

// A null curve counts as 0 by 0, so the report can be written without one.
std::pair<int32_t, int32_t> Tailles(ICourbe3D* c) {
    int32_t nx = 0, ny = 0;
    if (c) {
        OleCheck(c->Get_NbX(&nx));
        OleCheck(c->Get_NbY(&ny));
    }
    return {nx, ny};
}

// The frequency of the row whose amplitudes add up to the most ("-" without a row).
std::string Pic(ICourbe3D* c) {
    const auto [nx, ny] = Tailles(c);
    if (nx <= 0 || ny <= 0) return "-";
    std::vector<double> sommes(static_cast<size_t>(ny), 0.0);
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
            double z = 0;
            OleCheck(c->Get_ValeurZ(i, j, &z));
            // NaN is the one value not equal to itself; adding one would turn the whole row's sum
            // into NaN.
            if (z == z) sommes[static_cast<size_t>(j)] += z;
        }
    // The strict comparison keeps the lowest row on a tie: sums 3, 7, 7 give row 1.
    int32_t meilleur = 0;
    for (int32_t j = 1; j < ny; ++j)
        if (sommes[static_cast<size_t>(j)] > sommes[static_cast<size_t>(meilleur)]) meilleur = j;
    double f = 0;
    OleCheck(c->Get_ValeurY(meilleur, &f));
    return Nombre(f);
}

} // namespace

bool ExecuteLigneFiches3D(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "spectro" && action != "cinetique") return false;
    const int numero = action == "spectro" ? 43 : 44;
    // dynamic_cast passes a null pointer on, so the single test below covers both a missing window
    // and one of another type.
    auto* f = dynamic_cast<TFiche3DBase*>(GestionFiche().Existante(numero));
    if (!f) {
        sortie << action << (reste.empty() ? "" : " ") << reste << " : pas de fenêtre\n";
        return true;
    }
    if (reste.rfind("depose ", 0) == 0) {
        if (!DeposeCourbeDeLaListe(f->ImageFlickerSpectrogramme, reste.substr(7)))
            sortie << action << " " << reste << " : refusé\n";
        return true;
    }
    if (reste == "calcul") {
        // A window that is not a TFicheSpectrogramme consumes the line without effect.
        if (auto* s = dynamic_cast<TFicheSpectrogramme*>(f)) s->bsSkinSpeedButtonCalcul->click();
        return true;
    }
    ICourbe3D* c = f->fTraceur_C3D->C3D();
    const auto [nx, ny] = Tailles(c);
    sortie << action << " " << (f->isVisible() ? "visible" : "cachee");
    if (auto* s = dynamic_cast<TFicheSpectrogramme*>(f))
        sortie << " | taille " << s->TailleFenetre() << " | fenetres " << nx << " | frequences " << ny
               << " | pic " << Pic(c) << '\n';
    else
        sortie << " | legende " << f->fTraceur_C3D->Legende_Z << " | x " << nx << " | y " << ny << '\n';
    return true;
}
