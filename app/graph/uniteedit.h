// Edit of a physical value with an SI prefix and the symbol of a unit of the document: keys
// filtered, the text split into number, prefix and unit, the value in the unit's base, and the
// value shown back in a normalised text.
#pragma once

#include "shared/guid.h"
#include "shared/unknown.h"

#include <QLineEdit>
#include <QStringList>
#include <string>

struct IUnites;
struct IUnite;
struct IArrondie;

class TbsSkinUniteEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TbsSkinUniteEdit(QWidget* parent = nullptr);
    ~TbsSkinUniteEdit() override;

    // Reading validates the text; an invalid text raises "Le champ %s n'est pas valide".
    double Value();
    void SetValue(double v);
    bool EditOK() const { return FEdit_OK; }
    std::string NomDuChampPourErreur() const { return FNomDuChampPourErreur; }
    void SetNomDuChampPourErreur(const std::string& n) { FNomDuChampPourErreur = n; }
    TGUID IDFUnite() const;
    void SetIDFUnite(const TGUID& g);
    void SetManagerUnite(IUnites* m);
    IUnites* ManagerUnite() const { return FManagerUnite.Get(); }
    IUnite* Unite() const { return FUnite.Get(); }
    IArrondie* GestionArrondie = nullptr;
    void Clear();

    // The key as the edit takes it: false when dropped, else the character to insert.
    bool FiltreTouche(QChar& c) const;
    void ValiderTexte();
    std::string TexteValeur(double v) const;

    // Shared by every unit edit of the program.
    static QString TexteAvantValidation;
    static std::string MotPrefixeMemorise;
    static int IndexPrefixeMemorise;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool EstTemps() const;
    bool EstKilogramme() const;
    bool EstNulle() const;
    std::string Symbole() const;
    bool FEdit_OK = false;
    double FValueNonArrondi;
    // The text shown for FValueNonArrondi: read again unchanged, it gives that value, not its rounding.
    QString FTexteAffiche;
    std::string FNomDuChampPourErreur;
    ComPtr<IUnites> FManagerUnite;
    ComPtr<IUnite> FUnite;
    TGUID FIDFUnite{};
    QStringList FListePrefixe;
};

// Five significant digits in engineering form ("1.2346E-3"), with the program's decimal separator.
std::string NotationIngenieurChiffres(double v);
