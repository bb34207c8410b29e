/*
 * Loads a catalogue of function descriptions from a file and turns each entry into a title and a
 * help page, in rich text or in HTML. An entry's arguments live in a vector but are saved as one
 * text property, so the code that writes that text and the code that splits it must agree on
 * separator and field order. Loading empties the list, reads the file, then undoes the escapes
 * left in the texts; the page builders translate and escape them again for their own format.
 * Queries by kind walk the list in its stored order, which sorting changes.
 */
#include "app/processing/aidefonctioncalcul.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/lignes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr const char* kTag = "AIDE_CALCUL";
// Two bytes in UTF-8, hence the separator's size, not 1, when SetArguments steps over it.
constexpr const char* kSep = "¤";

void Remplace(std::string& t, const std::string& a, const std::string& b) {
    // The search resumes after the inserted text, so a replacement holding the searched text is
    // not replaced again. The searched text must not be empty: the loop would not end.
    for (size_t p = 0; (p = t.find(a, p)) != std::string::npos; p += b.size()) t.replace(p, a.size(), b);
}

std::string Majuscules(std::string s) {
    // toupper needs a value in the range of unsigned char, and a plain char may be negative for
    // the bytes of accented letters. The work is done byte by byte, so it suits ASCII names and
    // keywords.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Code points of a UTF-8 text (a broken sequence gives U+FFFD).
std::vector<char32_t> Points(const std::string& s) {
    std::vector<char32_t> r;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Sequence length from the high bits of the first byte: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte (0x80 to 0xBF) in first place matches no case and gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test keeps the loop below from reading past the end when a sequence is cut
        // short. One byte is skipped, so decoding picks up again at the next valid first byte.
        if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
            r.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits of the first byte. For "é" (C3 A9): 0xC3 & 0x1F is 3,
        // then (3 << 6) | 0x29 gives 0xE9.
        char32_t v = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        r.push_back(v);
        i += static_cast<size_t>(n);
    }
    return r;
}

// The reverse of Points: 0xE9 gives back C3 A9. Prepare calls it below U+0600, where one or two
// bytes are enough.
std::string Utf8(char32_t v) {
    std::string r;
    if (v < 0x80) {
        r += static_cast<char>(v);
    } else if (v < 0x800) {
        r += static_cast<char>(0xC0 | (v >> 6));
        r += static_cast<char>(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        r += static_cast<char>(0xE0 | (v >> 12));
        r += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (v >> 18));
        r += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (v & 0x3F));
    }
    return r;
}

// A text of the catalogue for the rich text: translated, "\", "{", "}" escaped, line breaks as
// "\par ", characters from U+0600 as "\u" escapes.
std::string Prepare(const std::string& texte) {
    std::string t = i18n::_(texte);
    // Without this the CR of each CR LF would stay in the output beside the "\par ".
    Remplace(t, "\r\n", "\n");
    std::string r;
    for (char32_t c : Points(t)) {
        if (c == '\\' || c == '{' || c == '}') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c == '\n') {
            r += "\\par ";
        } else if (c >= 0x600) {
            r += "\\u" + std::to_string(static_cast<int32_t>(c > 0x7FFF ? static_cast<int32_t>(c) - 0x10000 : static_cast<int32_t>(c))) + "?";
        } else {
            r += Utf8(c);
        }
    }
    return r;
}

// The same for the HTML page: every character escaped, line breaks as "<br>".
std::string PrepareHtml(const std::string& texte) {
    std::string t = i18n::_(texte);
    Remplace(t, "\r\n", "\n");
    std::string r;
    // Going byte by byte is enough: the characters escaped are ASCII, and no byte of a multi-byte
    // UTF-8 sequence can equal one of them.
    for (char c : t) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\n': r += "<br>"; break;
        default: r += c;
        }
    }
    return r;
}

// Applied before Prepare or PrepareHtml, so the translation is looked up with real line breaks in
// the text, not with the "#BR#" marks.
std::string AvecSauts(std::string t) {
    Remplace(t, "#BR#", "\r\n");
    return t;
}

std::string DefautTexte(const std::string& defaut, bool html) {
    std::string m = i18n::_(".La valeur par défaut de ce paramètre facultatif est %s");
    // The value is escaped before it goes into the sentence, so a default holding "{" or "<"
    // cannot be taken for markup.
    const std::string v = html ? PrepareHtml(defaut) : Prepare(defaut);
    if (const size_t p = m.find("%s"); p != std::string::npos) m.replace(p, 2, v);
    return m;
}

} // namespace

std::string TexteTypeValeur(int32_t t) {
    switch (t) {
    case TV_Reel: return i18n::_("Scalaire Réel");
    case TV_Entier: return i18n::_("Scalaire Entier");
    case TV_TabReel: return i18n::_("Tableau de Scalaires Réels");
    case TV_TabEntier: return i18n::_("Tableau de Scalaires Entiers");
    case TV_ReelouTabReel: return i18n::_("Scalaire Réel ou Tableau de Scalaires Réels");
    case TV_EntierouTabEntier: return i18n::_("Scalaire Entier ou Tableau de Scalaires Entiers");
    // Also reached by unknown numbers, since the type of an argument comes from the file
    // unchecked. Callers test for the empty text to leave out the parentheses.
    default: return {};
    }
}

// The paragraph is left open and may end in the deeper indent set for a long description; the page
// builder closes it and restores its own indent after each argument.
std::string TArgument::ChainePourRichEdit() const {
    std::string r = Prepare(Nom) + " : ";
    if (const std::string t = TexteTypeValeur(TypeValeur); !t.empty()) r += "(" + Prepare(t) + ") ";
    if (!Description.empty()) {
        const std::vector<std::string> l = LignesTexte(AvecSauts(Description));
        if (l.size() <= 1) {
            r += " " + Prepare(l.empty() ? "" : l[0]) + " ";
        } else {
            // The first line stays beside the name and the others go into a more indented
            // paragraph: lines a, b, c give "a \par\pard\nowidctlpar\li426 b\par c". Each line is
            // translated on its own.
            r += " " + Prepare(l[0]) + " \\par\\pard\\nowidctlpar\\li426 ";
            for (size_t i = 1; i < l.size(); ++i) r += (i > 1 ? "\\par " : "") + Prepare(l[i]);
            r += " ";
        }
    }
    if (Facultatif) {
        // Trailing blanks are dropped on a copy, just to see whether the text already ends with a
        // break, as it can when the description ends with a blank line. A second "\par" would
        // leave a gap.
        std::string fin = r;
        while (!fin.empty() && fin.back() == ' ') fin.pop_back();
        if (fin.size() < 4 || fin.compare(fin.size() - 4, 4, "\\par") != 0) r += "\\par ";
        r += ValeurParDefaut.empty() ? Prepare(N_("Ce paramètre est optionnel.")) : DefautTexte(ValeurParDefaut, false);
    }
    return r;
}

std::string TArgument::ChainePourHtml() const {
    std::string r = "<b>" + PrepareHtml(Nom) + "</b> : ";
    if (const std::string t = TexteTypeValeur(TypeValeur); !t.empty()) r += "(" + PrepareHtml(t) + ") ";
    if (!Description.empty()) r += PrepareHtml(AvecSauts(Description));
    if (Facultatif)
        r += "<br>" + (ValeurParDefaut.empty() ? PrepareHtml("Ce paramètre est optionnel.") : DefautTexte(ValeurParDefaut, true));
    return r;
}

const TClasseInfo& TTypeDescriptionFonction::StaticClassInfo() {
    using D = TTypeDescriptionFonction;
    using P = TProp<D>;
    // These names are the ones stored in the file, so renaming one cuts it off from existing
    // catalogues. "Arguments" goes through a getter and a setter because the vector is saved as
    // text.
    static const TClasseInfo info("TTypeDescriptionFonction", &TCollectionItem::StaticClassInfo(), FabriqueDe<D>,
                                  {
                                      P::ChaineLarge("Nom", &D::Nom),
                                      P::ChaineLarge("Description", &D::Description),
                                      P::Entier("Resultat", &D::Resultat),
                                      P::ChaineLarge("Limite", &D::Limite),
                                      P::ChaineLarge("Exemple", &D::Exemple),
                                      P::ChaineLarge("Commentaire", &D::Commentaire),
                                      P::Acces("Arguments", tkWString, "WideString", &D::Arguments, &D::SetArguments),
                                      P::Entier("TypeFonction", &D::TypeFonction),
                                  });
    return info;
}

const TClasseInfo& TCollectionDescriptionFonction::StaticClassInfo() {
    static const TClasseInfo info("TCollectionDescriptionFonction", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}
// The item class given here is what Add creates; the casts to TTypeDescriptionFonction on its
// result depend on it.
TCollectionDescriptionFonction::TCollectionDescriptionFonction()
    : TCollection(TTypeDescriptionFonction::StaticClassInfo()) {}

const TClasseInfo& TAideFonctionCalcul::StaticClassInfo() {
    using A = TAideFonctionCalcul;
    static const TClasseInfo info(
        "TAideFonctionCalcul", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<A>,
        {TProp<A>::Objet("ListeFonction", "TCollectionDescriptionFonction", &A::FListeFonction)});
    return info;
}

namespace {
// Registration happens during static initialisation. The class descriptions are local statics
// built on first call, so the order in which source files are initialised does not matter.
const TEnregistreClasse enregistreDescription(TTypeDescriptionFonction::StaticClassInfo());
const TEnregistreClasse enregistreAide(TAideFonctionCalcul::StaticClassInfo());
} // namespace

// A mandatory real x described as "Angle" gives "x¤1¤Angle¤False¤" and CR LF. A field must hold
// neither "¤" nor a line break, as SetArguments splits on both; a break in a description is
// written "#BR#".
std::string TTypeDescriptionFonction::Arguments() const {
    std::string r;
    for (const TArgument& a : TableauArgument)
        r += a.Nom + kSep + std::to_string(a.TypeValeur) + kSep + a.Description + kSep +
             (a.Facultatif ? "True" : "False") + kSep + a.ValeurParDefaut + "\r\n";
    return r;
}

void TTypeDescriptionFonction::SetArguments(std::string texte) {
    TableauArgument.clear();
    for (const std::string& ligne : LignesTexte(texte)) {
        if (ligne.empty()) continue;
        std::vector<std::string> champs;
        size_t d = 0;
        for (size_t p; (p = ligne.find(kSep, d)) != std::string::npos; d = p + std::string(kSep).size())
            champs.push_back(ligne.substr(d, p - d));
        champs.push_back(ligne.substr(d));
        // Short lines are padded so that the five fields can be read without a test: "x¤1" gives a
        // mandatory real with no description and no default. Fields past the fifth are ignored.
        champs.resize(std::max<size_t>(champs.size(), 5));
        TArgument a;
        a.Nom = champs[0];
        try {
            // stoi throws on an empty field, on text that starts with no number and on overflow;
            // the argument is then kept, without a type.
            a.TypeValeur = std::stoi(champs[1]);
        } catch (const std::exception&) {
            a.TypeValeur = TV_Aucun;
        }
        a.Description = champs[2];
        a.Facultatif = Majuscules(champs[3]) == "TRUE";
        a.ValeurParDefaut = champs[4];
        TableauArgument.push_back(std::move(a));
    }
}

// The kind decides the form, and an entry with too few arguments for its kind falls through to the
// function form: "+" with a and b gives "a + b", but "-" with x alone gives "-(x)". Several
// arguments are joined with " ; ".
std::string TTypeDescriptionFonction::Titre() const {
    std::vector<std::string> noms;
    for (const TArgument& a : TableauArgument) noms.push_back(a.Nom);
    auto joint = [&noms] {
        std::string r;
        for (size_t i = 0; i < noms.size(); ++i) r += (i ? " ; " : "") + noms[i];
        return r;
    };
    if (TypeFonction == TF_Operateur && noms.size() >= 2) return noms[0] + " " + Nom + " " + noms[1];
    // The first and third characters of the name are the brackets and the second is ignored, hence
    // the minimum length of 3: "[i]" with a and b gives "a[b]".
    if (TypeFonction == TF_Crochets && noms.size() >= 2 && Nom.size() >= 3)
        return noms[0] + Nom[0] + noms[1] + Nom[2];
    if (TypeFonction == TF_FonctionIntegreeCourbe) return joint() + Nom;
    if (noms.empty()) return Nom;
    if (Nom == "Repeter" || Nom == ".Tempo") return Nom + " " + joint();
    return Nom + "(" + joint() + ")";
}

std::string TTypeDescriptionFonction::ChainePourRichEdit() const {
    std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n";
    // The empty entry before the first ";" is the default colour, so \cf1 (headings) and \cf2
    // (body) are the two colours that follow it.
    r += "{\\colortbl ;\\red40\\green61\\blue77;\\red92\\green115\\blue133;}\r\n";
    r += "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs18\\b\\cf1\\pard\\nowidctlpar\\li142 " +
         Prepare(Titre()) + "\\b0\\par\\par\r\n";
    if (!Description.empty())
        r += "\\ul\\cf1 " + Prepare("Description") + " :\\ulnone \\par\\cf2 " + Prepare(AvecSauts(Description)) +
             "\\par\\par\r\n";
    if (!TableauArgument.empty()) {
        r += "\\ul\\cf1 " + Prepare("Paramètres") + " :\\ulnone\\par\r\n\\cf2";
        for (const TArgument& a : TableauArgument) r += a.ChainePourRichEdit() + "\\par\\pard\\nowidctlpar\\li142\r\n";
        r += "\\par\r\n";
    }
    // Worked out ahead so that a section adds a gap below itself only if another follows: with a
    // limit and a comment, the limit gets the gap and the comment does not.
    const bool limite = !Limite.empty(), exemple = !Exemple.empty(), commentaire = !Commentaire.empty();
    if (Resultat != 0) {
        r += "\\ul\\cf1 " + Prepare("Résultat") + " :\\ulnone \\par\\cf2 " + Prepare(TexteTypeValeur(Resultat));
        if (limite || exemple || commentaire) r += "\\par \\par";
        r += "\r\n";
    }
    auto section = [&r](const char* titre, const std::string& texte, bool suite) {
        r += "\\ul\\cf1  " + Prepare(titre) + " :\\ulnone \\par\\cf2 " + Prepare(AvecSauts(texte));
        if (suite) r += "\\par \\par";
        r += "\r\n";
    };
    if (limite) section("Limite", Limite, exemple || commentaire);
    if (exemple) section("Exemple", Exemple, commentaire);
    if (commentaire) section("Commentaire", Commentaire, false);
    r += "\\par\r\n}";
    // An operator named "X^Y" with arguments X and Y gets the title "X X^Y Y", which repeats the
    // operands. The title comes first in the page, so the first match is the title when it has
    // this form; 7 is the length of the text replaced.
    if (const size_t p = r.find("X X^Y Y"); p != std::string::npos) r.replace(p, 7, "X ^ Y");
    return r;
}

std::string TTypeDescriptionFonction::ChainePourHtml() const {
    std::string titre = Titre();
    if (titre == "X X^Y Y") titre = "X ^ Y";
    std::string r = "<html><body><p><b>" + PrepareHtml(titre) + "</b></p>";
    // The text must already be HTML, since the parameters section passes markup; the other callers
    // escape theirs first.
    auto section = [&r](const char* nom, const std::string& texte) {
        r += "<p><u>" + PrepareHtml(nom) + " :</u><br>" + texte + "</p>";
    };
    if (!Description.empty()) section("Description", PrepareHtml(AvecSauts(Description)));
    if (!TableauArgument.empty()) {
        std::string a;
        for (const TArgument& x : TableauArgument) a += x.ChainePourHtml() + "<br>";
        section("Paramètres", a);
    }
    if (Resultat != 0) section("Résultat", PrepareHtml(TexteTypeValeur(Resultat)));
    if (!Limite.empty()) section("Limite", PrepareHtml(AvecSauts(Limite)));
    if (!Exemple.empty()) section("Exemple", PrepareHtml(AvecSauts(Exemple)));
    if (!Commentaire.empty()) section("Commentaire", PrepareHtml(AvecSauts(Commentaire)));
    return r + "</body></html>";
}

TAideFonctionCalcul::TAideFonctionCalcul() : TClassSauvegarde(CreateSpeed) {}

std::string TAideFonctionCalcul::LireFichier(const std::string& aNomFichier) {
    FListeFonction.Clear();
    if (aNomFichier.empty()) return {};
    struct stat st {};
    if (stat(aNomFichier.c_str(), &st) != 0) return {};
    std::string m;
    // Checked before opening, so a directory, a pipe or an oversized file is refused without being
    // read. A file of exactly TailleMax bytes (4 MiB) is accepted.
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > TailleMax) {
        m = i18n::_("Le fichier %s n'est pas valide");
    } else {
        try {
            Lire(aNomFichier, kTag);
        } catch (const std::exception&) {
            // The failure may come after some entries were added; a partial catalogue must not
            // remain.
            FListeFonction.Clear();
            m = i18n::_("Le fichier %s n'est pas valide");
        }
    }
    if (!m.empty()) {
        if (const size_t p = m.find("%s"); p != std::string::npos) m.replace(p, 2, aNomFichier);
        return m;
    }
    // The loaded texts may still hold these two escapes: "a &lt; b" becomes "a < b". Left in
    // place, they would be escaped a second time by PrepareHtml and show as written.
    auto retour = [](std::string& t) {
        Remplace(t, "&gt;", ">");
        Remplace(t, "&lt;", "<");
    };
    for (int i = 0; i < FListeFonction.Count(); ++i) {
        auto* f = FListeFonction.Item<TTypeDescriptionFonction>(i);
        for (std::string* t : {&f->Nom, &f->Description, &f->Limite, &f->Exemple, &f->Commentaire}) retour(*t);
        for (TArgument& a : f->TableauArgument)
            for (std::string* t : {&a.Nom, &a.Description, &a.ValeurParDefaut}) retour(*t);
    }
    return {};
}

void TAideFonctionCalcul::EnregistrerFichier(const std::string& aNomFichier) {
    std::error_code ec;
    // The error_code form does not throw, so a file that does not exist yet does not prevent the
    // write.
    std::filesystem::remove(aNomFichier, ec);
    Ecrire(aNomFichier, kTag, true);
}

// Sorts upper-cased names with their positions, then rebuilds the list through a temporary copy,
// since the entries must outlive the Clear. Equal names keep their order. The comparison is by
// bytes, so an accented initial comes after Z. Positions and entry pointers obtained earlier must
// be asked for again.
void TAideFonctionCalcul::TrierFonction() {
    std::vector<std::pair<std::string, int>> ordre;
    for (int i = 0; i < FListeFonction.Count(); ++i)
        ordre.emplace_back(Majuscules(FListeFonction.Item<TTypeDescriptionFonction>(i)->Nom), i);
    std::stable_sort(ordre.begin(), ordre.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TCollectionDescriptionFonction triee;
    for (const auto& [nom, i] : ordre) {
        auto* d = static_cast<TTypeDescriptionFonction*>(triee.Add());
        *d = *FListeFonction.Item<TTypeDescriptionFonction>(i);
    }
    FListeFonction.Clear();
    for (int i = 0; i < triee.Count(); ++i)
        *static_cast<TTypeDescriptionFonction*>(FListeFonction.Add()) = *triee.Item<TTypeDescriptionFonction>(i);
}

std::vector<std::string> TAideFonctionCalcul::ChaineListeFonction(int32_t aType) const {
    std::vector<std::string> r;
    for (int i = 0; i < FListeFonction.Count(); ++i) {
        const auto* f = FListeFonction.Item<TTypeDescriptionFonction>(i);
        const int32_t t = f->TypeFonction;
        if (aType == -1 || t == aType || (aType == TF_FonctionSurCourbe && t == TF_FonctionIntegreeCourbe) ||
            (aType == TF_Operateur && t == TF_Crochets))
            r.push_back(f->Nom);
    }
    return r;
}

// Counts the exact kind, to match Fonction, and not the wider groups of ChaineListeFonction: with
// kinds 4, 9, 4, asking for 4 gives 2 here but three names there.
int TAideFonctionCalcul::NbFonction(int32_t aType) const {
    if (aType == -1) return static_cast<int>(ChaineListeFonction(-1).size());
    int n = 0;
    for (int i = 0; i < FListeFonction.Count(); ++i)
        if (FListeFonction.Item<TTypeDescriptionFonction>(i)->TypeFonction == aType) ++n;
    return n;
}

const TTypeDescriptionFonction* TAideFonctionCalcul::Fonction(int32_t aType, int n) const {
    for (int i = 0; i < FListeFonction.Count(); ++i) {
        const auto* f = FListeFonction.Item<TTypeDescriptionFonction>(i);
        // n goes down only on entries of the right kind, because && stops before it otherwise.
        // With kinds 2, 7, 2 and a request for kind 2, n = 1, the third entry is returned.
        if (f->TypeFonction == aType && n-- == 0) return f;
    }
    return nullptr;
}

const TTypeDescriptionFonction* TAideFonctionCalcul::FonctionIndex(int i) const {
    return i >= 0 && i < FListeFonction.Count() ? FListeFonction.Item<TTypeDescriptionFonction>(i) : nullptr;
}
