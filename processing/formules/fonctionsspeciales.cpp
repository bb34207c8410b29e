/*
 * Replaces the special function calls of a tokenised formula by numbers or by variables tied to
 * temporary curves. DeveloppeAppelsSpeciaux walks the tokens, IndexFonctionSpeciale recognises a
 * call, and the arguments packed in the token are read as curves, constants or numbers. A scalar
 * goes back as text, or through a parser variable when it is not finite; a curve gets a variable
 * and a junction added to the engine. Constants, curves and the card come from etat_traitement,
 * and the card's ports are used only while a TPortsCarteAutorises lives on the thread.
 */
#include "processing/formules/fonctionsspeciales.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/courbes/accescourbe.h"
#include "processing/courbes/traitementcourbe2d.h"
#include "processing/mesures/detectionperiode.h"
#include "processing/mesures/mesureauto.h"
#include "processing/racine/etattraitement.h"
#include "shared/carte.h"
#include "shared/constantes.h"
#include "shared/edition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <iterator>
#include <random>
#include <string_view>

using namespace acces_courbe;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
// Stands in a token between the packed arguments and the function's name, while kSeparateur stands
// between two arguments: A_hugy4882_B_X7496X_FCT_DERIV.
const std::string kMarqueNom = "_X7496X_";
const std::string kSeparateur = "_hugy4882_";
// Largest point count a formula may ask of a generated curve: a typing slip such as 1E9 must not
// take all the memory.
constexpr double kNbPointsMax = 10000000;

thread_local bool gPortsAutorises = false;

std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The search resumes after the inserted text, so a replacement that contains `de` is not replaced
// again. `de` must not be empty, or the loop would not end.
std::string RemplaceTout(std::string s, const std::string& de, const std::string& vers) {
    for (size_t p = 0; (p = s.find(de, p)) != std::string::npos; p += vers.size())
        s.replace(p, de.size(), vers);
    return s;
}

std::string Remplace1(const std::string& modele, const std::string& valeur) {
    return RemplaceTout(modele, "%s", valeur);
}

// NaN gives 0 and values beyond the int range are clamped, since casting them would be undefined.
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int ArrondiEntier(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(std::nearbyint(v));
}

std::mt19937& Hasard() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
int Aleatoire(int max) {
    return std::uniform_int_distribution<int>(0, max)(Hasard());
}

ComPtr<IConstantes> Constantes() {
    ComPtr<IConstantes> c;
    if (IEdition* e = etat_traitement::Edition()) OleCheck(e->Constantes(c.Put()));
    return c;
}
ComPtr<ICourbes2D> Courbes() {
    ComPtr<ICourbes2D> c;
    if (IEdition* e = etat_traitement::Edition()) OleCheck(e->Courbes(c.Put()));
    return c;
}

// The value of the document constant of that name.
bool ValeurConstante(const std::string& nom, double& v) {
    ComPtr<IConstantes> constantes = Constantes();
    if (!constantes || nom.empty()) return false;
    WordBool existe = WB_FALSE;
    OleCheck(constantes->Existe(nom, &existe));
    if (!existe) return false;
    OleCheck(constantes->Get_ValeurParNom(nom, &v));
    return true;
}

// A decimal number with a point or a comma, or NAN, INF, +INF, -INF.
bool LitReel(const std::string& texte, double& v) {
    std::string t = Majuscules(texte);
    for (char& c : t)
        if (c == ',') c = '.';
    if (t == "NAN") return v = kNaN, true;
    if (t == "INF" || t == "+INF") return v = std::numeric_limits<double>::infinity(), true;
    if (t == "-INF") return v = -std::numeric_limits<double>::infinity(), true;
    const char* debut = t.data();
    const char* fin = t.data() + t.size();
    // from_chars takes no leading plus sign, so it is skipped here. The test that follows on the
    // first character refuses words such as INFINITY, which from_chars would accept.
    if (debut != fin && *debut == '+') ++debut;
    if (debut == fin || !(std::isdigit(static_cast<unsigned char>(*debut)) || *debut == '-' || *debut == '.'))
        return false;
    const auto r = std::from_chars(debut, fin, v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == fin;
}

// A numeric argument: a constant's value, else the number, else NaN.
double ArgumentNumerique(const std::string& a) {
    double v = kNaN;
    if (ValeurConstante(a, v)) return v;
    if (LitReel(a, v)) return v;
    return kNaN;
}

// A curve argument, which must name a curve.
TReferenceCourbe ArgumentCourbe(const std::string& a) {
    TReferenceCourbe r = AnalyseReference(a);
    if (!r.Courbe2D || !r.Courbe) LeveErreurNiveau1(Remplace1(i18n::_("La courbe %s n'existe pas"), a));
    return r;
}

// A number written into the formula in place of a call.
std::string TexteNombre(double v) {
    char tampon[40];
    std::snprintf(tampon, sizeof tampon, "%.15g", v);
    std::string t = tampon;
    // The brackets keep the minus sign from meeting an operator: -3 put after "2-" gives "2-(-3)".
    return v < 0 ? "(" + t + ")" : t;
}

// The point count of constante, table or rampe: the tokens after the top-level ";" (constante,
// table) or inside the brackets (rampe) of the call that starts after token i.
int NombreDePoints(const std::vector<std::string>& jetons, size_t i, bool apresPointVirgule) {
    // Operators may share a token (";-"): the call is read character by character.
    std::string texte;
    // For constante, "(5;10)" drops "5", starts copying after ";" and stops at the closing bracket
    // with "10". For rampe copying starts at once, so "(100)" gives "100". Only a ";" at depth 1
    // starts the copy; one inside nested brackets is passed over.
    int profondeur = 0;
    bool dedans = !apresPointVirgule, fini = false;
    if (i + 1 < jetons.size() && !jetons[i + 1].empty() && jetons[i + 1][0] == '(') {
        for (size_t j = i + 1; j < jetons.size() && !fini; ++j)
            for (char ch : jetons[j]) {
                if (ch == '(') {
                    if (++profondeur == 1) continue;
                } else if (ch == ')') {
                    if (--profondeur == 0) {
                        fini = true;
                        break;
                    }
                } else if (ch == ';' && profondeur == 1 && !dedans) {
                    dedans = true;
                    continue;
                }
                if (dedans) texte += ch;
            }
    }
    double v = kNaN;
    if (!ValeurConstante(texte, v) && !LitReel(texte, v)) v = kNaN;
    // Written as a negation so that NaN fails too, which covers a missing bracket and an
    // expression such as "2*50", never calculated here. Comparing after rounding accepts
    // 10000000.4, which rounds to the limit itself.
    if (!(v >= 0 && std::nearbyint(v) <= kNbPointsMax))
        LeveErreurNiveau1(Remplace1(i18n::_("Erreur %s n'est pas une valeur correcte"), texte));
    return ArrondiEntier(v);
}

int ArgumentPoints(const std::string& a) {
    const double v = ArgumentNumerique(a);
    if (!(v >= 0 && std::nearbyint(v) <= kNbPointsMax))
        LeveErreurNiveau1(Remplace1(i18n::_("Erreur %s n'est pas une valeur correcte"), a));
    return ArrondiEntier(v);
}

ComPtr<ICourbe2D> CourbeTemporaire() {
    ComPtr<ICourbes2D> courbes = Courbes();
    if (!courbes) LeveErreurType<EPasDeCourbe>();
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->NouvelleCourbe2D(c.Put()));
    if (!c) LeveErreurType<EImpossibleCreer>();
    return c;
}

// Writes generated ordinates; the abscissa is the point number.
void EcritSignal(ICourbe2D* c, const std::vector<double>& y) {
    OleCheck(Requise(c)->Set_AvecX(WB_FALSE));
    std::vector<double> x(y.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    const int n = static_cast<int>(y.size());
    Remplacer(Abscisse(c).Get(), x.data(), n);
    Remplacer(Ordonnee(c).Get(), y.data(), n);
}

void NommeSignal(ICourbe2D* c, const std::string& prefixe) {
    OleCheck(Ordonnee(c)->Set_Nom(prefixe + std::to_string(Aleatoire(9999))));
    OleCheck(Abscisse(c)->Set_Nom("X"));
}

bool AuMoinsDeuxPorts(ICarte* carte, ComPtr<ILogiques>& p0, ComPtr<ILogiques>& p1) {
    if (!carte || !TPortsCarteAutorises::Autorises()) return false;
    TInfos infos;
    OleCheck(carte->Infos(&infos));
    if (infos.NombreLogique < 2) return false;
    OleCheck(carte->Logiques(0, p0.Put()));
    OleCheck(carte->Logiques(1, p1.Put()));
    return p0 && p1;
}

int LitDeuxPorts(ILogiques* p0, ILogiques* p1) {
    int32_t v0 = 0, v1 = 0;
    OleCheck(p0->Get_Valeur(&v0));
    OleCheck(p1->Get_Valeur(&v1));
    // Each port counts for four bits, the second being the high half: 5 and 3 give 5 + 16 * 3 =
    // 53.
    return v0 + 16 * v1;
}

} // namespace

// Keeps the earlier state so that scopes can nest: the end of an inner one restores the outer
// permission instead of withdrawing it. The flag is per thread, so an object must die on the
// thread that made it.
TPortsCarteAutorises::TPortsCarteAutorises() : FAvant(gPortsAutorises) {
    gPortsAutorises = true;
}
TPortsCarteAutorises::~TPortsCarteAutorises() {
    gPortsAutorises = FAvant;
}
bool TPortsCarteAutorises::Autorises() {
    return gPortsAutorises;
}

// Returns 0 when the ports are not allowed or number fewer than two, which the caller cannot tell
// from a reading of 0. Both ports are set to direction 0 before either is read.
int LitPortsCarte() {
    ComPtr<ILogiques> p0, p1;
    if (!AuMoinsDeuxPorts(etat_traitement::Carte(), p0, p1)) return 0;
    OleCheck(p0->Set_Direction(0));
    OleCheck(p1->Set_Direction(0));
    return LitDeuxPorts(p0.Get(), p1.Get());
}

// Returns the rounded value when the ports cannot be used, otherwise what they read back after the
// write. Only the low eight bits go out: 53 puts 5 and 3 on the ports, 300 puts 12 and 2.
int EcritPortsCarte(double v) {
    const int n = ArrondiEntier(v);
    ComPtr<ILogiques> p0, p1;
    if (!AuMoinsDeuxPorts(etat_traitement::Carte(), p0, p1)) return n;
    OleCheck(p0->Set_Direction(1));
    OleCheck(p1->Set_Direction(1));
    OleCheck(p0->Set_Valeur(n & 15));
    OleCheck(p1->Set_Valeur((n >> 4) & 15));
    return LitDeuxPorts(p0.Get(), p1.Get());
}

// The position in kNoms is the code that DeveloppeAppelsSpeciaux compares with the FCT_ constants,
// sometimes by ranges, so the table must keep their order. A token without the mark is compared
// whole; -1 means an ordinary token.
int IndexFonctionSpeciale(const std::string& jeton) {
    static constexpr std::string_view kNoms[] = {
        "FCT_CONSTANTE", "FCT_RAMPE",   "FCT_DERIV",   "FCT_DER2",      "FCT_FREQUENCE2", "FCT_LISSAGE",
        "FCT_PBAS",      "FCT_PHAUT",   "FCT_PBANDE",  "FCT_CRETEMAXI", "FCT_CRETEMINI",  "FCT_INTEG",
        "FCT_SEUIL",     "FCT_TRIER",   "FCT_IN",      "FCT_OUT",       "FCT_TEMPO",      "FCT_DEPHAS",
        "FCT_PEIGNE",    "FCT_CRENEAU", "FCT_TRIANGLE"};
    const size_t p = jeton.find(kMarqueNom);
    const std::string_view nom =
        p == std::string::npos ? std::string_view(jeton) : std::string_view(jeton).substr(p + kMarqueNom.size());
    // Letter case ignored, with no copy: most tokens differ from every name at once.
    auto egal = [&](std::string_view modele) {
        if (nom.size() != modele.size()) return false;
        for (size_t i = 0; i < nom.size(); ++i) {
            const char c = nom[i];
            if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != modele[i]) return false;
        }
        return true;
    };
    for (int k = 0; k < static_cast<int>(std::size(kNoms)); ++k)
        if (egal(kNoms[k])) return k;
    return -1;
}

// Cuts the signal into periods of d = n / p points and sets the first w of each to 1. With w = 2,
// p = 3, n = 12, d is 4 and the signal is 1100 three times. When p does not divide n a partial
// period follows: n = 10, p = 3 starts a fourth at point 9. p = 0 gives a flat zero.
void GenerePeigne(ICourbe2D* c, int w, int p, int n) {
    std::vector<double> y(static_cast<size_t>(std::max(n, 0)), 0.0);
    if (p != 0) {
        // At least 1: with p greater than n the quotient is 0, and `i % d` would be undefined.
        const int d = std::max(n / p, 1);
        for (int i = 0; i < n; ++i)
            y[static_cast<size_t>(i)] = i % d < w ? 1.0 : 0.0;
    }
    EcritSignal(c, y);
}

// d and f count points from 1 and are both included: d = 3, f = 5, n = 8 gives 0 0 1 1 1 0 0 0.
// With d > f the signal stays at 0.
void GenereCreneau(ICourbe2D* c, int d, int f, int n) {
    std::vector<double> y(static_cast<size_t>(std::max(n, 0)), 0.0);
    for (int i = 0; i < n; ++i)
        y[static_cast<size_t>(i)] = (i + 1 >= d && i + 1 <= f) ? 1.0 : 0.0;
    EcritSignal(c, y);
}

// Goes from a to b over the first half and back over the second. With a = 0, b = 1, n = 4 the
// slope is 0.5 and the points are 0, 0.5, 1, 0.5: the last one stops a step short of a. With n = 0
// the slope divides by zero but is never used.
void GenereTriangle(ICourbe2D* c, double a, double b, int n) {
    std::vector<double> y(static_cast<size_t>(std::max(n, 0)), 0.0);
    const double moitie = n / 2.0;
    const double pente = (b - a) / moitie;
    for (int i = 0; i < n; ++i)
        y[static_cast<size_t>(i)] = i < moitie ? a + i * pente : b - (i - moitie) * pente;
    EcritSignal(c, y);
}

void CopieCourbe2D(ICourbe2D* source, ICourbe2D* destination) {
    const std::vector<double> x = Lire(Abscisse(source).Get());
    const std::vector<double> y = Lire(Ordonnee(source).Get());
    WordBool avecX = WB_FALSE;
    OleCheck(source->Get_AvecX(&avecX));
    Remplacer(Abscisse(destination).Get(), x.data(), static_cast<int>(x.size()));
    Remplacer(Ordonnee(destination).Get(), y.data(), static_cast<int>(y.size()));
    OleCheck(destination->Set_AvecX(avecX));
}

// The columns may differ in length: the shorter one sets the count given to E_Frequence. NaN is
// returned when either is empty.
double FrequenceDeuxColonnes(ICourbe1D* y, ICourbe1D* x) {
    const std::vector<double> vy = Lire(Requise(y));
    const int n = std::min(static_cast<int>(vy.size()), NbValeurs(Requise(x)));
    const std::vector<double> vx = Lire(x, n);
    if (n < 1) return kNaN;
    int n1 = 0, n2 = n - 1;
    bool sens = false;
    return TDetectionPeriode::E_Frequence(n, vx.data(), vy.data(), n1, n2, sens, kNaN, false);
}

// Takes from E_Frequence one point and a frequency for each curve; the phase is the gap between
// the two points times 2 pi times the frequency of u. A gap of 0.005 at frequency 50 gives pi / 2,
// or 90 degrees. The 0 returned when the curves cannot be compared looks the same as curves in
// phase.
double DephasageCourbes(ICourbe2D* u, ICourbe2D* v) {
    WordBool avecXU = WB_FALSE, avecXV = WB_FALSE;
    OleCheck(Requise(u)->Get_AvecX(&avecXU));
    OleCheck(Requise(v)->Get_AvecX(&avecXV));
    // One curve without its own abscissa puts both on point numbers, since the gap needs a common
    // unit.
    const bool parNumero = !(avecXU && avecXV);
    struct TPassage {
        double frequence = kNaN;
        int point = 0;
        bool sens = false;
    };
    auto passage = [&](ICourbe2D* c) {
        TPassage r;
        const int dernier = (parNumero ? NbValeurs(Ordonnee(c).Get()) : NbPoints(c)) - 1;
        if (dernier < 1) return r;
        const double niveau = TTMesureAuto::MoyFct(c, parNumero);
        // By point number the abscissas are not read: a curve without its own may have none.
        const int n = dernier + 1;
        const std::vector<double> y = Lire(Ordonnee(c).Get(), n);
        std::vector<double> x(static_cast<size_t>(n));
        if (parNumero) {
            for (int i = 0; i < n; ++i)
                x[static_cast<size_t>(i)] = i;
        } else {
            x = Lire(Abscisse(c).Get(), n);
        }
        int n2 = dernier;
        r.frequence =
            TDetectionPeriode::E_Frequence(n, x.data(), y.data(), r.point, n2, r.sens, niveau, parNumero);
        return r;
    };
    const TPassage pu = passage(u), pv = passage(v);
    // The negated test also catches the NaN left by a curve of fewer than two points. Infinite
    // values must go too, as the loops below could not bring an infinite phase back into range.
    // The frequencies may differ by 1% of that of u: 50 and 50.4 pass, 50 and 50.6 do not.
    if (!(pu.frequence > 0 && pv.frequence > 0) || std::isinf(pu.frequence) || std::isinf(pv.frequence) ||
        std::fabs(pu.frequence - pv.frequence) > 0.01 * pu.frequence)
        return 0.0;
    double delta;
    if (parNumero) {
        delta = pu.point - pv.point;
    } else {
        const std::vector<double> xu = Lire(Abscisse(u).Get()), xv = Lire(Abscisse(v).Get());
        if (pu.point < 0 || pv.point < 0 || static_cast<size_t>(pu.point) >= xu.size() ||
            static_cast<size_t>(pv.point) >= xv.size())
            return 0.0;
        delta = xu[static_cast<size_t>(pu.point)] - xv[static_cast<size_t>(pv.point)];
    }
    double phi = delta * 2 * kPi * pu.frequence;
    if (pu.sens != pv.sens) phi += kPi;
    // Brings the phase into [-pi, pi]: 3 pi / 2 becomes -pi / 2.
    while (phi > kPi)
        phi -= 2 * kPi;
    while (phi < -kPi)
        phi += 2 * kPi;
    return parser_etat::ModeRadian() ? phi : phi * 57.29577951308232;
}

// Rewrites `jetons` in place, one token for one token, so the indices stay valid during the walk.
// Each recognised call has its arguments split, its curves resolved and its result computed in the
// switch, then its token replaced. A `continue` inside the switch moves on to the next token. An
// unknown curve or a bad point count raises, with the earlier tokens already replaced.
void DeveloppeAppelsSpeciaux(TClass_MoteurCacul& moteur, std::vector<std::string>& jetons) {
    int compteur = 0;
    for (size_t i = 0; i < jetons.size(); ++i) {
        const int k = IndexFonctionSpeciale(jetons[i]);
        if (k < 0) continue;
        // Signs inside an argument arrive spelt out: "_lrnuf_Moins_5" becomes "-5", which LitReel
        // can read.
        std::string t = RemplaceTout(jetons[i], "_lrnuf_Moins_", "-");
        t = RemplaceTout(t, "_lrnuf_Plus_", "+");
        ++compteur;
        // The counter makes the name unique within one expansion: ebujc_652_P1, then ebujc_652_P2.
        const std::string g = "ebujc_652_P" + std::to_string(compteur);

        std::vector<std::string> a;
        // constante and rampe carry no packed arguments: NombreDePoints reads theirs from the
        // tokens that follow.
        if (k >= 2) {
            const size_t m = t.find(kMarqueNom);
            const std::string args = m == std::string::npos ? t : t.substr(0, m);
            size_t p = 0;
            for (size_t q; (q = args.find(kSeparateur, p)) != std::string::npos; p = q + kSeparateur.size())
                a.push_back(args.substr(p, q - p));
            a.push_back(args.substr(p));
        }
        // The switch reads up to a[3] without a test. A missing argument becomes an empty text,
        // which ArgumentNumerique reads as NaN and ArrondiEntier then turns into 0.
        a.resize(std::max<size_t>(a.size(), 4));

        ComPtr<ICourbe2D> c;
        TReferenceCourbe u, x2;
        ComPtr<ITraitementCourbe2D> traitement;
        // The functions that work on a source curve are consecutive in the FCT_ order, and the
        // range tests here and below depend on it.
        if (k >= FCT_DERIV && k <= FCT_TRIER) traitement = TExceptionCOM::Create<TTraitementCourbe2D>();
        const bool avecX2 =
            k == FCT_DERIV || k == FCT_DER2 || k == FCT_INTEG || k == FCT_SEUIL || k == FCT_FREQUENCE2;
        if ((k >= FCT_DERIV && k <= FCT_TRIER) || k == FCT_DEPHAS) u = ArgumentCourbe(a[0]);
        if (avecX2 || k == FCT_DEPHAS) x2 = ArgumentCourbe(a[1]);

        bool scalaire = false;
        double valeur = 0;
        std::string remplacement = g;
        switch (k) {
        case FCT_CONSTANTE:
        case FCT_RAMPE: {
            const int n = NombreDePoints(jetons, i, k == FCT_CONSTANTE);
            // Without curves to create from, the token is left as it stands; a wrong count has
            // already raised.
            if (!Courbes()) continue;
            c = CourbeTemporaire();
            // This curve only carries the number of points: its columns hold zeros and the call
            // itself stays in the formula, where the other curve functions leave the variable's
            // name.
            std::vector<double> zeros(static_cast<size_t>(n), 0.0);
            Remplacer(Abscisse(c.Get()).Get(), zeros.data(), n);
            Remplacer(Ordonnee(c.Get()).Get(), zeros.data(), n);
            OleCheck(Abscisse(c.Get())->Set_Nom("X"));
            OleCheck(Abscisse(c.Get())->Set_Unite(""));
            remplacement = jetons[i];
            break;
        }
        case FCT_DERIV:
        case FCT_DER2:
            c = CourbeTemporaire();
            OleCheck(k == FCT_DERIV ? traitement->DeriverEx(u.Courbe.Get(), x2.Courbe.Get(), c.Get(),
                                                            ArrondiEntier(ArgumentNumerique(a[2])))
                                    : traitement->DeriverSecondeEx(u.Courbe.Get(), x2.Courbe.Get(), c.Get(),
                                                                   ArrondiEntier(ArgumentNumerique(a[2]))));
            break;
        case FCT_FREQUENCE2:
            scalaire = true;
            valeur = FrequenceDeuxColonnes(u.Courbe.Get(), x2.Courbe.Get());
            break;
        case FCT_LISSAGE:
            c = CourbeTemporaire();
            OleCheck(traitement->Bezier(u.Courbe2D.Get(), c.Get(), ArrondiEntier(ArgumentNumerique(a[1]))));
            break;
        case FCT_PBAS:
        case FCT_PHAUT:
            c = CourbeTemporaire();
            OleCheck(k == FCT_PBAS
                         ? traitement->PasseBas1(u.Courbe2D.Get(), c.Get(), ArgumentNumerique(a[1]))
                         : traitement->PasseHaut1(u.Courbe2D.Get(), c.Get(), ArgumentNumerique(a[1])));
            break;
        case FCT_PBANDE:
            c = CourbeTemporaire();
            OleCheck(traitement->PasseBande1(u.Courbe2D.Get(), c.Get(), ArgumentNumerique(a[1]),
                                             ArgumentNumerique(a[2])));
            break;
        case FCT_CRETEMAXI:
        case FCT_CRETEMINI:
            c = CourbeTemporaire();
            OleCheck(k == FCT_CRETEMAXI
                         ? traitement->CreteMaxi(u.Courbe2D.Get(), c.Get(), ArgumentNumerique(a[1]))
                         : traitement->CreteMini(u.Courbe2D.Get(), c.Get(), ArgumentNumerique(a[1])));
            break;
        case FCT_INTEG: {
            c = CourbeTemporaire();
            const double b1 = ArgumentNumerique(a[2]), b2 = ArgumentNumerique(a[3]);
            double integrale = kNaN;
            OleCheck(traitement->IntegrerEx(u.Courbe.Get(), x2.Courbe.Get(), c.Get(), b1, b2, &integrale));
            // Two bounds at 0 ask for the integral as a curve. Otherwise the number is the result,
            // and the temporary curve gets no junction.
            if (b1 != 0 || b2 != 0) {
                scalaire = true;
                valeur = integrale;
            }
            break;
        }
        case FCT_SEUIL: {
            c = CourbeTemporaire();
            // The sign of d picks the last two flags: positive sets the first, negative the
            // second, and 0 sets both.
            const double d = ArgumentNumerique(a[3]);
            OleCheck(traitement->SeuilOnlyX(u.Courbe.Get(), x2.Courbe.Get(), c.Get(), ArgumentNumerique(a[2]),
                                            d >= 0 ? WB_TRUE : WB_FALSE, d <= 0 ? WB_TRUE : WB_FALSE));
            break;
        }
        case FCT_TRIER: {
            c = CourbeTemporaire();
            // The sort is applied to a copy, so the source curve keeps its order. A key other than
            // X or Y leaves the copy unsorted.
            CopieCourbe2D(u.Courbe2D.Get(), c.Get());
            const WordBool croissant = ArgumentNumerique(a[1]) >= 0 ? WB_TRUE : WB_FALSE;
            const std::string cle = Majuscules(a[2]);
            if (cle == "X")
                OleCheck(c->Trier(croissant));
            else if (cle == "Y")
                OleCheck(c->TrierEx(croissant));
            break;
        }
        case FCT_IN:
            // The ports are read once, during the expansion; the formula then holds a fixed
            // number.
            remplacement = TexteNombre(LitPortsCarte());
            break;
        case FCT_OUT:
            remplacement = TexteNombre(EcritPortsCarte(ArgumentNumerique(a[0])));
            break;
        case FCT_TEMPO:
            valeur = ArgumentNumerique(a[0]);
            // Attente is called during the expansion, and the call is then worth its own argument.
            parser_etat::Attente(valeur);
            scalaire = true;
            break;
        case FCT_DEPHAS:
            scalaire = true;
            valeur = DephasageCourbes(u.Courbe2D.Get(), x2.Courbe2D.Get());
            break;
        case FCT_PEIGNE:
        case FCT_CRENEAU:
        case FCT_TRIANGLE: {
            // Read before the temporary curve is made, so a wrong count raises without creating
            // one.
            const int n = ArgumentPoints(a[2]);
            c = CourbeTemporaire();
            if (k == FCT_PEIGNE) {
                GenerePeigne(c.Get(), ArrondiEntier(ArgumentNumerique(a[0])),
                             ArrondiEntier(ArgumentNumerique(a[1])), n);
                NommeSignal(c.Get(), "C_peigne_");
            } else if (k == FCT_CRENEAU) {
                GenereCreneau(c.Get(), ArrondiEntier(ArgumentNumerique(a[0])),
                              ArrondiEntier(ArgumentNumerique(a[1])), n);
                NommeSignal(c.Get(), "C_creneau_");
            } else {
                GenereTriangle(c.Get(), ArgumentNumerique(a[0]), ArgumentNumerique(a[1]), n);
                NommeSignal(c.Get(), "C_triangle_");
            }
            break;
        }
        default:
            break;
        }

        // The result's abscissa is named after the source's.
        if (c && k >= FCT_DERIV && k <= FCT_TRIER && k != FCT_FREQUENCE2)
            CopierUniteEtNom(avecX2 ? x2.Courbe.Get() : Abscisse(u.Courbe2D.Get()).Get(),
                             Abscisse(c.Get()).Get());

        if (scalaire) {
            // A non-finite value has no text the parser reads: it goes through a variable.
            if (std::isfinite(valeur)) {
                jetons[i] = TexteNombre(valeur);
            } else {
                jetons[i] = g;
                moteur.Parser().SetVariable(g, valeur);
            }
            continue;
        }
        jetons[i] = remplacement;
        if (k == FCT_IN || k == FCT_OUT || !c) continue;
        ComPtr<ICourbe1D> y = Ordonnee(c.Get());
        // The address of the variable's value goes to the junction, which the engine receives
        // through the unique_ptr. For constante and rampe the name g is not put in the token, but
        // the junction is added all the same.
        double* pf = moteur.Parser().SetVariable(g, 0.0);
        moteur.AjouteJonction(std::make_unique<TJonctionVariable>(c.Get(), y.Get(), false, g, pf, 0, false,
                                                                  moteur.FModeTableur, -1));
        // With FModeTableur set, the source curve gets a junction as well, with no value pointer
        // and a random name that is put in no token.
        if (moteur.FModeTableur && k >= FCT_DERIV && k <= FCT_TRIER && k != FCT_FREQUENCE2) {
            ComPtr<ICourbe1D> uy = Ordonnee(u.Courbe2D.Get());
            moteur.AjouteJonction(std::make_unique<TJonctionVariable>(
                u.Courbe2D.Get(), uy.Get(), false, "Bsd" + std::to_string(Aleatoire(999999)), nullptr, 0,
                false, false, -1));
        }
    }
}

namespace {
// Nothing reads this flag: its initialiser is there to register the two hooks while globals are
// being built. The order between source files is not fixed, so the Installe functions must not
// need another file's globals that are built at run time.
[[maybe_unused]] const bool kInstalle = [] {
    TClass_MoteurCacul::InstalleDeveloppeAppels(DeveloppeAppelsSpeciaux);
    TClass_MoteurCacul::InstalleFrequence(
        [](ICourbe2D* courbe) { return courbe ? TTMesureAuto::FreqFct(courbe, false) : kNaN; });
    return true;
}();
} // namespace
