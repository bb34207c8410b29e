// "Liste des fonctions": the formula language's catalogue by kind, with the page of the name chosen.
#pragma once

#include "app/processing/aidefonctioncalcul.h"

#include <QDialog>
#include <QListWidget>
#include <QTabBar>
#include <QTextBrowser>

#include <string>
#include <vector>

class TFicheAssistantFeuilleCalcul : public QDialog {
    Q_OBJECT
public:
    // aFichier: the catalogue file (the program's data folder's by default).
    explicit TFicheAssistantFeuilleCalcul(QWidget* parent = nullptr, std::string aFichier = {});
    // The tabs without entries hidden, the first one shown with its first page.
    void Prepare();
    void ChoixOnglet(int onglet);
    void ChoixNom(int ligne);
    const TAideFonctionCalcul& Aide() const { return FAide; }
    // Why the catalogue could not be read (empty when it was, or when there is none).
    const std::string& Erreur() const { return FErreur; }

    QTabBar* PageControlFonction;
    QListWidget* ListBoxFonction;
    QTextBrowser* RichEdit1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TAideFonctionCalcul FAide;
    std::string FErreur;
    // The entries the list shows, in its order.
    std::vector<const TTypeDescriptionFonction*> FEntrees;
};
