// "Marqueurs d'acquisition": lists the document's acquisition markers, shows the time each was placed
// at, and lets the user add, rename, describe and delete them. The window holds no marker of its own:
// it reads the document each time it is shown.
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/unknown.h"

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct IMarqueur;
struct IMarqueurs;

// The time of a marker: hours, minutes and seconds to the tenth ("1 h 2 min 5.3 s "); a time below one
// second keeps its tenth ("0.4 s "); NaN: the marker is placed at the next acquisition.
std::string TexteTempsMarqueur(double aSecondes);

class TFicheMarqueurAcquisition : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheMarqueurAcquisition(QWidget* parent = nullptr);

    void ListBoxMarqueurAcquisitionClick();
    void bsSkinButtonNouveauClick();
    void bsSkinButtonSupprimerClick();
    void EditNomChange();
    void bsSkinMemoDescriptionChange();
    // Fills the list from the document and shows its last line.
    void Remplit();

    QListWidget* ListBoxMarqueurAcquisition = nullptr;
    QLabel* LabelAide = nullptr;
    QLineEdit* EditNom = nullptr;
    QLineEdit* EditTemps = nullptr;
    QGroupBox* bsSkinExPanelDescription = nullptr;
    QPlainTextEdit* bsSkinMemoDescription = nullptr;
    QPushButton* bsSkinButtonNouveau = nullptr;
    QPushButton* bsSkinButtonSupprimer = nullptr;
    QPushButton* bsSkinButtonFermer = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ComPtr<IMarqueurs> Marqueurs() const;
    ComPtr<IMarqueur> Selectionne() const;
    // Every visible graph redraws its markers; with noms, the displays refresh their names too.
    void RedessineMarqueurs(bool noms);
    bool FRemplissage = false;
};
