/*
 * Loads and saves the calibration script of a smart sensor, a list of steps kept as XML text. A
 * file's bytes are turned into UTF-8, then a small scanner checks the whole text against the
 * allowed names, ranges and sizes, and only then does the property serializer fill the object.
 * Saving takes the serializer's text, encodes it as UTF-16LE and replaces the target through a
 * temporary file. The property tables and the checks share the same name lists and have to be kept
 * in step.
 */
#include "drivers/usb/etalonnagecapteurq7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/pagecode.h"
#include "core/base/xml/fichierblocs.h"
#include "core/base/xml/textexml.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using i18n::_;

namespace {
// These lists serve both the published properties and VerifieEnumeration, so a name added here is
// accepted by the check and known to the property at once.
const std::vector<std::string> kTypesEtalonnage{"TE_Usine", "TE_User"};
const std::vector<std::string> kTypesEtape{"TE_Calcul",      "TE_ControleSAR", "TE_ControleDirect",
                                           "TE_Acquisition", "TE_ZeroKIVO",    "TE_GainKIVO"};
const std::vector<std::string> kCibles{
    "CR_RIEN",  "CR_Pot0",  "CR_Pot1",  "CR_Pot2",  "CR_Pot3",  "CR_Pot4",  "CR_Pot5",  "CR_Pot6",  "CR_Pot7",
    "CR_PWM",   "CR_A0",    "CR_A1",    "CR_A2",    "CR_A3",    "CR_B0",    "CR_B1",    "CR_B2",    "CR_B3",
    "CR_Temp0", "CR_Temp1", "CR_Temp2", "CR_Temp3", "CR_Temp4", "CR_Temp5", "CR_Temp6", "CR_Temp7", "CR_Ech0",
    "CR_Ech1",  "CR_Ech2",  "CR_Ech3",  "CR_Ech4",  "CR_Ech5",  "CR_Ech6",  "CR_Ech7"};
const std::vector<std::string> kPotentiometres{"PR_Pot0", "PR_Pot1", "PR_Pot2", "PR_Pot3", "PR_Pot4",
                                               "PR_Pot5", "PR_Pot6", "PR_Pot7", "PR_PWM",  "PR_AUCUN"};
const std::vector<std::string> kTypesReglage{"TR_Numerique", "TR_Analogique", "TR_HIOKI", "TR_Dumi", "TR_KIVO"};
const std::vector<std::string> kTypesSAR{"TS_PlusPres", "TS_Inferieure", "TS_Superieur"};
const std::vector<std::string> kModes{"MA_Defaut", "MA_0", "MA_1", "MA_2", "MA_3", "MA_4", "MA_5", "MA_6", "MA_7"};
const std::vector<std::string> kBooleens{"False", "True"};

// Used both to register the step class and to check each step's TYPE attribute, so the two cannot
// drift apart.
constexpr const char* kClasseEtape = "TEtape_EtalonnageCapteurQ7";

template <class C, class E>
TPropInfo Enumeration(const std::string& nom, const std::string& type, E C::*champ,
                      const std::vector<std::string>& ids) {
    return TProp<C>::Champ(nom, tkEnumeration, type, champ, ids);
}

// One element of the scanned text: its name, its attributes as written and its content.
struct TElement {
    std::string Nom;
    // Views into the scanned text, which must outlive the element; only the name is a copy.
    std::string_view Attributs;
    std::string_view Contenu;
};

[[noreturn]] void Refuse(const std::string& texte) {
    LeveErreurNiveau1(_("Fichier d'étalonnage refusé : ") + texte);
}

std::string Etape(int n) {
    return _("étape ") + std::to_string(n) + " : ";
}

bool Blanc(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The child elements of a content, in order. Text between them is ignored; an element that is not
// closed means the text was cut.
std::vector<TElement> Enfants(std::string_view contenu) {
    std::vector<TElement> r;
    size_t p = 0;
    while (true) {
        p = contenu.find('<', p);
        if (p == std::string_view::npos) return r;
        // The name stops at a blank, '>' or '/'. A stray end tag such as </X> therefore gives an
        // empty name and is refused below.
        size_t q = p + 1;
        while (q < contenu.size() && !Blanc(contenu[q]) && contenu[q] != '>' && contenu[q] != '/') ++q;
        std::string nom(contenu.substr(p + 1, q - p - 1));
        size_t fin = contenu.find('>', q);
        if (nom.empty() || fin == std::string_view::npos)
            Refuse(_("texte XML incomplet ou mal formé"));
        TElement e{nom, contenu.substr(q, fin - q), {}};
        // A self-closed element has no content; its final slash is left out of the attributes.
        if (contenu[fin - 1] == '/') {
            e.Attributs = contenu.substr(q, fin - 1 - q);
            r.push_back(e);
            p = fin + 1;
            continue;
        }
        // The matching end tag, elements of the same name nested inside counted.
        const std::string ouvrante = "<" + nom, fermante = "</" + nom + ">";
        // For <A><A></A></A> the depth goes from 1 to 2 at the inner opening, back to 1 at the
        // first end tag and to 0 at the second, which closes the outer element.
        size_t debut = fin + 1, cherche = debut;
        int profondeur = 1;
        while (profondeur > 0) {
            size_t f = contenu.find(fermante, cherche);
            if (f == std::string_view::npos)
                Refuse(_("texte XML incomplet, élément non fermé : ") + nom);
            // An opening tag counts only if it comes before the next end tag and its name ends
            // there. When looking for <Etape, the text <Etapes is passed over because an 's'
            // follows, and so is <Etape/>, which has no end tag to match.
            size_t o = contenu.find(ouvrante, cherche);
            while (o != std::string_view::npos && o < f && o + ouvrante.size() < contenu.size() &&
                   !Blanc(contenu[o + ouvrante.size()]) && contenu[o + ouvrante.size()] != '>')
                o = contenu.find(ouvrante, o + 1);
            if (o != std::string_view::npos && o < f) {
                ++profondeur;
                cherche = o + ouvrante.size();
            } else {
                --profondeur;
                cherche = f + fermante.size();
                if (profondeur == 0) e.Contenu = contenu.substr(debut, f - debut);
            }
        }
        r.push_back(e);
        // The scan resumes after the end tag, so nested elements are not returned here; the caller
        // scans Contenu again to reach them.
        p = cherche;
    }
}

// Element names are compared without regard to case (the serializer writes them in capitals).
bool Nomme(const TElement& e, std::string_view nom) {
    return textexml::EgalSansCasseAscii(e.Nom, nom);
}

// The value of a property element; an element inside it means the text is damaged.
std::string Valeur(const TElement& e) {
    // Tested before unescaping, so a '<' written as an entity, in a formula for instance, does not
    // count as an element.
    if (e.Contenu.find('<') != std::string_view::npos) Refuse(_("texte XML incomplet ou mal formé"));
    return textexml::Desechappe(e.Contenu);
}

// The TYPE attribute's value (empty when absent).
std::string Type(std::string_view attributs) {
    // The search is case-sensitive and expects double quotes; 6 is the length of TYPE=" up to the
    // value. A missing closing quote gives an empty text, which VerifieEtape then refuses as an
    // unknown type.
    size_t p = attributs.find("TYPE=\"");
    if (p == std::string_view::npos) return {};
    p += 6;
    size_t f = attributs.find('"', p);
    return f == std::string_view::npos ? std::string() : std::string(attributs.substr(p, f - p));
}

// A blank identifier is accepted; anything else must parse as a GUID.
void VerifieIdentifiant(const std::string& valeur, const std::string& contexte) {
    TGUID g;
    std::string_view v = textexml::Trim(valeur);
    if (!v.empty() && !TryStringToGUID(v, g)) Refuse(contexte + _("identifiant incorrect « ") + valeur + " »");
}

// An empty value is accepted. Otherwise the match is exact, case and blanks included, unlike the
// element names, which Nomme compares without case.
void VerifieEnumeration(const TElement& e, const char* nom, const std::vector<std::string>& ids,
                        const std::string& contexte) {
    std::string v = Valeur(e);
    if (v.empty()) return;
    for (const std::string& id : ids)
        if (id == v) return;
    if (std::string_view(nom) == "TypeEtape") Refuse(contexte + _("type d'étape inconnu « ") + v + " »");
    Refuse(contexte + _("valeur « ") + v + _(" » incorrecte pour ") + nom);
}

bool LitEntier(std::string_view texte, int64_t min, int64_t max, int64_t& valeur) {
    texte = textexml::Trim(texte);
    // Twelve characters, sign included, are enough for any 32-bit value (-2147483648 takes 11) and
    // keep the sum far from overflowing an int64_t.
    if (texte.empty() || texte.size() > 12) return false;
    bool negatif = texte[0] == '-';
    if (negatif || texte[0] == '+') texte.remove_prefix(1);
    if (texte.empty()) return false;
    int64_t v = 0;
    for (char c : texte) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    // Written even when the range test then fails, so valeur counts only when the result is true.
    valeur = negatif ? -v : v;
    return valeur >= min && valeur <= max;
}

// Every acq_pwm(...) of a formula must name a PWM value of 0 to 65535.
void VerifieFormule(const std::string& formule, const std::string& contexte) {
    if (formule.size() > TEtalonnageCapteurQ7::MaxLongueurFormule)
        Refuse(contexte + _("formule trop longue"));
    std::string minuscules;
    // Only ASCII letters are lowered, which makes the search for acq_pwm blind to case and leaves
    // the other UTF-8 bytes alone.
    for (char c : formule) minuscules += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    size_t p = 0;
    while ((p = minuscules.find("acq_pwm(", p)) != std::string::npos) {
        // Skips the 8 characters of "acq_pwm(" to reach the argument.
        p += 8;
        size_t f = minuscules.find(')', p);
        std::string arg = f == std::string::npos ? minuscules.substr(p) : minuscules.substr(p, f - p);
        // acq_pwm($1000) is read as 4096 and passes; acq_pwm($10000) gives 65536 and is refused,
        // while acq_pwm(65535) is the highest decimal value accepted.
        bool hexa = !arg.empty() && arg[0] == '$';
        std::string chiffres = hexa ? arg.substr(1) : arg;
        // Eight digits at most, so v cannot overflow even in base 16. A missing closing
        // parenthesis also fails here.
        bool ok = f != std::string::npos && chiffres.size() <= 8;
        // Decimal digits, read as hexadecimal after "$", as the step's evaluation reads them.
        if (chiffres.empty()) ok = false;
        int64_t v = 0;
        for (char c : chiffres) {
            if (c < '0' || c > '9') {
                ok = false;
                break;
            }
            v = v * (hexa ? 16 : 10) + (c - '0');
        }
        if (!ok || v > 65535) Refuse(contexte + _("valeur de acq_pwm hors limites (0 à 65535) : ") + arg);
        // Never npos at this point, since a call without its closing parenthesis has just been
        // refused.
        p = f;
    }
}

// Checks one step, numbered from 1 for the messages. An element it does not know refuses the whole
// script, so a property added to the step class needs its branch here too, or saved files would no
// longer load.
void VerifieEtape(const TElement& etape, int n) {
    const std::string contexte = Etape(n);
    std::string type = Type(etape.Attributs);
    if (type != kClasseEtape) Refuse(contexte + _("type d'étape inconnu « ") + type + " »");
    // Kept for the rule after the loop: it combines three elements, which may come in any order,
    // so it cannot be checked while they are read.
    std::string typeEtape, potentiometre, reglage;
    for (const TElement& e : Enfants(etape.Contenu)) {
        if (Nomme(e, "IDF")) {
            VerifieIdentifiant(Valeur(e), contexte);
        } else if (Nomme(e, "TypeEtape")) {
            VerifieEnumeration(e, "TypeEtape", kTypesEtape, contexte);
            typeEtape = Valeur(e);
        } else if (Nomme(e, "FormuleMath")) {
            VerifieFormule(Valeur(e), contexte);
        } else if (Nomme(e, "CibleResultat")) {
            VerifieEnumeration(e, "CibleResultat", kCibles, contexte);
        } else if (Nomme(e, "PotentiometreARegler")) {
            VerifieEnumeration(e, "PotentiometreARegler", kPotentiometres, contexte);
            potentiometre = Valeur(e);
        } else if (Nomme(e, "TempsEtablissement")) {
            int64_t v = 0;
            std::string t = Valeur(e);
            // A blank time passes; the parsed number itself is dropped, as the serializer reads
            // the text again later.
            if (!textexml::Trim(t).empty() && !LitEntier(t, 0, TEtalonnageCapteurQ7::MaxTempsEtablissement, v))
                Refuse(contexte + _("temps d'établissement hors limites (0 à 600000 ms) : ") + t);
        } else if (Nomme(e, "ReglageSensMontant")) {
            VerifieEnumeration(e, "ReglageSensMontant", kBooleens, contexte);
        } else if (Nomme(e, "TypeReglage")) {
            VerifieEnumeration(e, "TypeReglage", kTypesReglage, contexte);
            reglage = Valeur(e);
        } else if (Nomme(e, "TypeSAR")) {
            VerifieEnumeration(e, "TypeSAR", kTypesSAR, contexte);
        } else if (Nomme(e, "ModeAcq")) {
            VerifieEnumeration(e, "ModeAcq", kModes, contexte);
        } else {
            Refuse(contexte + _("élément inconnu « ") + e.Nom + " »");
        }
    }
    // A successive approximation needs something to adjust (the KIVO gain adjusts potentiometer 7).
    if ((typeEtape == "TE_ControleSAR" || typeEtape == "TE_ZeroKIVO") && potentiometre == "PR_AUCUN" &&
        reglage != "TR_KIVO")
        Refuse(contexte + _("réglage par approximations successives sans potentiomètre ni PWM"));
}

// Text of a file: UTF-16LE after the byte-order mark; without it, 8-bit text when the root shows as
// such, else UTF-16LE from the first byte.
std::string TexteFichier(const std::string& octets) {
    // The casts matter where char is signed: there the byte 0xFF would read as -1 and never equal
    // 0xFF.
    if (octets.size() >= 2 && static_cast<unsigned char>(octets[0]) == 0xFF &&
        static_cast<unsigned char>(octets[1]) == 0xFE)
        return fichierblocs::Utf16LEVersUtf8(std::string_view(octets).substr(2));
    // In UTF-16LE a zero byte follows each ASCII character, so finding the root's name in
    // consecutive bytes means 8-bit text.
    if (octets.find(std::string("<") + TEtalonnageCapteurQ7::Racine) != std::string::npos)
        return AnsiVersUtf8(octets);
    return fichierblocs::Utf16LEVersUtf8(octets);
}

// The reason shown comes from errno, so callers must arrive with the failed call's value still in
// it.
[[noreturn]] void ErreurEcriture(const std::string& nom) {
    LeveErreurNiveau1(_("Impossible d'écrire le fichier : ") + nom + " (" + std::strerror(errno) + ")");
}
} // namespace

const TClasseInfo& TEtape_EtalonnageCapteurQ7::StaticClassInfo() {
    using C = TEtape_EtalonnageCapteurQ7;
    using P = TProp<C>;
    // Built once, on the first call. The property names here are the element names that
    // VerifieEtape looks for.
    static const TClasseInfo info(
        kClasseEtape, &TCollectionItem::StaticClassInfo(), FabriqueDe<C>,
        {
            P::Acces("IDF", tkWString, "WideString", &C::TexteIDF, &C::SetTexteIDF),
            Enumeration("TypeEtape", "TTypeEtape", &C::TypeEtape, kTypesEtape),
            P::ChaineLarge("FormuleMath", &C::FormuleMath),
            Enumeration("CibleResultat", "TCibleResultat", &C::CibleResultat, kCibles),
            Enumeration("PotentiometreARegler", "TPotentiometreARegler", &C::PotentiometreARegler, kPotentiometres),
            P::Entier("TempsEtablissement", &C::TempsEtablissement),
            P::Booleen("ReglageSensMontant", &C::ReglageSensMontant),
            Enumeration("TypeReglage", "TTypeReglage", &C::TypeReglage, kTypesReglage),
            Enumeration("TypeSAR", "TTypeSAR", &C::TypeSAR, kTypesSAR),
            Enumeration("ModeAcq", "TModeAcq", &C::ModeAcq, kModes),
        });
    return info;
}

const TClasseInfo& TEtalonnageCapteurQ7::StaticClassInfo() {
    using C = TEtalonnageCapteurQ7;
    using P = TProp<C>;
    // Etapes is published as a collection object, the other properties as plain values. Verifie
    // checks the same four names.
    static const TClasseInfo info("TEtalonnageCapteurQ7", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<C>,
                                  {
                                      P::Acces("IDF", tkWString, "WideString", &C::TexteIDF, &C::SetTexteIDF),
                                      P::Objet("Etapes", "TCollection", &C::Etapes),
                                      P::Entier("AdresseCapteur", &C::AdresseCapteur),
                                      Enumeration("TypeEtalonnage", "TTypeEtalonnage", &C::TypeEtalonnage,
                                                  kTypesEtalonnage),
                                  });
    return info;
}

namespace {
// These run during static initialization and build the class descriptions, which use the name
// lists above; the lists must stay earlier in the file so that they exist by then.
const TEnregistreClasse enregistrementEtape(TEtape_EtalonnageCapteurQ7::StaticClassInfo());
const TEnregistreClasse enregistrementScript(TEtalonnageCapteurQ7::StaticClassInfo());
} // namespace

// The index starts at 0, whereas the check messages count steps from 1.
TEtape_EtalonnageCapteurQ7& TEtalonnageCapteurQ7::Etape(int index) const {
    if (index < 0 || index >= Etapes.Count())
        LeveErreurNiveau1(_("Étape d'étalonnage inexistante : ") + std::to_string(index));
    return *Etapes.Item<TEtape_EtalonnageCapteurQ7>(index);
}

// Checks the text alone and leaves the object untouched; the first fault found raises.
void TEtalonnageCapteurQ7::Verifie(std::string_view texte) {
    const std::string ouvrante = std::string("<") + Racine, fermante = std::string("</") + Racine + ">";
    // The space asks for a root tag with something after its name. Whatever stands before it, such
    // as an XML declaration, is skipped; Enfants would refuse that as an unclosed element.
    size_t d = texte.find(ouvrante + " ");
    if (d == std::string_view::npos) Refuse(_("élément ETALONNAGE_CPT_Q7 absent"));
    size_t f = texte.find(fermante, d);
    if (f == std::string_view::npos) Refuse(_("texte XML incomplet, élément non fermé : ") + Racine);
    std::vector<TElement> racine = Enfants(texte.substr(d, f + fermante.size() - d));
    if (racine.size() != 1) Refuse(_("texte XML incomplet ou mal formé"));
    // Unlike in a step, an unknown element at this level is passed over without an error.
    for (const TElement& e : Enfants(racine[0].Contenu)) {
        if (Nomme(e, "IDF")) {
            VerifieIdentifiant(Valeur(e), "");
        } else if (Nomme(e, "AdresseCapteur")) {
            int64_t v = 0;
            std::string t = Valeur(e);
            // The limits are those of a 32-bit integer; a blank address is accepted.
            if (!textexml::Trim(t).empty() && !LitEntier(t, INT32_MIN, INT32_MAX, v))
                Refuse(_("adresse de capteur incorrecte : ") + t);
        } else if (Nomme(e, "TypeEtalonnage")) {
            VerifieEnumeration(e, "TypeEtalonnage", kTypesEtalonnage, "");
        } else if (Nomme(e, "Etapes")) {
            std::vector<TElement> etapes = Enfants(e.Contenu);
            // The count is tested before the steps' own contents are checked.
            if (etapes.size() > static_cast<size_t>(MaxEtapes))
                Refuse(_("trop d'étapes (") + std::to_string(etapes.size()) + _(", au plus ") +
                       std::to_string(MaxEtapes) + ")");
            int n = 0;
            for (const TElement& etape : etapes) VerifieEtape(etape, ++n);
        }
    }
}

// The check comes first because it raises on bad text: a refused script then leaves the object as
// it was, instead of half filled.
void TEtalonnageCapteurQ7::ChargeData(std::string_view texte) {
    Verifie(texte);
    SetDataXML(Racine, texte);
}

void TEtalonnageCapteurQ7::LireFichier(const std::string& aNomFichier) {
    if (aNomFichier.empty()) LeveErreurNiveau1(_("Nom de fichier vide"));
    std::string octets;
    if (!fichierblocs::LitFichier(aNomFichier, octets)) LeveErreurNiveau1(_("Nom de fichier invalide"));
    // The limit applies to the bytes as stored, before they are converted to UTF-8.
    if (octets.size() > MaxTailleFichier) Refuse(_("fichier trop grand"));
    // Shorter than a byte-order mark: nothing to read.
    if (octets.size() < 2) return;
    // ChargeData expects UTF-8, so the file's encoding is settled here.
    ChargeData(TexteFichier(octets));
}

// The text goes to a temporary file beside the target, then takes its name. Until the rename
// succeeds the previous file stays whole, and a failure at any step removes the temporary file and
// raises.
void TEtalonnageCapteurQ7::EnregistrerFichier(const std::string& aNomFichier) {
    if (aNomFichier.empty()) LeveErreurNiveau1(_("Nom de fichier vide"));
    std::string texte = GetDataXML(Racine);
    // The byte-order mark, by which TexteFichier recognises the encoding when the file is read
    // back.
    std::string octets("\xFF\xFE", 2);
    fichierblocs::AjouteUtf16LE(octets, texte);
    // Built from the target's own path so that it lies in the same folder, because rename cannot
    // move a file to another file system. The process number keeps two programs saving the same
    // script apart.
    std::string temporaire = aNomFichier + ".tmp" + std::to_string(::getpid());
    // A new file of our own: a leftover of an earlier failed write goes first, and nothing that was
    // put at that name is followed.
    ::unlink(temporaire.c_str());
    int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) ErreurEcriture(aNomFichier);
    std::string_view reste(octets);
    bool ok = true;
    // write may take only part of the data, so the loop goes on with the rest. An interrupted call
    // is tried again; a result of 0 counts as failure, which keeps the loop from turning forever.
    while (ok && !reste.empty()) {
        ssize_t r = ::write(fd, reste.data(), reste.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) ok = false;
        else reste.remove_prefix(static_cast<size_t>(r));
    }
    // Flushed before the rename, so that the final name does not come to point at data that has
    // not reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Saved now because close may change errno; the first failure is the one to report.
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // On the same file system, rename replaces an existing target in a single step, so a reader
    // finds either the old script or the new one.
    if (ok && ::rename(temporaire.c_str(), aNomFichier.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temporaire.c_str());
        // unlink may have changed errno, and ErreurEcriture reads it for its message.
        errno = e;
        ErreurEcriture(aNomFichier);
    }
}
