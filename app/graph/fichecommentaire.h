// The comment window: edits one comment (text, font, background, alignment) with a live preview on
// the graph, inserts constants as "#name#", and puts everything back on Annuler.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/widgets/collage.h"
#include "shared/commentaires.h"

#include <QPlainTextEdit>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TTraceurCommentaire;

// The comment's text box: takes the names dragged from a list (the constants').
class TMemoCommentaire : public TEditeurTexteBrut {
    Q_OBJECT
public:
    using TEditeurTexteBrut::TEditeurTexteBrut;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

class TFicheCommentaire : public TFicheBaseSkin {
    Q_OBJECT
public:
    TFicheCommentaire(ICommentaire* aCommentaire, TTraceurCommentaire* aTraceur);

    // Shows the window modally for the comment; false when cancelled (the comment is then restored)
    // or when there is no comment.
    static bool Execute(ICommentaire* aCommentaire, TTraceurCommentaire* aTraceurCommentaire);

    // Inserts "#name#" at the caret (nothing for an empty name).
    void InsereConstante(const std::string& nom);
    // The background list's choice: 0 none, 1 rectangle, 2 ellipse.
    void ChoixFond(int index);
    // Alignment 0 centre, 1 left, 2 right.
    void ChoixAlignement(int alignement);
    void ChoixCouleurFond();
    void ChoixPolice();
    void Restaure();
    bool BoiteConstanteOuverte() const { return FBoiteConstanteOuverte; }
    void SetBoiteConstanteOuverte(bool v);

    TMemoCommentaire* Memo = nullptr;
    QPushButton* BoutonPolice = nullptr;
    QComboBox* ComboTypeFond = nullptr;
    QLabel* LabelCouleurFond = nullptr;
    QFrame* PanelCouleurFond = nullptr;
    QLabel* LabelAlignement = nullptr;
    QToolButton* BoutonGauche = nullptr;
    QToolButton* BoutonCentre = nullptr;
    QToolButton* BoutonDroite = nullptr;
    QWidget* PanelScalaires = nullptr;
    QListWidget* ListeScalaires = nullptr;
    QToolButton* BoutonRoulerScalaires = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Rafraichir();
    void Remplit();
    ComPtr<ICommentaire> Commentaire;
    TTraceurCommentaire* fTraceurCommentaire;
    bool FBoiteConstanteOuverte = true;
    bool FRemplissage = false;
    int32_t AncienTailleFont = 10, AncienStyleFont = 0, AncienCharsetFont = 0;
    std::string AncienNomFont;
    WordBool AncienAvecFond = WB_FALSE;
    TColor AncienCouleurTexte = 0, AncienCouleurFond = 0;
    std::string AncienTexte;
    int32_t AncienTypeCommentaire = -1, AncienAlignement = 0;
};
