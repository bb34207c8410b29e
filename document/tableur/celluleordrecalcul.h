// One cell of the spreadsheet's dependency graph: the cells its formula reads (causes) and the cells
// whose formulas read it (consequences).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ICourbes2D;
class TCourbeOrdreCalcul;
class TContexteCalcul;
class TCelluleOrdreCalcul;

// The links of a cell: most cells have one cause and one consequence, kept inline.
class TListeCellules {
public:
    using T = TCelluleOrdreCalcul*;
    TListeCellules() = default;
    ~TListeCellules() { Vide(); }
    TListeCellules(const TListeCellules&) = delete;
    TListeCellules& operator=(const TListeCellules&) = delete;
    const T* begin() const { return fN <= 1 ? &fUn : fTas->data(); }
    const T* end() const { return begin() + fN; }
    size_t size() const { return fN; }
    bool empty() const { return fN == 0; }
    T operator[](size_t i) const { return begin()[i]; }
    bool Contient(const TCelluleOrdreCalcul* c) const;
    void Ajoute(T c);
    void RetireA(size_t i);
    // Every occurrence.
    void Retire(const TCelluleOrdreCalcul* c);
    void Vide();
    std::vector<T> Liste() const { return {begin(), end()}; }

private:
    // The link while there is at most one, then all the links (owned).
    union {
        T fUn = nullptr;
        std::vector<T>* fTas;
    };
    uint32_t fN = 0;
};

class TCelluleOrdreCalcul {
public:
    TCelluleOrdreCalcul(TCourbeOrdreCalcul* courbe, int32_t numero)
        : NumeroCellule(numero), FCourbe(courbe) {}
    TCelluleOrdreCalcul(const TCelluleOrdreCalcul&) = delete;
    TCelluleOrdreCalcul& operator=(const TCelluleOrdreCalcul&) = delete;

    int32_t NumeroCellule;
    // The column identifier.
    const std::string& IDFCourbe() const;
    TCourbeOrdreCalcul* Courbe() const { return FCourbe; }
    // Empty when the cell holds a plain value.
    const std::string& Formule() const;
    // The text is interned by the calculation order; null for no formula.
    const std::string* FormuleInterne() const { return FFormule; }
    void SetFormuleInterne(const std::string* f) { FFormule = f; }

    bool FlagDeReferanceCirculaire = false;
    // True when the value is up to date.
    bool fVerifieSiCalculOK = true;
    bool FReferenceCirculaireCalculer = false;

    const TListeCellules& Causes() const { return FListeCelluleCauseDuReCalcul; }
    const TListeCellules& Consequences() const { return FListeCelluleReCalculParConsequence; }

    // Replaces the causes (null entries are skipped); a circular reference raises "Référence
    // circulaire" and leaves the cell without any cause.
    void ModifierCauseDuReCalcul(const std::vector<TCelluleOrdreCalcul*>& nouvelles);
    // Raises "Référence circulaire" when the cell depends on itself; leaves no marks behind.
    void LanceRechercheReferanceCirculaire();
    // Marks the cell and everything that depends on it out of date.
    // Marks the cell and everything that depends on it out of date; the cells marked are appended to
    // marquees when given.
    void InitVerifieSiCalculOK(std::vector<TCelluleOrdreCalcul*>* marquees = nullptr);
    // Computes the cell when all its causes are up to date, then its consequences.
    void Calcul(TContexteCalcul& contexte);

private:
    void RetireConsequence(TCelluleOrdreCalcul* c);

    TCourbeOrdreCalcul* FCourbe;
    const std::string* FFormule = nullptr;
    TListeCellules FListeCelluleCauseDuReCalcul;
    TListeCellules FListeCelluleReCalculParConsequence;
};
