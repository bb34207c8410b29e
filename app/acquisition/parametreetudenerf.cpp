/*
 * Stores the nerve-stimulation settings, converts them to and from a bracketed XML text, and
 * computes the sampled pulses. One table, kChamps, gives the name, member and range of each
 * setting, and drives copying, clamping and reading. SetDataText parses into a temporary object
 * and copies it over at the end, so a refused text has no effect. SignalNerf is separate from the
 * text handling: it turns the times in milliseconds into sample indexes and fills the two axes.
 */
#include "app/acquisition/parametreetudenerf.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Exactly one of the two member pointers is set, and it tells the type of the setting. Min and Max
// are used for reals only. A setting missing from the table would be neither copied nor accepted
// by SetDataText.
struct TChampNerf {
    const char* Nom;
    double TParametreEtudeNerf::*Reel;
    bool TParametreEtudeNerf::*Booleen;
    double Min, Max;
};

// In the order of the properties; the ranges are those of the frame's fields.
const TChampNerf kChamps[] = {
    {"TempsTotal", &TParametreEtudeNerf::TempsTotal, nullptr, 10, 100},
    {"AjouterLesCourbes", nullptr, &TParametreEtudeNerf::AjouterLesCourbes, 0, 0},
    {"DelaiStimu1", &TParametreEtudeNerf::DelaiStimu1, nullptr, 0, 100},
    {"DureeStimu1", &TParametreEtudeNerf::DureeStimu1, nullptr, 0, 100},
    {"AmplitudeStimu1", &TParametreEtudeNerf::AmplitudeStimu1, nullptr, 0, 10},
    {"DeuxiemeStimu", nullptr, &TParametreEtudeNerf::DeuxiemeStimu, 0, 0},
    {"IntervalleStimu2", &TParametreEtudeNerf::IntervalleStimu2, nullptr, 0.1, 100},
    {"DureeStimu2", &TParametreEtudeNerf::DureeStimu2, nullptr, 0.1, 100},
    {"AmplitudeStimu2", &TParametreEtudeNerf::AmplitudeStimu2, nullptr, 0, 10},
};

// Being noreturn, it lets the parser go on without an else after each check, for instance using
// champ once the unknown names are refused.
[[noreturn]] void Illisible(const std::string& raison) {
    std::string m = i18n::_("Les réglages de la stimulation du nerf sont illisibles (%s) : ils restent inchangés.");
    const size_t p = m.find("%s");
    if (p != std::string::npos) m.replace(p, 2, raison);
    LeveErreurNiveau1(m);
}

// Copies the settings alone, leaving the base class state of the target as it is.
void CopieValeurs(const TParametreEtudeNerf& de, TParametreEtudeNerf& vers) {
    for (const TChampNerf& c : kChamps) {
        if (c.Reel) vers.*c.Reel = de.*c.Reel;
        if (c.Booleen) vers.*c.Booleen = de.*c.Booleen;
    }
}

// Converts ASCII letters only, so the comparison of names does not depend on the locale.
std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool Blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's characters, which must outlive it.
std::string_view Rogne(std::string_view s) {
    while (!s.empty() && Blanc(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blanc(s.back())) s.remove_suffix(1);
    return s;
}

// Text over 64 characters is refused before conversion, and so are NaN and infinities, which clamp
// could not bring into range reliably.
bool LitReel(std::string_view s, double& v) {
    return s.size() <= 64 && TexteVersFlottant(s, v) && std::isfinite(v);
}

// Case and surrounding blanks are ignored and -1 counts as true. On failure v keeps its value.
bool LitBooleen(std::string_view s, bool& v) {
    std::string t(Rogne(s));
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true" || t == "-1" || t == "1") {
        v = true;
        return true;
    }
    if (t == "false" || t == "0") {
        v = false;
        return true;
    }
    return false;
}

} // namespace

const TClasseInfo& TParametreEtudeNerf::StaticClassInfo() {
    using C = TParametreEtudeNerf;
    using P = TProp<C>;
    static const TClasseInfo info("TParametreEtudeNerf", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<C>,
                                  {P::Reel("TempsTotal", &C::TempsTotal),
                                   P::Booleen("AjouterLesCourbes", &C::AjouterLesCourbes),
                                   P::Reel("DelaiStimu1", &C::DelaiStimu1),
                                   P::Reel("DureeStimu1", &C::DureeStimu1),
                                   P::Reel("AmplitudeStimu1", &C::AmplitudeStimu1),
                                   P::Booleen("DeuxiemeStimu", &C::DeuxiemeStimu),
                                   P::Reel("IntervalleStimu2", &C::IntervalleStimu2),
                                   P::Reel("DureeStimu2", &C::DureeStimu2),
                                   P::Reel("AmplitudeStimu2", &C::AmplitudeStimu2)});
    return info;
}

static TEnregistreClasse enregistreParametreEtudeNerf(TParametreEtudeNerf::StaticClassInfo());

TParametreEtudeNerf::TParametreEtudeNerf() : TClassSauvegarde(CreateSpeed) { InitValeur(); }

void TParametreEtudeNerf::InitValeur() {
    TempsTotal = 10;
    AjouterLesCourbes = false;
    DelaiStimu1 = 1;
    DureeStimu1 = 0.5;
    AmplitudeStimu1 = 3;
    DeuxiemeStimu = false;
    IntervalleStimu2 = 1.5;
    DureeStimu2 = 0.5;
    AmplitudeStimu2 = 3;
}

void TParametreEtudeNerf::Borne() {
    // A value that is not finite becomes the minimum of its field: NaN in IntervalleStimu2 gives
    // 0.1. Booleans have no range and are skipped.
    for (const TChampNerf& c : kChamps)
        if (c.Reel) this->*c.Reel = std::clamp(std::isfinite(this->*c.Reel) ? this->*c.Reel : c.Min, c.Min, c.Max);
}

std::string TParametreEtudeNerf::GetDataText() {
    std::string t = GetDataXML(Tag);
    std::replace(t.begin(), t.end(), '<', '[');
    std::replace(t.begin(), t.end(), '>', ']');
    return t;
}

void TParametreEtudeNerf::SetDataText(const std::string& aTexte) {
    // Read by hand: no DTD, no entity, no element but the nine settings, each at most once.
    if (aTexte.size() > TailleMaxTexte) Illisible(i18n::_("texte trop long"));
    std::string t = aTexte;
    std::replace(t.begin(), t.end(), '[', '<');
    std::replace(t.begin(), t.end(), ']', '>');
    // Tested after the brackets are converted, so "[!" and "[?" are refused just like "<!" and
    // "<?".
    if (t.find('&') != std::string::npos || t.find("<!") != std::string::npos || t.find("<?") != std::string::npos)
        Illisible(i18n::_("déclaration ou entité refusée"));
    std::string_view s = Rogne(t);
    const std::string ouvrant = std::string("<") + Tag;
    const std::string fermant = std::string("</") + Tag + ">";
    // The length test comes before the last substr, whose start would otherwise wrap around on a
    // short text. It also prevents the opening and closing tags from overlapping.
    if (s.substr(0, ouvrant.size()) != ouvrant || s.size() < ouvrant.size() + fermant.size() ||
        s.substr(s.size() - fermant.size()) != fermant)
        Illisible(i18n::_("balise ETUDE NERF absente"));
    s.remove_suffix(fermant.size());
    s.remove_prefix(ouvrant.size());
    // The opening tag may carry attributes (the class name).
    const size_t finOuvrant = s.find('>');
    // The tag name must be followed at once by ">" or by a blank that starts the attributes; a
    // longer name with the same beginning is refused. Attributes are skipped unread.
    if (finOuvrant == std::string_view::npos || (finOuvrant > 0 && !Blanc(s[0])) ||
        s.substr(0, finOuvrant).find('<') != std::string_view::npos)
        Illisible(i18n::_("balise ETUDE NERF absente"));
    s.remove_prefix(finOuvrant + 1);

    TParametreEtudeNerf lu;
    // Starting from the current values means that a setting absent from the text keeps the value
    // it had.
    CopieValeurs(*this, lu);
    std::set<std::string> vus;
    // Each pass consumes one whole element, and blanks between elements are dropped.
    for (s = Rogne(s); !s.empty(); s = Rogne(s)) {
        if (s[0] != '<') Illisible(i18n::_("texte hors d'un élément"));
        const size_t f = s.find('>');
        if (f == std::string_view::npos) Illisible(i18n::_("élément non fermé"));
        const std::string nom(s.substr(1, f - 1));
        // Element names are written in upper case and read in any case.
        const TChampNerf* champ = nullptr;
        for (const TChampNerf& c : kChamps)
            if (Majuscules(nom) == Majuscules(c.Nom)) champ = &c;
        if (!champ) Illisible(i18n::_("élément inconnu"));
        // The set holds upper-case names, so "TempsTotal" followed by "TEMPSTOTAL" counts as a
        // duplicate.
        if (!vus.insert(Majuscules(nom)).second) Illisible(i18n::_("élément en double"));
        s.remove_prefix(f + 1);
        // Built from the name as it was read: the closing tag must have the same case as its
        // opening tag.
        const std::string fin = "</" + nom + ">";
        const size_t v = s.find(fin);
        if (v == std::string_view::npos) Illisible(i18n::_("élément non fermé"));
        const std::string_view valeur = s.substr(0, v);
        if (valeur.find('<') != std::string_view::npos) Illisible(i18n::_("élément imbriqué"));
        if (champ->Reel) {
            double x = 0;
            if (!LitReel(valeur, x)) Illisible(i18n::_("nombre incorrect"));
            // A readable number out of range is clamped, not refused: 250 for TempsTotal becomes
            // 100.
            lu.*champ->Reel = std::clamp(x, champ->Min, champ->Max);
        } else {
            bool b = false;
            if (!LitBooleen(valeur, b)) Illisible(i18n::_("booléen incorrect"));
            lu.*champ->Booleen = b;
        }
        s.remove_prefix(v + fin.size());
    }
    CopieValeurs(lu, *this);
}

TSignalNerf SignalNerf(const TParametreEtudeNerf& p, int32_t n, double periodeUs) {
    TSignalNerf s;
    if (n <= 0) return s;
    // The period in milliseconds, the unit of the settings.
    const double t = periodeUs / 1000;
    auto echantillons = [t](double ms) {
        // A period that is zero or negative puts the bounds at 0, hence no pulse. A pulse shorter
        // than half a period rounds to no sample at all.
        const double k = t > 0 ? std::round(ms / t) : 0;
        return static_cast<int32_t>(std::clamp(std::isfinite(k) ? k : 0.0, 0.0, 1e9));
    };
    s.D1 = echantillons(p.DelaiStimu1);
    s.E1 = s.D1 + echantillons(p.DureeStimu1);
    // The interval runs from the end of the first pulse, not from its start. The initial settings
    // at 100 µs give D1 = 10, E1 = 15, D2 = 30 and E2 = 35. D2 and E2 are filled even when the
    // second pulse is off.
    s.D2 = s.E1 + echantillons(p.IntervalleStimu2);
    s.E2 = s.D2 + echantillons(p.DureeStimu2);
    s.X.resize(static_cast<size_t>(n));
    s.Y.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        s.X[static_cast<size_t>(i)] = periodeUs * i * 0.000001;
        double y = 0;
        // The end index is excluded: in that example samples 10 to 14 carry 3 V and sample 15 is
        // back to 0. A pulse running past n is cut by the loop.
        if (i >= s.D1 && i < s.E1)
            y = p.AmplitudeStimu1;
        else if (p.DeuxiemeStimu && i >= s.D2 && i < s.E2)
            y = p.AmplitudeStimu2;
        s.Y[static_cast<size_t>(i)] = y;
    }
    return s;
}
