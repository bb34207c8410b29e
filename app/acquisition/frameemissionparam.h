// The settings of one analog output: active, permanent, waveform (or a curve of the document),
// levels, periods or frequency, duty cycle.
#pragma once

#include "app/acquisition/typesacquisition.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFrameEmissionParam : public QWidget {
    Q_OBJECT
public:
    explicit TFrameEmissionParam(QWidget* parent = nullptr);

    void InitCarte(bool aModePermanentDispo, double aValeurMin, double aValeurMax);
    void InitialisationAffichage();
    void CaseSortieActiveClick();
    // Layout refresh after a waveform change (sender: the button pressed, or null).
    void BoutonsortieSinusClick(QObject* Sender);
    // The waveform of the pressed button, in the order Sinus, Triangle, Carré, Constante, Rampe, Courbes.
    TTypeSortie TypeSelectionne() const;
    void SelectionneType(TTypeSortie t);
    // A curve of the document chosen for the output (its name on the curve button).
    void ChoisirCourbe(const std::string& idf, const std::string& nom, uint32_t crc);

    std::string IDFCourbeUtilisateur;
    uint32_t fCRC_DATA = 0xFFFFFFFFu;
    bool CaseSortiePermanent_visible = false;

    QCheckBox* CaseSortieActive = nullptr;
    QCheckBox* CaseSortiePermanent = nullptr;
    QWidget* bsSkinPanelSortie = nullptr;
    QPushButton* BoutonsortieSinus = nullptr;
    QPushButton* BoutonsortieCarre = nullptr;
    QPushButton* BoutonsortieRampe = nullptr;
    QPushButton* BoutonsortieConstante = nullptr;
    QPushButton* BoutonsortieTriangle = nullptr;
    QPushButton* BoutonsortieUtilisateur = nullptr;
    QDoubleSpinBox* TrackBarMinimumSortie = nullptr;
    QLabel* LabelMinimumSortie = nullptr;
    QDoubleSpinBox* TrackBarMaximumSortie = nullptr;
    QLabel* LabelMaximumSortie = nullptr;
    QSpinBox* TrackEditNbPeriodeSortie = nullptr;
    QLabel* LabelNbPeriodeSortie = nullptr;
    QSpinBox* bsSkinSpinEditFrequence = nullptr;
    QSpinBox* bsSkinSpinEditRapportCyclique = nullptr;
    QLabel* bsSkinStdLabelRapportCyclique = nullptr;

signals:
    // The curve button asks for the document's curves.
    void DemandeCourbes(QPoint position);

private:
    QButtonGroup* fGroupe = nullptr;
    void Modifie();
};
