#include "document/tableur/managerordrecalcul.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "document/base/outils.h"
#include "document/tableur/outilstableur.h"

#include <algorithm>
#include <stdexcept>

namespace {

struct TReference {
    std::string idf;
    bool absolue = false;
    int32_t nombre = 0;
};

// "X" or "Y", the curve's identifier up to its "}", one letter, a signed integer.
TReference LitReference(const std::string& ligne) {
    TReference r;
    const size_t fin = ligne.find('}');
    if (fin == std::string::npos) {
        r.idf = ligne;
        r.nombre = tableur::EntierStrict("");
        return r;
    }
    r.idf = ligne.substr(0, fin + 1);
    r.absolue = fin + 1 < ligne.size() && ligne[fin + 1] == 'A';
    r.nombre = tableur::EntierStrict(fin + 2 <= ligne.size() ? std::string_view(ligne).substr(fin + 2) : "");
    return r;
}

void VerifieLigne(int64_t ligne) {
    if (ligne < 0 || ligne > TManagerOrdreCalcul::kLigneMax) {
        std::string m = i18n::_("La ligne %d est hors du tableur");
        m.replace(m.find("%d"), 2, std::to_string(ligne));
        throw std::runtime_error(m);
    }
}

} // namespace

// ---- columns

TCourbeOrdreCalcul::~TCourbeOrdreCalcul() {
    for (auto& [ligne, c] : fCellules)
        c->~TCelluleOrdreCalcul();
}

TCelluleOrdreCalcul* TCourbeOrdreCalcul::Nouvelle(int32_t numero) {
    if (fBlocs.empty() || fPlacesPrises == fTailleBloc) {
        // Blocks grow with the column, up to some thousands of cells.
        fTailleBloc = std::min<size_t>(fBlocs.empty() ? 16 : fTailleBloc * 2, 4096);
        // Places left uninitialised: each is built when taken.
        fBlocs.push_back(std::unique_ptr<TPlace[]>(new TPlace[fTailleBloc]));
        fPlacesPrises = 0;
    }
    TPlace* place = &fBlocs.back()[fPlacesPrises];
    auto* c = new (place->octets) TCelluleOrdreCalcul(this, numero);
    ++fPlacesPrises;
    return c;
}

TCelluleOrdreCalcul& TCourbeOrdreCalcul::Cellule(int32_t numero) {
    if (TCelluleOrdreCalcul* c = CelluleDense(numero)) return *c;
    const bool apresTout = fCellules.empty() || numero > fCellules.rbegin()->first;
    auto it = apresTout ? fCellules.end() : fCellules.lower_bound(numero);
    if (it != fCellules.end() && it->first == numero) return *it->second;
    TCelluleOrdreCalcul* c = Nouvelle(numero);
    try {
        fCellules.emplace_hint(it, numero, c);
    } catch (...) {
        // The place stays taken; the cell goes.
        c->~TCelluleOrdreCalcul();
        throw;
    }
    // A row after every other one keeps the list by row.
    if (fParLigneAJour && apresTout) {
        try {
            fParLigne.push_back(c);
        } catch (...) {
            fParLigneAJour = false;
        }
    } else {
        fParLigneAJour = false;
    }
    // Rows dense enough are found by index; the index is only a shortcut.
    if (static_cast<size_t>(numero) <= 4 * fCellules.size() + 4096) {
        try {
            if (static_cast<size_t>(numero) >= fDense.size()) fDense.resize(static_cast<size_t>(numero) + 1, nullptr);
            fDense[static_cast<size_t>(numero)] = c;
        } catch (...) {
        }
    }
    return *c;
}

const std::vector<TCelluleOrdreCalcul*>& TCourbeOrdreCalcul::ParLigne() {
    if (!fParLigneAJour) {
        fParLigne.clear();
        fParLigne.reserve(fCellules.size());
        for (const auto& [ligne, c] : fCellules)
            fParLigne.push_back(c);
        fParLigneAJour = true;
    }
    return fParLigne;
}

TCelluleOrdreCalcul* TCourbeOrdreCalcul::CelluleExistante(int32_t numero) const {
    if (TCelluleOrdreCalcul* c = CelluleDense(numero)) return c;
    auto it = fCellules.find(numero);
    return it == fCellules.end() ? nullptr : it->second;
}

// ---- computing pass

IMoteurCalcul* TContexteCalcul::Moteur(const std::string* formule) {
    auto it = FMoteursTrouves.find(formule);
    if (it != FMoteursTrouves.end()) return it->second;
    IMoteurCalcul* m = FMoteurs.RetrouveMoteur(*formule);
    FMoteursTrouves.emplace(formule, m);
    return m;
}

const TContexteCalcul::TDestinations& TContexteCalcul::Destinations(const TCourbeOrdreCalcul* colonne) {
    auto it = FDestinations.find(colonne);
    if (it != FDestinations.end()) return it->second;
    TDestinations d;
    const std::string& idf = colonne->idf;
    ComPtr<ICourbe2D> courbe;
    if (FCourbes && idf.size() > 1) {
        TGUID g{};
        bool lu = true;
        try {
            g = melvane::StringToGuidStrict(std::string_view(idf).substr(1));
        } catch (...) {
            lu = false;
        }
        if (lu) OleCheck(FCourbes->RechercherCourbeParIDF(g, courbe.Put()));
    }
    if (courbe) {
        d.Trouvee = true;
        if (idf[0] == 'X' || idf[0] == 'x') {
            OleCheck(courbe->Get_X(d.Destination.Put()));
        } else {
            OleCheck(courbe->Get_Y(d.Destination.Put()));
            OleCheck(courbe->Get_X(d.DestinationX.Put()));
        }
    }
    return FDestinations.emplace(colonne, std::move(d)).first->second;
}

// ---- calculation order

TCourbeOrdreCalcul& TManagerOrdreCalcul::Courbe(const std::string& idf) {
    if (TCourbeOrdreCalcul* c = CourbeExistante(idf)) return *c;
    FCourbes.push_back(std::make_unique<TCourbeOrdreCalcul>(idf));
    FlisteidfCourbe.push_back(idf);
    FIndexCourbe.emplace(idf, FCourbes.size() - 1);
    return *FCourbes.back();
}

TCourbeOrdreCalcul* TManagerOrdreCalcul::CourbeExistante(const std::string& idf) const {
    auto it = FIndexCourbe.find(std::string_view(idf));
    return it == FIndexCourbe.end() ? nullptr : FCourbes[it->second].get();
}

const std::string* TManagerOrdreCalcul::Interne(const std::string& formule) {
    if (formule.empty()) return nullptr;
    return &*FFormules.insert(formule).first;
}

std::vector<TManagerOrdreCalcul::TLienLu>& TManagerOrdreCalcul::LiensLus(const std::string& liste) {
    if (auto it = FLiensLus.find(liste); it != FLiensLus.end()) return it->second;
    std::vector<TLienLu> liens;
    for (const std::string& ligne : tableur::Lignes(liste)) {
        if (ligne.empty()) continue;
        const TReference r = LitReference(ligne);
        liens.push_back({r.idf, nullptr, r.absolue, r.nombre});
    }
    return FLiensLus.emplace(liste, std::move(liens)).first->second;
}

void TManagerOrdreCalcul::AjouteLiaison(const std::string& aCourbe, int32_t aindex,
                                        const std::string& aListeliason, const std::string& aFormule) {
    VerifieLigne(aindex);
    std::vector<TCelluleOrdreCalcul*> causes;
    for (TLienLu& l : LiensLus(aListeliason)) {
        const int64_t ligneLue = l.absolue ? int64_t{l.nombre} : int64_t{aindex} + l.nombre;
        // Rows outside the spreadsheet can bear no formula: nothing to wait for.
        if (ligneLue < 0 || ligneLue > kLigneMax) continue;
        if (!l.colonne) l.colonne = &Courbe(l.idf);
        causes.push_back(&l.colonne->Cellule(static_cast<int32_t>(ligneLue)));
    }
    TCelluleOrdreCalcul& cible = Courbe(aCourbe).Cellule(aindex);
    cible.ModifierCauseDuReCalcul(causes);
    cible.SetFormuleInterne(Interne(aFormule));
}

void TManagerOrdreCalcul::EffaceFormule(TCelluleOrdreCalcul& c) {
    c.ModifierCauseDuReCalcul({});
    c.SetFormuleInterne(nullptr);
}

void TManagerOrdreCalcul::EffaceCellule(const std::string& aCourbe, int32_t aindex) {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col) return;
    if (TCelluleOrdreCalcul* c = col->CelluleExistante(aindex)) EffaceFormule(*c);
}

namespace {
struct TFormuleDeplacee {
    int32_t ligne;
    const std::string* formule;
};
} // namespace

// Formulas are taken with their reference lists read from their engines, so that relative references
// follow the move and absolute ones stay.
void TManagerOrdreCalcul::Insere(const std::string& aCourbe, int32_t aindex, int32_t ATaille) {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col || ATaille <= 0 || aindex < 0) return;
    std::vector<TFormuleDeplacee> formules;
    for (auto it = col->Cellules().lower_bound(aindex); it != col->Cellules().end(); ++it)
        if (it->second->FormuleInterne()) formules.push_back({it->first, it->second->FormuleInterne()});
    if (!formules.empty()) VerifieLigne(int64_t{formules.back().ligne} + ATaille);
    for (const auto& f : formules)
        EffaceFormule(col->Cellule(f.ligne));
    for (auto f = formules.rbegin(); f != formules.rend(); ++f)
        AjouteLiaison(aCourbe, f->ligne + ATaille, FManagerDesMoteurDeCalCul.Liens(*f->formule), *f->formule);
}

void TManagerOrdreCalcul::Supprime(const std::string& aCourbe, int32_t aindex, int32_t ATaille) {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col || aindex < 0 || ATaille <= 0 || aindex > col->MaxCellule()) return;
    const int32_t nombre = std::min<int64_t>(ATaille, int64_t{col->MaxCellule()} - aindex + 1);
    std::vector<TFormuleDeplacee> formules;
    std::vector<TCelluleOrdreCalcul*> aEffacer;
    for (auto it = col->Cellules().lower_bound(aindex); it != col->Cellules().end(); ++it) {
        if (!it->second->FormuleInterne()) continue;
        aEffacer.push_back(it->second);
        if (it->first >= int64_t{aindex} + nombre)
            formules.push_back({it->first, it->second->FormuleInterne()});
    }
    for (TCelluleOrdreCalcul* c : aEffacer)
        EffaceFormule(*c);
    for (const auto& f : formules)
        AjouteLiaison(aCourbe, f.ligne - nombre, FManagerDesMoteurDeCalCul.Liens(*f.formule), *f.formule);
}

void TManagerOrdreCalcul::ChangementFormule(const std::string& aOldFormule, const std::string& aNewFormule) {
    auto it = FFormules.find(aOldFormule);
    if (it == FFormules.end() || aOldFormule == aNewFormule) return;
    const std::string* ancien = &*it;
    const std::string* nouveau = Interne(aNewFormule);
    for (const auto& col : FCourbes)
        for (const auto& [ligne, c] : col->Cellules())
            if (c->FormuleInterne() == ancien) c->SetFormuleInterne(nouveau);
}

std::string TManagerOrdreCalcul::FournirIDFDispo(int32_t Index) const {
    return Index >= 0 && Index < NbCourbes() ? FlisteidfCourbe[static_cast<size_t>(Index)] : std::string();
}

void TManagerOrdreCalcul::Clear() {
    FLiensLus.clear();
    FCourbes.clear();
    FlisteidfCourbe.clear();
    FIndexCourbe.clear();
    FFormules.clear();
    FManagerDesMoteurDeCalCul.Clear();
}

namespace {
// Every cause up to date, or in the run being built (rows debut and on of the same column, which a
// ranged evaluation computes first).
bool Pret(const TCelluleOrdreCalcul& c, const TCourbeOrdreCalcul* colonne, int32_t debut) {
    for (const TCelluleOrdreCalcul* cause : c.Causes())
        if (!cause->fVerifieSiCalculOK && !(cause->Courbe() == colonne && cause->NumeroCellule >= debut &&
                                            cause->NumeroCellule < c.NumeroCellule))
            return false;
    return true;
}
} // namespace

size_t TManagerOrdreCalcul::CalculSuites(TCourbeOrdreCalcul& colonne,
                                         const std::vector<TCelluleOrdreCalcul*>& cellules,
                                         TContexteCalcul& contexte) {
    const TContexteCalcul::TDestinations& d = contexte.Destinations(&colonne);
    if (!d.Trouvee) return 0;
    size_t calculees = 0;
    for (size_t i = 0; i < cellules.size();) {
        TCelluleOrdreCalcul& c = *cellules[i];
        if (c.fVerifieSiCalculOK || !Pret(c, &colonne, c.NumeroCellule)) {
            ++i;
            continue;
        }
        IMoteurCalcul* moteur = c.FormuleInterne() ? contexte.Moteur(c.FormuleInterne()) : nullptr;
        if (!moteur) {
            c.fVerifieSiCalculOK = true;
            ++calculees;
            ++i;
            continue;
        }
        // The run: following rows with the same formula, ready once the rows above them are.
        const int32_t debut = c.NumeroCellule;
        int32_t fin = debut;
        size_t suite = i + 1;
        while (suite < cellules.size() && cellules[suite]->NumeroCellule == fin + 1 &&
               cellules[suite]->FormuleInterne() == c.FormuleInterne() &&
               !cellules[suite]->fVerifieSiCalculOK && Pret(*cellules[suite], &colonne, debut)) {
            ++fin;
            ++suite;
        }
        for (ICourbe1D* dest : {d.Destination.Get(), d.DestinationX.Get()}) {
            if (!dest) continue;
            int32_t nb = 0;
            OleCheck(dest->Get_NbData(&nb));
            if (nb < fin + 1) OleCheck(dest->Set_NbData(fin + 1));
        }
        OleCheck(moteur->CalculerUnPointXY(debut, d.Destination.Get(), d.DestinationX.Get()));
        if (fin > debut) {
            // The abscissa destination stays the one of the single point above.
            OleCheck(moteur->Set_IndexDebut(debut + 1));
            OleCheck(moteur->Set_IndexFin(fin));
            OleCheck(moteur->Calculer(d.Destination.Get()));
        }
        for (; i < suite; ++i)
            cellules[i]->fVerifieSiCalculOK = true;
        calculees += static_cast<size_t>(fin - debut) + 1;
    }
    return calculees;
}

// Each cell is computed once, after every cell it reads, as the cell-by-cell order does; runs of
// one formula down a column are first computed by ranged evaluations while everything they read is
// up to date, and the cell-by-cell order finishes what they could not reach.
void TManagerOrdreCalcul::CalculParSuites(
    const std::vector<const std::vector<TCelluleOrdreCalcul*>*>& colonnes, size_t restantes,
    TContexteCalcul& contexte) {
    for (int passe = 0; passe < kPassesParSuites && restantes > 0; ++passe) {
        size_t calculees = 0;
        for (size_t i = 0; i < FCourbes.size(); ++i)
            if (!colonnes[i]->empty()) calculees += CalculSuites(*FCourbes[i], *colonnes[i], contexte);
        if (calculees == 0) break;
        restantes -= std::min(restantes, calculees);
    }
    if (restantes == 0) return;
    for (const auto* colonne : colonnes)
        for (TCelluleOrdreCalcul* c : *colonne)
            c->Calcul(contexte);
}

void TManagerOrdreCalcul::CalculTout(ICourbes2D* courbes) {
    // Every cell out of date, as marking each of them (and what depends on it) would leave them.
    std::vector<const std::vector<TCelluleOrdreCalcul*>*> colonnes;
    size_t restantes = 0;
    for (const auto& col : FCourbes) {
        colonnes.push_back(&col->ParLigne());
        for (TCelluleOrdreCalcul* c : *colonnes.back())
            c->fVerifieSiCalculOK = false;
        restantes += colonnes.back()->size();
    }
    TContexteCalcul contexte(FManagerDesMoteurDeCalCul, courbes);
    CalculParSuites(colonnes, restantes, contexte);
}

void TManagerOrdreCalcul::CalculPlage(const std::string& aCourbe, int32_t debut, int32_t fin,
                                      ICourbes2D* courbes) {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col || fin < debut) return;
    auto premier = col->Cellules().lower_bound(debut);
    auto dernier = col->Cellules().upper_bound(fin);
    std::vector<TCelluleOrdreCalcul*> marquees;
    // A cell already out of date may have others behind it that no marking reaches again.
    bool dejaMarquee = false;
    for (auto it = premier; it != dernier; ++it) {
        dejaMarquee = dejaMarquee || !it->second->fVerifieSiCalculOK;
        it->second->InitVerifieSiCalculOK(&marquees);
    }
    TContexteCalcul contexte(FManagerDesMoteurDeCalCul, courbes);
    if (marquees.size() < kSeuilSuites || dejaMarquee) {
        for (auto it = premier; it != dernier; ++it)
            it->second->Calcul(contexte);
        return;
    }
    // Many cells: the same result by runs, the cells grouped by column and row.
    std::unordered_map<const TCourbeOrdreCalcul*, size_t> rang;
    for (size_t i = 0; i < FCourbes.size(); ++i)
        rang.emplace(FCourbes[i].get(), i);
    std::vector<std::vector<TCelluleOrdreCalcul*>> groupes(FCourbes.size());
    for (TCelluleOrdreCalcul* c : marquees)
        groupes[rang.at(c->Courbe())].push_back(c);
    std::vector<const std::vector<TCelluleOrdreCalcul*>*> colonnes;
    for (auto& groupe : groupes) {
        std::sort(groupe.begin(), groupe.end(),
                  [](const TCelluleOrdreCalcul* a, const TCelluleOrdreCalcul* b) {
                      return a->NumeroCellule < b->NumeroCellule;
                  });
        colonnes.push_back(&groupe);
    }
    CalculParSuites(colonnes, marquees.size(), contexte);
}
