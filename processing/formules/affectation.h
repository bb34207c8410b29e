// Assignments "name = formula" of the calculation sheet: the result stored as a constant, a curve or
// one point of a curve, and the text shown beside the line.
#pragma once

#include "processing/formules/class_moteurcacul.h"

#include <string>

// Where an assignment stores its result.
class TDestinationVariable {
public:
    ComPtr<ICourbe2D> C2D;
    ComPtr<ICourbe1D> C1D;
    int OffsetIndex = 0;
    bool IndexAbsolue = false;
    bool VariableX = false;
    // The name without index part and X suffix.
    std::string NomOK;
};

enum class TTypeOperation {
    TO_Aucune,
    TO_Calcul,
    TO_Constante,
    TO_Courbe,
    TO_CourbeVersConstante,
    TO_ConstanteVersCourbe,
    TO_UnPointCourbe
};

// Analyses the name, prepares and compiles the formula on the engine (with the destination) and
// chooses the kind of operation. Returns the parser's text.
std::string PrepareCalculAvecAffectation(TClass_MoteurCacul& moteur, const std::string& aNom,
                                         const std::string& aFormule, TTypeOperation& aTypeOperation,
                                         TDestinationVariable& DestinationVariable);

// Runs the assignment and returns the text shown beside the line.
std::string CalculAvecAffectation(TClass_MoteurCacul& moteur, const std::string& aNom,
                                  const std::string& aFormule);

// The first curve binding of the engine whose curve is not the given one; nil when none.
const TJonctionVariable* PremiereJonctionAutre(const TClass_MoteurCacul& moteur, ICourbe2D* courbe);
