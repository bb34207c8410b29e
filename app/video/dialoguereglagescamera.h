// The camera's own settings of one kind ("Configure caméra": the picture; "Configure flux Video":
// the camera's exposure and focus; "Configure affichage": the image processing), one line per
// setting, each change applied at once; "Par défaut" puts every one back.
#pragma once

#include "video/capturevideo.h"

#include <QDialog>

#include <vector>

class QWidget;

class TDialogueReglagesCamera : public QDialog {
    Q_OBJECT
public:
    TDialogueReglagesCamera(TCaptureVideo& aCapture, TBoiteDeDialogue aType, QWidget* parent = nullptr);
    static std::string Titre(TBoiteDeDialogue aType);
    // The editors, in the order of the settings ("Reglage0", "Reglage1"...).
    const std::vector<QWidget*>& Editeurs() const { return fEditeurs; }

private:
    void Applique(size_t i, int32_t valeur);
    void ParDefaut();

    TCaptureVideo& fCapture;
    std::vector<TControleCamera> fControles;
    std::vector<QWidget*> fEditeurs;
};
