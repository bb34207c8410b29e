// The notes sheet (registry window 4): the user's free rich-text page, saved in the document as
// "BLOC-FEUILLE DE NOTE" (its text in "BLOC-FEUILLE DE NOTEPARAMETRES", Base64 of the Windows-1252
// rich text), with a formatting bar, a ruler for the paragraph indents, a status bar, find and
// replace, and printing.
#pragma once

#include "app/main/fichebaseskin.h"
#include "core/base/xml/classsauvegarde.h"

#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPrinter;
class QSpinBox;
class QStatusBar;
class QTextEdit;
class QToolButton;
class QWidget;

class TParametreFeuilleDeNote : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    // The notes as plain rich text: written empty, read only from older documents.
    std::string Texte;
    // The rich text's Windows-1252 bytes in standard Base64.
    std::string TexteEncode;
    // The notes' rich text out of the two (an older Texte moved into TexteEncode first); bad Base64
    // gives empty notes.
    std::string LireTexte();
};

class TFicheFeuilleDeNote : public TFicheBaseSkin {
    Q_OBJECT
public:
    static constexpr const char* NomBloc = "BLOC-FEUILLE DE NOTE";
    static constexpr qint64 TailleMaxFichier = 16 * 1024 * 1024;
    static constexpr int ContexteAide = 6300;

    TFicheFeuilleDeNote();
    ~TFicheFeuilleDeNote() override;

    std::string GetTexte() const;
    void SetTexte(const std::string& texte);
    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    // Loads a file into the editor (rich text when it is one, else plain text); a file that is not
    // a regular file, is larger than 16 MiB or cannot be read gives a message and changes nothing.
    void LireFichier(const std::string& aNomFichier);

    // "Nouveau": everything cleared after "Tout supprimer" is answered Yes.
    void Nouveau();
    // Find (Chercher 1) and replace (Chercher 2); "Continuer" repeats the last kind.
    void Rechercher(const QString& texte, bool motEntier, bool casse);
    void Remplacer(const QString& texte, const QString& par, bool motEntier, bool casse, bool tout);
    void Continuer();
    // "Imprimer": the system print dialog, then the editor printed.
    void Imprimer();
    // Prints the editor on that printer under the job title "Impression de la feuille de notes".
    void ImprimeSur(QPrinter& imprimante);
    // The ruler's markers from the selection's paragraph, and the paragraph's indents from them.
    void MAJSelection();
    void RegleRelachee(QLabel* marqueur);

    // Tests and the script hook: the file chosen for Ctrl+Alt+F12 (empty: cancelled), the print
    // dialog's answer.
    static inline std::function<std::string()> ChoixFichier;
    static inline std::function<bool(QPrinter&)> DialogueImpression;

    QTextEdit* EditeurNotes = nullptr;
    QMenuBar* Menu = nullptr;
    QStatusBar* BarreEtat = nullptr;
    QLabel* SectionPosition = nullptr;
    QLabel* SectionModifie = nullptr;
    QLabel* SectionAide = nullptr;
    QWidget* PanelRegle = nullptr;
    QLabel* LabelPremiereLigne = nullptr;
    QLabel* LabelParagraphe = nullptr;
    QLabel* LabelMarqueurDroite = nullptr;
    QToolButton *BoutonNouveau = nullptr, *BoutonImprimer = nullptr, *BoutonCouper = nullptr,
                *BoutonCopier = nullptr, *BoutonColler = nullptr, *BoutonDefaire = nullptr;
    QToolButton *BoutonGras = nullptr, *BoutonItalique = nullptr, *BoutonSouligne = nullptr, *BoutonBarre = nullptr;
    QToolButton *BoutonAlignerGauche = nullptr, *BoutonAlignerDroite = nullptr, *BoutonAlignerCentre = nullptr;
    QToolButton* BoutonPuces = nullptr;
    QFontComboBox* ComboBoxFonte = nullptr;
    QSpinBox* EditTailleFonte = nullptr;
    QComboBox* PanelCouleur = nullptr;
    QAction *ActionRechercher = nullptr, *ActionRemplacer = nullptr, *ActionContinuer = nullptr;

    int FDragOfs = 0;
    bool FDragging = false;
    int Chercher = 0;
    int Position = -1;
    bool MisAJour = false;
    // The editor filled or formatted by the program itself, not by the user.
    bool FSansSuivi = false;
    TParametreFeuilleDeNote ParametreFeuilleDeNote;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void ConstruitInterface();
    // Dragged files: accepted, nothing done with them (true when the event was such a drag or drop).
    static bool FichiersDeposes(QEvent* e);
    void MAJModifie();
    void MAJPosition();
    void AppliqueFormat(const std::function<void(class QTextCharFormat&)>& modifie);
    void Alignement(int tag);
    // One search from the end of the selection (or the cursor); true when found and selected.
    bool ChercheSuivant();
    void DialogueRecherche(bool remplacer);
    QString FTexteCherche, FTexteRemplace;
    bool FMotEntier = false, FCasse = false;
};

// Registers the window with the registry (the main menu's "Feuille de notes" opens it).
void EnregistreFicheFeuilleDeNote();
