/*
 * Builds the table that describes the formula language to users. Construit fills a vector entry by
 * entry through a local helper, with small functions shaping the arguments, and ElementsLangage
 * keeps the result for the rest of the program. The table holds text and type numbers only:
 * nothing here evaluates a formula, so a changed description, limit or default leaves the engine's
 * behaviour as it was. The link to the engine is the list of function names given with an entry,
 * empty where the table names none. Entries keep the order in which they are pushed.
 */
#include "processing/formules/langageformules.h"

namespace {

using A = TArgumentLangage;

// Gives the type "number or curve", not a number alone; an argument that must be a plain number is
// written out with VL_Reel, as .Tempo does. The braces fill TArgumentLangage by position, so
// reordering its fields would silently change their meaning wherever the types still fit.
A Reel(const char* nom, const char* description = "") {
    return {nom, VL_ReelouTabReel, description, false, ""};
}
// Accepts a curve only. Entries that give no description, such as moy, show the default text.
A Courbe(const char* nom, const char* description = "Nom d'une courbe") {
    return {nom, VL_TabReel, description, false, ""};
}
A Entier(const char* nom, const char* description) {
    return {nom, VL_Entier, description, false, ""};
}
// Works on its own copy, so the argument passed in is left as it was. The default is help text,
// not a value the engine reads: it may be "10", "automatique", or empty when leaving the argument
// out selects another form of the function, as with max.
A Option(A a, const char* defaut) {
    a.Facultatif = true;
    a.Defaut = defaut;
    return a;
}

// Nothing here checks for duplicate names: a second entry with the same name would simply be added
// after the first.
std::vector<TElementLangage> Construit() {
    std::vector<TElementLangage> t;
    // The limit and the comment come last and both are plain strings, so an entry with a comment
    // but no limit must pass "" first; otherwise its comment would land in Limite without any
    // compile error. The vector t is captured by reference, so this helper is usable only while t
    // exists.
    auto e = [&t](const char* nom, int32_t type, const char* description, std::vector<A> arguments,
                  int32_t resultat, const char* exemple, std::vector<std::string> moteur,
                  const char* limite = "", const char* commentaire = "") {
        TElementLangage x;
        x.Nom = nom;
        x.Type = type;
        x.Description = description;
        // Arguments and engine names arrive by value, so they can be moved into the entry instead
        // of being copied again.
        x.Arguments = std::move(arguments);
        x.Resultat = resultat;
        x.Limite = limite;
        x.Exemple = exemple;
        x.Commentaire = commentaire;
        x.NomsMoteur = std::move(moteur);
        t.push_back(std::move(x));
    };
    // Result kinds: R is a number or a curve depending on the call, T a curve, S a single number.
    // For instance sqrt is R, deriv is T and moy is S.
    const int32_t R = VL_ReelouTabReel, T = VL_TabReel, S = VL_Reel;

    // Lines of the sheet.
    e("=", EL_Autre, "Affecte le résultat de la formule de droite à une courbe ou à une constante.",
      {{"Nom", VL_Chaine, "Nom de la courbe ou de la constante créée ou modifiée", false, ""},
       {"Formule", VL_ReelouTabReel, "", false, ""}},
      VL_Aucun, "U2 = 2*U#BR#k = 0,5", {},
      "", "Une formule qui contient une courbe donne une courbe, sinon une constante.");
    e("//", EL_Autre, "Le texte qui suit // jusqu'à la fin de la ligne est un commentaire.", {}, VL_Aucun,
      "a = 1 // valeur initiale", {});

    // Directives.
    e("Repeter", EL_Directive,
      "Répète n fois les lignes qui suivent jusqu'au Fin correspondant. Les blocs peuvent s'imbriquer.",
      {Entier("n", "Nombre de répétitions")}, VL_Aucun, "Repeter 10#BR#k = k+1#BR#Fin", {}, "",
      "La ligne Repeter affiche le numéro du passage en cours.");
    // In the example, three passes that double a multiply it by 8.
    e("Fin", EL_Directive, "Termine le bloc ouvert par Repeter.", {}, VL_Aucun, "Repeter 3#BR#a = a*2#BR#Fin",
      {});
    // In degree mode the example gives 1; the .Radian example, sin(pi/2), gives the same 1 in the
    // other mode.
    e(".Degré", EL_Directive, "Les fonctions trigonométriques travaillent en degrés à partir de cette ligne.", {},
      VL_Aucun, ".degré#BR#s = sin(90)", {}, "",
      "Chaque exécution de la feuille de calculs commence en radians.");
    e(".Radian", EL_Directive, "Les fonctions trigonométriques travaillent en radians à partir de cette ligne.", {},
      VL_Aucun, ".radian#BR#s = sin(pi/2)", {});
    // The only directive that names an engine function. The function tempo is a separate entry
    // with its own engine name, because it also returns a value.
    e(".Tempo", EL_Directive, "Attend t millisecondes avant la ligne suivante.",
      {{"t", VL_Reel, "Durée en millisecondes", false, ""}}, VL_Aucun, ".tempo 500", {"FCT_TEMPO"},
      "Dix minutes au plus; la touche Echap arrête l'attente.");

    // Operators and brackets.
    e("+", EL_Operateur, "Somme.", {Reel("a"), Reel("b")}, R, "U1 + U2", {});
    // One entry serves both uses of the sign, but the arguments listed are those of the
    // difference.
    e("-", EL_Operateur, "Différence; placé devant une valeur, son opposé.", {Reel("a"), Reel("b")}, R, "U1 - U2",
      {});
    e("*", EL_Operateur, "Produit.", {Reel("a"), Reel("b")}, R, "2 * U", {});
    e("/", EL_Operateur, "Quotient.", {Reel("a"), Reel("b")}, R, "U / I", {});
    // The grouping must be written because it changes the result: (2^3)^2 is 64 while 2^(3^2) is
    // 512.
    e("^", EL_Operateur, "a élevé à la puissance b.", {Reel("a"), Reel("b")}, R, "t^2", {},
      "a^b^c n'est pas accepté : écrire (a^b)^c.");
    // The example gives 3.
    e("DIV", EL_Operateur, "Quotient entier de a par b (parties entières).", {Reel("a"), Reel("b")}, R, "17 div 5",
      {}, "b ne doit pas être nul.");
    // The example gives 2; as the sign follows a, -17 mod 5 gives -2 and not 3.
    e("MOD", EL_Operateur, "Reste de la division entière de a par b, du signe de a.", {Reel("a"), Reel("b")}, R,
      "17 mod 5", {}, "b ne doit pas être nul.");
    // Points are counted from 1 in brackets, whereas numpoint gives 0 for the first point. The
    // result is a single number even though C is a curve.
    e("[ ]", EL_Crochets,
      "Valeur d'une courbe à un point : [5] est le cinquième point, [n-1] le point précédent, [n+1] le "
      "suivant.",
      {Courbe("C"), {"i", VL_Entier, "Numéro du point, ou n suivi d'un décalage", false, ""}}, S,
      "dU = U[n+1] - U[n-1]", {});

    // Constant.
    e("pi", EL_Constante, "Le nombre pi (3,14159265358979).", {}, S, "w = 2*pi*f", {});

    // Basic functions.
    e("abs", EL_Base, "Valeur absolue.", {Reel("x")}, R, "abs(-2)", {"ABS"});
    e("sqr", EL_Base, "Carré.", {Reel("x")}, R, "sqr(U)", {"SQR"});
    e("sqrt", EL_Base, "Racine carrée.", {Reel("x")}, R, "sqrt(2)", {"SQRT"}, "x ≥ 0");
    e("exp", EL_Base, "Exponentielle.", {Reel("x")}, R, "exp(-t/tau)", {"EXP"});
    e("ln", EL_Base, "Logarithme népérien.", {Reel("x")}, R, "ln(U)", {"LN"}, "x > 0");
    e("log", EL_Base, "Logarithme décimal.", {Reel("x")}, R, "log(1000)", {"LOG"}, "x > 0");
    e("log2", EL_Base, "Logarithme de base 2.", {Reel("x")}, R, "log2(8)", {"LOG2"}, "x > 0");
    // The base comes first: logn(3;81) is 4, while logn(81;3) is 0,25.
    e("logn", EL_Base, "Logarithme de x en base a.", {Reel("a", "Base"), Reel("x")}, R, "logn(3;81)", {"LOGN"},
      "a > 0, a ≠ 1 et x > 0");
    e("exp10", EL_Base, "10 puissance x.", {Reel("x")}, R, "exp10(3)", {"EXP10"});
    // The comma is the decimal sign in formulas, which is why the semicolon separates arguments:
    // this example is 2 to the power 0,5, about 1,414.
    e("puissance", EL_Base, "a élevé à la puissance b.", {Reel("a"), Reel("b")}, R, "puissance(2;0,5)",
      {"PUISSANCE"});
    // The example gives 5, the square root of 9 + 16.
    e("module", EL_Base, "Racine carrée de a² + b².", {Reel("a"), Reel("b")}, R, "module(3;4)", {"MODULE"});
    // Rounding comes before the factorial: fact(4,6) is 5!, that is 120.
    e("fact", EL_Base, "Factorielle de x arrondi à l'entier le plus proche.", {Reel("x")}, R, "fact(5)", {"FACT"},
      "0 ≤ x ≤ 33, sinon le résultat n'est pas un nombre.");
    // Truncation goes towards 0: the example gives -2, where rounding down would give -3.
    e("int", EL_Base, "Partie entière (x tronqué vers 0).", {Reel("x")}, R, "int(-2,7)", {"INT"});
    // The sign of x is kept: frac(2,75) is 0,75 and frac(-2,75) is -0,75.
    e("frac", EL_Base, "Partie fractionnaire : x moins sa partie entière.", {Reel("x")}, R, "frac(2,75)",
      {"FRAC"});
    // This is a ceiling, not rounding to the nearest: arrondi(2,1) is 3 and arrondi(-2,1) is -2.
    e("arrondi", EL_Base, "Plus petit entier supérieur ou égal à x.", {Reel("x")}, R, "arrondi(2,1)",
      {"ARRONDI"});
    // A ratio of 10 gives 20 dB, and a ratio of 0,5 about -6,02 dB.
    e("gain", EL_Base, "Gain en décibels : 20·log(x).", {Reel("x")}, R, "gain(Us/Ue)", {"GAIN"}, "x > 0");
    // Differs from sgn at 0 only, where signe gives 0 and sgn gives 1. Both accepted spellings are
    // listed as engine names.
    e("signe", EL_Base, "1 pour x > 0, 0 pour x = 0, -1 pour x < 0. S'écrit aussi sign.", {Reel("x")}, R,
      "signe(U)", {"SIGNE", "SIGN"});
    e("sgn", EL_Base, "1 pour x ≥ 0, -1 pour x < 0.", {Reel("x")}, R, "sgn(U)", {"SGN"});
    e("aleatoire", EL_Base, "Nombre au hasard entre 0 et x. S'écrit aussi random.", {Reel("x")}, R,
      "aleatoire(1)", {"ALEATOIRE", "RANDOM"});
    e("numpoint", EL_Base, "Numéro du point en cours de calcul (0 pour le premier).", {}, R, "k = numpoint",
      {"NUMPOINT"});
    e("tempo", EL_Base, "Attend x millisecondes puis donne x.", {Reel("x", "Durée en millisecondes")}, R,
      "tempo(100)", {"TEMPO"}, "Dix minutes au plus; la touche Echap arrête l'attente.");
    // Two functions in one entry, hence the optional b with an empty default and the result R. For
    // U = -1, 2, 5, max(U;0) is the curve 0, 2, 5 and max(U) is the number 5.
    e("max", EL_Base, "Le plus grand de a et b; avec un seul argument, la plus grande valeur de la courbe a.",
      {Reel("a"), Option(Reel("b"), "")}, R, "max(U;0)#BR#max(U)", {"MAX"});
    // Same two forms as max: for U = -1, 2, 5, min(U;0) is the curve -1, 0, 0 and min(U) is the
    // number -1.
    e("min", EL_Base, "Le plus petit de a et b; avec un seul argument, la plus petite valeur de la courbe a.",
      {Reel("a"), Option(Reel("b"), "")}, R, "min(U;0)#BR#min(U)", {"MIN"});
    e("moy", EL_Base, "Valeur moyenne d'une courbe.", {Courbe("C")}, S, "moy(U)", {});
    e("eff", EL_Base, "Valeur efficace d'une courbe.", {Courbe("C")}, S, "eff(U)", {});
    // The condition is typed as text because it is a comparison rather than a value. The
    // comparison functions are listed with FCT_SI since a condition can call on them. For U = -2,
    // 3 the example gives 0, 3.
    e("si", EL_Base,
      "Donne a quand la condition est vraie, b sinon. La condition compare deux valeurs avec =, <, >, <= "
      "ou >=, ou est une valeur (vraie si elle n'est pas nulle).",
      {{"condition", VL_Chaine, "", false, ""}, Reel("a"), Reel("b")}, R, "si(U>0;U;0)",
      {"FCT_SI", "FCT_NOT", "FCT_EGALE", "FCT_SUPERIEURE", "FCT_SUPERIEURE_EGALE", "FCT_INFERIEURE",
       "FCT_INFERIEURE_EGALE"});

    // Trigonometry.
    const char* angle = "Les angles sont en radians, ou en degrés après la directive .degré.";
    // The shared note goes in the comment position, after an empty limit. Only entries whose
    // angles follow the current mode carry it.
    e("sin", EL_Trigo, "Sinus.", {Reel("x", "Angle")}, R, "sin(w*t)", {"SIN"}, "", angle);
    e("cos", EL_Trigo, "Cosinus.", {Reel("x", "Angle")}, R, "cos(w*t)", {"COS"}, "", angle);
    e("tan", EL_Trigo, "Tangente.", {Reel("x", "Angle")}, R, "tan(a)", {"TAN"}, "", angle);
    // The example gives 30 in degrees, or about 0,5236 in radians.
    e("arcsin", EL_Trigo, "Arc sinus.", {Reel("x")}, R, "arcsin(0,5)", {"ARCSIN"}, "-1 ≤ x ≤ 1", angle);
    e("arccos", EL_Trigo, "Arc cosinus.", {Reel("x")}, R, "arccos(0,5)", {"ARCCOS"}, "-1 ≤ x ≤ 1", angle);
    e("arctan", EL_Trigo, "Arc tangente.", {Reel("x")}, R, "arctan(1)", {"ARCTAN"}, "", angle);
    // The example gives 45 in degrees, or about 0,785 in radians.
    e("arg", EL_Trigo, "Angle du point de coordonnées (a; b).", {Reel("a"), Reel("b")}, R, "arg(1;1)", {"ARG"},
      "", angle);
    // The hyperbolic functions take no angle, so the note about degrees and radians is left out
    // from here on.
    e("sinh", EL_Trigo, "Sinus hyperbolique.", {Reel("x")}, R, "sinh(1)", {"SINH"});
    e("cosh", EL_Trigo, "Cosinus hyperbolique.", {Reel("x")}, R, "cosh(1)", {"COSH"});
    e("tanh", EL_Trigo, "Tangente hyperbolique.", {Reel("x")}, R, "tanh(1)", {"TANH"});
    e("arcsinh", EL_Trigo, "Argument sinus hyperbolique.", {Reel("x")}, R, "arcsinh(1)", {"ARCSINH"});
    e("arccosh", EL_Trigo, "Argument cosinus hyperbolique.", {Reel("x")}, R, "arccosh(2)", {"ARCCOSH"}, "x ≥ 1");
    e("arctanh", EL_Trigo, "Argument tangente hyperbolique.", {Reel("x")}, R, "arctanh(0,5)", {"ARCTANH"},
      "-1 < x < 1");
    // The units are fixed by the function itself, whatever the current mode: rad(180) is pi.
    e("rad", EL_Trigo, "Conversion de degrés en radians.", {Reel("x", "Angle en degrés")}, R, "rad(180)", {"RAD"});
    e("deg", EL_Trigo, "Conversion de radians en degrés.", {Reel("x", "Angle en radians")}, R, "deg(pi)", {"DEG"});

    // Functions on curves.
    const A pointsX = Option(Courbe("X", "Courbe des abscisses"), "l'abscisse de C");
    // The prebuilt optional X is copied into each entry that uses it. It comes before m, whose
    // default differs between deriv (0) and der2 (13).
    e("deriv", EL_Courbe, "Dérivée de la courbe C par rapport à X.",
      {Courbe("C"), pointsX, Option(Entier("m", "Nombre de points du calcul"), "0")}, T, "v = deriv(x)",
      {"FCT_DERIV"});
    e("der2", EL_Courbe, "Dérivée seconde de la courbe C par rapport à X.",
      {Courbe("C"), pointsX, Option(Entier("m", "Nombre de points du calcul"), "13")}, T, "a = der2(x)",
      {"FCT_DER2"});
    // The result is R because the primitive is a curve and the integral between bounds a number.
    // In integ(U;0;2), X is left out and 0 and 2 are the bounds: position in this list alone does
    // not tell which argument a value is. With U constant at 5 that integral is 10.
    e("integ", EL_Courbe,
      "Primitive de la courbe C par rapport à X; avec des bornes a et b, l'intégrale entre a et b.",
      {Courbe("C"), pointsX, Option(Reel("a", "Borne inférieure"), "0"), Option(Reel("b", "Borne supérieure"), "0")},
      R, "P = integ(U)#BR#s = integ(U;0;2)", {"FCT_INTEG"});
    e("lissage", EL_Courbe, "Courbe C lissée.", {Courbe("C"), Option(Entier("m", "Force du lissage"), "10")}, T,
      "Ul = lissage(U;20)", {"FCT_LISSAGE"});
    e("pbas", EL_Courbe, "Filtre passe-bas du premier ordre.", {Courbe("C"), Reel("f", "Fréquence de coupure")}, T,
      "pbas(U;100)", {"FCT_PBAS"});
    e("phaut", EL_Courbe, "Filtre passe-haut du premier ordre.", {Courbe("C"), Reel("f", "Fréquence de coupure")},
      T, "phaut(U;100)", {"FCT_PHAUT"});
    e("pbande", EL_Courbe, "Filtre passe-bande du premier ordre.",
      {Courbe("C"), Reel("f1", "Fréquence de coupure basse"), Reel("f2", "Fréquence de coupure haute")}, T,
      "pbande(U;50;500)", {"FCT_PBANDE"});
    e("cretemaxi", EL_Courbe, "Les crêtes (maxima) de la courbe C.",
      {Courbe("C"), Option(Reel("s", "Seuil de détection"), "automatique")}, T, "cretemaxi(U)",
      {"FCT_CRETEMAXI"});
    e("cretemini", EL_Courbe, "Les creux (minima) de la courbe C.",
      {Courbe("C"), Option(Reel("s", "Seuil de détection"), "automatique")}, T, "cretemini(U)",
      {"FCT_CRETEMINI"});
    // X is optional but followed by required arguments: in the example it is omitted, and the two
    // 1s are the threshold and the rising direction.
    e("seuil", EL_Courbe, "Les abscisses où la courbe C passe le seuil s (montante si d > 0, descendante si d < 0, "
                          "les deux si d = 0).",
      {Courbe("C"), pointsX, Reel("s", "Seuil"), Reel("d", "Sens")}, T, "seuil(U;1;1)", {"FCT_SEUIL"});
    // The last argument is the letter x or y itself, hence the text type. The trierx and triery
    // entries fix that letter in their name and share the same engine function.
    e("trier", EL_Courbe, "Copie de la courbe C triée selon ses abscisses (x) ou ses ordonnées (y).",
      {Courbe("C"), Reel("s", "Croissant si s ≥ 0, décroissant sinon"), {"x ou y", VL_Chaine, "", false, ""}}, T,
      "trier(U;1;y)", {"FCT_TRIER"});
    // The default 0 satisfies s ≥ 0, so leaving s out sorts in ascending order.
    e("trierx", EL_Courbe, "Copie de la courbe C triée selon ses abscisses.",
      {Courbe("C"), Option(Reel("s", "Croissant si s ≥ 0, décroissant sinon"), "0")}, T, "trierx(U)",
      {"FCT_TRIER"});
    e("triery", EL_Courbe, "Copie de la courbe C triée selon ses ordonnées.",
      {Courbe("C"), Option(Reel("s", "Croissant si s ≥ 0, décroissant sinon"), "0")}, T, "triery(U)",
      {"FCT_TRIER"});
    e("frequence", EL_Courbe, "Fréquence du signal C (en fonction de X).", {Courbe("C"), pointsX}, S,
      "f = frequence(U)#BR#f = frequence(U;t)", {"FCT_FREQUENCE2"});
    e("dephasage", EL_Courbe, "Déphasage de V par rapport à U.", {Courbe("U"), Courbe("V")}, S,
      "phi = dephasage(U1;U2)", {"FCT_DEPHAS"}, "", "En degrés, ou en radians après la directive .radian.");
    e("constante", EL_Courbe, "Courbe de n points tous égaux à a.",
      {Reel("a"), Option(Entier("n", "Nombre de points"), "1000")}, T, "C = constante(5;100)",
      {"FCT_CONSTANTE"});
    // Names the same engine function as constante; only the described use differs.
    e("table", EL_Courbe, "Courbe de n points tous égaux à a, à remplir dans le tableur.",
      {Reel("a"), Option(Entier("n", "Nombre de points"), "1000")}, T, "M = table(0;20)", {"FCT_CONSTANTE"});
    // The optional a precedes the required b, so a lone argument is the final value. With 101
    // points there are 100 steps, so the example goes from 0 to 10 by 0,1.
    e("rampe", EL_Courbe, "Courbe de n points allant de a à b.",
      {Option(Reel("a", "Valeur initiale"), "0"), Reel("b", "Valeur finale"),
       Option(Entier("n", "Nombre de points"), "1000")},
      T, "t = rampe(0;10;101)", {"FCT_RAMPE"});
    // In the example each period takes 1000 / 10 = 100 points, the first 2 at 1, so 20 points in
    // all are at 1.
    e("peigne", EL_Courbe, "Signal en peigne de n points : p périodes commençant chacune par w points à 1.",
      {Entier("w", "Largeur des dents"), Entier("p", "Nombre de périodes"), Entier("n", "Nombre de points")}, T,
      "peigne(2;10;1000)", {"FCT_PEIGNE"});
    e("creneau", EL_Courbe, "Signal de n points valant 1 du point d au point f, 0 ailleurs.",
      {Entier("d", "Premier point"), Entier("f", "Dernier point"), Entier("n", "Nombre de points")}, T,
      "creneau(100;200;1000)", {"FCT_CRENEAU"});
    e("triangle", EL_Courbe, "Signal triangulaire de n points montant de a à b puis redescendant.",
      {Reel("a"), Reel("b"), Entier("n", "Nombre de points")}, T, "triangle(0;5;1000)", {"FCT_TRIANGLE"});

    // Curve values written after the curve's name.
    e(".x", EL_CourbeIntegree, "Les abscisses de la courbe C.", {Courbe("C")}, T, "t = U.x", {});
    // The leading dot keeps these names apart from the functions max, min, moy and eff. Their
    // argument is the curve written before the dot, not one in brackets.
    e(".max", EL_CourbeIntegree, "La plus grande valeur de la courbe C.", {Courbe("C")}, S, "U.max", {});
    e(".min", EL_CourbeIntegree, "La plus petite valeur de la courbe C.", {Courbe("C")}, S, "U.min", {});
    e(".moy", EL_CourbeIntegree, "La valeur moyenne de la courbe C.", {Courbe("C")}, S, "U.moy", {});
    e(".eff", EL_CourbeIntegree, "La valeur efficace de la courbe C.", {Courbe("C")}, S, "U.eff", {});
    // A count, yet typed as a real number like the other single values of this group.
    e(".nb", EL_CourbeIntegree, "Le nombre de points de la courbe C.", {Courbe("C")}, S, "U.nb", {});
    e(".freq", EL_CourbeIntegree, "La fréquence du signal C.", {Courbe("C")}, S, "U.freq", {});

    // Logic ports of the card.
    e("in", EL_Logique, "Lit les ports logiques de la carte (port 0 + 16 × port 1).",
      {Option(Entier("n", "Non utilisé"), "0")}, VL_Entier, "e = in", {"FCT_IN"}, "",
      "0 sans carte à deux ports logiques.");
    // Rounding applies before writing: out(4,6) sends 5. The allowed range is stated in the
    // argument's description, not as a limit.
    e("out", EL_Logique, "Écrit v arrondi sur les ports logiques de la carte et donne la valeur relue.",
      {Entier("v", "Valeur de 0 à 255")}, VL_Entier, "out(5)", {"FCT_OUT"});
    return t;
}

} // namespace

// The table is built at the first call, once even if several threads call together, and the
// reference stays valid until the program ends.
const std::vector<TElementLangage>& ElementsLangage() {
    static const std::vector<TElementLangage> t = Construit();
    return t;
}
