// What the stub edition managers share: their call log, the way they write a device and a number in
// it, and the curve they write into the document.
#pragma once

#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/managersedition.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Appends the line to the file named by PIROX_JOURNAL_MANAGERS, when set.
inline void JournalManager(const std::string& ligne) {
    if (const char* f = std::getenv("PIROX_JOURNAL_MANAGERS"))
        std::ofstream(f, std::ios::app) << ligne << "\n";
}

// A device by its model name, "nil" for none.
inline std::string NomAppareil(IAppareilSerie* a) {
    std::string n = "nil";
    if (a && Failed(a->Get_NomModele(&n))) n = "?";
    return n;
}

inline std::string NombreJournal(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The curve's points (created in the edition's document the first time, acquired, with its own
// abscissa when avecX), then the document told its curves changed. Raises on a failing call.
struct TCourbeEssai {
    TCourbeEssai(std::string nomY, std::string nomX, std::string uniteY, std::string uniteX, bool acquise = true)
        : NomY(std::move(nomY)), NomX(std::move(nomX)), UniteY(std::move(uniteY)), UniteX(std::move(uniteX)),
          Acquise(acquise) {}

    std::string NomY, NomX, UniteY, UniteX;
    bool Acquise;
    ComPtr<ICourbe2D> Courbe;

    void Ecrit(IEdition* edition, const std::vector<double>& x, const std::vector<double>& y) {
        const int32_t n = static_cast<int32_t>(x.size());
        if (!Courbe) {
            ICourbes2D* courbes = nullptr;
            OleCheck(edition->Courbes(&courbes));
            ComPtr<ICourbes2D> c = ComPtr<ICourbes2D>::Attach(courbes);
            ICourbe2D* nouvelle = nullptr;
            OleCheck(c->CreationCourbe2DEx(NomY, NomX, UniteY, UniteX, n, Acquise ? -1 : 0, -1, &nouvelle));
            Courbe = ComPtr<ICourbe2D>::Attach(nouvelle);
        }
        ICourbe1D *bx = nullptr, *by = nullptr;
        OleCheck(Courbe->Get_X(&bx));
        OleCheck(Courbe->Get_Y(&by));
        ComPtr<ICourbe1D> cx = ComPtr<ICourbe1D>::Attach(bx), cy = ComPtr<ICourbe1D>::Attach(by);
        OleCheck(cx->Set_NbData(n));
        OleCheck(cy->Set_NbData(n));
        for (int32_t i = 0; i < n; ++i) {
            OleCheck(cx->Set_Valeur(x[static_cast<size_t>(i)], i));
            OleCheck(cy->Set_Valeur(y[static_cast<size_t>(i)], i));
        }
        edition->Avertir(0, 0, "", 5);
        edition->Avertir(0, 0, "", 4);
    }
};
