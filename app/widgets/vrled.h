// A round LED with its caption under it: lit or dark in its colour; clickable like a button.
#pragma once

#include <QAbstractButton>
#include <QColor>

class TVrLed : public QAbstractButton {
    Q_OBJECT
public:
    explicit TVrLed(const QString& legende = QString(), QWidget* parent = nullptr);
    bool Active() const { return FActive; }
    void SetActive(bool v);
    QColor Couleur() const { return FCouleur; }
    void SetCouleur(const QColor& c);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(18, 18); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool FActive = false;
    QColor FCouleur = QColor(255, 0, 0);
};
