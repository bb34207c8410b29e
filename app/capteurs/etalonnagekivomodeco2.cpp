/*
 * Follows dissolved CO2 on the second input of a differential pair and sets its zero when the user
 * finishes. Each tick of a visible window goes through toto(), which displays ValeurCO2 and, on
 * the first pass outside Q7 boxes, calls RetablitVoiePH to hand the pH input back and close the
 * graphs left empty. ValeurCO2 also stores the pair number in fNumeroCanal, which the other steps
 * rely on, so a reading has to come before them.
 */
#include "app/capteurs/etalonnagekivomodeco2.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/main/erreursapplication.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Lets sensor identifiers be compared with the upper-case constants whatever their case. The
// unsigned char cast is needed because toupper is undefined for negative values.
std::string Majuscules(std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

} // namespace

TficheEtalonnageKIVO_ModeCO2::TficheEtalonnageKIVO_ModeCO2(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    NomFichierBase = "KIVO mode CO2";
    ChargerFichierRTF(NomFichierE1());
    // Removes the connections from this button to this window made by the base, so that a click
    // runs the handler below alone.
    disconnect(bsSkinButton1, &QPushButton::clicked, this, nullptr);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButton1Click(); }); });
}

void TficheEtalonnageKIVO_ModeCO2::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    setWindowTitle(QString::fromStdString(i18n::_("Suivi CO2 dissous")));
    AfficheurDigital1->SetTexte(i18n::_("CO2 dissous"));
}

// Refreshes fNumeroCanal from the selected input before reading the pair's minus input. Returns 0
// when the card has no such input and throws when the read fails.
double TficheEtalonnageKIVO_ModeCO2::ValeurCO2() {
    fNumeroCanal = IndexEntreeDiff(EntreeSelectionnee());
    const int32_t entree = EntreeDiffMoins(fNumeroCanal);
    if (Lecture) return Lecture(entree);
    double v = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree)) OleCheck(e->Get_ValeurReel(&v));
    return v;
}

void TficheEtalonnageKIVO_ModeCO2::toto() {
    AfficheurDigital1->SetValeur(ValeurCO2());
    // The flag is cleared after the restoration, so if that throws the next tick tries again.
    if (PremierPassage && !TIndexCarteEstQ7OuQ7B()) RetablitVoiePH();
    PremierPassage = false;
}

void TficheEtalonnageKIVO_ModeCO2::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    if (!isVisible()) return;
    toto();
}

// Works in two phases: note which graphs show the CO2 or pH sensor, then switch the inputs and
// close those of them that have become empty. The noting must come first, since a graph without
// curves no longer has anything linking it to a sensor.
void TficheEtalonnageKIVO_ModeCO2::RetablitVoiePH() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TControleAcquisition* c = m ? m->ControleAcquisition() : nullptr;
    TFrameAcquisition* panneau = c ? c->FrameAcquisition() : nullptr;
    if (!panneau || !outilscarte::Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_Carte)) return;
    // The graphs that show a curve of the CO2 or the pH sensor.
    std::vector<TGUID> graphes;
    IAffichages* affichages = m->Affichages();
    TGestionManager* g = GetGestionManager();
    ComPtr<ICourbes2D> courbes = g ? g->FManagerCourbe2D() : ComPtr<ICourbes2D>();
    int32_t n = 0;
    if (affichages) OleCheck(affichages->Get_NbElement(&n));
    // Without a curve manager no graph is noted, and therefore none is closed below.
    for (int32_t i = 0; i < n && courbes; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(affichages->Get_Affichage(i, a.Put()));
        if (!a) continue;
        TGUID idfCourbe, idfGraphe;
        OleCheck(a->Get_IDFCourbe2D(&idfCourbe));
        OleCheck(a->Get_IDFGraphique(&idfGraphe));
        ComPtr<ICourbe2D> courbe;
        OleCheck(courbes->RechercherCourbeParIDF(idfCourbe, courbe.Put()));
        if (!courbe) continue;
        std::string capteur;
        OleCheck(courbe->Get_IDFCapteur(&capteur));
        capteur = Majuscules(capteur);
        // A graph showing both sensors, or several of their curves, is noted once.
        if ((capteur == kCapteurCO2 || capteur == kCapteurPH) &&
            std::find(graphes.begin(), graphes.end(), idfGraphe) == graphes.end())
            graphes.push_back(idfGraphe);
    }
    const int32_t plus = EntreeDiffPlus(fNumeroCanal);
    panneau->ModifierBlocageVoie(plus, true);
    panneau->ModifierActiviteVoie(EntreeDiffPartenaire(plus), true, true);
    m->Distribue(0, 0, std::string(), 0);
    panneau->ActualiseLesCourbes(false);
    if (TManagerPlanDeTravail* plan = m->ManagerPlanDeTravail()) {
        std::vector<TFicheGraphique*> vides;
        for (int k = 0; TFicheGraphique* f = plan->FicheGraphiqueVisible(k); ++k) {
            const TGUID idf = f->IDFGraphique();
            // Graphs that were not noted are left open even if they are empty.
            if (std::find(graphes.begin(), graphes.end(), idf) == graphes.end()) continue;
            int32_t nb = 0;
            if (affichages) OleCheck(affichages->NbAffichage(idf, &nb));
            if (nb == 0) vides.push_back(f);
        }
        // Closed after the search, because closing a window while FicheGraphiqueVisible(k) is
        // walking the visible ones could shift the index and skip one.
        for (TFicheGraphique* f : vides) f->close();
    }
    // Comes last so that the windows are arranged without the graphs just closed.
    m->LanceMosaiqueAuto();
}

void TficheEtalonnageKIVO_ModeCO2::bsSkinButton1Click() {
    // A fresh reading, which also sets the channel number used by the two offset calls.
    const double v = ValeurCO2();
    if (IManagerAcquisition* a = outilscarte::Manager()) {
        double decalage = 0;
        OleCheck(a->Get_Decalage_CO2(fNumeroCanal, &decalage));
        // The reading already includes the current offset, so the correction is added to it. With
        // an offset of 0.020 and a reading of 0.035, the new offset is 0.050: 0.030 more is
        // subtracted and the display falls to 0.005.
        OleCheck(a->Set_Decalage_CO2(fNumeroCanal, decalage + v - 0.005));
    }
    close();
}

void EnregistreFicheEtalonnageKIVO_ModeCO2() {
    TGestionEtalonnage::EnregistreClasse(
        {TficheEtalonnageKIVO_ModeCO2::NomClasse,
         [](QWidget* o, int32_t n) -> TFicheBaseEtalonnage* { return new TficheEtalonnageKIVO_ModeCO2(o, n); }});
}
