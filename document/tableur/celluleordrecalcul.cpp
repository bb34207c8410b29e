#include "document/tableur/celluleordrecalcul.h"

#include "core/base/langue/i18n.h"
#include "document/tableur/managerordrecalcul.h"

#include <algorithm>
#include <stdexcept>

namespace {
const std::string kVide;

bool Contient(const std::vector<TCelluleOrdreCalcul*>& l, const TCelluleOrdreCalcul* c) {
    return std::find(l.begin(), l.end(), c) != l.end();
}
bool Contient(const TListeCellules& l, const TCelluleOrdreCalcul* c) {
    return l.Contient(c);
}

// Pushes the list in reverse, so that the first one is taken first.
void EmpileALEnvers(std::vector<TCelluleOrdreCalcul*>& pile, const TListeCellules& l) {
    for (size_t k = l.size(); k-- > 0;)
        pile.push_back(l[k]);
}
} // namespace

bool TListeCellules::Contient(const TCelluleOrdreCalcul* c) const {
    for (T x : *this)
        if (x == c) return true;
    return false;
}

void TListeCellules::Ajoute(T c) {
    if (fN == 0) {
        fUn = c;
    } else if (fN == 1) {
        fTas = new std::vector<T>{fUn, c};
    } else {
        fTas->push_back(c);
    }
    ++fN;
}

void TListeCellules::RetireA(size_t i) {
    if (i >= fN) return;
    if (fN == 1) {
        Vide();
        return;
    }
    fTas->erase(fTas->begin() + static_cast<std::ptrdiff_t>(i));
    if (--fN == 1) {
        std::vector<T>* tas = fTas;
        fUn = (*tas)[0];
        delete tas;
    }
}

void TListeCellules::Retire(const TCelluleOrdreCalcul* c) {
    for (size_t k = fN; k-- > 0;)
        if ((*this)[k] == c) RetireA(k);
}

void TListeCellules::Vide() {
    if (fN >= 2) delete fTas;
    fUn = nullptr;
    fN = 0;
}

const std::string& TCelluleOrdreCalcul::IDFCourbe() const {
    return FCourbe ? FCourbe->idf : kVide;
}

const std::string& TCelluleOrdreCalcul::Formule() const {
    return FFormule ? *FFormule : kVide;
}

void TCelluleOrdreCalcul::RetireConsequence(TCelluleOrdreCalcul* c) {
    FListeCelluleReCalculParConsequence.Retire(c);
}

void TCelluleOrdreCalcul::ModifierCauseDuReCalcul(const std::vector<TCelluleOrdreCalcul*>& nouvelles) {
    auto& causes = FListeCelluleCauseDuReCalcul;
    for (size_t i = causes.size(); i-- > 0;) {
        TCelluleOrdreCalcul* c = causes[i];
        if (Contient(nouvelles, c)) continue;
        c->RetireConsequence(this);
        causes.RetireA(i);
    }
    for (TCelluleOrdreCalcul* c : nouvelles)
        if (c && !causes.Contient(c)) causes.Ajoute(c);
    try {
        LanceRechercheReferanceCirculaire();
    } catch (...) {
        for (TCelluleOrdreCalcul* c : nouvelles)
            if (c) c->RetireConsequence(this);
        for (TCelluleOrdreCalcul* c : causes)
            if (c) c->RetireConsequence(this);
        causes.Vide();
        throw;
    }
    for (TCelluleOrdreCalcul* c : nouvelles)
        if (c && !Contient(c->FListeCelluleReCalculParConsequence, this))
            c->FListeCelluleReCalculParConsequence.Ajoute(this);
}

// Walks the causes with an explicit stack: a chain of formulas down a long column must not
// exhaust the call stack.
void TCelluleOrdreCalcul::LanceRechercheReferanceCirculaire() {
    // A cycle through this cell needs a cell reading it, or the cell among its own causes.
    if (FListeCelluleReCalculParConsequence.empty() && !Contient(FListeCelluleCauseDuReCalcul, this)) return;
    FlagDeReferanceCirculaire = true;
    std::vector<TCelluleOrdreCalcul*> marques;
    std::vector<TCelluleOrdreCalcul*> pile;
    EmpileALEnvers(pile, FListeCelluleCauseDuReCalcul);
    auto nettoie = [&] {
        FlagDeReferanceCirculaire = false;
        for (TCelluleOrdreCalcul* c : marques)
            c->FReferenceCirculaireCalculer = false;
    };
    try {
        while (!pile.empty()) {
            TCelluleOrdreCalcul* c = pile.back();
            pile.pop_back();
            if (c->FlagDeReferanceCirculaire) throw std::runtime_error(i18n::_("Référence circulaire"));
            if (c->FReferenceCirculaireCalculer) continue;
            c->FReferenceCirculaireCalculer = true;
            marques.push_back(c);
            EmpileALEnvers(pile, c->FListeCelluleCauseDuReCalcul);
        }
    } catch (...) {
        nettoie();
        throw;
    }
    nettoie();
}

void TCelluleOrdreCalcul::InitVerifieSiCalculOK(std::vector<TCelluleOrdreCalcul*>* marquees) {
    if (!fVerifieSiCalculOK) return;
    if (FListeCelluleReCalculParConsequence.empty()) {
        fVerifieSiCalculOK = false;
        if (marquees) marquees->push_back(this);
        return;
    }
    std::vector<TCelluleOrdreCalcul*> pile{this};
    while (!pile.empty()) {
        TCelluleOrdreCalcul* c = pile.back();
        pile.pop_back();
        if (!c->fVerifieSiCalculOK) continue;
        c->fVerifieSiCalculOK = false;
        if (marquees) marquees->push_back(c);
        for (TCelluleOrdreCalcul* s : c->FListeCelluleReCalculParConsequence)
            if (s->fVerifieSiCalculOK) pile.push_back(s);
    }
}

// Depth first, consequences in list order, with an explicit stack (see above).
void TCelluleOrdreCalcul::Calcul(TContexteCalcul& contexte) {
    std::vector<TCelluleOrdreCalcul*>& pile = contexte.Pile();
    const size_t base = pile.size();
    pile.push_back(this);
    try {
        while (pile.size() > base) {
            TCelluleOrdreCalcul* c = pile.back();
            pile.pop_back();
            if (c->fVerifieSiCalculOK) continue;
            bool pret = true;
            for (TCelluleOrdreCalcul* cause : c->FListeCelluleCauseDuReCalcul)
                if (!cause->fVerifieSiCalculOK) {
                    pret = false;
                    break;
                }
            if (!pret) continue;
            const TContexteCalcul::TDestinations& d = contexte.Destinations(c->FCourbe);
            if (!d.Trouvee) continue;
            if (IMoteurCalcul* moteur = c->FFormule ? contexte.Moteur(c->FFormule) : nullptr) {
                const int32_t n = c->NumeroCellule + 1;
                for (ICourbe1D* dest : {d.Destination.Get(), d.DestinationX.Get()}) {
                    if (!dest) continue;
                    int32_t nb = 0;
                    OleCheck(dest->Get_NbData(&nb));
                    if (nb < n) OleCheck(dest->Set_NbData(n));
                }
                OleCheck(
                    moteur->CalculerUnPointXY(c->NumeroCellule, d.Destination.Get(), d.DestinationX.Get()));
            }
            c->fVerifieSiCalculOK = true;
            EmpileALEnvers(pile, c->FListeCelluleReCalculParConsequence);
        }
    } catch (...) {
        pile.resize(base);
        throw;
    }
}
