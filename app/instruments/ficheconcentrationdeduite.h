// "Concentration déduite": a curve of absorbance against concentration dropped on it gives a
// calibration line (its result curve, with its equation); each "Mesure" then measures a further
// sample through the spectrometry edition's acquisition manager and shows its deduced concentration
// and its absorbance. Showing it locks the spectrometry panel on its concentration page.
#pragma once

#include "app/processing/fichetraitementbase.h"

class TFicheConcentrationDeduite : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheConcentrationDeduite(QWidget* parent = nullptr);

    void Calcul() override {}
    bool BoutonCalculValide() override;
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;
    void InitDataTraitementSpecifique() override;
    // The line kept with the window, so that a document read back measures at once.
    std::string GetDataFicheSpecifique() override;
    void SetDataFicheSpecifique(const std::string& d) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    // "Mesure".
    void Mesure();
    // The line fitted to the source, written into the result.
    void Calibration();
    // The equation text of y = a·x + b.
    static std::string TexteEquation(double a, double b);

    QLabel* LabelAbsorbance = nullptr;
    QLabel* LabelConcentration = nullptr;
    // Slope and intercept of the calibration line.
    double a = 0, b = 0;
    bool Calibree = false;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // The manager told the line and the graph of the result.
    void PrepareManager();
    bool FPrepare = false;
    bool FDroiteLue = false;
    double FPenteLue = 0, FOrdonneeLue = 0;
    // The source's units are a concentration in abscissa and none in ordinate; uniteGL tells which.
    bool UnitesConvenables(bool& uniteGL) const;
};

void EnregistreFichesSpectro();
