#include "processing/formules/formulecompilee.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// d[i] = f(a[i], b[i]) where a and b are arrays (va, vb) or single values.
template <class F>
inline void Binaire(const double* a, bool va, const double* b, bool vb, double* d, size_t n, F f) {
    if (va && vb) {
        for (size_t i = 0; i < n; ++i)
            d[i] = f(a[i], b[i]);
    } else if (va) {
        const double y = *b;
        for (size_t i = 0; i < n; ++i)
            d[i] = f(a[i], y);
    } else if (vb) {
        const double x = *a;
        for (size_t i = 0; i < n; ++i)
            d[i] = f(x, b[i]);
    } else {
        const double r = f(*a, *b);
        for (size_t i = 0; i < n; ++i)
            d[i] = r;
    }
}

template <class F>
inline void Unaire(const double* a, bool va, double* d, size_t n, F f) {
    if (va) {
        for (size_t i = 0; i < n; ++i)
            d[i] = f(a[i]);
    } else {
        const double r = f(*a);
        for (size_t i = 0; i < n; ++i)
            d[i] = r;
    }
}
} // namespace

TFormuleCompilee::TFormuleCompilee(const TCustomParser& parser, const std::vector<const double*>& entrees)
    : FNbEntrees(entrees.size()), FIncomplet(parser.Incomplet()) {
    // The cells' last writers: every operation gets its own slot, so that a cell written twice is read
    // as it was at each reading.
    std::map<const double*, TOperande> ecrites;
    auto operande = [&](const double* cellule) {
        TOperande o;
        if (!cellule) return o;
        o.valide = true;
        if (auto it = ecrites.find(cellule); it != ecrites.end()) return it->second;
        for (size_t k = 0; k < entrees.size(); ++k)
            if (entrees[k] == cellule) {
                o.sorte = TSorte::Entree;
                o.index = k;
                return o;
            }
        o.sorte = TSorte::Cellule;
        o.cellule = cellule;
        return o;
    };
    auto varie = [](const TOperande& o) { return o.valide && (o.sorte == TSorte::Bloc || o.sorte == TSorte::Entree); };
    size_t nbScalaires = 0, nbBlocs = 0;
    for (const TOperation& op : parser.Operations()) {
        if (op.Token == TToken::variab || op.Token == TToken::constant) continue;
        TInstruction ins{};
        ins.token = op.Token;
        ins.proc = op.MathProc;
        ins.a1 = operande(op.Arg1);
        ins.a2 = operande(op.Arg2);
        ins.pure = (op.Token != TToken::FuncOneVar && op.Token != TToken::FuncTwoVar) ||
                   parser_etat::FonctionPure(op.MathProc);
        ins.parPoint = varie(ins.a1) || varie(ins.a2) || !ins.pure;
        ins.dest = ins.parPoint ? nbBlocs++ : nbScalaires++;
        TOperande d;
        d.valide = true;
        d.sorte = ins.parPoint ? TSorte::Bloc : TSorte::Scalaire;
        d.index = ins.dest;
        ecrites[op.Dest] = d;
        FInstructions.push_back(ins);
    }
    FResultat = operande(parser.CelluleResultat());
    FScalaires.assign(nbScalaires, 0.0);
    FBlocs.assign(nbBlocs * kBloc, 0.0);
}

size_t TFormuleCompilee::OperationsParPoint() const {
    return static_cast<size_t>(
        std::count_if(FInstructions.begin(), FInstructions.end(), [](const TInstruction& i) { return i.parPoint; }));
}

const double* TFormuleCompilee::Pointeur(const TOperande& o, const double* const* entrees, size_t debut) const {
    switch (o.sorte) {
    case TSorte::Cellule:
        return o.cellule;
    case TSorte::Scalaire:
        return &FScalaires[o.index];
    case TSorte::Bloc:
        return &FBlocs[o.index * kBloc + debut % kBloc];
    case TSorte::Entree:
        return entrees[o.index] + debut;
    }
    return nullptr;
}

double* TFormuleCompilee::Destination(const TInstruction& ins, size_t debut) {
    return ins.parPoint ? &FBlocs[ins.dest * kBloc + debut % kBloc] : &FScalaires[ins.dest];
}

// Runs one operation on n points from point debut (block buffers are indexed within the block).
void TFormuleCompilee::Execute(const TInstruction& ins, const double* const* entrees, size_t debut, size_t n,
                               int64_t premierPoint) {
    const double* a = ins.a1.valide ? Pointeur(ins.a1, entrees, debut) : nullptr;
    const double* b = ins.a2.valide ? Pointeur(ins.a2, entrees, debut) : nullptr;
    const bool va = ins.a1.valide && (ins.a1.sorte == TSorte::Bloc || ins.a1.sorte == TSorte::Entree);
    const bool vb = ins.a2.valide && (ins.a2.sorte == TSorte::Bloc || ins.a2.sorte == TSorte::Entree);
    double* d = Destination(ins, debut);
    if (!ins.parPoint) n = 1;
    // The common arithmetic inline, as the parser's own procedures compute it.
    switch (ins.token) {
    case TToken::sum:
        return Binaire(a, va, b, vb, d, n, [](double x, double y) { return x + y; });
    case TToken::diff:
        return Binaire(a, va, b, vb, d, n, [](double x, double y) { return x - y; });
    case TToken::prod:
        return Binaire(a, va, b, vb, d, n, [](double x, double y) { return x * y; });
    case TToken::divis:
        return Binaire(a, va, b, vb, d, n, [](double x, double y) { return x / y; });
    case TToken::realpower:
        return Binaire(a, va, b, vb, d, n, [](double x, double y) { return std::pow(x, y); });
    case TToken::minus:
        return Unaire(a, va, d, n, [](double x) { return -x; });
    case TToken::square:
        return Unaire(a, va, d, n, [](double x) { return x * x; });
    case TToken::third:
        return Unaire(a, va, d, n, [](double x) { return x * (x * x); });
    case TToken::fourth:
        return Unaire(a, va, d, n, [](double x) {
            const double c = x * x;
            return c * c;
        });
    default:
        break;
    }
    TOperation t;
    t.Token = ins.token;
    t.MathProc = ins.proc;
    for (size_t i = 0; i < n; ++i) {
        // The procedures read their arguments only.
        t.Arg1 = a ? const_cast<double*>(a + (va ? i : 0)) : nullptr;
        t.Arg2 = b ? const_cast<double*>(b + (vb ? i : 0)) : nullptr;
        t.Dest = d + i;
        if (premierPoint >= 0) parser_etat::PointCourant() = premierPoint + static_cast<int64_t>(debut + i);
        ins.proc(&t);
    }
}

void TFormuleCompilee::EvalueBloc(const double* const* entrees, size_t debut, size_t n, int64_t premierPoint) {
    for (const TInstruction& ins : FInstructions)
        if (ins.parPoint) Execute(ins, entrees, debut, n, premierPoint);
}

void TFormuleCompilee::Evaluer(const double* const* entrees, double* y, size_t n, int64_t premierPoint) {
    if (n == 0) return;
    if (FIncomplet) {
        std::fill(y, y + n, kNaN);
        return;
    }
    if (!FResultat.valide) {
        // Nothing compiled: 0, as the parser answers.
        std::fill(y, y + n, 0.0);
        return;
    }
    parser_etat::EffaceErreurs();
    for (const TInstruction& ins : FInstructions)
        if (!ins.parPoint) Execute(ins, entrees, 0, 1, premierPoint);
    if (parser_etat::ErreurLevee()) {
        parser_etat::EffaceErreurs();
        std::fill(y, y + n, kNaN);
        return;
    }
    const bool resultatVarie = FResultat.sorte == TSorte::Bloc || FResultat.sorte == TSorte::Entree;
    if (!resultatVarie) {
        std::fill(y, y + n, *Pointeur(FResultat, entrees, 0));
        return;
    }
    for (size_t debut = 0; debut < n; debut += kBloc) {
        const size_t m = std::min(kBloc, n - debut);
        EvalueBloc(entrees, debut, m, premierPoint);
        const double* r = Pointeur(FResultat, entrees, debut);
        if (!parser_etat::ErreurLevee()) {
            std::copy(r, r + m, y + debut);
            continue;
        }
        // A failure somewhere in the block: point by point, to fail those points only.
        for (size_t i = 0; i < m; ++i) {
            parser_etat::EffaceErreurs();
            EvalueBloc(entrees, debut + i, 1, premierPoint);
            y[debut + i] = parser_etat::ErreurLevee() ? kNaN : *Pointeur(FResultat, entrees, debut + i);
        }
        parser_etat::EffaceErreurs();
    }
}
