// Calculation engine: a formula bound to the document's curves and constants, evaluated point by
// point into a destination column, or once as a scalar.
#pragma once

#include "processing/formules/formulecompilee.h"
#include "processing/formules/parser.h"
#include "shared/courbes.h"

#include <memory>
#include <string>
#include <vector>

struct IConstantes;

// A curve reference analysed from a token: name, index and the column it designates.
struct TReferenceCourbe {
    // The name without index part and X suffix.
    std::string Nom;
    int OffsetIndex = 0;
    bool IndexAbsolue = false;
    int Index_Constante = -1;
    bool VariableX = false;
    // Nil when no curve bears the name.
    ComPtr<ICourbe2D> Courbe2D;
    ComPtr<ICourbe1D> Courbe;
};
// Reads a token as a curve reference of the current document ("U", "U[3]", "U[i-1]", "U_X", "X").
TReferenceCourbe AnalyseReference(const std::string& jeton);

// A curve reference of the formula.
struct TJonctionVariable {
    TJonctionVariable(ICourbe2D* aCourbe2D, ICourbe1D* aCourbe, bool aVariableX, const std::string& aNom,
                      double* aPf, int aIndex, bool aIndexAbsolue, bool aVirtuel, int aIndex_Constante);
    ComPtr<ICourbe2D> Courbe2D;
    ComPtr<ICourbe1D> Courbe;
    ComPtr<ICourbe1D> CourbeX;
    const double* PData = nullptr;
    const double* PDataX = nullptr;
    std::string Nom;
    double* Pf = nullptr;
    int OffsetIndex = 0;
    bool IndexAbsolue = false;
    bool VariableX = false;
    int Index_Constante = -1;
    bool Virtuel = false;
    // Number of values of the columns during an evaluation.
    int64_t NbData = 0;
    int64_t NbDataX = 0;
};

// A constant of the formula.
struct TJonctionConstante {
    std::string Nom;
    double* Pf = nullptr;
    // The constant's name as written (the parser's name has blanks as "_").
    std::string NomConstante;
};

class TClass_MoteurCacul {
public:
    TClass_MoteurCacul();
    ~TClass_MoteurCacul();

    // Prepares, binds and compiles.
    void SetFormule(const std::string& formule);
    // The same for an assignment: tokens naming the destination column (and "x") are read as the
    // destination curve's abscissa when that curve has its own.
    void SetFormule(const std::string& formule, ICourbe1D* destination, ICourbe2D* courbeDestination);
    const std::string& Formule() const { return FFormule; }
    void SetDestination(ICourbe1D* destination) { FDestination = destination; }
    void SetDestinationX(ICourbe1D* destinationX) { FDestinationX = destinationX; }
    ICourbe1D* Destination() const { return FDestination.Get(); }
    bool FModeTableur = false;

    void calcul(bool aTotalite, int32_t aNumPointDepart, int32_t aNumPonitFin);
    double CalculConstante();
    int32_t FournirNbpoint() const { return FNbPoint; }
    int32_t NbPointNan() const { return FNbPointNan; }
    std::string fournirVariable() const;

    static void Execute(ICourbe1D* aDestination, const std::string& aFormule, bool aTotalite,
                        int32_t aNumPointDepart, int32_t aNumPonitFin, int32_t NbPointDefaut);
    static void Execute(ICourbe2D* aDestination, const std::string& aFormuleX, const std::string& aFormuleY,
                        bool aTotalite, int32_t aNumPointDepart, int32_t aNumPonitFin, int32_t NbPointDefaut);
    static int32_t NbPointEnFonctionFormule(const std::string& aFormule);

    // Expansion of the special calls (curve-processing functions, card ports), installed by the unit
    // that builds them; it replaces whole tokens and may add bindings. Without it such calls stay
    // unknown names for the parser.
    using TDeveloppeAppels = void (*)(TClass_MoteurCacul& moteur, std::vector<std::string>& jetons);
    static void InstalleDeveloppeAppels(TDeveloppeAppels f);
    // The frequency of a curve (the automatic measurement), installed by the unit that builds it.
    using TFrequenceCourbe = double (*)(ICourbe2D* courbe);
    static void InstalleFrequence(TFrequenceCourbe f);

    TMonParser& Parser() { return FParser; }
    const std::vector<std::unique_ptr<TJonctionVariable>>& Jonctions() const {
        return FListeJonctionVariable;
    }
    // Adds a binding (used by the special calls as well).
    TJonctionVariable& AjouteJonction(std::unique_ptr<TJonctionVariable> j);

    // Name of the parser variable of a token: "." and blanks as "_", "+" as "Plus", "-" as "Moins",
    // Greek letters coded.
    static std::string ConversionNom(const std::string& jeton);

private:
    void Lie(std::vector<std::string>& jetons);
    void SubstitueDestination(std::vector<std::string>& jetons, ICourbe1D* destination,
                              ICourbe2D* courbeDestination);
    void LieConstantes(std::vector<std::string>& jetons, IConstantes* constantes);
    void LieCourbes(std::vector<std::string>& jetons, ICourbes2D* courbes, IConstantes* constantes);
    void OuvreAcces();
    void FermeAcces();
    void ChargeConstantes();
    // Statistics of columns are computed at the first point of each evaluation.
    void AffecteVariables(int64_t i, bool premier);
    // The rows a to b of debut..fin where every row offset reference falls inside its column, to be
    // evaluated by blocks of at most the number returned, so that no row reads a row of the same
    // block before it is written (0: point by point only).
    int64_t PlageParBlocs(int64_t debut, int64_t fin, int64_t& a, int64_t& b) const;
    // Prepares and binds, the count of points included; nothing compiled.
    void LieFormule(const std::string& formule, ICourbe1D* destination, ICourbe2D* courbeDestination);
    void Compile();
    void UniteDestination();

    TMonParser FParser;
    std::string FFormule;
    std::vector<std::unique_ptr<TJonctionVariable>> FListeJonctionVariable;
    std::vector<TJonctionConstante> FListeJonctionConstante;
    int32_t FNbPoint = -1;
    int32_t FNbPointNan = 0;
    ComPtr<ICourbe1D> FDestination;
    ComPtr<ICourbe1D> FDestinationX;
    double* PDataDestination = nullptr;
    double* PDataDestinationX = nullptr;
    std::vector<PSafeArray> FVerrous;
    // Constant values read for the index of a binding, by constant index.
    std::vector<double> FValeursIndex;
    // The formula compiled for blocks of rows, its inputs the references by row offset.
    TFormuleCompilee FCompilee;
    std::vector<TJonctionVariable*> FRelatives;
    bool FParBlocs = false;
    // The unit of the formula's result, looked for once per formula ("" for none).
    bool FUniteCherchee = false;
    std::string FUniteFormule;
};
