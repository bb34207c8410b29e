#include "processing/formules/prepareformule.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/formules/decoupeformule.h"
#include "processing/formules/expressionreguliere.h"
#include "processing/formules/parser.h"

#include <memory>

namespace {

// Word characters of the user-syntax rules (blank and braces included, Greek letters).
const std::string kMot = "éèàâêôùïîûëïça-zA-Z0-9ÈÉÀÙÔÊÂÛÎÏËÇ_ {}"
                         "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω";
const std::string P = R"((?i)([\s^\(+*/\-]|\A))";

struct TRegle {
    std::string motif;
    std::string modele;
    // The rule builds a special call: the character before the call stays outside the token.
    bool appel = false;
};

std::string AvecMots(std::string motif) {
    for (size_t p = 0; (p = motif.find("\\w", p)) != std::string::npos;) {
        motif.replace(p, 2, kMot);
        p += kMot.size();
    }
    return motif;
}

const std::vector<TRegle>& ListeDefauts() {
    static const std::vector<TRegle> l = {
        {P + R"(rampe\(([^;\)]+?)\))", "$1rampe(0;$2;%d)"},
        {P + R"(rampe\(([^;\)]+?);([^;\)]+?)\))", "$1rampe($2;$3;%d)"},
        {P + R"(constante\(([^;\)]+?)\))", "$1constante($2;%d)"},
        {P + R"(deriv\(([^;\)]+?)\))", "$1deriv($2;$2_X;0)"},
        {P + R"(deriv\(([^;\)]+?);((\d)+?)\))", "$1deriv($2;$2_X;$3)"},
        {P + R"(deriv\(([^;\)]+?);([^\d][^;\)]*?)\))", "$1deriv($2;$3;0)"},
        {P + R"(der2\(([^;\)]+?)\))", "$1der2($2;$2_X;13)"},
        {P + R"(der2\(([^;\)]+?);((\d)+?)\))", "$1der2($2;$2_X;$3)"},
        {P + R"(der2\(([^;\)]+?);([^\d][^;\)]*?)\))", "$1der2($2;$3;13)"},
        {P + R"(integ\(([^;\)]+?)\))", "$1integ($2;$2_X;0;0)"},
        {P + R"(integ\(([^;\)]+?);([^\d][^;\)]*?)\))", "$1integ($2;$3;0;0)"},
        {P + R"(integ\(([^;\)]+?);([\d\.,\-e]+?);([\d\.,\-e]+?)\))", "$1integ($2;$2_X;$3;$4)"},
        {P + R"(seuil\(([^;\)]+?);([^;\)]+?);([^;\)]+?)\))", "$1seuil($2;$2_X;$3;$4)"},
        {P + R"(lissage\(([^;\)]+?)\))", "$1lissage($2;10)"},
        {P + R"(cretemaxi\(([^;\)]+?)\))", "$1cretemaxi($2;NAN)"},
        {P + R"(cretemini\(([^;\)]+?)\))", "$1cretemini($2;NAN)"},
        {P + R"(trierx\(([^;\)]+?)\))", "$1trier($2;0;x)"},
        {P + R"(triery\(([^;\)]+?)\))", "$1trier($2;0;y)"},
        {P + R"(trierx\(([^;\)]+?);([^;\)]+?)\))", "$1trier($2;$3;x)"},
        {P + R"(triery\(([^;\)]+?);([^;\)]+?)\))", "$1trier($2;$3;y)"},
        {P + R"(table\(([^;\)]+?)\))", "$1table($2;%d)"},
        {R"((?i)([\s^\(+*/\-<>=]|\A)numpoint([\s$\)+*/\-<>=]|\Z))", "$1numpoint(0)$2"},
        {P + R"(in([\s$\)+*/\-]|\Z))", "$1in(0)$2"},
    };
    return l;
}

std::string Si(const std::string& comparaison, char exclu) {
    // Operands and values may hold bracketed sub-expressions but no ";".
    const std::string operande = R"(([^;()]*?(.*?\(.+?\)[^;()]*?)*?))";
    std::string gauche = operande;
    if (exclu) {
        gauche = std::string(R"(([^;())") + exclu + R"(]*?(.*?\([^)" + exclu + R"(]+?\)[^;())" + exclu +
                 R"(]*?)*?))";
    }
    return P + R"(si\(()" + gauche + comparaison + operande + ");" + operande + ";" + operande + R"(\))";
}

const std::vector<TRegle>& ListeSyntaxe() {
    static const std::vector<TRegle> l = {
        {R"((?i)([\w]+?)\.x([\s$\)+*/\-;\.]|\Z))", "$1_x$2"},
        {R"((?i)rampe\((.+?);(.+?);(.+?)\))", "((($2)-($1))*Fct_Rampe($3)+($1))"},
        {R"((?i)constante\((.+?);(.+?)\))", "Fct_Constante($1;$2)"},
        {R"((?i)table\((.+?);(.+?)\))", "Fct_Constante($1;$2)"},
        {R"((?i)([\w]+?)\.max([\s$\)+*/\-;]|\Z))", "$1[-500]$2"},
        {R"((?i)([\w]+?)\.min([\s$\)+*/\-;]|\Z))", "$1[-501]$2"},
        {R"((?i)([\w]+?)\.moy([\s$\)+*/\-;]|\Z))", "$1[-502]$2"},
        {R"((?i)([\w]+?)\.eff([\s$\)+*/\-;]|\Z))", "$1[-503]$2"},
        {R"((?i)([\w]+?)\.nb([\s$\)+*/\-;]|\Z))", "$1[-504]$2"},
        {R"((?i)([\w]+?)\.freq([\s$\)+*/\-;]|\Z))", "$1[-505]$2"},
        {P + R"(max\(([\w]+?)\))", "$1$2[-500]"},
        {P + R"(min\(([\w]+?)\))", "$1$2[-501]"},
        {P + R"(moy\(([\w]+?)\))", "$1$2[-502]"},
        {P + R"(eff\(([\w]+?)\))", "$1$2[-503]"},
        {P + R"(frequence\(([\w]+?)\))", "$1$2[-505]"},
        {P + R"(frequence\(([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_X7496X_Fct_frequence2", true},
        {P + R"(lissage\(([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_X7496X_Fct_lissage", true},
        {P + R"(pbas\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_pBas", true},
        {P + R"(phaut\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_pHaut", true},
        {P + R"(pbande\(([\w]+?);([\w\.,\-]+?);([\w\.,]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_pBande", true},
        {P + R"(cretemaxi\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_cretemaxi", true},
        {P + R"(cretemini\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_cretemini", true},
        {P + R"(integ\(([^;\)]+?);([^;\)]+?);([\w\.,\-]+?);([\w\.,\-]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_hugy4882_$5_X7496X_Fct_integ", true},
        {P + R"(deriv\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_deriv", true},
        {P + R"(der2\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_der2", true},
        {P + R"(seuil\(([^;\)]+?);([^;\)]+?);([\w\.,\-]+?);([\w\.,\-]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_hugy4882_$5_X7496X_Fct_seuil", true},
        {P + R"(trier\(([\w]+?);([\w\.,\-]+?);([xy])\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_trier",
         true},
        {P + R"(in\(([\w\.,]+?)\))", "$2_X7496X_Fct_in", true},
        {P + R"(out\(([\w\.,]+?)\))", "$2_hugy4882_$3_X7496X_Fct_out", true},
        {R"((?i)(?m)^\.tempo\s+?(.+?)$)", "tempo($1)"},
        {P + R"(dephasage\(([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_X7496X_Fct_dephas", true},
        {P + R"(peigne\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_peigne", true},
        {P + R"(creneau\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_creneau",
         true},
        {P + R"(triangle\((\-?[\w]+?);(\-?[\w]+?);([\w]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_triangle", true},
        {Si(">=", '>'), "$1Si(Fct_superieure_egale($3;$5);$7;$9)"},
        {Si("<=", '<'), "$1Si(Fct_inferieure_egale($3;$5);$7;$9)"},
        {Si("=", 0), "$1Si(Fct_egale($3;$5);$7;$9)"},
        {Si(">", '>'), "$1Si(Fct_superieure($3;$5);$7;$9)"},
        {Si("<", '<'), "$1Si(Fct_inferieure($3;$5);$7;$9)"},
        {P + R"(si\(([^;()]*?(.*?\(.+?\)[^;()]*?)*?);([^;()]*?(.*?\(.+?\)[^;()]*?)*?);([^;()]*?(.*?\(.+?\)[^;()]*?)*?)\))",
         "$1Fct_Si($2;$4)+Fct_Si(Fct_Not($2);$6)"},
    };
    return l;
}

struct TRegleCompilee {
    std::unique_ptr<TExpressionFormule> expression;
    std::string modele;
    bool avecDefaut;
};

std::vector<TRegleCompilee> Compile(const std::vector<TRegle>& regles, bool mots) {
    std::vector<TRegleCompilee> r;
    for (const auto& g : regles) {
        std::string modele = g.appel ? "$1\xC2\xA4" + g.modele + "\xC2\xA4" : g.modele;
        r.push_back({std::make_unique<TExpressionFormule>(mots ? AvecMots(g.motif) : g.motif), modele,
                     g.modele.find("%d") != std::string::npos});
    }
    return r;
}

std::string RemplaceTout(std::string s, const std::string& de, const std::string& vers) {
    if (de.empty()) return s;
    for (size_t p = 0; (p = s.find(de, p)) != std::string::npos; p += vers.size())
        s.replace(p, de.size(), vers);
    return s;
}

std::string RemplaceToutSansCasse(const std::string& s, const std::string& de, const std::string& vers) {
    auto maj = [](std::string t) {
        for (char& c : t)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return t;
    };
    const std::string ms = maj(s), md = maj(de);
    std::string r;
    size_t p = 0;
    for (size_t q; (q = ms.find(md, p)) != std::string::npos; p = q + de.size()) {
        r.append(s, p, q - p);
        r += vers;
    }
    r.append(s, p, std::string::npos);
    return r;
}

const std::string kSymbole = "\xC2\xA4"; // "¤"

} // namespace

int& NbPointDefaut() {
    static int n = 1000;
    return n;
}

void VerifieLongueurFormule(const std::string& formule) {
    size_t n = 0;
    for (char c : formule)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    if (n > kLongueurFormuleMax) LeveErreurNiveau1(i18n::_("Erreur dans la formule"));
}

std::string ReecritFormule(const std::string& formule) {
    VerifieLongueurFormule(formule);
    std::string f = formule;
    for (char& c : f) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (c == ',')
            c = '.';
    }

    static const TExpressionFormule degre(R"((?i)(?m)^\.degr[eé]$)");
    static const TExpressionFormule radian(R"((?i)(?m)^\.radian$)");
    if (degre.Trouve(f)) parser_etat::ModeRadian() = false;
    if (radian.Trouve(f)) parser_etat::ModeRadian() = true;
    f = degre.Remplace(f, "");
    f = radian.Remplace(f, "");

    static const std::vector<TRegleCompilee> defauts = Compile(ListeDefauts(), false);
    const std::string nb = std::to_string(NbPointDefaut());
    for (const auto& r : defauts)
        f = r.expression->Remplace(f, r.avecDefaut ? RemplaceTout(r.modele, "%d", nb) : r.modele);

    static const std::vector<TRegleCompilee> syntaxe = Compile(ListeSyntaxe(), true);
    for (const auto& r : syntaxe)
        f = r.expression->Remplace(f, r.modele);

    // Special calls become single name tokens; signs inside them are spelt out.
    while (true) {
        size_t a = f.find(kSymbole);
        if (a == std::string::npos) break;
        size_t b = f.find(kSymbole, a + kSymbole.size());
        if (b == std::string::npos) break;
        const std::string pris = f.substr(a, b + kSymbole.size() - a);
        std::string jeton = pris.substr(kSymbole.size(), pris.size() - 2 * kSymbole.size());
        jeton = RemplaceTout(jeton, "-", "_lrnuf_Moins_");
        jeton = RemplaceTout(jeton, "+", "_lrnuf_Plus_");
        f = RemplaceTout(f, pris, jeton);
    }
    return f;
}

std::vector<std::string> JetonsFormule(const std::string& formule) {
    std::string t = DecoupeFormule(ReecritFormule(formule));
    t = RemplaceToutSansCasse(t, " DIV ", "\r_\xC2\xA4_DIV_\xC2\xA4_\r");
    t = RemplaceToutSansCasse(t, " MOD ", "\r_\xC2\xA4_MOD_\xC2\xA4_\r");
    std::vector<std::string> jetons;
    size_t p = 0;
    for (size_t q; (q = t.find('\r', p)) != std::string::npos; p = q + 1)
        jetons.push_back(t.substr(p, q - p));
    jetons.push_back(t.substr(p));
    if (jetons.size() == 1 && jetons[0].empty()) jetons.clear();
    return jetons;
}

std::string PrepareFormule(const std::string& formule, const TLieurJetons& lieur) {
    std::vector<std::string> jetons = JetonsFormule(formule);
    if (lieur) lieur(jetons);
    std::string r;
    for (const auto& j : jetons)
        r += j;
    return RemplaceTout(r, " ", "\xC3\xBF"); // "ÿ"
}
