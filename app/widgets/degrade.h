// A gradient between two colours: N shades by a law, painted in cells along a direction.
#pragma once

#include "app/widgets/couleurs.h"

#include <QImage>
#include <QWidget>

#include <array>

enum class TSens { Vertical, Horizontal, CoinGauche, CoinDroit, DepuisCentre };
enum class TLoi { Lineaire, Logarithme, Exponentielle };

class TDegrade : public QWidget {
    Q_OBJECT
public:
    explicit TDegrade(QWidget* parent = nullptr);

    TCouleur Color1() const { return FColor1; }
    TCouleur Color2() const { return FColor2; }
    int NbNuances() const { return FNbNuances; }
    TSens Sens() const { return FSens; }
    bool Inverser() const { return FInverser; }
    TLoi Loi() const { return FLoi; }
    int FacteurLoi() const { return FFacteurLoi; }
    bool Visible() const { return FVisible; }
    void SetColor1(TCouleur c);
    void SetColor2(TCouleur c);
    // 1 to 255; 0 stores 1.
    void SetNbNuances(int n);
    void SetSens(TSens s);
    void SetInverser(bool v);
    void SetLoi(TLoi l);
    // 1 to 100.
    void SetFacteurLoi(int f);
    void SetVisible(bool v);

    // Entries 1..N hold the shades, the others 0.
    const std::array<TCouleur, 256>& TableNuances() const { return FTable; }
    // The shade of cell (i, j) of the centred gradient.
    static int NuanceDepuisCentre(int i, int j, int n);
    // The picture the control paints at its size (cells filled as painted).
    QImage Image() const;
    TCouleur CouleurEn(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void CalculerNuances();
    TCouleur FColor1, FColor2;
    int FNbNuances = 100;
    TSens FSens = TSens::Vertical;
    bool FInverser = false;
    TLoi FLoi = TLoi::Lineaire;
    int FFacteurLoi = 3;
    bool FVisible = true;
    std::array<TCouleur, 256> FTable{};
};
