// The small modal dialog in which the user types the bounds of one axis of a graph (with unit and
// prefix), the logarithmic scale of the abscissa and the concordance of zeros of the secondary
// ordinate.
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/guid.h"

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class TbsSkinUniteEdit;
struct IUnites;

enum TTypeDeBoite { TB_MinMax, TB_MinMaxConcordanceZero, TB_Offset, TB_Ampli };

class TFicheAxe : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheAxe(QWidget* parent = nullptr);
    ~TFicheAxe() override;

    // Shows the dialog modally; with OK the values are written back (the second bound only when it
    // is shown). An invalid text raises "Le champ %s n'est pas valide" and writes nothing back.
    static void Appel(const std::string& aNomSkin, double& aMin, double& aMax, double& Param, TTypeDeBoite aMode,
                      bool& aConcordanceZero, const std::string& aTitre, bool& aAbscissechecked,
                      IUnites* aManagerUnite, const TGUID& aIDFUnite, bool aAbscisse);
    // Replaces the modal run (tests): gets the dialog filled in, gives its result (QDialog::Accepted
    // or Rejected). An empty one restores the modal run.
    static void InstalleRepondeur(std::function<int(TFicheAxe&)> repondeur);

    double Min();
    void SetMin(double v);
    double Max();
    void SetMax(double v);
    void SetTitre(const std::string& t);
    // The enabled bounds as the concordance box and the main ordinate's ratio allow.
    void CaseConcordanceZeroClick();

    QLabel* bsSkinStdLabelMin;
    QLabel* bsSkinStdLabel2;
    TbsSkinUniteEdit* bsSkinEditMin;
    TbsSkinUniteEdit* bsSkinEditMax;
    QCheckBox* CaseConcordanceZero;
    QCheckBox* bsSkinCheckRadioBoxEchelleLog;
    QPushButton* BoutonValider;
    QPushButton* BoutonAnnuler;
    TTypeDeBoite fMode = TB_MinMax;
    double fparam = 0;
};
