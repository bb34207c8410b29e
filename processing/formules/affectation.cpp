/*
 * Runs a line of the form name = formula, or a formula alone, and returns the text shown to the
 * user. A first step resolves the name, hands the formula to the engine and classifies the
 * operation by two questions: is the result a scalar or a curve, and what does the name designate
 * already. Replacing a scalar by a curve, or the reverse, then needs the user's consent, which
 * turns the operation into a plain assignment or into nothing. A final switch calculates and
 * stores. The static initialiser at the end installs this path in the engine.
 */
#include "processing/formules/affectation.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/arrondie/arrondie.h"
#include "processing/formules/diagnosticformule.h"
#include "processing/formules/fonctionsspeciales.h"
#include "processing/formules/moteurcalcul.h"
#include "processing/racine/etattraitement.h"
#include "shared/constantes.h"
#include "shared/edition.h"

#include <cmath>
#include <memory>

namespace {

std::string Rogne(const std::string& s) {
    // Drops spaces and control characters at both ends. The unsigned casts matter: the bytes of an
    // accented UTF-8 letter would be negative in a signed char and be cut as blanks.
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

// ".x" becomes "_X", whatever the case.
std::string AbscisseSoulignee(std::string s) {
    // Every occurrence is replaced, not just a final one, and the length does not change: "U.x"
    // gives "U_X".
    for (size_t p = 0; p + 1 < s.size(); ++p)
        if (s[p] == '.' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
            s[p] = '_';
            s[p + 1] = 'X';
        }
    return s;
}

ComPtr<IConstantes> Constantes() {
    // Null when no document is open; callers must test it.
    ComPtr<IConstantes> c;
    if (IEdition* e = etat_traitement::Edition()) OleCheck(e->Constantes(c.Put()));
    return c;
}
ComPtr<ICourbes2D> Courbes() {
    ComPtr<ICourbes2D> c;
    if (IEdition* e = etat_traitement::Edition()) OleCheck(e->Courbes(c.Put()));
    return c;
}

std::string Notation(double v) {
    std::string r;
    // Prefers the shared rounding object and falls back on a default one when there is none.
    if (TArrondie* a = TArrondie::Partage()) {
        OleCheck(a->Notation(v, &r));
    } else {
        TArrondie local;
        OleCheck(local.Notation(v, &r));
    }
    return r;
}

// Asks the user to confirm with OK or Cancel; no document or no answer means Cancel.
bool Confirme(const std::string& texte) {
    IEdition* e = etat_traitement::Edition();
    if (!e) return false;
    constexpr int32_t kConfirmation = 3;
    constexpr int32_t kOKAnnuler = (1 << 2) | (1 << 3);
    int32_t reponse = 0, reserve = 0;
    WordBool accepte = WB_FALSE;
    std::string valeur;
    OleCheck(e->QuestionReponse(0, kConfirmation, kOKAnnuler, texte, &reponse, &accepte, &valeur, &reserve));
    // An answer left at 0 counts as a refusal. The other output variables only satisfy the call
    // and are not read.
    return reponse == 1;
}

int32_t NbValeurs(ICourbe1D* c) {
    int32_t n = 0;
    // A missing curve counts as having no values.
    if (c) OleCheck(c->Get_NbData(&n));
    return n;
}

bool UneValeurDefinie(ICourbe1D* c) {
    int32_t n = 0;
    if (c) OleCheck(c->NbDataSansNan(&n));
    return n > 0;
}

// Gives the destination's abscissa the formula's point count and, when the counts agree, the
// source's values.
void AbscisseDepuis(ICourbe1D* source, ICourbe1D* abscisse, int32_t nbPoint) {
    OleCheck(abscisse->Set_NbData(nbPoint));
    if (NbValeurs(source) != nbPoint) return;
    for (int32_t i = 0; i < nbPoint; ++i) {
        double v = 0;
        OleCheck(source->Get_Valeur(i, &v));
        // Set_Valeur takes the value first and the index second, the reverse of Get_Valeur. Both
        // types convert implicitly, so swapped arguments would still compile.
        OleCheck(abscisse->Set_Valeur(v, i));
    }
}

} // namespace

const TJonctionVariable* PremiereJonctionAutre(const TClass_MoteurCacul& moteur, ICourbe2D* courbe) {
    // Skips the destination itself, so that A = A + B finds B. The pointer returned belongs to the
    // engine's junction and must not be deleted or kept beyond it.
    for (const auto& j : moteur.Jonctions())
        if (j->Courbe2D && j->Courbe2D.Get() != courbe) return j.get();
    return nullptr;
}

std::string PrepareCalculAvecAffectation(TClass_MoteurCacul& moteur, const std::string& aNom,
                                         const std::string& aFormule, TTypeOperation& aTypeOperation,
                                         TDestinationVariable& DestinationVariable) {
    // Filled only when there is a name; without one the caller's structure stays as given, which
    // is why a fresh one is passed.
    TDestinationVariable& d = DestinationVariable;
    const bool nomme = !aNom.empty();
    if (nomme) {
        TReferenceCourbe ref = AnalyseReference(aNom);
        d.NomOK = ref.Nom;
        d.OffsetIndex = ref.OffsetIndex;
        d.IndexAbsolue = ref.IndexAbsolue;
        d.VariableX = ref.VariableX;
        d.C1D = ref.Courbe;
        d.C2D = ref.Courbe2D;
    }
    bool estConstante = false;
    if (nomme) {
        ComPtr<IConstantes> constantes = Constantes();
        WordBool existe = WB_FALSE;
        // Looks up the whole name as given, not the NomOK extracted from the reference.
        if (constantes) OleCheck(constantes->Existe(aNom, &existe));
        estConstante = existe != WB_FALSE;
    }
    // A single point of a curve is treated like a constant: neither can hold a curve result
    // without a confirmed replacement.
    const bool constanteOuPoint = (nomme && estConstante) || d.IndexAbsolue;
    const bool existante = nomme && d.C1D;

    ComPtr<ICourbe1D> abscisse;
    if (d.C2D) OleCheck(d.C2D->Get_X(abscisse.Put()));
    // The formula must be set before the point count is asked for; -1 is the engine's sign for a
    // scalar result.
    moteur.SetFormule(aFormule, d.C1D.Get(), d.C2D.Get());
    const bool scalaire = moteur.FournirNbpoint() == -1;

    // The order of the tests matters. A scalar for an existing curve goes to one point if the
    // reference has an absolute index, otherwise it would replace the curve and needs consent. A
    // scalar for a name that is only a constant falls through to TO_Constante and overwrites it
    // without a question. A curve without a name gives TO_Aucune, hence an empty result.
    if (scalaire && !nomme)
        aTypeOperation = TTypeOperation::TO_Calcul;
    else if (!nomme)
        aTypeOperation = TTypeOperation::TO_Aucune;
    else if (scalaire && existante && d.IndexAbsolue)
        aTypeOperation = TTypeOperation::TO_UnPointCourbe;
    else if (scalaire && existante)
        aTypeOperation = TTypeOperation::TO_ConstanteVersCourbe;
    else if (!scalaire && constanteOuPoint)
        aTypeOperation = TTypeOperation::TO_CourbeVersConstante;
    else if (scalaire)
        aTypeOperation = TTypeOperation::TO_Constante;
    else
        aTypeOperation = TTypeOperation::TO_Courbe;
    return moteur.Parser().Expression();
}

std::string CalculAvecAffectation(TClass_MoteurCacul& moteur, const std::string& aNom,
                                  const std::string& aFormule) {
    // The user runs this line: in and out may drive the card.
    TPortsCarteAutorises ports;
    // Messages show the name as the user typed it; lookups and storage use the trimmed form with
    // "_X".
    const std::string nomAffiche = aNom;
    const std::string nom = AbscisseSoulignee(Rogne(aNom));
    // Nothing after "=": an error of its line, never 0.
    if (Rogne(aFormule).empty()) {
        // Raised and caught at once so that RelanceAvecDiagnostic runs inside a handler, with this
        // error as the current exception.
        try {
            LeveErreurNiveau1(i18n::_("Erreur dans la formule"));
        } catch (...) {
            RelanceAvecDiagnostic({i18n::_("opérande attendu"), 1});
        }
    }
    auto destination = std::make_unique<TDestinationVariable>();
    TTypeOperation type = TTypeOperation::TO_Aucune;
    PrepareCalculAvecAffectation(moteur, nom, aFormule, type, *destination);
    std::string resultat;

    // Both replacement cases are settled before the switch. Acceptance changes the type to a plain
    // assignment; refusal sets TO_Aucune, for which the switch does nothing, so the "non modifié"
    // text is returned.
    if (type == TTypeOperation::TO_CourbeVersConstante) {
        if (Confirme(i18n::_("Attention, le scalaire ") + "\"" + nomAffiche + "\"" +
                     i18n::_(" existe déjà et sera remplacé par une courbe. Voulez-vous continuer ?"))) {
            if (ComPtr<IConstantes> constantes = Constantes()) {
                int32_t index = -1;
                OleCheck(constantes->IndexConstante(nom, &index));
                // A negative index means there is no constant to delete, as can happen when the
                // target was a single curve point.
                if (index >= 0) OleCheck(constantes->Supprime(index));
            }
            type = TTypeOperation::TO_Courbe;
        } else {
            resultat = nomAffiche + i18n::_(" non modifié");
            type = TTypeOperation::TO_Aucune;
        }
    } else if (type == TTypeOperation::TO_ConstanteVersCourbe) {
        if (Confirme(i18n::_("Attention, la courbe ") + "\"" + nomAffiche + "\"" +
                     i18n::_(" existe déjà et sera remplacée par un scalaire. Voulez-vous continuer ?"))) {
            if (ComPtr<ICourbes2D> courbes = Courbes())
                OleCheck(courbes->SupprimerCourbe(destination->C2D.Get()));
            type = TTypeOperation::TO_Constante;
        } else {
            resultat = nomAffiche + i18n::_(" non modifié");
            type = TTypeOperation::TO_Aucune;
        }
    }

    switch (type) {
    case TTypeOperation::TO_Calcul:
        resultat = Notation(moteur.CalculConstante());
        break;
    case TTypeOperation::TO_Constante: {
        const double valeur = moteur.CalculConstante();
        ComPtr<IConstantes> constantes = Constantes();
        if (!constantes) LeveErreurType<EOperation>();
        OleCheck(constantes->AjouteConstante(nom, valeur));
        // Read back after storing, so that the text shows what the constants really hold.
        double relue = valeur;
        OleCheck(constantes->Get_ValeurParNom(nom, &relue));
        resultat = nomAffiche + " = " + Notation(relue);
        break;
    }
    case TTypeOperation::TO_Courbe: {
        TDestinationVariable& d = *destination;
        if (!d.C2D) {
            ComPtr<ICourbes2D> courbes = Courbes();
            if (!courbes) LeveErreurType<EPasDeCourbe>();
            std::string nomX, uniteX;
            // A new curve takes its abscissa name and unit from the first variable of the formula;
            // both stay empty when there is none.
            if (!moteur.Jonctions().empty() && moteur.Jonctions().front()->CourbeX) {
                ICourbe1D* x = moteur.Jonctions().front()->CourbeX.Get();
                OleCheck(x->Get_Nom(&nomX));
                OleCheck(x->Get_Unite(&uniteX));
            }
            OleCheck(courbes->CreationCourbe2DEx(d.NomOK, nomX, "", uniteX, 0, WB_FALSE,
                                                 d.VariableX ? WB_TRUE : WB_FALSE, d.C2D.Put()));
            if (!d.C2D) LeveErreurType<EImpossibleCreer>();
            d.C1D = nullptr;
            // The result goes into one column of the new curve, X or Y according to the reference.
            OleCheck(d.VariableX ? d.C2D->Get_X(d.C1D.Put()) : d.C2D->Get_Y(d.C1D.Put()));
        } else if (d.VariableX) {
            OleCheck(d.C2D->Set_AvecX(WB_TRUE));
        }
        // Given again here because a curve created just above did not exist when SetFormule
        // received its destination.
        moteur.SetDestination(d.C1D.Get());
        try {
            moteur.calcul(true, 0, 0);
        } catch (const EArretUtilisateur&) {
            throw;
        } catch (const std::exception&) {
            resultat = i18n::_("Erreur de calcul");
            // Leaves the switch, skipping the abscissa and the count; a curve created above is not
            // removed.
            break;
        }
        const int32_t nbPoint = moteur.FournirNbpoint();
        // When Y was calculated, the abscissa comes from the first other curve of the formula, if
        // that curve uses its X. For B = 2 * A, B takes A's abscissas.
        if (!d.VariableX) {
            const TJonctionVariable* s = PremiereJonctionAutre(moteur, d.C2D.Get());
            WordBool avecX = WB_FALSE;
            if (s) OleCheck(s->Courbe2D->Get_AvecX(&avecX));
            if (s && avecX) {
                ComPtr<ICourbe1D> sx, sy, dx;
                OleCheck(s->Courbe2D->Get_X(sx.Put()));
                OleCheck(s->Courbe2D->Get_Y(sy.Put()));
                OleCheck(d.C2D->Get_X(dx.Put()));
                // X is preferred; Y stands in when X holds nothing but undefined values, and with
                // neither the abscissa is left alone.
                ICourbe1D* modele = UneValeurDefinie(sx.Get())   ? sx.Get()
                                    : UneValeurDefinie(sy.Get()) ? sy.Get()
                                                                 : nullptr;
                if (modele && dx) {
                    AbscisseDepuis(modele, dx.Get(), nbPoint);
                    OleCheck(d.C2D->Set_AvecX(WB_TRUE));
                }
            }
        }
        resultat = "[" + std::to_string(nbPoint) + "]";
        // With 100 points of which 3 are undefined, the text is "3 indéfini(s) [100]"; with none
        // undefined it is "[100]".
        if (moteur.NbPointNan() > 0)
            resultat = std::to_string(moteur.NbPointNan()) + " " + i18n::_("indéfini(s)") + " " + resultat;
        break;
    }
    case TTypeOperation::TO_UnPointCourbe: {
        const double valeur = moteur.CalculConstante();
        // Points are numbered from 1 for the user and from 0 in the curve: point 1 is written at
        // index 0, and 0 or less is refused.
        if (destination->OffsetIndex < 1) LeveErreurType<ENumPointIncorrect>();
        OleCheck(destination->C1D->Set_Valeur(valeur, destination->OffsetIndex - 1));
        resultat = nomAffiche + " = " + Notation(valeur);
        break;
    }
    default:
        break;
    }
    destination.reset();
    return resultat;
}

namespace {
// Runs during static initialisation. The engine calls assignments through this hook, so it needs
// no direct call to the functions above.
[[maybe_unused]] const bool kInstalle = [] {
    TMoteurCalcul::InstalleAffectation(
        [](TClass_MoteurCacul& moteur, const std::string& nom, const std::string& formule) {
            return CalculAvecAffectation(moteur, nom, formule);
        });
    return true;
}();
} // namespace
