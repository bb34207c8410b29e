/*
 * Guides the adjustment of a strain gauge in two steps and, on closing, turns the typed measuring
 * range into a linear calibration. While the window is open, each timer tick averages the input's
 * voltage and displays it scaled by that range, so the user can set the zero and then the slope on
 * the hardware itself. The sensor is written only in FormClose, which then gives the sensor's
 * curves the same range and recalibrates the axes of the visible graphs that show them. The range
 * and the sensor choice are static, so the next window opens with them.
 */
#include "app/capteurs/etalonnage_jauge.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/main/erreursapplication.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/graph/framegraphique2d.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/program/gestionmanager.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <set>

using namespace etalonnagecalcule;

TFicheEtalonnageNUK07::TFicheEtalonnageNUK07(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnageNUK07");
    setWindowTitle(QTexte(i18n::_("Etalonnage de la jauge de contrainte")));
    NomFichierBase = "NUK07";
    bsSkinLabel2 = new QLabel(QTexte(i18n::_("Etendue de mesure (daN) :")), this);
    bsSkinLabel2->setObjectName("bsSkinLabel2");
    EditValeurEM = new QLineEdit(EtendueMemorisee, this);
    EditValeurEM->setObjectName("EditValeurEM");
    EditValeurEM->setValidator(new QIntValidator(1, 1000000, EditValeurEM));
    CaseZAVI5N = new QCheckBox(QTexte(i18n::_("Capteur ZAVI5N")), this);
    CaseZAVI5N->setObjectName("CaseZAVI5N");
    CaseAutre = new QCheckBox(QTexte(i18n::_("Autre capteur de force")), this);
    CaseAutre->setObjectName("CaseAutre");
    auto* groupe = new QButtonGroup(this);
    groupe->setExclusive(true);
    groupe->addButton(CaseZAVI5N);
    groupe->addButton(CaseAutre);
    CaseAutre->setChecked(true);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(bsSkinLabel2);
    ligne->addWidget(EditValeurEM);
    auto* cases = new QHBoxLayout;
    cases->addWidget(CaseZAVI5N);
    cases->addWidget(CaseAutre);
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    // Both rows go above the display: the first takes its index and pushes it down, hence i + 1
    // for the second.
    const int i = v->indexOf(AfficheurDigital1);
    v->insertLayout(i, ligne);
    v->insertLayout(i + 1, cases);
    Label1->setText(QTexte(i18n::_("Après avoir saisi la valeur de l'étendue de mesure \r\nde la jauge de contrainte, régler le "
                       "potentiomètre\r\n\"Zéro\" du capteur pour obtenir le zéro sur\r\nl'afficheur.\r\n\r\nCliquer "
                       "sur Suivant.")));
    Label2->setText(QTexte(i18n::_("Mettre un poids étalon sur la balance et ajuster le \r\npotentiomètre \"Pente\" du "
                       "transmetteur pour \r\nvisualiser la valeur.\r\nCliquer sur Terminer.")));
    // The remembered choice is applied by hand, because setChecked does not emit clicked and
    // CaseClick therefore does not run. The edit gets 1 while EtendueMemorisee keeps the typed
    // range for a return to the other sensor.
    if (ZAVI5NMemorise) {
        CaseZAVI5N->setChecked(true);
        bsSkinLabel2->hide();
        EditValeurEM->hide();
        EditValeurEM->setText("1");
    }
    bsSkinButton1->setText(QString::fromStdString(MsgSuivant()));
    // Any connection the base class made from this button to the window is dropped, so that a
    // click runs the step logic below and nothing else.
    disconnect(bsSkinButton1, &QPushButton::clicked, this, nullptr);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButton1Click(); }); });
    connect(CaseZAVI5N, &QCheckBox::clicked, this, [this] { CaseClick(); });
    connect(CaseAutre, &QCheckBox::clicked, this, [this] { CaseClick(); });
    connect(EditValeurEM, &QLineEdit::textChanged, this, [this] { EditValeurEMChange(); });
}

void TFicheEtalonnageNUK07::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    ChargerFichierRTF(NomFichierE1());
    AfficheurDigital1->SetTexte(i18n::_("Masse en g"));
}

void TFicheEtalonnageNUK07::CaseClick() {
    const bool zavi = CaseZAVI5N->isChecked();
    ZAVI5NMemorise = zavi;
    // isHidden tells whether the edit itself was hidden, whatever the state of the window. It
    // stands for the previous choice: the typed range is saved only when leaving the other sensor
    // and restored only when coming back to it, so a second click on the same box changes nothing.
    const bool visible = !EditValeurEM->isHidden();
    if (visible && zavi) EtendueMemorisee = EditValeurEM->text();
    if (!visible && !zavi) EditValeurEM->setText(EtendueMemorisee);
    EditValeurEM->setVisible(!zavi);
    bsSkinLabel2->setVisible(!zavi);
    if (zavi) EditValeurEM->setText("1");
}

void TFicheEtalonnageNUK07::EditValeurEMChange() {
    // The 1 that CaseClick puts in the edit also raises textChanged; without this test it would
    // replace the remembered range.
    if (!CaseZAVI5N->isChecked()) EtendueMemorisee = EditValeurEM->text();
}

double TFicheEtalonnageNUK07::EM() const {
    bool ok = false;
    // The validator lets an empty edit stand while the user types, so the text is checked again
    // here: "2" gives 2, an empty edit or 0 gives NaN, which the callers test with isfinite.
    const int v = EditValeurEM->text().trimmed().toInt(&ok);
    return ok && v > 0 ? v : NAN;
}

void TFicheEtalonnageNUK07::Timer1Timer() {
    const int32_t entree = EntreeSelectionnee();
    // Noted before the base class's tick, so that FormClose finds the flag set if the window
    // closes during that tick.
    if (AvecCarte() && Capteur && IDFMateriel(entree) != IDFMateriel(*Capteur)) fCapteurParti = true;
    TFicheBaseEtalonnage::Timer1Timer();
    if (!isVisible()) return;
    // Stopped during the 20 readings and restarted after them, so a full interval separates two
    // measurements.
    Timer1.stop();
    SelectionneEntreeRX4(entree);
    double somme = 0;
    if (ComPtr<IEntrees> e = outilscarte::Entree(entree))
        for (int k = 0; k < 20; ++k) {
            int32_t brut = 0;
            double volts = 0;
            OleCheck(e->Get_ValeurEntier(&brut));
            OleCheck(e->NumeriqueToAnalogique(brut, &volts));
            somme += volts;
        }
    const double em = EM();
    // Without an input the sum stays 0 and so does the mean. The value and its precision share the
    // factor em * 2 * 98.1, the precision being the effect of a step of 10/4095 V. With no valid
    // range the display is left as it was.
    const double moyenne = somme / 20.0;
    if (std::isfinite(em)) {
        AfficheurDigital1->SetValeur(em * (moyenne / 5.0 * 10.0) * 98.1);
        AfficheurDigital1->SetPrecision(em * 10.0 / 5.0 * (10.0 / 4095.0) * 98.1);
    }
    Timer1.start();
}

void TFicheEtalonnageNUK07::bsSkinButton1Click() {
    ChargerFichierRTF(NomFichierE2());
    // The button's caption holds the step: the first click changes it to the finishing text and
    // swaps the instructions, the second finds that text and closes the window.
    if (bsSkinButton1->text().toStdString() == MsgTerminer()) {
        close();
        return;
    }
    bsSkinButton1->setText(QString::fromStdString(MsgTerminer()));
    Label1->hide();
    Label2->show();
}

void TFicheEtalonnageNUK07::FormClose() {
    TFicheBaseEtalonnage::FormClose();
    // A sensor that left during the calibration must not have its settings written to whatever now
    // sits on the input. The step reached is not tested: any other close goes on to write the
    // calibration.
    if (fCapteurParti) return;
    ComPtr<ICapteur> s = CapteurDeLEntree(EntreeSelectionnee());
    if (!s) return;
    const double em = EM();
    if (!std::isfinite(em)) {
        EtalonnageImpossible(i18n::_("L'étendue de mesure doit être un nombre entier positif."));
        return;
    }
    OleCheck(s->Set_Lineaire(WB_TRUE));
    // The slope is the one the display uses before its 98.1 factor. With a range of 2 it is 4 per
    // volt, and the upper end of the scale, 20, is reached at 5 V.
    EcrireEtalonnageLineaire(*s, em * 2.0, 0.0);
    OleCheck(s->Set_EchelleMin(0));
    OleCheck(s->Set_EchelleMax(em * 10.0));

    TGestionManager* g = GetGestionManager();
    ComPtr<ICourbes2D> courbes = g ? g->FManagerCourbe2D() : ComPtr<ICourbes2D>();
    ComPtr<IAffichages> affichages = g ? g->FManagerAffichage() : ComPtr<IAffichages>();
    if (!courbes) return;
    TGUID idfCapteur{};
    OleCheck(s->Get_IDF(&idfCapteur));
    // Identifiers of the curves measured by this sensor, collected here to recognise their
    // displays in the graphs below.
    std::set<TGUID> mesurees;
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->Get_Courbe(i, c.Put()));
        if (!c) continue;
        std::string capteur;
        OleCheck(c->Get_IDFCapteur(&capteur));
        if (TFctGuid::StringToGuidSecurise(capteur) != idfCapteur) continue;
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        if (y) {
            OleCheck(y->Set_MinPlageCapteur(0));
            OleCheck(y->Set_MaxPlageCapteur(em * 10.0));
        }
        TGUID idf{};
        OleCheck(c->Get_IDF(&idf));
        mesurees.insert(idf);
    }
    TFicheMainBase* principale = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = principale ? principale->ManagerPlanDeTravail() : nullptr;
    if (!plan || !affichages || mesurees.empty()) return;
    // The axes come last, once every matching curve has its new range. Each display of such a
    // curve tells whether it uses the main ordinate, and that axis is the one recalibrated.
    for (int i = 0; i < plan->NombreFicheGraphiqueVisible(); ++i) {
        TFicheGraphique* fg = plan->FicheGraphiqueVisible(i);
        if (!fg || !fg->FrameGraphique2D1) continue;
        const TGUID graphe = fg->IDFGraphique();
        int32_t nb = 0;
        OleCheck(affichages->NbAffichage(graphe, &nb));
        for (int32_t k = 0; k < nb; ++k) {
            ComPtr<IAffichage> a;
            OleCheck(affichages->Get_AffichageGraphique(graphe, k, a.Put()));
            if (!a) continue;
            TGUID courbe{};
            OleCheck(a->Get_IDFCourbe2D(&courbe));
            if (!mesurees.count(courbe)) continue;
            WordBool principal = WB_TRUE;
            OleCheck(a->Get_OrdonneePrincipale(&principal));
            fg->FrameGraphique2D1->CalibragePlageCapteurUnAxe(principal != WB_FALSE, false);
        }
    }
}
