/*
 * Gives the graphs one access point to the document, the processing library and the program's
 * settings, all kept as state shared by the whole process. The roots are those handed to
 * DefinitServicesGraphe, or else those of the program's hub, looked up at each call. The Manager
 * getters, the notification and the value texts go through these roots and tolerate a missing
 * document. The settings hold their defaults until ChargeReglagesGraphe copies the configuration
 * into them.
 */
#include "app/graph/servicesgraphe.h"

#include "core/base/langue/i18n.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "core/program/hotecallback.h"
#include "core/program/routines/routinesvaleurs.h"
#include "core/program/typefonction.h"
#include "shared/adaptationreeltoreel.h"
#include "shared/affichages.h"
#include "shared/arrondie.h"
#include "shared/courbes.h"
#include "shared/unites.h"

#include <limits>
#include <stdexcept>

namespace {
ComPtr<IEdition> gEdition;
ComPtr<ITraitement> gTraitement;
// Once true, both roots come from the two pointers above, even a null one: with only a document
// given, TraitementGraphe returns null and does not turn to the hub.
bool gDefini = false;
} // namespace

TReglagesGraphe& ReglagesGraphe() {
    static TReglagesGraphe r;
    return r;
}

bool AcquisitionEnCoursGraphe() {
    // The flag wins without asking the main window; with neither flag nor host the answer is
    // false.
    if (ReglagesGraphe().AcquisitionEnCours) return true;
    THoteCallBack* h = GetHoteCallBack();
    return h && h->AcquisitionEnCours();
}

namespace {
double gTempsVideo = std::numeric_limits<double>::quiet_NaN();
} // namespace

double TempsVideoGraphe() {
    return gTempsVideo;
}

void SetTempsVideoGraphe(double t) {
    gTempsVideo = t;
}

double TempsVideoDepuisImage(double tempsParImage, int64_t index, double decalageMs) {
    // Index 0 is a valid frame. With 0.04 s per frame, index 50 and an offset of 250 ms, the
    // result is 0.04 * 50 + 0.25 = 2.25 s.
    if (index < 0) return std::numeric_limits<double>::quiet_NaN();
    return tempsParImage * static_cast<double>(index) + decalageMs / 1000;
}

std::function<bool()>& CaptureVideoActiveGraphe() {
    // Callers get the stored function itself, to set or to call; it starts empty, and calling an
    // empty std::function throws, so test it first.
    static std::function<bool()> f;
    return f;
}

// AcquisitionEnCours and the two PlageCapteur defaults are not read from the configuration and
// keep their values through a reload.
void ChargeReglagesGraphe() {
    TConfiguration_Fonction_Reseau* c = Configuration_Fonction_Reseau();
    if (!c) return;
    TReglagesGraphe& r = ReglagesGraphe();
    r.TypeNotation = c->FTypeNotation;
    r.SeuilMin = c->fSeuilMin;
    r.SeuilMax = c->fSeuilMax;
    r.ChiffresApresVirguleIngenieurIntelligente = c->GetValueInteger(Fct_NombreChiffresApresVirguleIngenieurIntelligente);
    r.ChiffresIngenieur = c->GetValueInteger(Fct_NombreChiffresIngenieur);
    r.UnitesAutomatiques = c->FUnitesAutomatiques;
    r.MarqueurAcquisition = c->FMarqueur_Acquisition;
    r.CaptureVideo = c->Capture_Video();
    r.DefineSpec = c->FDEFINE_SPEC;
    r.DefineMoteur = c->FDEFINE_MOTEUR;
    r.DefineGkordavi = c->FDEFINE_GKORDAVI;
    ChargeFonctionsGraphe();
}

void ChargeFonctionsGraphe() {
    TConfiguration_Fonction_Reseau* c = Configuration_Fonction_Reseau();
    if (!c) return;
    TReglagesGraphe& r = ReglagesGraphe();
    r.FctMarqueurAcquisition = c->GetValueBoolean(Fct_MarqueurAcquisition);
    r.FctTangente = c->GetValueBoolean(Fct_Tangente);
    r.FctCalculDroiteGraphique = c->GetValueBoolean(Fct_CalculDroiteGraphique);
    r.FctMethodedestangentes = c->GetValueBoolean(Fct_Methodedestangentes);
}

void DefinitServicesGraphe(IEdition* edition, ITraitement* traitement) {
    gEdition = ComPtr<IEdition>(edition);
    gTraitement = ComPtr<ITraitement>(traitement);
    // Passing two null pointers hands the choice back to the hub.
    gDefini = edition || traitement;
}

IEdition* EditionGraphe() {
    if (gDefini) return gEdition.Get();
    TGestionManager* g = GetGestionManager();
    // The pointer is borrowed from the hub's own reference: the caller must not release it.
    return g ? g->FEdition.Get() : nullptr;
}

ITraitement* TraitementGraphe() {
    if (gDefini) return gTraitement.Get();
    TGestionManager* g = GetGestionManager();
    return g ? g->FTraitement.Get() : nullptr;
}

IArrondie* ArrondieGraphe() {
    ITraitement* t = TraitementGraphe();
    if (!t) return nullptr;
    IArrondie* a = nullptr;
    OleCheck(t->CoArrondie(&a));
    return a;
}

// Empty without a document, so callers test the result before using it; the next two getters
// follow the same rule.
ComPtr<ICourbes2D> ManagerCourbes() {
    ComPtr<ICourbes2D> m;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Courbes(m.Put()));
    return m;
}

ComPtr<IAffichages> ManagerAffichages() {
    ComPtr<IAffichages> m;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Affichages(m.Put()));
    return m;
}

ComPtr<IUnites> ManagerUnites() {
    ComPtr<IUnites> m;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Unites(m.Put()));
    return m;
}

ComPtr<IAdaptationReelToReel> NouvelleAdaptation() {
    ComPtr<IAdaptationReelToReel> a;
    ITraitement* t = TraitementGraphe();
    // Unlike the Manager getters, this one throws when its root is missing, so a returned
    // adaptation needs no test for a missing library.
    if (!t) throw std::runtime_error(i18n::_("Bibliothèque de traitement absente"));
    OleCheck(t->CoAdaptationReelToReel(a.Put()));
    return a;
}

void AvertirGraphe(int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
    // Without a document the notification is dropped silently.
    if (IEdition* e = EditionGraphe()) OleCheck(e->Avertir(p1, p2, p3, type));
}

std::string TexteValeurUnite(const std::string& unite, double valeur) {
    if (IEdition* e = EditionGraphe()) {
        // Any standard exception from the unit formatting ends here, so a label is still produced
        // while drawing.
        try {
            return ValeurAvecUniteEnTexte(*e, unite, false, valeur);
        } catch (const std::exception&) {
            // Unknown unit: the number alone.
        }
    }
    // Reached without a document or after a failed unit; without the processing library as well,
    // the text stays empty.
    std::string t;
    if (IArrondie* a = ArrondieGraphe()) OleCheck(a->Notation(valeur, &t));
    return t;
}

QColor CouleurQt(TColor c) {
    // Red is in the low byte: 0x00FF8000 gives red 0, green 128, blue 255. Bits above the 24th are
    // ignored.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Inverse of CouleurQt for the three channels; the alpha of the Qt colour is lost.
TColor CouleurWin(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

QFont PoliceGraphe(const QString& famille, int points, bool gras) {
    // The two names are matched whatever their case; any other family is passed to Qt unchanged.
    QString libre = famille;
    if (famille.compare("Verdana", Qt::CaseInsensitive) == 0)
        libre = "DejaVu Sans";
    else if (famille.compare("Arial", Qt::CaseInsensitive) == 0)
        libre = "Liberation Sans";
    QFont f(libre);
    f.setPointSize(points);
    f.setBold(gras);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
