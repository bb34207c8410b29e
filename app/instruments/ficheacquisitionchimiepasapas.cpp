/*
 * Drives a step-by-step titration whose state lives in the widgets: the button's text tells
 * whether the next press starts the run or records a point, and the second edit holds the running
 * total. Debut sets up the screen and, without assistance, starts the run at once; with assistance
 * the first Acquerir starts it with the typed graduation. Later calls to Acquerir send the total
 * plus the typed volume, and Recommencer goes back one point with the figures the manager returns.
 */
#include "app/instruments/ficheacquisitionchimiepasapas.h"

#include "app/instruments/editinstrument.h"
#include "app/main/erreursapplication.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/runtime.h"

#include <QPointer>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The text as a finite number; raises the conversion error otherwise.
double LitStrict(const QString& texte) {
    double v = 0;
    if (!TexteVersFlottant(texte.toStdString(), v)) {
        std::string m = i18n::_("« %s » n'est pas une valeur numérique correcte");
        // A translation must keep the "%s": without it, find gives npos and replace raises
        // std::out_of_range instead of the conversion error.
        m.replace(m.find("%s"), 2, texte.toStdString());
        throw EConvertError(m);
    }
    return v;
}

QString Fixe(double v) { return QString::fromStdString(FloatToStrFixed(v, 4, 2)); }

// The proposal of the next volume, unless the manager gave none.
QString Proposition(double v) { return std::isfinite(v) ? Fixe(v) : QString("0"); }
} // namespace

TFicheAcquisitionChimiePasAPas::TFicheAcquisitionChimiePasAPas(IManagerAcquisitionPiroxChim* manager,
                                                               IAppareilChimie* appareil0,
                                                               IAppareilChimie* appareil1, bool ajouteCourbe,
                                                               bool assistance, QWidget* parent)
    : TFichePasAPas({"FicheAcquisitionChimiePasAPas", N_("Titrage Manuel"), Tr("Volume à titrer (en mL)"),
                     "bsSkinButtonAcquerir", "BoutonRecommencer", "BoutonTerminer",
                     N_("Voulez vous vraiment terminer le titrage manuel ?")},
                    parent),
      bsSkinButtonAcquerir(BoutonAcquerir), fAssistance(assistance), fAjouteCourbe(ajouteCourbe),
      FManager(manager), FAppareil0(appareil0), FAppareil1(appareil1) {
    bsSkinLabelVolumeTitre = new QLabel(Tr("Volume titré cumulé (en mL) "), this);
    bsSkinLabelVolumeTitre->setObjectName("bsSkinLabelVolumeTitre");
    bsSkinEditVolumeDejaTitre = new TEditNombreInstrument(true, this);
    bsSkinEditVolumeDejaTitre->setObjectName("bsSkinEditVolumeDejaTitre");
    // The total cannot be typed, yet Acquerir reads it back through LitStrict, so code that writes
    // it must leave a plain number there.
    bsSkinEditVolumeDejaTitre->setReadOnly(true);
    Grille->addWidget(bsSkinLabelVolumeTitre, 1, 0);
    Grille->addWidget(bsSkinEditVolumeDejaTitre, 1, 1);
    SuitSaisie(bsSkinEditVolumeDejaTitre);
}

void TFicheAcquisitionChimiePasAPas::LanceAcquisitionPasApas(IManagerAcquisitionPiroxChim* manager,
                                                             IAppareilChimie* appareil0, IAppareilChimie* appareil1,
                                                             bool ajouteCourbe, bool assistance) {
    // Over the active window, which may be freed meanwhile with its child windows: never on the stack.
    QPointer<TFicheAcquisitionChimiePasAPas> f = new TFicheAcquisitionChimiePasAPas(
        manager, appareil0, appareil1, ajouteCourbe, assistance, QApplication::activeWindow());
    // QPointer turns null if the parent destroys the window during the modal loop, and deleting
    // null does nothing.
    ExecuteModal(*f);
    delete f;
}

// The run has not started while the button still reads "Commencer". The test compares translated
// texts, so Debut and this method must use the same message.
bool TFicheAcquisitionChimiePasAPas::Commencer() const { return bsSkinButtonAcquerir->text() == Tr("Commencer"); }

void TFicheAcquisitionChimiePasAPas::Debut() {
    BoutonRecommencer->setEnabled(false);
    if (fAssistance) {
        bsSkinLabelVolume->setText(Tr("Graduation minimum (en mL)"));
        bsSkinButtonAcquerir->setText(Tr("Commencer"));
        bsSkinEditVolume->setText(QString("0") + QChar(PiroxSeparateurDecimal()) + "1");
        bsSkinEditVolumeDejaTitre->hide();
        BoutonRecommencer->hide();
        bsSkinLabelVolumeTitre->setText(Tr("Indiquer la précision de votre burette"));
        bsSkinLabelVolumeTitre->setFixedWidth(241);
    } else {
        BoutonRecommencer->show();
        bsSkinEditVolumeDejaTitre->show();
        bsSkinButtonAcquerir->setText(Tr("Acquérir"));
        bsSkinLabelVolume->setText(Tr("Volume à titrer (en mL)"));
        bsSkinLabelVolumeTitre->setText(Tr("Volume titré cumulé (en mL) "));
        bsSkinLabelVolumeTitre->setFixedWidth(161);
    }
    bsSkinEditVolumeDejaTitre->setText("0");
    EtatBouton();
    // Without assistance the run starts here with a fixed graduation of 0.1; with it, the start
    // waits for Acquerir because the user has yet to type the graduation.
    if (!fAssistance && FManager)
        OleCheck(FManager->DebuterTitrageManuel(FAppareil0.Get(), FAppareil1.Get(), fAjouteCourbe ? -1 : 0, 0.1));
}

void TFicheAcquisitionChimiePasAPas::EtatRecommencer() {
    WordBool peut = 0;
    if (FManager) OleCheck(FManager->PeutRecommencer(&peut));
    BoutonRecommencer->setEnabled(peut != 0);
}

void TFicheAcquisitionChimiePasAPas::Acquerir() {
    if (!FManager) return;
    // This press records no point. The manager is called before the texts change, so if the start
    // fails the button still reads "Commencer" and the user can press it again.
    if (Commencer()) {
        const double graduation = StrToFloatSecurise(bsSkinEditVolume->text().toStdString());
        OleCheck(FManager->DebuterTitrageManuel(FAppareil0.Get(), FAppareil1.Get(), fAjouteCourbe ? -1 : 0, graduation));
        bsSkinButtonAcquerir->setText(Tr("Acquérir"));
        bsSkinLabelVolume->setText(Tr("Volume à titrer (en mL)"));
        bsSkinEditVolume->setText("0");
        bsSkinEditVolumeDejaTitre->show();
        bsSkinLabelVolumeTitre->setText(Tr("Volume titré cummulé (en mL) "));
        bsSkinLabelVolumeTitre->setFixedWidth(161);
        BoutonRecommencer->show();
    } else {
        bsSkinButtonAcquerir->setEnabled(false);
        bsSkinEditVolume->setEnabled(false);
        // The destructor runs after a refused number or a failed manager call as well as after
        // success, so the edit is enabled again in each case.
        struct TFin {
            TFicheAcquisitionChimiePasAPas& f;
            ~TFin() {
                f.bsSkinEditVolume->setEnabled(true);
                f.EtatBouton();
            }
        } fin{*this};
        // Both texts are checked before the point is recorded: a bad one records nothing.
        const double v = LitStrict(bsSkinEditVolume->text());
        const double c = LitStrict(bsSkinEditVolumeDejaTitre->text());
        double propose = 0;
        // The point is recorded at the new total, in litres: 12.5 mL already poured plus 0.5 mL
        // typed gives 13 / 1000 = 0.013.
        OleCheck(FManager->AcquerirPointTitrage(FAppareil0.Get(), FAppareil1.Get(), (c + v) / 1000.0, &propose));
        // The total advances after the manager has accepted the point, so a failed call leaves it
        // unchanged and the same volume can be entered again.
        bsSkinEditVolumeDejaTitre->setText(Fixe(c + v));
        if (fAssistance) bsSkinEditVolume->setText(Proposition(propose));
    }
    // The guard's scope has closed by now: a disabled edit could not take the focus.
    bsSkinEditVolume->setFocus();
    EtatRecommencer();
}

void TFicheAcquisitionChimiePasAPas::Recommencer() {
    if (!FManager) return;
    double cumule = 0, propose = 0;
    OleCheck(FManager->RecommencerDernierPoint(&cumule, &propose));
    bsSkinEditVolumeDejaTitre->setText(Fixe(cumule));
    if (fAssistance) bsSkinEditVolume->setText(Proposition(propose));
    EtatRecommencer();
}
