// "Feuille de Calculs": the work plan's window of the document's calculation sheet. The editor's
// lines are the sheet's lines (mirrored at every change); a run evaluates them through the document
// and writes each line's result beside it, then recomputes the spreadsheet.
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/unknown.h"

#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>

#include <QElapsedTimer>

#include <map>
#include <string>

struct IFeuilleCalcul;

class TFicheCalcul : public TFicheBaseSkinPlanDeTravail {
    Q_OBJECT
public:
    explicit TFicheCalcul(QWidget* parent = nullptr);
    ~TFicheCalcul() override;

    void Clear() override;
    void Ecrire(const std::string&, const std::string&, bool) override {}
    void Lire(const std::string&, const std::string&) override {}

    void ExecuterCalcul();
    // Message 56: line `ligne` of the results pane becomes `texte`.
    void AfficheResultatLigne(int32_t ligne, const std::string& texte);
    void Raffraichir();
    std::string Texte() const;
    // The dragged element's name inserted at the caret (nothing for an empty name).
    void InsereNom(const std::string& nom);
    // A click in the editor or the window's deactivation: a running sheet is stopped.
    void ArreteCalculEnCours();
    bool CalculEnCours() const { return FCalculEnCours; }
    // Every menu item, popup item and button, by its French caption ("Copier", "Exécuter"...).
    void Copier2Click(const std::string& commande);
    // Help page of the window.
    static constexpr int kAideFeuilleCalcul = 2792;

    QPlainTextEdit* bsSkinRichEditLigneCalcul;
    QPlainTextEdit* bsSkinRichEditResultat;
    QPushButton* BoutonExecuter;
    QPushButton* BoutonListeFonctions;
    QPushButton* BoutonImprimer;
    QPushButton* BoutonAnnuler;
    QMenuBar* MenuFiche;
    QMenu* PopupEditeur;
    class TFicheAssistantFeuilleCalcul* FicheAssistantFeuilleCalcul;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void MiroirEditeur();
    static ComPtr<IFeuilleCalcul> Feuille();
    // The results received written into the pane and drawn now; with `tenir` (the sheet running) the
    // pane is then held until the next time.
    void DessineResultats(bool tenir);
    bool FCalculEnCours = false;
    // Since the results pane was last drawn during a run.
    QElapsedTimer FDernierDessin;
    // Results received since, by line: a loop's lines change faster than they are drawn.
    std::map<int32_t, std::string> FResultatsRecus;
};

// The work plan's sheet window (nullptr without main window or sheet).
TFicheCalcul* FicheCalculPlan();
