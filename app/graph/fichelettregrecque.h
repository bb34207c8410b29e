// The Greek-letter window: a double click on a letter types it into the field that last had the
// focus in another window; the edit popup of the text fields; and the conversion of texts written
// with the older 8-bit Greek font.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

class QMenu;
class QTableWidget;
class QCheckBox;

class TFicheLettreGrecque : public QWidget {
    Q_OBJECT
public:
    explicit TFicheLettreGrecque(QWidget* parent = nullptr);
    // Full layout (names, small letters, capitals) or the simple one (7 columns of letters).
    void RemplitGrilleLettres(bool simple);
    bool AffichageSimple() const;
    // The letter a cell sends; a null character for none.
    QChar LettreCellule(int ligne, int colonne) const;
    // Sends the letter of a cell to the target field, as a typed character.
    void EnvoieLettre(int ligne, int colonne);
    // The field that receives the letters (remembered when another window is active).
    void SetCible(QWidget* controle) { ControleActif = controle; }
    QWidget* Cible() const { return ControleActif; }

    QTableWidget* GrilleLettres;
    QCheckBox* CheckBoxAffichageSimple;
    QMenu* PopupMenuSaisie;
    QPointer<QWidget> ControleActif;

private:
    void CommandeSaisie(int commande);
};

// The single window, created on first use; with aLibere it is freed instead.
TFicheLettreGrecque* FicheLettreGrecque(bool aLibere = false);
// The window when it was created, without creating it.
TFicheLettreGrecque* FicheLettreGrecqueCreee();
// Gives the edit popup to the text fields of a window or frame (the "tag" property decides).
void AffecteMenuLettresGrecques(QWidget* aComposant);
// Characters of the older Greek font replaced by their Greek letters (UTF-8 text; in place: the
// text keeps its length).
std::string ConvertitLettresGrecques(const std::string& texte);
void ConvertitLettresGrecquesEnPlace(std::string& texte);
// The n-th letter (0 alpha .. 23 omega), small or capital; the final sigma is never used.
char16_t CodeLettreGrecque(int n, bool majuscule);
// Names of the 24 letters, in alphabet order.
const char* NomLettreGrecque(int n);
