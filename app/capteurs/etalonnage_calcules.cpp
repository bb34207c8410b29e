/*
 * Registers the calibration windows under their class names and gives them common helpers for
 * reading inputs, finding sensors, pacing readings and handling typed numbers. Registration stores
 * a factory per name, so it has to run before a window is looked up by name. The input helpers go
 * through outilscarte and fall back to 0 or an empty pointer when the object they need is absent,
 * while failing calls throw through OleCheck.
 */
#include "app/capteurs/etalonnage_calcules.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/etalonnage_jauge.h"
#include "app/capteurs/etalonnage_kivo.h"
#include "app/capteurs/etalonnage_krz.h"
#include "app/capteurs/etalonnage_lectures.h"
#include "app/capteurs/etalonnage_oxygene.h"
#include "app/capteurs/etalonnage_pendule.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "shared/safecall.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// F must derive from TFicheBaseEtalonnage and be constructible from an owner and a channel. The
// lambda captures nothing: the type alone selects the window to create.
template <class F>
void Enregistre(const char* nom) {
    TGestionEtalonnage::EnregistreClasse(
        {nom, [](QWidget* owner, int32_t voie) -> TFicheBaseEtalonnage* { return new F(owner, voie); }});
}

} // namespace

void EnregistreFichesEtalonnageCalculees() {
    Enregistre<TFicheEtalonnageKRZ>("TFicheEtalonnageKRZ");
    Enregistre<TFicheEtalonnageKIVO3>("TFicheEtalonnageKIVO3");
    Enregistre<TFicheEtalonnageKIVO2>("TFicheEtalonnageKIVO2");
    Enregistre<TFicheEtalonnagePAVRI>("TFicheEtalonnagePAVRI");
    Enregistre<TFicheEtalonnageVOLZ>("TFicheEtalonnageVOLZ");
    Enregistre<TFicheEtalonnageVOLZX>("TFicheEtalonnageVOLZX");
    Enregistre<TFicheEtalonnageCOLOR>("TFicheEtalonnageCOLOR");
    Enregistre<TFicheEtalonnageVUDEX>("TFicheEtalonnageVUDEX");
    Enregistre<TFicheEtalonnageWENSAL>("TFicheEtalonnageWENSAL");
    Enregistre<TFicheEtalonnagePENDULE>("TFicheEtalonnagePENDULE");
    Enregistre<TFicheEtalonnageNUK07>("TFicheEtalonnageNUK07");
}

namespace etalonnagecalcule {

QString QTexte(const std::string& texte) { return QString::fromStdString(texte); }

bool AvecCarte() {
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    return r && r->FDEFINE_Carte;
}

// A result of 0 can also mean that the input object is absent.
double ValeurReel(int32_t entree) {
    double v = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Get_ValeurReel(&v));
    return v;
}

int32_t IDFMateriel(int32_t entree) {
    int32_t id = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Get_idFCapteur(&id));
    return id;
}

int32_t IDFMateriel(ICapteur& capteur) {
    int32_t id = 0;
    OleCheck(capteur.Get_IDF(&id));
    return id;
}

// Empty without a sensor manager or a card; usine is passed on to the search by hardware
// identifier.
ComPtr<ICapteur> CapteurDeLEntree(int32_t entree, bool usine) {
    ComPtr<ICapteur> c;
    TGestionManager* g = GetGestionManager();
    ComPtr<ICapteurs> capteurs = g ? g->FManagerCapteur() : ComPtr<ICapteurs>();
    if (!capteurs || !outilscarte::Carte()) return c;
    OleCheck(capteurs->RetrouveCapteurMateriel(IDFMateriel(entree), ToWordBool(usine), c.Put()));
    return c;
}

// Passes a mask with one bit per input: input 3 gives 8. The limit of 30 keeps the shift within a
// positive 32-bit integer.
void SelectionneEntreeRX4(int32_t entree) {
    if (!TIndexCarteEstRX4() || entree < 0 || entree > 30) return;
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->NonImplemente2(1 << entree));
}

bool ConfigurerLecture(bool premiere) {
    return premiere || TIndexCarteEstPCI() || TIndexCarteEstRX4() || TIndexCarteEstZELK() || TIndexCarteEstQ7() ||
           TIndexCarteEstQ7B();
}

// Takes the time already spent off a 250 ms cycle, with at least 50 ms of rest: 80 ms gives 170,
// 300 ms gives 50, and a negative duration counts as 0.
int IntervalleSuivant(qint64 dureeMs) {
    return std::max(50, 250 - static_cast<int>(std::clamp<qint64>(dureeMs, 0, 200)));
}

// Text that converts to NaN or infinity gives the default; no range is checked here.
double NombreSaisi(const QLineEdit& edit, double defaut) {
    const double v = StrToFloatSecurise(edit.text().toStdString());
    return std::isfinite(v) ? v : defaut;
}

QString TexteNombre(double valeur, int decimales) {
    return QString::fromStdString(FloatToStrFixed(valeur, 15, decimales));
}

void EtalonnageImpossible(const std::string& raison) {
    TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("Etalonnage impossible") + "\r\n" + raison);
}

// Uses the window's present size, so it must be called once that is settled. The available area
// leaves out taskbars, and without any screen the window stays put.
void Centre(QWidget& fenetre) {
    QScreen* ecran = fenetre.screen() ? fenetre.screen() : QGuiApplication::primaryScreen();
    if (!ecran) return;
    const QRect zone = ecran->availableGeometry();
    fenetre.move(zone.center() - QPoint(fenetre.width() / 2, fenetre.height() / 2));
}

} // namespace etalonnagecalcule
