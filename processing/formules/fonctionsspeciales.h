// Formula functions computed once when a formula is prepared: operations on whole curves,
// generated signals, point counts of constante, rampe and table, and the card's logic ports.
#pragma once

#include "processing/formules/class_moteurcacul.h"

#include <string>
#include <vector>

// Number of the special call a token names (after "_X7496X_" when present), -1 for none.
enum TFonctionSpeciale {
    FCT_CONSTANTE,
    FCT_RAMPE,
    FCT_DERIV,
    FCT_DER2,
    FCT_FREQUENCE2,
    FCT_LISSAGE,
    FCT_PBAS,
    FCT_PHAUT,
    FCT_PBANDE,
    FCT_CRETEMAXI,
    FCT_CRETEMINI,
    FCT_INTEG,
    FCT_SEUIL,
    FCT_TRIER,
    FCT_IN,
    FCT_OUT,
    FCT_TEMPO,
    FCT_DEPHAS,
    FCT_PEIGNE,
    FCT_CRENEAU,
    FCT_TRIANGLE
};
int IndexFonctionSpeciale(const std::string& jeton);

// Computes every special call of the tokens in order and replaces each by a number or by the name
// of a parser variable bound to a temporary curve holding the result.
void DeveloppeAppelsSpeciaux(TClass_MoteurCacul& moteur, std::vector<std::string>& jetons);

// Generated signals of n points in the curve's ordinates (the curve has no abscissa of its own).
// Comb: p periods of n div p points (at least 1), each starting with w points at 1; all 0 when p = 0.
void GenerePeigne(ICourbe2D* c, int w, int p, int n);
// Gate: 1 at the points numbered (from 1) d to f, 0 elsewhere.
void GenereCreneau(ICourbe2D* c, int d, int f, int n);
// Triangle from a up to b at the middle (n / 2) and back down with the same slope.
void GenereTriangle(ICourbe2D* c, double a, double b, int n);
// Copies the abscissas, ordinates and own-abscissa flag of one curve into another.
void CopieCourbe2D(ICourbe2D* source, ICourbe2D* destination);
// Frequency of the ordinates Y against the abscissas X (period detection at its automatic level).
double FrequenceDeuxColonnes(ICourbe1D* y, ICourbe1D* x);
// Phase of V relative to U (degrees unless the library works in radians); 0 when their frequencies
// cannot be compared.
double DephasageCourbes(ICourbe2D* u, ICourbe2D* v);

// The card's logic ports are driven only while a user runs a formula (an assignment of the
// calculation sheet); formulas prepared while a document is opened or recomputed leave the card
// alone. The guard allows them for its lifetime.
class TPortsCarteAutorises {
public:
    TPortsCarteAutorises();
    ~TPortsCarteAutorises();
    TPortsCarteAutorises(const TPortsCarteAutorises&) = delete;
    TPortsCarteAutorises& operator=(const TPortsCarteAutorises&) = delete;
    static bool Autorises();

private:
    bool FAvant;
};
// Ports 0 and 1 read as inputs (port 0 + 16 x port 1); 0 without a card of two ports.
int LitPortsCarte();
// v rounded written on ports 0 (low 4 bits) and 1 (next 4 bits) and read back; v rounded without a
// card of two ports.
int EcritPortsCarte(double v);
