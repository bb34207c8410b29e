// One cell of the spreadsheet's dependency graph, as seen from outside: its formula, the cells its
// formula reads (causes), the cells whose formulas read it (consequences) and whether its value is up
// to date. The graph itself is kept by row ranges in the calculation order; a cell is read from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCourbeOrdreCalcul;
class TContexteCalcul;
class TCelluleOrdreCalcul;

class TListeCellules : public std::vector<TCelluleOrdreCalcul*> {
public:
    bool Contient(const TCelluleOrdreCalcul* c) const;
    std::vector<TCelluleOrdreCalcul*> Liste() const { return *this; }
};

class TCelluleOrdreCalcul {
public:
    TCelluleOrdreCalcul(TCourbeOrdreCalcul* courbe, int32_t numero)
        : NumeroCellule(numero), FCourbe(courbe) {}
    TCelluleOrdreCalcul(const TCelluleOrdreCalcul&) = delete;
    TCelluleOrdreCalcul& operator=(const TCelluleOrdreCalcul&) = delete;

    const int32_t NumeroCellule;
    // The column identifier.
    const std::string& IDFCourbe() const;
    TCourbeOrdreCalcul* Courbe() const { return FCourbe; }
    // Empty when the cell holds a plain value.
    const std::string& Formule() const;

    // Search marks: the search keeps its own, so these stay false.
    bool FlagDeReferanceCirculaire = false;
    bool FReferenceCirculaireCalculer = false;
    // True when the value is up to date, as it was when the cell was last handed out by its column.
    bool fVerifieSiCalculOK = true;

    // Read from the graph at each call; the list stays valid until the next call.
    const TListeCellules& Causes() const;
    const TListeCellules& Consequences() const;

    // Marks the cell and everything that depends on it out of date.
    void InitVerifieSiCalculOK();
    // Computes the cell when all its causes are up to date, then its consequences.
    void Calcul(TContexteCalcul& contexte);

private:
    TCourbeOrdreCalcul* FCourbe;
    mutable TListeCellules FCauses, FConsequences;
};
