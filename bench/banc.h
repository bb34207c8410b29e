// Shared set-up of the benchmarks: the program's libraries loaded from the build's library folder as
// the program loads them, a document wired to the processing service, and (in the benchmarks of the
// windowed program) an offscreen application.
#pragma once

#include "core/base/memoire/allocateur.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/traitement.h"
#include "shared/unites.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <vector>
#endif

namespace banc {

// The allocator set up as the program sets it, before anything is measured.
inline const bool kAllocateur = (allocateur::RegleGrandsTableaux(), true);

// The build folder laid out like the installation, above the benchmark's own folder.
inline std::filesystem::path DossierConstruction() {
    char chemin[4096];
    const ssize_t n = readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    chemin[n > 0 ? n : 0] = 0;
    return std::filesystem::path(chemin).parent_path().parent_path();
}

// The build's library folder.
inline std::string DossierBibliotheques() {
    return (DossierConstruction() / "lib/pirox/ObjetCOM").string();
}

// The build's data folder (factory lists, editions, skins), with its final "/".
inline std::string DossierDonnees() {
    return (DossierConstruction() / "share/pirox/").string();
}

// Root object of one of the program's libraries ("libMelvane.so"); *bib receives its handle.
inline ComPtr<IUnknown> Racine(const char* nom, void** bib = nullptr) {
    void* h = dlopen((DossierBibliotheques() + "/" + nom).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (bib) *bib = h;
    if (!h) throw std::runtime_error(dlerror());
    auto creer = reinterpret_cast<void (*)(IUnknown**)>(dlsym(h, "Fct_Create"));
    IUnknown* brut = nullptr;
    if (creer) creer(&brut);
    return ComPtr<IUnknown>::Attach(brut);
}

// A document and the processing service initialised on each other, with the curve and display
// managers; both released when it goes. The processing root is the loaded library's unless given.
struct TDocument {
    explicit TDocument(ICallBackEdition* retour = nullptr, ComPtr<ITraitement> t = nullptr) {
        edition = Racine("libMelvane.so").As<IEdition>();
        traitement = t ? std::move(t) : Racine("libDorvane.so").As<ITraitement>();
        OleCheck(edition->Init(traitement.Get(), retour));
        OleCheck(traitement->Init(edition.Get()));
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Affichages(affichages.Put()));
    }
    ~TDocument() {
        courbes = nullptr;
        affichages = nullptr;
        OleCheck(traitement->CleanBeforeNil());
        OleCheck(edition->CleanBeforeNil());
    }
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ICourbes2D> courbes;
    ComPtr<IAffichages> affichages;
};

// The factory units of the build's data, read as the program reads them at start (the windows
// write their values with them).
inline void LitUnitesUsine(IEdition& edition) {
    ComPtr<IUnites> unites;
    OleCheck(edition.Unites(unites.Put()));
    OleCheck(unites->InfoFichier(DossierDonnees() + "Unites/"));
    OleCheck(unites->Set_LectureSeulement(WB_TRUE));
    OleCheck(unites->Lire());
}

// A curve's n points, allocated beforehand, set to a noisy sine raised by `decalage`, one point a
// millisecond.
inline void RemplitSinus(const ComPtr<ICourbe2D>& k, int n, double decalage = 0) {
    ComPtr<ICourbe1D> x, y;
    OleCheck(k->Get_X(x.Put()));
    OleCheck(k->Get_Y(y.Put()));
    PSafeArray px = nullptr, py = nullptr;
    OleCheck(x->Get_Data(&px));
    OleCheck(y->Get_Data(&py));
    for (int i = 0; i < n; ++i) {
        (*px)[static_cast<size_t>(i)] = i * 1e-3;
        (*py)[static_cast<size_t>(i)] = decalage + std::sin(i * 1e-3) + 0.1 * std::sin(i * 0.7);
    }
}

#ifdef QT_WIDGETS_LIB
// The one application of the run, offscreen.
inline void ApplicationHorsEcran() {
    static int argc = 1;
    static char nom[] = "bench";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Plain reference drawing of the curve `rang` (n points, pixel = value * a + b): each pixel column one
// vertical stroke from its lowest to its highest point joined to the next column, all strokes in one
// call; `traits` is the reused stroke list.
inline void TraceMinMax(QPainter& p, int rang, const double* x, const double* y, size_t n, double ax, double ay,
                        double by, std::vector<QLine>& traits) {
    p.setPen(QColor::fromRgb(0x000000FFu << (rang % 3 * 8)));
    traits.clear();
    int colonne = static_cast<int>(x[0] * ax), bas = static_cast<int>(y[0] * ay + by), haut = bas;
    for (size_t i = 1; i < n; ++i) {
        const int cx = static_cast<int>(x[i] * ax), cy = static_cast<int>(y[i] * ay + by);
        if (cx == colonne) {
            bas = std::min(bas, cy);
            haut = std::max(haut, cy);
            continue;
        }
        traits.emplace_back(colonne, bas, colonne, haut);
        traits.emplace_back(colonne, haut, cx, cy);
        colonne = cx;
        bas = haut = cy;
    }
    traits.emplace_back(colonne, bas, colonne, haut);
    p.drawLines(traits.data(), static_cast<int>(traits.size()));
}
#endif

} // namespace banc
