/*
 * Computes a sheet formula over the document's curves and constants, into a destination column or
 * as a single value. Binding turns the names of the formula into parser variables, each with a
 * cell that the engine fills before evaluating: constants once per run, curve references according
 * to the row. When the formula allows it, long ranges go through a compiled form in blocks, and
 * the remaining rows go one by one. A formula must be set before calcul or CalculConstante. Data
 * pointers are valid between OuvreAcces and FermeAcces, so columns are resized outside that span.
 */
#include "processing/formules/class_moteurcacul.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "processing/formules/diagnosticformule.h"
#include "processing/formules/prepareformule.h"
#include "processing/formules/uniteformule.h"
#include "processing/courbes/unitesresultat.h"
#include "processing/racine/etattraitement.h"
#include "shared/constantes.h"
#include "shared/edition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Number of rows between two tests for a user stop. It must stay a power of two, because calcul
// uses kPasArret - 1 as a bit mask.
constexpr int64_t kPasArret = 65536;

// Hooks shared by the engines and null until installed: without the first, Lie skips the expansion
// of special calls; without the second, a frequency reads as NaN.
TClass_MoteurCacul::TDeveloppeAppels gDeveloppeAppels = nullptr;
TClass_MoteurCacul::TFrequenceCourbe gFrequence = nullptr;

// Trims spaces and control characters. The cast to unsigned keeps bytes of 128 and above, as in
// UTF-8 letters, from comparing as negative and being cut.
std::string Rogne(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The whole text must be an integer: "-2" and "+3" pass, "3a" does not. from_chars refuses a
// leading "+", so it is skipped first. v may have been changed even when the result is false.
bool LitEntier(const std::string& s, int& v) {
    if (s.empty()) return false;
    const char* debut = s.data();
    const char* fin = s.data() + s.size();
    if (*debut == '+') ++debut;
    auto r = std::from_chars(debut, fin, v);
    return r.ec == std::errc() && r.ptr == fin && debut != fin;
}

// Written as a negated comparison so that NaN enters the branch too and gives 0. Values of 2e9 or
// more in magnitude are clamped, which keeps the cast within the range of int.
int ArrondiEntier(double v) {
    if (!(std::fabs(v) < 2e9)) return std::isnan(v) ? 0 : (v > 0 ? 2000000000 : -2000000000);
    return static_cast<int>(std::nearbyint(v));
}

// Fetches one of the edition's objects through its getter. The result is null when there is no
// edition, so callers test it before use.
template <class T> ComPtr<T> Sortie(HRESULT (IEdition::*get)(T**)) {
    ComPtr<T> r;
    IEdition* e = etat_traitement::Edition();
    if (e) OleCheck((e->*get)(r.Put()));
    return r;
}

// Texts of a reference analysed from a token.
struct TReference {
    std::string nom;
    std::string index;
    bool variableX = false;
};

// Splits a reference into name, index and abscissa mark. "U_X[n-1]" gives name "U", index "n-1"
// and variableX true; "t.U" also gives "U" with variableX, the part before the dot being dropped.
TReference AnalyseTexte(const std::string& jeton) {
    TReference r;
    std::string t = Rogne(jeton);
    const size_t a = t.find('['), b = t.find(']');
    if (a != std::string::npos && b != std::string::npos && b > a) {
        r.index = Rogne(t.substr(a + 1, b - a - 1));
        // What follows the bracket is joined back to the name, so "U[3]_X" is read like "U_X[3]".
        t = t.substr(0, a) + t.substr(b + 1);
    }
    std::string nom = Rogne(t);
    if (nom.size() >= 2) {
        const std::string fin = Majuscules(nom.substr(nom.size() - 2));
        if (fin == "_X" || fin == ".X") {
            r.variableX = true;
            nom = nom.substr(0, nom.size() - 2);
        }
    }
    // Tried after the suffix: "U.X" has already lost its ending here, otherwise the dot rule would
    // take "X" for the curve's name.
    if (!r.variableX) {
        const size_t p = nom.find('.');
        if (p != std::string::npos) {
            nom = nom.substr(p + 1);
            r.variableX = true;
        }
    }
    r.nom = nom;
    return r;
}

} // namespace

// The abscissa column is fetched even for a reference to ordinates, because calcul may copy the
// abscissas of the first binding to the destination. Without a 2D curve, CourbeX stays null.
TJonctionVariable::TJonctionVariable(ICourbe2D* aCourbe2D, ICourbe1D* aCourbe, bool aVariableX,
                                     const std::string& aNom, double* aPf, int aIndex, bool aIndexAbsolue,
                                     bool aVirtuel, int aIndex_Constante)
    : Courbe2D(aCourbe2D), Courbe(aCourbe), Nom(aNom), Pf(aPf), OffsetIndex(aIndex),
      IndexAbsolue(aIndexAbsolue), VariableX(aVariableX), Index_Constante(aIndex_Constante),
      Virtuel(aVirtuel) {
    if (aCourbe2D) OleCheck(aCourbe2D->Get_X(CourbeX.Put()));
}

TClass_MoteurCacul::TClass_MoteurCacul() = default;
// Releases the arrays still locked if a run was left before its own FermeAcces.
TClass_MoteurCacul::~TClass_MoteurCacul() {
    FermeAcces();
}

void TClass_MoteurCacul::InstalleDeveloppeAppels(TDeveloppeAppels f) {
    gDeveloppeAppels = f;
}
void TClass_MoteurCacul::InstalleFrequence(TFrequenceCourbe f) {
    gFrequence = f;
}

// Makes a token usable as a parser variable name: "U.x" becomes "U_x" and "U[n-1]" becomes
// "U[nMoins1]". Two indexes of one curve therefore keep distinct names, and so distinct cells.
std::string TClass_MoteurCacul::ConversionNom(const std::string& jeton) {
    std::string r;
    for (char c : jeton) {
        if (c == '.' || c == ' ')
            r += '_';
        else if (c == '+')
            r += "Plus";
        else if (c == '-')
            r += "Moins";
        else
            r += c;
    }
    return CodeLettresGrecques(r);
}

// The list owns the bindings through pointers, so the returned reference and the raw pointers in
// FRelatives survive the growth of the list.
TJonctionVariable& TClass_MoteurCacul::AjouteJonction(std::unique_ptr<TJonctionVariable> j) {
    FListeJonctionVariable.push_back(std::move(j));
    return *FListeJonctionVariable.back();
}

// Whether a name of a formula is one of the document's curves (with its index, abscissa or
// statistic) or constants.
static bool NomConnuDuDocument(const std::string& nom);
static std::string AbscisseDuDocument(const std::string& nom, const std::string& courbe);

void TClass_MoteurCacul::SetFormule(const std::string& formule) {
    SetFormule(formule, nullptr, nullptr);
}

// Makes X in the formula mean the abscissa of the curve being computed: with an abscissa named
// "t", the token "X" becomes "t_X". Nothing changes when there is no destination curve, no
// abscissa column, or AvecX is false.
void TClass_MoteurCacul::SubstitueDestination(std::vector<std::string>& jetons, ICourbe1D* destination,
                                              ICourbe2D* courbeDestination) {
    ComPtr<ICourbe1D> colonneX;
    if (courbeDestination) OleCheck(courbeDestination->Get_X(colonneX.Put()));
    if (!colonneX) return;
    WordBool avecX = WB_TRUE;
    OleCheck(courbeDestination->Get_AvecX(&avecX));
    if (!avecX) return;
    std::string nomX;
    OleCheck(colonneX->Get_Nom(&nomX));
    const std::string remplacement = nomX + "_X";
    // Only an abscissa destination stands for itself: reading the destination's ordinates as its
    // abscissas would make "U = U*2" double the times.
    if (destination && destination == colonneX.Get()) {
        std::string nomD;
        OleCheck(destination->Get_Nom(&nomD));
        nomD = Majuscules(nomD);
        for (auto& j : jetons)
            if (!nomD.empty() && Majuscules(j) == nomD) j = remplacement;
    }
    for (auto& j : jetons)
        if (Majuscules(j) == "X") j = remplacement;
}

// LieFormule binds the names and Compile then looks for a block form. NbPointEnFonctionFormule
// stops after the first step.
void TClass_MoteurCacul::SetFormule(const std::string& formule, ICourbe1D* destination,
                                    ICourbe2D* courbeDestination) {
    LieFormule(formule, destination, courbeDestination);
    Compile();
}

void TClass_MoteurCacul::LieFormule(const std::string& formule, ICourbe1D* destination,
                                    ICourbe2D* courbeDestination) {
    FFormule = formule;
    FUniteCherchee = false;
    FUniteFormule.clear();
    FParBlocs = false;
    // FRelatives points into the binding list and FCompilee was built on the parser's cells, so
    // both are emptied before the variables and bindings they refer to.
    FRelatives.clear();
    FCompilee = TFormuleCompilee();
    FParser.SetExpression("");
    FParser.ClearVariables();
    FListeJonctionVariable.clear();
    FListeJonctionConstante.clear();
    FNbPoint = -1;
    // The callback edits the tokens in place. X is replaced first, so that Lie meets the
    // abscissa's name and binds it like any other reference.
    const std::string texte = PrepareFormule(formule, [&](std::vector<std::string>& jetons) {
        SubstitueDestination(jetons, destination, courbeDestination);
        Lie(jetons);
    });
    try {
        FParser.SetExpression(texte);
        // An operator whose operands fit no form leaves nothing to evaluate: say so now rather than
        // fill every point with NaN.
        if (FParser.ParserError()) LeveErreurNiveau1(i18n::_("Erreur dans la formule"));
    } catch (const EArretUtilisateur&) {
        throw;
    } catch (...) {
        // The message says why and where, read on the formula as the user wrote it.
        RelanceAvecDiagnostic(DiagnostiqueFormule(formule, NomConnuDuDocument, AbscisseDuDocument));
    }
    // The row count is that of the shortest column read relative to the current row: columns of
    // 100 and 80 rows give 80. Fixed rows and statistics do not count, and a formula without
    // relative references keeps -1, which marks a scalar.
    int64_t nb = -1;
    for (const auto& j : FListeJonctionVariable) {
        if (j->IndexAbsolue || !j->Courbe) continue;
        int32_t n = 0;
        OleCheck(j->Courbe->Get_NbData(&n));
        if (nb < 0 || n < nb) nb = n;
    }
    FNbPoint = static_cast<int32_t>(nb);
}

// Decides whether calcul may work in blocks. Relative references become inputs of the compiled
// form; fixed rows and statistics stay in their cells, which AffecteVariables fills.
void TClass_MoteurCacul::Compile() {
    std::vector<const double*> cellules;
    for (const auto& j : FListeJonctionVariable) {
        if (!j->Pf || j->IndexAbsolue) continue;
        // Two references sharing a cell are read point by point.
        if (std::find(cellules.begin(), cellules.end(), j->Pf) != cellules.end()) return;
        // cellules and FRelatives must grow together: calcul passes the column of FRelatives[k] as
        // input k.
        cellules.push_back(j->Pf);
        FRelatives.push_back(j.get());
    }
    FCompilee = TFormuleCompilee(FParser, cellules);
    // Chance, waits and the point functions keep the point-by-point order.
    FParBlocs = FCompilee.Pure();
    if (!FParBlocs) FRelatives.clear();
}

// The order sets the priority of names: a constant wins over a curve of the same name, and the
// results of expanded calls are bound before the curve search, which then leaves them alone.
void TClass_MoteurCacul::Lie(std::vector<std::string>& jetons) {
    ComPtr<IConstantes> constantes = Sortie<IConstantes>(&IEdition::Constantes);
    ComPtr<ICourbes2D> courbes = Sortie<ICourbes2D>(&IEdition::Courbes);
    LieConstantes(jetons, constantes.Get());
    if (gDeveloppeAppels) gDeveloppeAppels(*this, jetons);
    LieCourbes(jetons, courbes.Get(), constantes.Get());
}

void TClass_MoteurCacul::LieConstantes(std::vector<std::string>& jetons, IConstantes* constantes) {
    if (!constantes) return;
    for (auto& jeton : jetons) {
        if (jeton.empty()) continue;
        WordBool existe = WB_FALSE;
        OleCheck(constantes->Existe(jeton, &existe));
        if (!existe) continue;
        const std::string nom = ConversionNom(jeton);
        const bool dejaLiee = std::any_of(FListeJonctionConstante.begin(), FListeJonctionConstante.end(),
                                          [&](const TJonctionConstante& c) { return c.Nom == nom; });
        // The cell holds 0 until ChargeConstantes loads the value. The document's own name is kept
        // in the binding because the value is asked for under that name, not the converted one.
        double* pf = FParser.SetVariable(nom, 0.0);
        if (!dejaLiee) FListeJonctionConstante.push_back({nom, pf, jeton});
        jeton = nom;
    }
}

// Used by the diagnosis to tell unknown names from known ones. m has the same length as n, since
// the upper-case step changes letters one for one, so a suffix measured on m can be cut from n.
static bool NomConnuDuDocument(const std::string& nom) {
    std::string n = Rogne(nom);
    const std::string m = Majuscules(n);
    if (m == "PI" || m == "X") return true;
    ComPtr<IConstantes> constantes = Sortie<IConstantes>(&IEdition::Constantes);
    WordBool existe = WB_FALSE;
    if (constantes) OleCheck(constantes->Existe(n, &existe));
    if (existe) return true;
    // The statistics of a curve: U.max, U.moy ...
    for (const char* suffixe : {".MAX", ".MIN", ".MOY", ".EFF", ".NB", ".FREQ"}) {
        const size_t l = std::strlen(suffixe);
        // The strict comparison asks for at least one character before the suffix; ".MAX" alone is
        // not reduced to an empty name.
        if (m.size() > l && m.compare(m.size() - l, l, suffixe) == 0) {
            n.resize(n.size() - l);
            break;
        }
    }
    return static_cast<bool>(AnalyseReference(n).Courbe2D);
}

// A name compared with an abscissa's: the case and the final "_" of the time abscissas aside.
static std::string NomCompare(const std::string& nom) {
    // "t_" and "T" both give "T".
    std::string m = Majuscules(Rogne(nom));
    while (!m.empty() && m.back() == '_')
        m.pop_back();
    return m;
}

static std::string AbscisseDuDocument(const std::string& nom, const std::string& courbe) {
    const std::string cherche = NomCompare(nom);
    if (cherche.empty()) return {};
    try {
        ComPtr<ICourbes2D> courbes = Sortie<ICourbes2D>(&IEdition::Courbes);
        if (!courbes) return {};
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        std::string trouve;
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<ICourbe2D> c;
            ComPtr<ICourbe1D> x, y;
            OleCheck(courbes->Get_Courbe(i, c.Put()));
            if (!c) continue;
            OleCheck(c->Get_X(x.Put()));
            OleCheck(c->Get_Y(y.Put()));
            if (!x || !y) continue;
            std::string nomX, nomY;
            OleCheck(x->Get_Nom(&nomX));
            if (NomCompare(nomX) != cherche) continue;
            OleCheck(y->Get_Nom(&nomY));
            // Several curves of one name are told apart by their index.
            WordBool unique = WB_TRUE;
            OleCheck(courbes->NomUnique(nomY, &unique));
            std::string ecrire = nomY;
            if (!unique) OleCheck(y->Get_NomAvecIndex(&ecrire));
            if (!courbe.empty() && (Majuscules(nomY) == Majuscules(courbe) || Majuscules(ecrire) == Majuscules(courbe)))
                return ecrire;
            if (trouve.empty()) trouve = ecrire;
        }
        return trouve;
    } catch (const std::exception&) {
        // No hint rather than no diagnosis.
        return {};
    }
}

// Resolves a token to a column. A null Courbe2D in the result means that the name is no curve,
// which is how LieCourbes passes over operators and numbers.
TReferenceCourbe AnalyseReference(const std::string& jeton) {
    TReferenceCourbe r;
    const TReference ref = AnalyseTexte(jeton);
    r.Nom = ref.nom;
    r.VariableX = ref.variableX;
    ComPtr<IConstantes> constantes = Sortie<IConstantes>(&IEdition::Constantes);
    if (!ref.index.empty()) {
        WordBool estConstante = WB_FALSE;
        if (constantes) OleCheck(constantes->Existe(ref.index, &estConstante));
        // A constant used as index is tried first, so a constant named "n" wins over the current
        // row. Its index is kept beside the row number because ChargeConstantes reads the value
        // again at the start of a run.
        if (estConstante) {
            int32_t ic = -1;
            OleCheck(constantes->IndexConstante(ref.index, &ic));
            double v = kNaN;
            OleCheck(constantes->ListeValeur(ic, &v));
            r.IndexAbsolue = true;
            r.Index_Constante = ic;
            r.OffsetIndex = ArrondiEntier(v);
        } else {
            const char c = ref.index[0];
            int v = 0;
            // A leading n or i makes the index relative to the current row: "n-1" gives offset -1
            // and "i+2" gives 2. A plain integer such as "3" names a fixed row, counted from 1.
            if (c == 'n' || c == 'i' || c == 'N' || c == 'I') {
                if (LitEntier(Rogne(ref.index.substr(1)), v)) r.OffsetIndex = v;
            } else if (LitEntier(ref.index, v)) {
                r.IndexAbsolue = true;
                r.OffsetIndex = v;
            }
        }
    }
    ComPtr<ICourbes2D> courbes = Sortie<ICourbes2D>(&IEdition::Courbes);
    if (!courbes || r.Nom.empty()) return r;
    OleCheck(courbes->RechercherCourbe(r.Nom, r.Courbe2D.Put()));
    // When no curve answers to the name X, the wider search may find one; the reference is then to
    // its abscissas.
    if (!r.Courbe2D && Majuscules(r.Nom) == "X") {
        OleCheck(courbes->RechercherCourbeEx(r.Nom, r.Courbe2D.Put()));
        if (r.Courbe2D) r.VariableX = true;
    }
    if (!r.Courbe2D) return r;
    if (r.VariableX)
        OleCheck(r.Courbe2D->Get_X(r.Courbe.Put()));
    else
        OleCheck(r.Courbe2D->Get_Y(r.Courbe.Put()));
    return r;
}

void TClass_MoteurCacul::LieCourbes(std::vector<std::string>& jetons, ICourbes2D* courbes,
                                    IConstantes* /*constantes*/) {
    if (!courbes) return;
    for (auto& jeton : jetons) {
        if (jeton.empty()) continue;
        // A token already bound to a constant stays a constant.
        if (std::any_of(FListeJonctionConstante.begin(), FListeJonctionConstante.end(),
                        [&](const TJonctionConstante& c) { return c.Nom == jeton; }))
            continue;
        // A token already bound (a special call's result) keeps its binding.
        if (std::any_of(FListeJonctionVariable.begin(), FListeJonctionVariable.end(),
                        [&](const auto& j) { return j->Nom == jeton; }))
            continue;
        TReferenceCourbe ref = AnalyseReference(jeton);
        if (!ref.Courbe2D) continue;

        const std::string nom = ConversionNom(jeton);
        // Done before the duplicate test, so that a repeated reference also carries the parser's
        // name while sharing the first one's cell.
        jeton = nom;
        if (std::any_of(FListeJonctionVariable.begin(), FListeJonctionVariable.end(),
                        [&](const auto& j) { return j->Nom == nom; }))
            continue;
        // The 0 is a starting value; AffecteVariables fills the cell during the run.
        double* pf = FParser.SetVariable(nom, 0.0);
        AjouteJonction(std::make_unique<TJonctionVariable>(ref.Courbe2D.Get(), ref.Courbe.Get(),
                                                           ref.VariableX, nom, pf, ref.OffsetIndex,
                                                           ref.IndexAbsolue, false, ref.Index_Constante));
    }
}

// Locks the arrays and takes their raw pointers. The destination must have its final size
// beforehand, as the pointers are used up to the last row without further checks.
void TClass_MoteurCacul::OuvreAcces() {
    auto verrouille = [this](ICourbe1D* c, int64_t& n) -> double* {
        n = 0;
        if (!c) return nullptr;
        PSafeArray a = nullptr;
        OleCheck(c->Get_Data(&a));
        if (!a) return nullptr;
        a->Lock();
        // Recorded once per lock, so an array reached through two bindings is locked twice and
        // unlocked twice.
        FVerrous.push_back(a);
        n = static_cast<int64_t>(a->Size());
        return a->Data();
    };
    for (auto& j : FListeJonctionVariable) {
        j->PData = verrouille(j->Courbe.Get(), j->NbData);
        j->PDataX = verrouille(j->CourbeX.Get(), j->NbDataX);
    }
    int64_t n;
    PDataDestination = verrouille(FDestination.Get(), n);
    PDataDestinationX = verrouille(FDestinationX.Get(), n);
}

// May be called again without harm: the lock list is emptied and the pointers are reset, so none
// outlives its lock.
void TClass_MoteurCacul::FermeAcces() {
    for (PSafeArray a : FVerrous)
        a->Unlock();
    FVerrous.clear();
    for (auto& j : FListeJonctionVariable) {
        j->PData = nullptr;
        j->PDataX = nullptr;
    }
    PDataDestination = nullptr;
    PDataDestinationX = nullptr;
}

// Values are read at the start of a run rather than at binding, so a constant changed between two
// runs is taken into account without setting the formula again. Without a constants list they are
// NaN.
void TClass_MoteurCacul::ChargeConstantes() {
    ComPtr<IConstantes> constantes = Sortie<IConstantes>(&IEdition::Constantes);
    for (auto& c : FListeJonctionConstante) {
        double v = kNaN;
        if (constantes) OleCheck(constantes->Get_ValeurParNom(c.NomConstante, &v));
        *c.Pf = v;
    }
    // Indexed by the constant's own index, with NaN in the gaps: a single index constant number 4
    // gives five entries, the last one filled.
    FValeursIndex.clear();
    for (const auto& j : FListeJonctionVariable) {
        if (j->Index_Constante < 0) continue;
        if (FValeursIndex.size() <= static_cast<size_t>(j->Index_Constante))
            FValeursIndex.resize(static_cast<size_t>(j->Index_Constante) + 1, kNaN);
        double v = kNaN;
        if (constantes) OleCheck(constantes->ListeValeur(j->Index_Constante, &v));
        FValeursIndex[static_cast<size_t>(j->Index_Constante)] = v;
    }
}

// Fills the cells for row i. Formulas count fixed rows from 1 and arrays from 0, so U[1] reads
// PData[0].
void TClass_MoteurCacul::AffecteVariables(int64_t i, bool premier) {
    for (auto& jp : FListeJonctionVariable) {
        TJonctionVariable& j = *jp;
        if (!j.Pf) continue;
        if (j.IndexAbsolue && j.OffsetIndex < 0) {
            // The cell keeps its value for the following rows, so premier must be true for the
            // first row evaluated in a run.
            if (!premier) continue;
            // A statistic of the column, computed once per evaluation.
            const int k = std::abs(j.OffsetIndex + 500);
            double v = 0.0;
            int32_t n = 0;
            switch (k) {
            case 0:
                OleCheck(j.Courbe->Get_DataMax(&v));
                break;
            case 1:
                OleCheck(j.Courbe->Get_DataMin(&v));
                break;
            case 2:
                OleCheck(j.Courbe->Get_DataMoy(&v));
                break;
            case 3:
                OleCheck(j.Courbe->Get_DataEff(&v));
                break;
            case 4:
                OleCheck(j.Courbe->Get_NbData(&n));
                v = n;
                break;
            case 5:
                v = gFrequence ? gFrequence(j.Courbe2D.Get()) : kNaN;
                break;
            default:
                v = 0.0;
                break;
            }
            *j.Pf = v;
            continue;
        }
        int64_t p;
        if (j.IndexAbsolue) {
            if (j.Index_Constante >= 0) {
                // The constant's value is rounded, then shifted to base 0: 3 reads PData[2]. A NaN
                // rounds to 0 and gives row -1, hence a cell of 0.
                p = ArrondiEntier(FValeursIndex[static_cast<size_t>(j.Index_Constante)]) - 1;
            } else {
                // Row 0 does not exist in this numbering; the cell keeps what it holds.
                if (j.OffsetIndex <= 0) continue;
                p = j.OffsetIndex - 1;
            }
        } else {
            p = i + j.OffsetIndex;
        }
        // Rows before the start read as 0 and rows past the end as NaN: U[n-1] is 0 on the first
        // row. A column without data has NbData 0, so its null pointer is not read.
        if (p < 0)
            *j.Pf = 0.0;
        else if (p >= j.NbData)
            *j.Pf = kNaN;
        else
            *j.Pf = j.PData[p];
    }
}

// A unit already present on the destination is kept. The formula's unit is worked out once, then
// reused by later runs until LieFormule resets FUniteCherchee.
void TClass_MoteurCacul::UniteDestination() {
    std::string u;
    if (FDestination->Get_Unite(&u) != S_OK || !unites_resultat::SansUnite(u)) return;
    if (!FUniteCherchee) {
        FUniteFormule = UniteFormule(FFormule);
        FUniteCherchee = true;
    }
    if (!FUniteFormule.empty()) OleCheck(FDestination->Set_Unite(FUniteFormule));
}

// Rows are counted from 0 and fin is included. The order is fixed: size the columns, load the
// constants, lock the arrays, evaluate, unlock.
void TClass_MoteurCacul::calcul(bool aTotalite, int32_t aNumPointDepart, int32_t aNumPonitFin) {
    if (!FDestination) LeveErreurType<EPasDeCourbe>();
    // A result without unit takes the one its formula gives, when that can be told.
    UniteDestination();
    int64_t debut = aNumPointDepart, fin = aNumPonitFin;
    if (aTotalite) {
        // A scalar has no range of its own.
        if (FNbPoint < 0) LeveErreurType<EOperation>();
        debut = 0;
        // With 100 points the rows are 0 to 99, and the destination is set to exactly 100.
        fin = static_cast<int64_t>(FNbPoint) - 1;
    }
    if (debut < 0) LeveErreurType<ENumPointIncorrect>();

    TJonctionVariable* premiere = nullptr;
    // In table mode the abscissa column follows the first bound reference: it takes that
    // reference's abscissas during the run, and its unit and name if it has no unit and is still
    // called "X".
    if (FModeTableur && FDestinationX) {
        int32_t nx = 0;
        OleCheck(FDestinationX->Get_NbData(&nx));
        if (nx < fin + 1 || aTotalite) OleCheck(FDestinationX->Set_NbData(static_cast<int32_t>(fin + 1)));
        if (!FListeJonctionVariable.empty()) {
            premiere = FListeJonctionVariable.front().get();
            std::string unite, nom;
            OleCheck(FDestinationX->Get_Unite(&unite));
            OleCheck(FDestinationX->Get_Nom(&nom));
            if ((unite.empty() || unite == GUIDToString(TGUID{})) && nom == "X" && premiere->CourbeX) {
                std::string u, n;
                OleCheck(premiere->CourbeX->Get_Unite(&u));
                OleCheck(premiere->CourbeX->Get_Nom(&n));
                OleCheck(FDestinationX->Set_Unite(u));
                OleCheck(FDestinationX->Set_Nom(n));
            }
        }
    }
    // A partial run can lengthen the column but not shorten it: with fin at 9, a column of 100
    // rows keeps its 100. A full run sets the exact size.
    auto dimensionne = [&] {
        int32_t n = 0;
        OleCheck(FDestination->Get_NbData(&n));
        if (n < fin + 1 || aTotalite) OleCheck(FDestination->Set_NbData(static_cast<int32_t>(fin + 1)));
    };
    dimensionne();

    ChargeConstantes();
    OuvreAcces();
    FNbPointNan = 0;
    try {
        int32_t nbDestination = 0;
        OleCheck(FDestination->Get_NbData(&nbDestination));
        // This is the number of the last row, not a count: a table destination of 100 rows gives
        // 99.
        const int64_t nbPoint = FModeTableur ? static_cast<int64_t>(nbDestination) - 1 : fin;
        // Errors gain the formula's text, but a user stop passes unwrapped so that callers can
        // still recognise its type.
        auto affecte = [&](int64_t i) {
            try {
                AffecteVariables(i, i == debut);
            } catch (const EArretUtilisateur&) {
                throw;
            } catch (const std::exception& e) {
                throw std::runtime_error(i18n::_("Erreur lors du calcul de ") + "\r\n" + FFormule + "\r\n" +
                                         e.what());
            }
        };
        auto copieX = [&](int64_t i) {
            if (premiere && PDataDestinationX && premiere->PDataX && i < premiere->NbDataX)
                PDataDestinationX[i] = premiere->PDataX[i];
        };
        // The same for rows i to j (excluded) at once.
        auto copieXPlage = [&](int64_t i, int64_t j) {
            if (!premiere || !PDataDestinationX || !premiere->PDataX) return;
            j = std::min(j, premiere->NbDataX);
            // memmove because source and destination may be the same column.
            if (j > i)
                std::memmove(PDataDestinationX + i, premiere->PDataX + i, static_cast<size_t>(j - i) * sizeof(double));
        };
        int64_t a = 0, b = -1;
        // Between a and b the relative references stay inside their columns. Rows before a and
        // after b go through the single-row path: U[n-1] over rows 0 to 99 gives row 0 alone, then
        // blocks from 1 to 99.
        const int64_t pas = PlageParBlocs(debut, fin, a, b);
        std::vector<const double*> entrees(FRelatives.size());
        int64_t depuisTest = 0;
        for (int64_t i = debut; i <= fin;) {
            if (pas > 0 && i == a) {
                // Blocks of rows through the compiled formula.
                while (i <= b) {
                    // Over 200000 rows without another limit, the blocks are three of 65536 rows
                    // and one of 3392.
                    const int64_t m = std::min({b - i + 1, pas, kPasArret});
                    if (depuisTest >= kPasArret) {
                        TestArretUtilisateur();
                        depuisTest = 0;
                    }
                    // Once per block is enough: the cells that matter here hold constants, fixed
                    // rows and statistics, which do not vary inside the block. Relative columns
                    // are read through entrees.
                    affecte(i);
                    for (size_t k = 0; k < FRelatives.size(); ++k)
                        entrees[k] = FRelatives[k]->PData + i + FRelatives[k]->OffsetIndex;
                    parser_etat::NbPointCourant() = nbPoint;
                    FNbPointNan += static_cast<int32_t>(
                        FCompilee.Evaluer(entrees.data(), PDataDestination + i, static_cast<size_t>(m), i));
                    copieXPlage(i, i + m);
                    // Leaves the current point on the block's last row, where the single-row path
                    // would have left it.
                    parser_etat::PointCourant() = i + m - 1;
                    i += m;
                    depuisTest += m;
                }
                continue;
            }
            // True on the last row of each group of 65536 counted from debut, so a short run does
            // not make the test.
            if (((i - debut) & (kPasArret - 1)) == kPasArret - 1) TestArretUtilisateur();
            affecte(i);
            parser_etat::PointCourant() = i;
            parser_etat::NbPointCourant() = nbPoint;
            double v;
            // A row that cannot be evaluated becomes NaN and is counted; the run goes on.
            if (!FParser.Evaluer(v)) {
                v = kNaN;
                ++FNbPointNan;
            }
            PDataDestination[i] = v;
            copieX(i);
            ++i;
            ++depuisTest;
        }
    } catch (...) {
        // The arrays are unlocked before the column is sized again, and rows already written stay
        // written.
        FermeAcces();
        dimensionne();
        throw;
    }
    FermeAcces();
    dimensionne();
}

// Returns the greatest block height and sets the range a to b, or returns 0 when rows must go one
// by one; a and b then have no meaning.
int64_t TClass_MoteurCacul::PlageParBlocs(int64_t debut, int64_t fin, int64_t& a, int64_t& b) const {
    // Fewer rows per block than this: point by point.
    constexpr int64_t kBlocMin = 16;
    if (!FParBlocs || fin - debut + 1 < kBlocMin || !PDataDestination) return 0;
    // Tells whether a column read is also one being written, the result or its abscissas.
    auto ecrite = [&](const double* p) { return p && (p == PDataDestination || p == PDataDestinationX); };
    a = debut;
    b = fin;
    int64_t pas = std::numeric_limits<int64_t>::max();
    for (const auto& jp : FListeJonctionVariable) {
        const TJonctionVariable& j = *jp;
        if (!j.Pf) continue;
        if (j.IndexAbsolue) {
            // One fixed row read at every point: it must not change during the evaluation.
            if ((j.OffsetIndex >= 0 || j.Index_Constante >= 0) && ecrite(j.PData)) return 0;
            continue;
        }
        if (!j.PData) return 0;
        // Keeps row + offset between 0 and NbData - 1. With 100 data rows, offset -1 gives a = 1
        // and offset 2 gives b = 97.
        a = std::max(a, -static_cast<int64_t>(j.OffsetIndex));
        b = std::min(b, j.NbData - 1 - j.OffsetIndex);
        // Rows above in the column written: blocks no taller than the offset.
        if (ecrite(j.PData) && j.OffsetIndex < 0) pas = std::min(pas, -static_cast<int64_t>(j.OffsetIndex));
    }
    // A formula such as U = U[n-1] + 1 needs the row just computed, so pas is 1 and the blocks are
    // refused. With U[n-20], blocks of 20 rows read values that are already final.
    if (b - a + 1 < kBlocMin || pas < kBlocMin) return 0;
    return pas;
}

// Evaluates the formula once, as on the first row, so a relative reference gives its first value.
// Errors during the evaluation become NaN, except a user stop, which is passed on once the arrays
// are unlocked.
double TClass_MoteurCacul::CalculConstante() {
    ChargeConstantes();
    OuvreAcces();
    double v = kNaN;
    try {
        AffecteVariables(0, true);
        parser_etat::PointCourant() = 0;
        if (!FParser.Evaluer(v)) v = kNaN;
    } catch (const EArretUtilisateur&) {
        FermeAcces();
        throw;
    } catch (...) {
        v = kNaN;
    }
    FermeAcces();
    return v;
}

// Describes the curves used, one record per binding: for U[n-1], "Y", the curve's identifier,
// "R-1" and a carriage return. Bindings that are virtual or have no curve are left out.
std::string TClass_MoteurCacul::fournirVariable() const {
    std::string r;
    for (const auto& j : FListeJonctionVariable) {
        if (j->Virtuel || !j->Courbe2D) continue;
        TGUID idf;
        OleCheck(j->Courbe2D->Get_IDF(&idf));
        r += j->VariableX ? "X" : "Y";
        r += GUIDToString(idf);
        r += j->IndexAbsolue ? "A" : "R";
        r += std::to_string(j->OffsetIndex);
        r += '\r';
    }
    return r;
}

// Sets NbPointDefaut for this run and does not restore it. The formula is bound without a
// destination, so X is not replaced by the destination's abscissa name.
void TClass_MoteurCacul::Execute(ICourbe1D* aDestination, const std::string& aFormule, bool aTotalite,
                                 int32_t aNumPointDepart, int32_t aNumPonitFin, int32_t NbPointDefaut_) {
    NbPointDefaut() = NbPointDefaut_;
    TClass_MoteurCacul m;
    m.SetDestination(aDestination);
    m.SetFormule(aFormule);
    m.calcul(aTotalite, aNumPointDepart, aNumPonitFin);
}

void TClass_MoteurCacul::Execute(ICourbe2D* aDestination, const std::string& aFormuleX,
                                 const std::string& aFormuleY, bool aTotalite, int32_t aNumPointDepart,
                                 int32_t aNumPonitFin, int32_t NbPointDefaut_) {
    if (!aDestination) LeveErreurType<EPasDeCourbe>();
    ComPtr<ICourbe1D> x, y;
    OleCheck(aDestination->Get_X(x.Put()));
    OleCheck(aDestination->Get_Y(y.Put()));
    // Abscissas are computed first, so an ordinate formula that reads them sees the new values.
    Execute(x.Get(), aFormuleX, aTotalite, aNumPointDepart, aNumPonitFin, NbPointDefaut_);
    Execute(y.Get(), aFormuleY, aTotalite, aNumPointDepart, aNumPonitFin, NbPointDefaut_);
}

int32_t TClass_MoteurCacul::NbPointEnFonctionFormule(const std::string& aFormule) {
    // Counting needs the bound references only.
    TClass_MoteurCacul m;
    m.LieFormule(aFormule, nullptr, nullptr);
    return m.FournirNbpoint();
}
