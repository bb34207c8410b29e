// The curve import window: a native document's curves come in at once; a text or CSV file's columns
// are paired by the user (abscissa, ordinate) in frames, one frame per curve, and read by the
// processing library.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/widgets/listeglissable.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

class QMimeData;
class QPushButton;
class QScrollArea;
class TFicheImport;
class TFrameImport;

// A slot of a pairing frame: "..." while empty, else the column's name, its index in Tag.
class TCaseColonne : public QLabel {
    Q_OBJECT
public:
    TCaseColonne(TFicheImport& fiche, TFrameImport& frame, QWidget* parent);
    int Tag = -1;
    bool Vide() const { return Tag < 0; }
    void Vider();
    void Remplir(int index, const QString& nom);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TFicheImport& FFiche;
    TFrameImport& FFrame;
};

// One curve to build.
class TFrameImport : public QFrame {
    Q_OBJECT
public:
    TFrameImport(TFicheImport& fiche, QWidget* parent);
    static constexpr int Hauteur = 104;
    TCaseColonne* bsSkinStdLabelOrdonneesG;
    TCaseColonne* bsSkinStdLabelAbscisseG;
    QPushButton* BoutonRetirer;
    bool Complet() const { return !bsSkinStdLabelOrdonneesG->Vide() && !bsSkinStdLabelAbscisseG->Vide(); }
    bool Vide() const { return bsSkinStdLabelOrdonneesG->Vide() && bsSkinStdLabelAbscisseG->Vide(); }
};

class TFicheImport : public TFicheBaseSkin {
    Q_OBJECT
public:
    static constexpr int ContexteAide = 5420;
    static constexpr const char* TypeColonne = "application/x-pirox-colonne-import";

    explicit TFicheImport(QWidget* parent = nullptr);
    ~TFicheImport() override;

    // Asks for a file ("Importation de Courbes"): a native document's curves are imported at once,
    // read on a thread of its own behind the progress window that Escape stops (nothing imported,
    // nothing said); any other file is read and the window shown modally. Errors are raised.
    static void Execute(const std::string& aNomSkin);

    // Reads the column names of the file (raises when it cannot be read) and adds the first frame.
    void LireFichier(const std::string& aNomFichier);
    // "OK": the complete frames' columns imported as new curves of the document.
    void BoutonValiderClick();
    // The drag data of the column list's selected item.
    std::unique_ptr<QMimeData> ListBoxCourbeDispoStartDrag() const;

    TFrameImport* AjouteFrameImport();
    // A slot accepts only a drag from this window's column list.
    bool AccepteColonne(const QMimeData* source) const;
    // The slot shows the column selected in the list.
    void DeposeColonne(TCaseColonne& caseColonne);
    // "Retirer": both slots of the frame emptied.
    void RetireColonnes(TFrameImport& frame);
    // At most one empty frame, and a free one whenever all others are complete.
    void VerifieFrames();
    // Two lines per complete frame, in frame order: abscissa index, ordinate index.
    std::string ListeIndicesVoulus() const;

    // The separator of the file's first line: a tab when it holds tabs and no ";", else ";".
    static char SeparateurFichier(const std::string& aNomFichier);

    std::string FNomFichierImport;
    std::string FListeDesNoms;
    char FSeparateur = ';';
    std::vector<TFrameImport*> FFrameList;
    // The file's columns: a drag started there carries the window's mark.
    TListeGlissable* ListBoxCourbeDispo;
    QScrollArea* ScrollFond;
    QWidget* bsSkinPanelFond;
    QPushButton* BoutonValider;
    QPushButton* BoutonAnnuler;

    // Whether the last file's first line was recognised as a line of names (program-wide).
    static inline bool PremiereLigneNoms = true;

private:
    void RangeFrames();
};

// Registers the main menu's "Importation" and "Exportation", and the external functions' submenu.
void EnregistreFichesImportExport();
