/*
 * Turns a curve file or a GPS text into curves of the document. The curve path reads the general
 * section and the template first, adds the markers, then takes the four curves one by one: decode,
 * create one document curve per recording, release the values, and send the message that places
 * the last recording on a graph. Curves held only in part are still created and are named in one
 * error raised at the end. The GPS path gathers the whole text into columns of equal meaning per
 * row before it creates its first curve.
 */
#include "core/program/fichiersce/importce.h"

#include "core/base/fichiers/lecteurini.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/program/fichiersce/courbesce.h"
#include "core/program/repertoireprive.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/marqueurs.h"
#include "shared/safecall.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sys/stat.h>

namespace {

constexpr const char* GuidLatitudeLongitude = "{5086296C-0903-4202-B9A9-74EEAD8AFF41}";
// Counted as columns times rows, latitude and longitude included: with two measurements there are
// four columns, so 4194304 rows are accepted and one more is refused.
constexpr size_t NbMaxValeursGPS = 16u << 20;

// lstat does not follow a symbolic link, so a link whose target is gone counts as existing and
// goes on to the reading, instead of being passed over silently.
bool Existe(const std::string& nom) {
    struct stat s;
    return ::lstat(nom.c_str(), &s) == 0;
}

// Fills a variable's values from a source, scaled; the variable already holds n values.
void Remplit(ICourbe1D& v, const std::vector<double>& source, size_t n, double facteur, bool diviser) {
    PSafeArray tableau = nullptr;
    OleCheck(v.Get_Data(&tableau));
    if (!tableau) return;
    TSafeArrayLock verrou(tableau);
    double* d = tableau->Data();
    // The smallest of the three sizes bounds the copy; elements of the variable beyond it keep
    // what they held.
    n = std::min({n, source.size(), tableau->Size()});
    for (size_t i = 0; i < n; ++i) d[i] = diviser ? source[i] / facteur : facteur * source[i];
}

// Markers are named by recording and rank, both from 1: the first marker of the second recording
// is "Acq2_M1". Milliseconds become seconds, 1500 giving 1.5. Only the last recording's markers
// are shown on the graphs, in step with the curves, of which the last recording is the one placed.
void Marqueurs(IEdition& document, const TCourbes_CE& courbes, const TContexteImportCE& contexte) {
    ComPtr<IMarqueurs> marqueurs;
    OleCheck(document.Marqueurs(marqueurs.Put()));
    if (!marqueurs) return;
    const size_t nb = courbes.TabMarqueurAcquisition.size();
    for (size_t r = 0; r < nb; ++r) {
        const std::vector<uint32_t>& temps = courbes.TabMarqueurAcquisition[r];
        for (size_t m = 0; m < temps.size(); ++m) {
            int32_t index = -1;
            OleCheck(marqueurs->Ajoute(&index));
            ComPtr<IMarqueur> mq;
            OleCheck(marqueurs->Get_Marqueur(index, mq.Put()));
            if (!mq) continue;
            OleCheck(mq->Set_Nom("Acq" + std::to_string(r + 1) + "_M" + std::to_string(m + 1)));
            OleCheck(mq->Set_Temps(temps[m] / 1000.0));
            for (const std::string& idf : contexte.IDFGraphiques)
                if (!idf.empty()) OleCheck(mq->Set_AfficheSurGraphique(idf, ToWordBool(r + 1 == nb)));
        }
    }
}

} // namespace

void LireFichierKCE(IEdition& document, const std::string& nomFichier, const TContexteImportCE& contexte) {
    if (!Existe(nomFichier)) return;
    const std::string octets = LitFichierCE(nomFichier);
    const TLecteurIni ini(octets);
    // A file cut short ends inside a line: the section holding that line is damaged.
    std::string sectionCoupee;
    // A last line without its newline counts as cut. Text ending in "\n[Courbe_1]\nMi" gives
    // "Courbe_1". A cut inside the header itself gives an empty name, which matches no curve; that
    // curve is then caught by its missing section.
    if (!octets.empty() && octets.back() != '\n') {
        size_t p = octets.rfind("\n[");
        p = p == std::string::npos ? (octets.front() == '[' ? 0 : p) : p + 1;
        if (p != std::string::npos) {
            const size_t f = octets.find(']', p);
            sectionCoupee = f == std::string::npos ? std::string() : octets.substr(p + 1, f - p - 1);
        }
    }
    TCourbes_CE courbes;
    courbes.LireGeneral(ini);
    TTravauxPratique tp;
    tp.LireTP(ini, false);
    ComPtr<ICourbes2D> liste;
    OleCheck(document.Courbes(liste.Put()));
    if (!liste) return;

    Marqueurs(document, courbes, contexte);

    // Slots showing a present curve in use; the first graph holds slots 0 and 1, the second 2 and 3.
    std::array<int, 4> compte;
    // A slot counts only if its index is 0 to 3 and the template marks that sensor active;
    // otherwise it holds -1. With slots 0, 2, -1, 1 and the sensors active, premier is 2, second
    // is 1 and two windows are used.
    int premier = 0, second = 0;
    for (size_t s = 0; s < 4; ++s) {
        const int j = tp.fFenetre[s];
        const bool compte_ = j >= 0 && j < 4 && tp.CapteurActif[static_cast<size_t>(j)];
        compte[s] = compte_ ? j : -1;
        if (compte_) ++(s < 2 ? premier : second);
    }
    const int fenetres = (premier > 0) + (second > 0);

    std::string nomX = contexte.NomTemps, uniteX = GuidUniteTemps;
    double facteur = 1;
    if (tp.ModePASAS) {
        nomX = tp.NomAbscisse;
        // Raises on a text that is not a GUID, which happens before any curve is created.
        uniteX = GuidCE(tp.GuidAbscisse);
        facteur = tp.facteurAbscisse;
    }
    const auto avertir = [&](int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
        if (contexte.Avertir)
            contexte.Avertir(p1, p2, p3, type);
        else
            OleCheck(document.Avertir(p1, p2, p3, type));
    };

    // The curves a cut file holds only in part: read as far as they go, then listed.
    std::string endommagees;
    for (int j = 0; j < 4; ++j) {
        // Needs the presence flags set by LireGeneral. Together with LibereCourbe below, it keeps
        // the decoded values of one curve at a time in memory.
        courbes.LireCourbe(ini, j);
        const TCourbe_CE& c = courbes.C[static_cast<size_t>(j)];
        if (!c.Active) continue;
        const std::string section = "Courbe_" + std::to_string(j);
        // A curve announced as present but without a section is damaged too, not just one whose
        // section was cut or lacks value chunks.
        bool entiere = ini.SectionExiste(section) && section != sectionCoupee;
        for (const TEnregistrement_CE& e : c.Enregistrements)
            if (e.BlocsManquants) entiere = false;
        if (!entiere) endommagees += RemplaceS(i18n::_("La courbe %s"), c.Nom.empty() ? section : c.Nom) + "\r\n";
        // Overwritten by each recording created, so it ends as the identifier of the last one; it
        // stays empty when none was created, and the curve is then not placed.
        std::string idf;
        for (const TEnregistrement_CE& e : c.Enregistrements) {
            // A cut recording can have axes of different lengths: 500 abscissas and 480 ordinates
            // give 480 points, so that values stay paired.
            const size_t n = std::min(e.fTabDataX.size(), e.fTabDataY.size());
            ComPtr<ICourbe2D> courbe;
            OleCheck(liste->CreationCourbe2DEx(c.Nom, nomX, c.Guid_Unite, uniteX, static_cast<int32_t>(n), WB_TRUE,
                                               WB_TRUE, courbe.Put()));
            if (!courbe) continue;
            ComPtr<ICourbe1D> x, y;
            OleCheck(courbe->Get_X(x.Put()));
            OleCheck(courbe->Get_Y(y.Put()));
            // For sensor 824 the two range bounds are scaled, 2000000 becoming 2; its values are
            // not touched by this factor and are only divided by Ampli_Unite.
            const double echelle = c.IDFCapteur == 824 ? 0.000001 : 1;
            if (y) {
                OleCheck(y->Set_MinPlageCapteur(e.fMin_Y * echelle));
                OleCheck(y->Set_MaxPlageCapteur(e.fMax_Y * echelle));
                OleCheck(y->Set_Couleur(c.Couleur));
                Remplit(*y, e.fTabDataY, n, c.Ampli_Unite, true);
            }
            if (x) {
                // front and back need at least one value; an empty axis keeps the range the new
                // curve came with.
                if (!e.fTabDataX.empty()) {
                    OleCheck(x->Set_MinPlageCapteur(facteur * e.fTabDataX.front()));
                    OleCheck(x->Set_MaxPlageCapteur(facteur * e.fTabDataX.back()));
                }
                Remplit(*x, e.fTabDataX, n, facteur, false);
            }
            TGUID g;
            OleCheck(courbe->Get_IDF(&g));
            idf = GUIDToString(g);
        }
        courbes.LibereCourbe(j);
        if (fenetres == 0 || idf.empty()) continue;
        for (int s = 0; s < 4; ++s) {
            if (compte[static_cast<size_t>(s)] != j) continue;
            // When only the second graph is used, fenetres is 1 and slots 2 and 3 fall back to
            // window 1 instead of leaving it empty.
            const int w = std::min(s / 2 + 1, fenetres);
            // Slot 1 or 3 is secondary only when its neighbour is in use as well; alone on its
            // graph it is placed like a main curve, with type 24 instead of 25.
            const bool secondaire = (s == 1 && premier > 1) || (s == 3 && second > 1);
            // Asked again before each message, since an earlier placement may have changed the
            // count; -1 is sent when window w is not visible yet.
            const int visibles = contexte.GraphiquesVisibles ? contexte.GraphiquesVisibles() : 0;
            avertir(visibles >= w ? w : -1, 888, idf, secondaire ? 25 : 24);
        }
    }
    if (contexte.Mosaique) contexte.Mosaique();
    // Raised last, so that the readable curves are already created, placed and tiled.
    if (!endommagees.empty()) throw EFichierCE(MsgImpossibleDeLire() + "\r\n" + endommagees);
}

// A line holds latitude, longitude and, in its fourth ";" field, up to four measurements separated
// by "/". Inside a measurement, split on "¤", fields 2, 4, 5 and 6 are read as name, unit, value
// and key.
void LireFichierKCEGPS(IEdition& document, const std::string& nomFichier) {
    if (!Existe(nomFichier)) return;
    const std::string octets = LitFichierCE(nomFichier);
    struct TMesure {
        std::string nom, unite;
        std::vector<std::string> valeurs;
    };
    std::vector<double> latitudes, longitudes;
    std::vector<TMesure> mesures;
    std::map<std::string, size_t> parCle;
    // Fields are numbered from 1 and trimmed: field 2 of "a; b ;c" is "b". A field past the end
    // gives an empty text.
    const auto champ = [](const std::string& texte, const std::string& sep, size_t numero) {
        size_t debut = 0;
        for (size_t i = 1; i < numero; ++i) {
            const size_t p = texte.find(sep, debut);
            if (p == std::string::npos) return std::string();
            debut = p + sep.size();
        }
        const size_t fin = texte.find(sep, debut);
        std::string r = texte.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
        const size_t a = r.find_first_not_of(" \t\r");
        const size_t b = r.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : r.substr(a, b - a + 1);
    };
    std::string_view reste(octets);
    // Left in place, the byte order mark would be read as part of the first latitude.
    if (reste.substr(0, 3) == "\xEF\xBB\xBF") reste.remove_prefix(3);
    while (!reste.empty()) {
        const size_t fin = reste.find('\n');
        // A line with invalid UTF-8 becomes empty and still makes a row, with NaN coordinates, so
        // the row count follows the lines.
        const std::string ligne = TexteUtf8CE(reste.substr(0, fin));
        reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
        const size_t i = latitudes.size();
        latitudes.push_back(CoordonneeGPS(champ(ligne, ";", 1)));
        longitudes.push_back(CoordonneeGPS(champ(ligne, ";", 2)));
        const std::string liste = champ(ligne, ";", 4);
        for (size_t k = 1; k <= 4; ++k) {
            const std::string mesure = champ(liste, "/", k);
            if (mesure.empty()) continue;
            const std::string cle = champ(mesure, "\xC2\xA4", 6);
            // The key, not the name, identifies a measurement; name and unit are taken from its
            // first appearance only.
            auto [it, nouvelle] = parCle.try_emplace(cle, mesures.size());
            if (nouvelle) {
                mesures.push_back({champ(mesure, "\xC2\xA4", 2), champ(mesure, "\xC2\xA4", 4), {}});
                // A measurement first met on row index 3 gets three fillers, so that its first
                // value lands on that row.
                mesures.back().valeurs.assign(i, "NAN");
            }
            mesures[it->second].valeurs.push_back(champ(mesure, "\xC2\xA4", 5));
        }
        // Without this filler, a measurement missing from one line would have its next value land
        // a row too early.
        for (TMesure& m : mesures)
            if (m.valeurs.size() < i + 1) m.valeurs.push_back("NAN");
        // Tested after each line, so a huge file is refused while it is being read and before any
        // curve exists.
        if ((mesures.size() + 2) * latitudes.size() > NbMaxValeursGPS)
            throw EFichierCE(RemplaceS(i18n::_("Le fichier %s est trop volumineux."), nomFichier));
    }
    ComPtr<ICourbes2D> liste;
    OleCheck(document.Courbes(liste.Put()));
    if (!liste) return;
    const auto cree = [&](const std::string& nom, const std::string& unite, const std::vector<double>& valeurs) {
        ComPtr<ICourbe2D> courbe;
        OleCheck(liste->CreationCourbe2DEx(nom, "X", unite, GuidNul, static_cast<int32_t>(valeurs.size()), WB_FALSE,
                                           WB_FALSE, courbe.Put()));
        if (!courbe) return;
        ComPtr<ICourbe1D> x, y;
        OleCheck(courbe->Get_X(x.Put()));
        OleCheck(courbe->Get_Y(y.Put()));
        // The rows carry no abscissa, so X is filled with NaN for as many points as Y.
        if (x) Remplit(*x, std::vector<double>(valeurs.size(), NaNPirox),
                       valeurs.size(), 1, false);
        if (y) Remplit(*y, valeurs, valeurs.size(), 1, false);
    };
    cree("Latitude", GuidLatitudeLongitude, latitudes);
    cree("Longitude", GuidLatitudeLongitude, longitudes);
    for (const TMesure& m : mesures) {
        std::vector<double> v(m.valeurs.size());
        std::transform(m.valeurs.begin(), m.valeurs.end(), v.begin(), [](const std::string& t) { return StrToFloatSecurise(t); });
        // A unit that is not a GUID raises here; latitude, longitude and the measurements before
        // it stay in the document.
        cree(m.nom, GuidCE(m.unite), v);
    }
}
