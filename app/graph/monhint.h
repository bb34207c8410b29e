// Small floating label that tools show beside the axes (a value, a central graduation).
#pragma once

#include <QFrame>
#include <functional>
#include <string>

class QLabel;

class TMonHint : public QFrame {
    Q_OBJECT
public:
    explicit TMonHint(QWidget* parent = nullptr);
    // Background and border (the text's colour is the border's); a hidden hint takes them when shown.
    void LesCouleurs(const QColor& Inter, const QColor& Exter);
    void setVisible(bool visible) override;
    void SetTexte(const QString& t);
    QString Texte() const;
    // Width the label needs for the longest value it shows (sign, three digits, five decimals and a
    // three-digit exponent), margins included.
    int LargeurValeurMax() const;
    // Moves the top-left corner; shown only with a positive Tag and near the graph's plotting pane
    // (widened by half the label's width, a whole width at the top).
    void SetPosition(int ax, int aY, const QRect& panneauCentre);
    int Tag = 0;
    QLabel* Label1;
    bool FActiveMessageMove = false;
    // Text kept while a dragged label reports its position.
    std::string mem;
    // The label follows the mouse while a button is held on it (inside its parent).
    bool Deplacable = false;
    // Run at each position of a drag, and at the release.
    std::function<void(TMonHint*)> OnDeplace;
    std::function<void(TMonHint*)> OnRelache;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void AppliqueCouleurs();
    QPoint FPrise;
    QString FFeuille;
};
