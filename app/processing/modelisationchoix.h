// The modelling window's companions: the edit of decimal fields, the frame of one fitted parameter,
// the model-choice dialog and the dialog that evaluates the fitted model at an abscissa.
#pragma once

#include "shared/modelisateur.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <limits>
#include <vector>

// A line edit whose keys go through the decimal key filter.
class TEditDecimal : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditDecimal(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// One parameter: name, active flag, value and its uncertainty.
class TFrameModelisation : public QWidget {
    Q_OBJECT
public:
    explicit TFrameModelisation(QWidget* parent = nullptr);
    QLabel* bsSkinLabelNom;
    QCheckBox* bsSkinCheckRadioBoxActif;
    TEditDecimal* bsSkinSpinEditValeur;
    QLabel* bsSkinLabelValeur;
    // The value last shown.
    double V = std::numeric_limits<double>::quiet_NaN();
};

class TFicheSelectionModele;

// Picture of the model choice's image list (index from IndexImageModeles): the model's shape drawn
// over a white square; a null pixmap for an index outside the list.
QPixmap ImageModele(int index, int taille = 32);
inline constexpr int NbImagesModeles = 18;

// One offered model: its picture and its name; a click chooses it.
class TFrameChoixModele : public QWidget {
    Q_OBJECT
public:
    TFrameChoixModele(TFicheSelectionModele& fiche, int fit, const QString& nom);
    void BoutonChoixClick();
    bool eventFilter(QObject* o, QEvent* e) override;
    QLabel* img1;
    QPushButton* BoutonChoix;
    int Fit;

private:
    TFicheSelectionModele& FFiche;
};

// "Sélectionner un modèle...": the models offered, in display order.
class TFicheSelectionModele : public QDialog {
    Q_OBJECT
public:
    explicit TFicheSelectionModele(QWidget* parent = nullptr);
    void RemplitListeModeles();
    // Modal; with a test answerer installed, it is called instead and the dialog never shows.
    void Execute();
    static void InstalleRepondeur(std::function<void(TFicheSelectionModele&)> r);

    QScrollArea* bsSkinScrollBox1;
    QWidget* Contenu;
    std::vector<TFrameChoixModele*> Choix;
    int FitChoix = 0;
};

// "Estimer une valeur": y of the fitted model at a typed x.
class TFicheEstimerValeurModele : public QDialog {
    Q_OBJECT
public:
    TFicheEstimerValeurModele(IModelisateur* aClassModalisateur, QWidget* parent = nullptr);
    static void Execute(IModelisateur* aClassModalisateur, QWidget* parent = nullptr);
    // On each key release of the x field.
    void EditValXChange();
    TEditDecimal* EditValX;
    QLineEdit* EditValY;
    ComPtr<IModelisateur> FClassModelisateur;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The model's name as shown: Greek codes turned into letters, translated.
QString NomModeleAffiche(IModelisateur* m, int genre);
