// A formula compiled once and evaluated over whole arrays: the operations that do not depend on the
// inputs varying from point to point run once per call, the others block by block over the arrays.
// Values, NaN on failure, are those of evaluating the parser point by point.
#pragma once

#include "processing/formules/parser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TFormuleCompilee {
public:
    // Points evaluated together.
    static constexpr size_t kBloc = 256;

    TFormuleCompilee() = default;
    // Reads the compiled operations of the parser; the inputs are the cells of the variables that
    // vary from point to point (SetVariable or a bound field). The parser must outlive this object
    // and keep its expression; the other variables are read from their cells at every call.
    TFormuleCompilee(const TCustomParser& parser, const std::vector<const double*>& entrees);

    // y[i] = the formula with input k at entrees[k][i], for i < n. A point whose evaluation fails (an
    // arithmetic failure, an incomplete formula) gets NaN. premierPoint >= 0 gives the point index
    // read by the point functions (NUMPOINT, FCT_RAMPE): premierPoint + i. Returns the number of
    // points that failed. A long evaluation of a formula of pure operations is shared among threads.
    size_t Evaluer(const double* const* entrees, double* y, size_t n, int64_t premierPoint = -1);
    // One input.
    size_t Evaluer(const double* x, double* y, size_t n) { return Evaluer(&x, y, n); }

    // Whether every operation depends on its operands alone (no point index, chance or wait): the
    // order in which the points are evaluated then makes no difference.
    bool Pure() const;

    // Whether every operation has a derivative rule (the trigonometric ones in radian mode only).
    bool Derivable() const;
    // Evaluer, and the derivatives of y with respect to the variables of the given cells (read from
    // their cells): dy[k][i]. The derivatives of a point that fails are not defined.
    void EvaluerDerivees(const double* const* entrees, double* y, size_t n, const std::vector<const double*>& parametres,
                         double* const* dy);

    // Operations run per point (the rest runs once per call).
    size_t OperationsParPoint() const;
    bool Vide() const { return FInstructions.empty() && !FResultat.valide; }

private:
    enum class TSorte : uint8_t { Cellule, Scalaire, Bloc, Entree };
    struct TOperande {
        TSorte sorte = TSorte::Cellule;
        const double* cellule = nullptr; // Cellule
        size_t index = 0;                 // Scalaire, Bloc (buffer), Entree (input)
        bool valide = false;
    };
    struct TInstruction {
        TToken token;
        TMathProcedure proc;
        TOperande a1, a2;
        bool parPoint;
        bool pure;
        parser_etat::TFonctionConnue fonction;
        size_t dest; // scalar slot or block buffer
    };
    // blocs: the block buffers to use (each thread has its own); null for the object's own.
    const double* Pointeur(const TOperande& o, const double* const* entrees, size_t debut,
                           const double* blocs = nullptr) const;
    double* Destination(const TInstruction& ins, size_t debut, double* blocs = nullptr);
    void Execute(const TInstruction& ins, const double* const* entrees, size_t debut, size_t n,
                 int64_t premierPoint, double* blocs = nullptr);
    void EvalueBloc(const double* const* entrees, size_t debut, size_t n, int64_t premierPoint,
                    double* blocs = nullptr);
    // Points debut to fin (excluded), block by block; the number of points that failed.
    size_t EvalueTranche(const double* const* entrees, double* y, size_t debut, size_t fin,
                         int64_t premierPoint, double* blocs);
    // Threads worth using for n points (1: none).
    size_t Fils(size_t n) const;
    // Derivative of operand o with respect to parameter k at point debut: its address and whether it
    // varies from point to point.
    const double* Derivee(const TOperande& o, size_t k, size_t debut, bool& vecteur) const;
    uint64_t Masque(const TOperande& o) const;
    void Derive(const TInstruction& ins, const double* const* entrees, size_t debut, size_t n);

    std::vector<TInstruction> FInstructions;
    std::vector<double> FScalaires;
    std::vector<double> FBlocs;
    // Derivatives: per scalar slot and per block buffer, one value (or one block) per parameter.
    std::vector<const double*> FParametres;
    std::vector<double> FDerScalaires, FDerBlocs, FTemp;
    // Parameters each slot depends on (bit k: parameter k); the others' derivatives are 0.
    std::vector<uint64_t> FMasqueScalaires, FMasqueBlocs;
    size_t FNbScalaires = 0, FNbBlocs = 0;
    size_t FNbEntrees = 0;
    TOperande FResultat;
    bool FIncomplet = false;
};
