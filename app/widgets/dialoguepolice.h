// The font choice with the text colour beside it: the font dialog's list of families, styles and
// sizes, and a colour panel that opens the program's colour choice.
#pragma once

#include "app/widgets/couleurs.h"

#include <QDialog>
#include <QFont>

class QFontDialog;
class QFrame;
class QPushButton;

class TDialoguePolice : public QDialog {
    Q_OBJECT
public:
    TDialoguePolice(const QFont& police, TCouleur couleur, QWidget* parent = nullptr);

    // Shows the dialog modally; with "OK", police and couleur take the choice and true is returned.
    static bool Execute(QWidget* parent, QFont& police, TCouleur& couleur);

    QFont Police() const;
    TCouleur Couleur() const { return FCouleur; }
    void SetCouleur(TCouleur c);
    // A click on the colour panel.
    void ChoixCouleur();

    QFontDialog* ChoixFont = nullptr;
    QFrame* PanelCouleur = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TCouleur FCouleur = 0;
};
