// The external functions' dialog "Fonctions Externes": a source curve dropped from the curve list,
// one edit per parameter of the chosen definition, and "Calcul", which runs the definition's
// library on the document.
#pragma once

#include "core/program/gestionfctexterne.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class TMemorisationTraitement;

class TFicheParametreFonctionExterne : public QDialog {
    Q_OBJECT
public:
    // Reads the definitions (raises when they are refused).
    TFicheParametreFonctionExterne();
    ~TFicheParametreFonctionExterne() override;

    // With the installed definitions file: a new dialog for definition aIndex (the former one
    // closed), shown without waiting. Always false.
    static bool Execute(int aIndex);
    // The dialog shown now (nullptr when none).
    static TFicheParametreFonctionExterne* Courante();
    // The definitions' names, one a line; empty without the installed file.
    static void FournirListeFonctionExterne(std::string& aListe);

    // A label and an edit per parameter of definition aIndex; aValeurs: initial values separated
    // by "¤".
    void ConstruitChamps(int aIndex, const std::string& aValeurs);
    bool PanelSource0DragOver(const QMimeData* source) const;
    void PanelSource0DragDrop(const QMimeData* source);
    // The edits' texts in creation order, separated by "¤".
    std::string TexteParametres() const;
    // "Calcul": loads the definition's library, runs its calculation, unloads it.
    void BoutonValiderClick();

    QPushButton* BoutonValider;
    QLabel* PanelSource0;
    std::vector<QLabel*> Labels;
    std::vector<QLineEdit*> Champs;
    std::unique_ptr<TMemorisationTraitement> FMemorisationTraitement;
    TGestionFctExterne FLesFctExternePirox;
    int fIndex = -1;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void AjouteControle(QWidget* controle);
};

// Gives the main menu's "Fonction Externe" its list and its opening.
void EnregistreFonctionsExternes();
