// Sorting a curve's points: its ordinates alone, or its points by abscissa, ascending or descending.
#pragma once

#include "app/processing/fichetraitementbase.h"

class QRadioButton;

class TFicheTriCourbe : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheTriCourbe(QWidget* parent = nullptr);
    // The curve to sort (the spreadsheet's "Trier"); the null GUID for none.
    void AffecterSource(const TGUID& idf);
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;
    bool BoutonCalculValide() override;
    void EffectuerCalcul() override;
    void Calcul() override;

    QRadioButton* Croissant;
    QRadioButton* Decroissant;
    QRadioButton* TrierY;
    QRadioButton* TrierX;

private:
    void MAJTypes();
};

// Filling the selected spreadsheet cells of one column with evenly spaced values.
class QLineEdit;
class QSpinBox;
class QLabel;

class TFicheRampe : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheRampe(QWidget* parent = nullptr);
    bool BoutonCalculValide() override;
    std::string RaisonCalculImpossible() override;
    void EffectuerCalcul() override;
    void Calcul() override;
    // The value of a number or constant expression; NaN when it is none.
    static double ResultatFormule(const std::string& texte);

    QLineEdit* EditRampeDepart;
    QLineEdit* EditRampeFin;
    QSpinBox* NumericEditNbPoints;
    QLabel* LabelNbPoints;

protected:
    void showEvent(QShowEvent* e) override;
};
