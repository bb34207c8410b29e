/*
 * Runs one line of the test script against the live panels and windows, either writing their state
 * as one line of text or acting as the user would. The action word picks the branch, and a panel
 * or window that does not exist is reported as absent instead of failing. Acting lines such as a
 * click or a wait write nothing when their target exists. The result is false only for an action
 * word that no branch knows.
 */
#include "app/instruments/scriptinstruments.h"

#include "app/instruments/editinstrument.h"
#include "app/instruments/ficheconcentrationdeduite.h"
#include "app/instruments/fichespectretempsreel.h"
#include "app/instruments/frameacquisitionspec.h"
#include "app/main/gestionfiche.h"
#include "app/instruments/frameacquisitionchim.h"
#include "app/instruments/frameoscilloscope.h"
#include "app/instruments/instrumentsedition.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "shared/courbes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLineEdit>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <thread>

// The instruments object is null outside the instrument editions, so each branch that uses it
// tests it first. The two spectrum windows are looked up by index and do not need it.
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
        // The flags use isHidden and not isVisible: they give the field's own setting, even when
        // the main window or a parent is not on screen.
        sortie << "chimie appareil1 " << f->FrameConfigAppareil1->bsSkinEdit1->text().toStdString() << " | appareil2 "
               << f->FrameConfigAppareil2->bsSkinEdit1->text().toStdString() << " | burette "
               << f->bsSkinEditBurette->text().toStdString() << " | case "
               << f->bsSkinCheckRadioBoxDebitAuto->text().toStdString() << " | volume "
               << !f->bsSkinEditVolumeTotal->isHidden() << " debit " << !f->bsSkinEditDebit->isHidden() << " pause "
               << !f->bsSkinComboBoxPause->isHidden() << " | groupes";
        // Only the direct children are the groups; without this option the controls inside them
        // would be listed too.
        for (QWidget* g : f->FrameConfigAppareil1->bsSkinPanelData->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A check box takes precedence and gives 0 or -1; otherwise the button group gives the
            // chosen id. The value -1 thus stands for a box not ticked, for no choice made and for
            // a group with neither control.
            int valeur = -1;
            if (auto* c = g->findChild<QCheckBox*>()) valeur = c->isChecked() ? 0 : -1;
            else if (auto* b = g->findChild<QButtonGroup*>()) valeur = b->checkedId();
            sortie << ' ' << g->objectName().toStdString() << ':' << g->y() << ',' << g->height() << ',' << valeur;
        }
        sortie << '\n';
        return true;
    }
    if (action == "spectrometrie") {
        TFrameAcquisitionSpec* f = i ? i->FrameAcquisitionSpec : nullptr;
        if (!f) {
            sortie << "spectrometrie absent\n";
            return true;
        }
        TMenuPrincipal* m = TFicheMainBase::Instance() ? TFicheMainBase::Instance()->MenuPrincipal() : nullptr;
        // Gives 1 for an enabled action, and 0 when it is disabled or when the action, the menu or
        // the main window does not exist.
        auto actif = [m](const char* champ) {
            QAction* a = m ? m->Action(champ) : nullptr;
            return a && a->isEnabled() ? 1 : 0;
        };
        sortie << "spectrometrie spectro " << f->bsSkinEditSpectro->text().toStdString() << " | pages "
               << f->Pages->isEnabled() << " page " << f->Pages->currentIndex() << " | concentration "
               << actif("ConcentrationDeduite") << " | spectrographie " << actif("MenuSpectrographie") << " | debut "
               << f->EditDebut->text().toStdString() << " fin " << f->EditFin->text().toStdString() << " pas "
               << f->EditPas->text().toStdString() << " | aide-debut " << f->EditDebut->toolTip().toStdString()
               << " | porte-cuve " << !f->GroupeReference->isHidden() << " sipper " << !f->BoutonSipper->isHidden()
               << '\n';
        return true;
    }
    if (action == "spectrographie") {
        // The cast also gives null for a window of another type, which is then reported as absent.
        auto* f = dynamic_cast<TFicheSpectreTempsReel*>(GestionFiche().Existante(46));
        if (!f) {
            sortie << "spectrographie absent\n";
        } else if (reste.rfind("attends", 0) == 0) {
            // Events served until a spectrum has been drawn (s seconds at most).
            const int secondes = std::atoi(reste.c_str() + 7);
            // "attends" has 7 letters, so "attends 10" leaves " 10"; atoi skips the space and the
            // limit is 10 × 1000 ms. Without a number it gives 0 and the loop does not start.
            QElapsedTimer t;
            t.start();
            // Ends at once if a spectrum has already been drawn. The events must be served here
            // because the drawing happens on this same thread; the short sleep keeps the wait from
            // using a whole processor.
            while (f->Rafraichissements == 0 && t.elapsed() < secondes * 1000LL) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else if (reste == "ferme") {
            f->close();
        } else {
            // Reads the tracer's last results without drawing again. Wavelengths are stored in
            // metres, so 5.461e-7 is written as 546. For an empty range the last index is one
            // below the first, and no peak is listed.
            const TTraceur_STR& t = f->Traceur;
            sortie << "spectrographie " << (f->isVisible() ? "visible" : "cachee") << " | points " << t.ndata
                   << " | plage " << t.fIndexDebut << ' ' << t.fIndexFin << " | max " << std::lround(t.IrradianceMax)
                   << " | pics";
            for (int32_t k = t.fIndexDebut; k >= 0 && k <= t.fIndexFin; ++k)
                if (t.fPics[static_cast<size_t>(k)])
                    sortie << ' ' << std::lround(t.fDataRelativeIrradianceX[static_cast<size_t>(k)] * 1e9);
            sortie << " | gele " << f->BoutonGel->isChecked() << " | exporter " << f->BoutonExporter->isEnabled()
                   << " | modale " << (QApplication::activeModalWidget() == f) << '\n';
        }
        return true;
    }
    if (action == "concentration") {
        auto* f = dynamic_cast<TFicheConcentrationDeduite*>(GestionFiche().Existante(47));
        if (!f) {
            sortie << "concentration absent\n";
            return true;
        }
        // The dash stays when there is no result curve to ask for its equation.
        std::string equation = "-";
        if (ComPtr<ICourbe2D> r = f->Memoire().FournirDestination()) OleCheck(r->Get_EquationY(&equation));
        sortie << "concentration " << (f->isVisible() ? "visible" : "cachee") << " | equation " << equation
               << " | mesure " << f->BoutonCalcul->isEnabled() << " | absorbance "
               << f->LabelAbsorbance->text().toStdString() << " | concentration "
               << f->LabelConcentration->text().toStdString() << '\n';
        return true;
    }
    // The branches above have all returned, so a word still unknown here is left to the caller.
    if (action != "oscilloscope") return false;
    TFrameOscilloscope* f = i ? i->FrameOscilloscope : nullptr;
    if (!f) {
        sortie << "oscilloscope absent\n";
    } else if (reste == "detecte") {
        // The button's own handler, over before the next line.
        f->BoutonAutoDetect->click();
    } else if (reste == "acquisition") {
        // Goes through the main window's handler like the menu command, so a failure is shown
        // there and does not stop the script. Without a main window nothing happens.
        if (TFicheMainBase* fiche = TFicheMainBase::Instance()) fiche->Execute([i] { i->Acquisition(); });
    } else {
        // Index and text are both written, so that an empty choice (-1) can be told from an entry
        // with an empty name. The ok flag is 0 as well when there is no device manager.
        sortie << "oscilloscope type " << f->bsSkinComboBoxFamille->currentIndex() << ' '
               << f->bsSkinComboBoxFamille->currentText().toStdString() << " | port "
               << f->bsSkinComboBoxPort->currentIndex() << ' ' << f->bsSkinComboBoxPort->currentText().toStdString()
               << " | ok " << (i->FGestionPiloteAppareilSerie && i->FGestionPiloteAppareilSerie->Ok ? 1 : 0) << '\n';
    }
    return true;
}
