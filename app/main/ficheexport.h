// The curve export window: the user moves the curves to export into a second list, chooses TXT
// (with its separators) or CSV, then a file; the processing library writes it.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/widgets/listeglissable.h"

#include <QListWidget>

#include <functional>
#include <memory>
#include <string>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMimeData;
class QPushButton;
class QRadioButton;

// The "OK" and "Annuler" row of the import and export windows: "OK" runs surValider (its errors
// reported), "Annuler" closes the window.
QHBoxLayout* RangeeValiderAnnuler(QDialog& fiche, QPushButton*& valider, QPushButton*& annuler,
                                  std::function<void()> surValider);

class TFicheExport : public TFicheBaseSkin {
    Q_OBJECT
public:
    static constexpr int ContexteAide = 5410;
    static constexpr const char* TypeCourbe = "application/x-pirox-courbe-export";

    explicit TFicheExport(QWidget* parent = nullptr);
    ~TFicheExport() override;

    // Lists the document's curves and shows the window modally.
    static void Execute(const std::string& aNomSkin);
    // The document's curves (names with index) into the available list.
    void Remplir();

    void BoutonToutAjouterClick();
    void BoutonRetirerToutClick();
    // The available list's current curve moved to the end of the export list.
    void ListBoxCourbeDispoListBoxDblClick();
    // Only a drag from the available list is accepted.
    bool ListBoxCourbeAExporterDragOver(const QMimeData* source) const;
    void ListBoxCourbeAExporterDragDrop(const QMimeData* source);
    void bsSkinRadioGroupFormatClick();
    // "OK": an empty export list is refused; otherwise a file is asked for and written.
    void BoutonValiderClick();
    void ExporteCSV(const std::string& aNomFichier, const std::string& aListeIdf);
    std::unique_ptr<QMimeData> ListBoxCourbeDispoStartDrag() const;

    bool FormatCSV() const;
    // The characters passed for TXT: "." or ",", then ";" or a tab.
    char SeparateurDecimal() const;
    char SeparateurDonnees() const;
    const std::string& Filtre() const { return FFiltre; }

    // A drag started there carries the window's mark.
    TListeGlissable* ListBoxCourbeDispo;
    QListWidget* ListBoxCourbeAExporter;
    QGroupBox* bsSkinGroupBoxAExporter;
    QPushButton* BoutonToutAjouter;
    QPushButton* BoutonRetirerTout;
    QGroupBox* bsSkinRadioGroupFormat;
    QRadioButton* FormatTXT;
    QRadioButton* FormatCSV_;
    QGroupBox* bsSkinGroupBoxSeparateurs;
    QRadioButton* DecimalPoint;
    QRadioButton* DecimalVirgule;
    QRadioButton* SeparateurPointVirgule;
    QRadioButton* SeparateurTabulation;
    QLabel* LabelExcel;
    QPushButton* BoutonValider;
    QPushButton* BoutonAnnuler;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    std::string FFiltre;
};
