/*
 * Turns the operation list of a parsed formula into a flat list of instructions and runs it over
 * whole arrays of points, with derivatives with respect to chosen parameters on request. The
 * constructor gives each distinct operation its own slot, either a single value or a block of
 * kBloc points. Evaluation fills the single values first, then goes through the points block by
 * block, each instruction covering the block before the next one starts. Long pure formulas are
 * split between threads that share the single values and have their own block buffers. Derivatives
 * follow the same instruction order and read the values the evaluation has just left in the slots.
 */
#include "processing/formules/formulecompilee.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <map>
#include <thread>

using parser_etat::TFonctionConnue;

namespace {
// Value given to a point whose evaluation raised an error, and to derivatives that have no rule.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// d[i] = f(a[i], b[i]) where a and b are arrays (va, vb) or single values.
template <class F>
inline void Binaire(const double* a, bool va, const double* b, bool vb, double* d, size_t n, F f) {
    // The shape of the operands is tested once here, so that the loops over the points hold no
    // test.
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
        // Neither operand varies: f runs once and its result is repeated. An operation with a
        // single-value slot comes here with n = 1.
        const double r = f(*a, *b);
        for (size_t i = 0; i < n; ++i)
            d[i] = r;
    }
}

// Same scheme as Binaire for one operand: d[i] = f(a[i]), or f(*a) computed once and repeated.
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
    // Finds where an operand's value will be at evaluation time. The order of the searches
    // matters: a cell already written by an operation must give that operation's slot, even if it
    // is also an input cell. A null cell gives an operand that is not valid.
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
        // The address is kept, not the value: the cell is read again at each evaluation, so the
        // parser must outlive this object, and a variable changed in the parser counts at the next
        // call.
        o.sorte = TSorte::Cellule;
        o.cellule = cellule;
        return o;
    };
    auto varie = [](const TOperande& o) { return o.valide && (o.sorte == TSorte::Bloc || o.sorte == TSorte::Entree); };
    size_t nbScalaires = 0, nbBlocs = 0;
    for (const TOperation& op : parser.Operations()) {
        // These produce no instruction: an operation that uses such a cell reaches it through
        // operande, as an input or as a cell read directly.
        if (op.Token == TToken::variab || op.Token == TToken::constant) continue;
        TInstruction ins{};
        ins.token = op.Token;
        ins.proc = op.MathProc;
        // The operands are resolved before op.Dest is recorded below, so an operation that writes
        // over its own argument still reads the earlier value.
        ins.a1 = operande(op.Arg1);
        ins.a2 = operande(op.Arg2);
        const bool fonction = op.Token == TToken::FuncOneVar || op.Token == TToken::FuncTwoVar;
        // Arithmetic tokens count as pure; only functions are looked up. An impure operation is
        // neither shared with an identical one nor run by several threads.
        ins.pure = !fonction || parser_etat::FonctionPure(op.MathProc);
        ins.fonction = fonction ? parser_etat::FonctionConnue(op.MathProc) : TFonctionConnue::Aucune;
        // An impure function runs at each point even when its arguments are constant, since its
        // result may differ from one call to the next.
        ins.parPoint = varie(ins.a1) || varie(ins.a2) || !ins.pure;
        // The same pure operation on the same operands is computed once (the parser writes
        // repeated subexpressions out again).
        if (ins.pure) {
            // Numbers of the text are told apart by their values (each has its own cell).
            auto meme = [&](const TOperande& x, const TOperande& y) {
                if (x.valide != y.valide || x.sorte != y.sorte || x.index != y.index) return false;
                if (x.cellule == y.cellule) return true;
                // Only numbers may be matched by value: two variables that are equal now can
                // differ at the next evaluation. Comparing the bytes keeps 0.0 and -0.0 apart,
                // which matters for a division, and lets a NaN match itself.
                return x.sorte == TSorte::Cellule && !parser.EstVariable(x.cellule) && !parser.EstVariable(y.cellule) &&
                       std::memcmp(x.cellule, y.cellule, sizeof(double)) == 0;
            };
            auto deja = std::find_if(FInstructions.begin(), FInstructions.end(), [&](const TInstruction& autre) {
                return autre.pure && autre.token == ins.token && autre.proc == ins.proc && meme(autre.a1, ins.a1) &&
                       meme(autre.a2, ins.a2);
            });
            // The repeated operation is dropped and its cell redirected to the existing slot. For
            // (x*2)+(x*2) with x an input, the second product matches the first although its 2 has
            // another cell, so the sum reads slot 0 twice and two block slots are enough instead
            // of three.
            if (deja != FInstructions.end()) {
                TOperande d;
                d.valide = true;
                d.sorte = deja->parPoint ? TSorte::Bloc : TSorte::Scalaire;
                d.index = deja->dest;
                ecrites[op.Dest] = d;
                continue;
            }
        }
        // Block slots and single-value slots are numbered separately, so dest means something only
        // together with parPoint.
        ins.dest = ins.parPoint ? nbBlocs++ : nbScalaires++;
        TOperande d;
        d.valide = true;
        d.sorte = ins.parPoint ? TSorte::Bloc : TSorte::Scalaire;
        d.index = ins.dest;
        ecrites[op.Dest] = d;
        FInstructions.push_back(ins);
    }
    // Resolved after the loop to get the last writer of the result cell. A formula reduced to a
    // variable or a number has no instruction, and its result is then directly an input or a cell.
    FResultat = operande(parser.CelluleResultat());
    FScalaires.assign(nbScalaires, 0.0);
    FBlocs.assign(nbBlocs * kBloc, 0.0);
    FNbScalaires = nbScalaires;
    FNbBlocs = nbBlocs;
}

// Counts the instructions left after repeated operations have been merged, not the parser's
// operations.
size_t TFormuleCompilee::OperationsParPoint() const {
    return static_cast<size_t>(
        std::count_if(FInstructions.begin(), FInstructions.end(), [](const TInstruction& i) { return i.parPoint; }));
}

// Address of the operand's value at point debut. Cells and single values ignore debut; an input is
// indexed by the absolute point and a block slot by the position in the block. For slot 2 and
// debut = kBloc + 5, the value is at 2 * kBloc + 5 in the buffer. A caller reading n values must
// therefore not cross the end of a block. A non-null blocs replaces FBlocs.
const double* TFormuleCompilee::Pointeur(const TOperande& o, const double* const* entrees, size_t debut,
                                        const double* blocs) const {
    switch (o.sorte) {
    case TSorte::Cellule:
        return o.cellule;
    case TSorte::Scalaire:
        return &FScalaires[o.index];
    case TSorte::Bloc:
        return (blocs ? blocs : FBlocs.data()) + o.index * kBloc + debut % kBloc;
    case TSorte::Entree:
        return entrees[o.index] + debut;
    }
    return nullptr;
}

// Single values go to FScalaires whatever blocs is. That member is shared by the threads, so those
// instructions must have run before any thread starts.
double* TFormuleCompilee::Destination(const TInstruction& ins, size_t debut, double* blocs) {
    return ins.parPoint ? (blocs ? blocs : FBlocs.data()) + ins.dest * kBloc + debut % kBloc
                        : &FScalaires[ins.dest];
}

// Runs one operation on n points from point debut (block buffers are indexed within the block).
void TFormuleCompilee::Execute(const TInstruction& ins, const double* const* entrees, size_t debut, size_t n,
                               int64_t premierPoint, double* blocs) {
    const double* a = ins.a1.valide ? Pointeur(ins.a1, entrees, debut, blocs) : nullptr;
    const double* b = ins.a2.valide ? Pointeur(ins.a2, entrees, debut, blocs) : nullptr;
    const bool va = ins.a1.valide && (ins.a1.sorte == TSorte::Bloc || ins.a1.sorte == TSorte::Entree);
    const bool vb = ins.a2.valide && (ins.a2.sorte == TSorte::Bloc || ins.a2.sorte == TSorte::Entree);
    double* d = Destination(ins, debut, blocs);
    // A single-value slot has room for one number only, whatever n was asked.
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
    case TToken::FuncOneVar: {
        // The inline sine and cosine take radians. In the other angle mode they leave the switch
        // and go through the parser's procedure below.
        const bool radian = parser_etat::ModeRadian();
        switch (ins.fonction) {
        case TFonctionConnue::Exp:
            return Unaire(a, va, d, n, [](double x) { return std::exp(x); });
        case TFonctionConnue::Ln:
            return Unaire(a, va, d, n, [](double x) { return std::log(x); });
        case TFonctionConnue::Sqrt:
            return Unaire(a, va, d, n, [](double x) { return std::sqrt(x); });
        case TFonctionConnue::Sqr:
            return Unaire(a, va, d, n, [](double x) { return x * x; });
        case TFonctionConnue::Sin:
            if (radian) return Unaire(a, va, d, n, [](double x) { return std::sin(x); });
            break;
        case TFonctionConnue::Cos:
            if (radian) return Unaire(a, va, d, n, [](double x) { return std::cos(x); });
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    // Tokens without an inline form call the parser's procedure once per point, through a
    // temporary operation whose arguments and destination point straight into the arrays.
    TOperation t;
    t.Token = ins.token;
    t.MathProc = ins.proc;
    for (size_t i = 0; i < n; ++i) {
        // The procedures read their arguments only.
        t.Arg1 = a ? const_cast<double*>(a + (va ? i : 0)) : nullptr;
        t.Arg2 = b ? const_cast<double*>(b + (vb ? i : 0)) : nullptr;
        t.Dest = d + i;
        // Gives the procedure the number of the point being computed: premierPoint = 100, debut =
        // 256 and i = 3 give 359. A negative premierPoint leaves the current point untouched.
        if (premierPoint >= 0) parser_etat::PointCourant() = premierPoint + static_cast<int64_t>(debut + i);
        ins.proc(&t);
    }
}

// Expects the single values to be computed already and the n points to lie within one block. The
// list order must be kept, as an instruction reads slots filled by earlier ones.
void TFormuleCompilee::EvalueBloc(const double* const* entrees, size_t debut, size_t n, int64_t premierPoint,
                                  double* blocs) {
    for (const TInstruction& ins : FInstructions)
        if (ins.parPoint) Execute(ins, entrees, debut, n, premierPoint, blocs);
}

bool TFormuleCompilee::Pure() const {
    return std::all_of(FInstructions.begin(), FInstructions.end(), [](const TInstruction& i) { return i.pure; });
}

// Number of threads for n points, from an estimate of the work. A formula with one power and five
// additions counts 16 + 5 = 21 per point: 100000 points make 2100000 units, hence one thread,
// while 1000000 points make 21000000 units, hence 10 wanted, brought down to 8 or to the processor
// count.
size_t TFormuleCompilee::Fils(size_t n) const {
    // Work counted in simple operations, a function call as many; below some milliseconds of it
    // threads cost more than they save.
    constexpr size_t kTravailParFil = size_t{1} << 21;
    constexpr size_t kFilsMax = 8;
    // Impure operations must run in point order on the calling thread, so they rule out threads
    // whatever the length.
    if (n < 8 * kBloc || !Pure()) return 1;
    size_t parPoint = 0;
    for (const TInstruction& ins : FInstructions) {
        if (!ins.parPoint) continue;
        const bool appel = ins.token == TToken::FuncOneVar || ins.token == TToken::FuncTwoVar ||
                           ins.token == TToken::realpower || ins.token == TToken::integerpower;
        parPoint += appel ? 16 : 1;
    }
    const size_t voulus = n * parPoint / kTravailParFil;
    // The processor count is read from the system: not asked for work that one thread does.
    if (voulus <= 1) return 1;
    // hardware_concurrency may answer 0 when the count is unknown; at least 1 is needed for the
    // bounds of clamp to stay in order.
    const size_t materiel = std::max<size_t>(1, std::thread::hardware_concurrency());
    return std::clamp<size_t>(voulus, 1, std::min(kFilsMax, materiel));
}

// Fills y from debut to fin (excluded) and returns the number of points that failed. debut must be
// a multiple of kBloc, otherwise the first run would pass the end of the block buffers. The error
// state must be clear on entry, and is clear again after each block.
size_t TFormuleCompilee::EvalueTranche(const double* const* entrees, double* y, size_t debut, size_t fin,
                                       int64_t premierPoint, double* blocs) {
    size_t echecs = 0;
    for (size_t b = debut; b < fin; b += kBloc) {
        const size_t m = std::min(kBloc, fin - b);
        EvalueBloc(entrees, b, m, premierPoint, blocs);
        const double* r = Pointeur(FResultat, entrees, b, blocs);
        if (!parser_etat::ErreurLevee()) {
            std::copy(r, r + m, y + b);
            continue;
        }
        // A failure somewhere in the block: point by point, to fail those points only.
        for (size_t i = 0; i < m; ++i) {
            parser_etat::EffaceErreurs();
            // Point b + i falls in position i of each block slot, so the retry overwrites only
            // that point's values.
            EvalueBloc(entrees, b + i, 1, premierPoint, blocs);
            if (parser_etat::ErreurLevee()) {
                y[b + i] = kNaN;
                ++echecs;
            } else {
                y[b + i] = *Pointeur(FResultat, entrees, b + i, blocs);
            }
        }
        parser_etat::EffaceErreurs();
    }
    return echecs;
}

// Returns the number of failed points, which hold NaN in y. An incomplete formula fails
// everywhere, whereas a formula without a result gives 0 and no failure.
size_t TFormuleCompilee::Evaluer(const double* const* entrees, double* y, size_t n, int64_t premierPoint) {
    if (n == 0) return 0;
    if (FIncomplet) {
        std::fill(y, y + n, kNaN);
        return n;
    }
    if (!FResultat.valide) {
        // Nothing compiled: 0, as the parser answers.
        std::fill(y, y + n, 0.0);
        return 0;
    }
    parser_etat::EffaceErreurs();
    for (const TInstruction& ins : FInstructions)
        if (!ins.parPoint) Execute(ins, entrees, 0, 1, premierPoint);
    // The single values are common to all the points, so an error in one of them fails the whole
    // array and the points are not run.
    if (parser_etat::ErreurLevee()) {
        parser_etat::EffaceErreurs();
        std::fill(y, y + n, kNaN);
        return n;
    }
    const bool resultatVarie = FResultat.sorte == TSorte::Bloc || FResultat.sorte == TSorte::Entree;
    if (!resultatVarie) {
        // A result that does not vary is read once and repeated; the instructions by point are not
        // run.
        std::fill(y, y + n, *Pointeur(FResultat, entrees, 0));
        return 0;
    }
    // Rows written by one thread must not be read by another.
    bool chevauche = false;
    // Addresses are compared as integers because ordering pointers into different arrays is not
    // defined by the language. The ranges exclude their ends: an input starting exactly at yFin
    // does not overlap, while evaluating in place, with y equal to an input, does and stays on one
    // thread.
    const auto yDebut = reinterpret_cast<uintptr_t>(y), yFin = reinterpret_cast<uintptr_t>(y + n);
    for (size_t k = 0; k < FNbEntrees; ++k) {
        const auto e = reinterpret_cast<uintptr_t>(entrees[k]);
        chevauche = chevauche || (e < yFin && e + n * sizeof(double) > yDebut);
    }
    const size_t fils = chevauche ? 1 : Fils(n);
    if (fils <= 1) return EvalueTranche(entrees, y, 0, n, premierPoint, FBlocs.data());
    // Slices of whole blocks, each thread with its own block buffers (the scalars are only read).
    const size_t blocsParFil = (n + kBloc - 1) / kBloc / fils + 1;
    // The + 1 makes the slices cover all the points despite the integer division: 20 blocks for 3
    // threads give 7 blocks each, used as 7, 7 and 6.
    const size_t tranche = blocsParFil * kBloc;
    std::vector<size_t> echecs(fils, 0);
    // One buffer set fewer than threads, because the calling thread works on FBlocs.
    std::vector<std::vector<double>> tampons(fils - 1, std::vector<double>(FBlocs.size()));
    std::vector<std::thread> travailleurs;
    // Rounding up can leave nothing for the last threads: 8 blocks for 8 threads give slices of 2
    // blocks, so only 4 slices exist and k stops at 3. The unused counters stay at 0.
    for (size_t k = 1; k < fils && k * tranche < n; ++k)
        travailleurs.emplace_back([&, k] {
            // A thread starts with the flags of its creator.
            parser_etat::EffaceErreurs();
            // Point numbers are not passed on (-1): several threads are used only when the formula
            // is pure. Each thread writes its own counter and its own part of y.
            echecs[k] = EvalueTranche(entrees, y, k * tranche, std::min(n, (k + 1) * tranche), -1,
                                      tampons[k - 1].data());
            parser_etat::EffaceErreurs();
        });
    echecs[0] = EvalueTranche(entrees, y, 0, std::min(n, tranche), -1, FBlocs.data());
    for (auto& t : travailleurs)
        t.join();
    size_t total = 0;
    for (size_t e : echecs)
        total += e;
    return total;
}

// ---- derivatives ----

bool TFormuleCompilee::Derivable() const {
    // Tells whether Derive has what it needs: an unrecognised function has no rule, and the rules
    // for trigonometric functions hold only in radians. The answer depends on the current angle
    // mode, so it must be asked again if that mode changes.
    const bool radian = parser_etat::ModeRadian();
    for (const TInstruction& ins : FInstructions) {
        switch (ins.token) {
        case TToken::FuncOneVar:
        case TToken::FuncTwoVar:
            switch (ins.fonction) {
            case TFonctionConnue::Aucune:
                return false;
            case TFonctionConnue::Sin:
            case TFonctionConnue::Cos:
            case TFonctionConnue::Tan:
            case TFonctionConnue::ArcTan:
            case TFonctionConnue::ArcSin:
            case TFonctionConnue::ArcCos:
                if (!radian) return false;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return !FIncomplet;
}

// Set of parameters the operand may depend on, one bit each. Beyond 64 parameters bits are shared,
// for instance by parameters 0 and 64: a set bit then means a possible dependence and costs some
// extra work, while a clear bit still proves there is none.
uint64_t TFormuleCompilee::Masque(const TOperande& o) const {
    if (!o.valide) return 0;
    switch (o.sorte) {
    case TSorte::Cellule: {
        uint64_t m = 0;
        for (size_t k = 0; k < FParametres.size(); ++k)
            if (FParametres[k] == o.cellule) m |= uint64_t{1} << (k % 64);
        return m;
    }
    case TSorte::Entree:
        return 0;
    case TSorte::Scalaire:
        return FMasqueScalaires[o.index];
    case TSorte::Bloc:
        return FMasqueBlocs[o.index];
    }
    return 0;
}

// Address of the derivative of an operand with respect to parameter k. vecteur tells the caller
// whether one value per point follows or a single value holds for all. Without a mask bit it
// answers the constant 0, so the slot, which may never have been written, is not read.
const double* TFormuleCompilee::Derivee(const TOperande& o, size_t k, size_t debut, bool& vecteur) const {
    static const double zero = 0, un = 1;
    vecteur = false;
    if (!o.valide || !(Masque(o) & (uint64_t{1} << (k % 64)))) return &zero;
    const size_t p = FParametres.size();
    switch (o.sorte) {
    case TSorte::Cellule:
        // The exact address decides here, which separates parameters that share a mask bit.
        return o.cellule == FParametres[k] ? &un : &zero;
    case TSorte::Entree:
        return &zero;
    case TSorte::Scalaire:
        return &FDerScalaires[o.index * p + k];
    case TSorte::Bloc:
        vecteur = true;
        return &FDerBlocs[(o.index * p + k) * kBloc + debut % kBloc];
    }
    return &zero;
}

// Applies the chain rule to one instruction, for each parameter it may depend on. Execute must
// have run on the same points first: the operands and the result r are read back from the slots,
// and the derivatives of the operands come from earlier calls to Derive.
void TFormuleCompilee::Derive(const TInstruction& ins, const double* const* entrees, size_t debut, size_t n) {
    const size_t p = FParametres.size();
    const uint64_t masque = ins.parPoint ? FMasqueBlocs[ins.dest] : FMasqueScalaires[ins.dest];
    if (masque == 0) return;
    if (!ins.parPoint) n = 1;
    const double* a = ins.a1.valide ? Pointeur(ins.a1, entrees, debut) : nullptr;
    const double* b = ins.a2.valide ? Pointeur(ins.a2, entrees, debut) : nullptr;
    const bool va = ins.a1.valide && (ins.a1.sorte == TSorte::Bloc || ins.a1.sorte == TSorte::Entree);
    const bool vb = ins.a2.valide && (ins.a2.sorte == TSorte::Bloc || ins.a2.sorte == TSorte::Entree);
    const double* r = Destination(ins, debut);
    auto A = [&](size_t i) { return a[va ? i : 0]; };
    auto B = [&](size_t i) { return b[vb ? i : 0]; };
    auto sortie = [&](size_t k) {
        // One row per pair of slot and parameter: with p = 3 parameters, slot 2 and k = 1 use row
        // 2 * 3 + 1 = 7.
        return ins.parPoint ? &FDerBlocs[(ins.dest * p + k) * kBloc + debut % kBloc] : &FDerScalaires[ins.dest * p + k];
    };
    // Unary rules: the local derivative g once, then g·da for every parameter.
    double* g = FTemp.data();
    bool unaire = true;
    switch (ins.token) {
    case TToken::minus:
        for (size_t i = 0; i < n; ++i)
            g[i] = -1;
        break;
    case TToken::square:
        for (size_t i = 0; i < n; ++i)
            g[i] = 2 * A(i);
        break;
    case TToken::third:
        for (size_t i = 0; i < n; ++i)
            g[i] = 3 * A(i) * A(i);
        break;
    case TToken::fourth:
        for (size_t i = 0; i < n; ++i)
            g[i] = 4 * A(i) * A(i) * A(i);
        break;
    case TToken::integerpower:
        // Only the derivative of the base is applied afterwards, the exponent being taken as
        // constant: 3 to the power 2 gives 2 * 3 = 6.
        for (size_t i = 0; i < n; ++i)
            g[i] = B(i) * std::pow(A(i), B(i) - 1);
        break;
    case TToken::modulo:
    case TToken::IntDiv:
        for (size_t i = 0; i < n; ++i)
            g[i] = 0;
        break;
    case TToken::FuncOneVar:
        for (size_t i = 0; i < n; ++i) {
            // The result y is reused where it shortens the rule: for a square root of 4, y = 2 and
            // the slope is 0.5 / 2 = 0.25.
            const double x = A(i), y = r[ins.parPoint ? i : 0];
            double d = 0;
            switch (ins.fonction) {
            case TFonctionConnue::Sin: d = std::cos(x); break;
            case TFonctionConnue::Cos: d = -std::sin(x); break;
            case TFonctionConnue::Tan: d = 1 + y * y; break;
            case TFonctionConnue::Sinh: d = std::cosh(x); break;
            case TFonctionConnue::Cosh: d = std::sinh(x); break;
            case TFonctionConnue::Tanh: d = 1 - y * y; break;
            case TFonctionConnue::ArcTan: d = 1 / (1 + x * x); break;
            case TFonctionConnue::ArcSin: d = 1 / std::sqrt(1 - x * x); break;
            case TFonctionConnue::ArcCos: d = -1 / std::sqrt(1 - x * x); break;
            case TFonctionConnue::Exp: d = y; break;
            case TFonctionConnue::Ln: d = 1 / x; break;
            case TFonctionConnue::Log: d = 1 / (x * std::log(10.0)); break;
            case TFonctionConnue::Log2: d = 1 / (x * std::log(2.0)); break;
            case TFonctionConnue::Exp10: d = y * std::log(10.0); break;
            case TFonctionConnue::Sqr: d = 2 * x; break;
            case TFonctionConnue::Sqrt: d = 0.5 / y; break;
            // At 0, where the absolute value has no derivative, the slope is taken as 0.
            case TFonctionConnue::Abs: d = x > 0 ? 1 : (x < 0 ? -1 : 0); break;
            default: d = kNaN;
            }
            g[i] = d;
        }
        break;
    default:
        unaire = false;
    }
    for (size_t k = 0; k < p; ++k) {
        // The row is left unwritten; Derivee tests the same bit and will not read it.
        if (!(masque & (uint64_t{1} << (k % 64)))) continue;
        bool vda, vdb;
        const double* da = Derivee(ins.a1, k, debut, vda);
        const double* db = Derivee(ins.a2, k, debut, vdb);
        double* dd = sortie(k);
        auto DA = [&](size_t i) { return da[vda ? i : 0]; };
        auto DB = [&](size_t i) { return db[vdb ? i : 0]; };
        if (unaire) {
            // Writing 0 directly matters when g is infinite or NaN, since its product with 0 would
            // be NaN.
            if (!vda && *da == 0) {
                std::fill(dd, dd + n, 0.0);
            } else {
                for (size_t i = 0; i < n; ++i)
                    dd[i] = g[i] * DA(i);
            }
            continue;
        }
        switch (ins.token) {
        case TToken::sum:
            for (size_t i = 0; i < n; ++i)
                dd[i] = DA(i) + DB(i);
            break;
        case TToken::diff:
            for (size_t i = 0; i < n; ++i)
                dd[i] = DA(i) - DB(i);
            break;
        case TToken::prod:
            for (size_t i = 0; i < n; ++i)
                dd[i] = DA(i) * B(i) + A(i) * DB(i);
            break;
        case TToken::divis:
            // Quotient rule rewritten with the result r = a/b. For a = 6, b = 3 and both
            // derivatives 1, r = 2 and (1 - 2) / 3 = -1/3, the same as (1*3 - 6*1) / 9.
            for (size_t i = 0; i < n; ++i)
                dd[i] = (DA(i) - r[ins.parPoint ? i : 0] * DB(i)) / B(i);
            break;
        case TToken::realpower:
        case TToken::FuncTwoVar:
            // a^b: b·a^(b−1)·da + a^b·ln a·db, each term only where its derivative is not 0.
            for (size_t i = 0; i < n; ++i) {
                const double x = A(i), e = B(i), y = r[ins.parPoint ? i : 0];
                // Testing the derivatives first keeps a constant exponent usable on a negative
                // base: for x = -2, e = 2, DA = 1 and DB = 0, d1 is -4 and the logarithm of -2,
                // which would turn the sum into NaN, is not taken.
                const double d1 = DA(i) != 0 ? e * std::pow(x, e - 1) * DA(i) : 0;
                const double d2 = DB(i) != 0 ? y * std::log(x) * DB(i) : 0;
                dd[i] = d1 + d2;
            }
            break;
        default:
            std::fill(dd, dd + n, kNaN);
        }
    }
}

// Fills y and, for each parameter k, dy[k] with n values, on the calling thread. Parameters are
// recognised by the address of their parser cell and must not be among the inputs, whose
// derivative is taken as 0. y and dy must not overlap the inputs, which Derive reads after y has
// been written.
void TFormuleCompilee::EvaluerDerivees(const double* const* entrees, double* y, size_t n,
                                       const std::vector<const double*>& parametres, double* const* dy) {
    const size_t p = parametres.size();
    FParametres = parametres;
    FDerScalaires.assign(FNbScalaires * p, 0.0);
    // Not cleared, unlike the single values: rows left from an earlier call are hidden by the
    // masks.
    FDerBlocs.resize(FNbBlocs * p * kBloc);
    FTemp.resize(kBloc);
    // The masks are built in instruction order, so those of the operands are ready when an
    // instruction combines them.
    FMasqueScalaires.assign(FNbScalaires, 0);
    FMasqueBlocs.assign(FNbBlocs, 0);
    for (const TInstruction& ins : FInstructions)
        (ins.parPoint ? FMasqueBlocs : FMasqueScalaires)[ins.dest] = Masque(ins.a1) | Masque(ins.a2);
    if (n == 0) return;
    // No derivative to compute: y is all NaN for an incomplete formula or all 0 for an empty one,
    // and the derivatives are set to 0.
    if (FIncomplet || !FResultat.valide) {
        Evaluer(entrees, y, n);
        for (size_t k = 0; k < p; ++k)
            std::fill(dy[k], dy[k] + n, 0.0);
        return;
    }
    parser_etat::EffaceErreurs();
    for (const TInstruction& ins : FInstructions)
        if (!ins.parPoint) Execute(ins, entrees, 0, 1, -1);
    // Read before Derive runs, so that only the evaluation decides whether the values failed.
    const bool echec = parser_etat::ErreurLevee();
    for (const TInstruction& ins : FInstructions)
        if (!ins.parPoint) Derive(ins, entrees, 0, 1);
    parser_etat::EffaceErreurs();
    const bool resultatVarie = FResultat.sorte == TSorte::Bloc || FResultat.sorte == TSorte::Entree;
    if (echec || !resultatVarie) {
        std::fill(y, y + n, echec ? kNaN : *Pointeur(FResultat, entrees, 0));
        for (size_t k = 0; k < p; ++k) {
            bool v;
            std::fill(dy[k], dy[k] + n, *Derivee(FResultat, k, 0, v));
        }
        return;
    }
    for (size_t debut = 0; debut < n; debut += kBloc) {
        const size_t m = std::min(kBloc, n - debut);
        EvalueBloc(entrees, debut, m, -1);
        const double* r = Pointeur(FResultat, entrees, debut);
        if (!parser_etat::ErreurLevee()) {
            std::copy(r, r + m, y + debut);
        } else {
            // Each retry refills position i of the block slots, so after this loop they again hold
            // the values of all m points, as Derive needs.
            for (size_t i = 0; i < m; ++i) {
                parser_etat::EffaceErreurs();
                EvalueBloc(entrees, debut + i, 1, -1);
                y[debut + i] = parser_etat::ErreurLevee() ? kNaN : *Pointeur(FResultat, entrees, debut + i);
            }
        }
        for (const TInstruction& ins : FInstructions)
            if (ins.parPoint) Derive(ins, entrees, debut, m);
        // Whatever the derivative computations raised must not make the next block look failed.
        parser_etat::EffaceErreurs();
        for (size_t k = 0; k < p; ++k) {
            bool v;
            const double* d = Derivee(FResultat, k, debut, v);
            // The derivative may be a single value even when the result varies, for instance 0 for
            // a parameter the formula does not use; it is then repeated.
            for (size_t i = 0; i < m; ++i)
                dy[k][debut + i] = d[v ? i : 0];
        }
    }
}
