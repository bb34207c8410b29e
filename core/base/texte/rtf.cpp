/*
 * Turns rich text into a TDocumentRtf and back. LitRtf sends text starting with {\rtf to TLecteur
 * and splits anything else into lines. TLecteur makes one pass: Lit walks the bytes, Controle
 * parses what follows a backslash, MotControle acts on control words, and the characters they
 * produce go to Caractere, which routes them by the current destination. Character style lives on
 * a stack copied at each opening brace; alignment, indents and bullet are held outside it.
 * EcritRtf builds the body first, because that fills the font and colour tables written ahead of
 * it.
 */
#include "core/base/texte/rtf.h"

#include "core/base/texte/pagecode.h"
#include "core/base/texte/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// Destinations whose text is not part of the document.
const std::set<std::string> DestinationsIgnorees = {
    "stylesheet", "info",       "pict",      "object",    "header",     "footer",      "headerl",
    "headerr",    "footerl",    "footerr",   "footnote",  "generator",  "themedata",   "colorschememapping",
    "latentstyles", "listtable", "listoverridetable", "rsidtbl", "xmlnstbl", "mmathPr", "datastore",
    "fldinst",    "filetbl",    "revtbl",    "bkmkstart", "bkmkend",    "nonshppict",  "author",
    "operator",   "title",      "subject",   "keywords",  "comment",    "doccomm",     "template",
    "private",    "listtext",   "pntext",    "pntxta",    "pntxtb",     "pgdsctbl",    "shp"};

// Where characters go: into the document, nowhere, into a font name, or into the colour table,
// where just ";" counts.
enum class TDestination { Texte, Ignoree, Polices, Couleurs };

// State scoped to a brace group: an opening brace pushes a copy and a closing one pops it, so a
// style or destination set inside ends with the group.
struct TEtat {
    TStyleRtf Style;
    int32_t NumeroPolice = 0;
    int32_t Uc = 1;
    TDestination Destination = TDestination::Texte;
};

// Single-use reader: Lit resets none of the fields, and the text must outlive the object because
// it is held by reference.
class TLecteur {
public:
    // Encoding is decided once: a single invalid sequence makes every raw byte from 0x80 up read
    // as Windows-1252.
    explicit TLecteur(const std::string& s) : FTexte(s), FUtf8(Utf8Valide(s)) {}

    TDocumentRtf Lit() {
        // Base state below the outermost group, so that Etat() has an element even outside the
        // braces.
        FPile.push_back(TEtat{});
        size_t i = 0;
        const size_t n = FTexte.size();
        while (i < n) {
            const char c = FTexte[i];
            if (c == '{') {
                FSaute = 0;
                FPile.push_back(FPile.back());
                ++i;
            } else if (c == '}') {
                FSaute = 0;
                // Ends a name whose ";" is missing, as in {\f0 Arial}, before the group's state is
                // popped.
                FinNomPolice();
                // A brace that closes no group ends the reading; popping would remove the base
                // state.
                if (FPile.size() <= 1) break;
                FPile.pop_back();
                ++i;
            } else if (c == '\\') {
                i = Controle(i + 1);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                const auto b = static_cast<unsigned char>(c);
                size_t lg = 1;
                if (b >= 0x80 && FUtf8) lg = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                if (i + lg > n) lg = n - i;
                const std::string morceau = FTexte.substr(i, lg);
                Caractere(b >= 0x80 && !FUtf8 ? AnsiVersUtf8(morceau) : morceau);
                i += lg;
            }
        }
        // Keeps a last paragraph that lacks \par, and adds none after a final \par.
        FinParagraphe(false);
        return FDoc;
    }

private:
    TEtat& Etat() { return FPile.back(); }

    // Takes the index just after a backslash and returns the one where Lit resumes, n if the
    // escape is cut short.
    size_t Controle(size_t i) {
        const size_t n = FTexte.size();
        if (i >= n) return n;
        const char c = FTexte[i];
        if (c == '\'') {
            if (i + 2 >= n) return n;
            const std::string hex = FTexte.substr(i + 1, 2);
            char* fin = nullptr;
            const long v = std::strtol(hex.c_str(), &fin, 16);
            // Not two hex digits: the \' is dropped and what follows is read as text.
            if (fin != hex.c_str() + 2) return i + 1;
            // \'e9 gives byte 0xE9, then U+00E9; the byte is taken as Windows-1252 whatever FUtf8
            // says.
            Caractere(AnsiVersUtf8(std::string(1, static_cast<char>(v))));
            return i + 3;
        }
        if (c == '\\' || c == '{' || c == '}') {
            Caractere(std::string(1, c));
            return i + 1;
        }
        if (c == '~') {
            Caractere("\xC2\xA0");
            return i + 1;
        }
        if (c == '_') {
            Caractere("-");
            return i + 1;
        }
        if (c == '*') {
            // An optional destination: skipped whole.
            Etat().Destination = TDestination::Ignoree;
            return i + 1;
        }
        if (c == '\r' || c == '\n') {
            // A backslash before a line end acts as \par; with CR LF, Lit then drops the LF.
            MotControle("par", false, 0);
            return i + 1;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) return i + 1;
        size_t j = i;
        while (j < n && std::isalpha(static_cast<unsigned char>(FTexte[j])) && j - i < 32) ++j;
        const std::string mot = FTexte.substr(i, j - i);
        bool avecParametre = false;
        int64_t parametre = 0;
        bool negatif = false;
        if (j < n && FTexte[j] == '-') {
            negatif = true;
            ++j;
        }
        size_t chiffres = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(FTexte[j]))) {
            // Only ten digits enter the value, which therefore fits 64 bits; further ones are
            // consumed so that they do not appear as text.
            if (chiffres < 10) parametre = parametre * 10 + (FTexte[j] - '0');
            ++chiffres;
            ++j;
        }
        if (chiffres > 0) {
            avecParametre = true;
            if (negatif) parametre = -parametre;
        }
        // One space ends the word and belongs to it; a second one is text.
        if (j < n && FTexte[j] == ' ') ++j;
        MotControle(mot, avecParametre, static_cast<int32_t>(parametre));
        return j;
    }

    // Destination words are tested first, then the colour and font tables handle their own words
    // and return. So \f inside the font table defines a font, and elsewhere selects one.
    void MotControle(const std::string& mot, bool avecParametre, int32_t p) {
        TEtat& e = Etat();
        // Another control word ends the fallback skip, so a missing fallback does not eat later
        // text.
        if (mot != "u") FSaute = 0;
        if (mot == "fonttbl") {
            e.Destination = TDestination::Polices;
            return;
        }
        if (mot == "colortbl") {
            e.Destination = TDestination::Couleurs;
            FCouleur = {0, 0, 0};
            FCouleurDefinie = false;
            return;
        }
        if (DestinationsIgnorees.count(mot)) {
            e.Destination = TDestination::Ignoree;
            return;
        }
        if (e.Destination == TDestination::Couleurs) {
            if (mot == "red") FCouleur[0] = p & 0xFF;
            if (mot == "green") FCouleur[1] = p & 0xFF;
            if (mot == "blue") FCouleur[2] = p & 0xFF;
            // A word in the entry makes it a real colour: \red0\green0\blue0; is black, while a
            // bare ";" is automatic.
            FCouleurDefinie = true;
            return;
        }
        if (e.Destination == TDestination::Polices) {
            if (mot == "f") {
                FinNomPolice();
                FPoliceEnCours = p;
                FNomPolice.clear();
                FLitNomPolice = true;
            }
            return;
        }
        if (mot == "f") {
            e.NumeroPolice = p;
            auto it = FPolices.find(p);
            if (it != FPolices.end()) e.Style.Police = it->second;
        } else if (mot == "fs") {
            // A missing, zero, negative or larger size leaves the current one.
            if (avecParametre && p > 0 && p <= 3276) e.Style.DemiPoints = p;
        } else if (mot == "b") {
            e.Style.Gras = !avecParametre || p != 0;
        } else if (mot == "i") {
            e.Style.Italique = !avecParametre || p != 0;
        } else if (mot == "ul") {
            e.Style.Souligne = !avecParametre || p != 0;
        } else if (mot == "ulnone") {
            e.Style.Souligne = false;
        } else if (mot == "strike") {
            e.Style.Barre = !avecParametre || p != 0;
        } else if (mot == "cf") {
            e.Style.Couleur = (p > 0 && static_cast<size_t>(p) < FCouleurs.size()) ? FCouleurs[static_cast<size_t>(p)] : -1;
        } else if (mot == "plain") {
            const std::string police = e.Style.Police;
            e.Style = TStyleRtf{};
            auto it = FPolices.find(0);
            // Font 0 is the default; if the table has none, the former name stays.
            e.Style.Police = it != FPolices.end() ? it->second : police;
        } else if (mot == "pard") {
            // Without \pard, these values carry over from one paragraph to the next.
            FAlignement = TAlignementRtf::Gauche;
            FRetraits = {0, 0, 0};
            FPuce = false;
        } else if (mot == "fi" || mot == "li" || mot == "ri") {
            // Bounded to 22 inches, as the editors allow.
            const int32_t v = std::clamp(p, -31680, 31680);
            FRetraits[mot == "fi" ? 0 : mot == "li" ? 1 : 2] = v;
        } else if (mot == "pnlvlblt") {
            // Reached even inside an ignored {\*\pn ...} group; FPuce is outside the stack, so it
            // outlives that group.
            FPuce = true;
        } else if (mot == "ql") {
            FAlignement = TAlignementRtf::Gauche;
        } else if (mot == "qc") {
            FAlignement = TAlignementRtf::Centre;
        } else if (mot == "qr") {
            FAlignement = TAlignementRtf::Droite;
        } else if (mot == "qj") {
            FAlignement = TAlignementRtf::Justifie;
        } else if (mot == "par") {
            // A \par inside a skipped header must not add a paragraph.
            if (e.Destination == TDestination::Texte) FinParagraphe(true);
        } else if (mot == "line") {
            Caractere("\n");
        } else if (mot == "tab") {
            Caractere("\t");
        } else if (mot == "uc") {
            if (avecParametre && p >= 0 && p < 10) e.Uc = p;
        } else if (mot == "u") {
            // The parameter is a signed 16-bit number: -10179 + 65536 = 55357, which is 0xD83D.
            uint32_t cp = static_cast<uint32_t>(p < 0 ? p + 65536 : p) & 0xFFFF;
            if (cp >= 0xD800 && cp < 0xDC00) {
                FSubstitut = cp;
            } else {
                // 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                if (cp >= 0xDC00 && cp < 0xE000 && FSubstitut) cp = 0x10000 + ((FSubstitut - 0xD800) << 10) + (cp - 0xDC00);
                FSubstitut = 0;
                // A low surrogate with no high one before it is dropped, as it is no character by
                // itself.
                if (!(cp >= 0xD800 && cp < 0xE000)) {
                    std::string u;
                    AjouteUtf8(u, cp);
                    Caractere(u);
                }
            }
            // Set after the character is stored, otherwise Caractere would skip the character
            // itself.
            FSaute = e.Uc;
        } else if (mot == "emdash") {
            Caractere("\xE2\x80\x94");
        } else if (mot == "endash") {
            Caractere("\xE2\x80\x93");
        } else if (mot == "bullet") {
            Caractere("\xE2\x80\xA2");
        } else if (mot == "lquote") {
            Caractere("\xE2\x80\x98");
        } else if (mot == "rquote") {
            Caractere("\xE2\x80\x99");
        } else if (mot == "ldblquote") {
            Caractere("\xE2\x80\x9C");
        } else if (mot == "rdblquote") {
            Caractere("\xE2\x80\x9D");
        }
    }

    void Caractere(const std::string& c) {
        if (FSaute > 0) {
            --FSaute;
            return;
        }
        TEtat& e = Etat();
        switch (e.Destination) {
        case TDestination::Ignoree:
            return;
        case TDestination::Polices:
            if (!FLitNomPolice) return;
            if (c == ";") {
                FinNomPolice();
            } else {
                FNomPolice += c;
            }
            return;
        case TDestination::Couleurs:
            if (c == ";") {
                // Packed as 0x00BBGGRR: \red255\green128\blue0 gives 0x0080FF, or 33023.
                FCouleurs.push_back(FCouleurDefinie ? (int64_t{FCouleur[2]} << 16) | (FCouleur[1] << 8) | FCouleur[0] : -1);
                FCouleur = {0, 0, 0};
                FCouleurDefinie = false;
            }
            return;
        case TDestination::Texte:
            break;
        }
        FOuvert = true;
        auto& fr = FParagraphe.Fragments;
        // Neighbouring characters of equal style share a fragment, even with control words or
        // braces between them.
        if (fr.empty() || !(fr.back().Style == e.Style)) fr.push_back({std::string(), e.Style});
        fr.back().Texte += c;
    }

    void FinNomPolice() {
        if (!FLitNomPolice) return;
        FLitNomPolice = false;
        std::string nom = FNomPolice;
        while (!nom.empty() && nom.back() == ' ') nom.pop_back();
        while (!nom.empty() && nom.front() == ' ') nom.erase(nom.begin());
        FPolices[FPoliceEnCours] = nom;
        // States opened before the table was read hold just a number. That number is 0 by default,
        // so text with no \f takes the name of font 0.
        for (TEtat& e : FPile)
            if (e.NumeroPolice == FPoliceEnCours) e.Style.Police = nom;
    }

    // marque is true for an explicit \par, which stores even an empty paragraph. Alignment,
    // indents and bullet are read here, so the values in force at the end apply to the whole
    // paragraph.
    void FinParagraphe(bool marque) {
        if (!marque && !FOuvert) return;
        FParagraphe.Alignement = FAlignement;
        FParagraphe.RetraitPremiereLigne = FRetraits[0];
        FParagraphe.RetraitGauche = FRetraits[1];
        FParagraphe.RetraitDroit = FRetraits[2];
        FParagraphe.Puce = FPuce;
        FDoc.Paragraphes.push_back(std::move(FParagraphe));
        FParagraphe = TParagrapheRtf{};
        FOuvert = false;
    }

    const std::string& FTexte;
    bool FUtf8;
    std::vector<TEtat> FPile;
    TDocumentRtf FDoc;
    TParagrapheRtf FParagraphe;
    TAlignementRtf FAlignement = TAlignementRtf::Gauche;
    std::array<int32_t, 3> FRetraits{};
    bool FPuce = false;
    // True once text has been stored since the last paragraph end.
    bool FOuvert = false;
    int32_t FSaute = 0;
    // High surrogate waiting for its low half, 0 if none.
    uint32_t FSubstitut = 0;
    std::map<int32_t, std::string> FPolices;
    int32_t FPoliceEnCours = 0;
    std::string FNomPolice;
    bool FLitNomPolice = false;
    // Indexed by the \cf number; -1 marks an automatic entry.
    std::vector<int64_t> FCouleurs;
    std::array<int, 3> FCouleur{};
    bool FCouleurDefinie = false;
};

void EcritTexte(std::string& out, const std::string& utf8) {
    for (char32_t cp : VersCodePoints(utf8)) {
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\t') {
            // The trailing space is the delimiter; without it a following letter would join the
            // word.
            out += "\\tab ";
        } else if (cp == '\n') {
            out += "\\line ";
        } else if (cp == '\r') {
        } else if (cp >= 0x20 && cp < 0x80) {
            out += static_cast<char>(cp);
        } else {
            std::string u;
            AjouteUtf8(u, static_cast<uint32_t>(cp));
            const std::string ansi = Utf8VersAnsi(u);
            char buf[32];
            if (ansi.size() == 1 && ansi != "?" && cp >= 0x80) {
                std::snprintf(buf, sizeof buf, "\\'%02x", static_cast<unsigned char>(ansi[0]));
                out += buf;
            } else if (cp < 0x10000) {
                std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<int16_t>(cp)));
                out += buf;
            } else {
                const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
                std::snprintf(buf, sizeof buf, "\\u%d?\\u%d?", static_cast<int>(static_cast<int16_t>(0xD800 + (v >> 10))),
                              static_cast<int>(static_cast<int16_t>(0xDC00 + (v & 0x3FF))));
                out += buf;
            }
        }
    }
}

} // namespace

// A line break inside a fragment and a paragraph end look the same in the result.
std::string TDocumentRtf::TexteBrut() const {
    std::string r;
    for (const auto& p : Paragraphes) {
        for (const auto& f : p.Fragments) r += f.Texte;
        r += '\n';
    }
    return r;
}

bool EstRtf(const std::string& texte) {
    size_t i = texte.find_first_not_of(" \t\r\n");
    // An empty or blank text gives npos, on which compare would throw, so it is tested first.
    return i != std::string::npos && texte.compare(i, 5, "{\\rtf") == 0;
}

TDocumentRtf LitRtf(const std::string& texte) {
    if (EstRtf(texte)) return TLecteur(texte).Lit();
    TDocumentRtf d;
    const std::string utf8 = Utf8Valide(texte) ? texte : AnsiVersUtf8(texte);
    std::string ligne;
    // Ends a line; an empty one gives a paragraph with no fragment.
    auto fin = [&] {
        TParagrapheRtf p;
        if (!ligne.empty()) p.Fragments.push_back({ligne, TStyleRtf{}});
        d.Paragraphes.push_back(std::move(p));
        ligne.clear();
    };
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            fin();
            // CR LF counts once: "a\r\n\r\nb" gives "a", an empty paragraph, then "b".
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            ligne += c;
        }
    }
    if (!ligne.empty()) fin();
    return d;
}

std::string EcritRtf(const TDocumentRtf& document) {
    std::vector<std::string> polices;
    std::vector<int64_t> couleurs;
    auto indexPolice = [&](const std::string& p) {
        for (size_t i = 0; i < polices.size(); ++i)
            if (polices[i] == p) return i;
        polices.push_back(p);
        return polices.size() - 1;
    };
    // Numbered from 1, because entry 0 of the table is the bare ";" for the automatic colour.
    auto indexCouleur = [&](int64_t c) -> size_t {
        if (c < 0) return 0;
        for (size_t i = 0; i < couleurs.size(); ++i)
            if (couleurs[i] == c) return i + 1;
        couleurs.push_back(c);
        return couleurs.size();
    };
    std::string corps;
    char buf[96];
    for (const auto& p : document.Paragraphes) {
        // Clears what the previous paragraph left, so defaults need no writing. It must precede
        // the bullet, which \pard would reset on reading.
        corps += "\\pard";
        switch (p.Alignement) {
        case TAlignementRtf::Centre: corps += "\\qc"; break;
        case TAlignementRtf::Droite: corps += "\\qr"; break;
        case TAlignementRtf::Justifie: corps += "\\qj"; break;
        case TAlignementRtf::Gauche: break;
        }
        // TLecteur skips \pntext, so the visible bullet does not come back as text; \pnlvlblt
        // carries the flag.
        if (p.Puce) corps += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
        if (p.RetraitPremiereLigne) corps += "\\fi" + std::to_string(p.RetraitPremiereLigne);
        if (p.RetraitGauche) corps += "\\li" + std::to_string(p.RetraitGauche);
        if (p.RetraitDroit) corps += "\\ri" + std::to_string(p.RetraitDroit);
        for (const auto& f : p.Fragments) {
            const TStyleRtf& s = f.Style;
            // \plain undoes the previous fragment's style, so just the attributes that are on are
            // written.
            std::snprintf(buf, sizeof buf, "\\plain\\f%zu\\fs%d", indexPolice(s.Police), s.DemiPoints);
            corps += buf;
            if (s.Gras) corps += "\\b";
            if (s.Italique) corps += "\\i";
            if (s.Souligne) corps += "\\ul";
            if (s.Barre) corps += "\\strike";
            if (const size_t c = indexCouleur(s.Couleur)) {
                std::snprintf(buf, sizeof buf, "\\cf%zu", c);
                corps += buf;
            }
            // Delimiter: without it, the text "5 kg" after \fs24 would read as \fs245.
            corps += ' ';
            EcritTexte(corps, f.Texte);
        }
        corps += "\\par\r\n";
    }
    std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    // \deff0 refers to font 0, which must exist even for a document without fragments.
    if (polices.empty()) polices.push_back("Arial");
    for (size_t i = 0; i < polices.size(); ++i) {
        std::snprintf(buf, sizeof buf, "{\\f%zu\\fnil\\fcharset0 ", i);
        r += buf;
        EcritTexte(r, polices[i]);
        r += ";}";
    }
    r += "}\r\n";
    if (!couleurs.empty()) {
        r += "{\\colortbl ;";
        for (int64_t c : couleurs) {
            std::snprintf(buf, sizeof buf, "\\red%d\\green%d\\blue%d;", static_cast<int>(c & 0xFF),
                          static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
            r += buf;
        }
        r += "}\r\n";
    }
    r += "\\viewkind4\\uc1" + corps + "}\r\n";
    return r;
}
