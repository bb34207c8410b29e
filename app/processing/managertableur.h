// The spreadsheet's column list: which document variable each column shows, as "X" or "Y" followed
// by the curve's braced identifier ("" for an empty column), and, while a column is open, the
// variable arrays locked for direct reading and writing.
#pragma once

#include "shared/courbes.h"

#include <functional>
#include <string>
#include <vector>

class TManagerTableur {
public:
    TManagerTableur();
    ~TManagerTableur();
    TManagerTableur(const TManagerTableur&) = delete;
    TManagerTableur& operator=(const TManagerTableur&) = delete;

    void Clear();
    bool AjouteAffichage(const std::string& entree, int index);
    void AjouteDesAffichage(const std::string& entrees, int premier);
    bool RetireAffichage(const std::string& entree);
    bool RetireAffichage(int index);
    // Empties the entry at `index` without moving the others (the last one goes).
    void ViderAffichage(int index);
    void DeplaceAffichage(int actuel, int nouveau);
    std::string FournirAffichage(int index) const;
    std::string FournirListeAffichage(int premier, int dernier, bool avecGuidNul) const;
    std::string FournirListeAffichageMax(int premier) const {
        return FournirListeAffichage(premier, LargeurMinimum() - 1, true);
    }
    std::string GetListeCourbe() const;
    void SetListeCourbe(const std::string& texte);
    bool GetAfficheLesX() const { return FAfficheLesX; }
    void SetAfficheLesX(bool v) { FAfficheLesX = v; }

    int LargeurMinimum() const { return static_cast<int>(FListeCourbe.size()); }
    int32_t HauteurMinimum() const;
    int32_t HauteurMinimum_NonVide() const;
    static std::string FournirNomFormuleDepuisAffichage(const std::string& entree);
    // The same for the entry at `index`.
    std::string FournirNomFormule(int index) const;

    // Opens (locks) a column's arrays, or every column for -1; FermeData releases them.
    void OuvreData(int index);
    // Opens the column's arrays of `courbe`, the curve CourbeIndex(index) gives.
    void OuvreData(int index, const ComPtr<ICourbe2D>& courbe);
    void FermeData(int index);
    double* FournirPtrData(int index, bool abscisse) const;
    // Values of an open column (nullptr when closed), with their count.
    const double* Valeurs(int index, bool abscisse, int32_t& n) const;
    static void ModifNBData(const ComPtr<ICourbe2D>& c, int32_t nombre, bool agrandirSeulement,
                            bool abscisse);

    // The curve of an entry and whether it is its abscissa; nullptr for an empty entry or a curve
    // that no longer exists.
    static ComPtr<ICourbe2D> Courbe(const std::string& entree, bool* abscisse = nullptr,
                                    ComPtr<ICourbe1D>* variable = nullptr);
    // The same for the entry at `index`, whose identifier was read once when it was set.
    ComPtr<ICourbe2D> CourbeIndex(int index, bool* abscisse = nullptr, ComPtr<ICourbe1D>* variable = nullptr) const;

    // Told when an entry is inserted before a filled one (the grid keeps the other columns' widths).
    std::function<void(int)> OnInsertion;

private:
    struct TSlot {
        PSafeArray Tableau = nullptr;
    };
    void Ouvre(size_t i) { Ouvre(i, CourbeIndex(static_cast<int>(i))); }
    void Ouvre(size_t i, const ComPtr<ICourbe2D>& c);
    void Ferme(size_t i);
    // The identifiers of FListeCourbe's entries, kept in step with it.
    void LitIdentifiants();
    static std::string NomFormule(const ComPtr<ICourbe2D>& c, bool abscisse);
    std::vector<std::string> FListeCourbe;
    std::vector<TGUID> FIdentifiants;
    std::vector<TSlot> FListePtrX, FListePtrY;
    bool FAfficheLesX = false;
};
