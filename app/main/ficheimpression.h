// Printing: one modal window "Impression" gathers the printer, the copies, the orientation, what to
// print (the work plan's graphs or its picture, the notes sheet, the calculation sheet) and a header
// of at most 10 lines; the pages are drawn with Qt Print Support, each sheet with the title line, the
// header and its number over the sheet count. The spreadsheet's grid and the mechanics-vectors
// picture are printed through the same window in their own modes.
#pragma once

#include "app/main/fichebaseskin.h"

#include <QImage>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;
class TManagerPlanDeTravail;

// What the spreadsheet window gives a print of its grid.
class ISourceImpressionTableur {
public:
    virtual ~ISourceImpressionTableur() = default;
    virtual void EnteteImpression(const std::string& texte) = 0;
    // Pages one copy takes.
    virtual int NombrePages() = 0;
    virtual void Imprime(QPrinter& imprimante, int copies) = 0;
};

// The system's printers, replaced by tests (an empty list, a PDF file). The PDF file is one of them,
// after the print queues (alone when there is none); its name is asked when printing.
struct TImprimantes {
    // The print queues' names (QPrinterInfo by default).
    static inline std::function<QStringList()> Liste;
    // The default printer's name.
    static inline std::function<QString()> ParDefaut;
    // Makes the printer print on the one of that name (by default: its system name).
    static inline std::function<void(QPrinter&, const QString&)> Prepare;
    // The printer's own settings dialog on the printer (copies, orientation); false when cancelled.
    static inline std::function<bool(QPrinter&)> Proprietes;
    // The print queues, then the PDF file (unless a test replaced the list).
    static QStringList Noms();
    // The name under which the PDF file is offered.
    static QString NomFichierPdf();
    // The name chosen at first: the system's default queue, else the PDF file.
    static QString NomParDefaut();
};

// A print into a PDF file goes to a temporary file first, since Qt's PDF writer does not report a
// write that failed; Termine() copies it to its place, every write checked. Any other printer is
// left as it is.
class TSortiePdf {
public:
    explicit TSortiePdf(QPrinter& imprimante);
    ~TSortiePdf();
    TSortiePdf(const TSortiePdf&) = delete;
    TSortiePdf& operator=(const TSortiePdf&) = delete;
    // Raises an error naming the file and the cause when the PDF was not written whole.
    void Termine();

private:
    QPrinter& fImprimante;
    QString fCible;
    std::unique_ptr<QTemporaryDir> fDossier;
};

class TFicheImpression : public TFicheBaseSkin {
    Q_OBJECT
public:
    static constexpr int MaxLignesEntete = 10;

    // Shows the window modally for these texts and pictures; no printer (only when a test empties the
    // list): "Aucune imprimante disponible" and no window. False when it did not open.
    static bool Execute(const std::string& aTextFeuilleDeNote, const std::string& aTextFeuilleDeCalcul,
                        TManagerPlanDeTravail* aManagerPlanDeTravail, bool aIsTableur,
                        bool aIsImpressionUniquementVecteur, const QImage* aBitmapPDT, const QImage* aBitmapVecteur,
                        bool aUniquementFDC);

    TFicheImpression();
    ~TFicheImpression() override;

    QComboBox* ComboBoxChoixImprimante = nullptr;
    QPushButton* BoutonProprietes = nullptr;
    QGroupBox* GroupeOrientation = nullptr;
    QRadioButton* RadioPaysage = nullptr;
    QRadioButton* RadioPortrait = nullptr;
    QCheckBox* CasePlanDeTravail = nullptr;
    QCheckBox* CaseGraphique = nullptr;
    QCheckBox* CaseFDC = nullptr;
    QCheckBox* CaseFeuilleDeNote = nullptr;
    QSpinBox* SpinNbCopie = nullptr;
    QTextEdit* EditeurNotes = nullptr;
    QPushButton* BoutonImprimer = nullptr;
    QPushButton* BoutonQuitter = nullptr;

    int NBFeuille = 0, FeuilleActu = 0;
    // Where the last print placed the graphs and the picture, in the band's pixels (tests).
    std::vector<QRect> GraphesPlaces;
    QRect ImagePlacee;
    // Where the graph sheet placed the pictures of the video and vectors windows (tests).
    std::vector<QRect> FenetresPlacees;

    // The four boxes' rule, after a click on one of them.
    void CasePlanDeTravailClick(QCheckBox* source);
    // "Propriétés...": copies and orientation through the printer's own dialog.
    void Proprietes();
    // "Imprimer": the pages drawn and printed, the window closed.
    void Imprimer();
    // The spreadsheet mode's "Imprimer": the grid, after a question from 3 pages on.
    void ImprimerTableurClick();

    // The header kept from one print to the next while the program runs (rich text).
    static inline std::string EnteteConservee;
    // The spreadsheet window's grid (set while it exists).
    static inline ISourceImpressionTableur* SourceTableur = nullptr;

private:
    void EnteteModifiee();
    void DessinePages(QPrinter& imprimante);
    QPrinter& Imprimante();
    // The PDF file chosen: its name asked (false when cancelled); true for a print queue.
    bool FichierDeSortie(QPrinter& imprimante);

    std::string FTexteNotes, FTexteCalcul;
    TManagerPlanDeTravail* FPlan = nullptr;
    QImage FBitmapPDT, FBitmapVecteur;
    bool FTableur = false, FVecteur = false;
    std::unique_ptr<QPrinter> FImprimante;
    bool FEnteteEnCours = false;
};

// "Imprimer" of the main menu (UniquementFDC off) and of the calculation sheet (on): nothing when the
// work plan shows no window.
void ImprimerPlanDeTravail(bool UniquementFDC);
// The spreadsheet's grid (SourceTableur).
void ImprimerTableur();
// The mechanics-vectors window's picture.
void ImprimerFicheVecteurs(const QImage& image);
