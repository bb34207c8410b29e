#include "app/instruments/scriptinstruments.h"

#include "app/instruments/editinstrument.h"
#include "app/instruments/frameacquisitionchim.h"
#include "app/instruments/frameoscilloscope.h"
#include "app/instruments/instrumentsedition.h"
#include "app/main/fichemainbase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

bool ExecuteLigneInstruments(const std::string& action, const std::string& reste, std::ostream& sortie) {
    TInstrumentsEdition* i = InstrumentsEdition();
    if (action == "instruments") {
        if (!i || !i->FGestionAppaeilSerie) {
            sortie << "instruments absent\n";
            return true;
        }
        sortie << "instruments " << i->FGestionAppaeilSerie->Nombre();
        for (int k = 0; k < i->FGestionAppaeilSerie->Nombre(); ++k)
            sortie << " | " << i->FGestionAppaeilSerie->DLLAppareil(k)->NomCompletAppareil();
        sortie << '\n';
        return true;
    }
    if (action == "chimie") {
        TFrameAcquisitionChim* f = i ? i->FrameAcquisitionChim : nullptr;
        if (!f) {
            sortie << "chimie absent\n";
            return true;
        }
        sortie << "chimie appareil1 " << f->FrameConfigAppareil1->bsSkinEdit1->text().toStdString() << " | appareil2 "
               << f->FrameConfigAppareil2->bsSkinEdit1->text().toStdString() << " | burette "
               << f->bsSkinEditBurette->text().toStdString() << " | case "
               << f->bsSkinCheckRadioBoxDebitAuto->text().toStdString() << " | volume "
               << !f->bsSkinEditVolumeTotal->isHidden() << " debit " << !f->bsSkinEditDebit->isHidden() << " pause "
               << !f->bsSkinComboBoxPause->isHidden() << " | groupes";
        for (QWidget* g : f->FrameConfigAppareil1->bsSkinPanelData->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            int valeur = -1;
            if (auto* c = g->findChild<QCheckBox*>()) valeur = c->isChecked() ? 0 : -1;
            else if (auto* b = g->findChild<QButtonGroup*>()) valeur = b->checkedId();
            sortie << ' ' << g->objectName().toStdString() << ':' << g->y() << ',' << g->height() << ',' << valeur;
        }
        sortie << '\n';
        return true;
    }
    if (action != "oscilloscope") return false;
    TFrameOscilloscope* f = i ? i->FrameOscilloscope : nullptr;
    if (!f) {
        sortie << "oscilloscope absent\n";
    } else if (reste == "detecte") {
        // The button's own handler, over before the next line.
        f->BoutonAutoDetect->click();
    } else if (reste == "acquisition") {
        if (TFicheMainBase* fiche = TFicheMainBase::Instance()) fiche->Execute([i] { i->Acquisition(); });
    } else {
        sortie << "oscilloscope type " << f->bsSkinComboBoxFamille->currentIndex() << ' '
               << f->bsSkinComboBoxFamille->currentText().toStdString() << " | port "
               << f->bsSkinComboBoxPort->currentIndex() << ' ' << f->bsSkinComboBoxPort->currentText().toStdString()
               << " | ok " << (i->FGestionPiloteAppareilSerie && i->FGestionPiloteAppareilSerie->Ok ? 1 : 0) << '\n';
    }
    return true;
}
