// The instrument windows run one point at a time: the user types a value in the edit, "Acquérir"
// (also Enter) takes the point, "Recommencer dernier point" takes back the last one, "Terminer" asks
// before closing. Subclasses take the points and add their own fields.
#pragma once

#include <QDialog>

#include <string>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TEditNombreInstrument;

class TFichePasAPas : public QDialog {
    Q_OBJECT
public:
    // The window's name and title, the edit's label, the buttons' names (take, take back, end) and
    // the question asked before closing.
    struct TTextes {
        const char* Nom;
        const char* Titre;
        QString Libelle;
        const char* NomAcquerir;
        const char* NomRecommencer;
        const char* NomTerminer;
        const char* Question;
    };
    TFichePasAPas(const TTextes& textes, QWidget* parent);

    // Shows the window modally with the arrow cursor: the user types here, even inside a busy command.
    static void ExecuteModal(QDialog& fiche);

    virtual void Acquerir() = 0;
    virtual void Recommencer() = 0;
    // Closing asks first; only "Oui" closes.
    void done(int resultat) override;

    QLabel* bsSkinLabelVolume = nullptr;
    TEditNombreInstrument* bsSkinEditVolume = nullptr;
    QPushButton* BoutonAcquerir = nullptr;
    QPushButton* BoutonRecommencer = nullptr;
    QPushButton* BoutonTerminer = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    // Run once, when the window is first shown.
    virtual void Debut() = 0;
    // "Acquérir" enabled only for a number in the edit.
    void EtatBouton();
    // Enter in the edit runs "Acquérir" when it is enabled; the edit's changes update it.
    void SuitSaisie(TEditNombreInstrument* edit);

    // The edit's row (column 0 label, column 1 edit) with room for more rows, and the room between
    // it and the buttons.
    QGridLayout* Grille = nullptr;
    QVBoxLayout* Milieu = nullptr;

private:
    std::string FQuestion;
    bool FMontree = false;
};
