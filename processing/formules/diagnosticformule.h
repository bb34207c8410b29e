// Why a formula that does not compile fails, and where: a reading of the user's text (not of its
// rewritten form) that finds the first fault, for the error messages.
#pragma once

#include <functional>
#include <string>

struct TDiagnosticFormule {
    // Empty when no fault was found.
    std::string Raison;
    // Character of the user's text, from its first one that is not a blank (1; the length plus 1 for
    // its end).
    int Position = 0;
    explicit operator bool() const { return !Raison.empty(); }
};

// A name of variable (curve, constant, coefficient) the formula may use; null: every name.
using TNomConnu = std::function<bool(const std::string& nom)>;

// The curve whose abscissa bears that name (the case and final "_" aside), the curve named `courbe`
// first when it is one: the name to write before ".x"; empty when no curve's abscissa is so named.
using TAbscisseNommee = std::function<std::string(const std::string& nom, const std::string& courbe)>;

// The first fault of the formula: unbalanced parenthesis, missing operand, unknown function or
// variable, misplaced sign, unexpected character. An unknown name that is a curve's abscissa says how
// to write it ("EA1.x"), also written as the grid heads it ("Temps_ (EA1)").
TDiagnosticFormule DiagnostiqueFormule(const std::string& formule, const TNomConnu& nomConnu,
                                       const TAbscisseNommee& abscisse = {});

// Whether the formula language has a function of that name (any case).
bool FonctionDuLangage(const std::string& nom);

// "message : reason, position n"; the message alone without a diagnosis.
std::string MessageAvecDiagnostic(const std::string& message, const TDiagnosticFormule& d);

// Raises again the exception being handled, its message completed by the diagnosis and its kind and
// error code kept. Only inside a catch block.
[[noreturn]] void RelanceAvecDiagnostic(const TDiagnosticFormule& d);
