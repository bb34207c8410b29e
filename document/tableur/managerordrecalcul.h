// Dependency graph of every formula cell of the spreadsheet: which cells each formula reads,
// refusal of circular references, and computing in dependency order.
#pragma once

#include "document/tableur/celluleordrecalcul.h"
#include "document/tableur/managerdesmoteurdecalcul.h"
#include "document/tableur/outilstableur.h"
#include "shared/courbes.h"

#include <cstddef>
#include <map>
#include <memory_resource>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One column: its cells by row. Only the rows that were named hold a cell; a missing row behaves as
// an empty cell (nothing to compute, nothing depends on it).
class TCourbeOrdreCalcul {
public:
    explicit TCourbeOrdreCalcul(std::string aIdf) : idf(std::move(aIdf)) {}
    ~TCourbeOrdreCalcul();
    TCourbeOrdreCalcul(const TCourbeOrdreCalcul&) = delete;
    TCourbeOrdreCalcul& operator=(const TCourbeOrdreCalcul&) = delete;
    const std::string idf;
    // The cell of the row, created as needed.
    TCelluleOrdreCalcul& Cellule(int32_t numero);
    TCelluleOrdreCalcul* CelluleExistante(int32_t numero) const;
    // The last row holding a cell; -1 for none.
    int32_t MaxCellule() const { return fCellules.empty() ? -1 : fCellules.rbegin()->first; }
    using TCellules = std::pmr::map<int32_t, TCelluleOrdreCalcul*>;
    const TCellules& Cellules() const { return fCellules; }
    // The cells by ascending row, kept between recalculations (cells are only ever added).
    const std::vector<TCelluleOrdreCalcul*>& ParLigne();

private:
    TCelluleOrdreCalcul* Nouvelle(int32_t numero);
    TCelluleOrdreCalcul* CelluleDense(int32_t numero) const {
        return numero >= 0 && static_cast<size_t>(numero) < fDense.size() ? fDense[static_cast<size_t>(numero)]
                                                                           : nullptr;
    }

    // The cells live in blocks of the column, side by side, until the column goes.
    struct TPlace {
        alignas(TCelluleOrdreCalcul) std::byte octets[sizeof(TCelluleOrdreCalcul)];
    };
    std::vector<std::unique_ptr<TPlace[]>> fBlocs;
    size_t fTailleBloc = 0, fPlacesPrises = 0;
    // The index's nodes, from a pool of the column (before the index, which returns them).
    std::pmr::unsynchronized_pool_resource fNoeuds;
    TCellules fCellules{&fNoeuds};
    std::vector<TCelluleOrdreCalcul*> fParLigne;
    bool fParLigneAJour = true;
    // The cells by row where rows are dense enough (null for a row without cell or not indexed).
    std::vector<TCelluleOrdreCalcul*> fDense;
};

// What one computing pass shares: engines and destination columns found once.
class TContexteCalcul {
public:
    TContexteCalcul(TManagerDesMoteurDeCalCul& moteurs, ICourbes2D* courbes)
        : FMoteurs(moteurs), FCourbes(courbes) {}
    IMoteurCalcul* Moteur(const std::string* formule);
    struct TDestinations {
        bool Trouvee = false;
        ComPtr<ICourbe1D> Destination;
        ComPtr<ICourbe1D> DestinationX;
    };
    const TDestinations& Destinations(const TCourbeOrdreCalcul* colonne);
    std::vector<TCelluleOrdreCalcul*>& Pile() { return FPile; }

private:
    TManagerDesMoteurDeCalCul& FMoteurs;
    ICourbes2D* FCourbes;
    std::unordered_map<const std::string*, IMoteurCalcul*> FMoteursTrouves;
    std::unordered_map<const TCourbeOrdreCalcul*, TDestinations> FDestinations;
    std::vector<TCelluleOrdreCalcul*> FPile;
};

class TManagerOrdreCalcul {
public:
    TManagerOrdreCalcul() = default;
    explicit TManagerOrdreCalcul(TManagerDesMoteurDeCalCul::TFabriqueMoteur fabrique)
        : FManagerDesMoteurDeCalCul(std::move(fabrique)) {}

    // Gives the cell its formula and the causes of the reference list; a circular reference raises
    // and leaves the cell without causes and with its former formula text.
    void AjouteLiaison(const std::string& aCourbe, int32_t aindex, const std::string& aListeliason,
                       const std::string& aFormule);
    void Insere(const std::string& aCourbe, int32_t aindex, int32_t ATaille);
    void Supprime(const std::string& aCourbe, int32_t aindex, int32_t ATaille);
    void ChangementFormule(const std::string& aOldFormule, const std::string& aNewFormule);
    // The identifier at that position in naming order; empty past the end.
    std::string FournirIDFDispo(int32_t Index) const;
    void Clear();
    void MAJ() { FManagerDesMoteurDeCalCul.MAJ(); }
    TManagerDesMoteurDeCalCul& ManagerDesMoteurDeCalCul() { return FManagerDesMoteurDeCalCul; }

    // The column of the identifier (letter case ignored), appended when unknown.
    TCourbeOrdreCalcul& Courbe(const std::string& idf);
    TCourbeOrdreCalcul* CourbeExistante(const std::string& idf) const;
    int32_t NbCourbes() const { return static_cast<int32_t>(FCourbes.size()); }

    // Removes the cell's formula and causes (when the cell exists).
    void EffaceCellule(const std::string& aCourbe, int32_t aindex);
    // Every cell out of date, then every cell computed, columns in naming order, rows ascending.
    void CalculTout(ICourbes2D* courbes);
    // Rows debut to fin of the column out of date, then computed in ascending order.
    void CalculPlage(const std::string& aCourbe, int32_t debut, int32_t fin, ICourbes2D* courbes);

    // Highest row a formula may be placed on.
    static constexpr int32_t kLigneMax = 100'000'000;

private:
    const std::string* Interne(const std::string& formule);
    // A reference list read once: the column (found when first read), and the row absolute or as an
    // offset.
    struct TLienLu {
        std::string idf;
        TCourbeOrdreCalcul* colonne;
        bool absolue;
        int32_t nombre;
    };
    std::vector<TLienLu>& LiensLus(const std::string& liste);
    // Computes the ready runs of the column (its cells by ascending row); the number of cells computed.
    size_t CalculSuites(TCourbeOrdreCalcul& colonne, const std::vector<TCelluleOrdreCalcul*>& cellules,
                        TContexteCalcul& contexte);
    // Computes cells out of date, grouped by column in naming order and ascending rows: ready runs
    // first, then the cell-by-cell order.
    // colonnes: one list per column of the order, in the same order.
    void CalculParSuites(const std::vector<const std::vector<TCelluleOrdreCalcul*>*>& colonnes,
                         size_t restantes, TContexteCalcul& contexte);
    // Below this many cells out of date, a range is computed cell by cell.
    static constexpr size_t kSeuilSuites = 256;
    // Sweeps by runs before the cell-by-cell order takes over.
    static constexpr int kPassesParSuites = 64;
    void EffaceFormule(TCelluleOrdreCalcul& c);

    std::vector<std::unique_ptr<TCourbeOrdreCalcul>> FCourbes;
    std::vector<std::string> FlisteidfCourbe;
    std::unordered_map<std::string, size_t, tableur::THachageSansCasse, tableur::TEgalSansCasse> FIndexCourbe;
    std::unordered_set<std::string> FFormules;
    std::unordered_map<std::string, std::vector<TLienLu>> FLiensLus;
    TManagerDesMoteurDeCalCul FManagerDesMoteurDeCalCul;
};
