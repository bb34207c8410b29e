/*
 * Answers questions about one cell by asking its column and the calculation order, which hold the
 * formulas and links by row ranges. Causes and consequences are copied into lists kept in the
 * cell, so each call overwrites the previous answer.
 */
#include "document/tableur/celluleordrecalcul.h"

#include "document/tableur/managerordrecalcul.h"

#include <algorithm>

namespace {
// Lives as long as the program, so methods can return a reference to it.
const std::string kVide;

void Remplit(TListeCellules& l, const std::vector<TContexteCalcul::TPosition>& positions) {
    l.clear();
    for (const auto& p : positions)
        l.push_back(p.colonne->CelluleExistante(p.ligne));
}
} // namespace

bool TListeCellules::Contient(const TCelluleOrdreCalcul* c) const {
    return std::find(begin(), end(), c) != end();
}

const std::string& TCelluleOrdreCalcul::IDFCourbe() const {
    return FCourbe ? FCourbe->idf : kVide;
}

const std::string& TCelluleOrdreCalcul::Formule() const {
    const TPlageFormule* p = FCourbe->PlageDe(NumeroCellule);
    return p && p->formule ? *p->formule : kVide;
}

const TListeCellules& TCelluleOrdreCalcul::Causes() const {
    Remplit(FCauses, FCourbe->Ordre().Causes(*FCourbe, NumeroCellule));
    return FCauses;
}

const TListeCellules& TCelluleOrdreCalcul::Consequences() const {
    Remplit(FConsequences, FCourbe->Ordre().Consequences(*FCourbe, NumeroCellule));
    return FConsequences;
}

void TCelluleOrdreCalcul::InitVerifieSiCalculOK() {
    // A row already listed as out of date is not marked a second time.
    if (!FCourbe->Perimees().Contient(NumeroCellule)) FCourbe->Ordre().Marque(*FCourbe, NumeroCellule, NumeroCellule);
    fVerifieSiCalculOK = false;
}

void TCelluleOrdreCalcul::Calcul(TContexteCalcul& contexte) {
    FCourbe->Ordre().CalculCellule(*FCourbe, NumeroCellule, contexte);
    // Read back from the column, because the cell may still be out of date after the call.
    fVerifieSiCalculOK = !FCourbe->Perimees().Contient(NumeroCellule);
}
