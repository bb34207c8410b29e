// A bar of controls laid out in rows: each control keeps the width its text needs and those that do
// not fit go to the next row, so that a narrow window (a tiled one) cuts none of their texts. A
// control that grows horizontally (a formula field) takes what its row leaves.
#pragma once

#include <QLayout>
#include <QList>
#include <QPushButton>

class TRangeesControles : public QLayout {
public:
    explicit TRangeesControles(QWidget* parent = nullptr);
    ~TRangeesControles() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& r) override;

private:
    // Between two controls of a row and between two rows.
    int Ecart() const;
    // Lays the controls in r (or only measures); the height the rows take.
    int Dispose(const QRect& r, bool mesure) const;
    QList<QLayoutItem*> FElements;
};

// A push button of such a bar that shows a shorter text, its whole text as tooltip, when its row
// gives it less room than its whole text needs.
class TBoutonAbrege : public QPushButton {
public:
    TBoutonAbrege(const QString& texte, const QString& court, QWidget* parent = nullptr);
    QSize sizeHint() const override;        // the whole text's
    QSize minimumSizeHint() const override; // the short text's

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSize Taille(const QString& t) const;
    QString FTexte, FCourt;
};
