#include "app/instruments/scriptinstruments.h"

#include "app/instruments/frameoscilloscope.h"
#include "app/instruments/instrumentsedition.h"
#include "app/main/fichemainbase.h"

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
