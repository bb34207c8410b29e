// The output frame ("Emission"): one tab per analog output, the button "Emettre" that emits the
// outputs alone, and the box " Mode GBF" that turns both outputs into a permanent generator.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

class QCheckBox;
class QMenu;
class QPushButton;
class QTabWidget;
class TFrameEmissionParam;

class TFrameEmission : public QWidget {
    Q_OBJECT
public:
    explicit TFrameEmission(QWidget* parent = nullptr);

    void InitCarte();
    void InitialisationAffichage();
    std::string IDFCourbeUtilisateur(int32_t aIndex) const;
    TFrameEmissionParam* Panneau(int32_t aIndex) const { return aIndex == 0 ? FrameEmissionParam1 : FrameEmissionParam2; }
    void RafraichirPopupSortie();
    void MAJ_CourbeEmise();
    void CaseModeGBFClick();
    void bsSkinButtonEmettreSortieClick();
    // The curve at position k of the pop-up chosen for the output of the current tab.
    void a1Click(int32_t k);

    QTabWidget* bsSkinPageControl1 = nullptr;
    QWidget* bsSkinTabSheetSortie1 = nullptr;
    QWidget* bsSkinTabSheetSortie2 = nullptr;
    TFrameEmissionParam* FrameEmissionParam1 = nullptr;
    TFrameEmissionParam* FrameEmissionParam2 = nullptr;
    QPushButton* bsSkinButtonEmettreSortie = nullptr;
    QCheckBox* CaseModeGBF = nullptr;
    QMenu* bsSkinPopupMenu1 = nullptr;
};
