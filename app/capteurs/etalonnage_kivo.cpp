/*
 * Calibrates two generations of pH sensor in quite different ways. For generation 3 the user picks
 * pH or redox, and the window selects the matching input of the differential pair, relabels the
 * menu entry, then blocks and unblocks inputs in the acquisition panel and closes the graph left
 * empty; it writes no calibration itself. Generation 2 is a two-point calibration: a first reading
 * in the pH 7 buffer, a second in a buffer whose pH is typed, and the line through both is written
 * to the document sensor. There the button's caption tells which point comes next.
 */
#include "app/capteurs/etalonnage_kivo.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/main/erreursapplication.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/fichedetectioncapteur.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/gestionmanager.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace etalonnagecalcule;

namespace {

// Null as soon as the main window, its acquisition control or the panel is absent, so callers test
// the result.
TFrameAcquisition* Panneau() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TControleAcquisition* c = m ? m->ControleAcquisition() : nullptr;
    return c ? c->FrameAcquisition() : nullptr;
}

// The graph showing the last document curve measured by that sensor; the null GUID when none.
TGUID GrapheDuCapteur(const std::string& guidCapteur) {
    TGestionManager* g = GetGestionManager();
    ComPtr<ICourbes2D> courbes = g ? g->FManagerCourbe2D() : ComPtr<ICourbes2D>();
    ComPtr<IAffichages> affichages = g ? g->FManagerAffichage() : ComPtr<IAffichages>();
    TGUID graphe{};
    if (!courbes || !affichages) return graphe;
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    // Searched from the end so that the latest curve wins. The loop stops at the first match even
    // if that curve has no display; an older curve of the same sensor is not tried, and the null
    // GUID is returned.
    for (int32_t i = n - 1; i >= 0; --i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->Get_Courbe(i, c.Put()));
        if (!c) continue;
        std::string capteur;
        OleCheck(c->Get_IDFCapteur(&capteur));
        if (TFctGuid::StringToGuidSecurise(capteur) != TFctGuid::StringToGuidSecurise(guidCapteur)) continue;
        TGUID idf{};
        OleCheck(c->Get_IDF(&idf));
        ComPtr<IAffichage> a;
        OleCheck(affichages->Get_AffichageCourbe(idf, 0, a.Put()));
        if (a) OleCheck(a->Get_IDFGraphique(&graphe));
        break;
    }
    return graphe;
}

} // namespace

// ---- Generation 3

TFicheEtalonnageKIVO3::TFicheEtalonnageKIVO3(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageKIVO3");
    setWindowTitle(QString::fromStdString(MsgPH()));
    NomFichierBase = "KIVO3";
    HelpContext = 9300;
    GroupBoxTypeSignal = new QGroupBox(QTexte(i18n::_("Choix du Signal")), this);
    GroupBoxTypeSignal->setObjectName("GroupBoxTypeSignal");
    auto* l = new QHBoxLayout(GroupBoxTypeSignal);
    BoutonpH = new QPushButton(QTexte(i18n::_("pH")), GroupBoxTypeSignal);
    BoutonpH->setObjectName("BoutonpH");
    BoutonRedox = new QPushButton(QTexte(i18n::_("Redox")), GroupBoxTypeSignal);
    BoutonRedox->setObjectName("BoutonRedox");
    l->addWidget(BoutonpH);
    l->addWidget(BoutonRedox);
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(0, GroupBoxTypeSignal);
    connect(BoutonpH, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonpHClick(); }); });
    connect(BoutonRedox, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonRedoxClick(); }); });
    // With a ZELK card there is no signal to choose: the window opens directly at its full size
    // with its own instructions, and ChoixSignal is not needed.
    if (TIndexCarteEstZELK()) {
        NomFichierBase = "KIVO-J1";
        GroupBoxTypeSignal->hide();
        resize(461, 471);
        Centre(*this);
        ChargerFichierRTF(NomFichierE1());
    } else {
        // The choice of the signal fills the window.
        MontreReglage(false);
        resize(193, 161);
    }
}

// Shows or hides the controls of the adjustment as one block. The choice of signal is not among
// them, so callers handle GroupBoxTypeSignal themselves.
void TFicheEtalonnageKIVO3::MontreReglage(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(bsSkinLabel1), static_cast<QWidget*>(bsSkinComboBoxListeEntree),
                       static_cast<QWidget*>(AfficheurDigital1), static_cast<QWidget*>(bsSkinExPanel1),
                       static_cast<QWidget*>(bsSkinButton1)})
        w->setVisible(visible);
}

void TFicheEtalonnageKIVO3::FormActivate() {
    setWindowTitle(QString::fromStdString(FDeuxiemeVoie() ? MsgPotentielEnVolts() : MsgPH()));
    TFicheBaseEtalonnage::FormActivate();
}

void TFicheEtalonnageKIVO3::Timer1Timer() {
    const int32_t entree = EntreeSelectionnee();
    // The identifier is read on the plus input of the pair, whichever of the two inputs is
    // selected. Comparing the selected input instead could take the move to the redox input for a
    // sensor change and close the window.
    if (AvecCarte() && Capteur && IDFMateriel(EntreeDiffPlus(IndexEntreeDiff(entree))) != IDFMateriel(*Capteur)) {
        close();
        return;
    }
    AfficheurDigital1->SetValeur(ValeurReel(entree));
}

void TFicheEtalonnageKIVO3::ChoixSignal(bool redox) {
    GroupBoxTypeSignal->hide();
    MontreReglage(true);
    // Everything below is derived from the pair's index, so it does not matter which of its two
    // inputs was selected when the button was clicked.
    const int32_t p = IndexEntreeDiff(EntreeSelectionnee());
    const int32_t n = EntreeDiffPlus(p);
    const int32_t partenaire = EntreeDiffPartenaire(n);
    if (AvecCarte())
        if (TFrameAcquisition* f = Panneau()) {
            // Both inputs of the pair are blocked and made active here; BasculeSignaux later
            // releases the one that is not being measured.
            f->ModifierBlocageVoie(partenaire, true);
            f->ModifierBlocageVoie(n, true);
            f->ModifierActiviteVoie(n, true, true);
            f->ModifierActiviteVoie(partenaire, true, true);
        }
    const int32_t c = redox ? EntreeDiffMoins(p) : n;
    const int32_t pc = IndexEntreeDiff(c);
    // The table is indexed by pair and has room here for pairs 0 to 3; -1 marks a pair without a
    // menu entry. The position is checked against the menu's size as well before the action is
    // renamed.
    if (pc >= 0 && pc < 4 && IndexMenuEtalonnagePH[static_cast<size_t>(pc)] != -1) {
        TFicheMainBase* m = TFicheMainBase::Instance();
        QMenu* menu = m && m->MenuPrincipal() ? m->MenuPrincipal()->Menu("&Edition") : nullptr;
        const int index = IndexMenuEtalonnagePH[static_cast<size_t>(pc)];
        if (menu && index < menu->actions().size()) {
            std::string nom;
            // Without a document sensor on the input the name stays empty and the entry shows the
            // input's text alone.
            if (ComPtr<ICapteur> s = CapteurDeLEntree(c)) OleCheck(s->Get_Nom(&nom));
            menu->actions().at(index)->setText(QString::fromStdString(nom + TexteEntreeMenu(c)));
        }
    }
    if (redox) {
        bsSkinComboBoxListeEntree->setCurrentIndex(EntreeDiffMoins(p));
        // One step of a 4 V span cut into 4095, about 0.001 V. The pH branch leaves the display's
        // precision, text and title as they are.
        AfficheurDigital1->SetPrecision(4.0 / 4095.0);
        BasculeSignaux(false);
        resize(461, 271);
        Centre(*this);
        ChargerFichierRTF(NomFichierE2());
        AlignerAfficheur();
        bsSkinExPanel1ChangeRollState();
        setWindowTitle(QString::fromStdString(MsgPotentielEnVolts()));
        AfficheurDigital1->SetTexte(MsgPotentielEnVolts());
    } else {
        bsSkinComboBoxListeEntree->setCurrentIndex(n);
        BasculeSignaux(true);
        resize(461, 471);
        Centre(*this);
        ChargerFichierRTF(NomFichierE1());
        AlignerAfficheur();
        bsSkinExPanel1ChangeRollState();
    }
}

void TFicheEtalonnageKIVO3::BasculeSignaux(bool pH) {
    TFicheMainBase* principale = TFicheMainBase::Instance();
    if (!AvecCarte() || !principale || !principale->AFrameAcquisition()) return;
    const int32_t p = IndexEntreeDiff(EntreeSelectionnee());
    const std::string autre =
        pH ? "{011D42A0-CED7-4917-B2D7-137C38A0D95C}" : "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}";
    // The input of the signal that is not measured: minus when pH is chosen, plus for redox. Its
    // partner is thus the chosen input, which stays blocked while this one is released.
    const int32_t m = pH ? EntreeDiffMoins(p) : EntreeDiffPlus(p);
    TManagerPlanDeTravail* plan = principale->ManagerPlanDeTravail();
    TGUID graphe{};
    const bool avecGraphe = plan && plan->NombreFicheGraphiqueVisible() > 0;
    // Looked up before the panel is updated, because the search goes through the document's curves
    // and would fail once the other signal's curve is gone.
    if (avecGraphe) graphe = GrapheDuCapteur(autre);
    if (TFrameAcquisition* f = Panneau()) {
        f->ModifierBlocageVoie(EntreeDiffPartenaire(m), true);
        f->ModifierBlocageVoie(m, false);
        HoteAcquisition().Avertir(0, 0, 0, std::string());
        f->ActualiseLesCourbes(false);
    }
    if (avecGraphe && !TFctGuid::GuidisNull(graphe)) {
        TGestionManager* g = GetGestionManager();
        ComPtr<IAffichages> affichages = g ? g->FManagerAffichage() : ComPtr<IAffichages>();
        // Walked backwards, since closing a window may shorten the list. Only the graph found
        // above is considered, and it is closed only if no display is left in it; a graph that
        // also shows other curves stays.
        for (int i = plan->NombreFicheGraphiqueVisible() - 1; i >= 0; --i) {
            TFicheGraphique* fg = plan->FicheGraphiqueVisible(i);
            if (!fg || fg->IDFGraphique() != graphe || !affichages) continue;
            int32_t nb = 0;
            OleCheck(affichages->NbAffichage(graphe, &nb));
            if (nb == 0) fg->close();
        }
    }
    // Done after the closing, so that the tiling deals with the windows that remain.
    principale->LanceMosaiqueAuto();
}

// ---- Generation 2

TFicheEtalonnageKIVO2::TFicheEtalonnageKIVO2(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageKIVO2");
    setWindowTitle(QTexte(i18n::_("Etalonnage du phmètre")));
    NomFichierBase = "KIVO2";
    LabelTampon = new QLabel(QTexte(i18n::_("pH de la solution Tampon :")), this);
    LabelTampon->setObjectName("LabelTampon");
    EditTampon = new QLineEdit(TexteNombre(4.0, 2), this);
    EditTampon->setObjectName("EditTampon");
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(LabelTampon);
    ligne->addWidget(EditTampon);
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    v->insertLayout(v->indexOf(AfficheurDigital1) + 1, ligne);
    // The buffer's pH is of no use for the first point, taken at pH 7; the row appears with the
    // second step.
    LabelTampon->hide();
    EditTampon->hide();
    bsSkinButton1->setText(QString::fromStdString(MsgSuivant()));
    // Any connection from the base class is removed so that one click does not run two actions.
    disconnect(bsSkinButton1, &QPushButton::clicked, this, nullptr);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButton1Click(); }); });
}

double TFicheEtalonnageKIVO2::ValeurReel() {
    const int32_t entree = EntreeSelectionnee();
    SelectionneEntreeRX4(entree);
    ICarte* carte = outilscarte::Carte();
    // Stays alive until the method returns, so it covers all 8 readings; the calibration needs
    // values that the present formula has not transformed.
    const THorsCapteur horsCapteur(carte);
    double somme = 0;
    // The namespace must be written out: inside the class the plain name finds the member, which
    // takes no argument.
    for (int i = 0; i < 8; ++i) somme += etalonnagecalcule::ValeurReel(entree);
    return somme / 8.0;
}

void TFicheEtalonnageKIVO2::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    // The base class's tick can leave the window closed; no reading is made in that case.
    if (!isVisible()) return;
    AfficheurDigital1->SetValeur(ValeurReel());
}

void TFicheEtalonnageKIVO2::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    AfficheurDigital1->SetTexte(MsgPH());
    ChargerFichierRTF(NomFichierE1());
}

void TFicheEtalonnageKIVO2::bsSkinButton1Click() {
    if (bsSkinButton1->text().toStdString() == MsgSuivant()) {
        bsSkinButton1->setText(QString::fromStdString(MsgTerminer()));
        LabelTampon->show();
        EditTampon->show();
        ChargerFichierRTF(NomFichierE2());
        // The first point, taken at the moment of the click: the electrode must already be in the
        // pH 7 buffer.
        ValeurAcquise1 = ValeurReel();
        return;
    }
    ValeurAcquise2 = ValeurReel();
    // Two equal readings would make the slope a division by zero. The window stays open and the
    // first point is kept, so the user can change the solution and click again.
    if (ValeurAcquise1 == ValeurAcquise2) {
        TQuestionneur::Informe(TTypeDialogue::Information, MsgValeursAcquisesIdentiques());
        return;
    }
    // The buffer's pH within the sensor's scale.
    double tampon = NAN;
    if (!LitReference(EditTampon->text(), i18n::_("pH de la solution Tampon"), 1, std::string(),
                      i18n::_("Le pH de la solution tampon est incorrect."), tampon))
        return;
    // The line passes through 7 at the first reading and through the typed pH at the second. With
    // readings 2.5 and 3.0 and a buffer of 4, the slope is -3 / 0.5 = -6 and the offset 7 + 15 =
    // 22; 3.0 then gives back 4.
    const double ampli = (tampon - 7.0) / (ValeurAcquise2 - ValeurAcquise1);
    const double decalage = 7.0 - ValeurAcquise1 * ampli;
    // A zero slope arises when the typed pH is 7, the same as the first buffer: every reading
    // would then give 7, so it is refused.
    if (!std::isfinite(ampli) || !std::isfinite(decalage) || ampli == 0) {
        EtalonnageImpossible(i18n::_("Les valeurs acquises ne permettent pas de calculer la pente."));
        return;
    }
    if (ComPtr<ICapteur> s = CapteurDeLEntree(EntreeSelectionnee())) {
        OleCheck(s->Set_Lineaire(WB_TRUE));
        EcrireEtalonnageLineaire(*s, ampli, decalage);
    }
    close();
}
