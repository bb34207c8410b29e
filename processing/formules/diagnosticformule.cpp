/*
 * Finds the first fault of a formula and gives its reason and character position, to complete the
 * message of an error already raised. A reader checks the balance of parentheses, cuts the text
 * into positioned tokens, then walks them by recursive descent from comparisons down to single
 * operands; it validates and computes nothing. A fault is thrown from any depth and turned into a
 * result at the single entry point of the reader. Names are judged through two callbacks of the
 * caller and a set of function names built once. The last function rethrows the exception being
 * handled with the diagnosis added to its text.
 */
#include "processing/formules/diagnosticformule.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/utf8.h"
#include "processing/formules/decoupeformule.h"
#include "processing/formules/langageformules.h"
#include "processing/formules/parser.h"
#include "shared/safecall.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <set>
#include <vector>

namespace {

std::string Majuscules(std::string s) {
    // Only ASCII letters change; the bytes of accented or Greek letters in UTF-8 stay as they are,
    // so names differing by the case of such a letter remain different.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool EstNom(char32_t c) {
    static const std::u32string noms = VersCodePoints(kCaracteresNom);
    return noms.find(c) != std::u32string::npos;
}

bool EstChiffre(char32_t c) {
    return c >= U'0' && c <= U'9';
}

std::string Remplace(std::string m, const std::string& valeur) {
    const size_t p = m.find("%s");
    if (p != std::string::npos) m.replace(p, 2, valeur);
    return m;
}

enum class TGenre { Nom, Operateur, DivMod, Ouvrante, Fermante, PointVirgule, Comparaison, Cite, Autre, Fin };

struct TJeton {
    TGenre Genre = TGenre::Fin;
    std::string Texte;
    // 1-based character of the user's text.
    int Position = 0;
};

// A fault found: the reading stops at the first.
struct TFaute {
    std::string Raison;
    int Position;
};

bool EstNombre(const std::string& t) {
    // The decimal comma counts as a point, and the whole text must be consumed: "1,5" is a number,
    // while "2 U" is not because the reading stops after the 2.
    std::string s = t;
    for (char& c : s)
        if (c == ',') c = '.';
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

class TLecteur {
public:
    // Positions count from the formula's first character that is not a blank.
    TLecteur(const std::string& formule, const TNomConnu& nomConnu, const TAbscisseNommee& abscisse)
        : T(VersCodePoints(formule)), Connu(nomConnu), Abscisse(abscisse) {
        size_t debut = 0;
        while (debut < T.size() && (T[debut] == U' ' || T[debut] == U'\t'))
            ++debut;
        T.erase(0, debut);
    }

    TDiagnosticFormule Lit() {
        try {
            Parentheses();
            Decoupe();
            // Only the end token is there: an empty or blank formula has no fault to report.
            if (Jetons.size() == 1) return {};
            Expression();
            const TJeton& j = Courant();
            // A complete expression must reach the end token; in "(a)(b)" the second parenthesis
            // is left over and reported as a missing operator.
            if (j.Genre != TGenre::Fin) Inattendu(j);
        } catch (const TFaute& f) {
            return {f.Raison, f.Position};
        } catch (const std::exception&) {
            // A name that could not be looked up: no diagnosis rather than another error.
        }
        return {};
    }

private:
    // Unwinds the whole descent up to Lit. Since it never returns, callers need no break or return
    // after it.
    [[noreturn]] static void Faute(const std::string& raison, int position) { throw TFaute{raison, position}; }

    // One past the last character, where something missing at the end is reported: 3 for "(a".
    int Fin() const { return static_cast<int>(T.size()) + 1; }

    // The balance first, as the parser checks it before anything else; quoted texts left aside.
    void Parentheses() const {
        int profondeur = 0;
        bool cite = false;
        for (size_t i = 0; i < T.size(); ++i) {
            // A doubled quote toggles twice and so changes nothing, and an unclosed one hides the
            // parentheses after it.
            if (T[i] == U'\'') cite = !cite;
            if (cite) continue;
            if (T[i] == U'(') ++profondeur;
            if (T[i] == U')' && --profondeur < 0)
                Faute(i18n::_("parenthèse fermante sans parenthèse ouvrante"), static_cast<int>(i) + 1);
        }
        if (profondeur > 0) Faute(i18n::_("parenthèse fermante attendue"), Fin());
    }

    void Ajoute(TGenre g, const std::u32string& texte, size_t debut) {
        Jetons.push_back({g, VersUtf8(texte), static_cast<int>(debut) + 1});
    }

    // A run of name characters: a name (blanks inside allowed) or a number, its words DIV and MOD
    // between blanks apart.
    void AjouteNom(size_t a, size_t b) {
        // debutNom equal to b means that no name is pending. Successive words extend the pending
        // name, which keeps its inner blanks and loses the trailing ones.
        size_t debutNom = b, finNom = b;
        auto vide = [&] {
            if (debutNom < finNom) Ajoute(TGenre::Nom, T.substr(debutNom, finNom - debutNom), debutNom);
            debutNom = finNom = b;
        };
        for (size_t i = a; i < b;) {
            if (T[i] == U' ') {
                ++i;
                continue;
            }
            size_t e = i;
            while (e < b && T[e] != U' ')
                ++e;
            const std::string mot = Majuscules(VersUtf8(T.substr(i, e - i)));
            // The neighbours are looked up in the whole text, not in the run, because Decoupe
            // skips blanks before a run: in "(a) DIV 2" the blank before DIV lies outside it. "U1
            // DIV 2" gives U1, DIV and 2, while a MOD ending the formula stays part of a name.
            const bool entreBlancs = i > 0 && T[i - 1] == U' ' && e < T.size() && T[e] == U' ';
            if ((mot == "DIV" || mot == "MOD") && entreBlancs) {
                vide();
                Ajoute(TGenre::DivMod, T.substr(i, e - i), i);
            } else {
                if (debutNom == b) debutNom = i;
                finNom = e;
            }
            i = e;
        }
        vide();
    }

    void Decoupe() {
        size_t i = 0;
        while (i < T.size()) {
            const char32_t c = T[i];
            if (c == U'\r' || c == U'\n' || c == U'\t' || c == U' ') {
                ++i;
                continue;
            }
            if (EstNom(c)) {
                size_t b = i;
                while (b < T.size() && EstNom(T[b]))
                    ++b;
                // A number's exponent sign: 1e-3.
                if (b + 1 < T.size() && (T[b] == U'-' || T[b] == U'+') && EstChiffre(T[b + 1]) &&
                    (T[b - 1] == U'e' || T[b - 1] == U'E') && EstChiffre(T[i])) {
                    // The run must begin with a digit, so "1e-3" is one number while "Ue-3" stays
                    // a subtraction.
                    b += 1;
                    while (b < T.size() && EstNom(T[b]))
                        ++b;
                }
                AjouteNom(i, b);
                i = b;
                // An index sticks to its name.
                if (i < T.size() && T[i] == U'[' && !Jetons.empty() && Jetons.back().Genre == TGenre::Nom) {
                    const size_t f = T.find(U']', i);
                    if (f == std::u32string::npos) Faute(i18n::_("crochet fermant attendu"), Fin());
                    Jetons.back().Texte += VersUtf8(T.substr(i, f + 1 - i));
                    i = f + 1;
                }
                continue;
            }
            switch (c) {
            case U'+':
            case U'-':
            case U'*':
            case U'/':
            case U'^':
                Ajoute(TGenre::Operateur, T.substr(i, 1), i);
                ++i;
                break;
            case U'(':
                Ajoute(TGenre::Ouvrante, T.substr(i, 1), i);
                ++i;
                break;
            case U')':
                Ajoute(TGenre::Fermante, T.substr(i, 1), i);
                ++i;
                break;
            case U';':
                Ajoute(TGenre::PointVirgule, T.substr(i, 1), i);
                ++i;
                break;
            case U'<':
            case U'>':
            case U'=': {
                size_t n = 1;
                // Two characters are taken for "<=", ">=", "==" and "<>", otherwise one.
                if (i + 1 < T.size() && (T[i + 1] == U'=' || (c == U'<' && T[i + 1] == U'>'))) n = 2;
                Ajoute(TGenre::Comparaison, T.substr(i, n), i);
                i += n;
                break;
            }
            case U'\'': {
                const size_t f = T.find(U'\'', i + 1);
                // An unclosed quoted text runs to the end of the formula.
                const size_t b = f == std::u32string::npos ? T.size() : f + 1;
                Ajoute(TGenre::Cite, T.substr(i, b - i), i);
                i = b;
                break;
            }
            default:
                Ajoute(TGenre::Autre, T.substr(i, 1), i);
                ++i;
            }
        }
        // The end token lets Courant be read without a bounds check. Primaire may consume it, but
        // then throws before anything looks further.
        Jetons.push_back({TGenre::Fin, std::string(), Fin()});
    }

    const TJeton& Courant() const { return Jetons[Index]; }
    const TJeton& Prend() { return Jetons[Index++]; }

    [[noreturn]] void Inattendu(const TJeton& j) const {
        // Called where an operand has just been completed, hence the missing operator as the
        // default reason.
        switch (j.Genre) {
        case TGenre::Fermante:
            Faute(i18n::_("parenthèse fermante sans parenthèse ouvrante"), j.Position);
        case TGenre::Autre:
            Faute(Remplace(i18n::_("caractère inattendu « %s »"), j.Texte), j.Position);
        default:
            Faute(i18n::_("opérateur attendu"), j.Position);
        }
    }

    void Expression() {
        // Comparisons bind loosest and may be chained, as in a<b<c.
        Somme();
        while (Courant().Genre == TGenre::Comparaison) {
            Prend();
            Somme();
        }
    }

    void Somme() {
        Terme();
        while (Courant().Genre == TGenre::Operateur && (Courant().Texte == "+" || Courant().Texte == "-")) {
            Prend();
            Terme();
        }
    }

    void Terme() {
        Facteur(false);
        while ((Courant().Genre == TGenre::Operateur && (Courant().Texte == "*" || Courant().Texte == "/")) ||
               Courant().Genre == TGenre::DivMod) {
            Prend();
            Facteur(true);
        }
    }

    // A sign may only open an operand that stands first (a*-b is refused; a*(-b) is not).
    void Facteur(bool apresOperateur) {
        const TJeton& j = Courant();
        if (j.Genre == TGenre::Operateur && (j.Texte == "-" || j.Texte == "+")) {
            // The flag is needed after DIV and MOD, whose kind is not Operateur; the look at the
            // previous token catches "a+-b", where Somme calls Terme without a flag. "a<-b" and
            // "(-b)" pass. For "a*-b" the position is that of the sign, 3.
            if (apresOperateur || (Index > 0 && Jetons[Index - 1].Genre == TGenre::Operateur))
                Faute(i18n::_("signe après un opérateur : le mettre entre parenthèses"), j.Position);
            Prend();
            Facteur(true);
            return;
        }
        Primaire();
        if (Courant().Genre == TGenre::Operateur && Courant().Texte == "^") {
            Prend();
            // The exponent is a Primaire, so a sign there is refused as a missing operand: a^(-2)
            // passes, a^-2 does not. In "a^b^c" the second "^" is reported, at position 4.
            Primaire();
            if (Courant().Genre == TGenre::Operateur && Courant().Texte == "^")
                Faute(i18n::_("puissance de puissance : écrire (a^b)^c"), Courant().Position);
        }
    }

    void Primaire() {
        const TJeton j = Prend();
        switch (j.Genre) {
        case TGenre::Nom:
            if (Courant().Genre == TGenre::Ouvrante) {
                if (!FonctionDuLangage(j.Texte)) {
                    // "Temps_ (EA1)", as the grid heads a curve's abscissa.
                    std::string courbe;
                    // Index stands on the opening parenthesis here, so the name and the closing
                    // one are the next two tokens. A longer content leaves the curve name empty.
                    if (Index + 2 < Jetons.size() && Jetons[Index + 1].Genre == TGenre::Nom &&
                        Jetons[Index + 2].Genre == TGenre::Fermante)
                        courbe = Jetons[Index + 1].Texte;
                    // Throws when the caller knows the name as an abscissa; otherwise it returns
                    // and the general fault below applies. The more precise reason must therefore
                    // be tried first.
                    AbscisseNommee(j, courbe);
                    Faute(Remplace(i18n::_("fonction inconnue « %s »"), j.Texte), j.Position);
                }
                Prend();
                Arguments(j.Texte);
                return;
            }
            // A name token is never empty, so its first byte can be read. The cast keeps a UTF-8
            // lead byte from becoming a negative value.
            if (EstChiffre(static_cast<char32_t>(static_cast<unsigned char>(j.Texte[0]))) ||
                j.Texte[0] == '.' || j.Texte[0] == ',') {
                if (!EstNombre(j.Texte)) {
                    // "2 U" is reported as a missing operator, while "2U", having no blank, goes
                    // on to the incorrect number.
                    OperateurManquant(j);
                    Faute(Remplace(i18n::_("nombre incorrect « %s »"), j.Texte), j.Position);
                }
                return;
            }
            // Without a lookup function no variable name is refused.
            if (Connu && !Connu(j.Texte)) {
                OperateurManquant(j);
                AbscisseNommee(j, std::string());
                Faute(Remplace(i18n::_("variable inconnue « %s »"), j.Texte), j.Position);
            }
            return;
        case TGenre::Ouvrante:
            Expression();
            if (Courant().Genre != TGenre::Fermante) {
                if (Courant().Genre == TGenre::Fin) Faute(i18n::_("parenthèse fermante attendue"), Courant().Position);
                Inattendu(Courant());
            }
            Prend();
            return;
        case TGenre::Cite:
            return;
        case TGenre::Autre:
            Faute(Remplace(i18n::_("caractère inattendu « %s »"), j.Texte), j.Position);
        default:
            // The end token arrives here too: "a*" lacks its operand at position 3.
            Faute(i18n::_("opérande attendu"), j.Position);
        }
    }

    // Operands side by side ("U1 U2", "2 U"): a name with blanks whose first words are an operand
    // lacks the operator after them.
    void OperateurManquant(const TJeton& j) const {
        // The longest beginning is tried first. With only U1 known, "U1 U2 U3" tries "U1 U2", then
        // "U1", and reports the position of U2, the fourth character. When no beginning is an
        // operand it returns and the caller reports its own fault.
        for (size_t p = j.Texte.rfind(' '); p != std::string::npos && p > 0; p = j.Texte.rfind(' ', p - 1)) {
            std::string debut = j.Texte.substr(0, p);
            while (!debut.empty() && debut.back() == ' ')
                debut.pop_back();
            if (debut.empty() || !(EstNombre(debut) || (Connu && Connu(debut)))) continue;
            const size_t suite = j.Texte.find_first_not_of(' ', p);
            // Offsets in Texte are bytes whereas positions count characters, so the beginning is
            // converted before being measured.
            Faute(i18n::_("opérateur attendu"),
                  j.Position + static_cast<int>(VersCodePoints(j.Texte.substr(0, suite)).size()));
        }
    }

    // A name that is a curve's abscissa: how to write it.
    void AbscisseNommee(const TJeton& j, const std::string& courbe) const {
        if (!Abscisse) return;
        const std::string nom = Rogne(j.Texte);
        const std::string ecrire = Abscisse(nom, Rogne(courbe));
        // An empty answer means that the name is not an abscissa.
        if (ecrire.empty()) return;
        std::string m = i18n::_("« %s » est l'abscisse d'une courbe : écrivez %s.x");
        const size_t p = m.find("%s");
        if (p == std::string::npos) return;
        m.replace(p, 2, nom);
        // The search resumes after the inserted name, so nothing inside that name can be taken for
        // the second placeholder.
        const size_t q = m.find("%s", p + nom.size());
        if (q != std::string::npos) m.replace(q, 2, ecrire);
        Faute(m, j.Position);
    }

    static std::string Rogne(const std::string& s) {
        const size_t a = s.find_first_not_of(' ');
        return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
    }

    // "f()" for a function that needs an argument.
    static bool ArgumentRequis(const std::string& fonction) {
        std::string f = Majuscules(fonction);
        while (!f.empty() && f.back() == ' ')
            f.pop_back();
        // A listed function accepts "f()" when it has no argument or only optional ones.
        for (const auto& e : ElementsLangage())
            if (Majuscules(e.Nom) == f)
                return std::any_of(e.Arguments.begin(), e.Arguments.end(), [](const auto& a) { return !a.Facultatif; });
        // The parser's own functions take one or two.
        return true;
    }

    void Arguments(const std::string& fonction) {
        // The opening parenthesis is already consumed. Arguments are full expressions separated by
        // ";", and their number is not checked against the function.
        if (Courant().Genre == TGenre::Fermante && ArgumentRequis(fonction))
            Faute(i18n::_("argument attendu"), Courant().Position);
        if (Courant().Genre != TGenre::Fermante) {
            Expression();
            while (Courant().Genre == TGenre::PointVirgule) {
                Prend();
                Expression();
            }
        }
        if (Courant().Genre == TGenre::Fermante) {
            Prend();
            return;
        }
        if (Courant().Genre == TGenre::Fin) Faute(i18n::_("parenthèse fermante attendue"), Courant().Position);
        Inattendu(Courant());
    }

    std::u32string T;
    // Both callbacks are held by reference, so the reader must not outlive the arguments given to
    // its constructor.
    const TNomConnu& Connu;
    const TAbscisseNommee& Abscisse;
    std::vector<TJeton> Jetons;
    size_t Index = 0;
};

const std::set<std::string>& FonctionsDuLangage() {
    static const std::set<std::string> noms = [] {
        std::set<std::string> r;
        TParser p;
        for (const auto& n : p.NomsFonctions())
            r.insert(Majuscules(n));
        for (const auto& e : ElementsLangage()) {
            // An element with neither arguments nor engine names is not a function, so writing it
            // before a parenthesis is a fault.
            if (!e.Arguments.empty() || !e.NomsMoteur.empty()) r.insert(Majuscules(e.Nom));
            for (const auto& n : e.NomsMoteur)
                r.insert(Majuscules(n));
        }
        // Names the rewriting knows by their argument forms.
        for (const char* n : {"TRIERX", "TRIERY", "TRIER", "SI", "IN", "OUT", "NUMPOINT", "TABLE", "DER2"})
            r.insert(n);
        return r;
    }();
    return noms;
}

} // namespace

bool FonctionDuLangage(const std::string& nom) {
    // Trailing blanks and ASCII case do not count, matching the upper-case names of the set.
    std::string n = nom;
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    return FonctionsDuLangage().count(Majuscules(n)) > 0;
}

TDiagnosticFormule DiagnostiqueFormule(const std::string& formule, const TNomConnu& nomConnu,
                                       const TAbscisseNommee& abscisse) {
    return TLecteur(formule, nomConnu, abscisse).Lit();
}

std::string MessageAvecDiagnostic(const std::string& message, const TDiagnosticFormule& d) {
    // Without a fault the message comes back unchanged; with one it reads "message : reason,
    // position 3".
    if (!d) return message;
    return message + " : " + d.Raison + ", " + i18n::_("position") + " " + std::to_string(d.Position);
}

void RelanceAvecDiagnostic(const TDiagnosticFormule& d) {
    try {
        // Rethrows the exception being handled, so this function must be called from a catch
        // block; with none active the program terminates. A type not listed below goes on
        // unchanged.
        throw;
    } catch (const EOleSysError& e) {
        // A new exception is built because the text changes; the code, help context, source and
        // help file have to be carried over by hand.
        EOleSysError r(MessageAvecDiagnostic(e.what(), d), e.ErrorCode, e.HelpContext);
        r.Source = e.Source;
        r.HelpFile = e.HelpFile;
        throw r;
    } catch (const EExpressionHasBlanks& e) {
        throw EExpressionHasBlanks(MessageAvecDiagnostic(e.what(), d));
    } catch (const EExpressionTooComplex& e) {
        throw EExpressionTooComplex(MessageAvecDiagnostic(e.what(), d));
    } catch (const ETooManyNestings& e) {
        throw ETooManyNestings(MessageAvecDiagnostic(e.what(), d));
    } catch (const EMissMatchingBracket& e) {
        throw EMissMatchingBracket(MessageAvecDiagnostic(e.what(), d));
    } catch (const EBadName& e) {
        throw EBadName(MessageAvecDiagnostic(e.what(), d));
    } catch (const EParserInternalError& e) {
        throw EParserInternalError(MessageAvecDiagnostic(e.what(), d));
    } catch (const EMathParserError& e) {
        // Handlers are tried in order, so a type must stand before any base class of it, or its
        // exceptions would leave as the base type.
        throw EMathParserError(MessageAvecDiagnostic(e.what(), d));
    }
}
